/*
 * Shows the format of one paragraph in input fields and turns what the user alters into a partial
 * block format. The constructor builds the fields, fills them from the block, settles the line
 * spacing field and then takes a snapshot of what is shown; chosenFormat compares a second
 * snapshot with it. Because shown values are compared, rounding a stored length to two decimals
 * does not count as a change. Lengths pass through twips on the way between layout pixels and the
 * unit shown.
 */
#include "richedit/paragraphdialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QTextBlock>

#include "richedit/formatting.h"
#include "rtf/lengths.h"

namespace richedit {

namespace {

// An inch is 1440 twips or 2.54 cm, which makes about 566.93 twips to the centimetre.
constexpr double kTwipsPerCm = 1440 / 2.54;
constexpr double kTwipsPerPoint = 20;

QDoubleSpinBox* spinBox(double min, double max, double step, const QString& suffix)
{
    auto* box = new QDoubleSpinBox;
    box->setRange(min, max);
    box->setDecimals(2);
    box->setSingleStep(step);
    box->setSuffix(suffix);
    return box;
}

// Gives the row in the order in which the constructor fills the alignment box. Flags with none of
// the three bits tested here count as left.
int alignmentIndex(Qt::Alignment a)
{
    if (a & Qt::AlignHCenter) return 1;
    if (a & Qt::AlignJustify) return 3;
    if (a & Qt::AlignRight) return 2;
    return 0;
}

}  // namespace

ParagraphDialog::ParagraphDialog(const QTextCursor& cursor, QWidget* parent)
    : QDialog(parent),
      m_metric(QLocale().measurementSystem() == QLocale::MetricSystem),
      m_alignment(new QComboBox),
      m_spacing(new QComboBox)
{
    setWindowTitle(tr("Paragraph"));
    const QString unit = m_metric ? tr(" cm") : tr(" in");
    // 55 cm is about 21.7 inches, so both units allow nearly the same indents. A stored value
    // outside the range is clamped by the spin box, and since the snapshot is taken afterwards,
    // that alone does not alter the paragraph.
    const double range = m_metric ? 55 : 22, step = m_metric ? 0.1 : 0.05;
    m_left = spinBox(-range, range, step, unit);
    m_right = spinBox(-range, range, step, unit);
    m_first = spinBox(-range, range, step, unit);
    m_before = spinBox(0, 1584, 1, tr(" pt"));
    m_after = spinBox(0, 1584, 1, tr(" pt"));
    m_at = spinBox(0, 1584, 1, QString());
    m_alignment->addItems({tr("Left"), tr("Centred"), tr("Right"), tr("Justified")});
    m_spacing->addItems({tr("Single"), tr("1.5 lines"), tr("Double"), tr("At least"), tr("Exactly"),
                         tr("Multiple")});

    auto* form = new QFormLayout;
    auto row = [&](const QString& label, QWidget* field) {
        auto* l = new QLabel(label);
        l->setBuddy(field);
        form->addRow(l, field);
    };
    row(tr("&Alignment:"), m_alignment);
    row(tr("&Left indent:"), m_left);
    row(tr("&Right indent:"), m_right);
    row(tr("&First line (negative hangs):"), m_first);
    row(tr("Space &before:"), m_before);
    row(tr("Space a&fter:"), m_after);
    row(tr("Line &spacing:"), m_spacing);
    row(tr("&At:"), m_at);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setLayout(form);

    // Without a selection, selectionStart is the caret's position, so the caret's own paragraph is
    // shown.
    const QTextBlockFormat f = cursor.document()->findBlock(cursor.selectionStart()).blockFormat();
    m_alignment->setCurrentIndex(alignmentIndex(f.alignment()));
    m_left->setValue(fromPixels(f.leftMargin()));
    m_right->setValue(fromPixels(f.rightMargin()));
    m_first->setValue(fromPixels(f.textIndent()));
    m_before->setValue(rtf::twipsFromPixels(f.topMargin()) / kTwipsPerPoint);
    m_after->setValue(rtf::twipsFromPixels(f.bottomMargin()) / kTwipsPerPoint);
    const double height = f.lineHeight();
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // Three percentages have a row of their own; others go to Multiple. A height of 115
        // percent shows as Multiple with 1.15 in the field.
        m_spacing->setCurrentIndex(qFuzzyCompare(height, 150.0)   ? OneAndAHalf
                                   : qFuzzyCompare(height, 200.0) ? Double
                                   : qFuzzyCompare(height, 100.0) ? Single
                                                                  : Multiple);
        m_at->setValue(height / 100);
        break;
    case QTextBlockFormat::MinimumHeight:
    case QTextBlockFormat::FixedHeight:
        m_spacing->setCurrentIndex(f.lineHeightType() == QTextBlockFormat::FixedHeight ? Exactly
                                                                                       : AtLeast);
        m_at->setValue(rtf::twipsFromPixels(height) / kTwipsPerPoint);
        break;
    // Height types without a row here also show as Single. They stay as they are in the text,
    // because chosenFormat writes the line spacing only after one of its two fields has changed.
    default: m_spacing->setCurrentIndex(Single); break;
    }
    // Called by hand, as the signal is connected further down. It may put another number into
    // m_at, so it has to run before the snapshot, or that number would pass for a change of the
    // user's.
    spacingChanged();
    m_opened = shownValues();
    connect(m_spacing, &QComboBox::currentIndexChanged, this, &ParagraphDialog::spacingChanged);
}

// With centimetres shown, 2.54 becomes 1440 twips, the same as 1 where inches are shown.
double ParagraphDialog::toPixels(double value) const
{
    return rtf::pixelsFromTwips(value * (m_metric ? kTwipsPerCm : 1440));
}

double ParagraphDialog::fromPixels(double pixels) const
{
    return rtf::twipsFromPixels(pixels) / (m_metric ? kTwipsPerCm : 1440);
}

// The three kinds that need a number are the last in the enum, so one comparison with AtLeast
// finds them. The number is replaced where it makes no sense in the new unit: 24 points become 1
// line, and the 0 left from Single becomes 12 points.
void ParagraphDialog::spacingChanged()
{
    const int kind = m_spacing->currentIndex();
    m_at->setEnabled(kind >= AtLeast);
    m_at->setSuffix(kind == Multiple ? tr(" lines") : kind >= AtLeast ? tr(" pt") : QString());
    if (kind == Multiple && m_at->value() > 20) m_at->setValue(1);
    if ((kind == AtLeast || kind == Exactly) && m_at->value() < 1) m_at->setValue(12);
}

QTextBlockFormat ParagraphDialog::chosenFormat() const
{
    // A value counts as set when it no longer shows what the dialog opened with.
    QTextBlockFormat f;
    const Shown now = shownValues();
    if (now.alignment != m_opened.alignment) {
        static const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                                   Qt::AlignJustify};
        // The array follows the order of the rows in the box.
        f.setAlignment(alignments[now.alignment]);
    }
    if (now.left != m_opened.left) f.setLeftMargin(toPixels(now.left));
    if (now.right != m_opened.right) f.setRightMargin(toPixels(now.right));
    if (now.first != m_opened.first) f.setTextIndent(toPixels(now.first));
    if (now.before != m_opened.before)
        f.setTopMargin(rtf::pixelsFromTwips(now.before * kTwipsPerPoint));
    if (now.after != m_opened.after)
        f.setBottomMargin(rtf::pixelsFromTwips(now.after * kTwipsPerPoint));
    // A height means nothing without its type, so a change to either field writes both.
    if (now.spacing != m_opened.spacing || now.at != m_opened.at) {
        switch (now.spacing) {
        case Single: f.setLineHeight(0, QTextBlockFormat::SingleHeight); break;
        case OneAndAHalf: f.setLineHeight(150, QTextBlockFormat::ProportionalHeight); break;
        case Double: f.setLineHeight(200, QTextBlockFormat::ProportionalHeight); break;
        case Multiple: f.setLineHeight(now.at * 100, QTextBlockFormat::ProportionalHeight); break;
        default:
            f.setLineHeight(rtf::pixelsFromTwips(now.at * kTwipsPerPoint),
                            now.spacing == Exactly ? QTextBlockFormat::FixedHeight
                                                   : QTextBlockFormat::MinimumHeight);
            break;
        }
    }
    return f;
}

ParagraphDialog::Shown ParagraphDialog::shownValues() const
{
    return {
        m_alignment->currentIndex(), m_left->value(),  m_right->value(),          m_first->value(),
        m_before->value(),           m_after->value(), m_spacing->currentIndex(), m_at->value()};
}

// The cursor is a copy, so the caller's own stays where it is.
void ParagraphDialog::apply(QTextCursor cursor) const
{
    const QTextBlockFormat f = chosenFormat();
    if (!f.properties().isEmpty()) mergeBlockFormat(cursor, f);  // no empty step to undo
}

}  // namespace richedit

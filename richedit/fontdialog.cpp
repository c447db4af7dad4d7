/*
 * Fills a character-format dialog from the selected text and writes the user's choices back as a
 * merge. The constructor builds the fields, has showFormat set them from the selection's formats,
 * and connects the change signals, so that later edits redraw the sample through updatePreview.
 * Both the sample and apply read the fields through chosenFormat, which omits a property whose
 * field is blank or half checked. The editor is not kept: it is read during construction and
 * passed again to apply, which works on the selection as it is at that moment.
 */
#include "richedit/fontdialog.h"

#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLocale>
#include <QTextBlock>
#include <QTextDocument>

#include "richedit/formatting.h"
#include "richedit/richtextedit.h"
#include "rtf/rtf.h"

namespace richedit {

namespace {

// The formats of the selection's runs, or the typing format without a selection.
QList<QTextCharFormat> selectionFormats(RichTextEdit& edit)
{
    const QTextCursor cursor = edit.textCursor();
    if (!cursor.hasSelection()) return {edit.currentCharFormat()};
    QList<QTextCharFormat> formats;
    const int start = cursor.selectionStart(), end = cursor.selectionEnd();
    // A block counts while it starts before `end`, so a selection that stops at the start of a
    // paragraph does not bring that paragraph's format in.
    for (QTextBlock b = cursor.document()->findBlock(start); b.isValid() && b.position() < end;
         b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            if (fr.position() < end && fr.position() + fr.length() > start &&
                !rtf::isGeneratedText(fr.charFormat()))
                formats.append(fr.charFormat());
        }
    // A selection of nothing but paragraph breaks or generated text yields no run. The typing
    // format stands in, so the list is never empty, which common and showFormat need for front().
    if (formats.isEmpty()) formats.append(edit.currentCharFormat());
    return formats;
}

// The one value that every format gives, or -1 when they differ (mixed).
template <typename F>
int common(const QList<QTextCharFormat>& formats, F value)
{
    const int first = value(formats.front());
    for (const QTextCharFormat& f : formats)
        if (value(f) != first) return -1;
    return first;
}

const QList<std::pair<const char*, QColor>>& namedColours()
{
    static const QList<std::pair<const char*, QColor>> colours = {
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Black"), Qt::black},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Maroon"), QColor(128, 0, 0)},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Green"), QColor(0, 128, 0)},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Olive"), QColor(128, 128, 0)},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Navy"), QColor(0, 0, 128)},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Purple"), QColor(128, 0, 128)},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Teal"), QColor(0, 128, 128)},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Grey"), QColor(128, 128, 128)},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Silver"), QColor(192, 192, 192)},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Red"), QColor(255, 0, 0)},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Lime"), QColor(0, 255, 0)},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Yellow"), QColor(255, 255, 0)},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Blue"), QColor(0, 0, 255)},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Fuchsia"), QColor(255, 0, 255)},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "Aqua"), QColor(0, 255, 255)},
        {QT_TRANSLATE_NOOP("richedit::FontDialog", "White"), Qt::white},
    };
    return colours;
}

constexpr int kMixed = -1;

// A size as typed, in the locale's digits or with a point: points from 1 to 1638 (RTF's
// largest), to the half point.
std::optional<double> pointsOf(const QString& text)
{
    bool ok = false;
    double points = QLocale().toDouble(text.trimmed(), &ok);
    if (!ok) points = text.trimmed().toDouble(&ok);
    // The range is tested before any rounding, so 0.9 is refused although the nearest half point
    // is 1. The value goes back as typed; chosenFormat does the rounding.
    if (!ok || points < 1 || points > 1638) return std::nullopt;
    return points;
}

Qt::CheckState checkState(int common)
{
    // kMixed has to be tested first: -1 is non-zero and would otherwise come out as checked.
    return common == kMixed ? Qt::PartiallyChecked : common ? Qt::Checked : Qt::Unchecked;
}

}  // namespace

Underline underlineOf(const QTextCharFormat& f)
{
    // Only no underline and the dotted line are known by Qt's style alone. Every other style, a
    // wave for example, goes on to the stored kind, where a missing property reads as 0 and so
    // gives Single.
    switch (f.underlineStyle()) {
    case QTextCharFormat::NoUnderline: return Underline::None;
    case QTextCharFormat::DotLine: return Underline::Dotted;
    default: break;
    }
    const int kind = f.intProperty(rtf::UnderlineKindProperty);
    return kind == int(Underline::Double)  ? Underline::Double
           : kind == int(Underline::Words) ? Underline::Words
                                           : Underline::Single;
}

void setUnderline(QTextCharFormat& f, Underline underline)
{
    switch (underline) {
    case Underline::None: f.setUnderlineStyle(QTextCharFormat::NoUnderline); break;
    case Underline::Dotted: f.setUnderlineStyle(QTextCharFormat::DotLine); break;
    default: f.setUnderlineStyle(QTextCharFormat::SingleUnderline); break;
    }
    // Merged into a run, 0 takes away a double or word underline it had.
    const bool kind = underline == Underline::Double || underline == Underline::Words;
    f.setProperty(rtf::UnderlineKindProperty, kind ? int(underline) : 0);
}

FontDialog::FontDialog(RichTextEdit& edit, QWidget* parent)
    : QDialog(parent),
      m_family(new QFontComboBox),
      m_style(new QComboBox),
      m_size(new QComboBox),
      m_colour(new QComboBox),
      m_underline(new QComboBox),
      m_position(new QComboBox),
      m_strike(new QCheckBox(tr("Stri&kethrough"))),
      m_smallCaps(new QCheckBox(tr("S&mall capitals"))),
      m_preview(new QLabel(tr("AaBbYyZz"))),
      m_error(new QLabel),
      m_documentSize(edit.document()->defaultFont().pointSizeF())
{
    setWindowTitle(tr("Font"));
    // The index of each entry is used as a number: bit 1 is bold and bit 0 italic, so Bold Italic
    // is 3. showFormat and chosenFormat both rely on this order.
    m_style->addItems({tr("Regular"), tr("Italic"), tr("Bold"), tr("Bold Italic")});
    m_size->setEditable(true);
    for (int size : kFontSizes) m_size->addItem(QString::number(size));
    m_colour->addItem(tr("Automatic"));
    for (const auto& [name, colour] : namedColours()) {
        QPixmap swatch(12, 12);
        swatch.fill(colour);
        m_colour->addItem(QIcon(swatch), tr(name), colour);
    }
    // The order follows the Underline enum, since the index is cast to it and back.
    m_underline->addItems(
        {tr("(none)"), tr("Single"), tr("Double"), tr("Dotted"), tr("Words only")});
    m_position->addItems({tr("Normal"), tr("Subscript"), tr("Superscript")});
    m_strike->setTristate(true);
    m_smallCaps->setTristate(true);
    m_preview->setMinimumSize(240, 60);
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);

    auto* form = new QFormLayout;
    auto row = [&](const QString& label, QWidget* field) {
        auto* l = new QLabel(label);
        l->setBuddy(field);
        form->addRow(l, field);
    };
    row(tr("&Font:"), m_family);
    row(tr("Font st&yle:"), m_style);
    row(tr("&Size:"), m_size);
    row(tr("&Colour:"), m_colour);
    row(tr("&Underline:"), m_underline);
    row(tr("&Position:"), m_position);
    form->addRow(m_strike);
    form->addRow(m_smallCaps);
    form->addRow(tr("Preview:"), m_preview);
    m_error->setStyleSheet(QStringLiteral("color: #b00020"));
    m_error->setWordWrap(true);
    m_error->hide();
    form->addRow(m_error);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setLayout(form);

    // The fields are filled before the signals are connected; otherwise the setters in showFormat
    // would redraw the sample from a half-filled dialog. The call at the end draws it once.
    showFormat(selectionFormats(edit));
    connect(m_family, &QFontComboBox::currentFontChanged, this, &FontDialog::updatePreview);
    connect(m_size, &QComboBox::currentTextChanged, this, &FontDialog::updatePreview);
    for (QComboBox* box : {m_style, m_colour, m_underline, m_position})
        connect(box, &QComboBox::currentIndexChanged, this, &FontDialog::updatePreview);
    for (QCheckBox* box : {m_strike, m_smallCaps})
        connect(box, &QCheckBox::stateChanged, this, &FontDialog::updatePreview);
    updatePreview();
}

void FontDialog::showFormat(const QList<QTextCharFormat>& formats)
{
    // A format that names no family gives an empty string here, which compares like any other
    // name; when all agree on it, the dialog's own font is shown.
    const QString family = formats.front().fontFamilies().toStringList().value(0);
    bool sameFamily = true;
    for (const QTextCharFormat& f : formats)
        sameFamily = sameFamily && f.fontFamilies().toStringList().value(0) == family;
    if (!sameFamily) {
        m_family->setCurrentIndex(-1);
        m_family->setEditText(QString());
    } else {
        m_family->setCurrentFont(QFont(family.isEmpty() ? font().family() : family));
    }
    const int style = common(formats, [](const QTextCharFormat& f) {
        // DemiBold and heavier count as bold, so a semi-bold italic run gives 2 + 1 = 3, the Bold
        // Italic entry. A mixed result of -1 leaves the box without a selection.
        return (f.fontWeight() >= QFont::DemiBold ? 2 : 0) + (f.fontItalic() ? 1 : 0);
    });
    m_style->setCurrentIndex(style);
    const double documentSize = m_documentSize;
    const int halfPoints = common(formats, [&](const QTextCharFormat& f) {
        // Half points make the sizes whole numbers that compare exactly: 10.5 becomes 21 and is
        // shown as 10.5 again. A run without a size of its own counts at the document's size, so
        // it agrees with a run that states that same size.
        return qRound((f.fontPointSize() > 0 ? f.fontPointSize() : documentSize) * 2);
    });
    // The text comes after the index, because changing the index rewrites the edit field. A size
    // missing from the list can be shown this way.
    m_size->setCurrentIndex(-1);
    m_size->setEditText(halfPoints == kMixed ? QString() : QString::number(halfPoints / 2.0));
    const int colour = common(formats, [](const QTextCharFormat& f) {
        // 0 is free to mean no colour, since rgb() has full alpha: black is 0xff000000, not 0.
        return f.foreground().style() == Qt::NoBrush ? 0 : int(f.foreground().color().rgb());
    });
    if (colour == 0) {
        m_colour->setCurrentIndex(0);
    } else if (colour != kMixed || formats.size() == 1) {
        // One format cannot be mixed, so its colour is shown even when rgb() as an int equals
        // kMixed, as it does for white (0xffffffff is -1).
        const QColor c = formats.front().foreground().color();
        int index = m_colour->findData(c);
        if (index < 0) {
            QPixmap swatch(12, 12);
            swatch.fill(c);
            m_colour->addItem(QIcon(swatch), c.name(), c);
            index = m_colour->count() - 1;
        }
        m_colour->setCurrentIndex(index);
    } else {
        m_colour->setCurrentIndex(-1);
    }
    m_underline->setCurrentIndex(
        common(formats, [](const QTextCharFormat& f) { return int(underlineOf(f)); }));
    m_position->setCurrentIndex(common(formats, [](const QTextCharFormat& f) {
        switch (f.verticalAlignment()) {
        case QTextCharFormat::AlignSubScript: return 1;
        case QTextCharFormat::AlignSuperScript: return 2;
        default: return 0;
        }
    }));
    m_strike->setCheckState(checkState(
        common(formats, [](const QTextCharFormat& f) { return int(f.fontStrikeOut()); })));
    m_smallCaps->setCheckState(checkState(common(formats, [](const QTextCharFormat& f) {
        return int(f.fontCapitalization() == QFont::SmallCaps);
    })));
}

QTextCharFormat FontDialog::chosenFormat() const
{
    QTextCharFormat f;
    if (!m_family->currentText().isEmpty()) f.setFontFamilies({m_family->currentFont().family()});
    if (const int style = m_style->currentIndex(); style >= 0) {
        f.setFontWeight(style & 2 ? QFont::Bold : QFont::Normal);
        f.setFontItalic(style & 1);
    }
    // Blank or unusable text leaves the size out. Typed sizes go to the nearest half point: 10.3
    // doubles to 20.6, rounds to 21 and is set as 10.5.
    if (const std::optional<double> size = pointsOf(m_size->currentText()))
        f.setFontPointSize(qRound(*size * 2) / 2.0);
    if (m_colour->currentIndex() == 0)
        f.setForeground(QBrush());  // automatic: merged, it takes the run's colour away
    else if (m_colour->currentIndex() > 0)
        f.setForeground(m_colour->currentData().value<QColor>());
    if (m_underline->currentIndex() >= 0) setUnderline(f, Underline(m_underline->currentIndex()));
    static const QTextCharFormat::VerticalAlignment positions[] = {
        QTextCharFormat::AlignNormal, QTextCharFormat::AlignSubScript,
        QTextCharFormat::AlignSuperScript};
    if (m_position->currentIndex() >= 0)
        f.setVerticalAlignment(positions[m_position->currentIndex()]);
    if (m_strike->checkState() != Qt::PartiallyChecked)
        f.setFontStrikeOut(m_strike->checkState() == Qt::Checked);
    if (m_smallCaps->checkState() != Qt::PartiallyChecked)
        f.setFontCapitalization(m_smallCaps->checkState() == Qt::Checked ? QFont::SmallCaps
                                                                         : QFont::MixedCase);
    return f;
}

void FontDialog::accept()
{
    const QString size = m_size->currentText().trimmed();
    // An empty field passes, because it stands for a mixed size that is to be left alone. Bad text
    // returns before QDialog::accept, so the dialog stays open with the focus on the field.
    if (!size.isEmpty() && !pointsOf(size)) {
        m_error->setText(tr("The size \"%1\" is not a number of points from 1 to 1638.").arg(size));
        m_error->show();
        m_size->setFocus();
        return;
    }
    QDialog::accept();
}

void FontDialog::apply(RichTextEdit& edit) const
{
    QTextCharFormat f = chosenFormat();
    // Automatic colour is the absence of one: a merge cannot remove it, so it is cleared
    // run by run after the merge.
    const bool automatic = m_colour->currentIndex() == 0;
    // Whatever brush chosenFormat set is dropped, so the merge below never carries an empty one. A
    // picked colour is put in again on each path; a mixed one stays out.
    f.clearProperty(QTextFormat::ForegroundBrush);
    QTextCursor cursor = edit.textCursor();
    if (!cursor.hasSelection()) {
        // The typing format is one format, not a row of runs, so the colour can be cleared on it
        // directly. It is then set whole, as merging would bring the old colour back.
        QTextCharFormat typing =
            mergedKeepingRaise(edit.currentCharFormat(), f, edit.document()->defaultFont());
        if (automatic)
            typing.clearForeground();
        else if (m_colour->currentIndex() > 0)
            typing.setForeground(m_colour->currentData().value<QColor>());
        edit.setCurrentCharFormat(typing);
        return;
    }
    if (!automatic && m_colour->currentIndex() > 0)
        f.setForeground(m_colour->currentData().value<QColor>());
    // The raises are read before the merge, which changes the formats they are worked out from,
    // and put back after it. The edit block makes the merge, the raises and the colour clearing a
    // single undo step.
    const QList<RaisedText> raised = raisedText(cursor);
    cursor.beginEditBlock();
    cursor.mergeCharFormat(f);
    raiseAgain(*cursor.document(), raised);
    if (automatic) {
        const int start = cursor.selectionStart(), end = cursor.selectionEnd();
        QTextCursor run(cursor.document());
        for (QTextBlock b = cursor.document()->findBlock(start); b.isValid() && b.position() < end;
             b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it) {
                const QTextFragment fr = it.fragment();
                // Runs are cut to the selection: with 4 to 7 selected in a run from 0 to 10, only
                // 4 to 7 loses its colour.
                const int from = std::max(start, fr.position());
                const int to = std::min(end, fr.position() + fr.length());
                if (from >= to || fr.charFormat().foreground().style() == Qt::NoBrush) continue;
                QTextCharFormat plain = fr.charFormat();
                plain.clearForeground();
                run.setPosition(from);
                run.setPosition(to, QTextCursor::KeepAnchor);
                run.setCharFormat(plain);
            }
    }
    cursor.endEditBlock();
}

void FontDialog::updatePreview()
{
    QFont font = m_family->currentText().isEmpty() ? this->font() : m_family->currentFont();
    const QTextCharFormat f = chosenFormat();
    font.setPointSizeF(f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : 12);
    font.setBold(f.fontWeight() >= QFont::DemiBold);
    font.setItalic(f.fontItalic());
    // The label's font has one kind of underline, so dotted, double and word underlines all show
    // as a plain line. Sub- and superscript have no place in a QFont and leave the sample
    // unchanged.
    font.setUnderline(f.underlineStyle() != QTextCharFormat::NoUnderline &&
                      f.hasProperty(QTextFormat::TextUnderlineStyle));
    font.setStrikeOut(f.fontStrikeOut());
    if (f.fontCapitalization() == QFont::SmallCaps) font.setCapitalization(QFont::SmallCaps);
    m_preview->setFont(font);
    QPalette palette = m_preview->palette();
    palette.setColor(QPalette::WindowText, m_colour->currentIndex() > 0
                                               ? m_colour->currentData().value<QColor>()
                                               : this->palette().color(QPalette::WindowText));
    m_preview->setPalette(palette);
}

}  // namespace richedit

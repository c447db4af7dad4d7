/*
 * Converts a paragraph's tab stops between the form kept in its block format and a list the user
 * can edit, and runs the dialog that edits it. tabStops() reads the format into whole twips
 * measured from the margin, and setTabStops() writes such a list back to the paragraphs of a
 * selection. In between, the dialog keeps its working copy in m_stops: the buttons change that
 * copy and then call refresh(), which rebuilds the visible list so that row n is stop n. The
 * document is untouched until apply() is called, which the dialog's own OK button does not do.
 */
#include "richedit/tabsdialog.h"

#include <algorithm>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>

#include "rtf/lengths.h"
#include "rtf/page.h"

namespace richedit {

namespace {

constexpr double kTwipsPerCm = 1440 / 2.54;

// The order here, that of indexOf(), of the alignment box's entries and of the words in refresh()
// must agree. A combo box with nothing chosen gives -1, which the clamp turns into a left tab.
QTextOption::TabType typeAt(int index)
{
    static const QTextOption::TabType types[] = {QTextOption::LeftTab, QTextOption::CenterTab,
                                                 QTextOption::RightTab, QTextOption::DelimiterTab};
    return types[std::clamp(index, 0, 3)];
}

int indexOf(QTextOption::TabType type)
{
    switch (type) {
    case QTextOption::CenterTab: return 1;
    case QTextOption::RightTab: return 2;
    case QTextOption::DelimiterTab: return 3;
    default: return 0;
    }
}

}  // namespace

QList<TabStop> tabStops(const QTextBlockFormat& f, double listIndent)
{
    // Leaders run parallel to the tab positions, made stops included, so the index below advances
    // even for a stop that is skipped. The list may be shorter than the positions or absent; a
    // stop past its end has no leader.
    const QList<int> leaders = f.property(rtf::TabLeadersProperty).value<QList<int>>();
    const QList<double> made = f.property(rtf::MadeTabsProperty).value<QList<double>>();
    const double origin = rtf::tabOrigin(f) + listIndent;
    QList<TabStop> stops;
    int i = 0;
    for (const QTextOption::Tab& t : f.tabPositions()) {
        const int leader = i < leaders.size() ? leaders[i] : 0;
        ++i;
        // Made stops are recognised by position alone, and only left tabs qualify: a centred stop
        // at the same place is still reported.
        if (t.type == QTextOption::LeftTab && std::any_of(made.begin(), made.end(), [&](double p) {
                return qAbs(p - t.position) < 1e-6;
            }))
            continue;
        stops.append({double(qRound(rtf::twipsFromPixels(t.position + origin))), t.type, leader});
    }
    return stops;
}

void setTabStops(QTextCursor cursor, const QList<TabStop>& stops, double defaultTwips)
{
    QTextDocument* doc = cursor.document();
    // Differences up to half a twip count as the same interval, so conversion noise does not cause
    // every paragraph to be rewritten.
    const bool newDefault = qAbs(rtf::defaultTab(*doc) - defaultTwips) > 0.5;
    if (newDefault) rtf::setDefaultTab(*doc, defaultTwips);
    const double interval = rtf::pixelsFromTwips(defaultTwips);
    QTextCursor change(doc);
    change.beginEditBlock();
    const QTextBlock first = doc->findBlock(cursor.selectionStart());
    // The paragraph holding the selection's end is included, even when the selection stops at its
    // very start.
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    bool inside = false;
    // The walk covers the whole document because a new default interval touches paragraphs outside
    // the selection too; those keep their own stops and leaders.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        inside = inside || b == first;
        QTextBlockFormat f = b.blockFormat();
        if (inside) {
            // The format holds positions relative to the paragraph's origin, so one stop measured
            // from the margin can give different numbers in differently indented paragraphs.
            const double origin = rtf::tabOrigin(b);
            QList<QTextOption::Tab> tabs;
            QList<int> leaders;
            for (const TabStop& s : stops) {
                tabs.append(QTextOption::Tab(rtf::pixelsFromTwips(s.twips) - origin, s.type,
                                             s.type == QTextOption::DelimiterTab ? u'.' : QChar()));
                leaders.append(s.leader);
            }
            f.setTabPositions(tabs);
            // A stale record would make tabStops() drop a left stop the user has just set where a
            // made one used to be.
            f.clearProperty(rtf::MadeTabsProperty);
            if (std::any_of(leaders.begin(), leaders.end(), [](int l) { return l > 0; }))
                f.setProperty(rtf::TabLeadersProperty, QVariant::fromValue(leaders));
            else
                f.clearProperty(rtf::TabLeadersProperty);
        }
        // The default stops past a paragraph's own follow the interval.
        if (inside || newDefault) {
            rtf::setMadeTabs(f, interval, rtf::listIndent(b));
            change.setPosition(b.position());
            change.setBlockFormat(f);
        }
        // Switched off only after the work, so the last paragraph is treated as well, also when it
        // is the first.
        if (b == last) inside = false;
    }
    change.endEditBlock();
}

TabsDialog::TabsDialog(const QTextCursor& cursor, QWidget* parent)
    : QDialog(parent),
      m_metric(QLocale().measurementSystem() == QLocale::MetricSystem),
      m_stops(tabStops(cursor.document()->findBlock(cursor.selectionStart()).blockFormat(),
                       rtf::listIndent(cursor.document()->findBlock(cursor.selectionStart())))),
      m_list(new QListWidget),
      m_position(new QDoubleSpinBox),
      m_alignment(new QComboBox),
      m_leader(new QComboBox),
      m_default(new QDoubleSpinBox)
{
    setWindowTitle(tr("Tabs"));
    const QString unit = m_metric ? tr(" cm") : tr(" in");
    for (QDoubleSpinBox* box : {m_position, m_default}) {
        box->setDecimals(2);
        box->setRange(0, m_metric ? 55 : 22);
        box->setSingleStep(m_metric ? 0.25 : 0.125);
        box->setSuffix(unit);
    }
    m_default->setMinimum(m_metric ? 0.05 : 0.02);
    m_default->setValue(rtf::defaultTab(*cursor.document()) / unitTwips());
    // Read back from the box after rounding, for apply() to compare with. In centimetres, 708
    // twips shows as 1.25, which would convert back to 709; the pair lets an untouched box return
    // 708.
    m_openedDefault = {m_default->value(), rtf::defaultTab(*cursor.document())};
    m_alignment->addItems({tr("Left"), tr("Centre"), tr("Right"), tr("Decimal")});
    // The entry's index is stored directly as TabStop::leader, so the order must follow the codes
    // listed there.
    m_leader->addItems({tr("(none)"), tr("Dots ......"), tr("Hyphens ------"), tr("Underline ____"),
                        tr("Thick line"), tr("Equal signs ======")});
    auto* set = new QPushButton(tr("&Set"));
    auto* clear = new QPushButton(tr("&Clear"));
    auto* clearAll = new QPushButton(tr("Clear &All"));
    connect(set, &QPushButton::clicked, this, &TabsDialog::setStop);
    connect(clear, &QPushButton::clicked, this, &TabsDialog::clearStop);
    connect(clearAll, &QPushButton::clicked, this, &TabsDialog::clearAll);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when no item is current.
        if (row < 0 || row >= m_stops.size()) return;
        m_position->setValue(m_stops[row].twips / unitTwips());
        m_alignment->setCurrentIndex(indexOf(m_stops[row].type));
        m_leader->setCurrentIndex(m_stops[row].leader);
    });

    auto* form = new QFormLayout;
    auto row = [&](const QString& label, QWidget* field) {
        auto* l = new QLabel(label);
        l->setBuddy(field);
        form->addRow(l, field);
    };
    row(tr("&Tab stop position:"), m_position);
    row(tr("Al&ignment:"), m_alignment);
    row(tr("&Leader:"), m_leader);
    auto* actions = new QHBoxLayout;
    actions->addWidget(set);
    actions->addWidget(clear);
    actions->addWidget(clearAll);
    form->addRow(actions);
    row(tr("Tab stops to be &cleared or kept:"), m_list);
    row(tr("&Default tab stops:"), m_default);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    // Also makes the dialog the parent, and so the owner, of the widgets created above without
    // one.
    setLayout(form);
    refresh();
}

double TabsDialog::unitTwips() const { return m_metric ? kTwipsPerCm : 1440; }

void TabsDialog::setStop()
{
    // Whole twips, as tabStops() gives: 2.5 cm is 1417.32 and becomes 1417. Between whole numbers,
    // a difference below 1 means the same stop.
    const double twips = qRound(m_position->value() * unitTwips());
    const TabStop stop{twips, typeAt(m_alignment->currentIndex()), m_leader->currentIndex()};
    m_stops.removeIf([&](const TabStop& s) { return qAbs(s.twips - twips) < 1; });
    m_stops.append(stop);
    // Sorted by position, since refresh() and setTabStops() both take the stops in list order.
    std::sort(m_stops.begin(), m_stops.end(),
              [](const TabStop& a, const TabStop& b) { return a.twips < b.twips; });
    refresh();
}

void TabsDialog::clearStop()
{
    const int row = m_list->currentRow();
    // A current row wins over the position field, which is consulted only when no row is current;
    // if no stop lies there, nothing is removed.
    if (row >= 0 && row < m_stops.size()) {
        m_stops.removeAt(row);
    } else {
        const double twips = qRound(m_position->value() * unitTwips());
        m_stops.removeIf([&](const TabStop& s) { return qAbs(s.twips - twips) < 1; });
    }
    refresh();
}

void TabsDialog::clearAll()
{
    m_stops.clear();
    refresh();
}

void TabsDialog::refresh()
{
    const QStringList alignments = {tr("left"), tr("centre"), tr("right"), tr("decimal")};
    m_list->clear();
    for (const TabStop& s : std::as_const(m_stops)) {
        // In centimetres, a right tab at 1417 twips with leader 1 reads "2.50 cm, right, Dots
        // ......", with the locale's decimal sign.
        QString text = QLocale().toString(s.twips / unitTwips(), 'f', 2) + m_position->suffix() +
                       QStringLiteral(", ") + alignments[indexOf(s.type)];
        if (s.leader > 0) text += QStringLiteral(", ") + m_leader->itemText(s.leader);
        m_list->addItem(text);
    }
}

void TabsDialog::apply(QTextCursor cursor) const
{
    // The interval shown is rounded: unless the user changed it, the document's stays.
    const double twips = m_default->value() == m_openedDefault.first
                             ? m_openedDefault.second
                             : qRound(m_default->value() * unitTwips());
    setTabStops(cursor, m_stops, twips);
}

}  // namespace richedit

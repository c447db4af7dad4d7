// The reader's words for paragraph formats and tab stops, and a paragraph's state as Qt's
// block format.
#include <QTextBlock>
#include <QTextDocument>

#include "rtf/lengths.h"
#include "rtf/page.h"
#include "rtf/reader.h"

namespace rtf {

// Paragraph formats, tab stops among them.
bool Reader::paragraphWord(const Word& w)
{
    ParaState& p = st().para;
    switch (w.kw) {
    case Kw::Pard: p = ParaState{}; return true;
    case Kw::Ql: p.align = 0; return true;
    case Kw::Qc: p.align = 1; return true;
    case Kw::Qr: p.align = 2; return true;
    case Kw::Qj: p.align = 3; return true;
    case Kw::Li: p.left = clampTwips(w.param); return true;
    case Kw::Ri: p.right = clampTwips(w.param); return true;
    case Kw::Fi: p.first = clampTwips(w.param); return true;
    case Kw::Sb: p.before = qBound(0, w.param, limits::kMaxTwips); return true;
    case Kw::Sa: p.after = qBound(0, w.param, limits::kMaxTwips); return true;
    case Kw::S: p.style = qMax(0, w.param); return true;
    case Kw::ContextualSpace: p.contextualSpace = w.on; return true;
    case Kw::Sl: p.line = clampTwips(w.param); return true;
    case Kw::SlMult: p.lineMultiple = w.on; return true;
    case Kw::InTbl: p.inTable = w.on; return true;
    case Kw::Itap: p.nesting = qBound(0, w.param, limits::kMaxTableDepth); return true;
    case Kw::PageBb: p.pageBreakBefore = w.on; return true;
    case Kw::RtlPar: p.rtl = true; return true;
    case Kw::LtrPar: p.rtl = false; return true;
    case Kw::Tx:
        if (p.tabCount < limits::kMaxTabStops)
            p.tabs[p.tabCount++] =
                TabStop{qBound(0, w.param, limits::kMaxTwips), p.nextTabKind, p.nextTabLeader};
        p.nextTabKind = p.nextTabLeader = 0;
        return true;
    case Kw::Tqr: p.nextTabKind = 1; return true;
    case Kw::Tqc: p.nextTabKind = 2; return true;
    case Kw::Tqdec: p.nextTabKind = 3; return true;
    case Kw::TlDot: p.nextTabLeader = 1; return true;
    case Kw::TlHyph: p.nextTabLeader = 2; return true;
    case Kw::TlUl: p.nextTabLeader = 3; return true;
    case Kw::TlTh: p.nextTabLeader = 4; return true;
    case Kw::TlEq: p.nextTabLeader = 5; return true;
    default: return readFrameWord(w.word, w.hasParam, w.param, p.frame);
    }
    return true;
}

namespace {

// The paragraph's tab stops, measured from where its lines start, and their leaders.
void setTabStops(QTextBlockFormat& f, const ParaState& p)
{
    if (p.tabCount <= 0) return;
    QList<QTextOption::Tab> tabs;
    const double origin = tabOrigin(f);
    for (int i = 0; i < p.tabCount; ++i) {
        static const QTextOption::TabType kinds[] = {QTextOption::LeftTab, QTextOption::RightTab,
                                                     QTextOption::CenterTab,
                                                     QTextOption::DelimiterTab};
        QTextOption::Tab t(pixelsFromTwips(p.tabs[size_t(i)].twips) - origin,
                           kinds[p.tabs[size_t(i)].kind]);
        if (t.type == QTextOption::DelimiterTab) t.delimiter = u'.';
        tabs.append(t);
    }
    f.setTabPositions(tabs);
    QList<int> leaders;
    bool anyLeader = false;
    for (int i = 0; i < p.tabCount; ++i) {
        leaders.append(p.tabs[size_t(i)].leader);
        anyLeader = anyLeader || p.tabs[size_t(i)].leader != 0;
    }
    if (anyLeader) f.setProperty(TabLeadersProperty, QVariant::fromValue(leaders));
}

}  // namespace

QTextBlockFormat blockFormatOf(const ParaState& p, const SectionState& sections,
                               bool tabsOnLaterLines)
{
    QTextBlockFormat f;
    // Left is Qt's default; leaving it unset keeps the format equal to a new block's.
    static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                           Qt::AlignJustify};
    if (p.align != 0) f.setAlignment(aligns[p.align]);
    if (p.left) f.setLeftMargin(pixelsFromTwips(p.left));
    if (p.right) f.setRightMargin(pixelsFromTwips(p.right));
    if (p.first) f.setTextIndent(pixelsFromTwips(p.first));
    if (p.before) f.setTopMargin(pixelsFromTwips(p.before));
    if (p.after) f.setBottomMargin(pixelsFromTwips(p.after));
    if (p.style) f.setProperty(ParagraphStyleProperty, p.style);
    if (p.contextualSpace)  // rtf/spacing.h leaves it out between paragraphs of one style
        f.setProperty(ContextualSpaceProperty,
                      QVariant::fromValue(QList<double>{f.topMargin(), f.bottomMargin()}));
    if (p.line != 0 && !(p.lineMultiple && p.line == 240)) {
        if (p.lineMultiple && p.line > 0)
            f.setLineHeight(p.line * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.line > 0)
            f.setLineHeight(pixelsFromTwips(p.line), QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(pixelsFromTwips(-p.line), QTextBlockFormat::FixedHeight);
    }
    if (p.pageBreakBefore || sections.pageBreakPending)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (sections.columnBreakPending && !p.pageBreakBefore) f.setProperty(ColumnBreakProperty, true);
    // A later section's first paragraph says its paper, empty for the document's; the first
    // section's goes on the document's first block (applyPages).
    if (sections.sectionPagePending && sections.firstSectionEnded) {
        f.setProperty(SectionPageSizeProperty, sections.section.size());
        setSectionColumns(f, sections.section.columns);
    }
    if (p.rtl) f.setLayoutDirection(Qt::RightToLeft);
    if (!p.inTable) setParagraphFrame(f, p.frame);
    if (const QList<Drawing> drawings = sections.drawings.pending(); !drawings.isEmpty())
        f.setProperty(DrawingsProperty, QVariant::fromValue(drawings));
    if (p.tabCount > 0 && p.first != 0 && tabsOnLaterLines)
        f.setProperty(TabsOnLaterLinesProperty, true);
    setTabStops(f, p);
    setMadeTabs(f,
                pixelsFromTwips(sections.defaultTab > 0 ? sections.defaultTab : kDefaultTabTwips));
    return f;
}

// The format of the paragraph being read, as its end gives it; the document's last, which no
// \par ends, starts no section of its own.
QTextBlockFormat Reader::paragraphFormat(bool ended) const
{
    QTextBlockFormat f = blockFormatOf(st().para, m_sections, tabsOnLaterLines());
    if (m_paragraphStarted) listBlockFormat(f);
    if (ended && m_sections.count > 0 && f.hasProperty(SectionPageSizeProperty))
        f.setProperty(SectionIndexProperty, m_sections.count);
    return f;
}

// The document's last paragraph, which follows a table the text ended in, is none of the
// text's: empty, it has no number.
QTextBlockFormat Reader::lastFormat() const
{
    return m_builder.depth() > 0 ? blockFormatOf(st().para, m_sections, tabsOnLaterLines())
                                 : paragraphFormat(false);
}

namespace {

enum LineTabs : quint8 { kTabOnFirstLine = 1, kLineBroken = 2, kTabOnLaterLine = 4 };

}  // namespace

void Reader::noteLineTabs(QChar c)
{
    if (m_lineTabs & (kTabOnFirstLine | kTabOnLaterLine)) return;  // the first tab decides
    if (c == u'\t')
        m_lineTabs |= m_lineTabs & kLineBroken ? kTabOnLaterLine : kTabOnFirstLine;
    else if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
        m_lineTabs |= kLineBroken;
}

// The paragraph's first tab comes after a line break, on a line that starts at the left
// indent; a list's number, with its tab, starts the first line.
bool Reader::tabsOnLaterLines() const
{
    return (m_lineTabs & kTabOnLaterLine) && m_lists.paragraph.ls < 0 && !m_lists.paragraph.pn;
}

}  // namespace rtf

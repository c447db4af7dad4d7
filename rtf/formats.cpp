// The reader's character and paragraph state as Qt's text formats.
#include <QTextBlock>
#include <QTextDocument>

#include "rtf/lengths.h"
#include "rtf/page.h"
#include "rtf/raised.h"
#include "rtf/reader.h"

namespace rtf {

QTextCharFormat& Reader::charFormat()
{
    const CharState& c = st().chr;
    if (m_formatValid && c == m_formatState) return m_format;
    if (!m_formatValid) {
        m_formatCache.clear();
        m_previousValid = false;
    } else if (m_previousValid && c == m_previousState) {
        std::swap(m_formatState, m_previousState);
        m_format.swap(m_previous.format);  // std::swap would copy it three times: it has no move
        std::swap(m_formatId, m_previous.id);
        return m_format;
    } else {
        m_previousState = m_formatState;
        m_previous = CachedFormat{m_format, m_formatId};
        m_previousValid = true;
    }
    m_formatState = c;
    m_formatValid = true;
    if (const auto it = m_formatCache.constFind(c); it != m_formatCache.constEnd()) {
        m_format = it->format;
        m_formatId = it->id;
        return m_format;
    }
    QTextCharFormat f;
    const auto font = m_fonts.constFind(c.font);
    if (font != m_fonts.constEnd() && !font->name.isEmpty()) f.setFontFamilies({font->name});
    f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    static const QTextCharFormat::UnderlineStyle underlines[] = {
        QTextCharFormat::NoUnderline,    QTextCharFormat::SingleUnderline,
        QTextCharFormat::DotLine,        QTextCharFormat::DashUnderline,
        QTextCharFormat::DashDotLine,    QTextCharFormat::DashDotDotLine,
        QTextCharFormat::WaveUnderline,  QTextCharFormat::SingleUnderline,
        QTextCharFormat::SingleUnderline};
    f.setUnderlineStyle(underlines[c.underline]);
    if (c.underline == 7 || c.underline == 8)
        f.setProperty(UnderlineKindProperty, c.underline == 7 ? 2 : 4);
    f.setFontStrikeOut(c.strike);
    const auto color = [&](int i) {
        return i >= 0 && i < int(m_colors.size()) ? m_colors[size_t(i)] : QColor();
    };
    if (const QColor fg = color(c.foreground); fg.isValid()) f.setForeground(fg);
    if (const QColor bg = color(c.background); bg.isValid()) f.setBackground(bg);
    if (c.vertical == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (c.vertical == 2) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (c.caps == 1) f.setFontCapitalization(QFont::AllUppercase);
    if (c.caps == 2) f.setFontCapitalization(QFont::SmallCaps);
    if (c.language > 0) f.setProperty(LanguageProperty, c.language);
    if (c.noProof) f.setProperty(NoProofProperty, true);
    if (c.scale != 100) f.setFontStretch(c.scale);
    if (c.spacing != 0) setLetterSpacingTwips(f, c.spacing);
    if (c.raise != 0) setRaise(f, c.raise, m_cursor.document()->defaultFont());
    if (c.field >= 0 && c.field < m_fieldInstructions.size()) {
        f.setProperty(FieldInstructionProperty, m_fieldInstructions[c.field]);
        f.setProperty(FieldNumberProperty, c.field);
    }
    if (c.href >= 0 && c.href < m_hrefs.size()) {
        f.setAnchor(true);
        f.setAnchorHref(m_hrefs[c.href]);
    }
    m_format = f;
    m_formatId = freshFormatId();
    if (m_formatCache.size() >= limits::kMaxCachedFormats) m_formatCache.clear();
    m_formatCache.insert(c, CachedFormat{f, m_formatId});
    return m_format;
}

QTextBlockFormat Reader::blockFormat() const
{
    const ParaState& p = st().para;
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
    if (p.line != 0 && !(p.lineMultiple && p.line == 240)) {
        if (p.lineMultiple && p.line > 0)
            f.setLineHeight(p.line * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.line > 0)
            f.setLineHeight(pixelsFromTwips(p.line), QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(pixelsFromTwips(-p.line), QTextBlockFormat::FixedHeight);
    }
    if (p.pageBreakBefore || m_pageBreakPending)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (m_columnBreakPending && !p.pageBreakBefore) f.setProperty(ColumnBreakProperty, true);
    // A later section's first paragraph says its paper, empty for the document's; the first
    // section's goes on the document's first block (applyPages).
    if (m_sectionPagePending && m_firstSectionEnded) {
        f.setProperty(SectionPageSizeProperty, m_section.size());
        setSectionColumns(f, m_section.columns);
    }
    if (p.rtl) f.setLayoutDirection(Qt::RightToLeft);
    if (!p.inTable) setParagraphFrame(f, p.frame);
    if (const QList<Drawing> drawings = m_drawings.pending(); !drawings.isEmpty())
        f.setProperty(DrawingsProperty, QVariant::fromValue(drawings));
    if (p.tabCount > 0) {
        if (p.first != 0 && tabsOnLaterLines()) f.setProperty(TabsOnLaterLinesProperty, true);
        QList<QTextOption::Tab> tabs;
        const double origin = tabOrigin(f);
        for (int i = 0; i < p.tabCount; ++i) {
            static const QTextOption::TabType kinds[] = {
                QTextOption::LeftTab, QTextOption::RightTab, QTextOption::CenterTab,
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
    setMadeTabs(f, pixelsFromTwips(m_defaultTab > 0 ? m_defaultTab : kDefaultTabTwips));
    return f;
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
    return (m_lineTabs & kTabOnLaterLine) && m_paraList.ls == 0 && !m_paraList.pn;
}

// A side the file leaves out is RTF's default, US Letter's.
QSizeF Reader::Page::size() const
{
    if (width <= 0 && height <= 0 && !landscape) return {};
    QSizeF size(width > 0 ? width : 12240, height > 0 ? height : 15840);
    if (landscape && size.width() < size.height()) size.transpose();
    return size;
}

// The document's paper and default tab. A page or section break before the last paragraph,
// when that paragraph is empty, would only add a blank page: it goes, unless \page asked for it.
void Reader::applyPages(bool wholeDocument)
{
    if (!wholeDocument) return;
    QTextDocument& doc = *m_cursor.document();
    setDocumentPageSize(doc, m_paper.size());
    setDefaultTab(doc, m_defaultTab > 0 ? m_defaultTab : kDefaultTabTwips);
    const bool askedForPage = m_pageBreakPending && !m_pageBreakFromSection;
    if (!askedForPage && m_builder.depth() == 0 && m_builder.cursor().block().length() <= 1) {
        m_lastFormat.setPageBreakPolicy(m_lastFormat.pageBreakPolicy() &
                                        ~QTextFormat::PageBreak_AlwaysBefore);
        m_lastFormat.clearProperty(SectionPageSizeProperty);
    }
    // The first section's paper goes on the document's first block: its first paragraph may be
    // in a table, which printing does not look into.
    const Page first = m_firstSectionEnded ? m_firstSection : m_section;
    if (const QSizeF page = first.size(); !page.isEmpty()) {
        QTextCursor start(&doc);
        QTextBlockFormat f = start.blockFormat();
        f.setProperty(SectionPageSizeProperty, page);
        start.setBlockFormat(f);
        if (!start.block().next().isValid())
            m_lastFormat.setProperty(SectionPageSizeProperty, page);
    }
    if (first.columns != SectionColumns{}) {
        QTextCursor start(&doc);
        QTextBlockFormat f = start.blockFormat();
        setSectionColumns(f, first.columns);
        start.setBlockFormat(f);
        if (!start.block().next().isValid()) setSectionColumns(m_lastFormat, first.columns);
    }
}

// A cell's shading: the pattern colour (black by default) laid over the background (white by
// default) at \clshdng's share; invalid when the file shades nothing.
QColor Reader::shadingColor() const
{
    const Shading& s = m_cellShading;
    const auto color = [&](int i, QColor fallback) {
        const QColor c = i >= 0 && i < int(m_colors.size()) ? m_colors[size_t(i)] : QColor();
        return c.isValid() ? c : fallback;
    };
    if (s.percent == 0) return s.background >= 0 ? color(s.background, QColor()) : QColor();
    const QColor back = color(s.background, Qt::white), front = color(s.pattern, Qt::black);
    const double a = s.percent / 10000.0;
    return QColor::fromRgbF(float(back.redF() * (1 - a) + front.redF() * a),
                            float(back.greenF() * (1 - a) + front.greenF() * a),
                            float(back.blueF() * (1 - a) + front.blueF() * a));
}

// A cell's right boundary: its \cellx, unless that does not pass the cell before (\cellx0, as
// some writers give with a preferred width), when the cell is as wide as \clwWidth says.
int Reader::cellRight(int cellx) const
{
    const int previous = m_row.cellRight.empty() ? m_row.left : m_row.cellRight.back();
    if (cellx > previous || m_cellWidth <= 0)
        return qBound(-4 * limits::kMaxTwips, cellx, 4 * limits::kMaxTwips);
    // The text width of a Letter page with RTF's default margins, for widths in percent.
    constexpr int kTextWidth = 12240 - 2 * 1800;
    int width = 0;
    if (m_cellWidthUnit == 3)
        width = m_cellWidth;
    else if (m_cellWidthUnit == 2)
        width = int(qint64(m_cellWidth) * kTextWidth / 5000);
    if (width <= 0) return qBound(-4 * limits::kMaxTwips, cellx, 4 * limits::kMaxTwips);
    return qMin(previous + width, 4 * limits::kMaxTwips);
}

int Reader::tableDepth() const
{
    const ParaState& p = st().para;
    // Between \trowd and \row the text is the row's, \intbl or not.
    return p.nesting > 0 ? p.nesting : (p.inTable || m_rowOpen ? 1 : 0);
}

}  // namespace rtf

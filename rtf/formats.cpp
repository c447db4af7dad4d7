// The reader's character and paragraph state as Qt's text formats.
#include <QTextBlock>
#include <QTextDocument>

#include "rtf/lengths.h"
#include "rtf/page.h"
#include "rtf/reader.h"

namespace rtf {

QTextCharFormat& Reader::charFormat()
{
    const CharState& c = st().chr;
    if (formatValid_ && c == formatState_) return format_;
    if (!formatValid_) {
        formatCache_.clear();
        previousValid_ = false;
    } else if (previousValid_ && c == previousState_) {
        std::swap(formatState_, previousState_);
        std::swap(format_, previous_.format);
        std::swap(formatId_, previous_.id);
        return format_;
    } else {
        previousState_ = formatState_;
        previous_ = CachedFormat{format_, formatId_};
        previousValid_ = true;
    }
    formatState_ = c;
    formatValid_ = true;
    if (const auto it = formatCache_.constFind(c); it != formatCache_.constEnd()) {
        format_ = it->format;
        formatId_ = it->id;
        return format_;
    }
    QTextCharFormat f;
    const auto font = fonts_.constFind(c.font);
    if (font != fonts_.constEnd() && !font->name.isEmpty()) f.setFontFamilies({font->name});
    f.setFontPointSize(c.halfPoints / 2.0);
    f.setFontWeight(c.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(c.italic);
    static const QTextCharFormat::UnderlineStyle underlines[] = {
        QTextCharFormat::NoUnderline, QTextCharFormat::SingleUnderline,
        QTextCharFormat::DotLine, QTextCharFormat::DashUnderline,
        QTextCharFormat::DashDotLine, QTextCharFormat::DashDotDotLine,
        QTextCharFormat::WaveUnderline};
    f.setUnderlineStyle(underlines[c.underline]);
    f.setFontStrikeOut(c.strike);
    const auto color = [&](int i) {
        return i >= 0 && i < int(colors_.size()) ? colors_[size_t(i)] : QColor();
    };
    if (const QColor fg = color(c.foreground); fg.isValid()) f.setForeground(fg);
    if (const QColor bg = color(c.background); bg.isValid()) f.setBackground(bg);
    if (c.vertical == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (c.vertical == 2) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (c.caps == 1) f.setFontCapitalization(QFont::AllUppercase);
    if (c.caps == 2) f.setFontCapitalization(QFont::SmallCaps);
    if (c.field >= 0 && c.field < fieldInstructions_.size())
        f.setProperty(FieldInstructionProperty, fieldInstructions_[c.field]);
    if (c.href >= 0 && c.href < hrefs_.size()) {
        f.setAnchor(true);
        f.setAnchorHref(hrefs_[c.href]);
    }
    format_ = f;
    formatId_ = freshFormatId();
    if (formatCache_.size() >= limits::MaxCachedFormats) formatCache_.clear();
    formatCache_.insert(c, CachedFormat{f, formatId_});
    return format_;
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
    if (p.pageBreakBefore || pageBreakPending_)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    // A later section's first paragraph says its paper, empty for the document's; the first
    // section's goes on the document's first block (applyPages).
    if (sectionPagePending_ && firstSectionEnded_)
        f.setProperty(SectionPageSizeProperty, section_.size());
    if (p.rtl) f.setLayoutDirection(Qt::RightToLeft);
    if (p.tabCount > 0) {
        QList<QTextOption::Tab> tabs;
        for (int i = 0; i < p.tabCount; ++i) {
            static const QTextOption::TabType kinds[] = {
                QTextOption::LeftTab, QTextOption::RightTab, QTextOption::CenterTab,
                QTextOption::DelimiterTab};
            QTextOption::Tab t(pixelsFromTwips(p.tabs[size_t(i)].twips), kinds[p.tabs[size_t(i)].kind]);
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
    return f;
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
    QTextDocument& doc = *cursor_.document();
    setDocumentPageSize(doc, paper_.size());
    setDefaultTab(doc, defaultTab_ > 0 ? defaultTab_ : DefaultTabTwips);
    const bool askedForPage = pageBreakPending_ && !pageBreakFromSection_;
    if (!askedForPage && builder_.depth() == 0 && builder_.cursor().block().length() <= 1) {
        lastFormat_.setPageBreakPolicy(lastFormat_.pageBreakPolicy()
                                       & ~QTextFormat::PageBreak_AlwaysBefore);
        lastFormat_.clearProperty(SectionPageSizeProperty);
    }
    // The first section's paper goes on the document's first block: its first paragraph may be
    // in a table, which printing does not look into.
    const Page first = firstSectionEnded_ ? firstSection_ : section_;
    if (const QSizeF page = first.size(); !page.isEmpty()) {
        QTextCursor start(&doc);
        QTextBlockFormat f = start.blockFormat();
        f.setProperty(SectionPageSizeProperty, page);
        start.setBlockFormat(f);
        if (!start.block().next().isValid()) lastFormat_.setProperty(SectionPageSizeProperty, page);
    }
}

// A cell's shading: the pattern colour (black by default) laid over the background (white by
// default) at \clshdng's share; invalid when the file shades nothing.
QColor Reader::shadingColor() const
{
    const Shading& s = cellShading_;
    const auto color = [&](int i, QColor fallback) {
        const QColor c = i >= 0 && i < int(colors_.size()) ? colors_[size_t(i)] : QColor();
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
    const int previous = row_.cellRight.empty() ? row_.left : row_.cellRight.back();
    if (cellx > previous || cellWidth_ <= 0)
        return qBound(-4 * limits::MaxTwips, cellx, 4 * limits::MaxTwips);
    // The text width of a Letter page with RTF's default margins, for widths in percent.
    constexpr int kTextWidth = 12240 - 2 * 1800;
    int width = 0;
    if (cellWidthUnit_ == 3) width = cellWidth_;
    else if (cellWidthUnit_ == 2) width = int(qint64(cellWidth_) * kTextWidth / 5000);
    if (width <= 0) return qBound(-4 * limits::MaxTwips, cellx, 4 * limits::MaxTwips);
    return qMin(previous + width, 4 * limits::MaxTwips);
}

int Reader::tableDepth() const
{
    const ParaState& p = st().para;
    // Between \trowd and \row the text is the row's, \intbl or not.
    return p.nesting > 0 ? p.nesting : (p.inTable || rowOpen_ ? 1 : 0);
}

}  // namespace rtf

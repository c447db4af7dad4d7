// The reader's character and paragraph state as Qt's text formats.
#include "rtf/reader.h"

namespace rtf {

QTextCharFormat& Reader::charFormat()
{
    const CharState& c = st().chr;
    if (formatValid_ && c == formatState_) return format_;
    if (!formatValid_) formatCache_.clear();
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
    if (c.href >= 0 && c.href < hrefs_.size()) {
        f.setAnchor(true);
        f.setAnchorHref(hrefs_[c.href]);
    }
    format_ = f;
    formatId_ = ++nextFormatId_;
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
    if (p.left) f.setLeftMargin(p.left / 20.0);
    if (p.right) f.setRightMargin(p.right / 20.0);
    if (p.first) f.setTextIndent(p.first / 20.0);
    if (p.before) f.setTopMargin(p.before / 20.0);
    if (p.after) f.setBottomMargin(p.after / 20.0);
    if (p.line != 0 && !(p.lineMultiple && p.line == 240)) {
        if (p.lineMultiple && p.line > 0)
            f.setLineHeight(p.line * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.line > 0)
            f.setLineHeight(p.line / 20.0, QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(-p.line / 20.0, QTextBlockFormat::FixedHeight);
    }
    if (p.pageBreakBefore || pageBreakPending_)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (p.rtl) f.setLayoutDirection(Qt::RightToLeft);
    if (p.tabCount > 0) {
        QList<QTextOption::Tab> tabs;
        for (int i = 0; i < p.tabCount; ++i) {
            static const QTextOption::TabType kinds[] = {
                QTextOption::LeftTab, QTextOption::RightTab, QTextOption::CenterTab,
                QTextOption::DelimiterTab};
            QTextOption::Tab t(p.tabs[size_t(i)].twips / 20.0, kinds[p.tabs[size_t(i)].kind]);
            if (t.type == QTextOption::DelimiterTab) t.delimiter = u'.';
            tabs.append(t);
        }
        f.setTabPositions(tabs);
    }
    return f;
}

int Reader::tableDepth() const
{
    const ParaState& p = st().para;
    return p.nesting > 0 ? p.nesting : (p.inTable ? 1 : 0);
}

}  // namespace rtf

// The list table and the numbers it gives; the reader's words for lists (Reader::listWord).
#include "rtf/lists.h"

#include "rtf/keywords.h"
#include "rtf/lengths.h"
#include "rtf/page.h"
#include "rtf/reader.h"

namespace rtf {

namespace {

QString roman(int n)
{
    static const struct {
        int value;
        const char* digits;
    } table[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                 {90, "xc"},  {50, "l"},   {40, "xl"}, {10, "x"},   {9, "ix"},
                 {5, "v"},    {4, "iv"},   {1, "i"}};
    QString out;
    for (const auto& t : table)
        while (n >= t.value) {
            out += QLatin1String(t.digits);
            n -= t.value;
        }
    return out;
}

QString letters(int n)
{
    // a..z, then aa..zz, as word processors count.
    if (n <= 0) return QString();
    const QChar c(char16_t(u'a' + (n - 1) % 26));
    return QString((n - 1) / 26 + 1, c);
}

}  // namespace

QString formatNumber(int n, int format)
{
    switch (NumberFormat(format)) {
    case NumberFormat::UpperRoman:
        return n > 0 && n < 4000 ? roman(n).toUpper() : QString::number(n);
    case NumberFormat::LowerRoman: return n > 0 && n < 4000 ? roman(n) : QString::number(n);
    case NumberFormat::UpperLetter: return letters(n).toUpper();
    case NumberFormat::LowerLetter: return letters(n);
    case NumberFormat::DecimalZero: return n < 10 ? u'0' + QString::number(n) : QString::number(n);
    case NumberFormat::Ordinal: {
        const int t = n % 100, u = n % 10;
        const char* s = (t >= 11 && t <= 13) ? "th"
                        : u == 1             ? "st"
                        : u == 2             ? "nd"
                        : u == 3             ? "rd"
                                             : "th";
        return QString::number(n) + QLatin1String(s);
    }
    case NumberFormat::Bullet:
    case NumberFormat::None: return QString();
    default: return QString::number(n);
    }
}

void ListNumbering::addOverride(int override, int listId, const QHash<int, int>& starts,
                                const QHash<int, ListLevel>& formats)
{
    // The first definition of a number stands: the tables are written back before the text,
    // where one later in the file would define it for paragraphs the first one numbered.
    if (m_instances.contains(override)) return;
    Instance& i = m_instances[override];
    i.listId = listId;
    i.starts = starts;
    i.formats = formats;
}

// The override's own format of a level where it has one, else the list's.
const ListLevel& ListNumbering::levelOf(const Instance& in, const ListDefinition& list,
                                        int level) const
{
    const auto own = in.formats.constFind(level);
    return own != in.formats.constEnd() ? *own : list.levels[size_t(level)];
}

const ListLevel* ListNumbering::level(int override, int level) const
{
    const auto i = m_instances.constFind(override);
    if (i == m_instances.constEnd()) return nullptr;
    const auto list = m_lists.constFind(i->listId);
    if (list == m_lists.constEnd()) return nullptr;
    return &levelOf(*i, *list, qBound(0, level, kListLevels - 1));
}

QString ListNumbering::next(int override, int level)
{
    level = qBound(0, level, kListLevels - 1);
    const auto in = m_instances.find(override);
    if (in == m_instances.end()) return QString();
    const auto list = m_lists.constFind(in->listId);
    if (list == m_lists.constEnd()) return QString();
    const auto start = [&](int l) { return in->starts.value(l, levelOf(*in, *list, l).startAt); };
    auto& counters = in->counters;
    counters[size_t(level)] = counters[size_t(level)] ? counters[size_t(level)] + 1 : start(level);
    // A higher level restarts the levels below it.
    for (int l = level + 1; l < kListLevels; ++l) counters[size_t(l)] = 0;
    QString out;
    for (const QChar c : levelOf(*in, *list, level).text) {
        if (c.unicode() < kListLevels) {
            const int l = c.unicode();
            const int n = counters[size_t(l)] ? counters[size_t(l)] : start(l);
            out += formatNumber(n, levelOf(*in, *list, l).format);
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace rtf

namespace rtf {

namespace {

// A list level's character state before its words: what they leave so, the level did not give.
constexpr int kUnsetForeground = -2;
constexpr quint8 kUnsetToggle = 2;

// The look a level gives its number, over the text's.
void levelLook(QTextCharFormat& f, const ListLevel& level, const std::vector<QColor>& colors)
{
    if (level.halfPoints) f.setFontPointSize(*level.halfPoints / 2.0);
    if (level.bold) f.setFontWeight(*level.bold ? QFont::Bold : QFont::Normal);
    if (level.italic) f.setFontItalic(*level.italic);
    if (level.foreground) {
        const int i = *level.foreground;
        if (i >= 0 && i < int(colors.size()) && colors[size_t(i)].isValid())
            f.setForeground(colors[size_t(i)]);
        else
            f.clearForeground();  // automatic
    }
}

enum ListGroup : quint8 {
    NoGroup,
    ListGroupTable,
    ListGroupList,
    ListGroupLevel,
    ListGroupText,
    ListGroupOverride,
    ListGroupLfo,
    ListGroupPn,
    ListGroupPnText,
    ListGroupOverrideTable
};

}  // namespace

// Words of the list table and of paragraph numbering.
bool Reader::listWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::ListTable:
    case Kw::ListOverrideTable:
        // The document keeps one of each, the one its numbers came from: a later one is
        // skipped.
        if (s.dest != Dest::Body ||
            !(w.kw == Kw::ListTable ? m_extras.listTable : m_extras.listOverrideTable).isEmpty()) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::ListTable;
        s.ownsList = w.kw == Kw::ListTable ? ListGroupTable : ListGroupOverrideTable;
        return true;
    // A list, level or override is a group of its own: its word elsewhere would make the
    // group around it (the table) one, which then would not be kept.
    case Kw::List:
        if (s.dest != Dest::ListTable || !m_wordOpensGroup) return true;
        s.ownsList = ListGroupList;
        m_list = ListDefinition{};
        m_listId = 0;
        m_levelIndex = 0;
        return true;
    case Kw::ListLevel:
        if (s.dest != Dest::ListTable || !m_wordOpensGroup) return true;
        s.ownsList = ListGroupLevel;
        s.para = ParaState{};
        // Out of reach of the words, so that the level's end tells what it gave.
        s.chr.font = -1;
        s.chr.halfPoints = 0;
        s.chr.foreground = kUnsetForeground;
        s.chr.bold = s.chr.italic = kUnsetToggle;
        m_level = ListLevel{};
        return true;
    case Kw::LevelText:
        if (s.dest == Dest::ListTable && !m_wordOpensGroup) return true;
        if (s.dest != Dest::ListTable) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::LevelText;
        s.ownsList = ListGroupText;
        m_level.text.clear();
        return true;
    case Kw::LevelNfc: m_level.format = w.param; return true;
    case Kw::LevelStartAt:
        if (s.dest == Dest::ListTable && m_overrideLs >= 0 && s.ownsList == ListGroupLfo)
            m_overrideStarts.insert(m_lfoLevel, w.param);
        m_level.startAt = w.param;
        return true;
    case Kw::LevelFollow: m_level.follow = qBound(0, w.param, 2); return true;
    case Kw::ListId:
        if (s.dest == Dest::ListTable) (m_overrideLs >= 0 ? m_overrideListId : m_listId) = w.param;
        return true;
    case Kw::ListOverride:
        if (s.dest != Dest::ListTable || !m_wordOpensGroup) return true;
        s.ownsList = ListGroupOverride;
        m_overrideLs = 0;
        m_overrideNumbered = false;
        m_overrideListId = 0;
        m_overrideStarts.clear();
        m_overrideFormats.clear();
        m_lfoLevel = -1;
        return true;
    case Kw::LfoLevel:
        if (s.dest != Dest::ListTable || m_overrideLs < 0 || !m_wordOpensGroup) return true;
        s.ownsList = ListGroupLfo;
        ++m_lfoLevel;
        return true;
    case Kw::Ls:
        if (s.dest == Dest::ListTable) {
            if (m_overrideLs >= 0) {
                m_overrideLs = w.param;
                m_overrideNumbered = true;
            }
        } else {
            s.para.ls = w.param;
        }
        return true;
    case Kw::Ilvl: s.para.ilvl = qBound(0, w.param, kListLevels - 1); return true;
    case Kw::Pn:
        if (s.dest != Dest::Body) {
            s.dest = Dest::Skip;
            return true;
        }
        s.ownsList = ListGroupPn;
        s.dest = Dest::ListTable;  // its words describe; it has no text of its own
        m_pn = OldNumbering{};
        return true;
    case Kw::PnTxtA:
    case Kw::PnTxtB:
        if (s.ownsList != ListGroupPn && s.dest != Dest::ListTable) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::PnText;
        s.ownsList = ListGroupPnText;
        m_pnAfter = w.kw == Kw::PnTxtA;
        (m_pnAfter ? m_pn.after : m_pn.before).clear();
        return true;
    case Kw::PnLvlBlt: m_pn.kind = OldNumbering::Bullet; return true;
    case Kw::PnLvlBody: m_pn.kind = OldNumbering::Body; return true;
    case Kw::PnLvl:
        m_pn.kind = OldNumbering::Level;
        m_pn.level = qBound(0, w.param, 9);
        return true;
    case Kw::PnDec: m_pn.format = int(NumberFormat::Decimal); return true;
    case Kw::PnUcRm: m_pn.format = int(NumberFormat::UpperRoman); return true;
    case Kw::PnLcRm: m_pn.format = int(NumberFormat::LowerRoman); return true;
    case Kw::PnUcLtr: m_pn.format = int(NumberFormat::UpperLetter); return true;
    case Kw::PnLcLtr: m_pn.format = int(NumberFormat::LowerLetter); return true;
    case Kw::PnStart: m_pn.start = w.param; return true;
    case Kw::PnRestart: m_pn.restart = true; return true;
    case Kw::PnF:
        m_pn.font = w.param;
        s.chr.font = w.param;  // the font its texts are in
        return true;
    default: return false;
    }
}

// A symbol font's character given as U+F0xx is the glyph of byte xx.
QString Reader::symbolText(const QString& text, int font)
{
    const auto it = m_fonts.constFind(font);
    // A level whose font is not a symbol font (or is given only for other scripts, \af)
    // still means Symbol by these codes, as word processors read them.
    const int codePage =
        it != m_fonts.constEnd() && it->codePage < 0 ? it->codePage : kSymbolFontCodePage;
    QString out;
    for (const QChar c : text) {
        if (c.unicode() >= 0xF020 && c.unicode() <= 0xF0FF) {
            const char b = char(c.unicode() - 0xF000);
            m_decoder.decode(codePage, QByteArrayView(&b, 1), out);
        } else {
            out += c;
        }
    }
    return out;
}

void Reader::listGroupEnd(const State& closed)
{
    switch (closed.ownsList) {
    case ListGroupText:
        // Its first character is the length of what follows, and a ';' ends it. A length
        // past the text (\'02 for a single \u bullet) takes the text without that ';'.
        if (!m_level.text.isEmpty()) {
            const int length = m_level.text.at(0).unicode();
            QString text = m_level.text.mid(1);
            if (text.size() <= length && text.endsWith(u';')) text.chop(1);
            m_level.text = text.left(length);
        }
        break;
    case ListGroupLevel:
        m_level.font = closed.chr.font;
        if (closed.chr.halfPoints > 0) m_level.halfPoints = closed.chr.halfPoints;
        if (closed.chr.foreground != kUnsetForeground) m_level.foreground = closed.chr.foreground;
        if (closed.chr.bold != kUnsetToggle) m_level.bold = closed.chr.bold;
        if (closed.chr.italic != kUnsetToggle) m_level.italic = closed.chr.italic;
        m_level.text = symbolText(m_level.text, m_level.font);
        m_level.left = closed.para.left;
        m_level.first = closed.para.first;
        m_level.hasIndent = closed.para.left || closed.para.first;
        if (m_overrideLs >= 0) {  // a level of an override's own
            if (m_lfoLevel >= 0 && m_lfoLevel < kListLevels)
                m_overrideFormats.insert(m_lfoLevel, m_level);
        } else if (m_levelIndex < kListLevels) {
            m_list.levels[size_t(m_levelIndex++)] = m_level;
        }
        break;
    case ListGroupList: m_lists.define(m_listId, m_list); break;
    case ListGroupOverride:
        // One without its \ls is no \ls0.
        if (m_overrideNumbered)
            m_lists.addOverride(m_overrideLs, m_overrideListId, m_overrideStarts,
                                m_overrideFormats);
        m_overrideLs = -1;
        break;
    case ListGroupPn:
        if (st().dest == Dest::Body || st().dest == Dest::ListTable) st().para.pn = m_pn;
        break;
    case ListGroupPnText:
        if (st().ownsList == ListGroupPn)
            (m_pnAfter ? m_pn.after : m_pn.before) =
                symbolText(m_pnAfter ? m_pn.after : m_pn.before, m_pn.font);
        break;
    default: break;
    }
    if ((closed.ownsList == ListGroupTable || closed.ownsList == ListGroupOverrideTable) &&
        !m_truncated) {
        QByteArray& kept =
            closed.ownsList == ListGroupTable ? m_extras.listTable : m_extras.listOverrideTable;
        kept = groupAsRead(closed);
    }
}

// The number or bullet of a paragraph of a list goes before its first content, as text the
// document marks as the list's (ListMarkerProperty): it is shown and printed, but it is not
// the paragraph's text for the text bridge, and the writer gives it back as \listtext.
void Reader::startParagraph()
{
    if (m_paragraphStarted) return;
    m_paragraphStarted = true;
    const ParaState& p = st().para;
    // A list defined only later gave this paragraph no number: it is not one of the list's.
    // \ls0 is a list like any other where the override table defines it.
    m_paraList = {m_lists.level(p.ls, p.ilvl) ? p.ls : -1, p.ilvl, p.pn.kind != OldNumbering::None,
                  m_builder.depth()};
    QString marker;
    int font = -1;
    int follow = 0;
    QTextCharFormat format = charFormat();
    if (const ListLevel* level = m_lists.level(p.ls, p.ilvl)) {
        marker = m_lists.next(p.ls, p.ilvl);
        // The number looks as the file's \listtext shows it, where it has one (but for a
        // symbol font, whose bullet has become a character any font shows), else in the
        // level's font.
        if (!m_listText.isEmpty()) {
            format = m_listTextFormat;
        } else {
            font = level->font;
            levelLook(format, *level, m_colors);
        }
        const QStringList families = format.fontFamilies().toStringList();
        if (!families.isEmpty() && symbolCodePage(families.first()))
            format.clearProperty(QTextFormat::FontFamilies);
        follow = level->follow;
        if (marker.isEmpty() && level->format == int(NumberFormat::None)) follow = 2;
    } else if (p.pn.kind != OldNumbering::None) {
        const OldNumbering& pn = p.pn;
        font = pn.font;
        if (pn.kind == OldNumbering::Bullet) {
            marker = pn.before + pn.after;
        } else {
            const bool continues = m_lastPn.kind == pn.kind && m_lastPn.level == pn.level &&
                                   !pn.restart && m_lastPnParagraph;
            m_pnCount = continues ? m_pnCount + 1 : pn.start;
            marker = pn.before + formatNumber(m_pnCount, pn.format) + pn.after;
        }
    } else if (!m_listText.isEmpty()) {
        marker = m_listText;
        format = m_listTextFormat;
        follow = 2;  // the \listtext holds its own tab
    } else {
        m_lastPnParagraph = false;
        return;
    }
    m_lastPn = p.pn;
    m_lastPnParagraph = p.pn.kind != OldNumbering::None;
    m_listText.clear();
    marker.removeIf(unwritable);  // written back, it would be read as less
    if (marker.isEmpty() && follow == 2) return;
    if (follow == 0) marker += u'\t';
    if (follow == 1) marker += u' ';
    const auto f = m_fonts.constFind(font);
    // A symbol font's bullet has become its Unicode character, which any font shows.
    if (f != m_fonts.constEnd() && !f->name.isEmpty() && f->codePage >= 0)
        format.setFontFamilies({f->name});
    format.setProperty(ListMarkerProperty, true);
    // The number is the paragraph's, not part of a link or a field it starts in: written
    // inside the field's result, it would make the field shown (or written again).
    format.clearProperty(QTextFormat::IsAnchor);
    format.clearProperty(QTextFormat::AnchorHref);
    format.clearProperty(FieldInstructionProperty);
    format.clearProperty(FieldNumberProperty);
    format.clearProperty(FieldMadeProperty);
    m_builder.text(marker, format, freshFormatId());
}

// A list paragraph's block: the level's indents unless the paragraph has its own, the
// hanging indent as a tab stop for them (setMadeTabs), and the list it belongs to:
// the one it started in, whose number went before its first content (a \ls after that
// would make it a list paragraph without a number, which written back would get one).
void Reader::listBlockFormat(QTextBlockFormat& f) const
{
    const ParaState& p = st().para;
    const ParaList& list = m_paraList;
    const ListLevel* level = m_lists.level(list.ls, list.ilvl);
    if (!level && !list.pn) return;
    // A paragraph whose end went into or out of a table left its number in the block before.
    if (list.depth != m_builder.depth()) return;
    // Pasted, the paragraph's list would be one of the other document's.
    if (level && m_wholeDocument) {
        f.setProperty(ListOverrideProperty, list.ls);
        f.setProperty(ListLevelProperty, list.ilvl);
        if (level->hasIndent && !p.left && !p.first) {
            // The paragraph's stops were measured from where its first line started before.
            const double before = tabOrigin(f);
            f.setLeftMargin(pixelsFromTwips(level->left));
            f.setTextIndent(pixelsFromTwips(level->first));
            const double shift = tabOrigin(f) - before;
            QList<QTextOption::Tab> tabs = f.tabPositions();
            for (QTextOption::Tab& t : tabs) t.position -= shift;
            if (!tabs.isEmpty()) f.setTabPositions(tabs);
            QList<double> made = f.property(MadeTabsProperty).value<QList<double>>();
            for (double& position : made) position -= shift;
            if (!made.isEmpty()) f.setProperty(MadeTabsProperty, QVariant::fromValue(made));
        }
    }
    setMadeTabs(f, pixelsFromTwips(m_defaultTab > 0 ? m_defaultTab : kDefaultTabTwips));
}

}  // namespace rtf

// The reader's words for lists and the older paragraph numbering, and the numbers they put
// before paragraphs.
#include "rtf/keywords.h"
#include "rtf/lengths.h"
#include "rtf/page.h"
#include "rtf/reader.h"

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

// Words of the list table and of a paragraph's list.
bool Reader::listWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::ListText:
        // Its text is the number another reader shows; ours comes from the list table when
        // the paragraph's list is defined there. Elsewhere (in a note, an instruction) it is
        // no paragraph's number, and leaves the body's alone.
        if (s.dest != Dest::Body) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::ListText;
        m_lists.listText.clear();
        return true;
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
    case Kw::Ls:
        if (s.dest == Dest::ListTable) {
            if (m_lists.overrideLs >= 0) {
                m_lists.overrideLs = w.param;
                m_lists.overrideNumbered = true;
            }
        } else {
            s.para.ls = w.param;
        }
        return true;
    case Kw::Ilvl: s.para.ilvl = qBound(0, w.param, kListLevels - 1); return true;
    default: return listEntryWord(w) || pnWord(w);
    }
}

// The list table's entries: lists, their levels and overrides.
bool Reader::listEntryWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    // A list, level or override is a group of its own: its word elsewhere would make the
    // group around it (the table) one, which then would not be kept.
    case Kw::List:
        if (s.dest != Dest::ListTable || !m_wordOpensGroup || inListGroup(ListGroupPn)) return true;
        s.ownsList = ListGroupList;
        m_lists.list = ListDefinition{};
        m_lists.listId = 0;
        m_lists.levelIndex = 0;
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
        m_lists.level = ListLevel{};
        return true;
    case Kw::LevelText:
        if (s.dest == Dest::ListTable && !m_wordOpensGroup) return true;
        if (s.dest != Dest::ListTable) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::LevelText;
        s.ownsList = ListGroupText;
        m_lists.level.text.clear();
        return true;
    case Kw::LevelNfc: m_lists.level.format = w.param; return true;
    case Kw::LevelStartAt:
        if (s.dest == Dest::ListTable && m_lists.overrideLs >= 0 && s.ownsList == ListGroupLfo)
            m_lists.overrideStarts.insert(m_lists.lfoLevel, w.param);
        m_lists.level.startAt = w.param;
        return true;
    case Kw::LevelFollow: m_lists.level.follow = qBound(0, w.param, 2); return true;
    case Kw::ListId:
        if (s.dest == Dest::ListTable)
            (m_lists.overrideLs >= 0 ? m_lists.overrideListId : m_lists.listId) = w.param;
        return true;
    case Kw::ListOverride:
        if (s.dest != Dest::ListTable || !m_wordOpensGroup || inListGroup(ListGroupPn)) return true;
        s.ownsList = ListGroupOverride;
        m_lists.overrideLs = 0;
        m_lists.overrideNumbered = false;
        m_lists.overrideListId = 0;
        m_lists.overrideStarts.clear();
        m_lists.overrideFormats.clear();
        m_lists.lfoLevel = -1;
        return true;
    case Kw::LfoLevel:
        if (s.dest != Dest::ListTable || m_lists.overrideLs < 0 || !m_wordOpensGroup) return true;
        s.ownsList = ListGroupLfo;
        ++m_lists.lfoLevel;
        return true;
    default: return false;
    }
}

// A {\pn} group reads as the list table does (its words describe), but a list or an override
// in it is none: it would number paragraphs with a list that no save writes.
bool Reader::inListGroup(quint8 group) const
{
    for (auto g = m_stack.rbegin() + 1; g < m_stack.rend(); ++g)
        if (g->ownsList == group) return true;
    return false;
}

// Words of the older paragraph numbering, {\pn ...}.
bool Reader::pnWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::Pn:
        if (s.dest != Dest::Body) {
            s.dest = Dest::Skip;
            return true;
        }
        s.ownsList = ListGroupPn;
        s.dest = Dest::ListTable;  // its words describe; it has no text of its own
        m_lists.pn = OldNumbering{};
        return true;
    case Kw::PnTxtA:
    case Kw::PnTxtB:
        if (s.ownsList != ListGroupPn && s.dest != Dest::ListTable) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::PnText;
        s.ownsList = ListGroupPnText;
        m_lists.pnAfter = w.kw == Kw::PnTxtA;
        (m_lists.pnAfter ? m_lists.pn.after : m_lists.pn.before).clear();
        return true;
    case Kw::PnLvlBlt: m_lists.pn.kind = OldNumbering::Bullet; return true;
    case Kw::PnLvlBody: m_lists.pn.kind = OldNumbering::Body; return true;
    case Kw::PnLvl:
        m_lists.pn.kind = OldNumbering::Level;
        m_lists.pn.level = qBound(0, w.param, 9);
        return true;
    case Kw::PnDec: m_lists.pn.format = int(NumberFormat::Decimal); return true;
    case Kw::PnUcRm: m_lists.pn.format = int(NumberFormat::UpperRoman); return true;
    case Kw::PnLcRm: m_lists.pn.format = int(NumberFormat::LowerRoman); return true;
    case Kw::PnUcLtr: m_lists.pn.format = int(NumberFormat::UpperLetter); return true;
    case Kw::PnLcLtr: m_lists.pn.format = int(NumberFormat::LowerLetter); return true;
    case Kw::PnStart: m_lists.pn.start = w.param; return true;
    case Kw::PnRestart: m_lists.pn.restart = true; return true;
    case Kw::PnF:
        m_lists.pn.font = w.param;
        s.chr.font = w.param;  // the font its texts are in
        return true;
    default: return false;
    }
}

void Reader::listGroupEnd(const State& closed)
{
    switch (closed.ownsList) {
    case ListGroupText:
        // Its first character is the length of what follows, and a ';' ends it. A length
        // past the text (\'02 for a single \u bullet) takes the text without that ';'.
        if (!m_lists.level.text.isEmpty()) {
            const int length = m_lists.level.text.at(0).unicode();
            QString text = m_lists.level.text.mid(1);
            if (text.size() <= length && text.endsWith(u';')) text.chop(1);
            m_lists.level.text = text.left(length);
        }
        break;
    case ListGroupLevel:
        m_lists.level.font = closed.chr.font;
        if (closed.chr.halfPoints > 0) m_lists.level.halfPoints = closed.chr.halfPoints;
        if (closed.chr.foreground != kUnsetForeground)
            m_lists.level.foreground = closed.chr.foreground;
        if (closed.chr.bold != kUnsetToggle) m_lists.level.bold = closed.chr.bold;
        if (closed.chr.italic != kUnsetToggle) m_lists.level.italic = closed.chr.italic;
        m_lists.level.text = m_fonts.symbolText(m_lists.level.text, m_lists.level.font, m_decoder);
        m_lists.level.left = closed.para.left;
        m_lists.level.first = closed.para.first;
        m_lists.level.hasIndent = closed.para.left || closed.para.first;
        if (m_lists.overrideLs >= 0) {  // a level of an override's own
            if (m_lists.lfoLevel >= 0 && m_lists.lfoLevel < kListLevels)
                m_lists.overrideFormats.insert(m_lists.lfoLevel, m_lists.level);
        } else if (m_lists.levelIndex < kListLevels) {
            m_lists.list.levels[size_t(m_lists.levelIndex++)] = m_lists.level;
        }
        break;
    case ListGroupList: m_lists.numbering.define(m_lists.listId, m_lists.list); break;
    case ListGroupOverride:
        // One without its \ls is no \ls0.
        if (m_lists.overrideNumbered)
            m_lists.numbering.addOverride(m_lists.overrideLs, m_lists.overrideListId,
                                          m_lists.overrideStarts, m_lists.overrideFormats);
        m_lists.overrideLs = -1;
        break;
    case ListGroupPn:
        if (st().dest == Dest::Body || st().dest == Dest::ListTable) st().para.pn = m_lists.pn;
        break;
    case ListGroupPnText:
        if (st().ownsList == ListGroupPn)
            (m_lists.pnAfter ? m_lists.pn.after : m_lists.pn.before) = m_fonts.symbolText(
                m_lists.pnAfter ? m_lists.pn.after : m_lists.pn.before, m_lists.pn.font, m_decoder);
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
    m_lists.paragraph = {m_lists.numbering.level(p.ls, p.ilvl) ? p.ls : -1, p.ilvl,
                         p.pn.kind != OldNumbering::None, m_builder.depth()};
    std::optional<ListState::Marker> next = m_lists.nextMarker(p, charFormat(), m_fonts.colors);
    if (!next) return;
    QString& marker = next->text;
    QTextCharFormat& format = next->format;
    const int follow = next->follow;
    marker.removeIf(unwritable);  // written back, it would be read as less
    if (marker.isEmpty() && follow == 2) return;
    if (follow == 0) marker += u'\t';
    if (follow == 1) marker += u' ';
    const auto f = m_fonts.table.constFind(next->font);
    // A symbol font's bullet has become its Unicode character, which any font shows.
    if (f != m_fonts.table.constEnd() && !f->name.isEmpty() && f->codePage >= 0)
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

// In `format` unless the list's \listtext gives another.
std::optional<ListState::Marker> ListState::nextMarker(const ParaState& p, QTextCharFormat format,
                                                       const std::vector<QColor>& colors)
{
    QString marker;
    int font = -1;
    int follow = 0;
    if (const ListLevel* level = numbering.level(p.ls, p.ilvl)) {
        marker = numbering.next(p.ls, p.ilvl);
        // The number looks as the file's \listtext shows it, where it has one (but for a
        // symbol font, whose bullet has become a character any font shows), else in the
        // level's font.
        if (!listText.isEmpty()) {
            format = listTextFormat;
        } else {
            font = level->font;
            levelLook(format, *level, colors);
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
            const bool continues = lastPn.kind == pn.kind && lastPn.level == pn.level &&
                                   !pn.restart && lastPnParagraph;
            pnCount = continues ? pnCount + 1 : pn.start;
            marker = pn.before + formatNumber(pnCount, pn.format) + pn.after;
        }
    } else if (!listText.isEmpty()) {
        marker = listText;
        format = listTextFormat;
        follow = 2;  // the \listtext holds its own tab
    } else {
        lastPnParagraph = false;
        return std::nullopt;
    }
    lastPn = p.pn;
    lastPnParagraph = p.pn.kind != OldNumbering::None;
    listText.clear();
    return Marker{marker, format, font, follow};
}

// A list paragraph's block: the level's indents unless the paragraph has its own, the
// hanging indent as a tab stop for them (setMadeTabs), and the list it belongs to:
// the one it started in, whose number went before its first content (a \ls after that
// would make it a list paragraph without a number, which written back would get one).
void Reader::listBlockFormat(QTextBlockFormat& f) const
{
    const ParaState& p = st().para;
    const ListState::ParaList& list = m_lists.paragraph;
    const ListLevel* level = m_lists.numbering.level(list.ls, list.ilvl);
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
            shiftTabStops(f, tabOrigin(f) - before);
        }
    }
    setMadeTabs(
        f, pixelsFromTwips(m_sections.defaultTab > 0 ? m_sections.defaultTab : kDefaultTabTwips));
}

}  // namespace rtf

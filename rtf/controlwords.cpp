// Where each control word goes: the first of the features' handlers that takes it. Here too
// the words no one feature owns: destinations skipped whole, paragraph ends and the words
// that stand for characters.
#include "rtf/keywords.h"
#include "rtf/reader.h"

namespace rtf {

namespace {

bool isDestination(Kw k)
{
    switch (k) {
    case Kw::FontTable:
    case Kw::ColorTable:
    case Kw::SkipDest:
    case Kw::Pict:
    case Kw::Field:
    case Kw::FldInst:
    case Kw::FldRslt:
    case Kw::Object:
    case Kw::ObjClass:
    case Kw::ObjData:
    case Kw::Result:
    case Kw::ListText:
    case Kw::ShpPict:
    case Kw::NonShpPict:
    case Kw::NoNestTables:
    case Kw::Footnote:
    case Kw::NestTableProps:
    case Kw::ListTable:
    case Kw::ListOverrideTable:
    case Kw::Pn:
    case Kw::PnTxtA:
    case Kw::PnTxtB:
    case Kw::LevelText:
    case Kw::PagePart:
    case Kw::FormField:
    case Kw::BkmkStart:
    case Kw::BkmkEnd:
    case Kw::Shp:
    case Kw::ShpInst:
    case Kw::ShpRslt:
    case Kw::ShpTxt: return true;
    default: return false;
    }
}

// What an object's group may say: its own class, data, size and result picture. The group is
// kept and written back as read, so any other word in it (a font table, a code page, a field
// result, a table depth, a row) would act here and again where the written group is read back.
bool isObjectWord(Kw k)
{
    switch (k) {
    case Kw::ObjClass:
    case Kw::ObjData:
    case Kw::Result:
    case Kw::ObjLink:
    case Kw::ObjW:
    case Kw::ObjH:
    case Kw::Pict:
    case Kw::ShpPict:
    case Kw::PngBlip:
    case Kw::JpegBlip:
    case Kw::Wmetafile:
    case Kw::EmfBlip:
    case Kw::Dibitmap:
    case Kw::Wbitmap:
    case Kw::MacPict:
    case Kw::PmMetafile:
    case Kw::Picw:
    case Kw::Pich:
    case Kw::Picwgoal:
    case Kw::Pichgoal:
    case Kw::Picscalex:
    case Kw::Picscaley:
    case Kw::U:
    case Kw::Uc: return true;
    default: return false;
    }
}

bool keepsItsGroup(Kw k)
{
    switch (k) {
    case Kw::Object:
    case Kw::Field:
    case Kw::FldInst:
    case Kw::FldRslt:
    case Kw::Footnote:
    case Kw::PagePart:
    case Kw::ListTable:
    case Kw::ListOverrideTable:
    case Kw::Shp:
    case Kw::ShpTxt: return true;
    default: return false;
    }
}

}  // namespace

// In this order: the first handler whose word it is takes it.
const Reader::WordHandler Reader::kWordHandlers[] = {
    &Reader::documentWord,
    &Reader::pageWord,
    &Reader::destinationWord,
    &Reader::fontOrColorWord,
    &Reader::characterWord,
    &Reader::paragraphWord,
    &Reader::textWord,
    &Reader::sectionWord,
    &Reader::noteWord,
    &Reader::tableWord,
    &Reader::pictureOrObjectWord,
    &Reader::listWord,
    &Reader::fieldWord,
    &Reader::shapeWord,
};

// Every control word goes through here first: \bin takes its data, skipped destinations take
// everything, and a word after \* that opens no destination we know skips its group.
void Reader::handleWord(QByteArrayView word, bool hasParam, int param)
{
    Kw k = keyword(word);
    // A destination whose group is kept and written back as read (an object, a field with its
    // instruction and result, a note, a header or footer, the list tables, a shape and its
    // text) is one that its word opens; elsewhere the word would take the enclosing group (the
    // whole document, say) for its own, and that group would be written again.
    if (!m_wordOpensGroup && keepsItsGroup(k)) k = Kw::Unknown;
    m_skip = 0;  // fallback text is characters: a control word ends it
    if (k == Kw::Bin) {
        takeBinary(hasParam, param);
        return;
    }
    State& s = st();
    if (s.dest == Dest::Skip) return;
    // \* skips a destination whose word the reader does not know; a word it knows is obeyed.
    if (m_starPending && k == Kw::Unknown) {
        s.dest = Dest::Skip;
        return;
    }
    if (m_pictures.object && !isObjectWord(k)) {
        if (isDestination(k)) s.dest = Dest::Skip;  // with its text
        return;
    }
    // A field's instruction, too, is kept and written back as read: a word in it that sets the
    // document's own state (its font and colour tables, code page, default font, paper, rows)
    // would act here and again where the instruction is read back. So are a note, the list
    // tables and a shape's own words.
    const bool inInstruction = s.dest == Dest::FieldInst || s.dest == Dest::Note ||
                               s.dest == Dest::ListTable || s.dest == Dest::LevelText ||
                               s.dest == Dest::Shape || s.dest == Dest::ShapeName ||
                               s.dest == Dest::ShapeValue;
    if (inInstruction && (k == Kw::FontTable || k == Kw::ColorTable)) {
        s.dest = Dest::Skip;
        return;
    }
    const Word w{k, word, hasParam, param, !hasParam || param != 0};
    for (const WordHandler handler : kWordHandlers) {
        if (inInstruction && setsDocumentState(handler)) continue;
        if ((this->*handler)(w)) return;
    }
}

bool Reader::setsDocumentState(WordHandler handler)
{
    return handler == &Reader::documentWord || handler == &Reader::pageWord ||
           handler == &Reader::tableWord;
}

// Words that open a destination no feature reads: what the rest of their group is.
bool Reader::destinationWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::SkipDest:
    case Kw::NoNestTables: s.dest = Dest::Skip; return true;
    case Kw::NestTableProps:
        // The nested row's \trowd must not replace the definition of the row around it, whose
        // \row may follow. (Here, not in tableWord: a field's instruction reads it too.)
        if (!s.ownsNestedRow) {
            m_tables.hideOuterRow();
            s.ownsNestedRow = true;
        }
        return true;
    default: return false;
    }
}

// Paragraph ends and the words that stand for characters.
bool Reader::textWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::Par: endParagraph(); return true;
    case Kw::Line: addChar(QChar::LineSeparator); return true;
    case Kw::Tab: addChar(u'\t'); return true;
    case Kw::Emdash: addChar(QChar(0x2014)); return true;
    case Kw::Endash: addChar(QChar(0x2013)); return true;
    case Kw::Emspace: addChar(QChar(0x2003)); return true;
    case Kw::Enspace: addChar(QChar(0x2002)); return true;
    case Kw::Qmspace: addChar(QChar(0x2005)); return true;
    case Kw::Bullet: addChar(QChar(0x2022)); return true;
    case Kw::Lquote: addChar(QChar(0x2018)); return true;
    case Kw::Rquote: addChar(QChar(0x2019)); return true;
    case Kw::Ldblquote: addChar(QChar(0x201C)); return true;
    case Kw::Rdblquote: addChar(QChar(0x201D)); return true;
    case Kw::Zwj: addChar(QChar(0x200D)); return true;
    case Kw::Zwnj: addChar(QChar(0x200C)); return true;
    case Kw::LtrMark: addChar(QChar(0x200E)); return true;
    case Kw::RtlMark: addChar(QChar(0x200F)); return true;
    case Kw::U:
        if (w.hasParam) {
            const int u = w.param < 0 ? w.param + 65536 : w.param;
            if (u > 0 && u <= 0xFFFF) addChar(QChar(char16_t(u)));
            m_skip = s.uc;
        }
        return true;
    case Kw::Uc: s.uc = qBound(0, w.param, limits::kMaxUnicodeSkip); return true;
    default: return false;
    }
    return true;
}

}  // namespace rtf

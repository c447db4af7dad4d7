// What each control word does to the reader's state and the document.
#include "rtf/keywords.h"
#include "rtf/reader.h"

namespace rtf {

namespace {

int clampTwips(int v) { return qBound(-limits::kMaxTwips, v, limits::kMaxTwips); }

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

const Reader::WordHandler Reader::kWordHandlers[] = {
    &Reader::documentWord,    &Reader::pageWord,      &Reader::destinationWord,
    &Reader::fontOrColorWord, &Reader::characterWord, &Reader::paragraphWord,
    &Reader::textWord,        &Reader::tableWord,     &Reader::pictureOrObjectWord,
    &Reader::listWord,        &Reader::fieldWord,     &Reader::shapeWord,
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
    if (m_object && !isObjectWord(k)) {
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

// The document's character set and default font.
bool Reader::documentWord(const Word& w)
{
    switch (w.kw) {
    case Kw::Ansi: m_documentCodePage = 1252; return true;
    case Kw::Mac: m_documentCodePage = 10000; return true;
    case Kw::Pc: m_documentCodePage = 437; return true;
    case Kw::Pca: m_documentCodePage = 850; return true;
    case Kw::AnsiCpg:
        if (w.hasParam && w.param > 0) m_documentCodePage = w.param;
        return true;
    case Kw::Deff:
        m_defaultFont = w.param;
        for (State& each : m_stack)
            if (each.chr.font < 0) each.chr.font = w.param;
        return true;
    default: return false;
    }
    return true;
}

// The paper of the document and of its sections, the default tab, and how sections break.
bool Reader::pageWord(const Word& w)
{
    const int twips = qBound(0, w.param, 4 * limits::kMaxTwips);
    switch (w.kw) {
    case Kw::PaperW: m_paper.width = twips; return true;
    case Kw::PaperH: m_paper.height = twips; return true;
    case Kw::Landscape: m_paper.landscape = w.on; return true;
    case Kw::DefTab:
        if (w.param > 0) m_defaultTab = qMin(w.param, limits::kMaxTwips);
        return true;
    case Kw::Sectd: m_section = Page{}; return true;
    case Kw::PgwSxn: m_section.width = twips; return true;
    case Kw::PghSxn: m_section.height = twips; return true;
    case Kw::LndscpSxn: m_section.landscape = w.on; return true;
    case Kw::SbkNone:
        if (m_pageBreakFromSection) m_pageBreakPending = false;
        return true;
    case Kw::SbkPage:
        if (m_pageBreakFromSection) m_pageBreakPending = true;
        return true;
    default:
        if (st().dest == Dest::Body && m_drawings.take(w.word, w.hasParam, w.param)) return true;
        switch (readColumnWord(w.word, w.hasParam, w.param, m_section.columns)) {
        case ColumnWord::None: return false;
        case ColumnWord::Section: return true;
        case ColumnWord::Break:
            if (m_paragraphStarted) endParagraph();
            m_pageBreakPending = m_columnBreakPending = true;
            return true;
        }
        return false;
    }
    return true;
}

// Words that open a destination: what the rest of their group is.
bool Reader::destinationWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::FontTable:
        // Fonts are the document's from before its first field instruction, note or header,
        // which is kept with its font words as they were read: a later table would make them
        // others.
        s.dest = m_fields.empty() && m_fieldInstruction.isEmpty() && m_footnotes == 0 &&
                         m_extras.pageParts.isEmpty()
                     ? Dest::FontTable
                     : Dest::Skip;
        return true;
    case Kw::ColorTable:
        s.dest = Dest::ColorTable;
        m_red = m_green = m_blue = -1;
        return true;
    case Kw::NonShpPict:
        if (s.dest == Dest::Body && !s.pictAlternative) {
            s.pictAlternative = 2;
            s.ownsAlternative = true;
            return true;
        }
        s.dest = Dest::Skip;
        return true;
    case Kw::SkipDest:
    case Kw::NoNestTables: s.dest = Dest::Skip; return true;
    case Kw::Footnote: startNote(); return true;
    case Kw::PagePart:
        // Kept whole for printing and writing back; not the body's text.
        if (s.dest == Dest::Body && m_wordOpensGroup) {
            s.ownsPart = true;
            m_partKind = w.word.toByteArray();
            m_partSection = m_sections;
        }
        s.dest = Dest::Skip;
        return true;
    case Kw::TitlePg: m_extras.titlePage = true; return true;
    case Kw::FacingP: m_extras.facingPages = true; return true;
    case Kw::FtnAlt:
        if (s.dest == Dest::Note) m_noteIsEndnote = true;
        return true;
    case Kw::EndDoc: m_extras.endnotes = true; return true;
    case Kw::Pict:
        if (s.dest != Dest::Body && s.dest != Dest::ObjResult &&
            !(s.dest == Dest::ShapeValue && m_shape && m_shape->property == u"pib")) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::Pict;
        s.ownsPict = true;
        m_pict = PictureData{};
        m_hexTarget = &m_pict.bytes;
        m_hexNibble = -1;
        return true;
    case Kw::Field:
        if (m_fields.size() >= 64) {
            s.dest = Dest::Skip;
            return true;
        }
        m_fields.push_back(Field{});
        s.ownsField = true;
        return true;
    case Kw::FldInst:
        // Of a field's instructions the last is kept and written back: what it shows is read
        // from that one alone. One in its result comes after the instruction kept with the
        // result, and is skipped.
        if (s.dest == Dest::Body && !m_fields.empty() && m_fields.back().inResult) {
            s.dest = Dest::Skip;
            return true;
        }
        if (s.dest != Dest::FieldInst && !m_fields.empty()) m_fields.back().instruction.clear();
        s.dest = Dest::FieldInst;
        s.ownsFieldInst = true;
        return true;
    case Kw::FldRslt:
        // One inside the instruction is kept with it and written back there: shown, it would
        // be shown again.
        if (s.dest == Dest::FieldInst) {
            s.dest = Dest::Skip;
        } else if (s.dest == Dest::Body) {
            startFieldResult();
        }
        return true;
    case Kw::Object:
        if (s.dest != Dest::Body) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::Object;
        s.ownsObject = true;
        m_object.emplace();
        return true;
    case Kw::ObjClass: s.dest = s.dest == Dest::Object ? Dest::ObjClass : Dest::Skip; return true;
    case Kw::ObjData:
        if (s.dest != Dest::Object || !m_object) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::ObjData;
        m_hexTarget = &m_object->info.data;
        m_hexNibble = -1;
        return true;
    case Kw::Result: s.dest = s.dest == Dest::Object ? Dest::ObjResult : Dest::Skip; return true;
    case Kw::NestTableProps:
        // The nested row's \trowd must not replace the definition of the row around it, whose
        // \row may follow.
        if (!s.ownsNestedRow) {
            m_outerRows.push_back(SavedRow{m_row, m_cellMerge});
            s.ownsNestedRow = true;
        }
        return true;
    case Kw::ListText:
        // Its text is the number another reader shows; ours comes from the list table when
        // the paragraph's list is defined there. Elsewhere (in a note, an instruction) it is
        // no paragraph's number, and leaves the body's alone.
        if (s.dest != Dest::Body) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::ListText;
        m_listText.clear();
        return true;
    case Kw::ShpPict:
        // Its picture is held until the \nonshppict after it, and the better one is shown.
        if (s.dest == Dest::Body && !s.pictAlternative) {
            s.pictAlternative = 1;
            s.ownsAlternative = true;
        }
        return true;
    default: return false;
    }
    return true;
}

// Entries of the font and colour tables.
bool Reader::fontOrColorWord(const Word& w)
{
    State& s = st();
    CharState& c = s.chr;
    switch (w.kw) {
    case Kw::F:
        if (s.dest == Dest::FontTable) {
            if (m_fontNumber >= 0 && !m_fontName.trimmed().isEmpty()) commitFont();
            m_fontNumber = w.param;
            m_fontCodePage = 0;
            m_fontCharset = -1;
            m_fontCpg = false;
            m_fontName.clear();
            s.ownsFont = true;
        } else {
            c.font = w.param;
        }
        return true;
    case Kw::FCharset:
        if (s.dest == Dest::FontTable) {
            m_fontCharset = w.param;
            if (!m_fontCpg) m_fontCodePage = codePageOfCharset(w.param);
        }
        return true;
    case Kw::Cpg:
        if (s.dest == Dest::FontTable && w.param > 0) {
            m_fontCodePage = w.param;
            m_fontCpg = true;
        }
        return true;
    case Kw::Red: m_red = qBound(0, w.param, 255); return true;
    case Kw::Green: m_green = qBound(0, w.param, 255); return true;
    case Kw::Blue: m_blue = qBound(0, w.param, 255); return true;
    default: return false;
    }
    return true;
}

// Character formats.
bool Reader::characterWord(const Word& w)
{
    CharState& c = st().chr;
    switch (w.kw) {
    case Kw::Plain: {
        const int href = c.href, field = c.field;
        c = CharState{};
        c.font = m_defaultFont;
        c.href = href;
        c.field = field;
        return true;
    }
    case Kw::B: c.bold = w.on; return true;
    case Kw::I: c.italic = w.on; return true;
    case Kw::Ul: c.underline = w.on ? 1 : 0; return true;
    case Kw::UlNone: c.underline = 0; return true;
    case Kw::UlDotted: c.underline = w.on ? 2 : 0; return true;
    case Kw::UlDash: c.underline = w.on ? 3 : 0; return true;
    case Kw::UlDashDot: c.underline = w.on ? 4 : 0; return true;
    case Kw::UlDashDotDot: c.underline = w.on ? 5 : 0; return true;
    case Kw::UlWave: c.underline = w.on ? 6 : 0; return true;
    case Kw::UlDouble: c.underline = w.on ? 7 : 0; return true;
    case Kw::UlWords: c.underline = w.on ? 8 : 0; return true;
    case Kw::Strike: c.strike = w.on; return true;
    case Kw::Fs:
        c.halfPoints = w.hasParam
                           ? qBound(limits::kMinFontHalfPoints, w.param, limits::kMaxFontHalfPoints)
                           : 24;
        return true;
    case Kw::Cf: c.foreground = w.hasParam ? w.param : -1; return true;
    case Kw::Cb:
    case Kw::Highlight: c.background = w.hasParam && w.param > 0 ? w.param : -1; return true;
    case Kw::Super: c.vertical = 1; return true;
    case Kw::Sub: c.vertical = 2; return true;
    case Kw::NoSuperSub: c.vertical = 0; return true;
    case Kw::V: c.hidden = w.on; return true;
    case Kw::Caps: c.caps = w.on ? 1 : 0; return true;
    case Kw::Scaps: c.caps = w.on ? 2 : 0; return true;
    case Kw::Lang: c.language = w.hasParam ? qMax(0, w.param) : 0; return true;
    case Kw::NoProof: c.noProof = w.on; return true;
    default: return false;
    }
    return true;
}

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

// Paragraph ends and the words that stand for characters.
bool Reader::textWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::Par: endParagraph(); return true;
    case Kw::Sect:
    case Kw::Page:
        endParagraph();
        // Elsewhere (a note, a font table) they break nothing of the body.
        if (s.dest != Dest::Body) return true;
        if (w.kw == Kw::Page) {
            m_pageBreakPending = true;
            return true;
        }
        ++m_sections;
        if (!m_firstSectionEnded) m_firstSection = m_section;
        m_firstSectionEnded = true;
        m_pageBreakPending = m_pageBreakFromSection = m_sectionPagePending = true;
        return true;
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
    case Kw::Chftn:
        // The mark goes in when its note has been read (rtf/notes.cpp).
        if (s.dest == Dest::Body) {
            flushNoteMark();
            m_noteMark = charFormat();
            m_noteMarkPending = true;
        }
        return true;
    default: return false;
    }
    return true;
}

// Row definitions, cells and rows.
bool Reader::tableWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::Trowd:
        m_rowOpen = s.dest == Dest::Body;
        m_row = RowDefinition{};
        m_cellWidth = m_cellWidthUnit = 0;
        m_cellMerge = 0;
        m_cellShading = Shading{};
        m_borderTarget = nullptr;
        return true;
    case Kw::Cellx:
        m_row.next.background = shadingColor();
        if (int(m_row.cellRight.size()) < limits::kMaxTableColumns) {
            m_row.cellRight.push_back(cellRight(w.param));
            m_row.merge.push_back(m_cellMerge);
            m_row.look.push_back(m_row.next);
            m_row.fits.push_back(m_cellWidthUnit == 1);
        }
        m_row.next = CellLook{};
        m_cellWidth = m_cellWidthUnit = 0;
        m_cellMerge = 0;
        m_cellShading = Shading{};
        m_borderTarget = nullptr;
        return true;
    case Kw::ClBrdrT: m_borderTarget = &m_row.next.sides[CellLook::Top]; return true;
    case Kw::ClBrdrL: m_borderTarget = &m_row.next.sides[CellLook::Left]; return true;
    case Kw::ClBrdrB: m_borderTarget = &m_row.next.sides[CellLook::Bottom]; return true;
    case Kw::ClBrdrR: m_borderTarget = &m_row.next.sides[CellLook::Right]; return true;
    case Kw::TrBrdrT: m_borderTarget = &m_row.rowBorders[RowDefinition::RowTop]; return true;
    case Kw::TrBrdrL: m_borderTarget = &m_row.rowBorders[RowDefinition::RowLeft]; return true;
    case Kw::TrBrdrB: m_borderTarget = &m_row.rowBorders[RowDefinition::RowBottom]; return true;
    case Kw::TrBrdrR: m_borderTarget = &m_row.rowBorders[RowDefinition::RowRight]; return true;
    case Kw::TrBrdrH: m_borderTarget = &m_row.rowBorders[RowDefinition::RowInsideH]; return true;
    case Kw::TrBrdrV: m_borderTarget = &m_row.rowBorders[RowDefinition::RowInsideV]; return true;
    case Kw::ParaBorder: m_borderTarget = nullptr; return true;
    case Kw::BrdrS:
    case Kw::BrdrDb:
    case Kw::BrdrDot:
    case Kw::BrdrDash:
    case Kw::BrdrTh:
    case Kw::BrdrNone:
        if (m_borderTarget) {
            static const Border::Style styles[] = {Border::Single, Border::Double, Border::Dotted,
                                                   Border::Dashed, Border::Thick,  Border::None};
            m_borderTarget->style = styles[int(w.kw) - int(Kw::BrdrS)];
        }
        return true;
    case Kw::BrdrW:
        if (m_borderTarget) m_borderTarget->width = qBound(0, w.param, 1440);
        return true;
    case Kw::BrdrCf:
        if (m_borderTarget && w.param >= 0 && w.param < int(m_colors.size()))
            m_borderTarget->color = m_colors[size_t(w.param)];
        return true;
    case Kw::ClCbPat: m_cellShading.background = w.param; return true;
    case Kw::ClCfPat: m_cellShading.pattern = w.param; return true;
    case Kw::ClShdng: m_cellShading.percent = qBound(0, w.param, 10000); return true;
    case Kw::ClVertAlT: m_row.next.vertical = 0; return true;
    case Kw::ClVertAlC: m_row.next.vertical = 1; return true;
    case Kw::ClVertAlB: m_row.next.vertical = 2; return true;
    case Kw::ClTxLrTb:
    case Kw::ClTxTbRl:
    case Kw::ClTxBtLr:
    case Kw::ClTxLrTbV:
    case Kw::ClTxTbRlV: m_row.next.direction = quint8(int(w.kw) - int(Kw::ClTxLrTb)); return true;
    case Kw::TrLeft: m_row.left = clampTwips(w.param); return true;
    case Kw::ClWWidth: m_cellWidth = qBound(0, w.param, 4 * limits::kMaxTwips); return true;
    case Kw::ClFtsWidth: m_cellWidthUnit = w.param; return true;
    case Kw::TrHdr: m_row.header = w.on; return true;
    case Kw::TrRh: m_row.height = clampTwips(w.param); return true;
    case Kw::Clmgf: m_cellMerge |= RowDefinition::First; return true;
    case Kw::Clmrg: m_cellMerge |= RowDefinition::Merged; return true;
    case Kw::Clvmgf: m_cellMerge |= RowDefinition::FirstOfColumn; return true;
    case Kw::Clvmrg: m_cellMerge |= RowDefinition::MergedInColumn; return true;
    case Kw::Trgaph: m_row.gap = qBound(0, w.param, limits::kMaxTwips); return true;
    // Elsewhere (in a \listtext, say) a cell's end ends no paragraph of the body: the one
    // going on would take a number again.
    case Kw::Cell:
    case Kw::NestCell: {
        if (s.dest != Dest::Body) return true;
        showHeldPicture();  // a \shppict's picture is the cell's
        const int depth = w.kw == Kw::Cell ? 1 : qMax(2, tableDepth());
        enterTableDepth(depth);
        m_builder.endCell(depth, paragraphFormat(), m_row);
        // As a paragraph's end does: a break before it is the cell's paragraph's only.
        m_pageBreakPending = m_pageBreakFromSection = m_sectionPagePending = false;
        m_paragraphStarted = false;
        return true;
    }
    case Kw::Row:
    case Kw::NestRow: {
        if (w.kw == Kw::Row) m_rowOpen = false;
        if (s.dest != Dest::Body) return true;
        const int depth = w.kw == Kw::Row ? 1 : qMax(2, tableDepth());
        if (m_builder.depth() < depth) return true;  // a row that ends no table
        // A paragraph the row ends without its cell's end (at its depth or in a cell nested
        // deeper) keeps its format; the text after the row starts another.
        if (m_builder.inCell()) m_builder.setBlockFormat(paragraphFormat());
        m_builder.endRow(depth, m_row);
        m_paragraphStarted = false;
        return true;
    }
    default: return false;
    }
    return true;
}

// Picture types and sizes, and the properties of objects.
bool Reader::pictureOrObjectWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::PngBlip:
    case Kw::JpegBlip:
    case Kw::Wmetafile:
    case Kw::EmfBlip:
    case Kw::Dibitmap:
    case Kw::Wbitmap:
    case Kw::MacPict:
    case Kw::PmMetafile:
        if (s.dest == Dest::Pict) {
            m_pict.type = w.word.toByteArray();
            if (w.hasParam) m_pict.type += QByteArray::number(w.param);
        }
        return true;
    case Kw::Picw: m_pict.picw = qBound(0, w.param, 1 << 24); return true;
    case Kw::Pich: m_pict.pich = qBound(0, w.param, 1 << 24); return true;
    case Kw::Picwgoal: m_pict.goalw = qBound(0, w.param, 1 << 24); return true;
    case Kw::Pichgoal: m_pict.goalh = qBound(0, w.param, 1 << 24); return true;
    case Kw::Picscalex: m_pict.scalex = w.param; return true;
    case Kw::Picscaley: m_pict.scaley = w.param; return true;
    case Kw::ObjLink:
        if (s.dest == Dest::Object && m_object) m_object->info.linked = true;
        return true;
    case Kw::ObjW:
        if (m_object) m_object->info.widthTwips = qBound(0, w.param, 1 << 24);
        return true;
    case Kw::ObjH:
        if (m_object) m_object->info.heightTwips = qBound(0, w.param, 1 << 24);
        return true;
    default: return false;
    }
    return true;
}

}  // namespace rtf

// What each control word does to the reader's state and the document.
#include "rtf/keywords.h"
#include "rtf/reader.h"

namespace rtf {

namespace {

int clampTwips(int v) { return qBound(-limits::MaxTwips, v, limits::MaxTwips); }

bool isDestination(Kw k)
{
    switch (k) {
    case Kw::FontTable: case Kw::ColorTable: case Kw::SkipDest: case Kw::Pict: case Kw::Field:
    case Kw::FldInst: case Kw::FldRslt: case Kw::Object: case Kw::ObjClass: case Kw::ObjData:
    case Kw::Result: case Kw::ListText: case Kw::ShpPict: case Kw::NonShpPict:
    case Kw::NoNestTables: case Kw::Footnote: case Kw::NestTableProps:
    case Kw::ListTable: case Kw::ListOverrideTable: case Kw::Pn: case Kw::PnTxtA:
    case Kw::PnTxtB: case Kw::LevelText: case Kw::PagePart: case Kw::FormField:
    case Kw::BkmkStart: case Kw::BkmkEnd: case Kw::Shp: case Kw::ShpInst: case Kw::ShpRslt:
    case Kw::ShpTxt:
        return true;
    default:
        return false;
    }
}

// What an object's group may say: its own class, data, size and result picture. The group is
// kept and written back as read, so any other word in it (a font table, a code page, a field
// result, a table depth, a row) would act here and again where the written group is read back.
bool isObjectWord(Kw k)
{
    switch (k) {
    case Kw::ObjClass: case Kw::ObjData: case Kw::Result: case Kw::ObjLink: case Kw::ObjW:
    case Kw::ObjH: case Kw::Pict: case Kw::ShpPict: case Kw::PngBlip: case Kw::JpegBlip:
    case Kw::Wmetafile: case Kw::EmfBlip: case Kw::Dibitmap: case Kw::Wbitmap: case Kw::MacPict:
    case Kw::PmMetafile: case Kw::Picw: case Kw::Pich: case Kw::Picwgoal: case Kw::Pichgoal:
    case Kw::Picscalex: case Kw::Picscaley: case Kw::U: case Kw::Uc:
        return true;
    default:
        return false;
    }
}

bool keepsItsGroup(Kw k)
{
    switch (k) {
    case Kw::Object: case Kw::Field: case Kw::FldInst: case Kw::FldRslt: case Kw::Footnote:
    case Kw::PagePart: case Kw::ListTable: case Kw::ListOverrideTable: case Kw::Shp: case Kw::ShpTxt:
        return true;
    default:
        return false;
    }
}

}  // namespace

const Reader::WordHandler Reader::kWordHandlers[] = {
    &Reader::documentWord,
    &Reader::pageWord,
    &Reader::destinationWord,
    &Reader::fontOrColorWord,
    &Reader::characterWord,
    &Reader::paragraphWord,
    &Reader::textWord,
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
    if (!wordOpensGroup_ && keepsItsGroup(k)) k = Kw::Unknown;
    skip_ = 0;  // fallback text is characters: a control word ends it
    if (k == Kw::Bin) {
        takeBinary(hasParam, param);
        return;
    }
    State& s = st();
    if (s.dest == Dest::Skip) return;
    if (starPending_ && !isDestination(k)) {
        s.dest = Dest::Skip;
        return;
    }
    if (object_ && !isObjectWord(k)) {
        if (isDestination(k)) s.dest = Dest::Skip;  // with its text
        return;
    }
    const Word w{k, word, hasParam, param, !hasParam || param != 0};
    for (const WordHandler handler : kWordHandlers)
        if ((this->*handler)(w)) return;
}

// The document's character set and default font.
bool Reader::documentWord(const Word& w)
{
    switch (w.kw) {
    case Kw::Ansi: documentCodePage_ = 1252; return true;
    case Kw::Mac: documentCodePage_ = 10000; return true;
    case Kw::Pc: documentCodePage_ = 437; return true;
    case Kw::Pca: documentCodePage_ = 850; return true;
    case Kw::AnsiCpg:
        if (w.hasParam && w.param > 0) documentCodePage_ = w.param;
        return true;
    case Kw::Deff:
        defaultFont_ = w.param;
        for (State& each : stack_)
            if (each.chr.font < 0) each.chr.font = w.param;
        return true;
    default:
        return false;
    }
    return true;
}

// The paper of the document and of its sections, the default tab, and how sections break.
bool Reader::pageWord(const Word& w)
{
    const int twips = qBound(0, w.param, 4 * limits::MaxTwips);
    switch (w.kw) {
    case Kw::PaperW: paper_.width = twips; return true;
    case Kw::PaperH: paper_.height = twips; return true;
    case Kw::Landscape: paper_.landscape = w.on; return true;
    case Kw::DefTab:
        if (w.param > 0) defaultTab_ = qMin(w.param, limits::MaxTwips);
        return true;
    case Kw::Sectd: section_ = Page{}; return true;
    case Kw::PgwSxn: section_.width = twips; return true;
    case Kw::PghSxn: section_.height = twips; return true;
    case Kw::LndscpSxn: section_.landscape = w.on; return true;
    case Kw::SbkNone:
        if (pageBreakFromSection_) pageBreakPending_ = false;
        return true;
    case Kw::SbkPage:
        if (pageBreakFromSection_) pageBreakPending_ = true;
        return true;
    default:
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
        // One in a field's instruction, which is written back as read, would name the fonts
        // again where it is read back, the writer's own among them.
        s.dest = s.dest == Dest::FieldInst ? Dest::Skip : Dest::FontTable;
        return true;
    case Kw::ColorTable:
        s.dest = Dest::ColorTable;
        red_ = green_ = blue_ = -1;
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
    case Kw::NoNestTables:
        s.dest = Dest::Skip;
        return true;
    case Kw::Footnote:
        startNote();
        return true;
    case Kw::PagePart:
        // Kept whole for printing and writing back; not the body's text.
        if (s.dest == Dest::Body && wordOpensGroup_) {
            s.ownsPart = true;
            partKind_ = w.word.toByteArray();
            partSection_ = sections_;
        }
        s.dest = Dest::Skip;
        return true;
    case Kw::TitlePg:
        extras_.titlePage = true;
        return true;
    case Kw::FacingP:
        extras_.facingPages = true;
        return true;
    case Kw::FtnAlt:
        if (s.dest == Dest::Note) noteIsEndnote_ = true;
        return true;
    case Kw::EndDoc:
        extras_.endnotes = true;
        return true;
    case Kw::Pict:
        if (s.dest != Dest::Body && s.dest != Dest::ObjResult
            && !(s.dest == Dest::ShapeValue && shape_ && shape_->property == u"pib")) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::Pict;
        s.ownsPict = true;
        pict_ = PictureData{};
        hexTarget_ = &pict_.bytes;
        hexNibble_ = -1;
        return true;
    case Kw::Field:
        if (fields_.size() >= 64) {
            s.dest = Dest::Skip;
            return true;
        }
        fields_.push_back(Field{});
        s.ownsField = true;
        return true;
    case Kw::FldInst:
        // Of a field's instructions the last is kept and written back: what it shows is read
        // from that one alone.
        if (s.dest != Dest::FieldInst && !fields_.empty()) fields_.back().instruction.clear();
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
        object_.emplace();
        return true;
    case Kw::ObjClass:
        s.dest = s.dest == Dest::Object ? Dest::ObjClass : Dest::Skip;
        return true;
    case Kw::ObjData:
        if (s.dest != Dest::Object || !object_) {
            s.dest = Dest::Skip;
            return true;
        }
        s.dest = Dest::ObjData;
        hexTarget_ = &object_->info.data;
        hexNibble_ = -1;
        return true;
    case Kw::Result:
        s.dest = s.dest == Dest::Object ? Dest::ObjResult : Dest::Skip;
        return true;
    case Kw::NestTableProps:
        // The nested row's \trowd must not replace the definition of the row around it, whose
        // \row may follow.
        if (!s.ownsNestedRow) {
            outerRows_.push_back(SavedRow{row_, cellMerge_});
            s.ownsNestedRow = true;
        }
        return true;
    case Kw::ListText:
        // Its text is the number another reader shows; ours comes from the list table when
        // the paragraph's list is defined there.
        s.dest = s.dest == Dest::Body ? Dest::ListText : Dest::Skip;
        listText_.clear();
        listTextFormat_ = charFormat();
        return true;
    case Kw::ShpPict:
        // Its picture is held until the \nonshppict after it, and the better one is shown.
        if (s.dest == Dest::Body && !s.pictAlternative) {
            s.pictAlternative = 1;
            s.ownsAlternative = true;
        }
        return true;
    default:
        return false;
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
            if (fontNumber_ >= 0 && !fontName_.trimmed().isEmpty()) commitFont();
            fontNumber_ = w.param;
            fontCodePage_ = 0;
            fontCharset_ = -1;
            fontCpg_ = false;
            fontName_.clear();
            s.ownsFont = true;
        } else {
            c.font = w.param;
        }
        return true;
    case Kw::FCharset:
        if (s.dest == Dest::FontTable) {
            fontCharset_ = w.param;
            if (!fontCpg_) fontCodePage_ = codePageOfCharset(w.param);
        }
        return true;
    case Kw::Cpg:
        if (s.dest == Dest::FontTable && w.param > 0) {
            fontCodePage_ = w.param;
            fontCpg_ = true;
        }
        return true;
    case Kw::Red: red_ = qBound(0, w.param, 255); return true;
    case Kw::Green: green_ = qBound(0, w.param, 255); return true;
    case Kw::Blue: blue_ = qBound(0, w.param, 255); return true;
    default:
        return false;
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
        c.font = defaultFont_;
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
    case Kw::Strike: c.strike = w.on; return true;
    case Kw::Fs:
        c.halfPoints = w.hasParam
            ? qBound(limits::MinFontHalfPoints, w.param, limits::MaxFontHalfPoints) : 24;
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
    default:
        return false;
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
    case Kw::Sb: p.before = qBound(0, w.param, limits::MaxTwips); return true;
    case Kw::Sa: p.after = qBound(0, w.param, limits::MaxTwips); return true;
    case Kw::Sl: p.line = clampTwips(w.param); return true;
    case Kw::SlMult: p.lineMultiple = w.on; return true;
    case Kw::InTbl: p.inTable = w.on; return true;
    case Kw::Itap: p.nesting = qBound(0, w.param, limits::MaxTableDepth); return true;
    case Kw::PageBb: p.pageBreakBefore = w.on; return true;
    case Kw::RtlPar: p.rtl = true; return true;
    case Kw::LtrPar: p.rtl = false; return true;
    case Kw::Tx:
        if (p.tabCount < limits::MaxTabStops)
            p.tabs[p.tabCount++] =
                TabStop{qBound(0, w.param, limits::MaxTwips), p.nextTabKind, p.nextTabLeader};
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
    default:
        return false;
    }
    return true;
}

// Paragraph ends and the words that stand for characters.
bool Reader::textWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::Par:
        endParagraph();
        return true;
    case Kw::Sect:
        endParagraph();
        ++sections_;
        if (!firstSectionEnded_) firstSection_ = section_;
        firstSectionEnded_ = true;
        pageBreakPending_ = pageBreakFromSection_ = sectionPagePending_ = true;
        return true;
    case Kw::Page:
        endParagraph();
        pageBreakPending_ = true;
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
            skip_ = s.uc;
        }
        return true;
    case Kw::Uc: s.uc = qBound(0, w.param, limits::MaxUnicodeSkip); return true;
    case Kw::Chftn:
        // The mark goes in when its note has been read (rtf/notes.cpp).
        if (s.dest == Dest::Body) {
            flushNoteMark();
            noteMark_ = charFormat();
            noteMarkPending_ = true;
        }
        return true;
    default:
        return false;
    }
    return true;
}

// Row definitions, cells and rows.
bool Reader::tableWord(const Word& w)
{
    State& s = st();
    // A field's instruction is kept and written back as read: a row word in it would define
    // the row here and again where the instruction is read back.
    if (s.dest == Dest::FieldInst) return false;
    switch (w.kw) {
    case Kw::Trowd:
        rowOpen_ = s.dest == Dest::Body;
        row_ = RowDefinition{};
        cellWidth_ = cellWidthUnit_ = 0;
        cellMerge_ = 0;
        cellShading_ = Shading{};
        borderTarget_ = nullptr;
        return true;
    case Kw::Cellx:
        row_.next.background = shadingColor();
        if (int(row_.cellRight.size()) < limits::MaxTableColumns) {
            row_.cellRight.push_back(cellRight(w.param));
            row_.merge.push_back(cellMerge_);
            row_.look.push_back(row_.next);
            row_.fits.push_back(cellWidthUnit_ == 1);
        }
        row_.next = CellLook{};
        cellWidth_ = cellWidthUnit_ = 0;
        cellMerge_ = 0;
        cellShading_ = Shading{};
        borderTarget_ = nullptr;
        return true;
    case Kw::ClBrdrT: borderTarget_ = &row_.next.sides[CellLook::Top]; return true;
    case Kw::ClBrdrL: borderTarget_ = &row_.next.sides[CellLook::Left]; return true;
    case Kw::ClBrdrB: borderTarget_ = &row_.next.sides[CellLook::Bottom]; return true;
    case Kw::ClBrdrR: borderTarget_ = &row_.next.sides[CellLook::Right]; return true;
    case Kw::TrBrdrT: borderTarget_ = &row_.rowBorders[RowDefinition::RowTop]; return true;
    case Kw::TrBrdrL: borderTarget_ = &row_.rowBorders[RowDefinition::RowLeft]; return true;
    case Kw::TrBrdrB: borderTarget_ = &row_.rowBorders[RowDefinition::RowBottom]; return true;
    case Kw::TrBrdrR: borderTarget_ = &row_.rowBorders[RowDefinition::RowRight]; return true;
    case Kw::TrBrdrH: borderTarget_ = &row_.rowBorders[RowDefinition::RowInsideH]; return true;
    case Kw::TrBrdrV: borderTarget_ = &row_.rowBorders[RowDefinition::RowInsideV]; return true;
    case Kw::ParaBorder: borderTarget_ = nullptr; return true;
    case Kw::BrdrS: case Kw::BrdrDb: case Kw::BrdrDot: case Kw::BrdrDash: case Kw::BrdrTh:
    case Kw::BrdrNone:
        if (borderTarget_) {
            static const Border::Style styles[] = {Border::Single, Border::Double, Border::Dotted,
                                                   Border::Dashed, Border::Thick, Border::None};
            borderTarget_->style = styles[int(w.kw) - int(Kw::BrdrS)];
        }
        return true;
    case Kw::BrdrW:
        if (borderTarget_) borderTarget_->width = qBound(0, w.param, 1440);
        return true;
    case Kw::BrdrCf:
        if (borderTarget_ && w.param >= 0 && w.param < int(colors_.size()))
            borderTarget_->color = colors_[size_t(w.param)];
        return true;
    case Kw::ClCbPat: cellShading_.background = w.param; return true;
    case Kw::ClCfPat: cellShading_.pattern = w.param; return true;
    case Kw::ClShdng: cellShading_.percent = qBound(0, w.param, 10000); return true;
    case Kw::ClVertAlT: row_.next.vertical = 0; return true;
    case Kw::ClVertAlC: row_.next.vertical = 1; return true;
    case Kw::ClVertAlB: row_.next.vertical = 2; return true;
    case Kw::TrLeft: row_.left = clampTwips(w.param); return true;
    case Kw::ClWWidth: cellWidth_ = qBound(0, w.param, 4 * limits::MaxTwips); return true;
    case Kw::ClFtsWidth: cellWidthUnit_ = w.param; return true;
    case Kw::TrHdr: row_.header = w.on; return true;
    case Kw::Clmgf: cellMerge_ |= RowDefinition::First; return true;
    case Kw::Clmrg: cellMerge_ |= RowDefinition::Merged; return true;
    case Kw::Clvmgf: cellMerge_ |= RowDefinition::FirstOfColumn; return true;
    case Kw::Clvmrg: cellMerge_ |= RowDefinition::MergedInColumn; return true;
    case Kw::Trgaph: row_.gap = qBound(0, w.param, limits::MaxTwips); return true;
    case Kw::Cell:
        if (s.dest == Dest::Body) builder_.endCell(1, blockFormat(), row_);
        paragraphStarted_ = false;
        return true;
    case Kw::NestCell:
        if (s.dest == Dest::Body) builder_.endCell(qMax(2, tableDepth()), blockFormat(), row_);
        paragraphStarted_ = false;
        return true;
    case Kw::Row:
        rowOpen_ = false;
        if (s.dest == Dest::Body) builder_.endRow(1, row_);
        return true;
    case Kw::NestRow:
        if (s.dest == Dest::Body) builder_.endRow(qMax(2, tableDepth()), row_);
        return true;
    default:
        return false;
    }
    return true;
}

// Picture types and sizes, and the properties of objects.
bool Reader::pictureOrObjectWord(const Word& w)
{
    State& s = st();
    switch (w.kw) {
    case Kw::PngBlip: case Kw::JpegBlip: case Kw::Wmetafile: case Kw::EmfBlip:
    case Kw::Dibitmap: case Kw::Wbitmap: case Kw::MacPict: case Kw::PmMetafile:
        if (s.dest == Dest::Pict) {
            pict_.type = w.word.toByteArray();
            if (w.hasParam) pict_.type += QByteArray::number(w.param);
        }
        return true;
    case Kw::Picw: pict_.picw = qBound(0, w.param, 1 << 24); return true;
    case Kw::Pich: pict_.pich = qBound(0, w.param, 1 << 24); return true;
    case Kw::Picwgoal: pict_.goalw = qBound(0, w.param, 1 << 24); return true;
    case Kw::Pichgoal: pict_.goalh = qBound(0, w.param, 1 << 24); return true;
    case Kw::Picscalex: pict_.scalex = w.param; return true;
    case Kw::Picscaley: pict_.scaley = w.param; return true;
    case Kw::ObjLink:
        if (s.dest == Dest::Object && object_) object_->info.linked = true;
        return true;
    case Kw::ObjW:
        if (object_) object_->info.widthTwips = qBound(0, w.param, 1 << 24);
        return true;
    case Kw::ObjH:
        if (object_) object_->info.heightTwips = qBound(0, w.param, 1 << 24);
        return true;
    default:
        return false;
    }
    return true;
}

}  // namespace rtf

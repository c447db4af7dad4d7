// What each control word does to the reader's state and the document.
#include "framework/rtf/keywords.h"
#include "framework/rtf/reader.h"

namespace rtf {

namespace {

// Keeps the sign, since indents may be negative, as in a hanging first line of -360.
int clampTwips(int v) { return qBound(-limits::MaxTwips, v, limits::MaxTwips); }

// Decides what happens after \*: handleWord() skips the group when the starred word is not listed
// here. Inside an object it also tells a group to be dropped from a word to be ignored.
bool isDestination(Kw k)
{
    switch (k) {
    case Kw::FontTable: case Kw::ColorTable: case Kw::SkipDest: case Kw::Pict: case Kw::Field:
    case Kw::FldInst: case Kw::FldRslt: case Kw::Object: case Kw::ObjClass: case Kw::ObjData:
    case Kw::Result: case Kw::ListText: case Kw::ShpPict: case Kw::NonShpPict:
    case Kw::NoNestTables: case Kw::Footnote: case Kw::NestTableProps:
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

}  // namespace

// Applies one control word to the current group's state, the tables or the document. The checks
// before the switch run in a fixed order: binary data, a group being skipped, a starred word, then
// the words barred inside an object.
void Reader::handleWord(QByteArrayView word, bool hasParam, int param)
{
    Kw k = keyword(word);
    // An object is a group that \object opens; elsewhere the word would take the enclosing
    // group (the whole document, say) for the object's RTF.
    if (k == Kw::Object && !wordOpensGroup_) k = Kw::Unknown;
    skip_ = 0;  // fallback text is characters: a control word ends it
    // Comes before the check for skipped groups, because raw binary bytes may contain braces and
    // backslashes that must not be parsed even there.
    if (k == Kw::Bin) {
        takeBinary(hasParam, param);
        return;
    }
    State& s = st();
    if (s.dest == Dest::Skip) return;
    // \* marks a group that a reader may ignore when it does not know the word, so the whole group
    // goes.
    if (starPending_ && !isDestination(k)) {
        s.dest = Dest::Skip;
        return;
    }
    if (object_ && !isObjectWord(k)) {
        // A barred destination takes its group with it; a barred format such as \b is only
        // ignored, and the text after it is still read.
        if (isDestination(k)) s.dest = Dest::Skip;  // with its text
        return;
    }
    // A toggle without a number switches on: \b and \b1 are bold, \b0 is not.
    const bool on = !hasParam || param != 0;
    CharState& c = s.chr;
    ParaState& p = s.para;

    switch (k) {
    // document
    case Kw::Ansi: documentCodePage_ = 1252; break;
    case Kw::Mac: documentCodePage_ = 10000; break;
    case Kw::Pc: documentCodePage_ = 437; break;
    case Kw::Pca: documentCodePage_ = 850; break;
    case Kw::AnsiCpg:
        if (hasParam && param > 0) documentCodePage_ = param;
        break;
    case Kw::Deff:
        defaultFont_ = param;
        // Groups opened before \deff have no font yet (a negative number) and get the default now;
        // a font already chosen stays.
        for (State& each : stack_)
            if (each.chr.font < 0) each.chr.font = param;
        break;

    // destinations
    case Kw::FontTable: s.dest = Dest::FontTable; break;
    case Kw::ColorTable:
        s.dest = Dest::ColorTable;
        // -1 lies outside the 0 to 255 that \red, \green and \blue store, so a component not given
        // differs from black.
        red_ = green_ = blue_ = -1;
        break;
    case Kw::SkipDest:
    case Kw::NonShpPict:
    case Kw::NoNestTables:
    case Kw::Footnote:
        s.dest = Dest::Skip;
        break;
    case Kw::Pict:
        // A picture counts only in the body or in an object's result; anywhere else its group is
        // skipped.
        if (s.dest != Dest::Body && s.dest != Dest::ObjResult) {
            s.dest = Dest::Skip;
            break;
        }
        s.dest = Dest::Pict;
        s.ownsPict = true;
        pict_ = PictureData{};
        hexTarget_ = &pict_.bytes;
        // -1 means that no first hex digit is waiting for its second.
        hexNibble_ = -1;
        break;
    case Kw::Field:
        // With 64 fields held, a further one is skipped as a whole, its result text included.
        if (fields_.size() >= 64) {
            s.dest = Dest::Skip;
            break;
        }
        fields_.push_back(Field{});
        s.ownsField = true;
        break;
    case Kw::FldInst: s.dest = Dest::FieldInst; break;
    case Kw::FldRslt:
        // Going back to the body sends the field's result into the document, also when its group
        // sits inside the instruction's.
        if (s.dest == Dest::FieldInst || s.dest == Dest::Body) {
            s.dest = Dest::Body;
            startFieldResult();
        }
        break;
    case Kw::Object:
        // There is one object_ at a time, so an object can start only in the body.
        if (s.dest != Dest::Body) {
            s.dest = Dest::Skip;
            break;
        }
        s.dest = Dest::Object;
        s.ownsObject = true;
        // From here on the isObjectWord() check above applies, for as long as object_ is set.
        object_.emplace();
        break;
    case Kw::ObjClass:
        s.dest = s.dest == Dest::Object ? Dest::ObjClass : Dest::Skip;
        break;
    case Kw::ObjData:
        if (s.dest != Dest::Object || !object_) {
            s.dest = Dest::Skip;
            break;
        }
        s.dest = Dest::ObjData;
        // The target lies inside object_, so it must not be written through once object_ is reset.
        hexTarget_ = &object_->info.data;
        hexNibble_ = -1;
        break;
    case Kw::Result:
        s.dest = s.dest == Dest::Object ? Dest::ObjResult : Dest::Skip;
        break;
    case Kw::NestTableProps:
        // The nested row's \trowd must not replace the definition of the row around it, whose
        // \row may follow.
        if (!s.ownsNestedRow) {
            outerRows_.push_back(SavedRow{row_, cellMerge_});
            s.ownsNestedRow = true;
        }
        break;
    // These change nothing, so the group's content is read like the text around it. They still
    // count as destinations, otherwise \*\shppict would be skipped with its picture.
    case Kw::ListText:
    case Kw::ShpPict:
        break;

    // tables of fonts and colours
    case Kw::F:
        if (s.dest == Dest::FontTable) {
            // A new \f also ends the entry before it; one without a number or with a blank name is
            // not stored.
            if (fontNumber_ >= 0 && !fontName_.trimmed().isEmpty()) commitFont();
            fontNumber_ = param;
            fontCodePage_ = 0;
            fontCharset_ = -1;
            fontCpg_ = false;
            fontName_.clear();
            s.ownsFont = true;
        } else {
            c.font = param;
        }
        break;
    case Kw::FCharset:
        if (s.dest == Dest::FontTable) {
            fontCharset_ = param;
            // An explicit \cpg wins in either order: \cpg1251\fcharset0 stays 1251.
            if (!fontCpg_) fontCodePage_ = codePageOfCharset(param);
        }
        break;
    case Kw::Cpg:
        if (s.dest == Dest::FontTable && param > 0) {
            fontCodePage_ = param;
            fontCpg_ = true;
        }
        break;
    case Kw::Red: red_ = qBound(0, param, 255); break;
    case Kw::Green: green_ = qBound(0, param, 255); break;
    case Kw::Blue: blue_ = qBound(0, param, 255); break;

    // character formats
    case Kw::Plain: {
        // The link comes from the enclosing field, not from character formatting, so \plain must
        // not cut it off.
        const int href = c.href;
        c = CharState{};
        c.font = defaultFont_;
        c.href = href;
        break;
    }
    case Kw::B: c.bold = on; break;
    case Kw::I: c.italic = on; break;
    case Kw::Ul: c.underline = on ? 1 : 0; break;
    case Kw::UlNone: c.underline = 0; break;
    case Kw::UlDotted: c.underline = on ? 2 : 0; break;
    case Kw::UlDash: c.underline = on ? 3 : 0; break;
    case Kw::UlDashDot: c.underline = on ? 4 : 0; break;
    case Kw::UlDashDotDot: c.underline = on ? 5 : 0; break;
    case Kw::UlWave: c.underline = on ? 6 : 0; break;
    case Kw::Strike: c.strike = on; break;
    case Kw::Fs:
        // Sizes are in half points, so the 24 used without a number is 12 points.
        c.halfPoints = hasParam
            ? qBound(limits::MinFontHalfPoints, param, limits::MaxFontHalfPoints) : 24;
        break;
    case Kw::Cf: c.foreground = hasParam ? param : -1; break;
    case Kw::Cb:
    // \highlight0 and \cb0 clear the background, while \cf0 above is kept as colour 0.
    case Kw::Highlight: c.background = hasParam && param > 0 ? param : -1; break;
    case Kw::Super: c.vertical = 1; break;
    case Kw::Sub: c.vertical = 2; break;
    case Kw::NoSuperSub: c.vertical = 0; break;
    case Kw::V: c.hidden = on; break;
    case Kw::Caps: c.caps = on ? 1 : 0; break;
    case Kw::Scaps: c.caps = on ? 2 : 0; break;

    // paragraph formats
    case Kw::Pard: p = ParaState{}; break;
    case Kw::Ql: p.align = 0; break;
    case Kw::Qc: p.align = 1; break;
    case Kw::Qr: p.align = 2; break;
    case Kw::Qj: p.align = 3; break;
    case Kw::Li: p.left = clampTwips(param); break;
    case Kw::Ri: p.right = clampTwips(param); break;
    case Kw::Fi: p.first = clampTwips(param); break;
    case Kw::Sb: p.before = qBound(0, param, limits::MaxTwips); break;
    case Kw::Sa: p.after = qBound(0, param, limits::MaxTwips); break;
    // Keeps its sign, unlike the spacing before and after: in RTF a negative \sl asks for an exact
    // line height.
    case Kw::Sl: p.line = clampTwips(param); break;
    case Kw::SlMult: p.lineMultiple = on; break;
    case Kw::InTbl: p.inTable = on; break;
    case Kw::Itap: p.nesting = qBound(0, param, limits::MaxTableDepth); break;
    case Kw::PageBb: p.pageBreakBefore = on; break;
    case Kw::RtlPar: p.rtl = true; break;
    case Kw::LtrPar: p.rtl = false; break;
    case Kw::Tx:
        // The kind comes before the position and holds for one stop: \tqr\tx2880\tx4320 gives kind
        // 1 at 2880 and kind 0 at 4320. Stops past the limit are dropped but still use up the
        // kind.
        if (p.tabCount < limits::MaxTabStops)
            p.tabs[p.tabCount++] = TabStop{qBound(0, param, limits::MaxTwips), p.nextTabKind};
        p.nextTabKind = 0;
        break;
    case Kw::Tqr: p.nextTabKind = 1; break;
    case Kw::Tqc: p.nextTabKind = 2; break;
    case Kw::Tqdec: p.nextTabKind = 3; break;

    // text
    case Kw::Par:
    case Kw::Sect:
        endParagraph();
        break;
    case Kw::Page:
        endParagraph();
        // Set after the paragraph has ended, so that the break is left for what follows.
        pageBreakPending_ = true;
        break;
    case Kw::Line: addChar(QChar::LineSeparator); break;
    case Kw::Tab: addChar(u'\t'); break;
    case Kw::Emdash: addChar(QChar(0x2014)); break;
    case Kw::Endash: addChar(QChar(0x2013)); break;
    case Kw::Emspace: addChar(QChar(0x2003)); break;
    case Kw::Enspace: addChar(QChar(0x2002)); break;
    case Kw::Qmspace: addChar(QChar(0x2005)); break;
    case Kw::Bullet: addChar(QChar(0x2022)); break;
    case Kw::Lquote: addChar(QChar(0x2018)); break;
    case Kw::Rquote: addChar(QChar(0x2019)); break;
    case Kw::Ldblquote: addChar(QChar(0x201C)); break;
    case Kw::Rdblquote: addChar(QChar(0x201D)); break;
    case Kw::Zwj: addChar(QChar(0x200D)); break;
    case Kw::Zwnj: addChar(QChar(0x200C)); break;
    case Kw::LtrMark: addChar(QChar(0x200E)); break;
    case Kw::RtlMark: addChar(QChar(0x200F)); break;
    case Kw::U:
        if (hasParam) {
            const int u = param < 0 ? param + 65536 : param;
            if (u > 0 && u <= 0xFFFF) addChar(QChar(char16_t(u)));
            // The fallback characters that follow are to be passed over even when the code itself
            // was dropped.
            skip_ = s.uc;
        }
        break;
    case Kw::Uc: s.uc = qBound(0, param, limits::MaxUnicodeSkip); break;
    case Kw::Chftn:
        // The footnote's text is skipped, but its number stays in the body; marks elsewhere do not
        // advance the count.
        if (s.dest == Dest::Body) addText(QString::number(++footnotes_));
        break;

    // tables
    case Kw::Trowd:
        row_ = RowDefinition{};
        // Merge flags not yet closed by a \cellx must not reach the first cell of the new row.
        cellMerge_ = 0;
        break;
    case Kw::Cellx:
        // Merge words precede the \cellx they belong to: \clmgf\cellx1440\clmrg\cellx2880 stores
        // First, then Merged. Both lists grow together, so one index serves a cell's edge and its
        // flags. Past the column limit the cell is dropped, but its flags are cleared all the
        // same.
        if (int(row_.cellRight.size()) < limits::MaxTableColumns) {
            row_.cellRight.push_back(qBound(0, param, 4 * limits::MaxTwips));
            row_.merge.push_back(cellMerge_);
        }
        cellMerge_ = 0;
        break;
    case Kw::Clmgf: cellMerge_ |= RowDefinition::First; break;
    case Kw::Clmrg: cellMerge_ |= RowDefinition::Merged; break;
    case Kw::Clvmgf: cellMerge_ |= RowDefinition::FirstOfColumn; break;
    case Kw::Clvmrg: cellMerge_ |= RowDefinition::MergedInColumn; break;
    case Kw::Trgaph: row_.gap = qBound(0, param, limits::MaxTwips); break;
    case Kw::Cell:
        // \cell and \row always close level 1, whatever \itap says.
        if (s.dest == Dest::Body) builder_.endCell(1, blockFormat(), row_);
        break;
    case Kw::NestCell:
        // A nested cell is at least at level 2, even when \itap is missing or says 1.
        if (s.dest == Dest::Body) builder_.endCell(qMax(2, tableDepth()), blockFormat(), row_);
        break;
    case Kw::Row:
        if (s.dest == Dest::Body) builder_.endRow(1, row_);
        break;
    case Kw::NestRow:
        if (s.dest == Dest::Body) builder_.endRow(qMax(2, tableDepth()), row_);
        break;

    // pictures and objects
    case Kw::PngBlip: case Kw::JpegBlip: case Kw::Wmetafile: case Kw::EmfBlip:
    case Kw::Dibitmap: case Kw::Wbitmap: case Kw::MacPict: case Kw::PmMetafile:
        if (s.dest == Dest::Pict) {
            // The number is part of the type: \wmetafile8 gives "wmetafile8".
            pict_.type = word.toByteArray();
            if (hasParam) pict_.type += QByteArray::number(param);
        }
        break;
    // Picture sizes are held between 0 and 16777216, so a negative one becomes 0.
    case Kw::Picw: pict_.picw = qBound(0, param, 1 << 24); break;
    case Kw::Pich: pict_.pich = qBound(0, param, 1 << 24); break;
    case Kw::Picwgoal: pict_.goalw = qBound(0, param, 1 << 24); break;
    case Kw::Pichgoal: pict_.goalh = qBound(0, param, 1 << 24); break;
    case Kw::Picscalex: pict_.scalex = param; break;
    case Kw::Picscaley: pict_.scaley = param; break;
    case Kw::ObjLink:
        if (s.dest == Dest::Object && object_) object_->info.linked = true;
        break;
    case Kw::ObjW:
        // The word may turn up outside an object, when there is no description to fill.
        if (object_) object_->info.widthTwips = qBound(0, param, 1 << 24);
        break;
    case Kw::ObjH:
        if (object_) object_->info.heightTwips = qBound(0, param, 1 << 24);
        break;

    // \bin has already returned before the switch. An unknown word changes nothing, and the text
    // after it is still read unless \* came first.
    case Kw::Rtf:
    case Kw::Bin:
    case Kw::Unknown:
        break;
    }
}

}  // namespace rtf

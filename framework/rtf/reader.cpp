/*
 * Turns a stream of RTF tokens into content at a text cursor. run() pulls tokens and hands them to
 * handlers for groups, text, hex bytes, symbols and control words, while the top of a stack of
 * states says where text goes and how it looks, so a closing brace brings back the outer
 * formatting. Bytes gather in pending_ and are decoded before a token of another kind acts, as
 * that token may change the code page, format or destination. Pictures, fields, objects and fonts
 * are collected in members shared by the handlers and completed when the group that owns them
 * closes.
 */
#include "framework/rtf/reader.h"

#include <algorithm>

#include <QTextDocument>

#include "framework/rtf/keywords.h"

namespace rtf {

namespace {

// Limits both signs, since indents and line spacing may be negative.
int clampTwips(int v) { return qBound(-limits::MaxTwips, v, limits::MaxTwips); }

// The words that keep their meaning after \*. With other words the star makes handleWord() skip
// the group, so a destination added there has to be listed here too if it can be starred.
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

// Gives -1 for other characters, which lets handleText() step over line breaks inside picture and
// object data.
int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The words of a field instruction, with quoted arguments as one word each.
QStringList instructionWords(const QString& s)
{
    QStringList words;
    QString word;
    // any tells a word that has begun from the gap between words, so a run of spaces adds no empty
    // words.
    bool quoted = false, any = false;
    for (QChar c : s) {
        if (c == u'"') {
            if (quoted) {
                // Added even when empty, so that "" still counts as the argument of a switch. For
                // example, HYPERLINK "a b" \l "x" gives the four words HYPERLINK, a b, \l and x.
                words += word;
                word.clear();
                any = false;
            }
            quoted = !quoted;
        } else if (!quoted && c.isSpace()) {
            if (any) words += word;
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    // A quote left open still yields its word.
    if (any || quoted) words += word;
    return words;
}

// The target of a HYPERLINK field: its address, with "#anchor" for \l.
QString hyperlinkTarget(const QString& instruction)
{
    const QStringList words = instructionWords(instruction);
    if (words.isEmpty() || words[0].compare(u"HYPERLINK", Qt::CaseInsensitive) != 0) return {};
    QString url, anchor;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QString& w = words[i];
        if (w == u"\\l" && i + 1 < words.size()) {
            anchor = words[++i];
        } else if ((w == u"\\o" || w == u"\\t") && i + 1 < words.size()) {
            // The argument is stepped over, or it would be taken for the address when it comes
            // first.
            ++i;
        } else if (w.startsWith(u'\\') && w.size() == 2) {
            // \m, \n and the like take no argument.
        } else if (url.isEmpty()) {
            url = w;
        }
    }
    // An anchor alone gives a link within the document: HYPERLINK \l "top" becomes #top.
    return anchor.isEmpty() ? url : url + u'#' + anchor;
}

}  // namespace

// The bytes are only viewed, so they must outlive the reader. They are kept beside the tokenizer
// because groupEnd() cuts the source of an object out of them by token position.
Reader::Reader(QByteArrayView bytes, QTextCursor& cursor, const ReadOptions& options)
    : tok_(bytes), bytes_(bytes), cursor_(cursor), options_(options), builder_(cursor)
{
}

void Reader::run(bool wholeDocument)
{
    stack_.reserve(64);
    // This bottom state belongs to no group. The stack therefore holds one state more than there
    // are stored open groups, and st() has something to return even before the first brace.
    stack_.push_back(State{});
    for (;;) {
        const Token t = tok_.next();
        if (t.type == Token::End) break;
        // Neighbouring text and hex tokens stay together until here, so a character written as
        // several \'xx bytes is decoded whole.
        if (t.type != Token::Text && t.type != Token::Hex) flushBytes();
        // A star counts only for the token right after it, so it is taken down here and put back
        // just for a control word.
        const bool star = starPending_;
        starPending_ = false;
        switch (t.type) {
        case Token::GroupStart: groupStart(t.pos); break;
        case Token::GroupEnd: groupEnd(); break;
        case Token::Text: handleText(t.word); break;
        case Token::Hex: handleHex(t.param); break;
        case Token::Symbol: handleSymbol(t.param); break;
        case Token::Word:
            starPending_ = star;
            handleWord(t.word, t.hasParam, t.param);
            starPending_ = false;
            break;
        case Token::End: break;
        }
        if (afterRoot_) break;
    }
    // Must come before the groups are closed, as addText() sends the text to the destination on
    // top of the stack.
    flushBytes();
    // A truncated file: close what is open so that pictures, objects and fields in
    // progress are kept.
    overflowDepth_ = 0;
    truncated_ = true;
    while (stack_.size() > 1 && !afterRoot_) groupEnd();
    if (stack_.size() > 1) lastFormat_ = blockFormat();
    builder_.finish(wholeDocument ? &lastFormat_ : nullptr);
}

// ---- groups

void Reader::groupStart(qsizetype pos)
{
    skip_ = 0;
    // Groups beyond the limit are only counted, so that their closing braces do not pop states of
    // outer groups. Their content is read with the deepest stored state.
    if (int(stack_.size()) >= limits::MaxGroupStates) {
        ++overflowDepth_;
        return;
    }
    State s = stack_.back();
    // Formatting is inherited but ownership is not: otherwise the first inner group to close would
    // finish the picture, field, object or font of the outer one.
    s.ownsPict = s.ownsField = s.ownsObject = s.ownsFont = false;
    s.groupPos = pos;
    stack_.push_back(s);
}

void Reader::groupEnd()
{
    skip_ = 0;
    // The counted groups are the innermost ones, so they close before the stored ones.
    if (overflowDepth_ > 0) {
        --overflowDepth_;
        return;
    }
    if (stack_.size() <= 1) return;  // an unbalanced closing brace
    // A copy, because the state is needed after it is popped.
    const State closed = stack_.back();
    if (closed.ownsObject && !objects_.empty() && !truncated_) {
        // A cut-off group is not kept: written back, it would swallow what follows it.
        objects_.back().info.group =
            bytes_.sliced(closed.groupPos, tok_.pos() - closed.groupPos).toByteArray();
    }
    // Size 2 means that the root group is closing. The format has to be read before the pop, while
    // the paragraph state of that group is still on top.
    if (stack_.size() == 2) lastFormat_ = blockFormat();  // the document's last paragraph
    stack_.pop_back();
    // A font ends with the group that held its \f, or with the table; an inner group without \f
    // does not end it. If a semicolon has already completed the font, commitFont() finds no number
    // and returns.
    if (closed.dest == Dest::FontTable && (closed.ownsFont || st().dest != Dest::FontTable))
        commitFont();
    // Done after the pop, so that st() is the state around the group: it decides whether the
    // picture or object goes into the body, into an object's result or nowhere.
    if (closed.ownsPict) insertPicture();
    if (closed.ownsObject) finishObject();
    if (closed.ownsField && !fields_.empty()) fields_.pop_back();
    // The document ends where its group closes, as in other readers; what follows (another
    // document pasted after it, say) is not part of it.
    if (stack_.size() == 1) afterRoot_ = true;
}

// ---- text

int Reader::currentCodePage() const
{
    // While the table is being read, names are decoded by the code page of the font being defined;
    // zero means that none is known yet.
    if (st().dest == Dest::FontTable) return fontCodePage_ ? fontCodePage_ : documentCodePage_;
    const auto it = fonts_.constFind(st().chr.font);
    if (it != fonts_.constEnd() && it->codePage) return it->codePage;
    return documentCodePage_;
}

// Keeps bytes until flushBytes(), since a token may end in the middle of a character. The code
// page is noted as they arrive, and bytes of two code pages are not mixed in one buffer.
void Reader::addBytes(QByteArrayView bytes)
{
    const int cp = currentCodePage();
    if (!pending_.isEmpty() && cp != pendingCodePage_) flushBytes();
    pendingCodePage_ = cp;
    pending_ += bytes;
}

void Reader::flushBytes()
{
    if (pending_.isEmpty()) return;
    // Here and below, resize(0) keeps the allocated memory for the next run of text, which clear()
    // would give up.
    decoded_.resize(0);
    decoder_.decode(pendingCodePage_, pending_, decoded_);
    pending_.resize(0);
    addText(decoded_);
}

void Reader::addText(const QString& text)
{
    State& s = st();
    switch (s.dest) {
    case Dest::Body: {
        if (s.chr.hidden || text.isEmpty()) return;
        beforeContent();
        // Fetched in a statement of its own, because the order in which the arguments of a call
        // are evaluated is not fixed and formatId_ has to be read afterwards.
        const QTextCharFormat& format = charFormat();  // may renew formatId_
        // Control characters (but tabs) are no text, and the document keeps U+FFFC, U+FDD0 and
        // U+FDD1 for objects and frames; none of them can be written back.
        const auto unfit = [](QChar c) {
            const char16_t u = c.unicode();
            return (u < 0x20 && u != u'\t') || u == 0x7F || u == 0xFFFC || u == 0xFDD0
                   || u == 0xFDD1 || u == QChar::ParagraphSeparator;
        };
        // Text with nothing to remove is passed on without a copy.
        if (std::none_of(text.begin(), text.end(), unfit)) {
            builder_.text(text, format, formatId_);
            break;
        }
        QString clean = text;
        // A paragraph separator in text would split the paragraph; it stands for a line break.
        clean.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
        // Has to follow the replacement, as unfit() also matches the paragraph separator and would
        // delete it. The line separator put in its place is not matched.
        clean.removeIf(unfit);
        builder_.text(clean, format, formatId_);
        break;
    }
    case Dest::FontTable:
        // The length is tested before adding, so a name may pass the limit by one piece; the same
        // holds for instructions and class names below.
        if (fontName_.size() < limits::MaxFontNameLength) fontName_ += text;
        break;
    case Dest::FieldInst:
        if (!fields_.empty() && fields_.back().instruction.size() < limits::MaxFieldInstruction)
            fields_.back().instruction += text;
        break;
    case Dest::ObjClass:
        if (!objects_.empty() && objects_.back().className.size() < limits::MaxFontNameLength)
            objects_.back().className += text;
        break;
    default:
        break;
    }
}

void Reader::handleText(QByteArrayView bytes)
{
    if (skip_ > 0) {
        const qsizetype n = qMin<qsizetype>(skip_, bytes.size());
        skip_ -= int(n);
        bytes = bytes.sliced(n);
        if (bytes.isEmpty()) return;
    }
    switch (st().dest) {
    case Dest::Skip:
    case Dest::Object:
    case Dest::ObjResult:
        return;
    case Dest::Pict:
    case Dest::ObjData:
        if (!hexTarget_) return;
        for (char c : bytes) {
            const int v = hexDigit(c);
            if (v < 0) continue;
            // hexNibble_ holds the first digit of a pair, or -1, and outlives the token, because
            // data may be split anywhere. "4a6" adds the byte 0x4A and leaves 6 waiting for its
            // partner.
            if (hexNibble_ < 0) {
                hexNibble_ = v;
            } else {
                *hexTarget_ += char(hexNibble_ * 16 + v);
                hexNibble_ = -1;
            }
        }
        return;
    case Dest::ColorTable:
        // The colour values come as control words; in the text only the semicolon that ends an
        // entry matters.
        for (char c : bytes)
            if (c == ';') commitColor();
        return;
    case Dest::FontTable:
        // One token may hold the end of one name and the start of the next, so it is cut at
        // semicolons.
        for (;;) {
            const qsizetype semi = bytes.indexOf(';');
            if (semi < 0) break;
            addBytes(bytes.first(semi));
            // commitFont() reads fontName_, which gets these bytes only once they are decoded.
            flushBytes();
            commitFont();
            bytes = bytes.sliced(semi + 1);
        }
        // A name without its semicolon so far waits for more text or for the end of its group.
        if (!bytes.isEmpty()) addBytes(bytes);
        return;
    default:
        addBytes(bytes);
        return;
    }
}

void Reader::handleHex(int byte)
{
    // A hex byte counts as one fallback character.
    if (skip_ > 0) {
        --skip_;
        return;
    }
    switch (st().dest) {
    case Dest::Body:
    case Dest::FontTable:
    case Dest::FieldInst:
    case Dest::ObjClass: {
        const char c = char(byte);
        addBytes(QByteArrayView(&c, 1));
        break;
    }
    default:
        break;
    }
}

void Reader::handleSymbol(int c)
{
    // Fallback text is characters; a writer that gave none lets a control symbol follow.
    skip_ = 0;
    if (st().dest == Dest::Skip) return;
    switch (c) {
    case '\\': case '{': case '}': {
        // Escaped braces and backslashes are ordinary text, so they take the same path and obey
        // the current destination.
        const char ch = char(c);
        handleText(QByteArrayView(&ch, 1));
        break;
    }
    case '~': addChar(QChar(0x00A0)); break;
    case '_': addChar(QChar(0x2011)); break;
    case '-': addChar(QChar(0x00AD)); break;
    case '*': starPending_ = true; break;
    case '\t': addChar(u'\t'); break;
    default: break;
    }
}

void Reader::skipBinary(qint64 count)
{
    // The raw bytes are taken from the tokenizer whatever the destination, since a brace or
    // backslash among them would otherwise be read as markup.
    const QByteArrayView data = tok_.takeBinary(count);
    if (st().dest == Dest::Pict || st().dest == Dest::ObjData) {
        if (hexTarget_) *hexTarget_ += data;
        // Binary data starts on a whole byte, so a single hex digit left over is dropped.
        hexNibble_ = -1;
    }
}

// ---- control words

void Reader::handleWord(QByteArrayView word, bool hasParam, int param)
{
    const Kw k = keyword(word);
    skip_ = 0;  // fallback text is characters: a control word ends it
    // Handled before the test for skipped groups, because the binary bytes must be passed over
    // there as well.
    if (k == Kw::Bin) {
        if (st().dest == Dest::Skip) {
            tok_.takeBinary(hasParam ? param : 0);
            return;
        }
        skipBinary(hasParam ? param : 0);
        return;
    }
    State& s = st();
    // In a skipped group no word acts until the closing brace brings back the outer state.
    if (s.dest == Dest::Skip) return;
    if (starPending_ && !isDestination(k)) {
        s.dest = Dest::Skip;
        return;
    }
    // A bare word switches on and a zero switches off: \b and \b1 give bold, \b0 ends it.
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
        // States already on the stack were made before the default was known; those with no font
        // chosen, marked by a negative number, receive it now.
        for (State& each : stack_)
            if (each.chr.font < 0) each.chr.font = param;
        break;

    // destinations
    case Kw::FontTable: s.dest = Dest::FontTable; break;
    case Kw::ColorTable:
        s.dest = Dest::ColorTable;
        // -1 means that the component was not given, which commitColor() tells apart from zero.
        red_ = green_ = blue_ = -1;
        break;
    case Kw::SkipDest:
    case Kw::NonShpPict:
    case Kw::NoNestTables:
    case Kw::Footnote:
        s.dest = Dest::Skip;
        break;
    case Kw::Pict:
        // Elsewhere the whole group is skipped, so its hex digits cannot end up as text.
        if (s.dest != Dest::Body && s.dest != Dest::ObjResult) {
            s.dest = Dest::Skip;
            break;
        }
        s.dest = Dest::Pict;
        s.ownsPict = true;
        pict_ = PictureData{};
        hexTarget_ = &pict_.bytes;
        hexNibble_ = -1;
        break;
    case Kw::Field:
        // A field nested too deeply is dropped together with its result.
        if (fields_.size() >= 64) {
            s.dest = Dest::Skip;
            break;
        }
        fields_.push_back(Field{});
        s.ownsField = true;
        break;
    case Kw::FldInst: s.dest = Dest::FieldInst; break;
    case Kw::FldRslt:
        if (s.dest == Dest::FieldInst || s.dest == Dest::Body) {
            s.dest = Dest::Body;
            startFieldResult();
        }
        break;
    case Kw::Object:
        if (s.dest != Dest::Body || objects_.size() >= 8) {
            s.dest = Dest::Skip;
            break;
        }
        s.dest = Dest::Object;
        s.ownsObject = true;
        objects_.push_back(ObjectState{});
        break;
    case Kw::ObjClass:
        s.dest = s.dest == Dest::Object ? Dest::ObjClass : Dest::Skip;
        break;
    case Kw::ObjData:
        if (s.dest != Dest::Object || objects_.empty()) {
            s.dest = Dest::Skip;
            break;
        }
        s.dest = Dest::ObjData;
        hexTarget_ = &objects_.back().info.data;
        hexNibble_ = -1;
        break;
    case Kw::Result:
        // Only a picture is used from the result: handleText() drops its text, and insertPicture()
        // stores the picture in the object.
        s.dest = s.dest == Dest::Object ? Dest::ObjResult : Dest::Skip;
        break;
    // These leave the destination as it is, so their content is read like what surrounds them. The
    // picture in \shppict is thus used, while \nonshppict is skipped above, and the two do not
    // both appear.
    case Kw::ListText:
    case Kw::ShpPict:
    case Kw::NestTableProps:
        break;

    // tables of fonts and colours
    case Kw::F:
        if (s.dest == Dest::FontTable) {
            // A new \f also completes a font whose name had no semicolon.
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
            // An explicit \cpg wins over the charset, whichever comes first.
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
        // The link belongs to the field around the text and not to its character format, so \plain
        // keeps it.
        const int href = c.href;
        c = CharState{};
        c.font = defaultFont_;
        c.href = href;
        break;
    }
    case Kw::B: c.bold = on; break;
    case Kw::I: c.italic = on; break;
    // The number is an index into the underlines table in charFormat(); both have to change
    // together.
    case Kw::Ul: c.underline = on ? 1 : 0; break;
    case Kw::UlNone: c.underline = 0; break;
    case Kw::UlDotted: c.underline = on ? 2 : 0; break;
    case Kw::UlDash: c.underline = on ? 3 : 0; break;
    case Kw::UlDashDot: c.underline = on ? 4 : 0; break;
    case Kw::UlDashDotDot: c.underline = on ? 5 : 0; break;
    case Kw::UlWave: c.underline = on ? 6 : 0; break;
    case Kw::Strike: c.strike = on; break;
    case Kw::Fs:
        // Sizes are in half points, so a bare \fs means 12 points.
        c.halfPoints = hasParam
            ? qBound(limits::MinFontHalfPoints, param, limits::MaxFontHalfPoints) : 24;
        break;
    case Kw::Cf: c.foreground = hasParam ? param : -1; break;
    case Kw::Cb:
    // Zero means no background here, whereas \cf0 is looked up in the colour table.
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
    case Kw::Sl: p.line = clampTwips(param); break;
    case Kw::SlMult: p.lineMultiple = on; break;
    case Kw::InTbl: p.inTable = on; break;
    case Kw::Itap: p.nesting = qBound(0, param, limits::MaxTableDepth); break;
    case Kw::PageBb: p.pageBreakBefore = on; break;
    case Kw::RtlPar: p.rtl = true; break;
    case Kw::LtrPar: p.rtl = false; break;
    // The kind is set by a word before the position: \tqr\tx720 makes a right tab at 36 points. It
    // is reset even when the list is full, so it does not pass to a later stop.
    case Kw::Tx:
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
        // Set after endParagraph(), which clears the flag; the break thus falls before the next
        // paragraph.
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
            skip_ = s.uc;
        }
        break;
    // Kept in the state, so a closing brace restores the outer count.
    case Kw::Uc: s.uc = qBound(0, param, limits::MaxUnicodeSkip); break;
    case Kw::Chftn:
        // The text of the note itself is skipped; only its running number stays in the body.
        if (s.dest == Dest::Body) addText(QString::number(++footnotes_));
        break;

    // tables
    case Kw::Trowd:
        row_ = RowDefinition{};
        cellMerge_ = 0;
        break;
    case Kw::Cellx:
        // Merge flags come before the \cellx they belong to, so they are collected in cellMerge_
        // and stored with the cell's right edge. Both lists grow together and keep equal length.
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
        if (s.dest == Dest::Body) builder_.endCell(1, blockFormat(), row_);
        break;
    case Kw::NestCell:
        // A nested cell is at least at depth 2, even if the paragraph state says less.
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
            // The number is part of the type, so \wmetafile8 is stored as wmetafile8.
            pict_.type = word.toByteArray();
            if (hasParam) pict_.type += QByteArray::number(param);
        }
        break;
    case Kw::Picw: pict_.picw = qBound(0, param, 1 << 24); break;
    case Kw::Pich: pict_.pich = qBound(0, param, 1 << 24); break;
    case Kw::Picwgoal: pict_.goalw = qBound(0, param, 1 << 24); break;
    case Kw::Pichgoal: pict_.goalh = qBound(0, param, 1 << 24); break;
    case Kw::Picscalex: pict_.scalex = param; break;
    case Kw::Picscaley: pict_.scaley = param; break;
    case Kw::ObjLink:
        if (s.dest == Dest::Object && !objects_.empty()) objects_.back().info.linked = true;
        break;
    case Kw::ObjW:
        if (!objects_.empty()) objects_.back().info.widthTwips = qBound(0, param, 1 << 24);
        break;
    case Kw::ObjH:
        if (!objects_.empty()) objects_.back().info.heightTwips = qBound(0, param, 1 << 24);
        break;

    case Kw::Rtf:
    case Kw::Bin:
    case Kw::Unknown:
        break;
    }
}

// ---- tables of fonts and colours

void Reader::commitFont()
{
    // Both a semicolon and a closing group call this, and the second call has nothing left to do.
    if (fontNumber_ < 0) return;
    QString name = fontName_.trimmed();
    if (name.endsWith(u';')) name.chop(1);
    int codePage = fontCodePage_;
    // Symbol fonts by their charset, or by their name when the table gives no charset.
    if (fontCharset_ == SymbolCharset || (fontCharset_ < 0 && !fontCpg_))
        if (const int symbol = symbolCodePage(name)) codePage = symbol;
    // With the table full, a number already in it can still be redefined.
    if (fonts_.size() < limits::MaxFonts || fonts_.contains(fontNumber_))
        fonts_.insert(fontNumber_, Font{name, codePage});
    fontNumber_ = -1;
    fontName_.clear();
    fontCodePage_ = 0;
    fontCharset_ = -1;
    fontCpg_ = false;
    // The cached format was checked by font number only, so it would keep the old name if the
    // table changed under it.
    formatValid_ = false;
}

void Reader::commitColor()
{
    if (int(colors_.size()) < limits::MaxColors) {
        // An entry with no component is stored as an invalid colour, so that later indexes stay
        // right. In \colortbl;\red255; index 0 is invalid and index 1 is (255, 0, 0).
        if (red_ < 0 && green_ < 0 && blue_ < 0)
            colors_.push_back(QColor());
        else
            colors_.push_back(QColor(qMax(red_, 0), qMax(green_, 0), qMax(blue_, 0)));
    }
    red_ = green_ = blue_ = -1;
    formatValid_ = false;
}

// ---- formats

QTextCharFormat& Reader::charFormat()
{
    const CharState& c = st().chr;
    // Rebuilt only when the character state or one of the tables has changed. formatId_ rises with
    // each rebuild and goes to the builder along with the text.
    if (formatValid_ && c == formatState_) return format_;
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
        // An index of -1 or past the table gives an invalid colour, and the property is then left
        // unset.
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
    formatState_ = c;
    formatValid_ = true;
    ++formatId_;
    return format_;
}

QTextBlockFormat Reader::blockFormat() const
{
    const ParaState& p = st().para;
    QTextBlockFormat f;
    static const Qt::Alignment aligns[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                           Qt::AlignJustify};
    f.setAlignment(aligns[p.align]);
    // Twenty twips make a point, so 720 becomes 36. Zero values are left unset.
    if (p.left) f.setLeftMargin(p.left / 20.0);
    if (p.right) f.setRightMargin(p.right / 20.0);
    if (p.first) f.setTextIndent(p.first / 20.0);
    if (p.before) f.setTopMargin(p.before / 20.0);
    if (p.after) f.setBottomMargin(p.after / 20.0);
    // With \slmult1 the value counts in 240ths of a line: 360 gives 150 percent, and 240 is single
    // spacing, which needs no property. Otherwise 300 means at least 15 points and -300 exactly 15
    // points.
    if (p.line != 0 && !(p.lineMultiple && p.line == 240)) {
        if (p.lineMultiple && p.line > 0)
            f.setLineHeight(p.line * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (p.line > 0)
            f.setLineHeight(p.line / 20.0, QTextBlockFormat::MinimumHeight);
        else
            f.setLineHeight(-p.line / 20.0, QTextBlockFormat::FixedHeight);
    }
    // The pending break is only read here; endParagraph() clears it once a paragraph has used it.
    if (p.pageBreakBefore || pageBreakPending_)
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (p.rtl) f.setLayoutDirection(Qt::RightToLeft);
    if (p.tabCount > 0) {
        QList<QTextOption::Tab> tabs;
        for (int i = 0; i < p.tabCount; ++i) {
            // Indexed by the kind that \tqr, \tqc and \tqdec set, with 0 for a plain left tab.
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
    // \itap decides when it is above zero; \intbl alone means depth 1.
    return p.nesting > 0 ? p.nesting : (p.inTable ? 1 : 0);
}

// ---- content

void Reader::beforeContent() { builder_.enterDepth(tableDepth(), row_); }

void Reader::endParagraph()
{
    if (st().dest != Dest::Body) return;
    // The builder has to be at the table depth of the current state before content is added, so
    // text, pictures and objects make the same call.
    beforeContent();
    builder_.paragraph(blockFormat(), charFormat());
    pageBreakPending_ = false;
}

void Reader::insertPicture()
{
    // The picture's data is complete, so stray digits later must not be added to it.
    hexTarget_ = nullptr;
    QTextDocument& doc = *cursor_.document();
    if (st().dest == Dest::ObjResult && !objects_.empty()) {
        ObjectState& o = objects_.back();
        // The picture is kept with the object, which finishObject() inserts when its own group
        // closes. If there are several, the last one remains.
        o.result = pictureFormat(pict_, doc, &o.info.result);
        return;
    }
    if (st().dest != Dest::Body || st().chr.hidden) return;
    beforeContent();
    QTextImageFormat f = pictureFormat(pict_, doc);
    const CharState& c = st().chr;
    if (c.href >= 0 && c.href < hrefs_.size()) {
        f.setAnchor(true);
        f.setAnchorHref(hrefs_[c.href]);
    }
    builder_.image(f);
    pict_ = PictureData{};
}

void Reader::finishObject()
{
    if (objects_.empty()) return;
    // Taken off the stack before the tests below, so that an object that is not inserted does not
    // stay behind and count towards the nesting limit.
    ObjectState o = std::move(objects_.back());
    objects_.pop_back();
    hexTarget_ = nullptr;
    o.info.className = o.className.trimmed().toUtf8();
    if (st().dest != Dest::Body) return;
    beforeContent();
    // A handler replaces the insertion below completely, including the placeholder.
    if (options_.objectHandler) {
        options_.objectHandler(builder_.cursor(), o.info);
        return;
    }
    QTextImageFormat f = o.result;
    if (f.name().isEmpty()) {
        QSizeF twips(o.info.widthTwips, o.info.heightTwips);
        // If either size is missing, the placeholder is a square of 480 twips, or 24 points.
        if (twips.width() <= 0 || twips.height() <= 0) twips = QSizeF(480, 480);
        f = placeholderFormat(twips, *cursor_.document(), &o.info.result);
    }
    // The group is empty for an object cut off by the end of the input, which then carries no
    // source.
    if (!o.info.group.isEmpty()) f.setProperty(ObjectGroupProperty, o.info.group);
    builder_.image(f);
}

void Reader::startFieldResult()
{
    // The instruction must have been read by now, so a link works only if \fldinst comes before
    // \fldrslt.
    if (fields_.empty()) return;
    const QString target = hyperlinkTarget(fields_.back().instruction);
    // The inherited link is left alone, so a field of another kind inside a hyperlink still
    // belongs to that link.
    if (target.isEmpty()) return;
    hrefs_.append(target);
    // Set in the state of the result's group, so the link ends when that group closes. The address
    // stays in hrefs_, where character states refer to it by index.
    st().chr.href = int(hrefs_.size() - 1);
}

}  // namespace rtf

#include "rtf/reader.h"

#include <algorithm>

#include <QTextDocument>

#include "rtf/hyperlink.h"
#include "rtf/page.h"

namespace rtf {

Reader::Reader(QByteArrayView bytes, QTextCursor& cursor, const ReadOptions& options)
    : m_tok(bytes), m_bytes(bytes), m_cursor(cursor), m_options(options), m_builder(cursor)
{}

void Reader::run(bool wholeDocument)
{
    m_wholeDocument = wholeDocument;
    m_stack.reserve(64);
    m_stack.push_back(State{});
    for (;;) {
        const Token t = m_tok.next();
        if (t.type == Token::End) break;
        if (t.type != Token::Text && t.type != Token::Hex) flushBytes();
        if (t.type != Token::Hex) m_trailExpected = false;
        const bool star = m_starPending;
        m_starPending = false;
        const bool first = m_atGroupStart;
        m_atGroupStart = false;
        switch (t.type) {
        case Token::GroupStart:
            groupStart(t.pos);
            m_atGroupStart = true;
            break;
        case Token::GroupEnd: groupEnd(); break;
        case Token::Text: handleText(t.word); break;
        case Token::Hex:
            // A trail byte that is a brace or a backslash as it stands (not a \'hh): a kept
            // group gives it as \'hh, so that where it is read back it is no brace.
            if (const char c = m_bytes[t.pos];
                c == '{' || c == '}' ||
                (c == '\\' && !(t.pos + 1 < m_bytes.size() && m_bytes[t.pos + 1] == '\'')))
                m_rawTrails.push_back(t.pos);
            handleHex(t.param);
            break;
        case Token::Symbol:
            handleSymbol(t.param);
            m_atGroupStart = first && t.param == '*';
            break;
        case Token::Word:
            m_starPending = star;
            m_wordOpensGroup = first && m_overflowDepth == 0;
            m_wordPos = t.pos;
            handleWord(t.word, t.hasParam, t.param);
            m_starPending = false;
            break;
        case Token::End: break;
        }
        if (m_afterRoot) break;
    }
    flushBytes();
    // A truncated file: close what is open so that pictures, objects and fields in
    // progress are kept.
    m_overflowDepth = 0;
    m_truncated = true;
    while (m_stack.size() > 1 && !m_afterRoot) groupEnd();
    if (m_pictures.alternatives[0] || m_pictures.alternatives[1]) showAlternative();
    if (m_stack.size() > 1) m_lastFormat = lastFormat();
    applyPages(wholeDocument);
    // A cell's paragraph that the file never ended would keep the format of the one before.
    const QTextBlockFormat cellFormat = paragraphFormat(false);
    m_builder.finish(wholeDocument ? &m_lastFormat : nullptr, &cellFormat);
    if (wholeDocument) keepExtras();
}

// What the document holds beyond its text goes with it (rtf/extras.h), with the tables its
// kept groups refer to.
void Reader::keepExtras()
{
    m_fonts.keepTables(m_extras);
    m_extras.defaultFont = m_fonts.defaultFont;
    // Only what kept groups need: a plain document saves as it would have without them.
    if (m_extras.listTable.isEmpty() && m_extras.listOverrideTable.isEmpty() &&
        m_extras.pageParts.isEmpty() && m_notes.count == 0 && m_fields.instructions.isEmpty() &&
        !m_shapes.kept && !m_fields.lastInstruction.size())
        m_extras = DocumentExtras{};
    setExtras(*m_cursor.document(), m_extras);
}

// ---- groups

void Reader::groupStart(qsizetype pos)
{
    m_skip = 0;
    if (int(m_stack.size()) >= limits::kMaxGroupStates) {
        ++m_overflowDepth;
        return;
    }
    State s = m_stack.back();
    s.ownsPict = s.ownsField = s.ownsObject = s.ownsFont = s.ownsNestedRow = false;
    s.ownsFieldInst = false;
    s.ownsList = 0;
    s.ownsNote = false;
    s.ownsPart = false;
    s.ownsShape = s.ownsShapeText = false;
    s.ownsAlternative = false;
    s.groupPos = pos;
    m_stack.push_back(s);
}

void Reader::groupEnd()
{
    m_skip = 0;
    if (m_overflowDepth > 0) {
        --m_overflowDepth;
        return;
    }
    if (m_stack.size() <= 1) return;  // an unbalanced closing brace
    const State closed = m_stack.back();
    if (closed.ownsNestedRow) m_tables.restoreOuterRow();
    if (m_stack.size() == 2) m_lastFormat = lastFormat();
    m_stack.pop_back();
    // Each feature ends what it owns of the group. One group may own several things (a field
    // and the picture of its result, say), so the order counts.
    if (closed.dest == Dest::FontTable && (closed.ownsFont || st().dest != Dest::FontTable))
        commitFont();
    pictureGroupEnd(closed);
    fieldGroupEnd(closed);
    if (closed.ownsList) listGroupEnd(closed);
    if (closed.ownsNote) finishNote(closed);
    shapeGroupEnd(closed);
    if (closed.ownsAlternative && closed.pictAlternative == 2) showAlternative();
    if (closed.ownsPart && !m_truncated && m_extras.pageParts.size() < 16)
        m_extras.pageParts.append(
            PagePart{m_sections.partKind, keptGroupAsRead(closed, true), m_sections.partSection});
    // The document ends where its group closes, as in other readers; what follows (another
    // document pasted after it, say) is not part of it.
    if (m_stack.size() == 1) m_afterRoot = true;
}

// ---- text

int Reader::currentCodePage() const
{
    if (st().dest == Dest::FontTable)
        return m_fonts.entry.codePage ? m_fonts.entry.codePage : m_fonts.documentCodePage;
    return m_fonts.codePageOf(st().chr.font);
}

void Reader::addBytes(QByteArrayView bytes)
{
    const int cp = currentCodePage();
    if (!m_pending.isEmpty() && cp != m_pendingCodePage) flushBytes();
    m_pendingCodePage = cp;
    m_pending += bytes;
}

void Reader::flushBytes()
{
    if (m_pending.isEmpty()) return;
    m_decoded.resize(0);
    m_decoder.decode(m_pendingCodePage, m_pending, m_decoded);
    m_pending.resize(0);
    addText(m_decoded);
}

// Control characters (but tabs) are no text, and the document keeps U+FFFC, U+FDD0 and U+FDD1
// for objects and frames; none of them can be written back.
bool unwritable(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7F) return false;  // most text: one test a character
    return (u < 0x20 && u != u'\t') || u == 0x7F || u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1 ||
           u == QChar::ParagraphSeparator;
}

namespace {

// Text kept of a name or the like: as much the next time it is read, however it is cut up.
void appendUpTo(QString& to, const QString& text, qsizetype limit)
{
    if (to.size() < limit) to += QStringView(text).first(qMin(text.size(), limit - to.size()));
}

}  // namespace

void Reader::addBodyText(const QString& text)
{
    if (st().chr.hidden || text.isEmpty()) return;
    const auto unfit = [](QChar c) { return unwritable(c); };
    // Most text is printable ASCII, all of it writable: one pass tells, and asks the
    // whole question only of other characters.
    const bool writable = std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c.unicode() >= 0x20 && c.unicode() < 0x7F) || !unwritable(c);
    });
    // Nothing to show starts no paragraph (and puts no list number before it).
    if (!writable && std::all_of(text.begin(), text.end(), [](QChar c) {
            return unwritable(c) && c != QChar::ParagraphSeparator;
        }))
        return;
    beforeContent();
    if (text.size() == 1) noteLineTabs(text[0]);   // a \tab, a \line
    const QTextCharFormat& format = charFormat();  // may renew m_formats.id
    fieldShown();
    if (writable && m_fields.anchor.isEmpty()) {
        m_builder.text(text, format, m_formats.id);
        return;
    }
    QString clean = text;
    // A paragraph separator in text would split the paragraph; it stands for a line break.
    clean.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
    clean.removeIf(unfit);
    if (!m_fields.anchor.isEmpty()) {
        // A bookmark names its first character.
        QTextCharFormat named = format;
        named.setAnchor(true);
        named.setAnchorNames({m_fields.anchor});
        m_fields.anchor.clear();
        m_builder.text(clean.left(1), named, freshFormatId());
        clean.remove(0, 1);
        if (clean.isEmpty()) return;
        m_builder.text(clean, charFormat(), m_formats.id);
        return;
    }
    m_builder.text(clean, format, m_formats.id);
}

void Reader::addText(const QString& text)
{
    State& s = st();
    switch (s.dest) {
    case Dest::Body: addBodyText(text); break;
    case Dest::FontTable: appendUpTo(m_fonts.entry.name, text, limits::kMaxFontNameLength); break;
    case Dest::ShapeName:
        if (m_shapes.shape)
            appendUpTo(m_shapes.shape->property, text.trimmed(), limits::kMaxFontNameLength);
        break;
    case Dest::Bookmark: appendUpTo(m_fields.bookmark, text, limits::kMaxFontNameLength); break;
    case Dest::Note: appendUpTo(m_notes.text, text, limits::kMaxNoteText); break;
    case Dest::LevelText: appendUpTo(m_lists.level.text, text, limits::kMaxFontNameLength); break;
    case Dest::ListText:
        // In the format its text is in, which the group may set after its word.
        if (m_lists.listText.isEmpty()) m_lists.listTextFormat = charFormat();
        appendUpTo(m_lists.listText, text, limits::kMaxFontNameLength);
        break;
    case Dest::PnText: {
        QString& t = m_lists.pnAfter ? m_lists.pn.after : m_lists.pn.before;
        appendUpTo(t, text, limits::kMaxFontNameLength);
        break;
    }
    case Dest::FieldInst:
        // What cannot be written back is not read from the instruction written back either.
        if (!m_fields.open.empty()) {
            QString clean = text;
            clean.removeIf(unwritable);
            appendUpTo(m_fields.open.back().instruction, clean, limits::kMaxFieldInstruction);
        }
        break;
    case Dest::ObjClass:
        if (m_pictures.object)
            appendUpTo(m_pictures.object->className, text, limits::kMaxFontNameLength);
        break;
    default: break;
    }
}

void Reader::handleText(QByteArrayView bytes)
{
    if (m_skip > 0) {
        const qsizetype n = qMin<qsizetype>(m_skip, bytes.size());
        m_skip -= int(n);
        bytes = bytes.sliced(n);
        if (bytes.isEmpty()) return;
    }
    switch (st().dest) {
    case Dest::Skip:
    case Dest::Object:
    case Dest::ObjResult: return;
    case Dest::Pict:
    case Dest::ObjData: m_pictures.takeHex(bytes); return;
    case Dest::ColorTable:
        for (char c : bytes)
            if (c == ';') commitColor();
        return;
    case Dest::FontTable:
        for (;;) {
            const qsizetype semi = bytes.indexOf(';');
            if (semi < 0) break;
            addBytes(bytes.first(semi));
            flushBytes();
            commitFont();
            bytes = bytes.sliced(semi + 1);
        }
        if (!bytes.isEmpty()) addBytes(bytes);
        return;
    default:
        addBytes(bytes);
        expectTrailAfter(bytes);
        return;
    }
}

// In a double-byte code page, a run that ends in a lead byte continues in the next raw byte.
void Reader::expectTrailAfter(QByteArrayView bytes)
{
    const int cp = currentCodePage();
    if (!isLeadByte(cp, 0x81)) return;
    bool lead = false;
    for (const char c : bytes) lead = !lead && isLeadByte(cp, uchar(c));
    if (lead) m_tok.expectTrailByte();
}

void Reader::handleHex(int byte)
{
    if (m_skip > 0) {
        --m_skip;
        return;
    }
    const char c = char(byte);
    switch (st().dest) {
    case Dest::Body:
        // A carriage return or line feed given as a byte breaks the line, as in other readers.
        if ((byte == 0x0d || byte == 0x0a) && !m_trailExpected) {
            flushBytes();
            addChar(QChar::LineSeparator);
            break;
        }
        [[fallthrough]];
    case Dest::FieldInst:
    case Dest::FontTable:
    case Dest::ObjClass:
    case Dest::LevelText:
    case Dest::ListText:
    case Dest::PnText:
    case Dest::Note:
    case Dest::Bookmark:
    case Dest::ShapeName: addBytes(QByteArrayView(&c, 1)); break;
    default: break;
    }
    // A lead byte's trail byte may be a raw `{`, `}` or `\\`.
    const int cp = currentCodePage();
    m_trailExpected = !m_trailExpected && isLeadByte(cp, uchar(byte));
    if (m_trailExpected) m_tok.expectTrailByte();
}

void Reader::handleSymbol(int c)
{
    // Fallback text is characters; a writer that gave none lets a control symbol follow.
    m_skip = 0;
    if (st().dest == Dest::Skip) return;
    switch (c) {
    case '\\':
    case '{':
    case '}': {
        const char ch = char(c);
        handleText(QByteArrayView(&ch, 1));
        break;
    }
    case '~': addChar(QChar(0x00A0)); break;
    case '_': addChar(QChar(0x2011)); break;
    case '-': addChar(QChar(0x00AD)); break;
    case '*': m_starPending = true; break;
    case '\t': addChar(u'\t'); break;
    default: break;
    }
}

// A group that closed, as it is kept and written back: with the \uc it was read under, the one
// of the group around it, which cannot change while it is open.
QByteArray Reader::groupAsRead(const State& closed) const
{
    return statingUc(bytesAsKept(closed.groupPos, m_tok.pos()), st().uc);
}

// The bytes from `from` to `to`, with the trail bytes among them that are braces or backslashes
// as \'hh: a brace that a lead byte took here would be a brace where the group is written back
// (under another code page, or after the lead byte became a \u).
QByteArray Reader::bytesAsKept(qsizetype from, qsizetype to) const
{
    auto trail = std::lower_bound(m_rawTrails.begin(), m_rawTrails.end(), from);
    if (trail == m_rawTrails.end() || *trail >= to)
        return m_bytes.sliced(from, to - from).toByteArray();
    static const char digits[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(to - from + 16);
    for (qsizetype at = from; at < to; ++at) {
        const char c = m_bytes[at];
        if (trail != m_rawTrails.end() && *trail == at) {
            out += "\\'";
            out += digits[uchar(c) >> 4];
            out += digits[uchar(c) & 15];
            ++trail;
        } else {
            out += c;
        }
    }
    return out;
}

// A note, header, footer or field instruction, as it is kept and written back: read alike
// where the writer puts it, under its code page and default font. It states the font in
// force where it starts (when that is not the default one, or is a symbol font, whose bytes
// are glyphs), and its text in other code pages, the fonts' it names among them, as \u.
QByteArray Reader::keptGroupAsRead(const State& closed, bool skipped)
{
    QByteArray group = groupAsRead(closed);
    const auto fontCodePage = [this](int font) {
        return m_fonts.codePageOf(font < 0 ? m_fonts.defaultFont : font);
    };
    const int font = st().chr.font;
    if (font >= 0 && (font != m_fonts.defaultFont || fontCodePage(font) < 0))
        group = statingFont(group, font);
    return statingUnicode(group, currentCodePage(), m_decoder, fontCodePage, skipped);
}

// The object group from `from` to `to` as it is kept for writing back. Zero bytes have no
// place in RTF, and the clipboard and other readers may take it as a C string: a stray one
// becomes a space (which, like it, ends a control word; an object's text is not shown), and
// \bin data becomes the hexadecimal that means the same. Other groups stay as read.
QByteArray Reader::keptGroup(qsizetype from, qsizetype to) const
{
    const QByteArrayView group = m_bytes.sliced(from, to - from);
    if (!group.contains('\0')) return bytesAsKept(from, to);
    static const char digits[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(group.size() * 2);
    const auto copy = [&](qsizetype begin, qsizetype end) {
        for (const char c : bytesAsKept(begin, end)) out += c == '\0' ? ' ' : c;
    };
    qsizetype at = from;
    for (const PictureState::BinaryRun& run : m_pictures.objectBinary) {
        if (run.start < at || run.end > to) continue;
        copy(at, run.start);
        out += ' ';  // ends a control word before it
        for (const char c : run.data) {
            out += digits[uchar(c) >> 4];
            out += digits[uchar(c) & 15];
        }
        at = run.end;
    }
    copy(at, to);
    return out;
}

// ---- tables of fonts and colours

// ---- content

void Reader::beforeContent()
{
    if (m_pictures.alternatives[0] && !st().pictAlternative) showAlternative();
    enterTableDepth();
    if (!m_paragraphStarted) m_lineTabs = 0;
    // A note's mark is content too: the paragraph's number goes before it.
    startParagraph();
    flushNoteMark();
}

void Reader::endParagraph()
{
    if (st().dest == Dest::Note) m_notes.text += u'\n';
    if (st().dest != Dest::Body) return;
    beforeContent();
    const QTextBlockFormat f = paragraphFormat();
    const QTextCharFormat& mark = charFormat();  // may renew m_formats.id
    m_builder.paragraph(f, mark, m_formats.id);
    m_sections.pageBreakPending = m_sections.pageBreakFromSection = m_sections.sectionPagePending =
        false;
    m_sections.columnBreakPending = m_paragraphStarted = false;
    m_sections.drawings.clear();
}

}  // namespace rtf

#include "rtf/reader.h"

#include <algorithm>

#include <QTextDocument>

#include "rtf/hyperlink.h"
#include "rtf/page.h"

namespace rtf {

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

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
    if (m_alternatives[0] || m_alternatives[1]) showAlternative();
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
    m_extras.codePage = m_documentCodePage;
    m_extras.defaultFont = m_defaultFont;
    for (auto it = m_fonts.cbegin(); it != m_fonts.cend(); ++it)
        m_extras.fonts.insert(it.key(), KeptFont{it->name, it->codePage > 0 ? it->codePage : 0});
    m_extras.colors = QList<QColor>(m_colors.begin(), m_colors.end());
    // Only what kept groups need: a plain document saves as it would have without them.
    if (m_extras.listTable.isEmpty() && m_extras.listOverrideTable.isEmpty() &&
        m_extras.pageParts.isEmpty() && m_footnotes == 0 && m_fieldInstructions.isEmpty() &&
        !m_shapesKept && !m_fieldInstruction.size())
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
    if (closed.ownsNestedRow && !m_outerRows.empty()) {
        m_row = std::move(m_outerRows.back().row);
        m_cellMerge = m_outerRows.back().cellMerge;
        m_outerRows.pop_back();
    }
    if (m_stack.size() == 2) m_lastFormat = lastFormat();
    m_stack.pop_back();
    if (closed.ownsObject && m_object && !m_truncated) {
        // A cut-off group is not kept: written back, it would swallow what follows it.
        m_object->info.group = statingUc(keptGroup(closed.groupPos, m_tok.pos()), st().uc);
    }
    if (closed.dest == Dest::FontTable && (closed.ownsFont || st().dest != Dest::FontTable))
        commitFont();
    if (closed.ownsPict) insertPicture();
    if (closed.ownsObject) finishObject();
    if (closed.dest == Dest::Bookmark && st().dest == Dest::Body) {
        m_anchor = m_bookmark;
        m_anchor.removeIf(unwritable);  // written back, the name would be another
        m_anchor = m_anchor.trimmed();
    }
    if (closed.ownsFieldInst && !m_truncated) {
        // What a field without a result shows is the instruction's text in the font around it.
        m_fieldInstruction = keptGroupAsRead(closed);
        if (!m_fields.empty()) m_fields.back().group = m_fieldInstruction;
    }
    if (closed.ownsField && !m_fields.empty()) {
        finishField();
        m_fields.pop_back();
    }
    if (closed.ownsList) listGroupEnd(closed);
    if (closed.ownsNote) finishNote(closed);
    if (closed.ownsShapeText && m_shape && !m_truncated) {
        m_shape->text =
            m_bytes.sliced(closed.groupPos, m_tok.pos() - closed.groupPos).toByteArray();
        m_shape->textAt = closed.groupPos;
        m_shape->textUc = st().uc;
    }
    if (closed.ownsShape && m_shape) finishShape(closed);
    if (closed.ownsAlternative && closed.pictAlternative == 2) showAlternative();
    if (closed.ownsPart && !m_truncated && m_extras.pageParts.size() < 16)
        m_extras.pageParts.append(
            PagePart{m_partKind, keptGroupAsRead(closed, true), m_partSection});
    // The document ends where its group closes, as in other readers; what follows (another
    // document pasted after it, say) is not part of it.
    if (m_stack.size() == 1) m_afterRoot = true;
}

// ---- text

int Reader::currentCodePage() const
{
    if (st().dest == Dest::FontTable) return m_fontCodePage ? m_fontCodePage : m_documentCodePage;
    const auto it = m_fonts.constFind(st().chr.font);
    if (it != m_fonts.constEnd() && it->codePage) return it->codePage;
    return m_documentCodePage;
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
bool Reader::unwritable(QChar c)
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

void Reader::addText(const QString& text)
{
    State& s = st();
    switch (s.dest) {
    case Dest::Body: {
        if (s.chr.hidden || text.isEmpty()) return;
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
        const QTextCharFormat& format = charFormat();  // may renew m_formatId
        fieldShown();
        if (writable && m_anchor.isEmpty()) {
            m_builder.text(text, format, m_formatId);
            break;
        }
        QString clean = text;
        // A paragraph separator in text would split the paragraph; it stands for a line break.
        clean.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
        clean.removeIf(unfit);
        if (!m_anchor.isEmpty()) {
            // A bookmark names its first character.
            QTextCharFormat named = format;
            named.setAnchor(true);
            named.setAnchorNames({m_anchor});
            m_anchor.clear();
            m_builder.text(clean.left(1), named, freshFormatId());
            clean.remove(0, 1);
            if (clean.isEmpty()) break;
            m_builder.text(clean, charFormat(), m_formatId);
            break;
        }
        m_builder.text(clean, format, m_formatId);
        break;
    }
    case Dest::FontTable: appendUpTo(m_fontName, text, limits::kMaxFontNameLength); break;
    case Dest::ShapeName:
        if (m_shape) appendUpTo(m_shape->property, text.trimmed(), limits::kMaxFontNameLength);
        break;
    case Dest::Bookmark: appendUpTo(m_bookmark, text, limits::kMaxFontNameLength); break;
    case Dest::Note: appendUpTo(m_noteText, text, limits::kMaxNoteText); break;
    case Dest::LevelText: appendUpTo(m_level.text, text, limits::kMaxFontNameLength); break;
    case Dest::ListText:
        // In the format its text is in, which the group may set after its word.
        if (m_listText.isEmpty()) m_listTextFormat = charFormat();
        appendUpTo(m_listText, text, limits::kMaxFontNameLength);
        break;
    case Dest::PnText: {
        QString& t = m_pnAfter ? m_pn.after : m_pn.before;
        appendUpTo(t, text, limits::kMaxFontNameLength);
        break;
    }
    case Dest::FieldInst:
        // What cannot be written back is not read from the instruction written back either.
        if (!m_fields.empty()) {
            QString clean = text;
            clean.removeIf(unwritable);
            appendUpTo(m_fields.back().instruction, clean, limits::kMaxFieldInstruction);
        }
        break;
    case Dest::ObjClass:
        if (m_object) appendUpTo(m_object->className, text, limits::kMaxFontNameLength);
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
    case Dest::ObjData:
        if (!m_hexTarget) return;
        for (char c : bytes) {
            const int v = hexDigit(c);
            if (v < 0) continue;
            if (m_hexNibble < 0) {
                m_hexNibble = v;
            } else {
                *m_hexTarget += char(m_hexNibble * 16 + v);
                m_hexNibble = -1;
            }
        }
        return;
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

void Reader::takeBinary(bool hasParam, int param)
{
    const QByteArrayView data = m_tok.takeBinary(hasParam ? param : 0);
    if (m_object) m_objectBinary.push_back(BinaryRun{m_wordPos, m_tok.pos(), data});
    if (st().dest == Dest::Pict || st().dest == Dest::ObjData) {
        if (m_hexTarget) *m_hexTarget += data;
        m_hexNibble = -1;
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
        const auto it = m_fonts.constFind(font < 0 ? m_defaultFont : font);
        return it != m_fonts.constEnd() && it->codePage ? it->codePage : m_documentCodePage;
    };
    const int font = st().chr.font;
    if (font >= 0 && (font != m_defaultFont || fontCodePage(font) < 0))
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
    for (const BinaryRun& run : m_objectBinary) {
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

void Reader::commitFont()
{
    if (m_fontNumber < 0) return;
    QString name = m_fontName;
    // Written back, the name would be another font's: what cannot be written is not part of
    // it, and it is as long the next time it is read.
    name.removeIf(unwritable);
    name = name.left(limits::kMaxFontNameLength).trimmed();
    if (name.endsWith(u';')) name.chop(1);
    int codePage = m_fontCodePage;
    // Symbol fonts by their charset, or by their name when the table gives no charset.
    if (m_fontCharset == kSymbolCharset || (m_fontCharset < 0 && !m_fontCpg))
        if (const int symbol = symbolCodePage(name)) codePage = symbol;
    if (m_fonts.size() < limits::kMaxFonts || m_fonts.contains(m_fontNumber))
        m_fonts.insert(m_fontNumber, Font{name, codePage});
    m_fontNumber = -1;
    m_fontName.clear();
    m_fontCodePage = 0;
    m_fontCharset = -1;
    m_fontCpg = false;
    m_formatValid = false;
}

void Reader::commitColor()
{
    if (int(m_colors.size()) < limits::kMaxColors) {
        if (m_red < 0 && m_green < 0 && m_blue < 0)
            m_colors.push_back(QColor());
        else
            m_colors.push_back(QColor(qMax(m_red, 0), qMax(m_green, 0), qMax(m_blue, 0)));
    }
    m_red = m_green = m_blue = -1;
    m_formatValid = false;
}

// ---- content

// Content in a field's result shows the field whose result it is, not one nested in that
// result without a result of its own, which would then show nothing made up in its place.
void Reader::fieldShown()
{
    const int field = st().chr.field;
    if (field < 0) return;
    const auto owner = std::find_if(m_fields.rbegin(), m_fields.rend(),
                                    [&](const Field& f) { return f.result == field; });
    if (owner != m_fields.rend()) owner->shown = true;
}

void Reader::beforeContent()
{
    if (m_alternatives[0] && !st().pictAlternative) showAlternative();
    enterTableDepth();
    if (!m_paragraphStarted) m_lineTabs = 0;
    // A note's mark is content too: the paragraph's number goes before it.
    startParagraph();
    flushNoteMark();
}

// Moves the builder to the table depth the text is at. A paragraph whose content goes on in
// or out of a table leaves what it had so far as a block of its own, in its own format and
// with its number, if any; what goes on is not the list's paragraph (its number went before).
void Reader::enterTableDepth(int depth)
{
    if (depth < 0) depth = tableDepth();
    // So does an empty paragraph the text leaves in a cell.
    const bool leaves = depth != m_builder.depth() &&
                        (m_paragraphStarted || (depth < m_builder.depth() && m_builder.inCell()));
    if (leaves) m_builder.setBlockFormat(paragraphFormat());
    m_builder.enterDepth(depth, m_row);
    if (leaves) m_paraList = ParaList{};
}

// The document's last paragraph, which follows a table the text ended in, is none of the
// text's: empty, it has no number.
QTextBlockFormat Reader::lastFormat() const
{
    return m_builder.depth() > 0 ? blockFormat() : paragraphFormat(false);
}

// The format of the paragraph being read, as its end gives it; the document's last, which no
// \par ends, starts no section of its own.
QTextBlockFormat Reader::paragraphFormat(bool ended) const
{
    QTextBlockFormat f = blockFormat();
    if (m_paragraphStarted) listBlockFormat(f);
    if (ended && m_sections > 0 && f.hasProperty(SectionPageSizeProperty))
        f.setProperty(SectionIndexProperty, m_sections);
    return f;
}

void Reader::endParagraph()
{
    if (st().dest == Dest::Note) m_noteText += u'\n';
    if (st().dest != Dest::Body) return;
    beforeContent();
    const QTextBlockFormat f = paragraphFormat();
    const QTextCharFormat& mark = charFormat();  // may renew m_formatId
    m_builder.paragraph(f, mark, m_formatId);
    m_pageBreakPending = m_pageBreakFromSection = m_sectionPagePending = false;
    m_columnBreakPending = m_paragraphStarted = false;
    m_drawings.clear();
}

void Reader::insertPicture()
{
    m_hexTarget = nullptr;
    QTextDocument& doc = *m_cursor.document();
    // In an object a picture can only be its result (nothing else there reads one), wherever
    // the group around it stands: \result and \pict may even be words of the object's group.
    if (m_object) {
        ObjectState& o = *m_object;
        o.result = pictureFormat(m_pict, doc, &o.info.result, &m_pixelBudget);
        return;
    }
    if (st().dest == Dest::ShapeValue && m_shape) {
        m_shape->picture = pictureFormat(m_pict, doc, nullptr, &m_pixelBudget);
        m_pict = PictureData{};
        return;
    }
    if (st().dest != Dest::Body || st().chr.hidden) return;
    if (st().pictAlternative) {
        m_alternatives[st().pictAlternative - 1] =
            pictureFormat(m_pict, doc, nullptr, &m_pixelBudget);
        m_pict = PictureData{};
        return;
    }
    beforeContent();
    QTextImageFormat f = pictureFormat(m_pict, doc, nullptr, &m_pixelBudget);
    const CharState& c = st().chr;
    if (c.href >= 0 && c.href < m_hrefs.size()) {
        f.setAnchor(true);
        f.setAnchorHref(m_hrefs[c.href]);
    }
    // A field's result picture (INCLUDEPICTURE's) stays in its field.
    if (c.field >= 0 && c.field < m_fieldInstructions.size()) {
        f.setProperty(FieldInstructionProperty, m_fieldInstructions[c.field]);
        f.setProperty(FieldNumberProperty, c.field);
    }
    fieldShown();
    m_builder.image(f);
    m_pict = PictureData{};
}

void Reader::finishObject()
{
    if (!m_object) return;
    ObjectState o = std::move(*m_object);
    m_object.reset();
    m_objectBinary.clear();
    m_hexTarget = nullptr;
    o.info.className = o.className.trimmed().toUtf8();
    if (st().dest != Dest::Body) return;
    beforeContent();
    if (m_options.objectHandler) {
        m_options.objectHandler(m_builder.cursor(), o.info);
        return;
    }
    QTextImageFormat f = o.result;
    if (f.name().isEmpty()) {
        QSizeF twips(o.info.widthTwips, o.info.heightTwips);
        if (twips.width() <= 0 || twips.height() <= 0) twips = QSizeF(480, 480);
        f = placeholderFormat(twips, *m_cursor.document(), &o.info.result);
    }
    if (!o.info.group.isEmpty()) f.setProperty(ObjectGroupProperty, o.info.group);
    fieldShown();
    m_builder.image(f);
}

void Reader::startFieldResult()
{
    if (m_fields.empty()) return;
    m_fields.back().inResult = true;
    QString target = hyperlinkTarget(m_fields.back().instruction);
    target.removeIf(unwritable);  // written back, the link would be another
    if (target.isEmpty()) {
        // The result is the field's: its text carries the instruction, written back with it.
        // Its own instruction: a field nested before its result closed one of its own since.
        const QByteArray& instruction = m_fields.back().group;
        if (!instruction.isEmpty() && m_fieldInstructions.size() < limits::kMaxFields) {
            m_fieldInstructions.append(instruction);
            m_fields.back().result = int(m_fieldInstructions.size() - 1);
            st().chr.field = m_fields.back().result;
        }
        return;
    }
    m_hrefs.append(target);
    st().chr.href = int(m_hrefs.size() - 1);
}

}  // namespace rtf

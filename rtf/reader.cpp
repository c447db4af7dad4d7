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
    : tok_(bytes), bytes_(bytes), cursor_(cursor), options_(options), builder_(cursor)
{
}

void Reader::run(bool wholeDocument)
{
    wholeDocument_ = wholeDocument;
    stack_.reserve(64);
    stack_.push_back(State{});
    for (;;) {
        const Token t = tok_.next();
        if (t.type == Token::End) break;
        if (t.type != Token::Text && t.type != Token::Hex) flushBytes();
        if (t.type != Token::Hex) trailExpected_ = false;
        const bool star = starPending_;
        starPending_ = false;
        const bool first = atGroupStart_;
        atGroupStart_ = false;
        switch (t.type) {
        case Token::GroupStart:
            groupStart(t.pos);
            atGroupStart_ = true;
            break;
        case Token::GroupEnd: groupEnd(); break;
        case Token::Text: handleText(t.word); break;
        case Token::Hex: handleHex(t.param); break;
        case Token::Symbol:
            handleSymbol(t.param);
            atGroupStart_ = first && t.param == '*';
            break;
        case Token::Word:
            starPending_ = star;
            wordOpensGroup_ = first && overflowDepth_ == 0;
            wordPos_ = t.pos;
            handleWord(t.word, t.hasParam, t.param);
            starPending_ = false;
            break;
        case Token::End: break;
        }
        if (afterRoot_) break;
    }
    flushBytes();
    // A truncated file: close what is open so that pictures, objects and fields in
    // progress are kept.
    overflowDepth_ = 0;
    truncated_ = true;
    while (stack_.size() > 1 && !afterRoot_) groupEnd();
    if (alternatives_[0] || alternatives_[1]) showAlternative();
    if (stack_.size() > 1) lastFormat_ = blockFormat();
    applyPages(wholeDocument);
    builder_.finish(wholeDocument ? &lastFormat_ : nullptr);
    if (wholeDocument) keepExtras();
}

// What the document holds beyond its text goes with it (rtf/extras.h), with the tables its
// kept groups refer to.
void Reader::keepExtras()
{
    extras_.codePage = documentCodePage_;
    extras_.defaultFont = defaultFont_;
    for (auto it = fonts_.cbegin(); it != fonts_.cend(); ++it)
        extras_.fonts.insert(it.key(), KeptFont{it->name, it->codePage > 0 ? it->codePage : 0});
    extras_.colors = QList<QColor>(colors_.begin(), colors_.end());
    // Only what kept groups need: a plain document saves as it would have without them.
    if (extras_.listTable.isEmpty() && extras_.listOverrideTable.isEmpty()
        && extras_.pageParts.isEmpty() && footnotes_ == 0 && fieldInstructions_.isEmpty()
        && !shapesKept_ && !fieldInstruction_.size())
        extras_ = DocumentExtras{};
    setExtras(*cursor_.document(), extras_);
}

// ---- groups

void Reader::groupStart(qsizetype pos)
{
    skip_ = 0;
    if (int(stack_.size()) >= limits::MaxGroupStates) {
        ++overflowDepth_;
        return;
    }
    State s = stack_.back();
    s.ownsPict = s.ownsField = s.ownsObject = s.ownsFont = s.ownsNestedRow = false;
    s.ownsFieldInst = false;
    s.ownsList = 0;
    s.ownsNote = false;
    s.ownsPart = false;
    s.ownsShape = s.ownsShapeText = false;
    s.ownsAlternative = false;
    s.groupPos = pos;
    stack_.push_back(s);
}

void Reader::groupEnd()
{
    skip_ = 0;
    if (overflowDepth_ > 0) {
        --overflowDepth_;
        return;
    }
    if (stack_.size() <= 1) return;  // an unbalanced closing brace
    const State closed = stack_.back();
    if (closed.ownsObject && object_ && !truncated_) {
        // A cut-off group is not kept: written back, it would swallow what follows it.
        object_->info.group = keptGroup(closed.groupPos, tok_.pos());
    }
    if (closed.ownsNestedRow && !outerRows_.empty()) {
        row_ = std::move(outerRows_.back().row);
        cellMerge_ = outerRows_.back().cellMerge;
        outerRows_.pop_back();
    }
    if (stack_.size() == 2) lastFormat_ = blockFormat();  // the document's last paragraph
    stack_.pop_back();
    if (closed.dest == Dest::FontTable && (closed.ownsFont || st().dest != Dest::FontTable))
        commitFont();
    if (closed.ownsPict) insertPicture();
    if (closed.ownsObject) finishObject();
    if (closed.dest == Dest::Bookmark && st().dest == Dest::Body) anchor_ = bookmark_.trimmed();
    if (closed.ownsFieldInst && !truncated_) {
        fieldInstruction_ = bytes_.sliced(closed.groupPos, tok_.pos() - closed.groupPos).toByteArray();
        if (!fields_.empty()) fields_.back().group = fieldInstruction_;
    }
    if (closed.ownsField && !fields_.empty()) {
        finishField();
        fields_.pop_back();
    }
    if (closed.ownsList) listGroupEnd(closed);
    if (closed.ownsNote) finishNote(closed);
    if (closed.ownsShapeText && shape_ && !truncated_)
    {
        shape_->text = bytes_.sliced(closed.groupPos, tok_.pos() - closed.groupPos).toByteArray();
        shape_->textAt = closed.groupPos;
    }
    if (closed.ownsShape && shape_) finishShape(closed);
    if (closed.ownsAlternative && closed.pictAlternative == 2) showAlternative();
    if (closed.ownsPart && !truncated_ && extras_.pageParts.size() < 16)
        extras_.pageParts.append(PagePart{
            partKind_, bytes_.sliced(closed.groupPos, tok_.pos() - closed.groupPos).toByteArray(),
            partSection_});
    // The document ends where its group closes, as in other readers; what follows (another
    // document pasted after it, say) is not part of it.
    if (stack_.size() == 1) afterRoot_ = true;
}

// ---- text

int Reader::currentCodePage() const
{
    if (st().dest == Dest::FontTable) return fontCodePage_ ? fontCodePage_ : documentCodePage_;
    const auto it = fonts_.constFind(st().chr.font);
    if (it != fonts_.constEnd() && it->codePage) return it->codePage;
    return documentCodePage_;
}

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
    decoded_.resize(0);
    decoder_.decode(pendingCodePage_, pending_, decoded_);
    pending_.resize(0);
    addText(decoded_);
}

// Control characters (but tabs) are no text, and the document keeps U+FFFC, U+FDD0 and U+FDD1
// for objects and frames; none of them can be written back.
bool Reader::unwritable(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7F) return false;  // most text: one test a character
    return (u < 0x20 && u != u'\t') || u == 0x7F || u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1
           || u == QChar::ParagraphSeparator;
}

void Reader::addText(const QString& text)
{
    State& s = st();
    switch (s.dest) {
    case Dest::Body: {
        if (s.chr.hidden || text.isEmpty()) return;
        const auto unfit = unwritable;
        // Nothing to show starts no paragraph (and puts no list number before it).
        if (std::all_of(text.begin(), text.end(), [](QChar c) {
                return unwritable(c) && c != QChar::ParagraphSeparator;
            }))
            return;
        beforeContent();
        const QTextCharFormat& format = charFormat();  // may renew formatId_
        if (s.chr.field >= 0 && !fields_.empty()) fields_.back().shown = true;
        if (!anchor_.isEmpty()) {
            // A bookmark names its first character.
            QTextCharFormat named = format;
            named.setAnchor(true);
            named.setAnchorNames({anchor_});
            anchor_.clear();
            builder_.text(text.left(1), named, freshFormatId());
            if (text.size() > 1) addText(text.mid(1));
            break;
        }
        if (std::none_of(text.begin(), text.end(), unfit)) {
            builder_.text(text, format, formatId_);
            break;
        }
        QString clean = text;
        // A paragraph separator in text would split the paragraph; it stands for a line break.
        clean.replace(QChar::ParagraphSeparator, QChar::LineSeparator);
        clean.removeIf(unfit);
        builder_.text(clean, format, formatId_);
        break;
    }
    case Dest::FontTable:
        if (fontName_.size() < limits::MaxFontNameLength) fontName_ += text;
        break;
    case Dest::ShapeName:
        if (shape_ && shape_->property.size() < limits::MaxFontNameLength)
            shape_->property += text.trimmed();
        break;
    case Dest::Bookmark:
        if (bookmark_.size() < limits::MaxFontNameLength) bookmark_ += text;
        break;
    case Dest::Note:
        if (noteText_.size() < limits::MaxNoteText) noteText_ += text;
        break;
    case Dest::LevelText:
        if (level_.text.size() < limits::MaxFontNameLength) level_.text += text;
        break;
    case Dest::ListText:
        if (listText_.size() < limits::MaxFontNameLength) listText_ += text;
        break;
    case Dest::PnText: {
        QString& t = pnAfter_ ? pn_.after : pn_.before;
        if (t.size() < limits::MaxFontNameLength) t += text;
        break;
    }
    case Dest::FieldInst:
        if (!fields_.empty() && fields_.back().instruction.size() < limits::MaxFieldInstruction)
            fields_.back().instruction += text;
        break;
    case Dest::ObjClass:
        if (object_ && object_->className.size() < limits::MaxFontNameLength)
            object_->className += text;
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
            if (hexNibble_ < 0) {
                hexNibble_ = v;
            } else {
                *hexTarget_ += char(hexNibble_ * 16 + v);
                hexNibble_ = -1;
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
    if (lead) tok_.expectTrailByte();
}

void Reader::handleHex(int byte)
{
    if (skip_ > 0) {
        --skip_;
        return;
    }
    const char c = char(byte);
    switch (st().dest) {
    case Dest::Body:
        // A carriage return or line feed given as a byte breaks the line, as in other readers.
        if ((byte == 0x0d || byte == 0x0a) && !trailExpected_) {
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
    case Dest::ShapeName:
        addBytes(QByteArrayView(&c, 1));
        break;
    default:
        break;
    }
    // A lead byte's trail byte may be a raw `{`, `}` or `\\`.
    const int cp = currentCodePage();
    trailExpected_ = !trailExpected_ && isLeadByte(cp, uchar(byte));
    if (trailExpected_) tok_.expectTrailByte();
}

void Reader::handleSymbol(int c)
{
    // Fallback text is characters; a writer that gave none lets a control symbol follow.
    skip_ = 0;
    if (st().dest == Dest::Skip) return;
    switch (c) {
    case '\\': case '{': case '}': {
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

void Reader::takeBinary(bool hasParam, int param)
{
    const QByteArrayView data = tok_.takeBinary(hasParam ? param : 0);
    if (object_) objectBinary_.push_back(BinaryRun{wordPos_, tok_.pos(), data});
    if (st().dest == Dest::Pict || st().dest == Dest::ObjData) {
        if (hexTarget_) *hexTarget_ += data;
        hexNibble_ = -1;
    }
}

// The object group from `from` to `to` as it is kept for writing back. Zero bytes have no
// place in RTF, and the clipboard and other readers may take it as a C string: a stray one
// becomes a space (which, like it, ends a control word; an object's text is not shown), and
// \bin data becomes the hexadecimal that means the same. Other groups stay as read.
QByteArray Reader::keptGroup(qsizetype from, qsizetype to) const
{
    const QByteArrayView group = bytes_.sliced(from, to - from);
    if (!group.contains('\0')) return group.toByteArray();
    static const char digits[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(group.size() * 2);
    const auto copy = [&](qsizetype begin, qsizetype end) {
        for (const char c : bytes_.sliced(begin, end - begin))
            out += c == '\0' ? ' ' : c;
    };
    qsizetype at = from;
    for (const BinaryRun& run : objectBinary_) {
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
    if (fontNumber_ < 0) return;
    QString name = fontName_.trimmed();
    if (name.endsWith(u';')) name.chop(1);
    int codePage = fontCodePage_;
    // Symbol fonts by their charset, or by their name when the table gives no charset.
    if (fontCharset_ == SymbolCharset || (fontCharset_ < 0 && !fontCpg_))
        if (const int symbol = symbolCodePage(name)) codePage = symbol;
    if (fonts_.size() < limits::MaxFonts || fonts_.contains(fontNumber_))
        fonts_.insert(fontNumber_, Font{name, codePage});
    fontNumber_ = -1;
    fontName_.clear();
    fontCodePage_ = 0;
    fontCharset_ = -1;
    fontCpg_ = false;
    formatValid_ = false;
}

void Reader::commitColor()
{
    if (int(colors_.size()) < limits::MaxColors) {
        if (red_ < 0 && green_ < 0 && blue_ < 0)
            colors_.push_back(QColor());
        else
            colors_.push_back(QColor(qMax(red_, 0), qMax(green_, 0), qMax(blue_, 0)));
    }
    red_ = green_ = blue_ = -1;
    formatValid_ = false;
}

// ---- content

void Reader::beforeContent()
{
    if (alternatives_[0] && !st().pictAlternative) showAlternative();
    flushNoteMark();
    builder_.enterDepth(tableDepth(), row_);
    startParagraph();
}

void Reader::endParagraph()
{
    if (st().dest == Dest::Note) noteText_ += u'\n';
    if (st().dest != Dest::Body) return;
    beforeContent();
    QTextBlockFormat f = blockFormat();
    listBlockFormat(f);
    if (sections_ > 0 && f.hasProperty(SectionPageSizeProperty)) f.setProperty(SectionIndexProperty, sections_);
    const QTextCharFormat& mark = charFormat();  // may renew formatId_
    builder_.paragraph(f, mark, formatId_);
    pageBreakPending_ = pageBreakFromSection_ = sectionPagePending_ = false;
    paragraphStarted_ = false;
}

void Reader::insertPicture()
{
    hexTarget_ = nullptr;
    QTextDocument& doc = *cursor_.document();
    // In an object a picture can only be its result (nothing else there reads one), wherever
    // the group around it stands: \result and \pict may even be words of the object's group.
    if (object_) {
        ObjectState& o = *object_;
        o.result = pictureFormat(pict_, doc, &o.info.result, &pixelBudget_);
        return;
    }
    if (st().dest == Dest::ShapeValue && shape_) {
        shape_->picture = pictureFormat(pict_, doc, nullptr, &pixelBudget_);
        pict_ = PictureData{};
        return;
    }
    if (st().dest != Dest::Body || st().chr.hidden) return;
    if (st().pictAlternative) {
        alternatives_[st().pictAlternative - 1] = pictureFormat(pict_, doc, nullptr, &pixelBudget_);
        pict_ = PictureData{};
        return;
    }
    beforeContent();
    QTextImageFormat f = pictureFormat(pict_, doc, nullptr, &pixelBudget_);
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
    if (!object_) return;
    ObjectState o = std::move(*object_);
    object_.reset();
    objectBinary_.clear();
    hexTarget_ = nullptr;
    o.info.className = o.className.trimmed().toUtf8();
    if (st().dest != Dest::Body) return;
    beforeContent();
    if (options_.objectHandler) {
        options_.objectHandler(builder_.cursor(), o.info);
        return;
    }
    QTextImageFormat f = o.result;
    if (f.name().isEmpty()) {
        QSizeF twips(o.info.widthTwips, o.info.heightTwips);
        if (twips.width() <= 0 || twips.height() <= 0) twips = QSizeF(480, 480);
        f = placeholderFormat(twips, *cursor_.document(), &o.info.result);
    }
    if (!o.info.group.isEmpty()) f.setProperty(ObjectGroupProperty, o.info.group);
    builder_.image(f);
}

void Reader::startFieldResult()
{
    if (fields_.empty()) return;
    const QString target = hyperlinkTarget(fields_.back().instruction);
    if (target.isEmpty()) {
        // The result is the field's: its text carries the instruction, written back with it.
        // Its own instruction: a field nested before its result closed one of its own since.
        const QByteArray& instruction = fields_.back().group;
        if (!instruction.isEmpty() && fieldInstructions_.size() < limits::MaxFields) {
            fieldInstructions_.append(instruction);
            fields_.back().result = int(fieldInstructions_.size() - 1);
            st().chr.field = fields_.back().result;
        }
        return;
    }
    hrefs_.append(target);
    st().chr.href = int(hrefs_.size() - 1);
}

}  // namespace rtf

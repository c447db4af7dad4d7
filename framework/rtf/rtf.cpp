// Minimal first version: plain text in and out.
#include "framework/rtf/rtf.h"

#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocumentFragment>

namespace rtf {

// Compares the first five bytes exactly, so leading white space or a byte-order mark makes the
// answer false.
bool isRtf(const QByteArray& bytes) { return bytes.startsWith("{\\rtf"); }

// Makes a single pass in which braces, raw line breaks and control words are consumed and the
// remaining bytes become text. For example {\rtf1 a\par b} gives "a", a newline and "b".
static QString plainOf(const QByteArray& bytes)
{
    QString out;
    int depth = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        char c = bytes[i];
        if (c == '{') { ++depth; continue; }
        if (c == '}') { --depth; continue; }
        if (c == '\r' || c == '\n') continue;
        if (c == '\\') {
            // The escaped byte is consumed here, so \{ yields a literal brace and does not count
            // as the start of a group.
            if (i + 1 < bytes.size() && !isalpha(uchar(bytes[i + 1]))) {
                out += QChar(uchar(bytes[++i]));
                continue;
            }
            qsizetype j = i + 1;
            while (j < bytes.size() && isalpha(uchar(bytes[j]))) ++j;
            QByteArray word = bytes.mid(i + 1, j - i - 1);
            while (j < bytes.size() && (isdigit(uchar(bytes[j])) || bytes[j] == '-')) ++j;
            // One space after a control word is its delimiter, not text; a second space would be
            // kept.
            if (j < bytes.size() && bytes[j] == ' ') ++j;
            if (word == "par") out += '\n';
            else if (word == "tab") out += '\t';
            // j already stands on the first unread byte, and the loop's ++i brings i back to it.
            i = j - 1;
            continue;
        }
        out += QChar(uchar(c));
    }
    return out;
}

// The document is emptied before the bytes are checked, so it is also empty after a false return.
bool read(const QByteArray& bytes, QTextDocument& doc, const ReadOptions& options, QString* error)
{
    doc.clear();
    QTextCursor cursor(&doc);
    return insert(bytes, cursor, options, error);
}

// The check comes before the cursor is touched, so a refusal changes no text. A null error pointer
// is allowed.
bool insert(const QByteArray& bytes, QTextCursor& cursor, const ReadOptions&, QString* error)
{
    if (!isRtf(bytes)) {
        if (error) *error = QStringLiteral("The data is not RTF: it does not start with {\\rtf.");
        return false;
    }
    cursor.insertText(plainOf(bytes));
    return true;
}

QByteArray write(const QTextDocument& doc, const WriteOptions& options)
{
    // characterCount includes the final paragraph separator, so the last valid cursor position is
    // one less; an empty document gives the range 0 to 0.
    return write(doc, 0, doc.characterCount() - 1, options);
}

QByteArray write(const QTextDocument& doc, int from, int to, const WriteOptions&)
{
    // QTextCursor needs a non-const document, but here it only selects and reads.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    const QString text = c.selection().toPlainText();
    QByteArray out = "{\\rtf1\\ansi\\uc1 ";
    for (QChar ch : text) {
        ushort u = ch.unicode();
        if (u == '\n') out += "\\par\n";
        else if (u == '\t') out += "\\tab ";
        else if (u == '\\' || u == '{' || u == '}') { out += '\\'; out += char(u); }
        else if (u < 0x80) out += char(u);
        else out += "\\u" + QByteArray::number(short(u)) + "?";
    }
    out += "}";
    return out;
}

QString decodePlainText(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end count as an error too. One error sends the
    // whole input, not just the bad part, to the byte-by-byte path below.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    if (!utf8.hasError()) return s;
    QStringDecoder cp(QStringDecoder::System);
    QString out;
    out.reserve(bytes.size());
    static const char16_t high[32] = {0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
        0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018,
        0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153,
        0xFFFD, 0x017E, 0x0178};
    for (char c : bytes) {
        uchar b = uchar(c);
        // Byte 0x80 takes entry 0 and 0x9F entry 31; other bytes keep their value as the code
        // point, so 0xE9 becomes U+00E9.
        out += (b >= 0x80 && b < 0xA0) ? QChar(high[b - 0x80]) : QChar(b);
    }
    return out;
}

}  // namespace rtf

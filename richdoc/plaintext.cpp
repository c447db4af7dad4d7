/*
 * Decides whether a document would survive as plain text and turns it into the bytes of a text
 * file. Both the check for characters an encoding cannot hold and the encoding itself go through
 * walkText(), so they see the same characters and line ends. The table of Windows-1252 bytes is
 * built on first use and shared by both.
 */
#include "richdoc/plaintext.h"

#include <QHash>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include "richedit/textfile.h"
#include "rtf/codepage.h"

namespace richdoc {
namespace {
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// Windows-1252's byte of each character it holds; the reverse of rtf::cp1252Char.
const QHash<char16_t, char>& cp1252Bytes()
{
    static const QHash<char16_t, char> bytes = [] {
        QHash<char16_t, char> table;
        // The counter is an int because a uchar would wrap from 255 to 0 and the loop would not
        // end.
        for (int b = 0; b < 256; ++b) table.insert(rtf::cp1252Char(uchar(b)).unicode(), char(b));
        return table;
    }();
    return bytes;
}

// Each paragraph's text, with line breaks and pictures and objects as the text file has them:
// `visit` gets every character that goes into the file and `lineEnd` every line end.
template <typename Char, typename LineEnd>
void walkText(const QTextDocument& doc, const QByteArray& usual, Char&& visit, LineEnd&& lineEnd)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        for (const QChar ch : text) {
            if (ch == QChar::LineSeparator)
                lineEnd(usual);
            else if (ch != QChar::ObjectReplacementCharacter)
                visit(ch);
        }
        // The last paragraph gets no line end: three paragraphs give two.
        if (block.next().isValid()) lineEnd(richedit::lineEndAfter(block, usual));
    }
}
}  // namespace

// An empty first paragraph has no fragment to take a character format from; the block's own
// character format stands in.
PlainFormats plainFormatsOf(const QTextDocument& doc)
{
    const QTextBlock first = doc.begin();
    const auto fragment = first.begin();
    return {fragment.atEnd() ? first.charFormat() : fragment.fragment().charFormat(),
            first.blockFormat()};
}

bool holdsOnlyPlainText(const QTextDocument& doc, const PlainFormats& plain)
{
    if (!doc.rootFrame()->childFrames().isEmpty()) return false;  // tables and frames
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // A block's length counts its separator, so an empty paragraph has length 1.
        if (block.textList()) return false;
        // An empty paragraph's format shows nothing (the RTF reader marks the last one).
        if (block.length() > 1 && block.blockFormat() != plain.paragraph) return false;
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat() != plain.character) return false;
    }
    return true;
}

QChar firstUnencodable(const QTextDocument& doc, PlainTextForm::Encoding encoding)
{
    QChar found;
    if (encoding == PlainTextForm::Utf8) return found;
    const QHash<char16_t, char>& bytes = cp1252Bytes();
    walkText(
        doc, {},
        [&](QChar ch) {
            // Keeps the first one found; the walk still goes on to the end.
            if (found.isNull() && !bytes.contains(ch.unicode())) found = ch;
        },
        [](const QByteArray&) {});
    return found;
}

QByteArray encodePlainText(const QTextDocument& doc, const PlainTextForm& form)
{
    QByteArray out;
    if (form.encoding == PlainTextForm::Utf8) {
        if (form.byteOrderMark) out += kUtf8Bom;
        // Characters are gathered and converted a line at a time: one outside the basic plane
        // arrives as two surrogates, and neither could be turned into UTF-8 alone.
        QString line;
        walkText(
            doc, form.lineEnd, [&](QChar ch) { line += ch; },
            [&](const QByteArray& end) {
                out += line.toUtf8();
                out += end;
                line.clear();
            });
        // No line end follows the last paragraph, so its text is still waiting here.
        out += line.toUtf8();
        return out;
    }
    const QHash<char16_t, char>& bytes = cp1252Bytes();
    walkText(
        doc, form.lineEnd, [&](QChar ch) { out += bytes.value(ch.unicode(), '?'); },
        [&](const QByteArray& end) { out += end; });
    return out;
}

}  // namespace richdoc

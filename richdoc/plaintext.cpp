#include "richdoc/plaintext.h"

#include <QHash>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>

#include "rtf/codepage.h"

namespace richdoc {
namespace {
constexpr char kUtf8Bom[] = "\xEF\xBB\xBF";

// Windows-1252's byte of each character it holds; the reverse of rtf::cp1252Char.
const QHash<char16_t, char>& cp1252Bytes()
{
    static const QHash<char16_t, char> bytes = [] {
        QHash<char16_t, char> table;
        for (int b = 0; b < 256; ++b) table.insert(rtf::cp1252Char(uchar(b)).unicode(), char(b));
        return table;
    }();
    return bytes;
}

// Each paragraph's text, with line breaks and pictures and objects as the text file has them:
// `visit` gets every character that goes into the file and is told where each line ends.
template <typename Char, typename LineEnd>
void walkText(const QTextDocument& doc, Char&& visit, LineEnd&& lineEnd)
{
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        if (block != doc.begin()) lineEnd();
        const QString text = block.text();
        for (const QChar ch : text) {
            if (ch == QChar::LineSeparator)
                lineEnd();
            else if (ch != QChar::ObjectReplacementCharacter)
                visit(ch);
        }
    }
}
}  // namespace

PlainTextForm plainTextFormOf(const QByteArray& bytes)
{
    PlainTextForm form;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);  // decodes only when made a string
    form.encoding = utf8.hasError() ? PlainTextForm::Windows1252 : PlainTextForm::Utf8;
    form.byteOrderMark = form.encoding == PlainTextForm::Utf8 && bytes.startsWith(kUtf8Bom);
    const qsizetype end = bytes.indexOf('\n'), cr = bytes.indexOf('\r');
    if (cr >= 0 && (end < 0 || cr < end))
        form.lineEnd = cr + 1 < bytes.size() && bytes[cr + 1] == '\n' ? "\r\n" : "\r";
    return form;
}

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
        doc,
        [&](QChar ch) {
            if (found.isNull() && !bytes.contains(ch.unicode())) found = ch;
        },
        [] {});
    return found;
}

QByteArray encodePlainText(const QTextDocument& doc, const PlainTextForm& form)
{
    QByteArray out;
    if (form.encoding == PlainTextForm::Utf8) {
        QString text;
        walkText(
            doc, [&](QChar ch) { text += ch; }, [&] { text += QChar::LineSeparator; });
        if (form.byteOrderMark) out += kUtf8Bom;
        const QByteArray lines = text.toUtf8();
        // U+2028 stood for the line end: three bytes in UTF-8.
        out += QByteArray(lines).replace("\xE2\x80\xA8", form.lineEnd);
        return out;
    }
    const QHash<char16_t, char>& bytes = cp1252Bytes();
    walkText(
        doc, [&](QChar ch) { out += bytes.value(ch.unicode(), '?'); },
        [&] { out += form.lineEnd; });
    return out;
}

}  // namespace richdoc

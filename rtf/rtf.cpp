// The codec's entry points.
#include "rtf/rtf.h"

#include <algorithm>

#include <QCoreApplication>
#include <QStringDecoder>
#include <QTextDocumentFragment>

#include "rtf/codepage.h"
#include "rtf/limits.h"
#include "rtf/reader.h"
#include "rtf/spacing.h"
#include "rtf/tokenizer.h"
#include "rtf/writer.h"

namespace rtf {

bool isRtf(const QByteArray& bytes) { return bytes.startsWith("{\\rtf"); }

namespace {

bool check(const QByteArray& bytes, QString* error)
{
    if (isRtf(bytes)) return true;
    if (error)
        *error = QCoreApplication::translate(
            "rtf", "The data is not RTF: it does not start with \"{\\rtf\".");
    return false;
}

// The control words that end a paragraph (\par, \sect, \page, \cell, \nestcell), counted without
// reading the document; skipped destinations count too, so this is at least the number of
// paragraphs that reading makes.
qsizetype paragraphEnds(QByteArrayView bytes)
{
    const auto isWord = [](QByteArrayView rest, QByteArrayView word) {
        return rest.startsWith(word) &&
               (rest.size() == word.size() || !isLetter(rest[word.size()]));
    };
    qsizetype count = 0;
    for (qsizetype at = bytes.indexOf('\\'); at >= 0 && at + 1 < bytes.size();
         at = bytes.indexOf('\\', at + 1)) {
        const QByteArrayView rest = bytes.sliced(at + 1);
        switch (rest[0]) {  // most words are none of these: one look decides
        case 'p': count += isWord(rest, "par") || isWord(rest, "page"); break;
        case 's': count += isWord(rest, "sect"); break;
        case 'c': count += isWord(rest, "cell"); break;
        case 'n': count += isWord(rest, "nestcell"); break;
        default: break;
        }
    }
    return count;
}

// Qt's document spends time and memory on every paragraph; a file of more than the editor
// can hold is refused before anything is built.
bool checkSize(const QByteArray& bytes, QString* error)
{
    if (paragraphEnds(bytes) <= limits::kMaxParagraphs) return true;
    if (error)
        *error = QStringLiteral("The document has more than %L1 paragraphs, the most that the "
                                "editor can hold.")
                     .arg(limits::kMaxParagraphs);
    return false;
}

}  // namespace

bool read(const QByteArray& bytes, QTextDocument& doc, const ReadOptions& options, QString* error)
{
    if (!check(bytes, error) || !checkSize(bytes, error)) return false;
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    doc.clear();
    QTextCursor cursor(&doc);
    // Inside an edit block the cursor does not lay out each paragraph after each insertion.
    cursor.beginEditBlock();
    Reader(bytes, cursor, options).run(true);
    cursor.endEditBlock();
    // After the edit block: inside it, a table's cells do not yet tell one from another.
    applyContextualSpace(doc);
    doc.setUndoRedoEnabled(undo);
    doc.setModified(false);
    return true;
}

bool insert(const QByteArray& bytes, QTextCursor& cursor, const ReadOptions& options,
            QString* error)
{
    if (!check(bytes, error) || !checkSize(bytes, error)) return false;
    cursor.beginEditBlock();
    if (cursor.hasSelection()) cursor.removeSelectedText();
    const int from = cursor.position();
    Reader(bytes, cursor, options).run(false);
    cursor.endEditBlock();
    if (QTextDocument* doc = cursor.document()) {  // one step to undo with the text
        cursor.joinPreviousEditBlock();
        applyContextualSpace(*doc, from, cursor.position());
        cursor.endEditBlock();
    }
    return true;
}

QByteArray write(const QTextDocument& doc, const WriteOptions& options)
{
    return Writer(doc, doc, options).run();
}

QByteArray write(const QTextDocument& doc, int from, int to, const WriteOptions& options)
{
    const int last = doc.characterCount() - 1;
    from = qBound(0, from, last);
    to = qBound(0, to, last);
    if (from > to) std::swap(from, to);
    if (from == 0 && to == last) return write(doc, options);
    QTextCursor range(const_cast<QTextDocument*>(&doc));
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    QTextDocument part;
    part.setDefaultFont(doc.defaultFont());
    QTextCursor(&part).insertFragment(range.selection());
    return Writer(part, doc, options).run();
}

namespace {
// The characters of a text file's bytes, and whether they are Windows-1252's.
QString decodeBytes(const QByteArray& bytes, bool* windows1252)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    *windows1252 = utf8.hasError();
    if (!*windows1252) return text;
    text.clear();
    text.reserve(bytes.size());
    for (char b : bytes) text += cp1252Char(uchar(b));
    return text;
}

// The five bytes Windows-1252 leaves undefined (read as the C1 controls of the same number).
bool hasUndefinedWindows1252Byte(const QByteArray& bytes)
{
    for (char b : bytes)
        if (b == '\x81' || b == '\x8D' || b == '\x8F' || b == '\x90' || b == '\x9D') return true;
    return false;
}

// Characters Qt's document takes for paragraph and line breaks, objects and frames: read from a
// file, they would come back as something else.
bool isEditorCharacter(QChar ch)
{
    const char16_t u = ch.unicode();
    return u == 0x2028 || u == 0x2029 || u == 0xFFFC || u == 0xFDD0 || u == 0xFDD1;
}
}  // namespace

PlainText readPlainText(const QByteArray& bytes)
{
    PlainText plain;
    bool windows1252 = false;
    QString text = decodeBytes(bytes, &windows1252);
    plain.form.encoding = windows1252 ? PlainTextForm::Windows1252 : PlainTextForm::Utf8;
    plain.form.byteOrderMark = !windows1252 && bytes.startsWith("\xEF\xBB\xBF");

    QStringList notText;
    if (bytes.contains('\0')) notText << QCoreApplication::translate("rtf", "NUL bytes");
    if (windows1252 && hasUndefinedWindows1252Byte(bytes))
        notText << QCoreApplication::translate("rtf",
                                               "bytes that are neither UTF-8 nor Windows-1252");
    if (std::any_of(text.cbegin(), text.cend(), isEditorCharacter))
        notText << QCoreApplication::translate("rtf", "characters the editor keeps for itself");
    const QString last = notText.isEmpty() ? QString() : notText.takeLast();
    plain.notText = notText.isEmpty() ? last
                                      : QCoreApplication::translate("rtf", "%1 and %2")
                                            .arg(notText.join(QLatin1String(", ")), last);

    // One look for the common case, a text without carriage returns: its line ends are all
    // "\n" already.
    if (!text.contains(u'\r')) {
        plain.text = std::move(text);
        return plain;
    }
    QString& out = plain.text;
    out.reserve(text.size());
    bool first = true;
    int paragraph = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar ch = text[i];
        QByteArray end;
        if (ch == u'\r') {
            const bool crlf = i + 1 < size && text[i + 1] == u'\n';
            end = crlf ? "\r\n" : "\r";
            i += crlf;
        } else if (ch == u'\n') {
            end = "\n";
        } else {
            out += ch;
            // Qt's document breaks paragraphs there too, so the numbers must count it.
            paragraph += ch == QChar::ParagraphSeparator;
            continue;
        }
        out += u'\n';
        if (first)
            plain.form.lineEnd = end;
        else if (end != plain.form.lineEnd)
            plain.otherLineEnds.append({paragraph, end});
        first = false;
        ++paragraph;
    }
    return plain;
}

QString decodePlainText(const QByteArray& bytes)
{
    bool windows1252 = false;
    return decodeBytes(bytes, &windows1252);
}

}  // namespace rtf

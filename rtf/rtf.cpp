// The codec's entry points.
#include "rtf/rtf.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <QTextDocumentFragment>

#include "rtf/codepage.h"
#include "rtf/limits.h"
#include "rtf/reader.h"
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
    const auto isLetter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    const auto isWord = [&](QByteArrayView rest, QByteArrayView word) {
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
    Reader(bytes, cursor, options).run(false);
    cursor.endEditBlock();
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

QString decodePlainText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError()) return text;
    text.clear();
    text.reserve(bytes.size());
    for (char b : bytes) text += cp1252Char(uchar(b));
    return text;
}

}  // namespace rtf

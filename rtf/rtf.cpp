// The codec's entry points.
#include "rtf/rtf.h"

#include <QStringDecoder>
#include <QTextDocumentFragment>

#include "rtf/codepage.h"
#include "rtf/reader.h"
#include "rtf/writer.h"

namespace rtf {

bool isRtf(const QByteArray& bytes) { return bytes.startsWith("{\\rtf"); }

namespace {

bool check(const QByteArray& bytes, QString* error)
{
    if (isRtf(bytes)) return true;
    if (error) *error = QStringLiteral("The data is not RTF: it does not start with \"{\\rtf\".");
    return false;
}

}  // namespace

bool read(const QByteArray& bytes, QTextDocument& doc, const ReadOptions& options, QString* error)
{
    if (!check(bytes, error)) return false;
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
    if (!check(bytes, error)) return false;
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

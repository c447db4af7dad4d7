// Reading and writing RTF documents to and from a QTextDocument. No widgets: Qt Gui only.
#pragma once

#include <functional>

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>

#include "rtf/properties.h"

namespace rtf {

// True for text that the reader made rather than read (a list's number, a note's mark):
// shown and printed, but not the document's text for the byte filters.
inline bool isGeneratedText(const QTextCharFormat& f)
{
    return f.boolProperty(ListMarkerProperty) || f.hasProperty(NoteGroupProperty) ||
           f.boolProperty(FieldMadeProperty);
}

// One \object group as the reader found it. Of the group only these are read; nothing else in
// it acts on the document or the text around it, since the group is written back as it was.
struct ObjectInfo {
    QByteArray group;                     // the whole {\object ...} group, braces included
    bool linked = false;                  // \objlink (else embedded)
    QByteArray className;                 // text of the \objclass destination
    QByteArray data;                      // \objdata, decoded from hexadecimal
    int widthTwips = 0, heightTwips = 0;  // \objw, \objh
    QImage result;                        // the \result picture; null when there is none
};

// Called for every \object group, with the cursor where it stands in the text. The default
// (an empty handler) inserts the result picture, or a placeholder of the object's size, and
// keeps the group in ObjectGroupProperty so that writing gives it back unchanged.
using ObjectHandler = std::function<void(QTextCursor&, const ObjectInfo&)>;

// Called by the writer for every image format; returns the RTF to write in its place
// (an \object group, say), or an empty array to let the writer handle it.
using ObjectWriter = std::function<QByteArray(const QTextCharFormat&)>;

struct ReadOptions {
    ObjectHandler objectHandler;
};
struct WriteOptions {
    ObjectWriter objectWriter;
};

// True when the bytes start with "{\rtf".
bool isRtf(const QByteArray& bytes);

// Replaces the content of `doc` with the RTF in `bytes`. Malformed input (truncated,
// unbalanced) loads what it holds; false, with a reason in `error`, only when the bytes are
// not RTF at all or hold more paragraphs than limits::kMaxParagraphs (then `doc` is unchanged).
bool read(const QByteArray& bytes, QTextDocument& doc, const ReadOptions& options = {},
          QString* error = nullptr);

// Inserts the RTF in `bytes` at the cursor (for paste); same rules as read().
bool insert(const QByteArray& bytes, QTextCursor& cursor, const ReadOptions& options = {},
            QString* error = nullptr);

// The whole document, or the characters from `from` to `to`, as RTF 1.x.
QByteArray write(const QTextDocument& doc, const WriteOptions& options = {});
QByteArray write(const QTextDocument& doc, int from, int to, const WriteOptions& options = {});

// Text of a file that is not RTF: UTF-8 when it is valid UTF-8, else Windows-1252.
QString decodePlainText(const QByteArray& bytes);

}  // namespace rtf

// Reading and writing RTF documents to and from a QTextDocument. No widgets: Qt Gui only.
#pragma once

#include <functional>
#include <utility>

#include <QByteArray>
#include <QImage>
#include <QList>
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

// How a text file is written: its encoding, byte order mark and line end.
struct PlainTextForm {
    enum Encoding { Utf8, Windows1252 };
    Encoding encoding = Utf8;
    bool byteOrderMark = false;  // UTF-8 only
    QByteArray lineEnd = "\n";   // the first in the file ("\n" when there is none)
    bool operator==(const PlainTextForm&) const = default;
};

// A file that is not RTF, read as text in one pass: UTF-8 when its bytes are valid UTF-8 (a
// byte order mark dropped), else Windows-1252, which gives every byte a character of its own.
struct PlainText {
    QString text;  // each "\r\n", "\r" and "\n" of the file made "\n", the paragraph break
    PlainTextForm form;
    // The paragraphs (by number, from 0) that ended with another line end than form.lineEnd,
    // and theirs: a file of mixed line ends is written back as it was.
    QList<std::pair<int, QByteArray>> otherLineEnds;
    // What the file holds that text does not, so that saving it would change it: "NUL bytes",
    // "bytes that are neither UTF-8 nor Windows-1252" or "characters the editor keeps for
    // itself", in a list ("A, B and C"); empty for a text file.
    QString notText;
};
PlainText readPlainText(const QByteArray& bytes);

// Only the characters of readPlainText, with the file's line ends as they are.
QString decodePlainText(const QByteArray& bytes);

}  // namespace rtf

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

namespace rtf {

// Properties that the reader sets on character (image) formats and that the writer understands.
enum Property : int {
    // QByteArray: an {\object ...} group as read (stray NUL bytes and \bin data rewritten
    // as their RTF equivalents), written back unchanged.
    ObjectGroupProperty = QTextFormat::UserProperty + 0x100,
    // QByteArray: a picture's original bytes, for formats that are kept but not shown natively.
    PictureDataProperty,
    // QString: the picture's RTF type word with its parameter, if any ("pngblip", "jpegblip",
    // "wmetafile8", "emfblip", ...).
    PictureTypeProperty,
    // QSizeF: the picture's goal size in twips.
    PictureGoalSizeProperty,
    // QSize: the picture's \picw and \pich as read, kept with PictureDataProperty.
    PictureNaturalSizeProperty,
    // bool, on a character format: the text is a paragraph's list number or bullet, made by
    // the reader from the list table; it is not part of the paragraph's text.
    ListMarkerProperty,
    // int, on a block format: the paragraph's \ls and \ilvl.
    ListOverrideProperty,
    ListLevelProperty,
    // QByteArray, on a note's mark: the whole {\footnote ...} group as read, written back
    // after the mark; QString: the note's text, for showing and printing it.
    NoteGroupProperty,
    NoteTextProperty,
    // QByteArray, on a field's result: the {\*\fldinst ...} group as read; the writer puts
    // the result back in a field with it. Results the reader made (a date, a check box, the
    // instruction's text where the file gives none) also have FieldMadeProperty.
    FieldInstructionProperty,
    FieldMadeProperty,
    // QByteArray, on a picture's format or a text box's frame: the {\shp ...} group as read,
    // written back in its place.
    ShapeGroupProperty,
    // int, on a text box's frame: where in ShapeGroupProperty its {\shptxt ...} goes back.
    ShapeTextOffsetProperty,
    // int, on the block format of a section's first paragraph: the section's number, from 1
    // (the document's first section has none), for its headers and footers.
    SectionIndexProperty,
    // bool, on a note's mark: the note is an endnote (\ftnalt), printed after the body.
    NoteEndProperty,
    // int, on a note's mark: the note's number. Two notes alike would otherwise have one
    // format, and their marks side by side one fragment, one mark (written back, one note).
    NoteNumberProperty,
    // int, on a field's result: which of the file's fields it is (a made result's below 0).
    // Two fields alike side by side would otherwise have one format, their results one
    // fragment, written back as one field.
    FieldNumberProperty,
    // int, on a character format: the text's language as the file gives it (\lang, a Windows
    // language id; rtf/language.h names them). bool: the text is not to be proofed (\noproof).
    LanguageProperty,
    NoProofProperty,
    // int, on a character format: a double (2) or word (4) underline, which Qt draws single;
    // 0 or absent: none of these.
    UnderlineKindProperty,
    // int, on a list format made in the editor: the number its items start from.
    ListStartProperty,
};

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

// A document's file as plain text: the form a text file was read in (its encoding, byte order
// mark and line end), what of a document plain text cannot hold, and the document's text
// written back in that form.
#pragma once

#include <QByteArray>
#include <QChar>
#include <QTextBlockFormat>
#include <QTextCharFormat>

class QTextDocument;

namespace richdoc {

struct PlainTextForm {
    enum Encoding { Utf8, Windows1252 };
    Encoding encoding = Utf8;
    bool byteOrderMark = false;  // UTF-8 only
    QByteArray lineEnd = "\n";
    bool operator==(const PlainTextForm&) const = default;
};

// How `bytes`, a file that is not RTF, is written, as richedit::loadPlainText reads it: UTF-8
// when the bytes are valid UTF-8, else Windows-1252; the line end is the first one in the
// bytes ("\n" when there is none).
PlainTextForm plainTextFormOf(const QByteArray& bytes);

// The formats a text has throughout when it is plain: those of its first character and
// paragraph as it was read (none for a text file; the fonts of RTF that crash recovery kept).
struct PlainFormats {
    QTextCharFormat character;
    QTextBlockFormat paragraph;
};
PlainFormats plainFormatsOf(const QTextDocument& doc);

// False when `doc` holds what plain text loses: character or paragraph formats other than
// `plain`, lists, tables, pictures or objects.
bool holdsOnlyPlainText(const QTextDocument& doc, const PlainFormats& plain);

// The first character of `doc`'s text that `encoding` cannot hold; a null QChar when there is
// none.
QChar firstUnencodable(const QTextDocument& doc, PlainTextForm::Encoding encoding);

// The text of `doc` in `form`: paragraphs and line breaks end with form.lineEnd, pictures and
// objects leave nothing; a character that the encoding cannot hold becomes '?'.
QByteArray encodePlainText(const QTextDocument& doc, const PlainTextForm& form);

}  // namespace richdoc

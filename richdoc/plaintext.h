// A document's file as plain text: what of a document plain text cannot hold, and the
// document's text written back in the form the text file was read in (rtf::readPlainText).
#pragma once

#include <QByteArray>
#include <QChar>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include "rtf/rtf.h"

class QTextDocument;

namespace richdoc {

using PlainTextForm = rtf::PlainTextForm;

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

// The text of `doc` in `form`: paragraphs end with the line end they had in the file
// (richedit::lineEndAfter), line breaks and new paragraphs with form.lineEnd, pictures and
// objects leave nothing; a character that the encoding cannot hold becomes '?'.
QByteArray encodePlainText(const QTextDocument& doc, const PlainTextForm& form);

}  // namespace richdoc

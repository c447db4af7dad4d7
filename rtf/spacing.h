// Space between paragraphs of one style (\contextualspace): a paragraph that has it drops its
// space before where the paragraph before it is of its style, and its space after where the
// one after it is. The document keeps the space the file gives, so that it is written back.
#pragma once

#include <QByteArray>

class QTextBlockFormat;
class QTextDocument;

namespace rtf {

// Sets the margins of `doc`'s paragraphs that have ContextualSpaceProperty from their
// neighbours' styles; the same again when nothing changed in between. Given positions, only
// of the paragraphs from `from` to `to` and those on either side.
void applyContextualSpace(QTextDocument& doc, int from = 0, int to = -1);

// The space before and after a paragraph in `f` as the file states it: what its margins
// show, or what they leave out between paragraphs of its style.
double spaceBefore(const QTextBlockFormat& f);
double spaceAfter(const QTextBlockFormat& f);

// Where `doc` has paragraphs with \contextualspace, a style sheet that names the styles of
// its paragraphs, so that other readers tell them apart; else nothing. The names are made
// up: the file's would give some a look of the reader's own ("heading 1").
QByteArray styleSheet(const QTextDocument& doc);

// The paragraph's \sN and \contextualspace, for after its \pard where there is a style sheet.
QByteArray styleWords(const QTextBlockFormat& f);

}  // namespace rtf

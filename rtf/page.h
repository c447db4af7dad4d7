// What a file says of its pages, as the document model keeps it: the reader sets these, the
// writer writes them back and printing lays pages out by them.
#pragma once

#include <QSizeF>
#include <QTextFormat>

#include "rtf/properties.h"

class QTextBlock;
class QTextBlockFormat;
class QTextDocument;

namespace rtf {

// The paper the file stated for the whole document, in twips; empty when it stated none.
QSizeF documentPageSize(const QTextDocument& doc);
void setDocumentPageSize(QTextDocument& doc, QSizeF twips);

// Where a block format's tab stops are measured from, in layout pixels right of the left edge of
// the text column (the page margin, or the cell's edge), from which RTF measures \tx. Qt lays a
// stop out from the start of the line it is on, and one list serves every line, so a stop is
// kept as the paragraph's first line reaches it: from that line's start, \li + \fi, where a
// hanging first line reaches the stops left of the indent; lines after the first reach theirs
// \fi off, unless the paragraph's tabs stand on those lines only (TabsOnLaterLinesProperty),
// when the stops are kept from the left indent, where they start, and the first line's are off.
// A stop left of the line's start lies below 0 and the layout passes it by, as a word processor
// ignores it. Right-to-left paragraphs keep the file's positions.
double tabOrigin(const QTextBlockFormat& f);

// A paragraph of a list made in the editor (a QTextList) has its lines set further right by an
// indent that Qt adds at layout from the list's and the paragraph's indent levels, which the
// format's margins do not hold: its stops are measured from there. In layout pixels.
double listIndent(const QTextBlock& block);
double tabOrigin(const QTextBlock& block);

// Gives `f` the stops of MadeTabsProperty for its indents as they are now, in place of those it
// had, with default stops every `defaultTab` layout pixels. Right-to-left paragraphs get none.
// `listIndent` is the paragraph's listIndent, for a paragraph of a made list.
void setMadeTabs(QTextBlockFormat& f, double defaultTab, double listIndent = 0);

// Moves the paragraph's stops (and the made ones) `shift` pixels left: they were measured from
// a first line's start that has moved right by as much.
void shiftTabStops(QTextBlockFormat& f, double shift);

// Keeps the stops of `f` where they were on the page after its indents changed: its stops were
// measured from `before` (tabOrigin of its format then), and are measured from tabOrigin(f) now.
// The made stops are made again for the new indents, default stops every `defaultTab` pixels.
void keepTabsAcrossIndents(QTextBlockFormat& f, double before, double defaultTab,
                           double listIndent = 0);

// The default tab stop, in twips, as RTF has it (\deftab; 720 when a file says nothing).
constexpr int kDefaultTabTwips = 720;
void setDefaultTab(QTextDocument& doc, double twips);
double defaultTab(const QTextDocument& doc);

}  // namespace rtf

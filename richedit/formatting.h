// Formatting commands of the rich-text editor: the character and paragraph changes that its
// keys and dialogs make. Each acts on the selection, or with no selection on what is typed next
// at the caret (character formats) or on the caret's paragraph (paragraph formats), and each
// change of the document is one undo step.
#pragma once

#include <QFont>
#include <QList>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextListFormat>

class QKeyEvent;
class QTextDocument;

namespace richedit {

class RichTextEdit;

// The usual series of font sizes, in points, that the size keys step through.
inline const QList<int> kFontSizes = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The next size of the series above `points` (direction 1) or below it (-1); past the series'
// ends sizes go on by tens above 72 and by ones below 8, down to 1.
double nextFontSize(double points, int direction);

// Merges `format` into every character of the selection, or into the format typed next.
void mergeCharFormat(RichTextEdit& edit, const QTextCharFormat& format);
// Raised or lowered text of the selection, with its raise in half-points (rtf/raised.h), and
// the same raise given again once a new size or font has changed the share of the font's height
// that Qt moves it by: a note's mark stays as high above the line, and is written back so.
struct RaisedText {
    int from, to, halfPoints;
};
QList<RaisedText> raisedText(const QTextCursor& cursor);
void raiseAgain(QTextDocument& doc, const QList<RaisedText>& raised);
// The typing format `format` after `change`, with the raise it had.
QTextCharFormat mergedKeepingRaise(const QTextCharFormat& format, const QTextCharFormat& change,
                                   const QFont& documentFont);

// Merges `format` into every paragraph that the cursor's selection touches.
void mergeBlockFormat(QTextCursor cursor, const QTextBlockFormat& format);

// Toggles: when every character of the selection (or the caret's typing format) already has
// the format, it is taken off; otherwise all of the selection gets it.
void toggleBold(RichTextEdit& edit);
void toggleItalic(RichTextEdit& edit);
void toggleUnderline(RichTextEdit& edit);
void toggleSubscript(RichTextEdit& edit);
void toggleSuperscript(RichTextEdit& edit);

// Each run of the selection goes to the next size from its own (nextFontSize).
void stepFontSize(RichTextEdit& edit, int direction);

void setAlignment(QTextCursor cursor, Qt::Alignment alignment);
// 100 single, 150 one and a half, 200 double.
void setLineSpacing(QTextCursor cursor, int percent);

// Lists. The style of the caret's paragraph's list, or ListStyleUndefined outside a list.
QTextListFormat::Style listStyle(const QTextCursor& cursor);
// Makes the selected paragraphs a list of `style` at `level` (from 0) starting at `start`, or
// no list with ListStyleUndefined.
void setList(QTextCursor cursor, QTextListFormat::Style style, int level = 0, int start = 1);
// No list, a bulleted list, a numbered list, no list again.
void cycleList(QTextCursor cursor);
// Moves the list paragraphs of the selection one level down (1) or up (-1); false outside a
// list, or up from the top level.
bool changeListLevel(QTextCursor cursor, int direction);

// The formatting keys of the text: true when `event` is one and was applied to `edit`.
bool applyFormattingKey(RichTextEdit& edit, const QKeyEvent& event);
// True when `event` is one of those keys (for ShortcutOverride: the text takes them first).
bool isFormattingKey(const QKeyEvent& event);

}  // namespace richedit

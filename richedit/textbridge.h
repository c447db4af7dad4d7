// The document's text as the byte-filter commands see it: UTF-8 bytes, paragraphs separated
// by '\n', tabs and non-breaking spaces kept, embedded objects and pictures giving nothing.
#pragma once

#include <functional>

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>

namespace richedit {

// The cursor's selection as UTF-8 bytes.
QByteArray selectedTextUtf8(const QTextCursor& cursor);

// The text that `bytes` stand for when they are put back: decoding stops at the first zero
// byte, bytes that are not valid UTF-8 become U+FFFD, and "\r\n", "\r" and "\n" each end a
// paragraph (all three come out as '\n').
QString textFromUtf8(QByteArrayView bytes);

// `text` with "\r\n" and "\r" turned into '\n', the paragraph break that insertText() takes.
QString withParagraphBreaks(QString text);

// The character format that text typed over the selection takes: that of the first selected
// character, less picture, object and link properties, which belong to what is replaced.
QTextCharFormat replacementFormat(const QTextCursor& cursor);

// Moves `cursor` to `position` inside an edit block, where Qt does not reckon the cursor's
// column: outside one it lays out the cursor's paragraph, which for one line of millions of
// digits means analysing all of it.
void placeCursor(QTextCursor& cursor, int position,
                 QTextCursor::MoveMode mode = QTextCursor::MoveAnchor);

// Replaces the selection with `text` (paragraphs separated by '\n') in the replacement format,
// as one undo step, which what is typed next never joins. `afterRemove`, when given, runs
// between taking the old text out and putting the new one in. With `betweenPieces`, a long text
// goes in a piece of about a million characters of whole paragraphs at a time (a longer
// paragraph whole), and `betweenPieces` runs after each piece but the last, inside the step.
// The cursor ends after the inserted text.
void replaceSelection(QTextCursor& cursor, const QString& text,
                      const std::function<void()>& afterRemove = {},
                      const std::function<void()>& betweenPieces = {});

}  // namespace richedit

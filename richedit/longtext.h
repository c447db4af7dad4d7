// When a text is long enough for the editor to handle it otherwise than Qt does, in one place:
// Qt's layout takes time that grows faster than a paragraph's length, and past these sizes the
// edit wraps anywhere, draws the document itself, or goes through it a piece at a time.
#pragma once

class QTextDocument;

namespace richedit::longtext {

// A run of this many characters without a break opportunity counts as very long: wrapping it
// at word boundaries costs time that grows with the square of its length, so the edit then
// wraps anywhere.
constexpr int kLongRun = 10000;
// A paragraph longer than this, with a long run, has the document drawn by the edit, if the
// document has no more than kMaxDrawnBlocks paragraphs and no tables or frames. Qt takes a
// quarter of a second to lay out 200,000 digits, and its time grows faster than the length.
constexpr int kDrawnParagraph = 1 << 17;
// The drawn view goes over every paragraph after each change: a key costs about 15 ms more in
// a document of this many.
constexpr int kMaxDrawnBlocks = 1 << 16;
// A paragraph longer than this has the document drawn on the same terms even without a long
// run: Qt lays out ordinary words at about a microsecond a character, all of a paragraph at
// once (a million words took seconds, five and a half million more than a minute).
constexpr int kDrawnTextParagraph = 1 << 20;
// Past this many characters Qt takes more than a tenth of a second to lay a text out: selecting
// all of it, undoing a change to it, Ctrl+End and replacing it keep Qt's layout away, and the
// commands that run over the whole text let the window paint between their steps.
constexpr int kLongDocument = 1 << 20;
// How long a long text goes in before the window has its events again.
constexpr int kPieceMs = 50;
// Ctrl+End lays a long text out this many characters at a time (about 200 lines of 100
// characters, 2 ms), for at most kSliceMs before the window has its events again.
constexpr int kLayoutStride = 1 << 14;
constexpr int kSliceMs = 40;

// A paragraph laid out again for a change of its look only (the spelling underline): the
// document signals a change, but its text is as it was, so what follows edits (a Ctrl+End on
// its way, the drawn view) need not start again. True while such a change is signalled.
bool isLookOnlyChange(const QTextDocument& doc);
void markLookOnlyChange(QTextDocument& doc, int position, int length);

}  // namespace richedit::longtext

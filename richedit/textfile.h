// A document file's bytes into a document: RTF, or plain text for anything else. A text file's
// paragraphs remember the line end each had in the file, so that it is written back as it was.
#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "rtf/rtf.h"

class QTextBlock;
class QTextDocument;

namespace richedit {

// Replaces the content of `doc` with a text file's text; "\r\n", "\r" and "\n" end paragraphs.
void loadPlainText(const rtf::PlainText& plain, QTextDocument& doc);
// The same for bytes that are not RTF, read by rtf::readPlainText.
void loadPlainText(const QByteArray& bytes, QTextDocument& doc);

// The line end of the text file that `block` came from after it: its own where it had another
// than `usual`, the file's first one (a paragraph made in the editor has `usual`).
QByteArray lineEndAfter(const QTextBlock& block, const QByteArray& usual);

// The paragraphs of `doc` whose line end is their own, by number (rtf::PlainText's
// otherLineEnds); and the same given to `doc` again, every other paragraph taking the usual one.
// Qt's paragraphs keep their own through typing, but not always through a split and a join
// (Enter, then Backspace): a document whose paragraphs are as many as when it was read or saved
// takes those it had then.
using LineEnds = QList<std::pair<int, QByteArray>>;
LineEnds ownLineEnds(const QTextDocument& doc);
void setOwnLineEnds(QTextDocument& doc, const LineEnds& ends);

// What reading a file found: no form for RTF; for plain text, its form and what in it is no
// text (rtf::PlainText::notText).
struct FileKind {
    std::optional<rtf::PlainTextForm> plainText;
    QString notText;
    LineEnds lineEnds;  // the paragraphs whose line end is not plainText->lineEnd
};

// Replaces the content of `doc` with a file's bytes: RTF when they start with "{\rtf", else
// plain text. False, with the reason in `error` and `doc` untouched, when the bytes are empty.
bool loadDocumentBytes(const QByteArray& bytes, QTextDocument& doc,
                       const rtf::ReadOptions& options = {}, QString* error = nullptr,
                       FileKind* kind = nullptr);

}  // namespace richedit

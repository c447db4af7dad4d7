// A document file's bytes into a document: RTF, or plain text for anything else.
#pragma once

#include <QByteArray>
#include <QString>

#include "rtf/rtf.h"

class QTextDocument;

namespace richedit {

// Replaces the content of `doc` with bytes that are not RTF, read as plain text (UTF-8 when
// they are valid UTF-8, else Windows-1252); "\r\n", "\r" and "\n" end paragraphs.
void loadPlainText(const QByteArray& bytes, QTextDocument& doc);

// Replaces the content of `doc` with a file's bytes: RTF when they start with "{\rtf", else
// plain text. False, with the reason in `error` and `doc` untouched, when the bytes are empty.
bool loadDocumentBytes(const QByteArray& bytes, QTextDocument& doc,
                       const rtf::ReadOptions& options = {}, QString* error = nullptr);

}  // namespace richedit

// Objects from the clipboard and from drops: files (as a file manager offers them, text/uri-list)
// embedded ("Paste") or linked ("Paste Link"), and pictures as picture objects.
#pragma once

#include <QList>
#include <QTextCursor>
#include <QUrl>

#include "richedit/pasteoption.h"

class QMimeData;

namespace objects {

// Paste Special's entries for `data`; the shape of RichTextEdit::PasteOptionProvider, so that
// the view registers it with addPasteOptionProvider(objects::addObjectPasteOptions).
void addObjectPasteOptions(const QMimeData& data, QList<richedit::PasteOption>& options);

// The local files that `data` offers, in order.
QList<QString> localFiles(const QMimeData& data);

// Inserts each file as an object at the cursor, as one undo step. Nothing is inserted when a
// file cannot be read: false, with the reason naming it.
bool insertFiles(QTextCursor& cursor, const QList<QString>& paths, bool link,
                 QString* error = nullptr);

// For drops into the text: the files are embedded. False when `data` holds no local file or a
// file could not be read (the reason is shown through the framework's message box).
bool insertDroppedFiles(QTextCursor& cursor, const QMimeData& data);

}  // namespace objects

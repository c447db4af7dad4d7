// Rich text on the clipboard and in drag and drop: what a selection offers to other programs
// and how offered data goes into a document.
#pragma once

#include <QImage>
#include <QMimeData>
#include <QStringList>
#include <QTextCursor>

#include "rtf/rtf.h"

namespace richedit {

// The MIME types under which programs exchange RTF, the preferred one first.
const QStringList& rtfMimeTypes();

bool hasRtf(const QMimeData& data);

// The selection as RTF (under every RTF type), HTML and plain text; a selection that is one
// picture also offers the picture itself. The caller owns the result. `options` write what the
// codec cannot (embedded objects) into the RTF.
QMimeData* createMimeData(const QTextCursor& selection, const rtf::WriteOptions& options = {});

// Each inserts one kind of data at the cursor, replacing the selection; false when the data
// does not hold that kind (or, for RTF, does not read as RTF). `options` read what the codec
// leaves to its caller (embedded objects).
bool insertRtf(QTextCursor& cursor, const QMimeData& data);
bool insertRtf(QTextCursor& cursor, const QMimeData& data, const rtf::ReadOptions& options);
bool insertHtml(QTextCursor& cursor, const QMimeData& data);
bool insertPicture(QTextCursor& cursor, const QMimeData& data);
bool insertPlainText(QTextCursor& cursor, const QMimeData& data);

// The richest kind that the data holds: RTF, then HTML, then a picture, then plain text; as one
// undo step. False when it holds none of them.
bool insertMimeData(QTextCursor& cursor, const QMimeData& data,
                    const rtf::ReadOptions& options = {});
bool canInsertMimeData(const QMimeData& data);

// Adds `image` to the document's resources under a new name and inserts it at the cursor.
void insertImage(QTextCursor& cursor, const QImage& image);

// The picture that a character format shows, or a null image.
QImage imageOf(const QTextDocument& doc, const QTextCharFormat& format);

}  // namespace richedit

// Whether a file is a program or a script: such files are never handed to the desktop's opener.
#pragma once

#include <QByteArray>
#include <QString>

namespace objects {

// The reason, for a message, when `data` (named `name`, of MIME type `mimeType`) is a program
// or a script: by its type, or by its first bytes (ELF, "#!", "MZ", a desktop entry). Empty
// when it is neither.
QString programReason(const QByteArray& data, const QString& name, const QString& mimeType);

// The same for a file on disk, which also counts as a program when it may be executed.
QString programReasonForFile(const QString& path);

}  // namespace objects

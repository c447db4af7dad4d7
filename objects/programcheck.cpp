#include "objects/programcheck.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace objects {
namespace {
// Types (and their descendants) that run code when opened.
const char* const ProgramTypes[] = {
    "application/x-executable",     "application/x-pie-executable",
    "application/x-sharedlib",      "application/x-shellscript",
    "application/x-desktop",        "application/x-ms-dos-executable",
    "application/x-msdownload",     "application/x-msi",
    "application/vnd.microsoft.portable-executable",
    "application/x-ms-shortcut",    "application/x-bat",
    "application/x-perl",           "text/x-python",
    "text/x-python3",               "application/x-ruby",
    "application/x-java-archive",   "application/x-csh",
    "application/x-appimage",       "application/vnd.flatpak.ref",
    "application/x-deb",            "application/x-rpm",
};

bool isProgramType(const QMimeType& type) {
    if (!type.isValid()) return false;
    for (const char* name : ProgramTypes)
        if (type.inherits(QLatin1String(name))) return true;
    return false;
}

QString magicReason(const QByteArray& data) {
    if (data.startsWith("\x7f" "ELF")) return QStringLiteral("an executable program (ELF)");
    if (data.startsWith("#!")) return QStringLiteral("a script (it starts with #!)");
    if (data.startsWith("MZ")) return QStringLiteral("a Windows program");
    if (data.trimmed().startsWith("[Desktop Entry]")) return QStringLiteral("a desktop entry");
    return {};
}
}  // namespace

QString programReason(const QByteArray& data, const QString& name, const QString& mimeType) {
    QMimeDatabase db;
    for (const QMimeType& type : {db.mimeTypeForName(mimeType),
                                  db.mimeTypeForFileNameAndData(name, data)}) {
        if (isProgramType(type))
            return QStringLiteral("a program or script (%1)").arg(type.comment().isEmpty()
                                                                       ? type.name()
                                                                       : type.comment());
    }
    return magicReason(data);
}

QString programReasonForFile(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable()) return QStringLiteral("an executable file");
    QFile file(path);
    QByteArray head;
    if (file.open(QIODevice::ReadOnly)) head = file.read(4096);
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    if (isProgramType(type))
        return QStringLiteral("a program or script (%1)")
            .arg(type.comment().isEmpty() ? type.name() : type.comment());
    return magicReason(head);
}

}  // namespace objects

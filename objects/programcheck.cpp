#include "objects/programcheck.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace objects {
namespace {
// Types opened by name, each exactly: the text ones among the many that derive from plain text
// (scripts, program sources, HTML, registry files) are only these.
const char* const kDocumentTypes[] = {
    "text/plain",
    "text/csv",
    "text/tab-separated-values",
    "text/markdown",
    "application/pdf",
    "application/rtf",
    "application/msword",
    "application/vnd.ms-excel",
    "application/vnd.ms-powerpoint",
};

// Type families, by the start of the name. Macro-enabled Office files have types of their own
// (application/vnd.ms-word.document.macroEnabled.12, ...) outside these.
const char* const kDocumentFamilies[] = {
    "image/",
    "audio/",
    "video/",
    "application/vnd.oasis.opendocument.",
    "application/vnd.openxmlformats-officedocument.",
};

// In those families, but able to run script where they are shown (a browser often opens them).
const char* const kScriptable[] = {
    "image/svg+xml",
    "image/svg+xml-compressed",
};

bool isDocumentType(const QMimeType& type)
{
    if (!type.isValid()) return false;
    const QString name = type.name();
    for (const char* s : kScriptable)
        if (name == QLatin1String(s)) return false;
    for (const char* t : kDocumentTypes)
        if (name == QLatin1String(t)) return true;
    for (const char* f : kDocumentFamilies)
        if (name.startsWith(QLatin1String(f))) return true;
    return false;
}

bool agree(const QMimeType& byName, const QMimeType& byContents)
{
    if (!isDocumentType(byName)) return false;
    if (isDocumentType(byContents)) return true;
    const QString contents = byContents.name();
    if (contents == QLatin1String("application/x-zerosize")) return true;
    // Everything derives from octet-stream: that says nothing of the contents.
    return contents != QLatin1String("application/octet-stream") && byName.inherits(contents);
}

QString described(const QMimeType& type)
{
    if (!type.isValid()) return QStringLiteral("unknown");
    return type.comment().isEmpty() ? type.name()
                                    : QStringLiteral("%1 (%2)").arg(type.comment(), type.name());
}

DocumentCheck decide(DocumentCheck check)
{
    check.document = !check.script && !check.executable && agree(check.byName, check.byContents);
    return check;
}
}  // namespace

QString DocumentCheck::description() const
{
    QString text = QStringLiteral("by its name: %1; by its contents: %2")
                       .arg(described(byName), described(byContents));
    if (script) text += QStringLiteral("; it starts with #!, as a script does");
    if (executable) text += QStringLiteral("; it may be run as a program");
    return text;
}

DocumentCheck checkDocument(const QByteArray& data, const QString& name)
{
    const QMimeDatabase db;
    DocumentCheck check;
    check.byName = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    check.byContents = db.mimeTypeForData(data);
    check.script = data.startsWith("#!");
    return decide(check);
}

DocumentCheck checkDocumentFile(const QString& path)
{
    const QMimeDatabase db;
    const QFileInfo info(path);
    DocumentCheck check;
    check.byName = db.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    check.byContents = db.mimeTypeForFile(info, QMimeDatabase::MatchContent);
    QFile file(path);
    check.script = file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
    check.executable = info.isFile() && info.isExecutable();
    return decide(check);
}

}  // namespace objects

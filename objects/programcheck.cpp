/*
 * Decides whether a file may be opened as a document by setting the type its name claims against
 * what its contents show. checkDocument and checkDocumentFile fill in the two MIME types and the
 * flags, then contentsOf picks a reader by the first bytes: zip package, OLE compound file, or
 * plain head. A reader returns a reason to refuse, a document kind with the type the name must
 * have, or nothing, which leaves the matter to the MIME types. decide joins all this; the first
 * reason found is the one kept, and description() words the result.
 */
#include "objects/programcheck.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QtEndian>

#include "objects/containers.h"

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

// Kinds that never open, by a part of their type's name (compared without case).
struct RefusedType {
    // Sought anywhere in a type name, or in the whole text of a package's content type list.
    const char* part;
    // Only marked for translation here; the lookup happens where the reason is used, under the
    // same "objects" context.
    const char* kind;
};
// The first match gives the reason, so a macro-enabled template is reported as a template. Some of
// these types also begin with an allowed family, as audio/x-mpegurl does with "audio/", so a
// refusal has to outweigh isDocumentType.
const RefusedType kRefusedTypes[] = {
    {"template", QT_TRANSLATE_NOOP("objects", "a template")},
    {"macroenabled", QT_TRANSLATE_NOOP("objects", "a macro-enabled document")},
    {"flat-xml",
     QT_TRANSLATE_NOOP("objects", "a flat XML office document, whose macros would sit inline")},
    {"opendocument.base", QT_TRANSLATE_NOOP("objects", "a database")},
    {"opendocument.database", QT_TRANSLATE_NOOP("objects", "a database")},
    {"vnd.sun.xml.base", QT_TRANSLATE_NOOP("objects", "a database")},
    {"ms-access", QT_TRANSLATE_NOOP("objects", "a database")},
    {"sqlite", QT_TRANSLATE_NOOP("objects", "a database")},
    {"postscript", QT_TRANSLATE_NOOP("objects", "a PostScript program")},
    {"x-eps", QT_TRANSLATE_NOOP("objects", "a PostScript program")},
    {"mpegurl", QT_TRANSLATE_NOOP("objects", "a playlist, which can send a player to any address")},
    {"scpls", QT_TRANSLATE_NOOP("objects", "a playlist, which can send a player to any address")},
    {"ms-asx", QT_TRANSLATE_NOOP("objects", "a playlist, which can send a player to any address")},
    {"xspf", QT_TRANSLATE_NOOP("objects", "a playlist, which can send a player to any address")},
    {"ms-wpl", QT_TRANSLATE_NOOP("objects", "a playlist, which can send a player to any address")},
    {"smil", QT_TRANSLATE_NOOP("objects", "a playlist, which can send a player to any address")},
};

// Refused kinds whose type is that of the documents they make: an Excel template is
// application/vnd.ms-excel by its name.
const RefusedType kRefusedSuffixes[] = {
    {"dot", QT_TRANSLATE_NOOP("objects", "a template")},
    {"xlt", QT_TRANSLATE_NOOP("objects", "a template")},
    {"pot", QT_TRANSLATE_NOOP("objects", "a template")},
    {"xla", QT_TRANSLATE_NOOP("objects", "an add-in, which is a program")},
    {"xlam", QT_TRANSLATE_NOOP("objects", "an add-in, which is a program")},
    {"ppa", QT_TRANSLATE_NOOP("objects", "an add-in, which is a program")},
    {"ppam", QT_TRANSLATE_NOOP("objects", "an add-in, which is a program")},
};

constexpr qint64 kMaxOleBytes = qint64(256) << 20;  // read whole to be looked into
constexpr qint64 kMaxPartBytes = 4 << 20;           // of a package's part, looked through
// Counts only the content.xml and styles.xml parts, not every entry of the package.
constexpr int kMaxParts = 64;     // of a package, looked through for event handlers
constexpr int kHeadBytes = 4096;  // where text kinds say what they are

QString refusedKind(const QString& typeName)
{
    for (const RefusedType& r : kRefusedTypes)
        if (typeName.contains(QLatin1String(r.part), Qt::CaseInsensitive))
            return QCoreApplication::translate("objects", r.kind);
    return {};
}

// Aliases and ancestors count as well as the name, so a type derived from a refused one is refused
// even when its own name gives no hint. An invalid type gives no reason here; isDocumentType turns
// it down.
QString refusedKind(const QMimeType& type)
{
    if (!type.isValid()) return {};
    for (const QString& name : QStringList{type.name()} + type.aliases() + type.allAncestors())
        if (const QString kind = refusedKind(name); !kind.isEmpty()) return kind;
    return {};
}

bool isDocumentType(const QMimeType& type)
{
    if (!type.isValid()) return false;
    const QString name = type.name();
    // Has to come before the families, since "image/svg+xml" would otherwise pass as "image/".
    for (const char* s : kScriptable)
        if (name == QLatin1String(s)) return false;
    for (const char* t : kDocumentTypes)
        if (name == QLatin1String(t)) return true;
    for (const char* f : kDocumentFamilies)
        if (name.startsWith(QLatin1String(f))) return true;
    return false;
}

// Used when the contents name no document kind of their own. The name must be a document type in
// any case; the contents may then be any document type, not necessarily the same one, or nothing
// at all, or a more general type that the name's type derives from.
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
    if (!type.isValid()) return QCoreApplication::translate("objects", "unknown");
    return type.comment().isEmpty() ? type.name()
                                    : QStringLiteral("%1 (%2)").arg(type.comment(), type.name());
}

// What the contents show, where they say more than the MIME database.
struct Contents {
    QString kind;       // what they are; empty when they say nothing more
    QString refused;    // why they never open
    QStringList types;  // a document kind: the name types that say it
};

// These two build the results that say something: a refusal carries only its reason, a document
// its kind and the type to find in the name. A Contents with all fields empty means that the bytes
// told nothing special.
Contents refuse(const QString& why) { return {QString(), why, {}}; }
Contents documentOf(const QString& kind, const QString& type) { return {kind, QString(), {type}}; }

// An OpenDocument package of MIME type `type`: macros in the document and in every object
// embedded in it ("Object 1/Basic/..."), and events that run them, refuse it.
Contents openDocumentContents(const ZipContents& zip, const QString& type)
{
    // The package's own type can already rule it out: one ending in "text-template" contains
    // "template".
    if (const QString kind = refusedKind(type); !kind.isEmpty()) return refuse(kind);
    // Matches the folder at the root or below another one, but only as a whole path step:
    // "MyBasic/x.xml" is not in "Basic/".
    const auto inFolder = [](const QString& name, QLatin1String folder) {
        return name.startsWith(folder) || name.contains(QLatin1Char('/') + folder);
    };
    int parts = 0;
    for (const QString& name : zip.names()) {
        // The four excluded names are the library indexes, which do not count as modules.
        // "Basic/Standard/script-lb.xml" therefore passes, while "Basic/Standard/Module1.xml"
        // refuses the package.
        const bool basicModule = inFolder(name, QLatin1String("Basic/")) &&
                                 name.endsWith(QLatin1String(".xml")) &&
                                 !name.endsWith(QLatin1String("/script-lb.xml")) &&
                                 !name.endsWith(QLatin1String("/script-lc.xml")) &&
                                 !name.endsWith(QLatin1String("/dialog-lb.xml")) &&
                                 !name.endsWith(QLatin1String("/dialog-lc.xml"));
        // The bare folder entry "Scripts/" is no script; an entry for a file below it is.
        const bool script =
            inFolder(name, QLatin1String("Scripts/")) && !name.endsWith(QLatin1Char('/'));
        if (basicModule || script)
            return refuse(QCoreApplication::translate("objects", "a document with macros"));
        // Matching the end of the name takes in the parts of embedded objects too, such as "Object
        // 1/content.xml".
        if (!name.endsWith(QLatin1String("content.xml")) &&
            !name.endsWith(QLatin1String("styles.xml")))
            continue;
        // The 65th such part refuses the package, rather than leaving the rest unread and calling
        // it a document.
        if (++parts > kMaxParts)
            return refuse(QCoreApplication::translate(
                "objects", "a package of more parts than are looked through"));
        // A plain byte search without parsing the XML; it finds the plural
        // "script:event-listeners" as well.
        if (zip.read(name, kMaxPartBytes).contains("script:event-listener"))
            return refuse(
                QCoreApplication::translate("objects", "a document whose events run macros"));
    }
    // The type is whatever the package states and may be no document type at all. That is settled
    // in decide, where the name's type must be a document type and match this one.
    return documentOf(QCoreApplication::translate("objects", "a package of type %1").arg(type),
                      type);
}

// The Office Open XML document kinds: the main part's content type, and the name type.
struct OfficeKind {
    const char* main;
    const char* kind;
    // The part after the common "application/vnd.openxmlformats-officedocument." prefix, which
    // officeContents puts back.
    const char* type;
};

constexpr OfficeKind kOfficeKinds[] = {
    {"wordprocessingml.document.main+xml", QT_TRANSLATE_NOOP("objects", "an Office Open XML text"),
     "wordprocessingml.document"},
    {"spreadsheetml.sheet.main+xml", QT_TRANSLATE_NOOP("objects", "an Office Open XML spreadsheet"),
     "spreadsheetml.sheet"},
    {"presentationml.presentation.main+xml",
     QT_TRANSLATE_NOOP("objects", "an Office Open XML presentation"),
     "presentationml.presentation"},
    {"presentationml.slideshow.main+xml",
     QT_TRANSLATE_NOOP("objects", "an Office Open XML slide show"), "presentationml.slideshow"},
};

// An Office Open XML package: macros and ActiveX controls refuse it.
Contents officeContents(const ZipContents& zip)
{
    const QByteArray types = zip.read(QStringLiteral("[Content_Types].xml"), kMaxPartBytes);
    // Looks at the entry names themselves, in any folder and any case, so a VBA project counts
    // even when the content type list does not mention it.
    for (const QString& name : zip.names())
        if (name.endsWith(QLatin1String("vbaProject.bin"), Qt::CaseInsensitive))
            return refuse(QCoreApplication::translate("objects", "a macro-enabled document"));
    // Searches the whole list as one string: a main part of type
    // "wordprocessingml.template.main+xml" is caught by "template". The word refuses the package
    // wherever it stands in the list.
    if (const QString kind = refusedKind(QString::fromUtf8(types)); !kind.isEmpty())
        return refuse(kind);
    // VBA, and Excel 4 macro sheets, which run without it.
    if (types.contains("vbaProject") || types.contains("macrosheet"))
        return refuse(QCoreApplication::translate("objects", "a macro-enabled document"));
    // The byte search minds case, hence the two spellings.
    if (types.contains("activeX") || types.contains("ActiveX"))
        return refuse(QCoreApplication::translate(
            "objects", "a document with ActiveX controls, which are programs"));
    const QString office = QStringLiteral("application/vnd.openxmlformats-officedocument.");
    // Comes after the refusals because a package with ActiveX parts can still list an ordinary
    // main part, which would match here.
    for (const OfficeKind& k : kOfficeKinds)
        if (types.contains(k.main))
            return documentOf(QCoreApplication::translate("objects", k.kind),
                              office + QLatin1String(k.type));
    return refuse(
        QCoreApplication::translate("objects", "an Office Open XML package of no document kind"));
}

// OpenDocument and Office Open XML packages, and Java archives.
Contents zipContents(QIODevice& device)
{
    // Every path from here ends in a refusal or a document kind, never in an empty result, so a
    // zip file is not left to the comparison of MIME types. The "mimetype" entry is tried first
    // and marks an OpenDocument package.
    ZipContents zip;
    if (!zip.open(&device))
        return refuse(QCoreApplication::translate("objects", "a zip archive that cannot be read"));
    if (zip.has(QStringLiteral("mimetype")))
        return openDocumentContents(
            zip, QString::fromLatin1(zip.read(QStringLiteral("mimetype"), 256)).trimmed());
    if (zip.has(QStringLiteral("[Content_Types].xml"))) return officeContents(zip);
    // Both outcomes refuse the file; the search only gives Java archives a more exact reason.
    for (const QString& name : zip.names())
        if (name == QLatin1String("META-INF/MANIFEST.MF") || name.endsWith(QLatin1String(".class")))
            return refuse(
                QCoreApplication::translate("objects", "a Java archive, which is a program"));
    return refuse(QCoreApplication::translate("objects", "a zip archive, which is no document"));
}

// Whether an Excel workbook stream names a macro sheet (Excel 4 macros, which need no VBA) or a
// module: a sheet record (BOUNDSHEET, 0x85) of its first part whose kind byte says so (1, 6).
bool hasMacroSheet(const QByteArray& book)
{
    constexpr quint16 kSheet = 0x85, kEnd = 0x0A;
    // Walks the records: two bytes of type, two of length, both little endian, then the body. The
    // loop condition keeps the four header bytes inside the data.
    for (qsizetype at = 0; at + 4 <= book.size();) {
        const quint16 type = qFromLittleEndian<quint16>(book.constData() + at);
        const quint16 length = qFromLittleEndian<quint16>(book.constData() + at + 2);
        // A body that runs past the end stops the walk, so the reads below stay in bounds. Sheets
        // found before that point have already been judged.
        if (type == kEnd || at + 4 + length > book.size()) break;
        if (type == kSheet && length >= 6) {
            // The sixth byte of the body, hence the length of at least 6. For a record at 100 with
            // length 14 it is byte 109, and the next record starts at 118.
            const uchar kind = uchar(book[at + 4 + 5]);
            if (kind == 1 || kind == 6) return true;
        }
        at += 4 + length;
    }
    return false;
}

// Word, Excel and PowerPoint before Office Open XML.
Contents oleContents(const QByteArray& bytes)
{
    OleContents ole;
    if (!ole.open(bytes))
        return refuse(
            QCoreApplication::translate("objects", "an OLE compound file that cannot be read"));
    // Looked up before the document kinds, so that macros refuse the file whichever program it
    // belongs to.
    for (const char* macros : {"Macros", "_VBA_PROJECT_CUR", "_VBA_PROJECT", "VBA"})
        if (ole.has(QLatin1String(macros)))
            return refuse(QCoreApplication::translate("objects", "a macro-enabled document"));
    if (ole.has(QStringLiteral("WordDocument"))) {
        // The file information block: its mark, then a word of flags whose lowest says template.
        const QByteArray fib = ole.streamStart(QStringLiteral("WordDocument"), 12);
        if (fib.size() < 12 || qFromLittleEndian<quint16>(fib.constData()) != 0xA5EC)
            return refuse(
                QCoreApplication::translate("objects", "a Word file whose header cannot be read"));
        // Only the lowest bit counts: flags of 5 mean a template, flags of 4 do not.
        if (qFromLittleEndian<quint16>(fib.constData() + 10) & 1)
            return refuse(QCoreApplication::translate("objects", "a Word template"));
        return documentOf(QCoreApplication::translate("objects", "a Word document"),
                          QStringLiteral("application/msword"));
    }
    // Each stream that exists is read whole and searched before either one can name the file a
    // workbook below.
    for (const char* name : {"Workbook", "Book"}) {
        const QString book = QString::fromLatin1(name);
        if (ole.has(book) && hasMacroSheet(ole.streamStart(book, ole.streamSize(book))))
            return refuse(QCoreApplication::translate("objects", "a workbook with macro sheets"));
    }
    if (ole.has(QStringLiteral("Workbook")) || ole.has(QStringLiteral("Book")))
        return documentOf(QCoreApplication::translate("objects", "an Excel workbook"),
                          QStringLiteral("application/vnd.ms-excel"));
    if (ole.has(QStringLiteral("PowerPoint Document")))
        return documentOf(QCoreApplication::translate("objects", "a PowerPoint presentation"),
                          QStringLiteral("application/vnd.ms-powerpoint"));
    return refuse(
        QCoreApplication::translate("objects", "an OLE compound file of no document kind"));
}

// Kinds told by their first bytes.
Contents headContents(const QByteArray& start)
{
    // Lower case lets "#EXTM3U" match "#extm3u". The byte order mark goes before the trimming,
    // since it would hide both leading blanks and the first character.
    QByteArray head = start.left(kHeadBytes).toLower();
    if (head.startsWith("\xef\xbb\xbf")) head.remove(0, 3);
    const QByteArray text = head.trimmed();
    if (text.startsWith("%!") || start.startsWith("\xC5\xD0\xD3\xC6"))
        return refuse(QCoreApplication::translate("objects", "a PostScript program"));
    // Binary marks are compared with the unchanged bytes, as they contain capitals. The length of
    // 16 is given because the SQLite mark ends in a zero byte, which would otherwise be taken for
    // the end of the string.
    if (start.startsWith(QByteArray("SQLite format 3\0", 16)) ||
        start.mid(4, 15) == "Standard Jet DB" || start.mid(4, 15) == "Standard ACE DB")
        return refuse(QCoreApplication::translate("objects", "a database"));
    const QString playlist = QCoreApplication::translate(
        "objects", "a playlist, which can send a player to any address");
    if (text.startsWith("[playlist]") || text.startsWith("#extm3u")) return refuse(playlist);
    // Tags are sought only in text that starts with markup, so a note that merely mentions
    // "<playlist" is not refused. They may stand anywhere in the head, because an XML declaration
    // or comments can come first.
    if (text.startsWith('<')) {
        for (const char* tag : {"<asx", "<playlist", "<smil", "<?wpl"})
            if (text.contains(tag)) return refuse(playlist);
        if (text.contains("<office:document"))
            return refuse(QCoreApplication::translate(
                "objects", "a flat XML office document, whose macros would sit inline"));
    }
    return {};
}

Contents contentsOf(QIODevice& device)
{
    // Peeking leaves the device at its start, which the zip reader and readAll() below depend on.
    const QByteArray start = device.peek(kHeadBytes);
    if (start.startsWith("PK\x03\x04")) return zipContents(device);
    if (OleContents::isOle(start)) {
        // Checked before the reading, since the whole file is taken into memory.
        if (device.size() > kMaxOleBytes)
            return refuse(QCoreApplication::translate(
                "objects", "an OLE compound file too large to be looked into"));
        return oleContents(device.readAll());
    }
    return headContents(start);
}

// Reasons are tried from the most telling to the least: contents, suffix, type by name, type by
// contents. Each is used only while none is set, so the message keeps the first.
DocumentCheck decide(DocumentCheck check, const QString& name, const Contents& contents)
{
    check.kind = contents.kind;
    check.refused = contents.refused;
    // Only what follows the last dot: "plan.2.XLT" gives "XLT", which matches "xlt" without regard
    // to case.
    const QString suffix = QFileInfo(name).suffix();
    for (const RefusedType& r : kRefusedSuffixes)
        if (check.refused.isEmpty() &&
            suffix.compare(QLatin1String(r.part), Qt::CaseInsensitive) == 0)
            check.refused = QCoreApplication::translate("objects", r.kind);
    if (check.refused.isEmpty()) check.refused = refusedKind(check.byName);
    if (check.refused.isEmpty()) check.refused = refusedKind(check.byContents);
    bool agrees = agree(check.byName, check.byContents);
    // A kind found in the contents replaces the looser test of agree(). A Word file named x.pdf
    // could pass there, both being document types, but here application/pdf neither is nor derives
    // from application/msword.
    if (!contents.types.isEmpty()) {
        agrees = false;
        for (const QString& type : contents.types)
            agrees = agrees || (isDocumentType(check.byName) &&
                                (check.byName.name() == type || check.byName.inherits(type)));
    }
    // The script and executable flags block the file without setting a reason, because
    // description() reports them in words of their own.
    check.document = check.refused.isEmpty() && !check.script && !check.executable && agrees;
    return check;
}
}  // namespace

QString DocumentCheck::description() const
{
    // The kind found in the contents takes the place of the MIME type when there is one. Filling
    // both places in one arg() call leaves a "%2" inside the first text as it is.
    QString text = QCoreApplication::translate("objects", "by its name: %1; by its contents: %2")
                       .arg(described(byName), kind.isEmpty() ? described(byContents) : kind);
    if (!refused.isEmpty())
        text += QCoreApplication::translate("objects", "; it is %1").arg(refused);
    if (script)
        text += QCoreApplication::translate("objects", "; it starts with #!, as a script does");
    if (executable) text += QCoreApplication::translate("objects", "; it may be run as a program");
    return text;
}

// Nothing exists on disk yet, so the executable flag stays false and the name is judged by its
// extension alone.
DocumentCheck checkDocument(const QByteArray& data, const QString& name)
{
    const QMimeDatabase db;
    DocumentCheck check;
    check.byName = db.mimeTypeForFile(name, QMimeDatabase::MatchExtension);
    check.byContents = db.mimeTypeForData(data);
    check.script = data.startsWith("#!");
    // Wraps the bytes as a device so that contentsOf serves data in memory and files alike.
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    return decide(check, name, contentsOf(buffer));
}

DocumentCheck checkDocumentFile(const QString& path)
{
    const QMimeDatabase db;
    const QFileInfo info(path);
    DocumentCheck check;
    check.byName = db.mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
    check.byContents = db.mimeTypeForFile(info, QMimeDatabase::MatchContent);
    // Directories usually carry the execute permission too, hence the test for a file.
    check.executable = info.isFile() && info.isExecutable();
    // A named pipe or a device would block the reading, or never end.
    if (!info.isFile()) {
        // Returning early leaves `document` false, its default, and skips decide, so this reason
        // stands alone. The same holds for a file that cannot be opened.
        check.refused = QCoreApplication::translate("objects", "not a regular file");
        return check;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        check.refused = QCoreApplication::translate("objects", "a file that cannot be read: %1")
                            .arg(file.errorString());
        return check;
    }
    // Peeked rather than read, so that contentsOf still finds the file at its first byte.
    check.script = file.peek(2) == "#!";
    return decide(check, info.fileName(), contentsOf(file));
}

}  // namespace objects

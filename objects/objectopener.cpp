/*
 * Opens a table's objects in desktop applications and brings edits to embedded ones back. open()
 * first requires the document check to pass, then launches a link's source directly, or writes
 * embedded data to a private file and launches that. The path is kept in m_files, which the
 * watcher's handlers search to find the object a changed file belongs to. pickUpChanges() then
 * compares bytes and passes real changes to the table, and closeAll() drops the watches before it
 * deletes the folders.
 */
#include "objects/objectopener.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>

#include "framework/document.h"
#include "framework/filedialogs.h"
#include "framework/messagebox.h"
#include "objects/object.h"
#include "objects/objecttable.h"
#include "objects/programcheck.h"
#include "framework/startupservices.h"

namespace objects {
namespace {
// A function-local static is constructed on first use, so a launcher can be set at any time
// without depending on the order of static initialisation.
ObjectOpener::Launcher& launcher()
{
    static ObjectOpener::Launcher l;
    return l;
}

bool launch(const QUrl& url)
{
    if (launcher()) return launcher()(url);
    return QDesktopServices::openUrl(url);
}

// Reduces the object's stored name to one plain file name, since it is appended to the private
// folder's path. Directories go first, then backslashes become underscores and leading dots are
// dropped: "a/b/.x.png" gives "x.png". A name of dots only ends up empty and falls back to
// "object", with the type's preferred suffix if it has one.
QString safeFileName(const Object& o)
{
    QString name = QFileInfo(o.name).fileName();
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    while (name.startsWith(QLatin1Char('.'))) name.remove(0, 1);
    if (name.isEmpty()) {
        const QString suffix = o.type().preferredSuffix();
        name = suffix.isEmpty() ? QStringLiteral("object") : QStringLiteral("object.") + suffix;
    }
    return name;
}

QString refusal(const QString& name, const DocumentCheck& check)
{
    return QCoreApplication::translate(
               "objects", "\"%1\" is not opened: qn opens only documents (pictures, sound, "
                          "video, plain text, PDF and office files), and nothing shows that it "
                          "is one (%2).")
        .arg(name, check.description());
}

// A refused object can still leave the document as a file, for the user to judge.
void offerToSave(const Object& o, const QString& name, const DocumentCheck& check)
{
    const QString question =
        refusal(name, check) +
        QCoreApplication::translate("objects", "\n\nSave it as a file instead?");
    // Any answer but Yes, and an empty path from the file dialog, leaves without writing anything.
    if (fw::messageBox(question, fw::MessageButtons::YesNo, fw::MessageIcon::Warning) != fw::IDYES)
        return;
    const QString path = fw::askFileName({fw::FileDialogRequest::SaveAs, name, nullptr});
    if (path.isEmpty()) return;
    QString reason;
    if (!fw::writeFileAtomically(path, o.data, &reason))
        fw::messageBox(QCoreApplication::translate("objects", "Cannot save \"%1\": %2")
                           .arg(QDir::toNativeSeparators(path), reason),
                       fw::MessageButtons::Ok, fw::MessageIcon::Error);
}

constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
// On a folder the execute bit is what lets the owner enter it, so the file mask alone would make
// the files inside unreachable.
constexpr QFile::Permissions kOwnerFolder = kOwnerOnly | QFile::ExeOwner;
}  // namespace

// After the swap the parameter holds the previous launcher, so a caller can pass the returned
// value back to restore it. An empty one selects QDesktopServices again.
ObjectOpener::Launcher ObjectOpener::setLauncher(Launcher l)
{
    std::swap(launcher(), l);
    return l;
}

ObjectOpener::ObjectOpener(ObjectTable* table)
    : QObject(table), m_table(table), m_watcher(new QFileSystemWatcher(this))
{
    // The serial differs for each opener in the process, so object 3 of two open documents gets
    // the folders doc1-object3 and doc2-object3 and neither overwrites the other.
    static int serial = 0;
    m_serial = ++serial;
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &ObjectOpener::fileChanged);
    // Editors often save by writing a new file and renaming it over the old one.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this](const QString& dir) {
        // The signal names only the folder, so the files are matched by their parent path. This
        // also catches a save during which the watch on the file itself was lost.
        for (const auto& [id, file] : m_files)
            if (QFileInfo(file).absolutePath() == dir) fileChanged(file);
    });
}

ObjectOpener::~ObjectOpener() { closeAll(); }

bool ObjectOpener::open(int id, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error) *error = why;
        return false;
    };
    const Object* o = m_table->object(id);
    if (!o) return fail(tr("The object no longer exists."));

    // A link is launched from its source path: no copy is made and nothing enters m_files, so
    // edits to the source are not picked up here.
    if (o->linked) {
        if (!QFileInfo::exists(o->source))
            return fail(tr("The source of the link, %1, does not exist.").arg(o->source));
        if (const DocumentCheck check = checkDocumentFile(o->source); !check.document)
            return fail(refusal(QDir::toNativeSeparators(o->source), check));
        if (!launch(QUrl::fromLocalFile(o->source)))
            return fail(tr("No application is set up to open %1.").arg(o->source));
        return true;
    }

    const QString name = safeFileName(*o);
    // The check gets the data together with the cleaned name, the same name that a new private
    // file receives.
    if (const DocumentCheck check = checkDocument(o->data, name); !check.document) {
        offerToSave(*o, name, check);
        return fail(QString());  // the user has been asked already
    }
    const QString root = fw::objectWorkingFolder();
    if (root.isEmpty()) return fail(tr("The private folder for objects is not available."));

    // An object opened before keeps its path, even if its name has changed since. Its current data
    // is written over that file again.
    QString path = privateFile(id);
    if (path.isEmpty()) {
        // One folder per object keeps the object's own file name for the application's title.
        const QString folder = QStringLiteral("%1/doc%2-object%3").arg(root).arg(m_serial).arg(id);
        if (!QDir().mkpath(folder) || !QFile::setPermissions(folder, kOwnerFolder))
            return fail(
                QCoreApplication::translate("objects", "%1: cannot make the folder").arg(folder));
        path = folder + QLatin1Char('/') + name;
    }
    // The folder is already owner-only; the file is made so too once it is in place.
    QString reason;
    if (!fw::writeFileAtomically(path, o->data, &reason))
        return fail(QStringLiteral("%1: %2").arg(path, reason));
    if (!QFile::setPermissions(path, kOwnerOnly))
        return fail(
            QCoreApplication::translate("objects", "%1: cannot make it readable by its owner only")
                .arg(path));
    // Recorded before the launch, so closeAll() removes the file even when no application could be
    // started.
    m_files[id] = path;
    m_watcher->addPath(path);
    m_watcher->addPath(QFileInfo(path).absolutePath());
    if (!launch(QUrl::fromLocalFile(path)))
        return fail(tr("No application is set up to open %1 (%2).").arg(name, o->typeName()));
    return true;
}

QString ObjectOpener::privateFile(int id) const
{
    auto it = m_files.find(id);
    return it == m_files.end() ? QString() : it->second;
}

// Comparing the bytes is what makes this safe to call for every notification: the write done by
// open() equals the object's data and ends here without marking the document modified. A real
// difference replaces the data and has the table redraw the object.
bool ObjectOpener::pickUpChanges(int id)
{
    const QString path = privateFile(id);
    Object* o = m_table->object(id);
    if (path.isEmpty() || !o) return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;  // between a removal and a rename
    const QByteArray bytes = file.readAll();
    // A read error may have left only part of the file in `bytes`, so the object keeps its old
    // data.
    if (file.error() != QFile::NoError || bytes == o->data) return false;
    o->data = bytes;
    m_table->changed(id);
    return true;
}

void ObjectOpener::fileChanged(const QString& path)
{
    for (const auto& [id, file] : m_files) {
        if (file != path) continue;
        pickUpChanges(id);
        // A file replaced by rename is a new file: follow it again.
        if (QFileInfo::exists(path) && !m_watcher->files().contains(path)) m_watcher->addPath(path);
        return;
    }
}

void ObjectOpener::closeAll()
{
    // The watches go first, so that deleting the files is not reported as a change to them.
    // removePaths() warns about an empty list, hence the tests.
    if (!m_watcher->files().isEmpty()) m_watcher->removePaths(m_watcher->files());
    if (!m_watcher->directories().isEmpty()) m_watcher->removePaths(m_watcher->directories());
    for (const auto& [id, file] : m_files) QDir(QFileInfo(file).absolutePath()).removeRecursively();
    m_files.clear();
}

}  // namespace objects

/*
 * Reads and writes document files whole, and runs a document's life from new or open through save
 * to close. Contents pass through an in-memory Archive: opening reads the file first and then
 * loads from the bytes, while saving stores everything before the file is touched. The save
 * commands meet in doSave, which goes through doSaveAs when there is no usable path, and both end
 * in onSaveDocument. Errors are shown to the user where they occur, so callers only get false.
 * Closing detaches the views, leaves the template and deletes the document later.
 */
#include "framework/document.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "framework/application.h"
#include "framework/atomicfile.h"
#include "framework/doctemplate.h"
#include "framework/filedialogs.h"
#include "framework/mdichild.h"
#include "framework/mdiframe.h"
#include "framework/messagebox.h"
#include "framework/view.h"

namespace fw {

FW_IMPLEMENT_DYNAMIC(Document, CommandTarget)

// clang-format off
FW_BEGIN_COMMAND_MAP(Document, CommandTarget)
    onCommand<&Document::onFileClose>(ID_FILE_CLOSE),
    onCommand<&Document::onFileSave>(ID_FILE_SAVE),
    onCommand<&Document::onFileSaveAs>(ID_FILE_SAVE_AS),
FW_END_COMMAND_MAP()
// clang-format on

namespace {
QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// Reasons come with or without a full stop; this makes the message end in just one and leaves an
// empty reason empty.
QString sentence(QString reason)
{
    if (!reason.isEmpty() && !reason.endsWith(QLatin1Char('.'))) reason += QLatin1Char('.');
    return reason;
}

void reportFileError(const char* verb, const QString& path, const QString& reason)
{
    messageBox(QCoreApplication::translate("fw", "Cannot %1 \"%2\": %3")
                   .arg(QLatin1String(verb), shown(path), sentence(reason)),
               MessageButtons::Ok, MessageIcon::Error);
}

// Empty until a test installs a factory, which means that AtomicFile does the writing. Being a
// local static, it is made on first use.
SaveFileFactory& saveFileFactory()
{
    static SaveFileFactory factory;
    return factory;
}

FileReadHook& fileReadHook()
{
    static FileReadHook hook;
    return hook;
}

// Lets a caller set the reason and return false in one statement; a null `reason` is allowed.
bool fail(QString* reason, const QString& why)
{
    if (reason) *reason = why;
    return false;
}

// Rounds up, so a file one byte over 512 MB is reported as 513 MB and not as the limit itself.
QString megabytes(qint64 bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20); }

// What tells one state of a file from another: a change of any of these while the file was
// read means the bytes read may mix two versions.
bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Changed asks for another attempt, while Failed is final and has already set the reason.
enum class ReadOutcome { Done, Failed, Changed };

ReadOutcome refuse(QString* reason, const QString& why)
{
    fail(reason, why);
    return ReadOutcome::Failed;
}

// One attempt at a consistent read. `bytes` is written only on Done, and Changed leaves `reason`
// unset for the caller to fill in.
ReadOutcome readOnce(const QString& path, QByteArray* bytes, QString* reason, Links links)
{
    // Not blocking: opening a pipe for reading would wait for a writer.
    const QByteArray name = QFile::encodeName(path);
    const int noFollow = links == Links::Refuse ? O_NOFOLLOW : 0;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | noFollow);
    // ELOOP also reports a chain of links that never ends, so it means a refused link only when
    // O_NOFOLLOW was asked for.
    if (fd < 0 && errno == ELOOP && noFollow)
        return refuse(reason, QCoreApplication::translate("fw", "it is a symbolic link"));
    if (fd < 0) return refuse(reason, qt_error_string(errno));
    QFile file;
    // From here the QFile owns the descriptor, so every return below closes it.
    file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
    struct stat before {};
    // Asks the open descriptor and not the path, so the checks concern the very file that is read
    // even if the path is replaced meanwhile.
    if (::fstat(fd, &before) != 0) return refuse(reason, qt_error_string(errno));
    if (S_ISDIR(before.st_mode))
        return refuse(reason, QCoreApplication::translate("fw", "it is a folder"));
    if (!S_ISREG(before.st_mode))
        return refuse(reason, QCoreApplication::translate(
                                  "fw", "it is not a regular file but a device, pipe or socket"));
    if (before.st_size > kMaxDocumentFileBytes)
        return refuse(
            reason,
            QCoreApplication::translate("fw", "it is %1 MB, more than the %2 MB that can be opened")
                .arg(megabytes(before.st_size), megabytes(kMaxDocumentFileBytes)));

    // One byte more than the file holds, to see it grow.
    QByteArray data(qsizetype(before.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    // A read may return less than asked, so this goes on until the end of the file or a full
    // buffer. For a file of 100 bytes the buffer holds 101: getting 101 means that it grew, 99
    // that it shrank, and both count as changed below.
    while (got < data.size()) {
        const qint64 n = file.read(data.data() + got, data.size() - got);
        if (n < 0) return refuse(reason, file.errorString());
        if (n == 0) break;
        got += qsizetype(n);
    }
    if (fileReadHook()) fileReadHook()(path);
    struct stat after {
    }, atPath{};
    // The path is looked up again the way it was opened. This catches a file replaced by a rename,
    // where the descriptor still shows the old file and its size and modification time may not
    // have changed.
    const int named =
        noFollow ? ::lstat(name.constData(), &atPath) : ::stat(name.constData(), &atPath);
    if (got != before.st_size || ::fstat(fd, &after) != 0 || !sameFile(before, after) ||
        named != 0 || !sameFile(before, atPath))
        return ReadOutcome::Changed;
    // Drops the spare byte that was there to detect growth.
    data.truncate(got);
    *bytes = std::move(data);
    return ReadOutcome::Done;
}

// The folder's entry for a renamed file reaches the disk only when the folder is synced.
void syncFolderOf(const QString& path)
{
    // Errors are ignored here: the new file is already in place, and the save is not reported as
    // failed for this.
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

SaveFileFactory setSaveFileFactoryForTesting(SaveFileFactory factory)
{
    return std::exchange(saveFileFactory(), std::move(factory));
}

FileReadHook setFileReadHookForTesting(FileReadHook hook)
{
    return std::exchange(fileReadHook(), std::move(hook));
}

bool readDocumentFile(const QString& path, QByteArray* bytes, QString* reason, Links links)
{
    // Tries again at once, without a pause; only Changed leaves the switch and goes round the
    // loop.
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (readOnce(path, bytes, reason, links)) {
        case ReadOutcome::Done: return true;
        case ReadOutcome::Failed: return false;
        case ReadOutcome::Changed: break;
        }
    }
    return fail(reason,
                QCoreApplication::translate("fw", "it kept changing while it was being read"));
}

bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* reason)
{
    if (QFileInfo(path).isDir())
        return fail(reason, QCoreApplication::translate("fw", "it is a folder"));
    // The usual way: each step runs only if the one before it succeeded, and the failing step
    // gives the reason.
    if (!saveFileFactory()) {
        AtomicFile file(path, AtomicFile::Target::Output);
        return file.open(reason) && file.write(bytes, reason) && file.commit(reason);
    }
    // QSaveFile writes a temporary file beside the target, syncs it to disk (fdatasync) and
    // renames it over the target in commit(); until then the old file stays as it was.
    std::unique_ptr<QSaveFile> file =
        saveFileFactory() ? saveFileFactory()(path) : std::make_unique<QSaveFile>(path);
    // Unbuffered: a buffered QSaveFile on a full disk reports a short write with no error,
    // and commit() would then put the cut-off file in place.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(reason, file->errorString());
    // A write that stops short says why only when tried again (the disk filled up meanwhile).
    qint64 written = 0, n = 0;
    // Goes on from where the last write stopped: if 60 of 100 bytes were taken, the next call
    // offers the other 40. A result of -1 then gives the system's error, while 0 gives "only 60 of
    // 100 bytes could be written".
    while (written < bytes.size() &&
           (n = file->write(bytes.constData() + written, bytes.size() - written)) > 0)
        written += n;
    if (written != bytes.size()) {
        const QString why =
            n < 0 ? file->errorString()
                  : QCoreApplication::translate("fw", "only %1 of %2 bytes could be written")
                        .arg(written)
                        .arg(bytes.size());
        // Discards the temporary file, so the target keeps its old contents.
        file->cancelWriting();
        return fail(reason, why);
    }
    if (!file->commit()) return fail(reason, file->errorString());
    // Must follow commit, since it is the rename that changes the folder.
    syncFolderOf(path);
    return true;
}

Document::Document() = default;

Document::~Document()
{
    // Covers a document deleted without onCloseDocument; after a normal close the pointer is
    // already null.
    if (m_template) m_template->removeDocument(this);
}

void Document::setTitle(const QString& title)
{
    if (title == m_title) return;
    m_title = title;
    for (View* v : m_views)
        if (ChildFrame* f = v->parentFrame()) f->updateTitle();
}

void Document::setPathName(const QString& path, bool addToRecentFiles)
{
    // Kept absolute, so a later change of the working directory does not redirect the next save.
    m_path = QFileInfo(path).absoluteFilePath();
    setTitle(QFileInfo(path).fileName());
    if (addToRecentFiles)
        if (Application* app = Application::instance()) app->addToRecentFileList(m_path);
}

void Document::setModified(bool modified)
{
    // The signal is sent only when the flag really changes.
    if (modified == m_modified) return;
    m_modified = modified;
    emit modifiedChanged(modified);
}

void Document::addView(View* view)
{
    if (m_views.contains(view)) return;
    m_views.append(view);
    view->m_document = this;
}

void Document::removeView(View* view)
{
    m_views.removeAll(view);
    // The view may have been given to another document meanwhile, and that link must stay.
    if (view->m_document == this) view->m_document = nullptr;
}

void Document::updateAllViews(View* sender)
{
    // The sender is skipped; with a null sender every view is told.
    for (View* v : m_views)
        if (v != sender) v->onDocumentChanged(sender);
}

bool Document::onNewDocument()
{
    deleteContents();
    m_path.clear();
    setModified(false);
    return true;
}

bool Document::onOpenDocument(const QString& path)
{
    QByteArray bytes;
    QString reason;
    // Reading comes before deleteContents, so a file that cannot be read leaves the present
    // contents alone.
    if (!readDocumentFile(path, &bytes, &reason)) {
        reportFileError("open", path, reason);
        return false;
    }
    deleteContents();
    Archive archive(Archive::Load, QFileInfo(path).absoluteFilePath(), std::move(bytes));
    serialize(archive);
    if (archive.failed()) {
        // A load that fails midway may have left part of the contents behind.
        deleteContents();
        reportFileError("read", path, archive.error());
        return false;
    }
    setModified(false);
    return true;
}

bool Document::onSaveDocument(const QString& path)
{
    Archive archive(Archive::Store, QFileInfo(path).absoluteFilePath());
    serialize(archive);
    // Checked before writing, so contents that cannot be stored never replace the old file.
    if (archive.failed()) {
        reportFileError("save", path, archive.error());
        return false;
    }
    QString reason;
    if (!writeFileAtomically(path, archive.bytes(), &reason)) {
        reportFileError("save", path, reason);
        return false;
    }
    setModified(false);
    return true;
}

void Document::onCloseDocument()
{
    // Set first, so that code run while the windows close can see it through isClosing.
    m_closing = true;
    // Closing a frame removes its view from the list.
    const QList<View*> views = m_views;
    // closeFrame serves views that have a window; a view without one is only detached. There is no
    // save prompt here, so callers such as onFileClose ask first.
    for (View* v : views) {
        if (ChildFrame* f = v->parentFrame())
            f->closeFrame();
        else
            removeView(v);
    }
    m_views.clear();
    deleteContents();
    if (m_template) m_template->removeDocument(this);
    // Deferred because a member function such as onFileClose may still be running on this object.
    deleteLater();
}

void Document::deleteContents() {}

void Document::serialize(Archive&) {}

bool Document::askToSaveChanges()
{
    if (!m_modified) return true;
    const int answer = messageBox(tr("Save changes to %1?").arg(m_title),
                                  MessageButtons::YesNoCancel, MessageIcon::Question);
    if (answer == IDCANCEL) return false;
    if (answer == IDNO) return true;
    return doFileSave();
}

bool Document::canCloseFrame(ChildFrame* frame)
{
    // One view in another frame is enough to close without asking; with no views at all, the
    // question is asked.
    for (View* v : m_views)
        if (v->parentFrame() != frame) return true;  // another window still shows the document
    return askToSaveChanges();
}

bool Document::doSave(const QString& path, bool replace)
{
    if (path.isEmpty()) {
        QString suggested = m_path;
        // A document never saved is offered under its title in the current folder.
        if (suggested.isEmpty()) suggested = QDir::current().filePath(m_title);
        return doSaveAs(suggested, defaultSaveType(), replace);
    }
    if (!onSaveDocument(path)) return false;
    // Without `replace`, path and title stay as they were, though the default onSaveDocument still
    // clears the modified flag.
    if (replace) setPathName(path);
    return true;
}

bool Document::doSaveAs(const QString& suggested, const QString& type, bool replace)
{
    Application* app = Application::instance();
    FileDialogRequest request{FileDialogRequest::SaveAs, suggested,
                              app ? app->mainWindow() : nullptr};
    if (m_template) request.types = m_template->fileTypes();
    request.type = type;
    // Starts as the type passed in, which stands if the dialog does not change it.
    QString chosen = type;
    request.chosenType = &chosen;
    const QString target = askFileName(request);
    if (target.isEmpty()) return false;
    // Set only around onSaveDocument and cleared before the result is checked, so a failed save
    // leaves no type behind for the next one.
    m_chosenSaveType = chosen;
    const bool saved = onSaveDocument(target);
    m_chosenSaveType.clear();
    if (!saved) return false;
    if (replace) setPathName(target);
    return true;
}

bool Document::doFileSave()
{
    const QFileInfo info(m_path);
    // A path whose file no longer exists is not read-only: saving goes to the same path and makes
    // the file again.
    if (m_path.isEmpty() || (info.exists() && !info.isWritable())) return doSave(QString());
    return doSave(m_path);
}

void Document::onFileClose()
{
    if (!askToSaveChanges()) return;
    onCloseDocument();
}

void Document::onFileSave() { doFileSave(); }

// The empty path makes doSave ask for a name, even when the document has a file.
void Document::onFileSaveAs() { doSave(QString()); }

}  // namespace fw

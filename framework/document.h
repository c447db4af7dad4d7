// A document: its title, path, modified flag and views, and the virtual operations the
// framework calls to make it new, open it, save it and close it.
#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include "framework/archive.h"
#include "framework/commandtarget.h"

class QSaveFile;

namespace fw {

class ChildFrame;
class MultiDocTemplate;
class View;

// The largest document file that is opened: a larger one is refused before it is read.
constexpr qint64 kMaxDocumentFileBytes = qint64(512) * 1024 * 1024;

// Whether a path that is a symbolic link is read through (a document the user named) or refused
// (a file in a folder of the program's own, where a link can only have been planted).
enum class Links { Follow, Refuse };

// Reads a whole document file into `bytes`. Only a regular file of at most
// kMaxDocumentFileBytes is read (never a folder, device or pipe, which could block or never
// end), and only as it was at one moment: a file that changes while it is read is read again,
// up to three times. False, with the reason in `reason`, otherwise.
bool readDocumentFile(const QString& path, QByteArray* bytes, QString* reason,
                      Links links = Links::Follow);

// Writes `bytes` to `path` through a temporary file beside it, flushed to disk and renamed
// over the old file only when complete; then the folder is synced too. A failed write leaves
// the old file whole and no temporary behind. `path` is what the user named (an
// AtomicFile::Target::Output): a link to a file is written through, a link to nothing refused,
// a device or named pipe written in place. False, with the reason, on failure.
bool writeFileAtomically(const QString& path, const QByteArray& bytes, QString* reason);

// Test seams. The save file that writeFileAtomically writes through instead when a factory is
// installed (a QSaveFile on the path), so that a test can make a write fail as a full disk does; and
// a call made after each read of readDocumentFile, before the file is checked for changes.
// Each returns the one it replaces; an empty one restores the default.
using SaveFileFactory = std::function<std::unique_ptr<QSaveFile>(const QString& path)>;
SaveFileFactory setSaveFileFactoryForTesting(SaveFileFactory factory);
using FileReadHook = std::function<void(const QString& path)>;
FileReadHook setFileReadHookForTesting(FileReadHook hook);

class Document : public QObject, public CommandTarget {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()
    FW_DECLARE_COMMAND_MAP()

public:
    Document();
    ~Document() override;

    const QString& title() const { return m_title; }
    void setTitle(const QString& title);
    const QString& pathName() const { return m_path; }
    // Makes `path` the document's file, its file name the title, and (when asked) puts it at
    // the front of the recent-file list.
    void setPathName(const QString& path, bool addToRecentFiles = true);

    bool isModified() const { return m_modified; }
    void setModified(bool modified = true);

    MultiDocTemplate* docTemplate() const { return m_template; }
    const QList<View*>& views() const { return m_views; }
    View* firstView() const { return m_views.value(0); }
    void addView(View* view);
    void removeView(View* view);
    void updateAllViews(View* sender = nullptr);

    // Overridables. New: empty contents, not modified. Open: read the file (readDocumentFile)
    // and load it through serialize(). Save: store through serialize() and write the file
    // (writeFileAtomically). Close: close every window of the document and delete it.
    virtual bool onNewDocument();
    virtual bool onOpenDocument(const QString& path);
    virtual bool onSaveDocument(const QString& path);
    virtual void onCloseDocument();
    virtual void deleteContents();
    virtual void serialize(Archive& archive);

    // Asks "Save changes to <title>?" if modified: Yes saves (false if that fails), No goes on,
    // Cancel gives false.
    virtual bool askToSaveChanges();
    // Whether `frame` may close: asks to save when it shows the document's last view.
    virtual bool canCloseFrame(ChildFrame* frame);

    // Saves to `path`, or asks for a name when it is empty; `replace` makes the new name the
    // document's own. False when cancelled or failed.
    bool doSave(const QString& path, bool replace = true);
    // Asks for a name, starting from `suggested` and file type `type` (one of the template's
    // file types; empty for All Files), and saves there as doSave does.
    bool doSaveAs(const QString& suggested, const QString& type, bool replace = true);
    // Save: to the document's file, or through Save As when it has none or it is read-only.
    // Also what the save prompt's Yes does.
    virtual bool doFileSave();
    bool isClosing() const { return m_closing; }

    // The file type that Save As starts with; empty for All Files.
    virtual QString defaultSaveType() const { return {}; }

    // What the document knows of its file that its stored bytes (serialize) do not say, such
    // as a text file's encoding and line end: crash recovery keeps it beside them, and gives it
    // back once they are loaded again.
    virtual QJsonObject recoveryNote() const { return {}; }
    virtual void restoreRecoveryNote(const QJsonObject& /*note*/) {}

    void onFileClose();
    void onFileSave();
    void onFileSaveAs();

protected:
    // While onSaveDocument runs after a Save As: the file type the user left selected (empty
    // for All Files); empty for every other save.
    const QString& chosenSaveType() const { return m_chosenSaveType; }

signals:
    void modifiedChanged(bool modified);

private:
    friend class MultiDocTemplate;
    MultiDocTemplate* m_template = nullptr;
    QString m_title;
    QString m_path;
    bool m_modified = false;
    bool m_closing = false;
    QList<View*> m_views;
    QString m_chosenSaveType;
};

}  // namespace fw

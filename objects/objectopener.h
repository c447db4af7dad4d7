// "Open" out of place: an embedded object's data is written to a file of its own in the
// compound-document services' private folder and handed to the desktop's application for its
// type; changes to that file come back into the object. A linked object opens its source.
// Only what is known to be a document is opened (programcheck.h); anything else is refused.
#pragma once

#include <functional>
#include <map>

#include <QObject>
#include <QString>
#include <QUrl>

class QFileSystemWatcher;

namespace objects {

class ObjectTable;

class ObjectOpener : public QObject {
    Q_OBJECT
public:
    // Hands a file to the desktop (QDesktopServices::openUrl by default); tests replace it.
    using Launcher = std::function<bool(const QUrl&)>;
    static Launcher setLauncher(Launcher launcher);  // returns the one it replaces

    explicit ObjectOpener(ObjectTable* table);
    ~ObjectOpener() override;  // removes the private files

    // False, with a reason for the user, when the object is not known to be a document, the
    // private folder is missing, the file cannot be written or the desktop has no application
    // for it. An embedded object that is refused is put to the user here, with the offer to save
    // it as a file instead (Yes asks where, through the file dialog); `error` is then empty.
    bool open(int id, QString* error = nullptr);

    // The private file of object `id` while it is open; empty otherwise.
    QString privateFile(int id) const;
    // Reads the private file of `id` back into the object if it changed (the watcher does this
    // by itself). True when the object changed.
    bool pickUpChanges(int id);
    // Stops following the files and removes them (the document is closing or being reloaded).
    void closeAll();

private:
    void fileChanged(const QString& path);

    ObjectTable* m_table;
    QFileSystemWatcher* m_watcher;
    std::map<int, QString> m_files;  // object id -> private file
    int m_serial;                    // names this document's files in the shared folder
};

}  // namespace objects

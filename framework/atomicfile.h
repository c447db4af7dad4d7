// A file replaced whole or not at all, and private until it is in place.
//
// The new contents go to a temporary file in the target's folder, under a short name of its own
// (a target whose name is near the longest a folder allows still gets one) and readable by its
// owner only: it is made with O_CREAT | O_EXCL | O_NOFOLLOW and mode 0600, never wider, so no
// one else can open it meanwhile and no link planted under its name is followed. commit() syncs
// it to disk, gives it its final mode, renames it over the target and syncs the folder, so that
// after a crash or a full disk the target is either the old file or the whole new one. A file not
// committed is removed. A symbolic link at the target is replaced, not followed; a caller that
// means to write through one resolves it first.
//
// The bytes are written either through write() or, by whoever is handed temporaryPath(), by
// path (the printer writes its PDF so); commit() checks that the name still holds the file made
// here.
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>

namespace fw {

class AtomicFile {
public:
    explicit AtomicFile(const QString& path);
    ~AtomicFile();  // removes a temporary file that was not committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    const QString& path() const { return m_path; }

    // Makes the temporary file. False, with the reason, when the target is a folder or a
    // read-only file, or its folder cannot be opened or written in.
    bool open(QString* reason);
    bool isOpen() const { return m_fd >= 0; }
    QString temporaryPath() const;

    // Appends all of `bytes`, or gives the reason it could not (a full disk, a size limit).
    bool write(const QByteArray& bytes, QString* reason);
    // Puts the temporary file in the target's place with permission bits `mode`. False, with the
    // reason, when that fails; the temporary file is then removed and the target is untouched.
    bool commit(mode_t mode, QString* reason);
    // Removes the temporary file; the target stays as it was.
    void cancel();

    // The permission bits the file at `path` keeps when it is replaced: its own when it
    // exists, else those a new file gets (0666 less the umask).
    static mode_t modeFor(const QString& path);

private:
    QString m_path;
    QByteArray m_name;      // the target's name in its folder
    QByteArray m_tempName;  // the temporary file's name in the same folder
    int m_folder = -1;
    int m_fd = -1;
};

}  // namespace fw

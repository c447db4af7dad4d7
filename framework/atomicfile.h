// A file replaced whole or not at all, and private until it is in place.
//
// The new contents go to a temporary file in the target's folder, under a short name of its own
// (a target whose name is near the longest a folder allows still gets one) and readable by its
// owner only: it is made with O_CREAT | O_EXCL | O_NOFOLLOW and mode 0600, never wider, so no
// one else can open it meanwhile and no link planted under its name is followed. commit() syncs
// it to disk, gives it its final mode, renames it over the target and syncs the folder, so that
// after a crash or a full disk the target is either the old file or the whole new one. A file not
// committed is removed, and so is one pending when SIGINT, SIGTERM, SIGHUP, SIGQUIT or SIGPIPE
// ends the process (where the process left those signals to their default).
//
// What the target may be depends on who named it:
// - Replace: a file of the program's own. The name is replaced whatever it holds; a symbolic
//   link there is replaced, not followed. Given an open folder, the file is made and renamed
//   through that folder, never by path, so a folder swapped for a link after it was checked
//   receives nothing.
// - Output: a file the user named. A link that leads to a file is written through; one that
//   leads nowhere is refused. A character device or a named pipe is never replaced: the bytes
//   are gathered in a temporary file of the system's temporary folder and written into it in
//   place by commit(); a named pipe that no program reads is refused at open(). Sockets and
//   block devices are refused.
// A replacement never carries the setuid, setgid or sticky bit of the file it replaces.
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
    enum class Target { Replace, Output };

    explicit AtomicFile(const QString& path, Target target = Target::Replace);
    // The file `name` of the folder open as `folder` (which is duplicated and held), replaced
    // through it; messages call the folder `shownFolder`.
    AtomicFile(int folder, const QString& name, const QString& shownFolder);
    ~AtomicFile();  // removes a temporary file that was not committed
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The file replaced: for an Output, once open, the one a link leads to.
    const QString& path() const { return m_path; }

    // Makes the temporary file. False, with the reason, when the target is a folder, a
    // read-only file, a link to nothing, a socket, a block device or a named pipe nobody reads,
    // or its folder cannot be opened or written in.
    bool open(QString* reason);
    bool isOpen() const { return m_fd >= 0; }
    // True when commit() writes into the target (a device or named pipe) instead of replacing it.
    bool writesInPlace() const { return m_device >= 0; }
    QString temporaryPath() const;

    // Appends all of `bytes`, or gives the reason it could not (a full disk, a size limit).
    bool write(const QByteArray& bytes, QString* reason);
    // Puts the temporary file in the target's place with permission bits `mode` (only the
    // read, write and execute bits are kept), or writes it into a device or pipe. False, with
    // the reason, when that fails; the temporary file is then removed and a replaced target is
    // untouched.
    bool commit(mode_t mode, QString* reason);
    // The same with the bits the target keeps (modeFor, as found by open()).
    bool commit(QString* reason);
    // Removes the temporary file; the target stays as it was.
    void cancel();

    // The permission bits the file at `path` keeps when it is replaced: its own read, write
    // and execute bits when it exists, else those a new file gets (0666 less the umask).
    static mode_t modeFor(const QString& path);

private:
    bool resolveOutput(QString* reason);
    bool openInPlace(const QByteArray& name, QString* reason);
    bool copyInPlace(QString* reason);

    QString m_path;
    Target m_target = Target::Replace;
    QByteArray m_name;      // the target's name in its folder
    QByteArray m_tempName;  // the temporary file's name in m_folder
    QString m_tempFolder;   // m_folder's path, for temporaryPath() and messages
    int m_folder = -1;      // where the temporary file is made
    int m_fd = -1;
    int m_device = -1;  // an Output that is written in place
    int m_slot = -1;    // where a signal finds the temporary file to remove it
    mode_t m_mode = 0;
    bool m_resolved = false;
    bool m_heldFolder = false;  // made through a folder held open, never by path
};

}  // namespace fw

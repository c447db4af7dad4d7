// Saves that fail: through the seam (a disk that fills up, a temporary file that cannot be
// made) and for real (a folder as the target, a folder that is gone, a read-only folder, a full
// file system). Each leaves the old file byte for byte, tells the user why and which file, and
// keeps the document modified, with no temporary file left behind.
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <QDir>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

#include "fixtures.h"
#include "framework/document.h"

using namespace fw;

namespace {
// A save file on a disk that takes `room` bytes and then no more, or on which no file can be
// made at all (room < 0).
class FullDiskFile : public QSaveFile {
public:
    FullDiskFile(const QString& path, qint64 room) : QSaveFile(path), m_room(room) {}
    bool open(OpenMode mode) override
    {
        if (m_room >= 0) return QSaveFile::open(mode);
        setErrorString(QStringLiteral("Permission denied"));
        return false;
    }

protected:
    // As the system does: what fits is written, and the next write fails.
    qint64 writeData(const char* data, qint64 size) override
    {
        const qint64 n = std::min(size, m_room);
        m_room -= n;
        if (n > 0) return QSaveFile::writeData(data, n);
        setErrorString(QStringLiteral("No space left on device"));
        return -1;
    }

private:
    qint64 m_room;
};

const QByteArray kOld = "{\\rtf1 the old file, which must survive}";

struct SaveFailure {
    const char* name;
    // Where the save goes, made under `dir`; empty skips the case.
    std::function<QString(const QString& dir)> target;
    const char* reason;
    qint64 room = 0;  // through the seam: bytes the disk takes (-1: no file can be made)
    bool seam = false;
    bool permissions = false;  // needs permissions to refuse root too
};

QString oldFile(const QString& dir)
{
    const QString p = dir + "/letter.rtf";
    QFile f(p);
    return f.open(QIODevice::WriteOnly) && f.write(kOld) == kOld.size() ? p : QString();
}

SaveFailure failures[] = {
    {"DiskFillsUp", oldFile, "No space left on device", 16, true},
    {"NoTemporaryFile", oldFile, "Permission denied", -1, true},
    {"TargetIsAFolder", [](const QString& d) { return QDir(d).mkdir("sub") ? d + "/sub" : ""; },
     "it is a folder"},
    {"FolderIsGone", [](const QString& d) { return d + "/gone/letter.rtf"; },
     "No such file or directory"},
    {"ReadOnlyFolder",
     [](const QString& d) {
         const QString p = oldFile(d);
         return QFile::setPermissions(d, QFileDevice::ReadOwner | QFileDevice::ExeOwner)
                    ? p
                    : QString();
     },
     "Permission denied", 0, false, true},
};

void expectNothingLost(const QStringList& messages, RelDoc* doc, const QString& target,
                       const char* reason, const QByteArray& old)
{
    EXPECT_TRUE(doc->isModified());
    EXPECT_TRUE(doc->pathName().isEmpty());  // not renamed after the file it missed
    if (!old.isNull()) {
        EXPECT_EQ(readFile(target), old);
    }
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(target))) << messages[0];
    EXPECT_TRUE(messages[0].contains(QLatin1String(reason))) << messages[0];
}
void PrintTo(const SaveFailure& c, std::ostream* os) { *os << c.name; }
}  // namespace

class SaveFailureTest : public ReliabilityTest,
                        public ::testing::WithParamInterface<SaveFailure> {};

TEST_P(SaveFailureTest, LeavesTheOldFileAndSaysWhy)
{
    const SaveFailure& c = GetParam();
    const QString folder = path("place");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString target = c.target(folder);
    ASSERT_FALSE(target.isEmpty());
    const QByteArray old = QFileInfo(target).isFile() ? readFile(target) : QByteArray();
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    RelDoc* doc = newDocument("the new text, longer than the room on the disk");

    std::optional<PermissionsApply> permissions;
    if (c.permissions) {
        permissions.emplace();
        if (!permissions->ok()) GTEST_SKIP() << "cannot give up root's access to every file";
    }
    SaveFileFactory previous;
    if (c.seam)
        previous = setSaveFileFactoryForTesting(
            [room = c.room](const QString& p) { return std::make_unique<FullDiskFile>(p, room); });
    EXPECT_FALSE(doc->doSave(target));
    if (c.seam) setSaveFileFactoryForTesting(previous);
    permissions.reset();

    expectNothingLost(messages, doc, target, c.reason, old);
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Once the cause is gone, the same save goes through.
    if (QFileInfo(target).isDir()) return;
    QDir().mkpath(QFileInfo(target).path());
    messages.clear();
    EXPECT_TRUE(doc->doSave(target)) << messages.join('\n');
    EXPECT_FALSE(doc->isModified());
    EXPECT_TRUE(readFile(target).contains("the new text"));
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveFailureTest, ::testing::ValuesIn(failures),
                         [](const auto& info) { return std::string(info.param.name); });

// A real full file system: a 64 KiB tmpfs mounted in the test's own folder (root only; skipped
// where mounting is not allowed).
TEST_F(ReliabilityTest, SaveOnAFullFileSystemLeavesTheOldFile)
{
    const QString mountPoint = path("small");
    ASSERT_TRUE(QDir().mkdir(mountPoint));
    const QByteArray point = QFile::encodeName(mountPoint);
    if (mount("tmpfs", point.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs: " << strerror(errno);
    struct Unmount {
        QByteArray point;
        ~Unmount() { umount2(point.constData(), MNT_DETACH); }
    } unmount{point};

    const QString target = oldFile(mountPoint);
    ASSERT_FALSE(target.isEmpty());
    RelDoc* doc = newDocument("start");
    // Far more than 64 KiB once stored.
    QTextCursor(doc->textDocument()).insertText(QString(200 * 1024, QLatin1Char('x')));
    ASSERT_TRUE(doc->isModified());

    EXPECT_FALSE(doc->doSave(target));
    expectNothingLost(messages, doc, target, "No space left on device", kOld);
    EXPECT_EQ(QDir(mountPoint).entryList(QDir::Files), QStringList{"letter.rtf"});
}

// Files that are not what a document file should be: each opens with what it holds or is
// refused with a message that names it, and the rest of the editor carries on as it was.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include "fixtures.h"
#include "framework/document.h"

using namespace fw;

namespace {
struct HostileCase {
    const char* name;
    // Makes the file (or folder) to open at `path`; false skips the case with the reason.
    std::function<bool(const QString& path, QString* skip)> make;
    const char* refusal;  // part of the message; null: the file opens
    FileReadHook hook = {};
    const char* opensWith = nullptr;  // the text it opens with, when that is known
    const char* warning = nullptr;    // part of the one message a file that opens brings
};

bool write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray binaryBytes()
{
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    QRandomGenerator rng(7);
    for (char& c : bytes) c = char(rng.bounded(256));
    bytes[0] = '\0';  // and certainly a zero byte first
    return bytes;
}

const auto text = [](const QString& path, QString*) { return write(path, "plain text\n"); };

HostileCase cases[] = {
    {"Folder", [](const QString& p, QString*) { return QDir().mkdir(p); }, "it is a folder"},
    {"EmptyFile", [](const QString& p, QString*) { return write(p, {}); }, "empty"},
    {"BinaryFile",
     [](const QString& p, QString*) { return write(p, binaryBytes()); },
     nullptr,
     {},
     nullptr,
     "is not a text file: it holds NUL bytes"},
    {"TruncatedRtf", [](const QString& p, QString*) { return write(p, "{\\rtf1 {\\b bold"); },
     nullptr},
    {"LargerThanTheLimit",
     [](const QString& p, QString*) {
         QFile f(p);  // sparse: nothing is written
         return f.open(QIODevice::WriteOnly) && f.resize(kMaxDocumentFileBytes + 1);
     },
     "more than the 512 MB that can be opened"},
    {"Device",
     [](const QString& p, QString* skip) {
         *skip = "cannot link to /dev/zero";
         return QFile::link("/dev/zero", p);
     },
     "not a regular file"},
    {"Pipe", [](const QString& p, QString*) { return mkfifo(QFile::encodeName(p), 0600) == 0; },
     "not a regular file"},
    {"VanishesWhileRead", text, "No such file or directory",
     [](const QString& p) { QFile::remove(p); }},
    {"ChangesOnceWhileRead", text, nullptr,
     [once = std::make_shared<bool>(true)](const QString& p) {
         if (std::exchange(*once, false)) write(p, "changed text");
     },
     "changed text"},
    {"KeepsChangingWhileRead", text, "it kept changing while it was being read",
     [n = std::make_shared<int>(0)](const QString& p) {
         write(p, QByteArray("version ") + QByteArray::number(++*n));
     }},
};
void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }
}  // namespace

class HostileFileTest : public ReliabilityTest,
                        public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileFileTest, OpensWhatItHoldsOrIsRefusedByNameAndDisturbsNothingElse)
{
    const HostileCase& c = GetParam();
    RelDoc* other = newDocument("work in progress");
    ASSERT_NE(other, nullptr);
    const QString target = path(QString::fromLatin1(c.name));
    QString skip;
    if (!c.make(target, &skip)) GTEST_SKIP() << "cannot make the file: " << skip.toStdString();
    const FileReadHook previous = setFileReadHookForTesting(c.hook);

    Document* doc = app->openDocumentFile(target);
    setFileReadHookForTesting(previous);
    settle();

    if (c.refusal) {
        EXPECT_EQ(doc, nullptr);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(target))) << messages[0];
        EXPECT_TRUE(messages[0].contains(QLatin1String(c.refusal))) << messages[0];
        EXPECT_EQ(windowCount(), 1);
        EXPECT_EQ(app->documents(), QList<Document*>{other});
    } else {
        ASSERT_NE(doc, nullptr) << messages.join('\n');
        if (c.warning) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(target))) << messages[0];
            EXPECT_TRUE(messages[0].contains(QLatin1String(c.warning))) << messages[0];
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join('\n');
        }
        EXPECT_FALSE(doc->isModified());
        EXPECT_FALSE(textOf(doc).isEmpty());
        if (c.opensWith) {
            EXPECT_EQ(textOf(doc), QLatin1String(c.opensWith));
        }
        EXPECT_EQ(windowCount(), 2);
    }
    // The document that was open before is as it was.
    EXPECT_EQ(textOf(other), "work in progress");
    EXPECT_TRUE(other->isModified());
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileFileTest, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Root reads files whatever their permissions; the test gives that up to see the refusal.
TEST_F(ReliabilityTest, AnUnreadableFileIsRefusedByName)
{
    const QString target = path("secret.rtf");
    ASSERT_TRUE(writeFile(target, "{\\rtf1 secret}"));
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::WriteOwner));
    PermissionsApply permissions;
    if (!permissions.ok()) GTEST_SKIP() << "cannot give up root's access to every file";

    EXPECT_EQ(app->openDocumentFile(target), nullptr);
    settle();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(target)) << messages[0];
    EXPECT_TRUE(messages[0].contains("Permission denied")) << messages[0];
    EXPECT_EQ(windowCount(), 0);
}

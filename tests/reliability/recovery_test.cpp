// Crash recovery driven directly: files appear at the interval for modified documents and go
// on save, close and a normal exit; what a run that did not end normally kept is offered, and
// restored (modified, under its name) or discarded as the user answers. The folder is the
// user's alone: hostile states of it are refused and said once, and its files are owner-only.
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "fixtures.h"
#include "framework/document.h"
#include "framework/recovery.h"

using namespace fw;

class RecoveryTest : public ReliabilityTest {
protected:
    QString folder() const { return path("recovery"); }
    QStringList files(const QString& pattern = "*") const
    {
        return QDir(folder()).entryList({pattern}, QDir::Files, QDir::Name);
    }
    QJsonObject record(const QString& name) const
    {
        return QJsonDocument::fromJson(readFile(QDir(folder()).filePath(name))).object();
    }
};

TEST_F(RecoveryTest, ModifiedDocumentsAreKeptAtTheIntervalUntilSavedOrClosed)
{
    RecoveryManager recovery(*app, folder());
    ASSERT_TRUE(recovery.isActive());
    RelDoc* typed = newDocument("first draft");
    RelDoc* untouched = newDocument();
    ASSERT_TRUE(typed->isModified());
    ASSERT_FALSE(untouched->isModified());

    recovery.setInterval(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return files("*.json").size() == 1; }, 5000));
    recovery.waitForWrites();
    const QString json = files("*.json").value(0);
    EXPECT_EQ(record(json).value("title").toString(), typed->title());
    EXPECT_EQ(record(json).value("pid").toInteger(), QCoreApplication::applicationPid());
    EXPECT_TRUE(record(json).value("path").toString().isEmpty());
    const QString data = QDir(folder()).filePath(QString(json).replace(".json", ".data"));
    EXPECT_TRUE(readFile(data).contains("first draft"));
    EXPECT_TRUE(recovery.lastError().isEmpty()) << recovery.lastError();

    // More typing is kept at the next tick, under the same name.
    type(typed, " and more");
    recovery.saveNow();
    recovery.waitForWrites();
    EXPECT_TRUE(readFile(data).contains("first draft and more"));
    EXPECT_EQ(files("*.json"), QStringList{json});

    // A save removes it; typing again brings it back; closing removes it.
    ASSERT_TRUE(typed->doSave(path("draft.rtf")));
    recovery.waitForWrites();
    EXPECT_TRUE(files("*.json").isEmpty());
    EXPECT_TRUE(files("*.data").isEmpty());
    type(typed, "!");
    recovery.saveNow();
    recovery.waitForWrites();
    ASSERT_EQ(files("*.json").size(), 1);
    EXPECT_EQ(record(files("*.json")[0]).value("path").toString(), path("draft.rtf"));
    typed->onCloseDocument();
    settle();
    recovery.waitForWrites();
    EXPECT_EQ(files(), QStringList{recovery.runId() + ".lock"});

    // A normal exit leaves nothing.
    recovery.finish();
    EXPECT_TRUE(files().isEmpty());
}

TEST_F(RecoveryTest, WhatADeadRunKeptIsOfferedAndRestoredOrDiscarded)
{
    const QString letterPath = path("letter.rtf");
    ASSERT_TRUE(writeFile(letterPath, "{\\rtf1 Dear}"));
    {
        // A run that dies: its documents kept, then no clean-up.
        RecoveryManager dead(*app, folder());
        Document* letter = app->openDocumentFile(letterPath);
        ASSERT_NE(letter, nullptr);
        type(static_cast<RelDoc*>(letter), "Sir, ");
        newDocument("a note");          // Qn1
        newDocument("kept for later");  // Qn2
        dead.saveNow();
        dead.waitForWrites();
        ASSERT_EQ(files("*.json").size(), 3);
    }
    app->closeAllDocuments();
    settle();
    // A run that lives on (its lock is held): its work is not offered.
    RecoveryManager alive(*app, folder());
    newDocument("live work");  // Qn3
    alive.saveNow();

    RecoveryManager next(*app, folder());
    answer = [](const Message& m) {
        if (m.text.contains("letter.rtf")) return IDYES;
        return m.text.contains("\"Qn1\"") ? IDNO : IDCANCEL;
    };
    next.offerRestore();
    settle();

    ASSERT_EQ(messages.size(), 3) << messages.join("\n");
    const QString letterOffer = messages.filter("letter.rtf").value(0);
    EXPECT_TRUE(letterOffer.contains(QDir::toNativeSeparators(letterPath))) << letterOffer;
    EXPECT_TRUE(letterOffer.contains("did not end normally")) << letterOffer;
    const QList<Document*> docs = app->documents();
    ASSERT_EQ(docs.size(), 2);  // the live one and the restored letter
    EXPECT_EQ(windowCount(), 2);
    Document* restored = docs[1];
    EXPECT_EQ(restored->pathName(), letterPath);
    EXPECT_EQ(restored->title(), "letter.rtf");
    EXPECT_TRUE(restored->isModified());
    EXPECT_EQ(textOf(restored), "Sir, Dear");
    EXPECT_EQ(readFile(letterPath), "{\\rtf1 Dear}");  // the file itself is untouched

    // Left: the one to ask about later, the letter kept again under the new run, and the live
    // run's work; the discarded note and the dead run's lock are gone.
    next.waitForWrites();
    alive.waitForWrites();
    auto titles = [this] {
        QStringList t;
        for (const QString& name : files("*.json")) t << record(name).value("title").toString();
        t.sort();
        return t;
    };
    EXPECT_EQ(titles(), (QStringList{"Qn2", "Qn3", "letter.rtf"}));
    EXPECT_EQ(files("*.lock").size(), 2);  // alive's and next's

    // The next start asks again about the one put off, and only about it.
    messages.clear();
    answer = [](const Message&) { return IDNO; };
    RecoveryManager third(*app, folder());
    third.offerRestore();
    third.waitForWrites();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("\"Qn2\"")) << messages[0];
    EXPECT_EQ(titles(), (QStringList{"Qn3", "letter.rtf"}));
}

TEST_F(RecoveryTest, AnExitThatNeverAskedKeepsTheModifiedDocuments)
{
    {
        RecoveryManager run(*app, folder());
        newDocument("never asked about");
        newDocument();
        run.finish();
    }
    app->closeAllDocuments();
    settle();
    ASSERT_EQ(files("*.json").size(), 1);
    EXPECT_TRUE(files("*.lock").isEmpty());

    answer = [](const Message&) { return IDYES; };
    RecoveryManager next(*app, folder());
    next.offerRestore();
    ASSERT_EQ(app->documents().size(), 1);
    EXPECT_EQ(textOf(app->documents()[0]), "never asked about");
    EXPECT_TRUE(app->documents()[0]->isModified());
}

namespace {
mode_t modeOf(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

bool makeFolder(const QString& path, mode_t mode)
{
    const QByteArray name = QFile::encodeName(path);
    return ::mkdir(name.constData(), 0700) == 0 && ::chmod(name.constData(), mode) == 0;
}

using testsupport::setImmutable;

bool link(const QString& target, const QString& at)
{
    return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
}

const QByteArray kPlantedRecord =
    R"({"path":"","title":"planted","pid":1,"time":"2020-01-01T00:00:00.000Z"})";

// How the folder is when recovery starts. `arrange` makes it so, or says why it cannot here.
struct HostileFolder {
    const char* name;
    std::function<QString(const QString& folder, const QString& elsewhere)> arrange;
    bool usable;       // recovery keeps documents there
    const char* said;  // what the one message says, when the folder is refused
    std::function<void(const QString& folder, const QString& elsewhere)> check;
};

const HostileFolder kHostileFolders[] = {
    {"SymlinkToAnotherFolder",
     [](const QString& folder, const QString& elsewhere) {
         return makeFolder(elsewhere, 0755) && link(elsewhere, folder) ? QString() : "no link";
     },
     false, "it is a symbolic link", nullptr},
    {"SymlinkToAFolderNotYetMade",
     [](const QString& folder, const QString& elsewhere) {
         return link(elsewhere, folder) ? QString() : "no link";
     },
     false, "it is a symbolic link",
     [](const QString&, const QString& elsewhere) {
         EXPECT_FALSE(QFileInfo::exists(elsewhere));  // not made through the link
     }},
    {"OpenToOthersWhichChmodMends",
     [](const QString& folder, const QString&) {
         return makeFolder(folder, 0755) ? QString() : "no folder";
     },
     true, "", nullptr},
    {"OpenToOthersAndUnchangeable",
     [](const QString& folder, const QString&) -> QString {
         if (!makeFolder(folder, 0755)) return "no folder";
         if (!setImmutable(folder, true))
             return "making a folder immutable needs root and a file system that has the flag";
         return {};
     },
     false, "others may open it (mode 755), and it cannot be made private", nullptr},
    {"OwnedByAnotherUser",
     [](const QString& folder, const QString&) -> QString {
         if (!makeFolder(folder, 0700)) return "no folder";
         if (::chown(QFile::encodeName(folder).constData(), 65534, 65534) != 0)
             return "giving a folder to another user needs root";
         return {};
     },
     false, "it belongs to the user", nullptr},
    {"AFileInsteadOfAFolder",
     [](const QString& folder, const QString&) {
         return writeFile(folder, "not a folder") ? QString() : "no file";
     },
     false, "it is a file, not a folder", nullptr},
    {"SymlinkedRecoveryFiles",
     // A dead run's record that is a link, and one whose bytes are a link, both leading out.
     [](const QString& folder, const QString& elsewhere) {
         const bool ok = makeFolder(folder, 0700) && makeFolder(elsewhere, 0755) &&
                         writeFile(elsewhere + "/record.json", kPlantedRecord) &&
                         writeFile(elsewhere + "/secret.rtf", "{\\rtf1 outside}") &&
                         link(elsewhere + "/record.json", folder + "/1-1000-1.json") &&
                         writeFile(folder + "/2-1000-1.json", kPlantedRecord) &&
                         link(elsewhere + "/secret.rtf", folder + "/2-1000-1.data");
         return ok ? QString() : "not planted";
     },
     true, "",
     [](const QString& folder, const QString& elsewhere) {
         for (const char* planted : {"/1-1000-1.json", "/2-1000-1.json", "/2-1000-1.data"})
             EXPECT_FALSE(QFileInfo(folder + planted).isSymLink()) << planted;
         EXPECT_EQ(readFile(elsewhere + "/record.json"), kPlantedRecord);
         EXPECT_EQ(readFile(elsewhere + "/secret.rtf"), "{\\rtf1 outside}");
     }},
};

void PrintTo(const HostileFolder& c, std::ostream* os) { *os << c.name; }

class HostileRecoveryFolder : public RecoveryTest,
                              public ::testing::WithParamInterface<HostileFolder> {
protected:
    QString elsewhere() const { return path("elsewhere"); }
    // What other users could read: every file under `elsewhere`.
    QByteArray readableByOthers() const
    {
        QByteArray all;
        QDirIterator it(elsewhere(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) all += readFile(it.next());
        return all;
    }
};

TEST_P(HostileRecoveryFolder, IsRefusedAndSaidOnceOrMadePrivate)
{
    const HostileFolder& c = GetParam();
    // The flag goes again whatever happens, or the test's folder could never be removed.
    const std::unique_ptr<void, std::function<void(void*)>> unflag(
        this, [this](void*) { setImmutable(folder(), false); });
    if (const QString why = c.arrange(folder(), elsewhere()); !why.isEmpty()) GTEST_SKIP() << why;

    RecoveryManager recovery(*app, folder());
    EXPECT_EQ(recovery.isActive(), c.usable);
    recovery.offerRestore();
    newDocument("words nobody else may read");
    recovery.saveNow();
    recovery.saveNow();
    recovery.waitForWrites();
    settle();
    QCoreApplication::processEvents();

    if (c.usable) {
        EXPECT_TRUE(messages.isEmpty()) << messages.join('\n');
        EXPECT_EQ(modeOf(folder()), 0700u);
        EXPECT_EQ(files("*.json").size(), 1);
    } else {
        ASSERT_EQ(messages.size(), 1) << messages.join('\n');
        EXPECT_TRUE(messages[0].contains(QDir::toNativeSeparators(folder()))) << messages[0];
        EXPECT_TRUE(messages[0].contains(c.said)) << messages[0];
    }
    EXPECT_FALSE(readableByOthers().contains("words nobody else may read"));
    EXPECT_EQ(app->documents().size(), 1) << "a planted file was restored";
    if (c.check) c.check(folder(), elsewhere());
}

INSTANTIATE_TEST_SUITE_P(States, HostileRecoveryFolder, ::testing::ValuesIn(kHostileFolders),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace

TEST_F(RecoveryTest, FilesAreOwnerOnlyFromTheStartWhateverTheUmask)
{
    const mode_t previous = ::umask(0);
    RecoveryManager recovery(*app, folder());
    newDocument("under a permissive umask");
    recovery.saveNow();
    recovery.waitForWrites();
    ::umask(previous);
    ASSERT_TRUE(recovery.isActive());
    EXPECT_EQ(modeOf(folder()), 0700u);
    const QStringList kept = files("*.data") + files("*.json");
    ASSERT_EQ(kept.size(), 2) << kept.join(' ');
    for (const QString& name : kept)
        EXPECT_EQ(modeOf(QDir(folder()).filePath(name)), 0600u) << name;
    EXPECT_TRUE(QDir(folder()).entryList({".qn-*"}, QDir::Hidden | QDir::Files).isEmpty());
}

TEST_F(RecoveryTest, AWriteThatFailsIsSaidOncePerRun)
{
    RecoveryManager recovery(*app, folder());
    ASSERT_TRUE(recovery.isActive());
    // Where the first document's bytes would go, a folder: every write of them fails.
    ASSERT_TRUE(QDir().mkpath(QDir(folder()).filePath(recovery.runId() + "-1.data")));
    RelDoc* doc = newDocument("first words");
    recovery.saveNow();
    recovery.waitForWrites();
    type(doc, " and more");
    recovery.saveNow();
    recovery.waitForWrites();
    QCoreApplication::processEvents();
    ASSERT_EQ(messages.size(), 1) << messages.join('\n');
    EXPECT_TRUE(messages[0].contains("not being kept for crash recovery")) << messages[0];
    EXPECT_TRUE(messages[0].contains(recovery.runId() + "-1.data")) << messages[0];
    EXPECT_TRUE(messages[0].contains("it is a folder")) << messages[0];
    EXPECT_FALSE(recovery.lastError().isEmpty());
}

// The folder checked at the start is swapped, later, for a link to a folder others can read,
// with a planted record in it: what is kept still goes to the folder checked, and nothing is
// read from, listed in or removed from the other.
TEST_F(RecoveryTest, AFolderSwappedAfterTheStartReceivesNothing)
{
    RecoveryManager recovery(*app, folder());
    ASSERT_TRUE(recovery.isActive());
    RelDoc* doc = newDocument("before the swap");
    recovery.saveNow();
    recovery.waitForWrites();

    const QString moved = path("moved"), elsewhere = path("elsewhere");
    ASSERT_TRUE(QDir().rename(folder(), moved));
    ASSERT_TRUE(makeFolder(elsewhere, 0755));
    ASSERT_TRUE(link(elsewhere, folder()));
    ASSERT_TRUE(writeFile(elsewhere + "/1-1000-1.json", kPlantedRecord));
    ASSERT_TRUE(writeFile(elsewhere + "/1-1000-1.data", "{\\rtf1 planted}"));
    const QStringList planted = QDir(elsewhere).entryList(QDir::Files | QDir::Hidden);

    type(doc, " and secret words after it");
    newDocument("another secret");
    recovery.saveNow();
    recovery.waitForWrites();
    recovery.offerRestore();
    settle();

    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), planted);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n');  // nothing planted was offered
    EXPECT_EQ(app->documents().size(), 2);
    const QStringList kept = QDir(moved).entryList({"*.data"}, QDir::Files);
    ASSERT_EQ(kept.size(), 2);
    QByteArray all;
    for (const QString& name : kept) all += readFile(moved + "/" + name);
    EXPECT_TRUE(all.contains("secret words after it"));
    EXPECT_TRUE(all.contains("another secret"));

    // A normal exit lets the lock go, and keeps the open documents, in the folder checked.
    recovery.finish();
    EXPECT_EQ(QDir(moved).entryList(QDir::Files | QDir::Hidden).size(), 4);
    EXPECT_TRUE(QDir(moved).entryList({"*.lock"}, QDir::Files).isEmpty());
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files | QDir::Hidden), planted);
}

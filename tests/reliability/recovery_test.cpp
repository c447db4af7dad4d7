// Crash recovery driven directly: files appear at the interval for modified documents and go
// on save, close and a normal exit; what a run that did not end normally kept is offered, and
// restored (modified, under its name) or discarded as the user answers.
#include <QDir>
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
    QStringList files(const QString& pattern = "*") const {
        return QDir(folder()).entryList({pattern}, QDir::Files, QDir::Name);
    }
    QJsonObject record(const QString& name) const {
        return QJsonDocument::fromJson(readFile(QDir(folder()).filePath(name))).object();
    }
};

TEST_F(RecoveryTest, ModifiedDocumentsAreKeptAtTheIntervalUntilSavedOrClosed) {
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

TEST_F(RecoveryTest, WhatADeadRunKeptIsOfferedAndRestoredOrDiscarded) {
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

TEST_F(RecoveryTest, AnExitThatNeverAskedKeepsTheModifiedDocuments) {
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

// Open out of place: the private file, following its changes, and that only documents open:
// the rest is refused with the offer to save it as a file.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "fixtures.h"
#include "framework/filedialogs.h"
#include "objects/objectopener.h"
#include "framework/startupservices.h"

using namespace objects;
using namespace fixtures;

namespace {

// Opening is tested without starting a real application: SetUp installs a launcher that records
// the URLs it is given, and TearDown puts the previous one back, since the launcher is shared
// beyond one test. Tests insert objects into the fixture's document, call the table's opener, and
// then look at the recorded URLs, the private files, the message boxes and the Save As requests. A
// refused object must leave the list of launched URLs empty.
struct OpenerFixture : ::testing::Test {
    QList<QUrl> launched;
    ObjectOpener::Launcher previous;
    QTextDocument doc;
    ObjectTable* table = ObjectTable::of(&doc);

    void SetUp() override
    {
        previous = ObjectOpener::setLauncher([this](const QUrl& url) {
            launched.append(url);
            return true;
        });
    }
    void TearDown() override { ObjectOpener::setLauncher(previous); }
    // Uses a fresh cursor at the end of the document, so repeated calls append and the objects
    // inserted earlier stay where they are.
    int insert(const Object& o)
    {
        QTextCursor c(&doc);
        c.movePosition(QTextCursor::End);
        return table->insert(c, o);
    }
};

TEST_F(OpenerFixture, OpenWritesAPrivateFileAndFollowsItsChanges)
{
    const int id = insert(pictureObject(distinctPicture(4, 4), "sketch.png"));
    // Insertion has just modified the document; clearing the flag makes the later isModified check
    // depend on the outside edit.
    doc.setModified(false);
    ASSERT_TRUE(table->opener().open(id));
    const QString path = table->opener().privateFile(id);
    ASSERT_EQ(launched, QList<QUrl>{QUrl::fromLocalFile(path)});
    // The slash keeps a folder whose name merely begins with the same characters from passing.
    EXPECT_TRUE(path.startsWith(fw::objectWorkingFolder() + "/"));
    EXPECT_EQ(QFileInfo(path).fileName(), "sketch.png");
    // Qt keeps one hex digit each for owner, user, group and others, in that order, so 0x0077
    // picks the last two.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);  // nothing for group and others
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), table->object(id)->data);
    file.close();

    // The desktop's application saves a new picture, by renaming over the file as many do.
    QSignalSpy spy(table, &ObjectTable::objectChanged);
    // Made in memory with a different size, 9 by 5 against 4 by 4, so a reload shows in the
    // presentation as well as in the data.
    const QByteArray edited = png(distinctPicture(9, 5));
    {
        // The block ends the life of the QFile, which flushes and closes it, so the file is
        // complete before it is renamed.
        QFile next(path + ".new");
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        next.write(edited);
    }
    // QFile::rename does not overwrite, so the old file has to go first. For a moment nothing
    // exists at this path, and the opener has to pick up the new file that then appears there.
    QFile::remove(path);
    ASSERT_TRUE(QFile::rename(path + ".new", path));
    // Runs the event loop until the signal comes, for at most five seconds, and returns false if
    // it does not.
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(table->object(id)->data, edited);
    EXPECT_EQ(table->object(id)->presentation.size(), QSize(9, 5));
    EXPECT_TRUE(doc.isModified());

    // Closing removes both the file and the folder that held it.
    table->opener().closeAll();  // the document closes
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
}

// Fills the fields by hand instead of reading a file, so a case can pair a name and a declared
// type with bytes that contradict them.
Object embedded(const char* name, const char* mime, const QByteArray& data)
{
    Object o;
    o.name = name;
    o.mimeType = mime;
    o.data = data;
    return o;
}

// Makes a link without looking at the source, so the data stays empty and the declared type is
// whatever the caller says.
Object linked(const QString& source, const char* mime)
{
    Object o;
    o.linked = true;
    o.source = source;
    o.name = QFileInfo(source).fileName();
    o.mimeType = mime;
    return o;
}

// Enough of the start of each kind of file for the MIME database to see what it is.
QByteArray zipNamed(const QByteArray& firstEntry)
{
    // The lengths are given because the literals hold zero bytes, at which a plain C string would
    // end. 10 + 20 bytes make up the 30 of a ZIP local header, so the first entry's name starts at
    // offset 30, where type detection looks for it.
    return QByteArray("PK\x03\x04\x14\0\0\0\0\0", 10) + QByteArray(20, '\0') + firstEntry;
}

TEST_F(OpenerFixture, OnlyDocumentsOpenAndAllElseIsRefusedWithTheOfferToSaveIt)
{
    QTemporaryDir dir;
    const QString tool = writeFile(dir, "tool", "plain text, but executable");
    // Name, declared type and contents give no cause for refusal here; the owner's execute bit is
    // what sets this file apart from letter.txt.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString letter = writeFile(dir, "letter.txt", "Dear reader,\n");
    // Padded with 504 zero bytes further down, these 8 make a block of 512, the size of a compound
    // file header.
    const QByteArray ole("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8);
    // The rows come at the decision from different sides. "x.bat" is declared as text/plain and
    // its name gives it away, while "notes.txt" has a harmless name and type but contents that
    // begin like a script. The same name with ordinary words in it opens, so neither the name nor
    // the declared type is enough.
    const struct {
        const char* what;
        Object object;
        bool opens;
    } cases[] = {
        // Programs and scripts of other systems, which the desktop could hand to an interpreter.
        {"batch file", embedded("x.bat", "text/plain", "@echo off\r\ndel /q *.*\r\n"), false},
        {"command script", embedded("x.cmd", "text/plain", "@echo off\r\nstart calc\r\n"), false},
        {"DOS program",
         embedded("x.com", "application/octet-stream",
                  QByteArray("\xb4\x09\xba\x0d\x01\xcd\x21\xcd\x20", 9)),
         false},
        {"screen saver",
         embedded("x.scr", "application/octet-stream",
                  QByteArray("MZ\x90\0\x03\0\0\0", 8) + QByteArray(56, '\0')),
         false},
        {"program information file",
         embedded("x.pif", "application/octet-stream",
                  QByteArray(1, '\0') + QByteArray("MS-DOS Prompt").leftJustified(544, '\0')),
         false},
        {"shortcut",
         embedded("x.lnk", "application/octet-stream",
                  QByteArray("L\0\0\0\x01\x14\x02\0\0\0\0\0\xc0\0\0\0\0\0\0F", 20)),
         false},
        {"VBScript",
         embedded("x.vbs", "text/plain", "CreateObject(\"WScript.Shell\").Run \"calc\"\r\n"),
         false},
        {"HTML application",
         embedded("x.hta", "text/html",
                  "<html><head><hta:application id=\"x\"/></head><body>"
                  "<script>new ActiveXObject('WScript.Shell')</script>"
                  "</body></html>"),
         false},
        {"Windows script file",
         embedded("x.wsf", "text/xml",
                  "<job id=\"x\"><script language=\"VBScript\">"
                  "MsgBox \"hi\"</script></job>"),
         false},
        {"PowerShell script",
         embedded("x.ps1", "text/plain", "Remove-Item -Recurse -Force $HOME\n"), false},
        {"registry file",
         embedded("x.reg", "text/plain",
                  "Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_CURRENT_USER\\Software\\x]\r\n\"a\"=\"b\"\r\n"),
         false},
        {"Java Web Start file",
         embedded("x.jnlp", "application/xml",
                  "<?xml version=\"1.0\"?>\n"
                  "<jnlp codebase=\"http://example.org\">"
                  "<application-desc main-class=\"X\"/></jnlp>\n"),
         false},
        // What was refused before the list turned around.
        {"ELF executable",
         embedded("a.out", "application/octet-stream",
                  QByteArray("\x7f"
                             "ELF\x02\x01\x01",
                             7) +
                      QByteArray(64, 0)),
         false},
        {"shell script",
         embedded("install.sh", "application/x-shellscript", "#!/bin/sh\nrm -rf ~\n"), false},
        {"script in disguise", embedded("notes.txt", "text/plain", "#!/usr/bin/weird\n"), false},
        {"desktop entry",
         embedded("launch.desktop", "text/plain", "[Desktop Entry]\nType=Application\nExec=sh\n"),
         false},
        {"executable link source", linked(tool, "text/plain"), false},
        // Documents.
        {"PNG picture", embedded("sketch.png", "image/png", png(distinctPicture(4, 4))), true},
        {"PDF",
         embedded("report.pdf", "application/pdf",
                  "%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n"),
         true},
        {"plain text", embedded("notes.txt", "text/plain", "words\n"), true},
        {"OpenDocument text",
         embedded("letter.odt", "application/vnd.oasis.opendocument.text",
                  zipNamed("mimetypeapplication/vnd.oasis.opendocument.text")),
         true},
        {"old Word document",
         embedded("memo.doc", "application/msword", ole + QByteArray(504, '\0')), true},
        {"linked text", linked(letter, "text/plain"), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers No to the offer to save, so no Save As dialog comes up in this loop. It is made
        // anew for each case, which also resets the count of messages.
        ScriptedMessages messages(fw::IDNO);
        // The fixture is shared by all cases, so the URLs of the one before have to be dropped.
        launched.clear();
        const int id = insert(c.object);
        QString error;
        const bool opened = table->opener().open(id, &error);
        EXPECT_EQ(opened, c.opens) << error.toStdString();
        // A link opens its source file itself, while an embedded object opens the private copy
        // written for it. Either way exactly one URL is launched and nothing is asked.
        if (c.opens) {
            const QString file =
                c.object.linked ? c.object.source : table->opener().privateFile(id);
            EXPECT_EQ(launched, QList<QUrl>{QUrl::fromLocalFile(file)});
            EXPECT_TRUE(messages.shown.isEmpty());
            continue;
        }
        EXPECT_TRUE(launched.isEmpty());
        // A refusal must not leave a copy of the contents in the working folder.
        EXPECT_TRUE(table->opener().privateFile(id).isEmpty());
        // Embedded: asked here whether to save it instead. Linked: the reason for the caller.
        const QString said = c.object.linked ? error : messages.shown.value(0);
        // Exactly one of the two ways is used. An embedded object brings up one question and
        // leaves the error empty, so the caller does not report it twice; a linked one shows
        // nothing and hands its reason back in the error.
        EXPECT_EQ(messages.shown.size(), c.object.linked ? 0 : 1)
            << messages.shown.join('\n').toStdString();
        if (!c.object.linked) {
            EXPECT_EQ(messages.buttons.value(0), fw::MessageButtons::YesNo);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
        // A link is named by its full path in the platform's notation, an embedded object by its
        // name alone.
        const QString name =
            c.object.linked ? QDir::toNativeSeparators(c.object.source) : c.object.name;
        // The text has to say what the object was taken for both by its name and by its contents,
        // so the user can see where the two differ.
        for (const QString& part : {"\"" + name + "\" is not opened", QString("by its name: "),
                                    QString("by its contents: ")})
            EXPECT_TRUE(said.contains(part)) << said.toStdString();
    }
}

TEST_F(OpenerFixture, ARefusedObjectIsSavedAsAFileOnlyWhereTheUserSays)
{
    QTemporaryDir dir;
    const QByteArray script = "@echo off\r\nformat c:\r\n";
    // The field asked stands for the Save As dialog, not for the question before it, which comes
    // up once in every case. For "No" a file name is ready but must not be used.
    const struct {
        const char* what;
        int answer;
        QString chosen;  // what the Save As dialog gives back; empty: cancelled
        bool asked, saved;
    } cases[] = {
        {"No", fw::IDNO, dir.filePath("no.bat"), false, false},
        {"Yes, then Cancel", fw::IDYES, {}, true, false},
        {"Yes, then a name", fw::IDYES, dir.filePath("saved.bat"), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedMessages messages(c.answer);
        QList<fw::FileDialogRequest> requests;
        // The lambda refers to locals of this turn of the loop, so the previous presenter is put
        // back right after open and before the ASSERT lines, which could leave the test early.
        const fw::FileDialogPresenter previousDialog =
            fw::setFileDialogPresenter([&](const fw::FileDialogRequest& r) {
                requests.append(r);
                return c.chosen;
            });
        // The result is false even when the user saves the file: saving is not opening.
        EXPECT_FALSE(table->opener().open(insert(embedded("x.bat", "text/plain", script))));
        fw::setFileDialogPresenter(previousDialog);
        EXPECT_EQ(messages.shown.size(), 1);
        // Fatal on a mismatch, because requests[0] is read next and must exist.
        ASSERT_EQ(requests.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(requests[0].kind, fw::FileDialogRequest::SaveAs);
            EXPECT_EQ(requests[0].suggested, "x.bat");
        }
        // After "No" this is the unused name no.bat, which must not have been created.
        QFile saved(c.chosen);
        EXPECT_EQ(saved.exists(), c.saved);
        if (c.saved) {
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            // The script has CR LF line ends, so an exact match also shows that they were not
            // translated on the way.
            EXPECT_EQ(saved.readAll(), script);
        }
        // Even the file the user chose to save is not handed to the desktop afterwards.
        EXPECT_TRUE(launched.isEmpty());
    }
}

}  // namespace

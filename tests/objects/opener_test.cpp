// Open out of place: the private file, following its changes, and that only documents open:
// the rest is refused with the offer to save it as a file.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest/QTest>

#include "fixtures.h"
#include "officefiles.h"
#include "framework/filedialogs.h"
#include "objects/objectopener.h"
#include "framework/startupservices.h"

using namespace objects;
using namespace fixtures;
using namespace officefiles;

namespace {

struct OpenerFixture : ::testing::Test {
    QList<QUrl> launched;
    // What setLauncher returned in SetUp, kept so that TearDown can put it back before the
    // launcher that captures this fixture dangles.
    ObjectOpener::Launcher previous;
    QTextDocument doc;
    // Declared after doc because members are initialised in order and the table is looked up from
    // that document.
    ObjectTable* table = ObjectTable::of(&doc);

    void SetUp() override
    {
        // Returning true tells the opener that the launch worked, so the tests follow the path of
        // a successful open.
        previous = ObjectOpener::setLauncher([this](const QUrl& url) {
            launched.append(url);
            return true;
        });
    }
    void TearDown() override { ObjectOpener::setLauncher(previous); }
    // Puts the object at the end of the document, behind those inserted earlier, and gives back
    // the id by which the table and the opener know it.
    int insert(const Object& o)
    {
        QTextCursor c(&doc);
        c.movePosition(QTextCursor::End);
        return table->insert(c, o);
    }
};

// Follows one embedded picture from opening, through an edit made outside, to the removal of its
// private file when the document closes.
TEST_F(OpenerFixture, OpenWritesAPrivateFileAndFollowsItsChanges)
{
    const int id = insert(pictureObject(distinctPicture(4, 4), "sketch.png"));
    // Inserting counts as a change, so the flag is cleared here; if it is set at the end, the
    // outside edit did it.
    doc.setModified(false);
    ASSERT_TRUE(table->opener().open(id));
    const QString path = table->opener().privateFile(id);
    // Comparing the whole list also shows that the file was launched exactly once.
    ASSERT_EQ(launched, QList<QUrl>{QUrl::fromLocalFile(path)});
    EXPECT_TRUE(path.startsWith(fw::objectWorkingFolder() + "/"));
    EXPECT_EQ(QFileInfo(path).fileName(), "sketch.png");
    // Qt keeps each class of user in its own hex digit, 0x0070 for the group and 0x0007 for
    // others, so the mask is hexadecimal and not the octal 077 of a file mode.
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0077, 0);  // nothing for group and others
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), table->object(id)->data);
    file.close();

    // The desktop's application saves a new picture, by renaming over the file as many do.
    QSignalSpy spy(table, &ObjectTable::objectChanged);
    // The new picture is 9 x 5 instead of 4 x 4, so both the bytes and the size of the
    // presentation show whether the edit arrived.
    const QByteArray edited = png(distinctPicture(9, 5));
    {
        // The inner block closes the file, and so writes out its buffer, before the rename.
        QFile next(path + ".new");
        ASSERT_TRUE(next.open(QIODevice::WriteOnly));
        next.write(edited);
    }
    // QFile::rename does not replace an existing file, so the old one goes first. For a moment the
    // path names nothing, and the opener has to keep following it through that gap.
    QFile::remove(path);
    ASSERT_TRUE(QFile::rename(path + ".new", path));
    // Runs the event loop until the signal comes, for at most 5 seconds. The spy was set before
    // the edit, so the change cannot come too early to be counted.
    ASSERT_TRUE(spy.wait(5000));
    EXPECT_EQ(table->object(id)->data, edited);
    EXPECT_EQ(table->object(id)->presentation.size(), QSize(9, 5));
    EXPECT_TRUE(doc.isModified());

    table->opener().closeAll();  // the document closes
    EXPECT_FALSE(QFileInfo::exists(path));
    // The folder around the private file has to go as well, not just the file.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path).absolutePath()));
}

// An object that carries its own bytes. Many cases pass an empty type, which leaves only the name
// and the data to judge by.
Object embedded(const char* name, const char* mime, const QByteArray& data)
{
    Object o;
    o.name = name;
    o.mimeType = mime;
    o.data = data;
    return o;
}

// An object that holds a path and no data, named after the file it points to. What it contains has
// to be read from the source.
Object linked(const QString& source, const char* mime)
{
    Object o;
    o.linked = true;
    o.source = source;
    o.name = QFileInfo(source).fileName();
    o.mimeType = mime;
    return o;
}

// Runs each case through the same steps: insert, open, then compare what was launched, shown and
// returned. Names and contents vary separately: letter.odt appears as a true text, as a template
// and with a Basic module, so a name alone cannot decide that it opens.
TEST_F(OpenerFixture, OnlyDocumentsOpenAndAllElseIsRefusedWithTheOfferToSaveIt)
{
    // Holds the sources of the linked cases, so it has to outlive the loop.
    QTemporaryDir dir;
    const QString tool = writeFile(dir, "tool", "plain text, but executable");
    // The text itself is harmless; the owner's execute bit is what makes this link source one to
    // refuse.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QString letter = writeFile(dir, "letter.txt", "Dear reader,\n");
    const QString pipe = dir.filePath("pipe.txt");  // opening it to read would wait for ever
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // The eight bytes that start an OLE file. With 504 zeros behind them they fill a 512-byte
    // header that leads nowhere, and alone they serve as the content of vbaProject.bin.
    const QByteArray ole("\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1", 8);
    const QByteArray odt = "application/vnd.oasis.opendocument.text";
    const QByteArray odb = "application/vnd.oasis.opendocument.base";
    // The two headers differ only in the lowest bit of the flags at offset 10, so a template under
    // the name memo.doc can be told from a document only by reading the stream.
    const QByteArray word = wordHeader(false), wordTemplate = wordHeader(true);
    // The start of a workbook stream: a sheet record whose kind is a macro sheet, then the end.
    const QByteArray bookWithMacroSheet("\x85\x00\x08\x00\0\0\0\0\x00\x01\x00\x00"
                                        "\x0a\x00\x00\x00",
                                        16);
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
        {"link to a named pipe", linked(pipe, "text/plain"), false},
        // Documents.
        {"PNG picture", embedded("sketch.png", "image/png", png(distinctPicture(4, 4))), true},
        {"PDF",
         embedded("report.pdf", "application/pdf",
                  "%PDF-1.4\n1 0 obj\n<<>>\nendobj\ntrailer\n<<>>\n%%EOF\n"),
         true},
        {"plain text", embedded("notes.txt", "text/plain", "words\n"), true},
        {"OpenDocument text", embedded("letter.odt", "", openDocument(odt)), true},
        {"Office Open XML text",
         embedded("letter.docx", "", officeOpenXml("wordprocessingml.document.main+xml")), true},
        {"Office Open XML slide show",
         embedded("talk.ppsx", "", officeOpenXml("presentationml.slideshow.main+xml")), true},
        {"old Word document", embedded("memo.doc", "", oleOf({{"WordDocument", word}})), true},
        {"old Excel workbook", embedded("budget.xls", "", oleOf({{"Workbook", "\x09\x08"}})), true},
        {"old PowerPoint show", embedded("talk.pps", "", oleOf({{"PowerPoint Document", "\0\0"}})),
         true},
        {"linked text", linked(letter, "text/plain"), true},
        // Templates, macros, databases, programs and playlists, by their contents first.
        {"OpenDocument database", embedded("x.odb", "", openDocument(odb)), false},
        {"OpenDocument template", embedded("x.ott", "", openDocument(odt + "-template")), false},
        {"OpenDocument template named as a text",
         embedded("letter.odt", "", openDocument(odt + "-template")), false},
        {"OpenDocument text with a Basic module",
         embedded("letter.odt", "",
                  openDocument(odt, {{"Basic/Standard/script-lb.xml", "<library/>"},
                                     {"Basic/Standard/Module1.xml", "<module/>"}})),
         false},
        {"OpenDocument text whose opening runs a macro",
         embedded("letter.odt", "",
                  zipOf({{"mimetype", odt},
                         {"content.xml", "<office:document-content><office:event-listeners>"
                                         "<script:event-listener script:event-name="
                                         "\"dom:load\"/></office:event-listeners>"}})),
         false},
        {"flat XML text",
         embedded("x.fodt", "",
                  "<?xml version=\"1.0\"?>\n<office:document office:mimetype=\""
                  "application/vnd.oasis.opendocument.text\"><office:scripts/></office:document>"),
         false},
        {"Office Open XML template",
         embedded("x.dotx", "", officeOpenXml("wordprocessingml.template.main+xml")), false},
        {"macro-enabled document named as a text",
         embedded(
             "letter.docx", "",
             officeOpenXml("wordprocessingml.document.main+xml", {{"word/vbaProject.bin", ole}})),
         false},
        {"macro-enabled document named as an old Word file",
         embedded("memo.doc", "",
                  zipOf({{"[Content_Types].xml",
                          "<Types><Default ContentType=\"application/"
                          "vnd.ms-word.document.macroEnabled.main+xml\"/></Types>"}})),
         false},
        {"zip archive named as a text",
         embedded("letter.docx", "", zipOf({{"readme.txt", "words"}})), false},
        {"old Word template", embedded("x.dot", "", oleOf({{"WordDocument", wordTemplate}})),
         false},
        {"old Word template named as a document",
         embedded("memo.doc", "", oleOf({{"WordDocument", wordTemplate}})), false},
        {"old Word document with macros",
         embedded("memo.doc", "", oleOf({{"WordDocument", word}}, {"Macros"})), false},
        {"old Excel workbook with an Excel 4 macro sheet",
         embedded("budget.xls", "", oleOf({{"Workbook", bookWithMacroSheet}})), false},
        {"OpenDocument text whose embedded object has a Basic module",
         embedded("letter.odt", "",
                  openDocument(odt, {{"Object 1/content.xml", "<office:document-content/>"},
                                     {"Object 1/Basic/Standard/Module1.xml", "<module/>"}})),
         false},
        {"spreadsheet with an Excel 4 macro sheet",
         embedded("budget.xlsx", "",
                  zipOf({{"[Content_Types].xml",
                          "<Types><Override ContentType=\"application/vnd.openxmlformats-"
                          "officedocument.spreadsheetml.sheet.main+xml\"/><Override ContentType="
                          "\"application/vnd.ms-excel.macrosheet+xml\"/></Types>"}})),
         false},
        {"old Excel template", embedded("x.xlt", "", oleOf({{"Workbook", "\x09\x08"}})), false},
        {"OLE file of no document kind named as a Word file",
         embedded("memo.doc", "", oleOf({{"\x01Ole10Native", "MZ"}})), false},
        {"OLE file cut short", embedded("memo.doc", "", ole + QByteArray(504, '\0')), false},
        {"PostScript picture",
         embedded("x.eps", "", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 10 10\nshowpage\n"),
         false},
        {"database named as a picture",
         embedded("x.png", "", QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0')), false},
        {"PLS playlist",
         embedded("x.pls", "", "[playlist]\nFile1=http://example.org/x\nNumberOfEntries=1\n"),
         false},
        {"ASX playlist",
         embedded("x.asx", "",
                  "<asx version=\"3.0\"><entry><ref href=\"http://example.org/x\"/></entry>"
                  "</asx>\n"),
         false},
        {"playlist named as a text", embedded("notes.txt", "", "#EXTM3U\nhttp://example.org/x\n"),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers No to the offer to save, so a refusal ends there and no file dialog is asked
        // for. It is made anew for each case, which starts its counts at zero.
        ScriptedMessages messages(fw::IDNO);
        // The fixture's list lasts for the whole test, so the URL of an earlier case would
        // otherwise count against this one.
        launched.clear();
        const int id = insert(c.object);
        QString error;
        const bool opened = table->opener().open(id, &error);
        EXPECT_EQ(opened, c.opens) << error.toStdString();
        if (c.opens) {
            // A linked document is launched from where it lies, while an embedded one has to be
            // written to a private file first.
            const QString file =
                c.object.linked ? c.object.source : table->opener().privateFile(id);
            EXPECT_EQ(launched, QList<QUrl>{QUrl::fromLocalFile(file)});
            EXPECT_TRUE(messages.shown.isEmpty());
            continue;
        }
        EXPECT_TRUE(launched.isEmpty());
        // A refused object must not leave a file on the disk either, since the desktop could still
        // open it from there.
        EXPECT_TRUE(table->opener().privateFile(id).isEmpty());
        // Embedded: asked here whether to save it instead. Linked: the reason for the caller.
        const QString said = c.object.linked ? error : messages.shown.value(0);
        // A refusal is told in one place only: an embedded object shows one box and leaves error
        // empty, a linked one shows none and fills error. The value(0) calls give an empty default
        // if no box came, so a missing box fails the case without a crash.
        EXPECT_EQ(messages.shown.size(), c.object.linked ? 0 : 1)
            << messages.shown.join('\n').toStdString();
        if (!c.object.linked) {
            EXPECT_EQ(messages.buttons.value(0), fw::MessageButtons::YesNo);
            EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        }
        // A link is named by its full path in the platform's form, an embedded object by its plain
        // name.
        const QString name =
            c.object.linked ? QDir::toNativeSeparators(c.object.source) : c.object.name;
        // The message has to name the object and give both findings, by name and by contents, so
        // for x.bat it contains "x.bat" in quotes followed by the words is not opened.
        for (const QString& part : {"\"" + name + "\" is not opened", QString("by its name: "),
                                    QString("by its contents: ")})
            EXPECT_TRUE(said.contains(part)) << said.toStdString();
    }
}

// Takes one refused batch file through the three ways the user can answer, and checks that a file
// appears only after both a Yes and a chosen name.
TEST_F(OpenerFixture, ARefusedObjectIsSavedAsAFileOnlyWhereTheUserSays)
{
    QTemporaryDir dir;
    const QByteArray script = "@echo off\r\nformat c:\r\n";
    // The first case has a path ready although no dialog should ask for it, so a file at no.bat
    // would show that the answer No was passed over.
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
        // Records each request and answers with the case's path. The function captures requests
        // and c by reference, so it must not stay set after this round of the loop.
        const fw::FileDialogPresenter previousDialog =
            fw::setFileDialogPresenter([&](const fw::FileDialogRequest& r) {
                requests.append(r);
                return c.chosen;
            });
        // open returns false even when the user saves the object, because saving is not opening.
        EXPECT_FALSE(table->opener().open(insert(embedded("x.bat", "text/plain", script))));
        // Put back before the ASSERT lines below, which leave the test at once when they fail and
        // would otherwise leave a presenter set that refers to variables already gone.
        fw::setFileDialogPresenter(previousDialog);
        EXPECT_EQ(messages.shown.size(), 1);
        ASSERT_EQ(requests.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(requests[0].kind, fw::FileDialogRequest::SaveAs);
            // The dialog starts from the object's own name, which keeps the .bat ending in view of
            // the user.
            EXPECT_EQ(requests[0].suggested, "x.bat");
        }
        QFile saved(c.chosen);
        EXPECT_EQ(saved.exists(), c.saved);
        if (c.saved) {
            ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
            // The file is read without text translation, so the carriage returns of the script
            // have to be saved unchanged too.
            EXPECT_EQ(saved.readAll(), script);
        }
        // Neither the refusal nor the saving may hand the file to the desktop.
        EXPECT_TRUE(launched.isEmpty());
    }
}

}  // namespace

// The qn document's files (RTF, plain text, empty), its embedded objects' items, and several
// windows on one text.
#include <QFile>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/qncntritem.h"
#include "fixtures.h"
#include "framework/mdichild.h"
#include "richedit/richtextedit.h"
#include "rtf/rtf.h"
#include "res/resource.h"

namespace {

using EditorDocumentTest = EditorTest;

// Saving must give these bytes back exactly, since a test searches the saved file for the whole
// string. Different spacing or order of the groups would fail there even if the object meant the
// same.
const QByteArray kObject =
    "{\\object\\objemb{\\*\\objclass Paint.Picture}\\objw600\\objh300{\\*\\objdata 0102ff}"
    "{\\result{\\pict\\wmetafile8\\picw100\\pich50 0100}}}";

TEST_F(EditorDocumentTest, FilesOpenAsRtfOrPlainTextAndSaveAsRtf)
{
    ASSERT_TRUE(start());
    const QString rtfFile = writeFile(
        "formatted.rtf", "{\\rtf1\\ansi\\ansicpg1252 {\\b Bold} caf\\'e9\\par second\\par}");
    // A lone E9 byte before a carriage return is not valid UTF-8, so reading the file as UTF-8
    // could not give the expected letter.
    const QString textFile = writeFile("plain.txt", "caf\xE9\r\nsecond");  // Windows-1252

    for (const QString& file : {rtfFile, textFile}) {
        SCOPED_TRACE(file.toStdString());
        fw::Document* doc = app->openDocumentFile(file);
        ASSERT_EQ(doc, activeDocument());
        QTextDocument& text = *activeView()->editor()->document();
        // The RTF paragraph reads "Bold café" and the plain one "café"; the last four characters
        // let one check serve both.
        EXPECT_EQ(text.begin().text().right(4), QStringLiteral("caf\u00E9"));
        EXPECT_EQ(text.begin().next().text(), "second");
        EXPECT_FALSE(doc->isModified());
        // Loading must not count as an edit, or Undo could take the file's content away.
        EXPECT_FALSE(text.isUndoAvailable());

        const QString saved = path("saved.rtf");
        ASSERT_TRUE(doc->onSaveDocument(saved));
        QFile out(saved);
        ASSERT_TRUE(out.open(QIODevice::ReadOnly));
        const QByteArray bytes = out.readAll();
        EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
        QTextDocument back;
        ASSERT_TRUE(rtf::read(bytes, back));
        // Both sides go through the same writer, so the comparison covers formatting too, not only
        // the characters.
        EXPECT_EQ(rtf::write(back), rtf::write(text));
        // The reference text is not used past this point, as closing may take the document with
        // it. Settling lets deferred deletions finish before the next file opens.
        doc->onCloseDocument();
        settle();
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(EditorDocumentTest, AnEmptyFileIsRefusedByNameAndLeavesNoWindow)
{
    ASSERT_TRUE(start());
    // Start-up may leave a document open; with none left, the empty lists below speak for the
    // refused file alone.
    app->closeAllDocuments();
    settle();
    const QString empty = writeFile("empty.rtf", "");
    EXPECT_EQ(app->openDocumentFile(empty), nullptr);
    settle();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(empty));
    EXPECT_TRUE(messages[0].contains("empty"));
    EXPECT_TRUE(mainFrame()->childFrames().isEmpty());
    EXPECT_TRUE(app->documents().isEmpty());
}

TEST_F(EditorDocumentTest, EachEmbeddedObjectGetsAnItemAndIsWrittenBackWhole)
{
    ASSERT_TRUE(start());
    const QString file = writeFile("object.rtf", "{\\rtf1 before " + kObject + " after\\par}");
    ASSERT_NE(app->openDocumentFile(file), nullptr);
    CQnDoc* doc = activeDocument();
    // Must stop the test on failure, because front() on an empty list is undefined.
    ASSERT_EQ(doc->items().size(), 1);
    const auto* item = dynamic_cast<const CQnCntrItem*>(doc->items().front());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->document(), doc);
    ASSERT_NE(item->description(), nullptr);
    EXPECT_EQ(item->description()->className, "Paint.Picture");
    EXPECT_EQ(item->description()->data, QByteArray::fromHex("0102ff"));

    const QString saved = path("saved.rtf");
    ASSERT_TRUE(doc->onSaveDocument(saved));
    QFile out(saved);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_TRUE(out.readAll().contains(kObject));

    // A new document starts without the old one's items.
    ASSERT_TRUE(doc->OnNewDocument());
    EXPECT_TRUE(doc->items().isEmpty());
}

TEST_F(EditorDocumentTest, WindowsOfOneDocumentShareItsTextAndUndo)
{
    ASSERT_TRUE(start());
    CQnDoc* doc = activeDocument();
    CQnView* first = activeView();
    ASSERT_TRUE(mainFrame()->executeCommand(ID_WINDOW_NEW));
    settle();
    CQnView* second = activeView();
    ASSERT_NE(second, first);
    ASSERT_EQ(second->GetDocument(), doc);
    // One shared QTextDocument, not two kept alike: this is why typing, Compress and Undo reach
    // both windows.
    EXPECT_EQ(second->editor()->document(), first->editor()->document());
    for (CQnView* view : {first, second})
        EXPECT_EQ(view->printMargins(), QMargins(720, 720, 720, 720));  // half an inch

    QTest::keyClicks(second->editor(), "typed here");
    first->selectAll();
    EXPECT_EQ(first->selectedTextUtf8(), "typed here");
    EXPECT_TRUE(doc->isModified());

    // Compress acts on the document's text, whichever window shows it.
    doc->OnCompress();
    // Selected anew because Compress has replaced the text since the typing.
    second->selectAll();
    EXPECT_NE(second->selectedTextUtf8(), "typed here");

    // Closing one window leaves the other with the text and its history.
    mainFrame()->activeChildFrame()->close();
    settle();
    ASSERT_EQ(activeView(), first);
    // One step takes back Compress alone; the typing before it is a separate step and stays.
    ASSERT_TRUE(mainFrame()->executeCommand(ID_EDIT_UNDO));
    EXPECT_EQ(text(), "typed here");
}

}  // namespace

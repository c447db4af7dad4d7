// A document read from a text file is saved as a text file, in the form it was read in; what
// plain text would lose is asked about first, by the file's name.
#include <QFile>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "fixtures.h"
#include "framework/archive.h"
#include "framework/filedialogs.h"
#include "framework/messagebox.h"
#include "framework/recovery.h"
#include "richedit/richtextedit.h"
#include "res/resource.h"

namespace {

class PlainTextTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        // A Save As that a test does not expect is cancelled, never shown.
        fw::setFileDialogPresenter([this](const fw::FileDialogRequest&) {
            messages << "(Save As)";
            return QString();
        });
    }
    void TearDown() override
    {
        fw::setFileDialogPresenter({});
        EditorTest::TearDown();
    }
    QByteArray contents(const QString& file) const
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Types `keys` at the end of the active view's text.
    void typeAtEnd(const char* keys)
    {
        richedit::RichTextEdit* edit = activeView()->editor();
        edit->moveCursor(QTextCursor::End);
        QTest::keyClicks(edit, keys);
    }
    void makeFirstWordBold()
    {
        richedit::RichTextEdit* edit = activeView()->editor();
        QTextCursor cursor(edit->document());
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        cursor.mergeCharFormat(bold);
    }
    // Answers the next message boxes with `answers`, in order, and records them.
    void answerWith(QList<int> answers)
    {
        fw::setMessagePresenter([this, answers](const fw::Message& m) mutable {
            messages << m.text;
            buttons << m.buttonTexts;
            return answers.isEmpty() ? IDCANCEL : answers.takeFirst();
        });
    }
    QList<QStringList> buttons;
};

TEST_F(PlainTextTest, TypedTextIsSavedInTheEncodingAndLineEndsTheFileWasReadWith)
{
    struct Case {
        const char* name;
        QByteArray before, after;  // "!" typed at the end
    } cases[] = {
        {"utf8.txt", "my notes\n", "my notes\n!"},
        {"crlf.txt",
         "first\r\nGr\xC3\xBC\xC3\x9F"
         "e\r\n",
         "first\r\nGr\xC3\xBC\xC3\x9F"
         "e\r\n!"},
        {"bom.txt", "\xEF\xBB\xBFwith a mark", "\xEF\xBB\xBFwith a mark!"},
        {"cp1252.txt", "caf\xE9\r\n\x80 5", "caf\xE9\r\n\x80 5!"},
        {"mac.txt", "old\rmac", "old\rmac!"},
        {"tabs.txt",
         "a\tb\xC2\xA0"
         "c",
         "a\tb\xC2\xA0"
         "c!"},  // a tab and a no-break space
    };
    ASSERT_TRUE(start());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = writeFile(c.name, c.before);
        ASSERT_NE(app->openDocumentFile(file), nullptr);
        typeAtEnd("!");
        ASSERT_TRUE(activeDocument()->isModified());
        ASSERT_TRUE(mainFrame()->executeCommand(ID_FILE_SAVE));
        EXPECT_EQ(contents(file), c.after);
        EXPECT_FALSE(activeDocument()->isModified());
        activeDocument()->onCloseDocument();
        settle();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

TEST_F(PlainTextTest, FormattingMakesSaveAskByNameToLoseItOrSaveAsRtfOrCancel)
{
    ASSERT_TRUE(start());
    const QString file = writeFile("notes.txt", "my notes\n");
    ASSERT_NE(app->openDocumentFile(file), nullptr);
    makeFirstWordBold();
    fw::FileDialogRequest asked;
    fw::setFileDialogPresenter([&](const fw::FileDialogRequest& r) {
        asked = r;
        if (r.chosenType) *r.chosenType = r.type;
        return path("notes.rtf");
    });

    answerWith({IDCANCEL});
    mainFrame()->executeCommand(ID_FILE_SAVE);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(file)) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains("formatting"));
    ASSERT_EQ(buttons[0].size(), 3);
    EXPECT_TRUE(buttons[0][0].contains("Plain Text"));
    EXPECT_TRUE(buttons[0][1].contains("RTF"));
    EXPECT_EQ(contents(file), "my notes\n");
    EXPECT_TRUE(activeDocument()->isModified());

    // Save As RTF: the dialog starts on Rich Text with the name's suffix changed; the text file
    // stays as it was and the document is the RTF file from then on.
    answerWith({fw::IDNO});
    mainFrame()->executeCommand(ID_FILE_SAVE);
    EXPECT_EQ(asked.kind, fw::FileDialogRequest::SaveAs);
    EXPECT_EQ(asked.type, CQnDoc::rtfFileType());
    EXPECT_EQ(asked.suggested, path("notes.rtf"));
    EXPECT_EQ(contents(file), "my notes\n");
    EXPECT_TRUE(contents(path("notes.rtf")).startsWith("{\\rtf1"));
    EXPECT_EQ(activeDocument()->pathName(), path("notes.rtf"));
    EXPECT_FALSE(activeDocument()->plainTextForm().has_value());
    activeDocument()->onCloseDocument();
    settle();

    // Save as plain text: the formatting goes, the text stays.
    ASSERT_NE(app->openDocumentFile(file), nullptr);
    makeFirstWordBold();
    answerWith({fw::IDYES});
    messages.clear();
    mainFrame()->executeCommand(ID_FILE_SAVE);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_EQ(contents(file), "my notes\n");
    EXPECT_FALSE(activeDocument()->isModified());
}

TEST_F(PlainTextTest, PicturesAndTablesAreWhatPlainTextCannotHoldButTypingIsNot)
{
    ASSERT_TRUE(start());
    const QString file = writeFile("notes.txt", "my notes\n");
    ASSERT_NE(app->openDocumentFile(file), nullptr);
    CQnDoc* doc = activeDocument();
    typeAtEnd("typed");
    QTest::keyClick(activeView()->editor(), Qt::Key_Return);
    EXPECT_TRUE(doc->holdsOnlyPlainText());
    QTextCursor cursor(doc->textDocument());
    cursor.movePosition(QTextCursor::End);
    cursor.insertTable(1, 2);
    EXPECT_FALSE(doc->holdsOnlyPlainText());
    doc->textDocument()->undo();
    EXPECT_TRUE(doc->holdsOnlyPlainText());
    cursor.movePosition(QTextCursor::End);
    QTextImageFormat picture;
    picture.setName("picture");
    cursor.insertImage(picture);
    EXPECT_FALSE(doc->holdsOnlyPlainText());
}

TEST_F(PlainTextTest, CharactersWindows1252CannotHoldAreAskedAboutAndSavedAsUtf8)
{
    ASSERT_TRUE(start());
    const QString file = writeFile("old.txt", "caf\xE9\n");
    ASSERT_NE(app->openDocumentFile(file), nullptr);
    activeView()->editor()->moveCursor(QTextCursor::End);
    activeView()->editor()->insertPlainText(QStringLiteral("\u2192"));
    answerWith({fw::IDYES});
    mainFrame()->executeCommand(ID_FILE_SAVE);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains("Windows-1252")) << messages[0].toStdString();
    EXPECT_EQ(contents(file), "caf\xC3\xA9\n\xE2\x86\x92");
}

TEST_F(PlainTextTest, SaveAsOffersBothTypesAndANewDocumentSavesRtf)
{
    ASSERT_TRUE(start());
    QStringList types;
    QString startType, chooseType;
    QString target;
    fw::setFileDialogPresenter([&](const fw::FileDialogRequest& r) {
        types = r.types;
        startType = r.type;
        if (r.chosenType) *r.chosenType = chooseType;
        return target;
    });
    setText("new text");
    target = path("new");
    ASSERT_TRUE(activeDocument()->doFileSave());  // no name yet: Save As
    EXPECT_EQ(types, CQnDoc::fileTypes());
    EXPECT_EQ(startType, CQnDoc::rtfFileType());
    EXPECT_TRUE(contents(target).startsWith("{\\rtf1"));

    // The type chosen decides, whatever the name; "All Files" goes by the suffix.
    struct Case {
        QString type;
        const char* name;
        bool plain;
    } cases[] = {
        {CQnDoc::textFileType(), "a.rtf", true},
        {CQnDoc::rtfFileType(), "b.txt", false},
        {QString(), "c.txt", true},
        {QString(), "d.rtf", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chooseType = c.type;
        target = path(c.name);
        ASSERT_TRUE(mainFrame()->executeCommand(ID_FILE_SAVE_AS));
        EXPECT_EQ(contents(target).startsWith("{\\rtf1"), !c.plain);
        EXPECT_EQ(activeDocument()->plainTextForm().has_value(), c.plain);
    }
    EXPECT_EQ(contents(path("c.txt")), "new text");
    EXPECT_TRUE(messages.isEmpty());
}

// Crash recovery keeps a document as RTF; what it brings back for a text file is still that
// text file's document, saved as the file was written: the form comes from what recovery kept,
// not from the file, which may have changed since.
TEST_F(PlainTextTest, ADocumentRecoveredForATextFileStaysATextFile)
{
    ASSERT_TRUE(start());
    const QString file = writeFile("notes.txt", "caf\xE9\r\n");
    const QString folder = path("recovery");
    {
        fw::RecoveryManager dead(*app, folder);
        ASSERT_NE(app->openDocumentFile(file), nullptr);
        typeAtEnd("and more");
        dead.saveNow();
        dead.waitForWrites();
    }
    app->closeAllDocuments();
    settle();
    writeFile("notes.txt", "{\\rtf1 replaced meanwhile}");

    answerWith({fw::IDYES});
    fw::RecoveryManager next(*app, folder);
    next.offerRestore();
    settle();
    ASSERT_EQ(messages.size(), 1) << messages.join('\n').toStdString();
    CQnDoc* doc = activeDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->pathName(), file);
    ASSERT_TRUE(doc->plainTextForm().has_value());
    EXPECT_EQ(doc->plainTextForm()->encoding, richdoc::PlainTextForm::Windows1252);
    EXPECT_EQ(doc->plainTextForm()->lineEnd, "\r\n");
    messages.clear();
    ASSERT_TRUE(mainFrame()->executeCommand(ID_FILE_SAVE));
    EXPECT_EQ(contents(file), "caf\xE9\r\nand more");
    EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
}

// Opened and saved with nothing changed but a character typed and deleted again, a file is the
// same bytes: mixed line ends, lone carriage returns and a binary's bytes too. A file that is no
// text says so when it opens, and Save asks first, Enter keeping it as it is.
TEST_F(PlainTextTest, AFileSavedUnchangedIsTheSameBytes)
{
    QByteArray binary(4096, '\0');
    for (int i = 0; i < binary.size(); ++i) binary[i] = char((i * 7919) >> 3);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* warning;  // what opening it says; null: nothing
        bool enter = false;   // Enter and Backspace at the end of the second line, not "x"
    } cases[] = {
        {"mixed.txt", "unix\nwindows\r\nmac\rlast\n\r\n\n", nullptr},
        {"split and joined.txt", "unix\nwindows\r\nmac\rlast\n", nullptr, true},
        {"cr-first.txt", "a\rb\nc\r\nd", nullptr},
        {"bom.txt",
         "\xEF\xBB\xBF"
         "a\r\nb\nc",
         nullptr},
        {"cp1252.txt", "caf\xE9\n\x80\r\n", nullptr},
        {"binary.dat", binary, "NUL bytes"},
        {"undefined.txt", "caf\xE9 \x81\x8D\x8F\x90\x9D\n", "neither UTF-8 nor Windows-1252"},
    };
    ASSERT_TRUE(start());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        buttons.clear();
        QList<int> defaults;
        fw::setMessagePresenter([&](const fw::Message& m) {
            messages << m.text;
            buttons << m.buttonTexts;
            defaults << m.defaultButton;
            return m.buttons == fw::MessageButtons::Ok ? IDOK : fw::IDYES;
        });
        const QString file = writeFile(c.name, c.bytes);
        ASSERT_NE(app->openDocumentFile(file), nullptr);
        if (c.warning) {
            ASSERT_EQ(messages.size(), 1);
            EXPECT_TRUE(messages[0].contains(file)) << messages[0].toStdString();
            EXPECT_TRUE(messages[0].contains(c.warning)) << messages[0].toStdString();
        } else {
            EXPECT_TRUE(messages.isEmpty()) << messages.join('\n').toStdString();
        }
        richedit::RichTextEdit* edit = activeView()->editor();
        if (c.enter) {
            edit->moveCursor(QTextCursor::NextBlock);
            edit->moveCursor(QTextCursor::EndOfBlock);
        }
        QTest::keyClick(edit, c.enter ? Qt::Key_Return : Qt::Key_X);
        QTest::keyClick(edit, Qt::Key_Backspace);
        ASSERT_TRUE(activeDocument()->isModified());
        ASSERT_TRUE(mainFrame()->executeCommand(ID_FILE_SAVE));
        EXPECT_EQ(contents(file), c.bytes);
        if (c.warning) {
            // Asked once, between keeping the bytes as text and RTF, RTF the default.
            ASSERT_EQ(messages.size(), 2);
            EXPECT_TRUE(messages[1].contains("not a text file")) << messages[1].toStdString();
            EXPECT_TRUE(buttons[1].value(1).contains("RTF"));
            EXPECT_EQ(defaults[1], fw::IDNO);
        } else {
            EXPECT_EQ(messages.size(), 0);
        }
        activeDocument()->onCloseDocument();
        settle();
    }
}

}  // namespace

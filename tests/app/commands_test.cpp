// Compress and Uncompress through the real document, view and button bar.
#include <algorithm>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <QTimer>

#include "core/storage.h"
#include "fixtures.h"
#include "richedit/longlinewrap.h"
#include "richedit/richtextedit.h"
#include "rtf/rtf.h"
#include "res/resource.h"

namespace {

// Drives the two commands in a started editor and compares the text, undo history and message
// boxes afterwards. Each test begins with an active view, which textDocument() dereferences
// unchecked. Some tests press the real button through click(), others call OnCompress or
// OnUncompress on the document directly. Message boxes collect in messages, so a test that expects
// one compares that list.
class CommandsTest : public EditorTest {
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        ASSERT_TRUE(start());
        ASSERT_NE(activeView(), nullptr);
    }
    // A click on the button bar's button, as the user makes it.
    void click(int id)
    {
        // The cast gives null both for a missing control and for one that is no button. A failed
        // ASSERT leaves only click(), so the calling test still runs on.
        auto* button = qobject_cast<QAbstractButton*>(mainFrame()->m_wndDlgBar.control(id));
        ASSERT_NE(button, nullptr);
        // Button states otherwise wait for the idle update. Without this, the check below could
        // see the state from before the text was set, and a disabled button ignores the click.
        mainFrame()->commandUpdater().updateNow();
        ASSERT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QTextDocument& textDocument() { return *activeView()->editor()->document(); }
};

bool isOneHexLine(const QByteArray& text)
{
    // Digits must come in pairs, in upper case: "A43D" matches, while "A43", "a43d" and an empty
    // text do not.
    static const QRegularExpression hex(QStringLiteral("^([0-9A-F]{2})+$"));
    return hex.match(QString::fromLatin1(text)).hasMatch();
}

TEST_F(CommandsTest, CompressGivesOneHexLineAndUncompressGivesTheTextBack)
{
    // Covers UTF-8 sequences of two, three and four bytes, a no-break space, tabs, long runs and
    // empty paragraphs. Literals are split where the next letter, as the e after \x9F, would be
    // read as one more hex digit.
    const QByteArray cases[] = {
        "Hello, world!\n",
        "x",
        "Gr\xC3\xBC\xC3\x9F"
        "e, \xCE\xBD\xCE\xB1\xCE\xAF, \xE6\x97\xA5\xE6\x9C\xAC "
        "\xF0\x9F\x98\x80 and no\xC2\xA0"
        "break",
        "tabs\tbetween\t\tcolumns\n\tand leading",
        QByteArray(1000, 'a'),
        "runs " + QByteArray(70000, '=') + "\n" + QByteArray(3000, ' ') + "end",
        "three\n\nparagraphs\n",
    };
    for (const QByteArray& original : cases) {
        SCOPED_TRACE(original.left(40).toStdString());
        setText(original);
        // The text must survive the editor unchanged before Compress, or a difference found at the
        // end would say nothing about the commands.
        ASSERT_EQ(text(), original);

        click(IDC_COMPRESS);
        const QByteArray compressed = text();
        EXPECT_TRUE(isOneHexLine(compressed));
        EXPECT_EQ(textDocument().blockCount(), 1);

        click(IDC_UNCOMPRESS);
        EXPECT_EQ(text(), original);
        // Ordinary text wraps at word boundaries again.
        EXPECT_EQ(activeView()->editor()->wrapsAnywhere(),
                  richedit::LongLineWrap::hasLongRun(QString::fromUtf8(original)));
    }
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CommandsTest, TheCompressedFormIsTheChainsOwn)
{
    setText("Hello, world!\n");
    activeDocument()->OnCompress();
    // A round trip would still pass if both directions changed together; fixed digits hold the
    // format itself. The 14 bytes of text give 28 digits here.
    EXPECT_EQ(text(), "A43DA89F03BD63F65F8820E001E3");
}

TEST_F(CommandsTest, UncompressIgnoresBlanksAndLineBreaks)
{
    // The same 14 bytes as in the test above, with separators only between whole digit pairs.
    setText("A43D A89F\n03BD63 F65F\r\n8820\tE001E3\n\n");
    activeDocument()->OnUncompress();
    EXPECT_EQ(text(), "Hello, world!\n");
}

TEST_F(CommandsTest, EachFailureSaysWhatWentWrongAndChangesNothing)
{
    // An empty document.
    activeDocument()->OnCompress();
    activeDocument()->OnUncompress();
    EXPECT_EQ(messages, QStringList({"szContent.IsEmpty()", "szContent.IsEmpty()"}));
    EXPECT_FALSE(textDocument().isUndoAvailable());

    // No room for the result.
    messages.clear();
    setText("some text to compress");
    // Set after the text is in place, so that the limit meets only the command. It goes back to 0
    // before any check, and no ASSERT stands between that could skip the reset.
    StorageSetLimit(1);
    activeDocument()->OnCompress();
    StorageSetLimit(0);
    EXPECT_EQ(messages, QStringList({"Could not create temp qnbuffer to process the data"}));
    EXPECT_EQ(text(), "some text to compress");
    EXPECT_FALSE(textDocument().isUndoAvailable());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);  // the busy cursor is gone

    // A document without a view.
    messages.clear();
    CQnDoc alone;
    alone.OnCompress();
    EXPECT_EQ(messages, QStringList({"pView==NULL"}));
}

// A long text's Compress lets the window paint part-way through, and so run what was posted
// before it; a close among that waits for the command, whose document and view it would take.
TEST_F(CommandsTest, AWindowAskedToCloseDuringALongCompressClosesAfterIt)
{
    // Each line has 34 bytes, so the loop stops at 92522 lines, 3145748 bytes, just past 3 MiB.
    QByteArray lines;
    while (lines.size() < (3 << 20)) lines += "a line of a long text to compress\n";
    setText(lines);
    // Becomes null when the frame is destroyed, which makes the checks below possible without
    // touching a dead window.
    QPointer<fw::ChildFrame> frame = mainFrame()->activeChildFrame();
    ASSERT_TRUE(frame);
    // No event loop runs between this and OnCompress, so the timer can fire only once the command
    // itself lets events through.
    QTimer::singleShot(0, frame, &QWidget::close);
    activeDocument()->OnCompress();
    ASSERT_TRUE(frame);
    const QByteArray digits = text();
    EXPECT_GT(digits.size(), lines.size());
    EXPECT_TRUE(std::all_of(digits.begin(), digits.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
    }));
    settle();
    EXPECT_FALSE(frame);  // the prompt to save the change answered No
    EXPECT_EQ(messages.size(), 1);
}

// Formats, a picture and a table: what Compress turns into digits and Undo must give back.
void fillFormatted(QTextDocument& doc)
{
    QTextCursor cursor(&doc);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText(QStringLiteral("Bold"), bold);
    cursor.insertText(QStringLiteral(" and plain, "), QTextCharFormat());
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("test:blue")), picture);
    QTextImageFormat image;
    image.setName(QStringLiteral("test:blue"));
    cursor.insertImage(image);
    QTextTable* table = cursor.insertTable(2, 2);
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("cell"));
    // Building the content left undo steps. With them gone, the command's step is the only one,
    // and a single Undo must empty the history.
    doc.clearUndoRedoStacks();
    doc.setModified(false);
}

TEST_F(CommandsTest, OneUndoTakesEitherCommandBackExactly)
{
    struct Case {
        const char* name;
        int command;
        bool formatted;
    };
    for (const Case& c : {Case{"Compress, formatted", IDC_COMPRESS, true},
                          Case{"Uncompress, ordinary text", IDC_UNCOMPRESS, false}}) {
        SCOPED_TRACE(c.name);
        if (c.formatted)
            fillFormatted(textDocument());
        else
            setText("An ordinary letter, not compressed at all.\n");
        // Marks this point of the undo history as unmodified, so that undoing back to it clears
        // the modified flag again.
        textDocument().setModified(false);
        // RTF holds formats, picture and table as well as the characters; comparing plain text
        // would miss a lost format.
        const QByteArray before = rtf::write(textDocument());

        click(c.command);
        EXPECT_NE(rtf::write(textDocument()), before);
        EXPECT_TRUE(activeDocument()->isModified());

        ASSERT_TRUE(mainFrame()->executeCommand(ID_EDIT_UNDO));
        EXPECT_EQ(rtf::write(textDocument()), before);
        EXPECT_FALSE(textDocument().isUndoAvailable());
        EXPECT_FALSE(activeDocument()->isModified());
    }
}

}  // namespace

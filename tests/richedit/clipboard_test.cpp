// Clipboard data: what a copy offers, the order in which a paste prefers formats, and Paste
// Special's list.
#include <gtest/gtest.h>

#include <QMimeData>

#include "fixtures.h"
#include "richedit/richtextedit.h"

namespace richedit::test {
namespace {

// Opens up the clipboard hooks that QTextEdit keeps protected.
struct Edit : RichTextEdit {
    using RichTextEdit::canInsertFromMimeData;
    using RichTextEdit::createMimeDataFromSelection;
    using RichTextEdit::insertFromMimeData;
};

// A cursor reports the format of the character before it, hence the step to position + 1. The
// const_cast is there because QTextCursor takes a non-const document; nothing is changed through
// it.
bool isBoldAt(const QTextDocument& doc, int position)
{
    QTextCursor cursor(const_cast<QTextDocument*>(&doc));
    cursor.setPosition(position + 1);
    return cursor.charFormat().fontWeight() == QFont::Bold;
}

TEST(Clipboard, CopyOffersRtfHtmlAndTextAndPasteKeepsBoldAndPicture)
{
    Edit source;
    QTextCursor cursor(source.document());
    cursor.insertText("plain ");
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.insertText("bold", bold);
    insertImage(cursor, redSquare(12));
    // The explicit empty format keeps the tail from taking over the format of the bold text or the
    // picture.
    cursor.insertText(" tail", QTextCharFormat());
    source.selectAll();

    // The caller owns the data that the edit creates.
    std::unique_ptr<QMimeData> data(source.createMimeDataFromSelection());
    for (const char* type : {"text/rtf", "application/rtf", "text/html", "text/plain"})
        EXPECT_TRUE(data->hasFormat(type)) << type;
    EXPECT_TRUE(data->data("text/rtf").startsWith("{\\rtf"));
    EXPECT_TRUE(data->html().contains("src=\"data:image/png;base64,")) << "other programs see it";
    EXPECT_EQ(data->text(), "plain bold tail");  // no object character for other programs

    Edit target;
    target.setPlainText("[]");
    QTextCursor at = target.textCursor();
    at.setPosition(1);
    target.setTextCursor(at);
    target.insertFromMimeData(data.get());
    const QTextDocument& doc = *target.document();
    // The bracket takes position 0, "plain " 1 to 6, "bold" 7 to 10, the picture 11 and " tail" 12
    // to 16. The positions checked below come from this.
    EXPECT_EQ(doc.toPlainText(), QString::fromUtf8("[plain bold\uFFFC tail]"));
    EXPECT_FALSE(isBoldAt(doc, 1));
    EXPECT_TRUE(isBoldAt(doc, 7));
    EXPECT_TRUE(isBoldAt(doc, 10));
    EXPECT_EQ(picturePositions(doc), QList<int>{11});
    const QTextImageFormat picture = [&] {
        QTextCursor c(const_cast<QTextDocument*>(&doc));
        // One past the picture at 11, so that charFormat describes the picture.
        c.setPosition(12);
        return c.charFormat().toImageFormat();
    }();
    EXPECT_EQ(imageOf(doc, picture).size(), QSize(12, 12));
    // Text, formats and picture arrived as one undo step, so a single undo leaves just the
    // brackets.
    target.undo();
    EXPECT_EQ(doc.toPlainText(), "[]");

    // Through the HTML alone, as from a program that takes no RTF.
    QMimeData html;
    html.setHtml(data->html());
    Edit viaHtml;
    viaHtml.insertFromMimeData(&html);
    // There is no bracket in front this time, so everything sits one lower: bold starts at 6 and
    // the picture is at 10.
    EXPECT_TRUE(isBoldAt(*viaHtml.document(), 6));
    EXPECT_EQ(picturePositions(*viaHtml.document()), QList<int>{10});
}

TEST(Clipboard, ACopiedPictureAloneIsOfferedAsAnImage)
{
    Edit source;
    QTextCursor cursor(source.document());
    insertImage(cursor, redSquare(5));
    source.selectAll();
    std::unique_ptr<QMimeData> data(source.createMimeDataFromSelection());
    // Asserted because the next line reads the image out of the data.
    ASSERT_TRUE(data->hasImage());
    EXPECT_EQ(data->imageData().value<QImage>().size(), QSize(5, 5));
}

TEST(Clipboard, PastePrefersRtfThenHtmlThenPictureThenText)
{
    // The flags say which formats are offered beside plain text, which every case has. Each row
    // drops the format that won in the row before, so the next in the order of preference must
    // win.
    struct Case {
        const char* name;
        bool rtf, html, image;
        QString expected;  // plain text after the paste; U+FFFC for the picture
    };
    const Case cases[] = {
        {"rtf", true, true, true, "from rtf"},
        {"html", false, true, true, "from html"},
        {"picture", false, false, true, QString(QChar::ObjectReplacementCharacter)},
        {"text", false, false, false, "from\ntext"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMimeData data;
        if (c.rtf) data.setData("text/rtf", "{\\rtf1\\ansi from rtf}");
        if (c.html) data.setHtml("<p>from html</p>");
        if (c.image) data.setImageData(redSquare());
        // The Windows line end must arrive as a single paragraph break, which toPlainText gives as
        // "\n".
        data.setText("from\r\ntext");
        Edit edit;
        EXPECT_TRUE(edit.canInsertFromMimeData(&data));
        edit.insertFromMimeData(&data);
        EXPECT_EQ(edit.toPlainText(), c.expected);
    }
}

TEST(PasteSpecial, ListsWhatTheDataHoldsAndPastesTheChosenWay)
{
    QMimeData data;
    // Offered under the other RTF type than in the paste test above; this one must be recognised
    // too.
    data.setData("application/rtf", "{\\rtf1\\ansi {\\b rich}}");
    data.setImageData(redSquare());
    data.setText("plain");
    Edit edit;
    // A provider adds its own entries to the list, each with a function that does the paste at the
    // given cursor.
    edit.addPasteOptionProvider([](const QMimeData&, QList<PasteOption>& options) {
        options.append(
            {"Embedded File", "Inserts the file.", [](QTextCursor& cursor, const QMimeData&) {
                 cursor.insertText("<file>");
                 return true;
             }});
    });
    const QList<PasteOption> options = edit.pasteOptions(data);
    QStringList names;
    for (const PasteOption& option : options) names << option.name;
    // The edit's own entries come first and the provider's last. There is no HTML entry, as the
    // data holds none. The indexes used below rely on this order.
    EXPECT_EQ(names,
              QStringList({"Rich Text (RTF)", "Picture", "Unformatted Text", "Embedded File"}));

    edit.setPlainText("x");
    edit.selectAll();
    // Unformatted Text replaces the selected "x" and leaves the caret behind "plain", which is
    // where the provider's entry then inserts.
    EXPECT_TRUE(edit.pasteAs(options[2], data));
    EXPECT_EQ(edit.toPlainText(), "plain");
    EXPECT_TRUE(edit.pasteAs(options[3], data));
    EXPECT_EQ(edit.toPlainText(), "plain<file>");
    // Each paste is an undo step of its own, so it takes two to get back to "x".
    edit.undo();
    edit.undo();
    EXPECT_EQ(edit.toPlainText(), "x");
}

}  // namespace
}  // namespace richedit::test

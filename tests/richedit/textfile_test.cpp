// Files that are not RTF open as plain text, each line keeping its line end; an empty file is
// an error.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "fixtures.h"
#include "richedit/textfile.h"

namespace richedit::test {
namespace {

TEST(TextFile, PlainTextAndRtfBytes)
{
    // The paragraphs are the block texts expected after loading, with an empty one at the end when
    // the bytes end in a line end.
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList paragraphs;
    };
    // A lone carriage return ends a paragraph just as CR LF does. Bytes that are not valid UTF-8
    // are read as Windows-1252, where E9 is "é" and 80 is "€". RTF is recognised from the bytes
    // themselves.
    const Case cases[] = {
        {"utf-8 with crlf", "Grüße\r\nzwei\rdrei", {QString::fromUtf8("Grüße"), "zwei", "drei"}},
        {"windows-1252", "caf\xE9 \x80 5", {QString::fromUtf8("café € 5")}},
        {"tab kept", "a\tb\n", {"a\tb", ""}},
        {"rtf", "{\\rtf1\\ansi hello}", {"hello"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QString error;
        EXPECT_TRUE(loadDocumentBytes(c.bytes, doc, {}, &error)) << error.toStdString();
        EXPECT_EQ(blockTexts(doc), c.paragraphs);
    }
}

// A text file read once: its form, and each paragraph's own line end, the way back to its bytes.
TEST(TextFile, ReadingFindsTheFormEachLineEndAndWhatIsNoText)
{
    using Form = rtf::PlainTextForm;
    // The form holds the encoding, whether there is a byte order mark, and the main line end.
    struct Case {
        const char* name;
        QByteArray bytes;
        Form form;
        QList<QByteArray> lineEnds;  // after each paragraph but the last
        const char* notText;         // part of what is said; null: it is text
    };
    // The first line end found becomes the form's, and "\n" stands in when there is none. The NUL
    // case passes its length of 4, as a plain literal would stop at the NUL. The separator's
    // literal is split so that the "b" after it is not taken as part of the hex escape.
    const Case cases[] = {
        {"unix", "a\nb\n", {Form::Utf8, false, "\n"}, {"\n", "\n"}, nullptr},
        {"mixed, the first decides",
         "a\r\nb\nc\rd",
         {Form::Utf8, false, "\r\n"},
         {"\r\n", "\n", "\r"},
         nullptr},
        {"carriage return before a line feed",
         "a\r\r\nb",
         {Form::Utf8, false, "\r"},
         {"\r", "\r\n"},
         nullptr},
        {"byte order mark", "\xEF\xBB\xBFx\r\n", {Form::Utf8, true, "\r\n"}, {"\r\n"}, nullptr},
        {"windows-1252", "caf\xE9\n", {Form::Windows1252, false, "\n"}, {"\n"}, nullptr},
        {"NUL bytes", QByteArray("x\0y\n", 4), {Form::Utf8, false, "\n"}, {"\n"}, "NUL bytes"},
        {"undefined in windows-1252",
         "\xE9\x81",
         {Form::Windows1252, false, "\n"},
         {},
         "neither UTF-8 nor Windows-1252"},
        {"a paragraph separator counts as a paragraph",
         "a\xE2\x80\xA9"
         "b\r\nc\nd",
         {Form::Utf8, false, "\r\n"},
         {"\r\n", "\r\n", "\n"},
         "keeps for itself"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const rtf::PlainText plain = rtf::readPlainText(c.bytes);
        EXPECT_EQ(plain.form, c.form);
        // Whatever the line ends were, the text itself holds no carriage return; they are kept per
        // paragraph instead.
        EXPECT_FALSE(plain.text.contains(u'\r'));
        if (c.notText) {
            EXPECT_TRUE(plain.notText.contains(c.notText)) << plain.notText.toStdString();
        } else {
            EXPECT_TRUE(plain.notText.isEmpty()) << plain.notText.toStdString();
        }
        QTextDocument doc;
        loadPlainText(plain, doc);
        QList<QByteArray> ends;
        // Stops before the last block, which has no line end after it. In the separator case the
        // break after "a" is none of the usual line ends and reports the form's "\r\n", while "c"
        // keeps its own "\n".
        for (QTextBlock b = doc.begin(); b.next().isValid(); b = b.next())
            ends << lineEndAfter(b, plain.form.lineEnd);
        EXPECT_EQ(ends, c.lineEnds);
    }
}

TEST(TextFile, EmptyBytesAreRefusedAndTheDocumentKept)
{
    QTextDocument doc;
    // Text put in beforehand shows that a refused load returns before it touches the document.
    doc.setPlainText("kept");
    QString error;
    EXPECT_FALSE(loadDocumentBytes({}, doc, {}, &error));
    EXPECT_EQ(error, "The file is empty.");
    EXPECT_EQ(doc.toPlainText(), "kept");
}

}  // namespace
}  // namespace richedit::test

// Files that are not RTF open as plain text; an empty file is an error.
#include <gtest/gtest.h>

#include <QTextDocument>

#include "fixtures.h"
#include "richedit/textfile.h"

namespace richedit::test {
namespace {

TEST(TextFile, PlainTextAndRtfBytes)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList paragraphs;
    };
    // E9 followed by a space is not valid UTF-8, so those bytes are read as Windows-1252, where E9
    // is é and 80 is €. A line break at the end leaves an empty last paragraph.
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

TEST(TextFile, EmptyBytesAreRefusedAndTheDocumentKept)
{
    QTextDocument doc;
    // Text put in beforehand shows that the refusal comes without clearing the document, which a
    // blank document could not tell apart.
    doc.setPlainText("kept");
    QString error;
    EXPECT_FALSE(loadDocumentBytes({}, doc, {}, &error));
    EXPECT_EQ(error, "The file is empty.");
    EXPECT_EQ(doc.toPlainText(), "kept");
}

}  // namespace
}  // namespace richedit::test

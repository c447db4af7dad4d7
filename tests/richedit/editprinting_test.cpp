// How the edit prints: a printer that cannot start is reported through its message handler,
// and the tab leaders that paper shows are drawn on screen too.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPrinter>
#include <QTextBlock>
#include <QTextLayout>

#include "richedit/richtextedit.h"
#include "rtf/rtf.h"

namespace richedit::test {
namespace {

// The columns of `box` that hold a dark pixel.
QList<int> inkedColumns(const QImage& image, QRectF box)
{
    QList<int> columns;
    const QRect pixels = box.toAlignedRect() & image.rect();
    for (int x = pixels.left(); x <= pixels.right(); ++x)
        for (int y = pixels.top(); y <= pixels.bottom(); ++y)
            if (qGray(image.pixel(x, y)) < 160) {
                columns.append(x);
                break;
            }
    return columns;
}

TEST(Printing, APrinterThatCannotStartIsReported)
{
    RichTextEdit edit;
    QStringList messages;
    edit.setMessageHandler([&](const QString& m) { messages << m; });
    edit.setPlainText("text");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName("/nonexistent-folder/out.pdf");
    EXPECT_FALSE(edit.printTo(printer));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "The file \"/nonexistent-folder/out.pdf\" could not be written.");
}

// The edit draws the leaders too: dots in the gap of a tab with a leader, nothing in one's
// without.
TEST(TabLeaders, TheEditShowsThem)
{
    RichTextEdit edit;
    edit.resize(800, 200);
    rtf::read(R"({\rtf1\tqr\tldot\tx5760 Chapter\tab 12\par)"
              R"(\pard\tqr\tx5760 Chapter\tab 12})",
              *edit.document());
    const QImage view = edit.viewport()->grab().toImage();
    const double margin = edit.document()->documentMargin();
    ASSERT_EQ(edit.document()->blockCount(), 2);
    int block = 0;
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next(), ++block) {
        SCOPED_TRACE(block);
        const QTextLine line = b.layout()->lineAt(0);
        const int tab = int(b.text().indexOf(u'\t'));
        const QPointF at = edit.document()->documentLayout()->blockBoundingRect(b).topLeft();
        const QRectF gap(
            QPointF(at.x() + line.cursorToX(tab) + 2, at.y() + line.y()),
            QPointF(at.x() + line.cursorToX(tab + 1) - 2, at.y() + line.y() + line.height()));
        ASSERT_GT(gap.width(), 200);
        ASSERT_GE(gap.left(), margin);
        const QList<int> ink = inkedColumns(view, gap);
        if (block == 0)
            EXPECT_GT(ink.size(), gap.width() / 6);
        else
            EXPECT_TRUE(ink.isEmpty());
    }
}

}  // namespace
}  // namespace richedit::test

// Printing into a PDF file: every page carries the text inside margins given in twips.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "fixtures.h"
#include "richedit/richtextedit.h"

namespace richedit::test {
namespace {

// One box as read back from the PDF. Pages count from 1, and y grows downwards from the top edge,
// so yMin is the top of a word and yMax its bottom.
struct Word {
    int page;
    double xMin, yMin, xMax, yMax;
};

// The size is that of the page read last, so comparing every page against it relies on all pages
// being equally large. The words stand in reading order of the output, page after page.
struct PdfText {
    double width = 0, height = 0;
    QList<Word> words;
};

// The words of a PDF with their boxes in points, from `pdftotext -bbox`.
PdfText readWords(const QString& pdf)
{
    QProcess process;
    process.start("pdftotext", {"-bbox", pdf, "-"});
    // The output is complete only once the process has ended. If it fails to run, the result has
    // no words, and the caller's check for an empty list stops the test.
    process.waitForFinished();
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    PdfText text;
    static const QRegularExpression page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">)re");
    int pageNumber = 0;
    // A page line comes before the lines of its words, so the running count is the page of each
    // word that follows it.
    for (const QString& line : html.split('\n')) {
        if (const auto m = page.match(line); m.hasMatch()) {
            ++pageNumber;
            text.width = m.captured(1).toDouble();
            text.height = m.captured(2).toDouble();
        } else if (const auto w = word.match(line); w.hasMatch()) {
            text.words.append({pageNumber, w.captured(1).toDouble(), w.captured(2).toDouble(),
                               w.captured(3).toDouble(), w.captured(4).toDouble()});
        }
    }
    return text;
}

TEST(Printing, PdfPagesCarryTheTextHalfAnInchFromTheEdges)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");

    RichTextEdit edit;
    QStringList paragraphs;
    // 120 paragraphs, each longer than a line, make sure that the text runs over at least one page
    // break.
    for (int i = 0; i < 120; ++i)
        paragraphs << QString(
                          "Paragraph %1 with words enough to wrap across the page width when "
                          "it is laid out between margins of half an inch on either side.")
                          .arg(i);
    edit.setPlainText(paragraphs.join('\n'));
    // Margins are in twips, 20 to a point: 720 / 20 = 36 points, which is the half inch measured
    // below.
    edit.setPrintMargins({720, 720, 720, 720});

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(edit.printTo(printer));

    const PdfText text = readWords(pdf);
    ASSERT_FALSE(text.words.isEmpty());
    // Words are appended in page order, so the last one carries the highest page number that has
    // text.
    const int pages = text.words.last().page;
    ASSERT_GE(pages, 2);
    const double halfInch = 36.0, slack = 2.0;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        // The extremes start outside any page, so the first word counted replaces them. A page
        // where no word counts keeps left at 1e9 and fails.
        double left = 1e9, top = 1e9, right = 0, bottom = 0;
        for (const Word& w : text.words) {
            // A paragraph split over two pages has its last line before the break drawn again
            // above the next page, hidden by the clip: only the words in view count.
            if (w.page != page || w.yMax <= halfInch)
                continue;
            left = qMin(left, w.xMin);
            top = qMin(top, w.yMin);
            right = qMax(right, w.xMax);
            bottom = qMax(bottom, w.yMax);
        }
        EXPECT_NEAR(left, halfInch, slack);
        EXPECT_NEAR(top, halfInch, slack);
        EXPECT_LE(right, text.width - halfInch + slack);
        // On A4, about 595 points wide, the longest line must end between about 487 and 561
        // points.
        EXPECT_GT(right, text.width - halfInch - 72);  // the lines do fill the width
        // Only an upper limit holds here, because the last page may end early.
        EXPECT_LE(bottom, text.height - halfInch + slack);
    }
}

TEST(Printing, APrinterThatCannotStartIsReported)
{
    RichTextEdit edit;
    QStringList messages;
    edit.setMessageHandler([&](const QString& m) { messages << m; });
    edit.setPlainText("text");
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder does not exist, so the printer cannot open its output file, and printTo has to
    // return false and tell the message handler once.
    printer.setOutputFileName("/nonexistent-folder/out.pdf");
    EXPECT_FALSE(edit.printTo(printer));
    // This has to stop the test on a mismatch, since the next line reads the first message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], "The file \"/nonexistent-folder/out.pdf\" could not be written.");
}

}  // namespace
}  // namespace richedit::test

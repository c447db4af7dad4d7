// Table rows on paper as the file gives them: as tall as they state (at least, or exactly,
// cutting what does not fit), and cells whose text runs upward or downward printed turned.
#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTemporaryDir>

#include "fixtures.h"

namespace {

using print::test::PdfWord;

const PdfWord* find(const QList<PdfWord>& words, const QString& text)
{
    for (const PdfWord& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

QList<PdfWord> printed(const QByteArray& rtf)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("rows.pdf");
    if (!print::test::printRtfToPdf(rtf, pdf)) return {};
    return print::test::pdfWords(pdf);
}

const char kBox[] = R"(\clbrdrt\brdrs\clbrdrl\brdrs\clbrdrb\brdrs\clbrdrr\brdrs)";

}  // namespace

// A row stating its height is at least that tall (a cell aligned at the bottom has its text
// there), or exactly its magnitude when negative, its cells losing the lines below it; a row
// stating none is as tall as its text.
TEST(PrintedRows, AreAsTallAsTheyState)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QByteArray box = kBox;
    const QByteArray rtf =
        "{\\rtf1\\fs24\\trowd\\trgaph0\\trrh1440" + box + "\\cellx3000\\clvertalb" + box +
        "\\cellx6000\\pard\\intbl alpha\\cell bottom\\cell\\row"
        "\\trowd\\trgaph0\\trrh-720" +
        box + "\\cellx3000\\pard\\intbl beta\\par gamma\\par delta\\par omega\\cell\\row" +
        "\\trowd\\trgaph0" + box + "\\cellx3000\\pard\\intbl epsilon\\cell\\row" +
        "\\pard after\\par}";
    const QList<PdfWord> words = printed(rtf);
    const PdfWord *alpha = find(words, "alpha"), *bottom = find(words, "bottom"),
                  *beta = find(words, "beta"), *epsilon = find(words, "epsilon"),
                  *after = find(words, "after");
    ASSERT_TRUE(alpha && bottom && beta && epsilon && after);
    // Points: 1440 twips are 72, 720 are 36.
    EXPECT_NEAR(beta->yMin - alpha->yMin, 72, 2);
    EXPECT_NEAR(bottom->yMax, beta->yMin, 4);  // at the foot of its 72-point row
    EXPECT_NEAR(epsilon->yMin - beta->yMin, 36, 2);
    EXPECT_NE(find(words, "gamma"), nullptr);  // within the 36 points
    EXPECT_EQ(find(words, "delta"), nullptr);  // below them: cut
    EXPECT_EQ(find(words, "omega"), nullptr);
    EXPECT_LT(after->yMin - epsilon->yMin, 24);  // one line
}

// \cltxbtlr runs the text upward from the cell's foot, \cltxtbrl downward from its head by
// its right side; a row that states no height grows to hold the turned text's length.
TEST(PrintedRows, TurnedCellsPrintTheirTextTurned)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QByteArray box = kBox;
    const QByteArray rtf =
        "{\\rtf1\\fs24\\trowd\\trgaph0\\trrh2000\\cltxbtlr" + box + "\\cellx3000" + box +
        "\\cellx6000\\cltxtbrl" + box +
        "\\cellx9000\\pard\\intbl Upward\\cell Normal\\cell Downward\\cell\\row" +
        "\\trowd\\trgaph0\\cltxbtlr" + box + "\\cellx3000\\cltxbtlr" + box +
        "\\cellx6000\\pard\\intbl Short\\cell Longer words upward\\cell\\row" +
        "\\pard gap\\par\\trowd\\trgaph108\\trrh-500\\cltxbtlr" + box +
        "\\cellx3000\\pard\\intbl\\fs20 R15\\cell\\row\\pard after\\par}";
    const QList<PdfWord> words = printed(rtf);
    const PdfWord *up = find(words, "Upward"), *normal = find(words, "Normal"),
                  *down = find(words, "Downward"), *longer = find(words, "Longer"),
                  *upward = find(words, "upward"), *after = find(words, "after"),
                  *shorter = find(words, "Short");
    ASSERT_TRUE(up && normal && down && longer && upward && after && shorter);
    const double top = normal->yMin, left = up->xMin;
    for (const PdfWord* w : {up, down, longer})
        EXPECT_GT(w->yMax - w->yMin, 2 * (w->xMax - w->xMin)) << qPrintable(w->text);
    EXPECT_LT(normal->yMax - normal->yMin, normal->xMax - normal->xMin);
    // 2000 twips are 100 points: the upward word ends at the row's foot, the downward one
    // starts at its head, by the right side of the cell (9000 twips, 450 points, from the left).
    EXPECT_NEAR(up->yMax - top, 100, 3);
    EXPECT_NEAR(down->yMin, top, 3);
    EXPECT_NEAR(down->xMax - left, 450, 3);
    // The next row holds the longer cell's three words on one line running up, the first one
    // lowest, beside the short cell's.
    EXPECT_GT(longer->yMin, up->yMax);
    EXPECT_GT(longer->yMin, upward->yMax);
    EXPECT_NEAR(longer->xMin, upward->xMin, 1);
    EXPECT_NEAR(longer->yMax, shorter->yMax, 1);
    EXPECT_GT(after->yMin, longer->yMax);
    // In a table of its own, whose cells the gap between them pads at the sides (and, in Qt,
    // above and below): turned, a word fits a row just taller than it.
    EXPECT_NE(find(words, "R15"), nullptr);
}

// The edit shows the cells of a table without borders on a faint grid (printing leaves it out:
// Printing.TableBordersPrintOnlyWhereTheFileDrawsThem).
#include <gtest/gtest.h>

#include <QImage>

#include "fixtures.h"
#include "print/rows.h"
#include "richedit/textfile.h"
#include "richedit/richtextedit.h"
#include "rtf/lengths.h"
#include "rtf/rtf.h"

namespace richedit::test {
namespace {

// The columns and rows of `view` that hold at least `length` pixels darker than the
// background (a dotted line inks every third): lines across the image, and whether any of
// them is dark.
struct Lines {
    QList<int> columns, rows;
    bool dark = false;
};

Lines linesOf(const QImage& view, int length)
{
    Lines lines;
    QList<int> perColumn(view.width()), perRow(view.height());
    for (int y = 0; y < view.height(); ++y)
        for (int x = 0; x < view.width(); ++x)
            if (const int gray = qGray(view.pixel(x, y)); gray < 240) {
                ++perColumn[x];
                ++perRow[y];
                lines.dark = lines.dark || gray < 128;
            }
    for (int x = 0; x < view.width(); ++x)
        if (perColumn[x] >= length) lines.columns.append(x);
    for (int y = 0; y < view.height(); ++y)
        if (perRow[y] >= length) lines.rows.append(y);
    return lines;
}

TEST(CellGrid, CellSidesWithoutBordersShowAsFaintLines)
{
    struct Case {
        const char* name;
        const char* rtf;
        QList<double> columns;  // twips from the left margin where a line runs down
        int rows;               // lines across
        bool border = false;    // one of them is the file's, dark
        double bottomFrom = 0;  // twips: where the line under the table starts
    };
    const Case cases[] = {
        {"two cells",
         R"({\rtf1\trowd\trgaph108\cellx2000\cellx4000\pard\intbl\cell\cell\row})",
         {0, 2000, 4000},
         2},
        {"two rows, the second moved right",
         R"({\rtf1\trowd\cellx2000\pard\intbl\cell\row\trowd\trleft1000\cellx3000)"
         R"(\pard\intbl\cell\row})",
         {0, 1000, 2000, 3000},
         3,
         false,
         1000},  // no cell left of the second row
        {"a bottom border",
         R"({\rtf1\trowd\clbrdrb\brdrs\cellx2000\pard\intbl\cell\row})",
         {0, 2000},
         2,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RichTextEdit edit;
        edit.resize(500, 200);
        rtf::read(c.rtf, *edit.document());
        const QImage view = edit.viewport()->grab().toImage();
        const Lines lines = linesOf(view, 5);
        EXPECT_EQ(lines.dark, c.border);
        const double margin = edit.document()->documentMargin();
        QList<int> expected;
        for (double twips : c.columns) expected.append(int(margin + rtf::pixelsFromTwips(twips)));
        ASSERT_EQ(lines.columns.size(), expected.size());
        for (int i = 0; i < expected.size(); ++i) EXPECT_NEAR(lines.columns[i], expected[i], 1);
        ASSERT_EQ(lines.rows.size(), c.rows);
        int from = 0;
        while (from < view.width() && qGray(view.pixel(from, lines.rows.last())) >= 240) ++from;
        EXPECT_NEAR(from, int(margin + rtf::pixelsFromTwips(c.bottomFrom)), 1);
    }
}

// A row as tall as the file states, in the window too (its grid lines that far apart), however
// often it is fitted; the padding that makes it so is not written.
TEST(CellGrid, RowsAreAsTallAsTheFileStates)
{
    const QByteArray rtf =
        R"({\rtf1\trowd\trrh1440\cellx2000\clvertalb\cellx4000\pard\intbl a\cell )"
        R"(b\cell\row\trowd\trrh-720\cellx2000\pard\intbl c\cell\row\pard d\par})";
    RichTextEdit edit;
    edit.resize(500, 300);
    ASSERT_TRUE(loadDocumentBytes(rtf, *edit.document(), {}, nullptr));
    QTextDocument plain;
    ASSERT_TRUE(rtf::read(rtf, plain));
    EXPECT_EQ(rtf::write(*edit.document()), rtf::write(plain));
    for (int fitted = 1; fitted <= 2; ++fitted) {
        SCOPED_TRACE(fitted);
        const Lines lines = linesOf(edit.viewport()->grab().toImage(), 30);
        ASSERT_EQ(lines.rows.size(), 3);
        EXPECT_NEAR(lines.rows[1] - lines.rows[0], rtf::pixelsFromTwips(1440), 1);
        EXPECT_NEAR(lines.rows[2] - lines.rows[1], rtf::pixelsFromTwips(720), 1);
        print::fitRowHeights(*edit.document());
    }
}

}  // namespace
}  // namespace richedit::test

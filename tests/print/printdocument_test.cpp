// Printing into a PDF file: every page carries the text inside margins given in twips.
#include <algorithm>
#include <tuple>

#include <gtest/gtest.h>

#include <QHash>
#include <QImage>
#include <QPrinter>
#include <QSet>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextLayout>
#include <QAbstractTextDocumentLayout>
#include <QTemporaryDir>
#include <QTextCursor>

#include "fixtures.h"
#include "print/printdocument.h"
#include "rtf/lengths.h"
#include "rtf/rtf.h"

namespace print::test {
namespace {

struct Word {
    QString text;
    int page;
    double xMin, yMin, xMax, yMax;
};

struct PdfText {
    double width = 0, height = 0;
    QList<Word> words;
};

// The words of a PDF with their boxes in points, from `pdftotext -bbox`.
PdfText readWords(const QString& pdf)
{
    QProcess process;
    process.start("pdftotext", {"-bbox", pdf, "-"});
    process.waitForFinished();
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    PdfText text;
    static const QRegularExpression page(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)<)re");
    int pageNumber = 0;
    for (const QString& line : html.split('\n')) {
        if (const auto m = page.match(line); m.hasMatch()) {
            ++pageNumber;
            text.width = m.captured(1).toDouble();
            text.height = m.captured(2).toDouble();
        } else if (const auto w = word.match(line); w.hasMatch()) {
            text.words.append({w.captured(5), pageNumber, w.captured(1).toDouble(),
                               w.captured(2).toDouble(), w.captured(3).toDouble(),
                               w.captured(4).toDouble()});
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

    QTextDocument doc;
    QStringList paragraphs;
    for (int i = 0; i < 120; ++i)
        paragraphs << QString("Paragraph %1 with words enough to wrap across the page width when "
                              "it is laid out between margins of half an inch on either side.")
                          .arg(i);
    doc.setPlainText(paragraphs.join('\n'));

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(printDocument(doc, printer, TwipsMargins{720, 720, 720, 720}));

    const PdfText text = readWords(pdf);
    ASSERT_FALSE(text.words.isEmpty());
    const int pages = text.words.last().page;
    ASSERT_GE(pages, 2);
    const double halfInch = 36.0, slack = 2.0;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        double left = 1e9, top = 1e9, right = 0, bottom = 0;
        for (const Word& w : text.words) {
            // A paragraph split over two pages has its last line before the break drawn again
            // above the next page, hidden by the clip: only the words in view count.
            if (w.page != page || w.yMax <= halfInch) continue;
            left = qMin(left, w.xMin);
            top = qMin(top, w.yMin);
            right = qMax(right, w.xMax);
            bottom = qMax(bottom, w.yMax);
        }
        EXPECT_NEAR(left, halfInch, slack);
        EXPECT_NEAR(top, halfInch, slack);
        EXPECT_LE(right, text.width - halfInch + slack);
        EXPECT_GT(right, text.width - halfInch - 72);  // the lines do fill the width
        EXPECT_LE(bottom, text.height - halfInch + slack);
    }
}

// Prints RTF with qn's half-inch margins into `pdf` on the document's paper (A4 when it states
// none) and gives the words.
PdfText printRtf(const QByteArray& rtfText, const QString& pdf, QString* error = nullptr)
{
    return printRtfToPdf(rtfText, pdf, error) ? readWords(pdf) : PdfText{};
}

const Word* findWord(const PdfText& text, const QString& word)
{
    for (const Word& w : text.words)
        if (w.text == word) return &w;
    return nullptr;
}

// Each length of a file prints as long as the file says (twips / 20 = points), measured from
// the left margin (36 pt), within a point.
TEST(Printing, LengthsPrintAsTheFileStatesThem)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    enum Edge { Left, Right, Centre, Top };
    struct Case {
        const char* name;
        const char* rtf;
        const char* word;
        Edge edge;
        double expected;  // points: from the margin; for Top, below the word `above`
        const char* above = nullptr;
    };
    const Case cases[] = {
        {"left indent", R"({\rtf1\li2880 word\par})", "word", Left, 144},
        {"first line", R"({\rtf1\li1440\fi-720 lead\line next\par})", "lead", Left, 36},
        {"next lines", R"({\rtf1\li1440\fi-720 lead\line next\par})", "next", Left, 72},
        {"left tab", R"({\rtf1\tx2880 a\tab word\par})", "word", Left, 144},
        {"right tab", R"({\rtf1\tqr\tx4320 a\tab word\par})", "word", Right, 216},
        {"centre tab", R"({\rtf1\tqc\tx4320 a\tab word\par})", "word", Centre, 216},
        {"default tab", R"({\rtf1 a\tab word\par})", "word", Left, 36},
        // Stops are measured from the margin, or the cell's edge, whatever the indent.
        {"tab past the indent", R"({\rtf1\li1440\tx2880 a\tab word\par})", "word", Left, 144},
        {"right tab past the indent", R"({\rtf1\li1440\tqr\tx5760 a\tab word\par})", "word", Right,
         288},
        {"tab past a first-line indent", R"({\rtf1\li720\fi720\tx2880 a\tab word\par})", "word",
         Left, 144},
        {"hanging line's tab left of the indent",
         R"({\rtf1\li1440\fi-720\tx1080\tx2880 a\tab word\par})", "word", Left, 54},
        // A hanging first line tabs to the indent, as to a stop before any further one.
        {"hanging line's tab to the indent", R"({\rtf1\li1440\fi-1440 a\tab word\par})", "word",
         Left, 72},
        {"hanging line's tab to the indent before a stop",
         R"({\rtf1\li1440\fi-1440\tx2880 a\tab word\par})", "word", Left, 72},
        {"hanging line's stop before the indent",
         R"({\rtf1\li1440\fi-1440\tx720 a\tab b\tab word\par})", "word", Left, 72},
        // Default stops too lie every \\deftab from the margin, whatever the line's start.
        // Tabs only on lines after the first: those lines start at the indent.
        {"right tab on a hanging paragraph's next line",
         R"({\rtf1\li720\fi-720\tqr\tx5040 lead\line a\tab word\par})", "word", Right, 252},
        {"tab on a first-line indent's next line",
         R"({\rtf1\li720\fi720\tx2880 lead\line a\tab word\par})", "word", Left, 144},
        // A stretch printed on its own (a section's) keeps its one paragraph's format.
        {"right tab in a section of one paragraph",
         R"({\rtf1 a\sect\sectd\cols2\pard\tqr\tx2880 b\tab word\par})", "word", Right, 144},
        {"default tab past an indent", R"({\rtf1\li360 a\tab word\par})", "word", Left, 36},
        {"default tab past a first-line indent", R"({\rtf1\fi360 a\tab word\par})", "word", Left,
         36},
        {"default tab past the file's stops", R"({\rtf1\li360\tx1080 a\tab b\tab word\par})",
         "word", Left, 72},
        {"tab left of the indent passed by", R"({\rtf1\li1440\tx720\tx2880 a\tab word\par})",
         "word", Left, 144},
        {"tab in an indented cell paragraph",
         R"({\rtf1\trowd\trgaph0\trleft1440\cellx7200\pard\intbl\li720\tx2880 a\tab word\cell)"
         R"(\row})",
         "word", Left, 216},
        {"list number's tab at the indent",
         R"({\rtf1{\*\listtable{\list{\listlevel\levelnfc0{\leveltext\'02\'00.;})"
         R"({\levelnumbers\'01;}\fi-360\li720}\listid7}}{\*\listoverridetable{\listoverride)"
         R"(\listid7\ls1}}\pard\ls1 word\par})",
         "word", Left, 36},
        {"stated default tab", R"({\rtf1\deftab1440 a\tab word\par})", "word", Left, 72},
        {"right aligned on Letter", R"({\rtf1\paperw12240\paperh15840\qr word\par})", "word", Right,
         540},
        {"right indent", R"({\rtf1\paperw12240\paperh15840\qr\ri1440 word\par})", "word", Right,
         468},
        {"cell boundary",
         R"({\rtf1\trowd\trgaph0\cellx2880\cellx5760\pard\intbl a\cell word\cell\row})", "word",
         Left, 144},
        {"row indent", R"({\rtf1\trowd\trgaph0\trleft1440\cellx2880\pard\intbl word\cell\row})",
         "word", Left, 72},
        {"row above one reaching into the margin",
         R"({\rtf1\trowd\trgaph0\cellx2880\pard\intbl word\cell\row)"
         R"(\trowd\trgaph0\trleft-720\cellx2880\pard\intbl b\cell\row})",
         "word", Left, 0},
        {"space before", R"({\rtf1\sl-360\slmult0 a\par\sb720 word\par})", "word", Top, 18 + 36,
         "a"},
        {"exact line spacing", R"({\rtf1\sl-480\slmult0 a\line word\par})", "word", Top, 24, "a"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfText text = printRtf(c.rtf, dir.filePath("out.pdf"));
        const Word* w = findWord(text, c.word);
        ASSERT_NE(w, nullptr);
        const double margin = 36;
        switch (c.edge) {
        case Left: EXPECT_NEAR(w->xMin - margin, c.expected, 1.0); break;
        case Right: EXPECT_NEAR(w->xMax - margin, c.expected, 1.0); break;
        case Centre: EXPECT_NEAR((w->xMin + w->xMax) / 2 - margin, c.expected, 1.0); break;
        case Top: {
            const Word* above = findWord(text, c.above);
            ASSERT_NE(above, nullptr);
            EXPECT_NEAR(w->yMin - above->yMin, c.expected, 1.0);
            break;
        }
        }
    }
}

// Paper comes from the file when it states one, else from the printer.
TEST(Printing, PagesTakeTheFilesPaperAndBreaks)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    struct Case {
        const char* name;
        const char* rtf;
        int pages;
        double width, height;  // of the last page, points
    };
    const Case cases[] = {
        {"the printer's paper", R"({\rtf1 A\par})", 1, 595, 842},
        {"Letter", R"({\rtf1\paperw12240\paperh15840 A\par})", 1, 612, 792},
        {"landscape", R"({\rtf1\paperw15840\paperh12240\landscape A\par})", 1, 792, 612},
        {"page break", R"({\rtf1 A\page B\par})", 2, 595, 842},
        {"break before a last empty paragraph", R"({\rtf1 A\par\pagebb B\par})", 2, 595, 842},
        {"section break", R"({\rtf1 A\sect B\par})", 2, 595, 842},
        {"section without a break", R"({\rtf1 A\sect\sbknone B\par})", 1, 595, 842},
        {"section's own paper", R"({\rtf1 A\sect\sectd\lndscpsxn\pgwsxn16838\pghsxn11906 B\par})",
         2, 842, 595},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfText text = printRtf(c.rtf, dir.filePath("out.pdf"));
        ASSERT_FALSE(text.words.isEmpty());
        QProcess info;
        info.start("pdfinfo", {dir.filePath("out.pdf")});
        info.waitForFinished();
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        static const QRegularExpression pages(R"(Pages:\s+(\d+))");
        EXPECT_EQ(pages.match(out).captured(1).toInt(), c.pages);
        EXPECT_NEAR(text.width, c.width, 1);
        EXPECT_NEAR(text.height, c.height, 1);
        if (c.pages == 2) {
            EXPECT_EQ(text.words.last().page, 2);
        }
    }
}

// The rows of the first page, at 72 dpi, that hold a dark pixel; and the columns.
struct Ink {
    QList<int> rows, columns;
};

// The rows and columns of the first page that hold ink, in pixels of `dpi` (points at 72).
Ink inkOf(const QString& pdf, int dpi = 72)
{
    QProcess render;
    render.start("pdftoppm", {"-r", QString::number(dpi), "-gray", "-png", "-f", "1", "-l", "1",
                              "-singlefile", pdf, pdf + "-page"});
    render.waitForFinished();
    const QImage page(pdf + "-page.png");
    Ink ink;
    QSet<int> columns;
    for (int y = 0; y < page.height(); ++y) {
        bool dark = false;
        for (int x = 0; x < page.width(); ++x)
            if (qGray(page.pixel(x, y)) < 128) {
                dark = true;
                columns.insert(x);
            }
        if (dark) ink.rows.append(y);
    }
    ink.columns = QList<int>(columns.begin(), columns.end());
    return ink;
}

// Empty cells print nothing unless the file draws their borders; a bottom border prints as one
// line across the cells.
TEST(Printing, TableBordersPrintOnlyWhereTheFileDrawsThem)
{
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    printRtf(R"({\rtf1\trowd\cellx2000\cellx4000\pard\intbl\cell\cell\row})", pdf);
    EXPECT_TRUE(inkOf(pdf).rows.isEmpty());

    printRtf(R"({\rtf1\trowd\clbrdrb\brdrs\brdrw20\cellx2000\clbrdrb\brdrs\brdrw20\cellx4000)"
             R"(\pard\intbl\cell\cell\row})",
             pdf);
    const Ink line = inkOf(pdf);
    ASSERT_FALSE(line.rows.isEmpty());
    EXPECT_LE(line.rows.last() - line.rows.first(), 1);  // one line, no box
    EXPECT_NEAR(line.columns.size(), 200, 3);            // 4000 twips: 200 points
}

// What a file puts left of the text or above it (into the half-inch margins) prints as far as
// the paper goes: a table at a negative indent, the hairline box of a first cell.
TEST(Printing, WhatLiesLeftOfOrAboveTheTextPrintsOnThePaper)
{
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    struct Case {
        const char* name;
        const char* rtf;
        double left, top;  // points: the ink reaches this far left and up, or further
    };
    const Case cases[] = {
        {"a table a quarter inch left of the margin",
         R"({\rtf1\trowd\trleft-360\clbrdrl\brdrs\brdrw10\clbrdrt\brdrs\brdrw10\cellx3000)"
         R"(\pard\intbl Leftmost\cell\row})",
         20, 36},
        {"a hairline box on the margin",
         R"({\rtf1\trowd\clbrdrt\brdrhair\clbrdrl\brdrhair\clbrdrb\brdrhair\clbrdrr\brdrhair)"
         R"(\cellx3000\pard\intbl A\cell\row})",
         36, 36},
    };
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(printRtfToPdf(c.rtf, pdf));
        constexpr int kDpi = 288;
        const Ink ink = inkOf(pdf, kDpi);
        ASSERT_FALSE(ink.rows.isEmpty());
        const int left = *std::min_element(ink.columns.begin(), ink.columns.end());
        EXPECT_LE(left * 72.0 / kDpi, c.left);
        EXPECT_LE(ink.rows.first() * 72.0 / kDpi, c.top);
    }
}

// A section prints in its columns: the text runs down the first column, on down the next and
// onto the next sheet, every word once; \column starts the next column. The columns are read
// and written back.
TEST(Printing, SectionsPrintInTheirColumns)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QByteArray many = R"({\rtf1\sectd\cols2\colsx720 )";
    for (int i = 0; i < 9000; ++i) many += "\\pard w" + QByteArray::number(i) + "\\par\n";
    struct Case {
        const char* name;
        QByteArray rtf;
        int columns;
        double gap;  // points
        int words;   // "wN", N from 0
    };
    const Case cases[] = {
        {"a column break", R"({\rtf1\sectd\cols2\colsx440\pard w0\par\pard\column w1\par})", 2, 22,
         2},
        {"two columns over stretches and sheets", many + "}", 2, 36, 9000},
        {"a second section in three",
         R"({\rtf1\pard w0\par\sect\sectd\cols3\linebetcol\pard w1)"
         R"(\column w2\column w3\par})",
         3, 36, 4},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(c.rtf, doc));
        const QByteArray written = rtf::write(doc);
        EXPECT_TRUE(written.contains("\\cols" + QByteArray::number(c.columns)));
        QTextDocument again;
        ASSERT_TRUE(rtf::read(written, again));
        EXPECT_EQ(rtf::write(again), written);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("out.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        ASSERT_TRUE(printDocument(again, printer, TwipsMargins{720, 720, 720, 720}));
        const PdfText text = readWords(printer.outputFileName());
        const double width = (text.width - 72 - (c.columns - 1) * c.gap) / c.columns;
        // Where each word is: its sheet and column, in reading order.
        QList<QPair<int, int>> at(c.words, {-1, -1});
        for (const Word& w : text.words) {
            if (!w.text.startsWith('w') || w.yMin < 34) continue;  // above: the page before's
            const int n = w.text.mid(1).toInt();
            ASSERT_LT(n, c.words);
            EXPECT_EQ(at[n].first, -1) << qPrintable(w.text) << " twice";
            const double column = (w.xMin - 36) / (width + c.gap);
            EXPECT_NEAR(column, std::round(column), 0.01) << qPrintable(w.text);
            at[n] = {w.page, int(std::round(column))};
        }
        for (int n = 1; n < c.words; ++n) {
            SCOPED_TRACE(n);
            EXPECT_NE(at[n].first, -1);
            EXPECT_GE(at[n], at[n - 1]);  // on down the columns and sheets
        }
        if (c.words <= 4) {
            EXPECT_EQ(at.last().second, c.columns - 1);
        }
    }
}

// Paragraphs in frames and text boxes print where the file puts them, out of the flow: text
// that does not reach them goes on as if they were not there.
TEST(Printing, FramesAndTextBoxesPrintWhereTheFilePutsThem)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    struct Case {
        const char* name;
        const char* rtf;
        double x, y;  // points: where "Placed" prints ("Flowing" at the body's top left)
    };
    const Case cases[] = {
        {"a frame on the page",
         R"({\rtf1{\pard\pvpg\phpg\posx6000\posy1000\absw3000 Placed\par})"
         R"(\pard Flowing\par})",
         300, 50},
        {"a frame in the margins",
         R"({\rtf1{\pard\pvmrg\phmrg\posx1440\posy720 Placed\par})"
         R"(\pard Flowing\par})",
         108, 72},
        {"a frame at the page's bottom right",
         R"({\rtf1{\pard\pvpg\phpg\posxr\posyb\absw2000 Placed\par}\pard Flowing\par})", 495, 826},
        {"a text box by its paragraph",
         R"({\rtf1\pard {\shp{\*\shpinst\shpleft5000\shptop720\shpright8000\shpbottom1500)"
         R"(\shpbxcolumn\shpbypara{\shptxt\pard Placed\par}}}Flowing\par})",
         289, 75},
    };
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfText text = printRtf(c.rtf, pdf);
        const Word* placed = findWord(text, "Placed");
        const Word* flowing = findWord(text, "Flowing");
        ASSERT_TRUE(placed && flowing);
        EXPECT_NEAR(placed->xMin, c.x, 5);
        EXPECT_NEAR(placed->yMin, c.y, 5);
        EXPECT_NEAR(flowing->xMin, 36, 1);
        EXPECT_NEAR(flowing->yMin, 36, 2);
    }
}

// The body's text flows around a frame or a text box as the file says: beside it on the wider
// side of the column (as far from it as the file says), only above and below it, or over it;
// and a saved file says so again.
TEST(Printing, TextFlowsAroundFramesAndTextBoxesAsTheFileSays)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // A4 with half-inch margins: the body from 36 to 559 points across, from 36 down. Each item
    // stands at the top of the paragraph after it, from 36 to 108 points down.
    const QByteArray frame = R"({\pard\pvpara\phmrg\posx5040\posy0\absw3600\absh1440)";
    const QByteArray box = R"(\pard{\shp{\*\shpinst\shpleft0\shptop0\shpright3600\shpbottom1440)"
                           R"(\shpbxcolumn\shpbypara)";
    QByteArray body;
    for (int i = 0; i < 160; ++i) body += " w" + QByteArray::number(i);
    QByteArray paragraphs;  // the same words, twenty to a paragraph
    for (int i = 0; i < 160; ++i)
        paragraphs += (i % 20 == 0 && i > 0 ? "\\par\\pard w" : " w") + QByteArray::number(i);
    enum Flow { Left, Right, Below, Over };
    struct Case {
        const char* name;
        QByteArray rtf;
        Flow flow;
        double edge;       // points: the item's side the text keeps to (Left, Right)
        QByteArray words;  // what the saved file says of it
    };
    const Case cases[] = {
        {"a frame, around by default", frame + R"( Placed\par}\pard)" + body, Left, 288, ""},
        {"a frame beside paragraphs", frame + R"( Placed\par}\pard)" + paragraphs, Left, 288, ""},
        {"a frame, around and some way off",
         frame + R"(\wraparound\dxfrtext360 Placed\par}\pard)" + body, Left, 270, "\\dxfrtext360"},
        {"a frame, tight", frame + R"(\wraptight Placed\par}\pard)" + body, Left, 288,
         "\\wraptight"},
        {"a frame, above and below", frame + R"(\nowrap Placed\par}\pard)" + body, Below, 0,
         "\\nowrap"},
        {"a frame, over the text", frame + R"(\overlay Placed\par}\pard)" + body, Over, 0,
         "\\overlay"},
        {"a text box, around", box + R"(\shpwr2{\shptxt\pard Placed\par}}})" + body, Right,
         36 + 180 + 9, "\\shpwr2"},
        {"a text box, above and below", box + R"(\shpwr1{\shptxt\pard Placed\par}}})" + body, Below,
         0, "\\shpwr1"},
        {"a text box, over the text", box + R"(\shpwr3{\shptxt\pard Placed\par}}})" + body, Over, 0,
         "\\shpwr3"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray rtfText = "{\\rtf1" + c.rtf + "\\par}";
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(rtfText, doc));
        const QByteArray written = rtf::write(doc);
        EXPECT_TRUE(written.contains(c.words)) << written.constData();
        QTextDocument again;
        ASSERT_TRUE(rtf::read(written, again));
        EXPECT_EQ(rtf::write(again), written);
        const PdfText text = printRtf(rtfText, dir.filePath("out.pdf"));
        int beside = 0, words = 0;
        double belowLeft = 1000, belowRight = 0;  // the lines below it are whole again
        for (const Word& w : text.words) {
            if (!w.text.startsWith('w')) continue;
            ++words;
            if (w.yMax > 108) {
                belowLeft = qMin(belowLeft, w.xMin);
                belowRight = qMax(belowRight, w.xMax);
                continue;
            }
            ++beside;
            switch (c.flow) {
            case Left: EXPECT_LE(w.xMax, c.edge + 0.5) << qPrintable(w.text); break;
            case Right: EXPECT_GE(w.xMin, c.edge - 0.5) << qPrintable(w.text); break;
            case Below: ADD_FAILURE() << qPrintable(w.text) << " beside the item"; break;
            case Over: break;
            }
        }
        EXPECT_EQ(words, 160);
        EXPECT_LT(belowLeft, 40);
        EXPECT_GT(belowRight, 500);
        EXPECT_EQ(beside > 0, c.flow != Below);
        const Word* first = findWord(text, "w0");
        const Word* placed = findWord(text, "Placed");
        ASSERT_TRUE(first && placed);
        if (c.flow == Over) {
            EXPECT_NEAR(first->yMin, placed->yMin, 4);
        }
        if (c.flow == Below) {
            EXPECT_GT(first->yMin, placed->yMax);
        }
    }
}

// A paragraph over a page or column break prints each of its lines once, on its own page
// (Qt's layout also draws a paragraph's line above a page with that page: hidden by the clip,
// its words were in the PDF twice), and a justified one's last line on a page stays justified.
TEST(Printing, AParagraphOverPageBreaksPrintsEachLineOnce)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QByteArray words;
    for (int i = 0; i < 1500; ++i) words += " w" + QByteArray::number(i);
    const struct {
        const char* name;
        QByteArray rtf;
        double right;  // points: where a justified line ends
    } cases[] = {
        {"on pages", "{\\rtf1\\pard" + words + "\\par}", 0},
        {"justified", "{\\rtf1\\pard\\qj" + words + "\\par}", 559},
        {"in columns", "{\\rtf1\\sectd\\cols2\\colsx360\\pard" + words + "\\par}", 0},
        {"after a paragraph", "{\\rtf1\\pard Before\\par\\pard\\fi720" + words + "\\par}", 0},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PdfText text = printRtf(c.rtf, dir.filePath("out.pdf"));
        QList<int> seen(1500, 0);
        QHash<int, double> lineEnds;  // by page and line top: the last word's right
        for (const Word& w : text.words) {
            if (!w.text.startsWith('w')) continue;
            ++seen[w.text.mid(1).toInt()];
            const int line = w.page * 10000 + int(w.yMin);
            lineEnds[line] = qMax(lineEnds.value(line), w.xMax);
        }
        EXPECT_EQ(seen.count(1), 1500);
        EXPECT_GE(text.words.last().page, 3);
        if (c.right == 0) continue;
        // Every line but the paragraph's last ends at the right margin, a page's last too.
        QList<int> lines = lineEnds.keys();
        std::sort(lines.begin(), lines.end());
        lines.removeLast();
        for (int line : lines) EXPECT_NEAR(lineEnds.value(line), c.right, 0.5) << line;
    }
}

// Columns the file gives widths and gaps of their own print where those put them, each line as
// wide as the narrowest column, with a line between them where the file asks for one; and a
// saved file gives them again.
TEST(Printing, ColumnsOfTheirOwnWidthsPrintAtThem)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() ||
        QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftotext and pdftoppm (poppler-utils) are not installed";
    // A4 with half-inch margins: the first column from 36 to 180 points, the second from 198
    // to 498 (the gap after it is for no column), its lines 144 points wide.
    QByteArray rtfText =
        R"({\rtf1\sectd\cols2\colno1\colsr360\colw2880\colno2\colsr720\colw6000\linebetcol\pard)";
    for (int i = 0; i < 700; ++i) rtfText += " w" + QByteArray::number(i);
    rtfText += "\\par}";
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(rtfText, doc));
    const QByteArray written = rtf::write(doc);
    EXPECT_TRUE(written.contains("\\colno1\\colsr360\\colw2880\\colno2\\colsr720\\colw6000"))
        << written.constData();
    QTextDocument again;
    ASSERT_TRUE(rtf::read(written, again));
    EXPECT_EQ(rtf::write(again), written);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    const PdfText text = printRtf(written, pdf);
    struct At {
        int column;
        double y, x;
        int n;
    };
    QList<At> order;
    int counts[2] = {};
    for (const Word& w : text.words) {
        if (w.page != 1) continue;
        SCOPED_TRACE(qPrintable(w.text));
        const int column = w.xMin < 189 ? 0 : 1;
        EXPECT_GE(w.xMin, column == 0 ? 36 : 198);
        EXPECT_LE(w.xMax, (column == 0 ? 180 : 198 + 144) + 0.5);
        ++counts[column];
        order.append({column, std::round(w.yMin), w.xMin, w.text.mid(1).toInt()});
    }
    // Down the first column, then on in the second.
    std::sort(order.begin(), order.end(), [](const At& a, const At& b) {
        return std::tie(a.column, a.y, a.x) < std::tie(b.column, b.y, b.x);
    });
    for (int i = 0; i < order.size(); ++i) EXPECT_EQ(order[i].n, i);
    EXPECT_GT(counts[0], 100);
    EXPECT_GT(counts[1], 100);
    // The line between them: in the middle of the gap, the only ink there.
    const Ink ink = inkOf(pdf);
    EXPECT_TRUE(ink.columns.contains(189));
    EXPECT_FALSE(ink.columns.contains(184));
    EXPECT_FALSE(ink.columns.contains(194));
}

// Drawing objects print where the file puts them, and are written back: a rectangle and a
// line on the page, a rectangle by its paragraph.
TEST(Printing, DrawingObjectsPrintWhereTheFilePutsThem)
{
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    struct Case {
        const char* name;
        const char* rtf;
        QRect ink;  // points: what the ink covers, within a point or two
    };
    const Case cases[] = {
        {"a rectangle on the page",
         R"({\rtf1{\do\dobxpage\dobypage\dprect\dpx1440\dpy2880\dpxsize2880\dpysize1440)"
         R"(\dplinew20}\pard\par})",
         QRect(72, 144, 144, 72)},
        {"a line on the page",
         R"({\rtf1{\do\dobxpage\dobypage\dpline\dpptx0\dppty0\dpptx4320\dppty0\dpx1440)"
         R"(\dpy4320\dpxsize4320\dpysize0\dplinew20}\pard\par})",
         QRect(72, 216, 216, 0)},
        {"a rectangle by its paragraph in the margin",
         R"({\rtf1\pard First\par{\do\dobxmargin\dobypara\dprect\dpx2880\dpy0\dpxsize1440)"
         R"(\dpysize720\dplinew20}\pard\qr Second\par})",
         QRect(180, 50, 72, 36)},
    };
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(c.rtf, doc));
        const QByteArray written = rtf::write(doc);
        EXPECT_TRUE(written.contains("{\\do")) << written.constData();
        QTextDocument again;
        ASSERT_TRUE(rtf::read(written, again));
        EXPECT_EQ(rtf::write(again), written);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        ASSERT_TRUE(printDocument(again, printer, TwipsMargins{720, 720, 720, 720}));
        Ink ink = inkOf(pdf);
        // The words of the last case are ink too: only what lies left of the right margin's
        // text and below the first line counts.
        QList<int> rows;
        for (int y : ink.rows)
            if (y > c.ink.top() - 4) rows << y;
        ASSERT_FALSE(rows.isEmpty());
        ASSERT_FALSE(ink.columns.isEmpty());
        const int left = *std::min_element(ink.columns.begin(), ink.columns.end());
        EXPECT_NEAR(rows.first(), c.ink.top(), 2);
        EXPECT_NEAR(rows.last(), c.ink.bottom() + (c.ink.height() > 0 ? 1 : 0), 2);
        if (c.ink.left() > 100) continue;  // the words stand left of it
        EXPECT_NEAR(left, c.ink.left(), 2);
    }
}

// Long documents print whole: every paragraph's word once, on pages with no blank one between.
// (The benchmark in bench/ times the larger cases.)
TEST(Printing, LongDocumentsPrintWhole)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    struct Case {
        const char* name;
        QByteArray rtf;
        int words;  // distinct words "wN" expected, N from 0
    };
    QByteArray paragraphs = "{\\rtf1 ", rows = "{\\rtf1 ", paragraph = "{\\rtf1 ";
    for (int i = 0; i < 12000; ++i) paragraphs += "w" + QByteArray::number(i) + "\\par\n";
    for (int i = 0; i < 3000; ++i)
        rows += "\\trowd\\cellx2000\\cellx4000\\pard\\intbl w" + QByteArray::number(i) +
                "\\cell x\\cell\\row\n";
    for (int i = 0; i < 20000; ++i) paragraph += "w" + QByteArray::number(i) + ' ';
    const Case cases[] = {
        {"paragraphs over several stretches", paragraphs + "}", 12000},
        {"a long table", rows + "}", 3000},
        {"one paragraph of 130 KB", paragraph + "\\par}", 20000},
        {"sixteen nested tables",
         R"({\rtf1 \pard\intbl\itap16 w0\nestcell{\*\nesttableprops\trowd\cellx100\nestrow}\row})",
         1},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const PdfText text = printRtf(c.rtf, dir.filePath("out.pdf"), &error);
        ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
        QHash<QString, int> seen;
        QSet<int> pages;
        for (const Word& w : text.words) {
            if (w.text.startsWith('w')) ++seen[w.text];
            pages.insert(w.page);
        }
        EXPECT_EQ(seen.size(), c.words);
        // Qt draws a paragraph that goes on from the page before from one line above the page
        // (the clip hides it, its text stays in the file): at most one line's words per page.
        ASSERT_FALSE(text.words.isEmpty());
        int repeated = 0;
        for (int n : seen) repeated += n - 1;
        EXPECT_LE(repeated, 16 * text.words.last().page);  // a line holds some ten words
        EXPECT_EQ(pages.size(), text.words.last().page);   // no page without words
    }
}

// Every character format prints as the screen lays it out: the same words (hidden text on
// neither), each where the screen puts it, within a point.
TEST(Printing, CharacterFormatsPrintAsTheScreenShowsThem)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QByteArray rtf =
        R"({\rtf1{\colortbl;\red200\green0\blue0;\red255\green255\blue0;})"
        R"({\scaps Small Caps} {\b bold} {\i italic} {\ul single} {\uld dotted} {\uldash dashed})"
        R"( {\ulwave wave} {\strike struck} x{\super sup} y{\sub sub} {\cf1 red})"
        R"( {\highlight2 marked} {\v hidden }{\caps caps} {\fs40 large} {\fs16 small} end\par})";
    QTemporaryDir dir;
    const PdfText printed = printRtf(rtf, dir.filePath("out.pdf"));

    // The screen: the same document laid out without a paint device, as the editor shows it.
    QTextDocument screen;
    rtf::read(rtf, screen);
    screen.setDocumentMargin(0);
    const double pointsPerPixel = 72.0 / rtf::layoutDpi();
    screen.setTextWidth((printed.width - 72) / pointsPerPixel);
    const QTextBlock block = screen.begin();
    const QTextLayout* layout = block.layout();
    ASSERT_NE(layout, nullptr);
    screen.documentLayout()->documentSize();
    struct ScreenWord {
        QString text;
        double x;
    };
    QList<ScreenWord> shown;
    const QString text = block.text();
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].isSpace() || (i > 0 && !text[i - 1].isSpace())) continue;
        int end = i;
        while (end < text.size() && !text[end].isSpace()) ++end;
        const QTextLine line = layout->lineForTextPosition(i);
        shown.append({text.mid(i, end - i), line.cursorToX(i) * pointsPerPixel});
    }
    // pdftotext splits a word where its size changes (small capitals, a superscript): the
    // letters are compared, and each screen word's start with the printed word starting there.
    QString printedLetters, shownLetters;
    QHash<int, const Word*> printedAt;
    for (const Word& w : printed.words) {
        printedAt.insert(int(printedLetters.size()), &w);
        printedLetters += w.text.toLower();
    }
    for (const ScreenWord& w : shown) {
        SCOPED_TRACE(qPrintable(w.text));
        const Word* p = printedAt.value(int(shownLetters.size()));
        shownLetters += w.text.toLower();
        ASSERT_NE(p, nullptr);
        EXPECT_NEAR(p->xMin - 36, w.x, 1.0);
    }
    EXPECT_EQ(printedLetters, shownLetters);
}
// Raised and lowered text prints at its size, moved by the points the file says; scaled text
// as wide as its scale, spaced text wider by its spacing between each two letters.
TEST(Printing, RaisedScaledAndSpacedTextPrintsAsTheFileSays)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    const PdfText text =
        printRtf(R"({\rtf1 plain {\up12 raised} {\dn6 lowered} {\up6 1} mmmm {\charscalex200 mmmm})"
                 R"( {\charscalex50 mmmm} spaced {\expndtw20 spaced}\par})",
                 dir.filePath("out.pdf"));
    const Word* plain = findWord(text, QStringLiteral("plain"));
    ASSERT_NE(plain, nullptr);
    const double height = plain->yMax - plain->yMin;
    struct Raised {
        const char* word;
        double points;
    };
    for (const Raised& r : {Raised{"raised", 6}, Raised{"lowered", -3}, Raised{"1", 3}}) {
        SCOPED_TRACE(r.word);
        const Word* w = findWord(text, QLatin1String(r.word));
        ASSERT_NE(w, nullptr);
        EXPECT_NEAR(plain->yMin - w->yMin, r.points, 0.5);
        EXPECT_NEAR(w->yMax - w->yMin, height, 0.5);  // not made smaller
    }
    QList<double> widths;  // of each "mmmm", then each "spaced"
    for (const Word& w : text.words)
        if (w.text == u"mmmm" || w.text == u"spaced") widths.append(w.xMax - w.xMin);
    ASSERT_EQ(widths.size(), 5);
    EXPECT_NEAR(widths[1], widths[0] * 2, 1.0);
    EXPECT_NEAR(widths[2], widths[0] / 2, 1.0);
    EXPECT_NEAR(widths[4], widths[3] + 5, 0.5);  // a point after each of five letters
}

// Printing reads the document and leaves it as it was: not laid out further than it was (a
// document too tall for Qt's layout would never end), not modified, its undo steps and its
// signals untouched, whether it keeps undo steps or not.
TEST(Printing, TheDocumentIsReadNeitherLaidOutNorChanged)
{
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "with undo" : "without undo");
        QTextDocument doc;
        doc.setUndoRedoEnabled(undo);
        QStringList paragraphs;
        for (int i = 0; i < 6000; ++i) paragraphs << QString("paragraph %1").arg(i);
        QTextCursor(&doc).insertText(paragraphs.join('\n'));
        doc.setModified(false);
        // As the edit's: a layout given a width lays out a little at a time.
        doc.documentLayout();
        doc.setTextWidth(600);
        const int steps = doc.availableUndoSteps();
        ASSERT_EQ(doc.lastBlock().layout()->lineCount(), 0) << "laid out at once";
        int emitted = 0;
        const auto count = [&] { ++emitted; };
        QObject::connect(&doc, &QTextDocument::contentsChanged, count);
        QObject::connect(&doc, &QTextDocument::modificationChanged, count);
        QObject::connect(&doc, &QTextDocument::undoAvailable, count);
        QObject::connect(&doc, &QTextDocument::cursorPositionChanged, count);

        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("out.pdf"));
        ASSERT_TRUE(printDocument(doc, printer, TwipsMargins{720, 720, 720, 720}));
        EXPECT_EQ(doc.lastBlock().layout()->lineCount(), 0);
        EXPECT_FALSE(doc.isModified());
        EXPECT_EQ(doc.availableUndoSteps(), steps);
        EXPECT_EQ(emitted, 0);
    }
}

}  // namespace
}  // namespace print::test

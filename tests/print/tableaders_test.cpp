// Tab leaders fill a tab's gap with their dots, hyphens, lines or equal signs, on paper and on
// screen; a tab without one stays empty.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextLayout>

#include "fixtures.h"
#include "print/printdocument.h"
#include "rtf/rtf.h"

namespace print::test {
namespace {

constexpr int kDpi = 144;  // of the rendered pages: a dot of 12-point text is some 3 pixels

bool printRtf(const QByteArray& rtfText, const QString& pdf) { return printRtfToPdf(rtfText, pdf); }

QString plainText(const QString& pdf)
{
    QProcess process;
    process.start("pdftotext", {pdf, "-"});
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput());
}

QImage firstPage(const QString& pdf)
{
    QProcess render;
    render.start("pdftoppm", {"-r", QString::number(kDpi), "-gray", "-png", "-f", "1", "-l", "1",
                              "-singlefile", pdf, pdf + "-page"});
    render.waitForFinished();
    return QImage(pdf + "-page.png");
}

// The columns from `left` to `right` that hold a dark pixel between `top` and `bottom`.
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

// The gap between the words `before` and `after` of a PDF's first line that holds them, in
// pixels of the rendered page, a pixel in from each word.
QRectF gapBetween(const QList<PdfWord>& words, const QString& before, const QString& after)
{
    const double scale = kDpi / 72.0;
    for (const PdfWord& b : words)
        for (const PdfWord& a : words)
            if (b.text == before && a.text == after && qAbs(a.yMin - b.yMin) < 1)
                return QRectF(QPointF(b.xMax * scale + 1, b.yMin * scale),
                              QPointF(a.xMin * scale - 1, b.yMax * scale));
    return {};
}

TEST(TabLeaders, EachKindPrintsBetweenTheWordsAndATabWithoutOneStaysEmpty)
{
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    struct Case {
        const char* name;
        const char* stops;  // the paragraph's tab stops
        char glyph;         // what the text shows `repeats` times or more; 0: a line, or nothing
        int repeats;
        bool inked;
    };
    // Mostly a right tab at six inches: a gap of some 380 points.
    const Case cases[] = {
        {"dots", "\\tqr\\tldot\\tx8640", '.', 40, true},
        {"hyphens", "\\tqr\\tlhyph\\tx8640", '-', 40, true},
        {"equal signs", "\\tqr\\tleq\\tx8640", '=', 40, true},
        {"underline", "\\tqr\\tlul\\tx8640", 0, 0, true},
        {"thick line", "\\tqr\\tlth\\tx8640", 0, 0, true},
        {"none", "\\tqr\\tx8640", 0, 0, false},
        // Stops are measured from the margin: an indented line reaches the one past its
        // indent, and passes by one left of it for the next.
        {"the stop an indented line reaches", "\\li720\\tldot\\tx4000\\tlhyph\\tx8640", '.', 10,
         true},
        // A hanging first line tabs to its indent first, a stop without a leader.
        {"a hanging line's stop at the indent", "\\li3600\\fi-3600\\tldot\\tx7200", 0, 0, false},
        {"a stop left of the indent", "\\li2880\\tldot\\tx2000\\tlhyph\\tx8640", '-', 40, true},
    };
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray rtf = QByteArray("{\\rtf1{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24") +
                               c.stops + " Chapter\\tab 12\\par}";
        ASSERT_TRUE(printRtf(rtf, pdf));
        if (c.glyph) {
            const QRegularExpression shown(
                QString("Chapter\\s*\\%1{%2,}\\s*12").arg(c.glyph).arg(c.repeats));
            EXPECT_TRUE(shown.match(plainText(pdf)).hasMatch()) << qPrintable(plainText(pdf));
        }
        const QRectF gap = gapBetween(pdfWords(pdf), "Chapter", "12");
        ASSERT_GT(gap.width(), 100);
        const QList<int> ink = inkedColumns(firstPage(pdf), gap);
        if (!c.inked) {
            EXPECT_TRUE(ink.isEmpty());
            continue;
        }
        ASSERT_FALSE(ink.isEmpty());
        // From one end of the gap to the other, a dot at least every few columns.
        const double dot = 2 * kDpi / 72.0;
        EXPECT_LT(ink.first() - gap.left(), 3 * dot);
        EXPECT_LT(gap.right() - ink.last(), 3 * dot);
        EXPECT_GT(ink.size(), gap.width() / 5);
    }
}

// The dots of two lines stand in the same columns, whatever the text before them.
TEST(TabLeaders, DotsLineUpFromLineToLine)
{
    if (QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    ASSERT_TRUE(printRtf(R"({\rtf1{\fonttbl{\f0 Times New Roman;}}\f0\fs24\tqr\tldot\tx8640)"
                         R"( One\tab 1\par A longer title\tab 22\par})",
                         pdf));
    const QList<PdfWord> words = pdfWords(pdf);
    const QImage page = firstPage(pdf);
    const QRectF first = gapBetween(words, "One", "1"), second = gapBetween(words, "title", "22");
    ASSERT_GT(first.width(), 300);
    ASSERT_GT(second.width(), 300);
    // Where both lines may hold a dot: a dot's width in from either end.
    const double dot = 3 * kDpi / 72.0;
    const double left = qMax(first.left(), second.left()) + dot;
    const double right = qMin(first.right(), second.right()) - dot;
    const auto columns = [&](QRectF gap) {
        gap.setLeft(left);
        gap.setRight(right);
        return inkedColumns(page, gap);
    };
    const QList<int> above = columns(first), below = columns(second);
    ASSERT_GT(above.size(), 20);
    EXPECT_EQ(above, below);
}

// What prints beside the body has them as the body does: headers, footers, notes and frames.
TEST(TabLeaders, HeadersFootersNotesAndFramesHaveThemToo)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    ASSERT_TRUE(
        printRtf(R"({\rtf1{\fonttbl{\f0 Times New Roman;}}\f0\fs24)"
                 R"({\header\pard\tqr\tldot\tx8640 Header\tab 1\par})"
                 R"({\footer\pard\li720\tqr\tlhyph\tx8640 Footer\tab 2\par})"
                 R"(\pard Body{\footnote\pard\tqr\tleq\tx8640 {\super\chftn} Note\tab 3\par}\par)"
                 R"(\pard\pvpg\phpg\posx1440\posy7200\absw7200\tqr\tldot\tx5000 Frame\tab 4\par})",
                 pdf));
    const QString text = plainText(pdf);
    for (const char* shown : {R"(Header\s*\.{40,}\s*1)", R"(Footer\s*-{40,}\s*2)",
                              R"(Note\s*={40,}\s*3)", R"(Frame\s*\.{20,}\s*4)"}) {
        SCOPED_TRACE(shown);
        EXPECT_TRUE(QRegularExpression(QLatin1String(shown)).match(text).hasMatch())
            << qPrintable(text);
    }
}

// A paragraph over many pages has its leaders on every line of every page: the leaders are
// found from the lines the page shows, alternating runs of text and all.
TEST(TabLeaders, AParagraphOverManyPagesHasThemOnEveryLine)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QByteArray rtf = R"({\rtf1{\fonttbl{\f0 Times New Roman;}}\f0\fs24\tqr\tldot\tx8640 )";
    constexpr int kLines = 1500;  // some 25,000 characters and 25 pages
    for (int i = 0; i < kLines; ++i)
        rtf += (i % 2 ? "{\\b Entry" : "{\\i Entry") + QByteArray::number(i) + "}\\tab " +
               QByteArray::number(i) + "\\line\n";
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    ASSERT_TRUE(printRtf(rtf + "\\par}", pdf));
    const QList<PdfWord> words = pdfWords(pdf);
    QSet<int> entries, pages;
    for (const PdfWord& w : words) {
        // Above the top margin: the last line of the page before, hidden by the clip.
        if (!w.text.startsWith("Entry") || w.yMin < 34) continue;
        entries.insert(w.text.mid(5).toInt());
        pages.insert(w.page);
        bool dotted = false;
        for (const PdfWord& d : words)
            dotted = dotted || (d.page == w.page && qAbs(d.yMin + d.yMax - w.yMin - w.yMax) < 6 &&
                                d.text.startsWith(QString(20, u'.')));
        EXPECT_TRUE(dotted) << qPrintable(w.text) << " on page " << w.page;
    }
    EXPECT_EQ(entries.size(), kLines);
    EXPECT_GE(pages.size(), 20);
}

}  // namespace
}  // namespace print::test

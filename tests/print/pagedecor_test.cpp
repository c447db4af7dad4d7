// What pages show besides the body: headers and footers in the margins (the first page its
// own with \titlepg), footnotes at the foot of the page where their marks fall, endnotes
// after the body.
#include <gtest/gtest.h>

#include <QPrinter>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocument>

#include "fixtures.h"
#include "print/printdocument.h"
#include "rtf/rtf.h"

namespace print::test {
namespace {

// Sixty paragraphs over two pages or more, the page's number in the footer, a note marked in every twentieth ("MarkN",
// "NoteN"), and an endnote ("Late") at the start.
QByteArray decoratedDocument()
{
    QByteArray rtf = R"({\rtf1\ansi{\fonttbl{\f0 Times New Roman;}}\titlepg)"
                     R"({\headerf\pard FirstHeader\par}{\header\pard RunningHeader\par})"
                     R"({\footer\pard RunningFooter {\field{\*\fldinst PAGE}{\fldrslt 9}}\par})"
                     R"(\pard Start{\super\chftn}{\footnote\ftnalt{\super\chftn} Late}\par)";
    for (int i = 1; i <= 60; ++i) {
        rtf += "\\pard Paragraph " + QByteArray::number(i) +
               " has words enough to fill most of a line on the page.";
        if (i % 20 == 0)
            rtf += " Mark" + QByteArray::number(i) +
                   "{\\super\\chftn}{\\footnote{\\super\\chftn} Note" + QByteArray::number(i) +
                   " {\\b says} this.}";
        rtf += "\\par\n";
    }
    return rtf + "}";
}

const PdfWord* find(const QList<PdfWord>& words, const QString& text)
{
    for (const PdfWord& w : words)
        if (w.text == text) return &w;
    return nullptr;
}

TEST(PageDecorations, HeadersFootersAndNotesPrintWhereTheyBelong)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(decoratedDocument(), doc));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A5));
    ASSERT_TRUE(printDocument(doc, printer, {720, 720, 720, 720}));

    const QList<PdfWord> words = pdfWords(printer.outputFileName());
    ASSERT_FALSE(words.isEmpty());
    const int pages = words.last().page;
    ASSERT_GE(pages, 3);
    const double halfInch = 36, slack = 2,
                 height = QPageSize(QPageSize::A5).size(QPageSize::Point).height();
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        int headers = 0, footers = 0;
        for (const PdfWord& w : words) {
            if (w.page != page) continue;
            if (w.text.endsWith("Header")) {
                ++headers;
                EXPECT_EQ(w.text, page == 1 ? "FirstHeader" : "RunningHeader");
                EXPECT_LE(w.yMax, halfInch + slack);
            }
            if (w.text == "RunningFooter") {
                ++footers;
                EXPECT_GE(w.yMin, height - halfInch - slack);
            }
            // The footer's PAGE field shows the page's number.
            if (w.text == QString::number(page) && w.yMin >= height - halfInch - slack) ++footers;
        }
        EXPECT_EQ(headers, 1);
        EXPECT_EQ(footers, page == 1 ? 0 : 2);  // the first page has a footer of its own: none
    }
    for (const char* n : {"20", "40", "60"}) {
        SCOPED_TRACE(n);
        const PdfWord* mark = find(words, QStringLiteral("Mark") + n);
        const PdfWord* note = find(words, QStringLiteral("Note") + n);
        ASSERT_TRUE(mark && note);
        EXPECT_EQ(note->page, mark->page);
        // Below every line of the body, above the footer.
        for (const PdfWord& w : words)
            if (w.page == note->page && w.text.startsWith("Paragraph")) {
                EXPECT_LT(w.yMax, note->yMin);
            }
        EXPECT_LE(note->yMax, height - halfInch + slack);
    }
    const PdfWord* late = find(words, QStringLiteral("Late"));
    ASSERT_TRUE(late);
    EXPECT_EQ(late->page, pages);  // an endnote follows the body
    for (const PdfWord& w : words)
        if (w.page == pages && w.text.startsWith("Paragraph")) {
            EXPECT_LT(w.yMax, late->yMin);
        }
}

// Each section has headers of its own; without \facingp a right-page header is every page's.
TEST(PageDecorations, SectionsPrintTheirOwnHeaders)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QTextDocument doc;
    ASSERT_TRUE(
        rtf::read(R"({\rtf1{\headerr\pard HeadOne\par}\pard BodyOne\par\page\pard BodyOneMore\par)"
                  R"(\sect\sectd{\header\pard HeadTwo\par}\pard BodyTwo\par})",
                  doc));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    ASSERT_TRUE(printDocument(doc, printer, {720, 720, 720, 720}));
    const QList<PdfWord> words = pdfWords(printer.outputFileName());
    const auto headerOf = [&](const QString& body) {
        const PdfWord* b = find(words, body);
        if (!b) return QString();
        for (const PdfWord& w : words)
            if (w.page == b->page && w.text.startsWith("Head")) return w.text;
        return QString();
    };
    EXPECT_EQ(headerOf("BodyOne"), "HeadOne");
    EXPECT_EQ(headerOf("BodyOneMore"), "HeadOne");  // a left page: the right page's header
    EXPECT_EQ(headerOf("BodyTwo"), "HeadTwo");
}

// Page counts are the whole document's on every page, however many stretches it is laid out
// in: NUMPAGES the document's pages, SECTIONPAGES those of the page's section.
TEST(PageDecorations, PageCountsAreTheWholeDocumentsOnEveryPage)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Two sections of 6,000 paragraphs, each longer than one stretch.
    QByteArray rtf = R"({\rtf1{\footer\pard Page {\field{\*\fldinst PAGE}{\fldrslt 1}} of )"
                     R"({\field{\*\fldinst NUMPAGES}{\fldrslt 1}} in )"
                     R"({\field{\*\fldinst SECTIONPAGES}{\fldrslt 1}}\par})";
    for (int i = 0; i < 12000; ++i) {
        if (i == 6000) rtf += "\\sect\\sectd ";
        rtf += "\\pard w" + QByteArray::number(i) + "\\par\n";
    }
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(rtf + "}", doc));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(printDocument(doc, printer, {720, 720, 720, 720}));

    const QList<PdfWord> words = pdfWords(printer.outputFileName());
    ASSERT_FALSE(words.isEmpty());
    const int pages = words.last().page;
    ASSERT_GT(pages, 200);
    // Each page's footer: "Page", PAGE, "of", NUMPAGES, "in", SECTIONPAGES.
    QList<QString> footers(pages + 1);
    for (qsizetype i = 0; i + 5 < words.size(); ++i)
        if (words[i].text == "Page" && words[i + 2].text == "of")
            footers[words[i].page] =
                words[i + 1].text + ' ' + words[i + 3].text + ' ' + words[i + 5].text;
    const PdfWord* second = nullptr;
    for (const PdfWord& w : words)
        if (w.text == "w6000") second = &w;
    ASSERT_TRUE(second);
    const int firstSection = second->page - 1;  // the second section starts a page
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        const int sectionPages = page <= firstSection ? firstSection : pages - firstSection;
        EXPECT_EQ(footers[page], QString("%1 %2 %3").arg(page).arg(pages).arg(sectionPages));
    }
}

// A header taller than the top margin grows down and the body starts below it; a footer
// taller than the bottom margin grows up and the body ends above it. Neither leaves the paper.
TEST(PageDecorations, TallHeadersAndFootersMoveTheBody)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    QByteArray rtf = R"({\rtf1{\header\pard)";
    for (int i = 1; i <= 6; ++i) rtf += " Head" + QByteArray::number(i) + "\\par";
    rtf += R"(}{\footer\pard)";
    for (int i = 1; i <= 4; ++i) rtf += " Foot" + QByteArray::number(i) + "\\par";
    rtf += "}";
    for (int i = 0; i < 120; ++i) rtf += "\\pard w" + QByteArray::number(i) + "\\par\n";
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(rtf + "}", doc));
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("out.pdf"));
    printer.setPageSize(QPageSize(QPageSize::A4));
    ASSERT_TRUE(printDocument(doc, printer, {720, 720, 720, 720}));
    const QList<PdfWord> words = pdfWords(printer.outputFileName());
    ASSERT_FALSE(words.isEmpty());
    const double height = QPageSize(QPageSize::A4).size(QPageSize::Point).height();
    const int pages = words.last().page;
    ASSERT_GE(pages, 2);
    QSet<QString> body;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        double headerBottom = 0, footerTop = height, bodyTop = height, bodyBottom = 0;
        QStringList bands;
        for (const PdfWord& w : words) {
            if (w.page != page) continue;
            if (w.text.startsWith("Head") || w.text.startsWith("Foot")) {
                bands << w.text;
                EXPECT_GE(w.yMin, 0);
                EXPECT_LE(w.yMax, height);
                if (w.text.startsWith("Head")) headerBottom = qMax(headerBottom, w.yMax);
                if (w.text.startsWith("Foot")) footerTop = qMin(footerTop, w.yMin);
            } else if (w.yMin > 0 && w.yMax < height) {
                body.insert(w.text);
                bodyTop = qMin(bodyTop, w.yMin);
                bodyBottom = qMax(bodyBottom, w.yMax);
            }
        }
        EXPECT_EQ(bands.join(' '), "Head1 Head2 Head3 Head4 Head5 Head6 Foot1 Foot2 Foot3 Foot4");
        EXPECT_LE(headerBottom, bodyTop + 0.5);
        EXPECT_LE(bodyBottom, footerTop + 0.5);
    }
    EXPECT_EQ(body.size(), 120);
}

// A PAGE field in the body shows the page it is printed on, in a long document and in columns
// too: the number after each "at" is the page of the PDF it stands on. A NUMPAGES field there
// shows the document's count of pages.
TEST(PageDecorations, APageFieldInTheBodyShowsThePageItIsPrintedOn)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QByteArray field = R"( at {\field{\*\fldinst PAGE}{\fldrslt 7}})";
    QByteArray many = "{\\rtf1 ";
    for (int i = 0; i < 12000; ++i)
        many += "\\pard w" + QByteArray::number(i) + (i % 2500 == 0 ? field : "") + "\\par\n";
    QByteArray counted = many;
    counted.replace("PAGE", "NUMPAGES");
    const struct {
        const char* name;
        QByteArray rtf;
        int fields;
        bool count = false;  // NUMPAGES
    } cases[] = {
        {"pages",
         "{\\rtf1 \\pard one" + field + "\\par\\page two" + field + "\\par\\page three" + field +
             "\\par}",
         3},
        {"a long document", many + "}", 5},
        {"the count of pages", counted + "}", 5, true},
        {"columns",
         R"({\rtf1\cols2 \pard one)" + field + R"(\column two)" + field + R"(\column three)" +
             field + "\\par}",
         3},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(c.rtf, doc));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("out.pdf"));
        ASSERT_TRUE(printDocument(doc, printer, {720, 720, 720, 720}));
        const QList<PdfWord> words = pdfWords(printer.outputFileName());
        QStringList shown, pages;
        for (qsizetype i = 0; i + 1 < words.size(); ++i)
            if (words[i].text == "at" && words[i].yMin > 34) {
                shown << words[i + 1].text;
                pages << QString::number(words[i].page);
            }
        EXPECT_EQ(shown.size(), c.fields);
        if (c.count) pages.fill(QString::number(words.last().page));
        EXPECT_EQ(shown, pages);
    }
}

// Date fields show the time of printing in their picture (a backslash making the character
// after it text) and their text's language, in the body and in a header, whatever result the
// file holds; other fields, and a date field that gives no picture, keep theirs.
TEST(PageDecorations, DateFieldsShowTheTimeOfPrinting)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    const QByteArray rtfText =
        R"({\rtf1{\header\pard At {\field{\*\fldinst TIME \\@ "HH:mm"}{\fldrslt 00:00}}\par})"
        R"(\pard\lang1036 Le {\field{\*\fldinst DATE \\@"d\\ MMMM\\ yyyy" \\* MERGEFORMAT})"
        R"({\fldrslt xxx}}\par)"
        R"(\pard\lang1033 On {\field{\*\fldinst PRINTDATE \\@ "dddd"}{\fldrslt never}}\par)"
        R"(\pard By {\field{\*\fldinst AUTHOR}{\fldrslt Anne}})"
        R"( as of {\field{\*\fldinst DATE}{\fldrslt then}}\par})";
    const QByteArray before = qgetenv("SOURCE_DATE_EPOCH");
    qputenv("SOURCE_DATE_EPOCH", "1797613200");  // Friday 18 December 2026, 17:00 UTC
    QTemporaryDir dir;
    const QString pdf = dir.filePath("out.pdf");
    const bool printed = printRtfToPdf(rtfText, pdf);
    if (before.isNull())
        qunsetenv("SOURCE_DATE_EPOCH");
    else
        qputenv("SOURCE_DATE_EPOCH", before);
    ASSERT_TRUE(printed);
    QStringList text;
    for (const PdfWord& w : pdfWords(pdf)) text << w.text;
    EXPECT_EQ(text.join(' '), "At 17:00 Le 18 décembre 2026 On Friday By Anne as of then");
}

}  // namespace
}  // namespace print::test

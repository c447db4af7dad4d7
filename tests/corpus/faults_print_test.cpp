// The page faults of real files (../shared/corpus/faults, its README says what each must do),
// printed by the built program with `qn --print-pdf`: where their words land on the page.

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>

namespace {

struct Word {
    QString text;
    int page;
    double xMin, yMin, xMax, yMax;
};

struct Printed {
    double height = 0;  // of the first page, in points
    QList<Word> words;

    const Word* find(const QString& text) const
    {
        for (const Word& w : words)
            if (w.text == text) return &w;
        return nullptr;
    }
};

// Prints `rtf` with the built program and reads the words back; empty when either failed.
Printed print(const QString& rtf, const QString& pdf)
{
    QProcess qn;
    qn.start(QStringLiteral(QN_EXECUTABLE), {"--print-pdf", pdf, rtf});
    if (!qn.waitForFinished(120000) || qn.exitCode() != 0) return {};
    QProcess text;
    text.start("pdftotext", {"-bbox", pdf, "-"});
    text.waitForFinished();
    static const QRegularExpression page(R"re(<page width="[\d.]+" height="([\d.]+)">)re");
    static const QRegularExpression word(
        R"re(<word xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.-]+)" yMax="([\d.-]+)">([^<]*)<)re");
    Printed printed;
    int pages = 0;
    for (const QString& line : QString::fromUtf8(text.readAllStandardOutput()).split('\n')) {
        if (const auto m = page.match(line); m.hasMatch()) {
            if (++pages == 1) printed.height = m.captured(1).toDouble();
        } else if (const auto w = word.match(line); w.hasMatch()) {
            printed.words.append({w.captured(5), pages, w.captured(1).toDouble(),
                                  w.captured(2).toDouble(), w.captured(3).toDouble(),
                                  w.captured(4).toDouble()});
        }
    }
    return printed;
}

TEST(FaultsPrint, EachPrintsAsItsReadmeSays)
{
    const QDir faults(QStringLiteral(QN_FAULTS_CORPUS));
    if (!faults.exists()) GTEST_SKIP() << "no corpus at " << qPrintable(faults.path());
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    struct Case {
        const char* file;
        std::function<void(const Printed&)> check;
    };
    const Case cases[] = {
        {"r02-tall-header-footer-off-page",
         [](const Printed& p) {
             // Every line of the header and the footer on the paper; the body below the header.
             int bands = 0;
             double headerBottom = 0;
             for (const Word& w : p.words)
                 if (w.text == "Header" || w.text == "Footer") {
                     ++bands;
                     EXPECT_GE(w.yMin, 0);
                     EXPECT_LE(w.yMax, p.height);
                     if (w.text == "Header") headerBottom = qMax(headerBottom, w.yMax);
                 }
             EXPECT_EQ(bands, 10);
             const Word* body = p.find("Body");
             ASSERT_TRUE(body);
             EXPECT_GE(body->yMin, headerBottom - 0.5);
         }},
        {"r03-left-of-margin-clipped",
         [](const Printed& p) {
             const Word* leftmost = p.find("Leftmost");
             ASSERT_TRUE(leftmost);
             EXPECT_LT(leftmost->xMin, 36 - 10);  // a quarter inch into the half-inch margin
             EXPECT_GT(leftmost->xMin, 0);
         }},
        {"r06-ls0-list-numbers-lost",
         [](const Printed& p) {
             // Both lists numbered 1., 2., each number left of its paragraph on its line.
             QStringList numbers;
             for (const Word& w : p.words)
                 if (w.text.endsWith(u'.') && w.text.size() == 2) numbers << w.text;
             EXPECT_EQ(numbers, QStringList({"1.", "2.", "1.", "2."}));
         }},
        {"r08-positioned-frames-and-drawings",
         [](const Printed& p) {
             const Word* top = p.find("top");        // "Frame at top right": \posx6000\posy1000
             const Word* bottom = p.find("bottom");  // "Frame at page bottom": \posy15800
             ASSERT_TRUE(top && bottom);
             EXPECT_NEAR(top->yMin, 50, 3);
             EXPECT_GT(top->xMin, 300);
             EXPECT_NEAR(bottom->yMin, 790, 3);
         }},
        {"r09-section-columns-ignored",
         [](const Printed& p) {
             const Word* first = p.find("First");
             const Word* second = p.find("Second");  // after \column
             ASSERT_TRUE(first && second);
             EXPECT_EQ(second->page, first->page);
             EXPECT_NEAR(second->yMin, first->yMin, 1);
             EXPECT_GT(second->xMin, 280);
         }},
        {"r11-cell-text-direction-and-row-height",
         [](const Printed& p) {
             const Word* up = p.find("Upward");  // \cltxbtlr in a \trrh1500 row
             const Word* normal = p.find("Normal");
             const Word* down = p.find("Downward");  // \cltxtbrl
             ASSERT_TRUE(up && normal && down);
             for (const Word* turned : {up, down})
                 EXPECT_GT(turned->yMax - turned->yMin, 2 * (turned->xMax - turned->xMin));
             EXPECT_NEAR(up->yMax - normal->yMin, 75, 4);  // from the row's foot
             EXPECT_NEAR(down->yMin, normal->yMin, 4);     // from its head
         }},
        {"r13-shape-position-ignored",
         [](const Printed& p) {
             const Word* box = p.find("Text");  // "Text box placed at the right"
             const Word* anchor = p.find("anchor");
             ASSERT_TRUE(box && anchor);
             EXPECT_NEAR(box->xMin, 36 + 250, 40);     // \shpleft5000 from the column
             EXPECT_NEAR(box->yMin, anchor->yMin, 6);  // \shptop0 from its paragraph
         }},
        {"r14-contextualspace-ignored",
         [](const Printed& p) {
             // The items a line apart (their \sa400 left out); the 20 pt after the last
             // one kept before the paragraph of another style.
             QList<const Word*> items;
             for (const Word& w : p.words)
                 if (w.text == "Item") items << &w;
             const Word* normal = p.find("Normal");
             ASSERT_EQ(items.size(), 3);
             ASSERT_TRUE(normal);
             const double line = items[1]->yMin - items[0]->yMin;
             EXPECT_LT(line, 1.3 * (items[0]->yMax - items[0]->yMin));
             EXPECT_NEAR(items[2]->yMin - items[1]->yMin, line, 0.5);
             EXPECT_NEAR(normal->yMin - items[2]->yMin, line + 20, 1);
         }},
        {"r15-list-level-font-size-ignored",
         [](const Printed& p) {
             const Word* number = p.find("1.");  // the level's \fs72
             const Word* text = p.find("Number");
             ASSERT_TRUE(number && text);
             EXPECT_GT(number->yMax - number->yMin, 2.5 * (text->yMax - text->yMin));
         }},
    };
    QTemporaryDir out;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const QString rtf = faults.filePath(QString::fromLatin1(c.file) + ".rtf");
        ASSERT_TRUE(QFile::exists(rtf));
        const Printed printed = print(rtf, out.filePath("out.pdf"));
        ASSERT_FALSE(printed.words.isEmpty());
        c.check(printed);
    }
}

}  // namespace

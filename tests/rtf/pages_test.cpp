// What a file says of its pages and tab stops is kept: read into the document model in one unit
// (rtf/lengths.h) and written back as it was.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include "rtf/lengths.h"
#include "rtf/page.h"
#include "rtf/rtf.h"

namespace {

// Reads short RTF strings into a QTextDocument, compares page sizes, default tab and tab stops
// with literal values, then writes the document, reads that output into a second one and compares
// again. The first document shows what the reader does. The second is built from the written bytes
// alone, so a value that the writer drops or changes shows up there.
TEST(RtfPages, PaperDefaultTabAndSectionsAreReadAndWrittenBack)
{
    struct Case {
        const char* name;
        const char* rtf;
        // A default QSizeF is -1 by -1, not 0 by 0, and so is toSizeF() of a property that is not
        // set; that is what {} matches. With \landscape the sides are swapped:
        // \paperw11906\paperh16838 gives 16838 by 11906.
        QSizeF paper;    // twips; empty: none stated
        double deftab;   // twips
        QSizeF section;  // of the last paragraph's section; empty: none stated
    };
    const Case cases[] = {
        {"nothing stated", R"({\rtf1 A\par})", {}, 720, {}},
        {"Letter", R"({\rtf1\paperw12240\paperh15840\deftab360 A\par})", {12240, 15840}, 360, {}},
        {"landscape",
         R"({\rtf1\paperw11906\paperh16838\landscape A\par})",
         {16838, 11906},
         720,
         {}},
        {"a section's own",
         R"({\rtf1 A\sect\sectd\lndscpsxn\pgwsxn16838\pghsxn11906 B})",
         {},
         720,
         {16838, 11906}},
        {"the first section's",
         R"({\rtf1\sectd\pgwsxn16838\pghsxn11906\lndscpsxn A})",
         {},
         720,
         {16838, 11906}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(c.rtf, doc));
        EXPECT_EQ(rtf::documentPageSize(doc), c.paper);
        EXPECT_NEAR(rtf::defaultTab(doc), c.deftab, 0.5);
        // The last block is the one that tells sections apart: in "A\sect\sectd...B" it holds B,
        // whose section states the size, while A's section states none.
        EXPECT_EQ(doc.lastBlock().blockFormat().property(rtf::SectionPageSizeProperty).toSizeF(),
                  c.section);
        QTextDocument again;
        ASSERT_TRUE(rtf::read(rtf::write(doc), again));
        EXPECT_EQ(rtf::documentPageSize(again), c.paper);
        EXPECT_NEAR(rtf::defaultTab(again), c.deftab, 0.5);
        EXPECT_EQ(again.lastBlock().blockFormat().property(rtf::SectionPageSizeProperty).toSizeF(),
                  c.section);
        EXPECT_EQ(again.blockCount(), doc.blockCount());
    }
}

TEST(RtfPages, TabStopsKeepTheirKindsPositionsAndLeaders)
{
    // A kind or leader word applies to the next \tx and is then used up: \tx5760 follows \tlth
    // alone, so it is a left tab again although \tqdec came before.
    const QByteArray rtf =
        R"({\rtf1\tx720\tqr\tldot\tx2880\tqc\tlhyph\tx4320\tqdec\tlul\tx5040\tlth\tx5760)"
        R"(\tleq\tx6480 a\par})";
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(rtf, doc));
    QTextDocument again;
    ASSERT_TRUE(rtf::read(rtf::write(doc), again));
    for (const QTextDocument* d : {&doc, &again}) {
        SCOPED_TRACE(d == &doc ? "read" : "written and read again");
        const QTextBlockFormat f = d->begin().blockFormat();
        const QList<QTextOption::Tab> tabs = f.tabPositions();
        ASSERT_EQ(tabs.size(), 6);
        const QTextOption::TabType kinds[] = {QTextOption::LeftTab,   QTextOption::RightTab,
                                              QTextOption::CenterTab, QTextOption::DelimiterTab,
                                              QTextOption::LeftTab,   QTextOption::LeftTab};
        const int twips[] = {720, 2880, 4320, 5040, 5760, 6480};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(tabs[i].type, kinds[i]);
            EXPECT_NEAR(tabs[i].position, rtf::pixelsFromTwips(twips[i]), 0.01);
        }
        // QTextOption::Tab has no member for a leader, so the leaders are a block property of
        // their own, matched to the tabs by index. A tab without a leader still needs its 0, or
        // the later ones would shift.
        EXPECT_EQ(f.property(rtf::TabLeadersProperty).value<QList<int>>(),
                  (QList<int>{0, 1, 2, 3, 4, 5}));
    }
}

// Stops are measured from the margin or the cell's edge in the file, not from the indent; each
// paragraph's words come back as read, whatever the indent, a stop left of it among them, and
// nothing drifts on a second save.
TEST(RtfPages, TabStopsUnderAnIndentAreWrittenBackAsRead)
{
    struct Case {
        const char* name;
        const char* paragraph;  // as the writer orders its words
        const char* text = "a\\tab b";
    };
    const Case cases[] = {
        {"a stop past the indent", R"(\pard\li1440\tx2880 )"},
        {"a hanging line's stop left of the indent", R"(\pard\li1440\fi-720\tx1080\tx2880 )"},
        {"a stop the indent passes by", R"(\pard\li1440\tx720\tx2880 )"},
        {"a hanging line without stops", R"(\pard\li1440\fi-1440 )"},
        {"a hanging line's leaders either side of the indent",
         R"(\pard\li1440\fi-1440\tldot\tx720\tldot\tqr\tx8640 )"},
        {"a stop of the file's at the hanging indent", R"(\pard\li1440\fi-720\tqr\tx1440 )"},
        {"a line starting off the default stops", R"(\pard\li360\tx1080 )"},
        {"a first-line indent", R"(\pard\li720\fi720\tldot\tqr\tx8640 )"},
        {"right to left", R"(\pard\li720\rtlpar\tx2880 )"},
        {"in a cell", R"(\pard\intbl\li720\tx2880 )"},
        // Tabs only after a line break stand on lines that start at the indent.
        {"a hanging paragraph's tab on its next line", R"(\pard\li720\fi-720\tqr\tx5040 )",
         "a\\line b\\tab c"},
        {"a first-line indent's tab on its next line", R"(\pard\li720\fi720\tldot\tx2880 )",
         "a\\line b\\tab c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool cell = QByteArray(c.paragraph).contains("intbl");
        const QByteArray rtf = QByteArray("{\\rtf1") + (cell ? "\\trowd\\cellx5760" : "") +
                               c.paragraph + c.text + (cell ? "\\cell\\row}" : "\\par}");
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(rtf, doc));
        const QByteArray written = rtf::write(doc);
        EXPECT_TRUE(written.contains(c.paragraph)) << written.toStdString();
        QTextDocument again;
        ASSERT_TRUE(rtf::read(written, again));
        EXPECT_EQ(rtf::write(again), written);
    }
}

}  // namespace

// Tables as the file draws them: borders only where stated, shading, alignment, the row's
// indent and header rows, read and written back.
#include <gtest/gtest.h>

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "rtf/lengths.h"
#include "rtf/rtf.h"

namespace {

// Feeds small RTF tables to rtf::read and inspects the QTextTable that results: borders, shading,
// column widths, spans and the text of the cells. Several tests then write the document with
// rtf::write and check the second reading, or the bytes themselves, in the same way. Most are
// driven by a list of cases that differ in the row definition while the row's text is generated
// around it. File measures are in twips and Qt's in pixels, so expected widths go through
// rtf::pixelsFromTwips before they are compared. firstTable() passes over frames that are not
// tables and gives null when none is found, which the callers assert against.
QTextTable* firstTable(const QTextDocument& doc)
{
    for (QTextFrame* f : doc.rootFrame()->childFrames())
        if (auto* t = qobject_cast<QTextTable*>(f)) return t;
    return nullptr;
}

struct Sides {
    bool top, left, bottom, right;
};

// Asks whether the property is present, not how wide the border is, so a side counts as drawn even
// when the file gives no width for it, as in the "box" case.
Sides sidesOf(const QTextTableCellFormat& f)
{
    return {f.hasProperty(QTextFormat::TableCellTopBorder),
            f.hasProperty(QTextFormat::TableCellLeftBorder),
            f.hasProperty(QTextFormat::TableCellBottomBorder),
            f.hasProperty(QTextFormat::TableCellRightBorder)};
}

TEST(RtfTables, CellsHaveTheBordersTheFileDrawsAndNoOthers)
{
    struct Case {
        const char* name;
        const char* definition;  // of a one-cell row
        Sides sides;
    };
    // In "the row's" the borders come from \trbrdrt and \trbrdrb: with one cell in the row, its
    // top and bottom are the row's own edges. In "a side said to have none" the side is named but
    // \brdrnone must leave no property behind.
    const Case cases[] = {
        {"none", R"(\cellx2000)", {false, false, false, false}},
        {"bottom only", R"(\clbrdrb\brdrs\brdrw10\cellx2000)", {false, false, true, false}},
        {"box",
         R"(\clbrdrt\brdrs\clbrdrl\brdrdb\clbrdrb\brdrdot\clbrdrr\brdrdash\cellx2000)",
         {true, true, true, true}},
        {"the row's", R"(\trbrdrt\brdrs\trbrdrb\brdrs\cellx2000)", {true, false, true, false}},
        {"a side said to have none",
         R"(\clbrdrb\brdrnone\cellx2000)",
         {false, false, false, false}},
        {"a paragraph's border is not the cell's", R"(\cellx2000)", {false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        // Each case's text has a paragraph border below it. An expected false for the bottom side
        // therefore also shows that \brdrb stays with the paragraph and does not reach the cell.
        const QByteArray rtf =
            QByteArray(R"({\rtf1\trowd)") + c.definition + R"(\pard\intbl\brdrb\brdrs x\cell\row})";
        ASSERT_TRUE(rtf::read(rtf, doc));
        QTextTable* t = firstTable(doc);
        ASSERT_NE(t, nullptr);
        // Qt gives a new table format a border of 1, which would draw lines the file does not
        // have.
        EXPECT_EQ(t->format().border(), 0);
        // Written and read again, the cell keeps its borders.
        QTextDocument again;
        ASSERT_TRUE(rtf::read(rtf::write(doc), again));
        for (QTextTable* table : {t, firstTable(again)}) {
            ASSERT_NE(table, nullptr);
            const Sides s = sidesOf(table->cellAt(0, 0).format().toTableCellFormat());
            EXPECT_EQ(s.top, c.sides.top);
            EXPECT_EQ(s.left, c.sides.left);
            EXPECT_EQ(s.bottom, c.sides.bottom);
            EXPECT_EQ(s.right, c.sides.right);
        }
    }
}

TEST(RtfTables, BorderKindsWidthsColoursShadingAndAlignmentAreKept)
{
    QTextDocument doc;
    // The colour table starts with an empty entry, number 0, so \brdrcf1 is red and \clcbpat2 is
    // blue. The second row repeats the indent and the boundaries but has no \trhdr, border or
    // shading, to show that a \trowd starts afresh.
    ASSERT_TRUE(rtf::read(
        R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;})"
        R"(\trowd\trleft-108\trhdr\clbrdrb\brdrdb\brdrw20\brdrcf1\clcbpat2\clvertalc\cellx2000)"
        R"(\clshdng5000\clvertalb\cellx4000\pard\intbl a\cell b\cell\row)"
        R"(\trowd\trleft-108\cellx2000\cellx4000\pard\intbl c\cell d\cell\row})",
        doc));
    // The empty array stands for the document as first read; the other entry is parsed into copy.
    // Both pass through the same checks, so whatever the first reading gives must still be there
    // after a round trip.
    for (const QByteArray& rtf : {QByteArray(), rtf::write(doc)}) {
        SCOPED_TRACE(rtf.isEmpty() ? "read" : "written and read again");
        QTextDocument copy;
        if (!rtf.isEmpty()) {
            ASSERT_TRUE(rtf::read(rtf, copy));
        }
        QTextTable* t = firstTable(rtf.isEmpty() ? doc : copy);
        ASSERT_NE(t, nullptr);
        EXPECT_NEAR(t->format().leftMargin(), rtf::pixelsFromTwips(-108), 0.1);
        EXPECT_EQ(t->format().headerRowCount(), 1);
        const QTextTableCellFormat a = t->cellAt(0, 0).format().toTableCellFormat();
        EXPECT_EQ(a.bottomBorderStyle(), QTextFrameFormat::BorderStyle_Double);
        EXPECT_EQ(a.bottomBorderBrush().color(), QColor(255, 0, 0));
        EXPECT_EQ(a.background().color(), QColor(0, 0, 255));
        EXPECT_EQ(a.verticalAlignment(), QTextCharFormat::AlignMiddle);
        const QTextTableCellFormat b = t->cellAt(0, 1).format().toTableCellFormat();
        // \clshdng counts hundredths of a percent: 5000 is 50 percent black over white, and 255 x
        // 0.5 = 127.5 becomes 128. rgb() compares 8 bits a channel, where comparing QColor objects
        // would look at finer components.
        EXPECT_EQ(b.background().color().rgb(), QColor(128, 128, 128).rgb());  // half black
        EXPECT_EQ(b.verticalAlignment(), QTextCharFormat::AlignBottom);
        // The border of the row above must not carry over to the cell below it.
        EXPECT_FALSE(t->cellAt(1, 0).format().hasProperty(QTextFormat::TableCellBottomBorder));
    }
}

}  // namespace

namespace {

TEST(RtfTables, TextBetweenTrowdAndRowIsInTheRowWithoutIntbl)
{
    QTextDocument doc;
    // No \intbl is given here: the \trowd before the text and the \row after it are what place A
    // and B in cells, and the \pard after the \row starts ordinary text again.
    ASSERT_TRUE(
        rtf::read(R"({\rtf1\trowd\cellx2000\cellx4000 A\cell B\cell\row\pard after})", doc));
    QTextTable* t = firstTable(doc);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->columns(), 2);
    // Selects from the cell's first to its last position, so stray text or an additional paragraph
    // in the cell would show in the result.
    const auto text = [&](int c) {
        QTextCursor cur = t->cellAt(0, c).firstCursorPosition();
        cur.setPosition(t->cellAt(0, c).lastPosition(), QTextCursor::KeepAnchor);
        return cur.selectedText();
    };
    EXPECT_EQ(text(0), "A");
    EXPECT_EQ(text(1), "B");
    EXPECT_EQ(doc.lastBlock().text(), "after");
}

}  // namespace

namespace {

// Rows with different boundaries share one grid of them all: no row gains cells or width, and
// each is written back as it was read.
TEST(RtfTables, RowsKeepTheirOwnCellsOnOneGrid)
{
    // Together the rows have the boundaries 0, 1500, 3000, 4500 and 6000, hence four columns of
    // 1500. The strings are worded just as the writer words them, because they are searched for in
    // its output.
    const QByteArray rows[] = {
        R"(\trowd\trgaph0\trleft0\cellx3000\cellx6000)",
        R"(\trowd\trgaph0\trleft0\cellx1500\cellx3000\cellx4500\cellx6000)",
        R"(\trowd\trgaph0\trleft1500\cellx4500)",
    };
    const QByteArray rtf = "{\\rtf1" + rows[0] + R"(\pard\intbl A\cell B\cell\row)" + rows[1] +
                           R"(\pard\intbl c1\cell c2\cell c3\cell c4\cell\row)" + rows[2] +
                           R"(\pard\intbl mid\cell\row\pard after})";
    QTextDocument doc;
    ASSERT_TRUE(rtf::read(rtf, doc));
    QTextTable* t = firstTable(doc);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(t->columns(), 4);
    double width = 0;
    for (const QTextLength& l : t->format().columnWidthConstraints()) width += l.rawValue();
    EXPECT_NEAR(width, rtf::pixelsFromTwips(6000), 0.01);
    // The first row's cells end at 3000 and 6000, so each covers two grid columns, and the second
    // cell is found at column 2.
    EXPECT_EQ(t->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(t->cellAt(0, 2).columnSpan(), 2);
    EXPECT_EQ(t->cellAt(1, 3).columnSpan(), 1);
    // The third row starts at 1500, so grid column 0 is its indent. Its one cell, from 1500 to
    // 4500, stands at column 1 and covers two columns.
    EXPECT_EQ(t->cellAt(2, 1).columnSpan(), 2);
    QTextCursor mid = t->cellAt(2, 1).firstCursorPosition();
    mid.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    EXPECT_EQ(mid.selectedText(), "mid");

    const QByteArray written = rtf::write(doc);
    // The line break in the search marks the end of the definition. Without it, a row written with
    // a further \cellx for the unused part of the grid would still match.
    for (const QByteArray& row : rows)
        EXPECT_TRUE(written.contains(row + '\n')) << written.constData();
    QTextDocument again;
    ASSERT_TRUE(rtf::read(written, again));
    EXPECT_EQ(again.toRawText(), doc.toRawText());
}

}  // namespace

namespace {

// A row's indent, into the left margin as well, its cells' boundaries and its height are written
// back as read, whatever the rows around it.
TEST(RtfTables, RowIndentsAndHeightsAreWrittenBackAsRead)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> rows;  // each row's definition, as the writer words it
    };
    // The order of the control words counts as much as their values, since the rows are matched as
    // text. In "one cell into the margin" the \cellx0 is a true boundary: it lies past the edge at
    // -1440 and gives a cell 1440 wide. The sign of \trrh must be kept too, positive for a least
    // height and negative for an exact one.
    const Case cases[] = {
        {"indented", {R"(\trowd\trgaph108\trleft720\cellx2880\cellx5760)"}},
        {"into the margin", {R"(\trowd\trgaph108\trleft-108\cellx2880\cellx5760)"}},
        {"one cell into the margin", {R"(\trowd\trgaph0\trleft-1440\cellx0)"}},
        {"rows into the margin by different amounts",
         {R"(\trowd\trgaph108\trleft-108\cellx2880\cellx5760)",
          R"(\trowd\trgaph108\trleft-540\cellx2880\cellx5760)"}},
        {"a row wider to the right below one",
         {R"(\trowd\trgaph108\trleft0\cellx2880)",
          R"(\trowd\trgaph108\trleft0\cellx2880\cellx5760)"}},
        {"three rows each further into the margin",
         {R"(\trowd\trgaph0\trleft0\cellx2880)", R"(\trowd\trgaph0\trleft-360\cellx2880)",
          R"(\trowd\trgaph0\trleft-720\cellx2880)"}},
        {"at least a height", {R"(\trowd\trgaph108\trleft0\trrh400\cellx2880)"}},
        {"exactly a height, on a header row",
         {R"(\trowd\trgaph108\trleft-108\trrh-567\trhdr\cellx2880)",
          R"(\trowd\trgaph108\trleft-108\cellx2880)"}},
        {"cells whose text runs upward and downward",
         {R"(\trowd\trgaph108\trleft0\trrh1500\cltxbtlr\cellx2880\cellx5760\cltxtbrl\cellx8640)",
          R"(\trowd\trgaph108\trleft0\clvertalb\cltxtbrlv\cellx2880\cltxlrtbv\cellx5760)"}},
        {"heights of rows that share a merged cell",
         {R"(\trowd\trgaph108\trleft0\trrh300\clvmgf\cellx2880\cellx5760)",
          R"(\trowd\trgaph108\trleft0\trrh-600\clvmrg\cellx2880\cellx5760)"}},
        {"a row less indented below one more so",
         {R"(\trowd\trgaph108\trleft1440\cellx2880\cellx5760)",
          R"(\trowd\trgaph108\trleft0\cellx2880\cellx5760)"}},
        {"a row into the margin below one that is not",
         {R"(\trowd\trgaph0\trleft0\cellx2880\cellx5760)",
          R"(\trowd\trgaph0\trleft-720\cellx2880\cellx5760)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray rtf = "{\\rtf1";
        for (const QByteArray& row : c.rows) {
            rtf += row + "\\pard\\intbl";
            // Adds one cell of text for each \cellx in the definition, so a row with two
            // boundaries gets " x\cell x\cell". Cells covered by a vertical merge are counted as
            // well, as RTF gives them a \cell of their own.
            for (qsizetype n = row.count("\\cellx"); n > 0; --n) rtf += " x\\cell";
            rtf += "\\row";
        }
        rtf += "\\pard after\\par}";
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(rtf, doc));
        const QByteArray written = rtf::write(doc);
        for (const QByteArray& row : c.rows)
            EXPECT_TRUE(written.contains(row + '\n')) << written.constData();
        QTextDocument again;
        ASSERT_TRUE(rtf::read(written, again));
        // The search above looks at the row definitions alone; equal bytes from a second writing
        // show that the rest of the output is stable as well.
        EXPECT_EQ(rtf::write(again), written);
    }
}

}  // namespace

namespace {

// A \cellx that gives no boundary of its own takes the cell's preferred width.
TEST(RtfTables, PreferredWidthsStandForMissingBoundaries)
{
    struct Case {
        const char* name;
        const char* definition;
        double widths[2];  // twips
    };
    // \clftsWidth3 gives twips, \clftsWidth2 fiftieths of a percent. 2500 / 50 is 50 percent and
    // 1250 / 50 is 25 percent, which of a text width of 8640 twips makes 4320 and 2160. In the
    // last case the stated boundaries count: 1000 and 3000 - 1000 = 2000, whatever the preferred
    // width says.
    const Case cases[] = {
        {"twips",
         R"(\clftsWidth3\clwWidth2000\cellx0\clftsWidth3\clwWidth3000\cellx0)",
         {2000, 3000}},
        {"percent of the text width",
         R"(\clftsWidth2\clwWidth2500\cellx0\clftsWidth2\clwWidth1250\cellx0)",
         {4320, 2160}},
        {"a boundary wins", R"(\clftsWidth3\clwWidth2000\cellx1000\cellx3000)", {1000, 2000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(QByteArray(R"({\rtf1\trowd\trgaph0)") + c.definition +
                                  R"(\pard\intbl a\cell b\cell\row})",
                              doc));
        QTextTable* t = firstTable(doc);
        ASSERT_NE(t, nullptr);
        const QList<QTextLength> widths = t->format().columnWidthConstraints();
        ASSERT_EQ(widths.size(), 2);
        EXPECT_NEAR(widths[0].rawValue(), rtf::pixelsFromTwips(c.widths[0]), 0.01);
        EXPECT_NEAR(widths[1].rawValue(), rtf::pixelsFromTwips(c.widths[1]), 0.01);
    }
}

}  // namespace

namespace {

// Cells whose width is automatic (\clftsWidth1), and cells that the row does not define (no
// \cellx), are as wide as their content: Qt's variable columns, written back as automatic.
// The row keeps all its cells.
TEST(RtfTables, AutomaticAndUndefinedCellsFitTheirContent)
{
    using L = QTextLength;
    struct Case {
        const char* name;
        const char* definition;
        QList<L::Type> columns;
    };
    // The text of the row has three cells in each case, whatever the definition says. With no
    // \cellx at all, the widths given belong to no finished cell and all three columns are
    // variable; with two, the third \cell still gets a column, and that one is variable.
    const Case cases[] = {
        {"automatic",
         R"(\clftsWidth1\cellx2000\clftsWidth1\cellx4000\cellx6000)",
         {L::VariableLength, L::VariableLength, L::FixedLength}},
        {"automatic without boundaries",
         R"(\clftsWidth1\cellx0\clftsWidth1\cellx0\cellx3000)",
         {L::VariableLength, L::VariableLength, L::FixedLength}},
        {"no \\cellx, only preferred widths",
         R"(\clwWidth2000\clftsWidth3\clwWidth3000)",
         {L::VariableLength, L::VariableLength, L::VariableLength}},
        {"the last cell undefined",
         R"(\cellx2000\cellx4000)",
         {L::FixedLength, L::FixedLength, L::VariableLength}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(QByteArray(R"({\rtf1\trowd\trgaph0)") + c.definition +
                                  R"(\pard\intbl a\cell bb bb\cell c\cell\row})",
                              doc));
        QTextDocument again;
        ASSERT_TRUE(rtf::read(rtf::write(doc), again));
        // The written form is held to the same column types, so an automatic column must not come
        // back with a fixed width.
        for (const QTextDocument* d : {&doc, &again}) {
            SCOPED_TRACE(d == &doc ? "read" : "written and read again");
            QTextTable* t = firstTable(*d);
            ASSERT_NE(t, nullptr);
            ASSERT_EQ(t->rows(), 1);
            ASSERT_EQ(t->columns(), 3);
            QList<L::Type> types;
            for (const QTextLength& l : t->format().columnWidthConstraints()) types << l.type();
            EXPECT_EQ(types, c.columns);
            const QStringList texts = {"a", "bb bb", "c"};
            // Checks the text cell by cell: a cell without a definition must keep its content and
            // not pass it on to its neighbour.
            for (int i = 0; i < 3; ++i) {
                QTextCursor cell = t->cellAt(0, i).firstCursorPosition();
                cell.setPosition(t->cellAt(0, i).lastPosition(), QTextCursor::KeepAnchor);
                EXPECT_EQ(cell.selectedText(), texts[i]);
            }
        }
    }
}

}  // namespace

namespace {

// A picture a shape group holds ({\*\shppict}, with or without its {\nonshppict}) is shown
// once the reader knows which of the two to show: in the cell it stands in, not the next.
TEST(RtfTables, AShapesPictureStaysInItsCell)
{
    const QByteArray png =
        "{\\pict\\pngblip\\picw4\\pich4\\picwgoal600\\pichgoal600 "
        "89504e470d0a1a0a0000000d4948445200000004000000040802000000269309290000001049444154789c63"
        "f8cfc000470cc47100ae930ff1d05f239e0000000049454e44ae426082}";
    const QByteArray shape = "{\\*\\shppict" + png + "}";
    const QByteArray both = shape + "{\\nonshppict" + png + "}";
    struct Case {
        const char* name;
        QByteArray picture;
    };
    // The list's temporaries live until the loop ends, so the references to its cases stay valid.
    for (const Case& c :
         {Case{"alone", shape}, Case{"with its alternative", both}, Case{"plain", png}}) {
        SCOPED_TRACE(c.name);
        const QByteArray row = "\\trowd\\cellx3000\\cellx6000\\pard\\intbl ";
        QTextDocument doc;
        // The picture stands right before a \cell both times. In the first row, a picture inserted
        // too late would end up with B1; in the second row it is in the last cell, where it would
        // fall out of the row.
        ASSERT_TRUE(rtf::read("{\\rtf1" + row + "A1 " + c.picture + "\\cell B1\\cell\\row" + row +
                                  "A2\\cell B2 " + c.picture + "\\cell\\row\\pard After\\par}",
                              doc));
        QTextTable* t = firstTable(doc);
        ASSERT_NE(t, nullptr);
        ASSERT_EQ(t->rows(), 2);
        ASSERT_EQ(t->columns(), 2);
        const auto text = [&](int r, int col) {
            QTextCursor cell = t->cellAt(r, col).firstCursorPosition();
            cell.setPosition(t->cellAt(r, col).lastPosition(), QTextCursor::KeepAnchor);
            return cell.selectedText();
        };
        // U+FFFC is the character Qt keeps in the text for an inline image, so the comparison
        // shows both that the picture is there and where it stands.
        EXPECT_EQ(text(0, 0), QStringLiteral("A1 \uFFFC"));
        EXPECT_EQ(text(0, 1), QStringLiteral("B1"));
        EXPECT_EQ(text(1, 0), QStringLiteral("A2"));
        EXPECT_EQ(text(1, 1), QStringLiteral("B2 \uFFFC"));
        // Either ending is accepted, with or without an empty paragraph after the last \par. What
        // counts is that "After" has a paragraph of its own and no picture in it.
        EXPECT_TRUE(doc.toPlainText().endsWith(QStringLiteral("\nAfter\n")) ||
                    doc.toPlainText().endsWith(QStringLiteral("\nAfter")));
    }
}

}  // namespace

namespace {

// A \cellx that does not pass the one before gives its cell no width of its own: the row's
// cells share its width evenly, from its edge to its furthest boundary (or across the text
// width when that leaves them next to no room), and are written back so.
TEST(RtfTables, BoundariesThatDoNotIncreaseShareTheRowEvenly)
{
    struct Case {
        const char* name;
        const char* definition;
        std::vector<double> widths;  // twips
    };
    // The room runs from the row's edge to its furthest boundary. "from an indent" has 5000 - 1440
    // = 3560, so 1780 for each of two cells; "one going back" has 6000 for three, 2000 each. Where
    // the room is nil, negative or tiny, as with 0, 0 - 1440 or 10, the text width of 8640 is
    // shared: 4320 for each of two cells, 2880 for each of three.
    const Case cases[] = {
        {"all at 0", R"(\cellx0\cellx0)", {4320, 4320}},
        {"one at 0", R"(\cellx0)", {8640}},
        {"left of the edge", R"(\trleft1440\cellx0\cellx-200)", {4320, 4320}},
        {"the first before the edge", R"(\cellx-500\cellx3000)", {1500, 1500}},
        {"one going back", R"(\cellx4000\cellx2000\cellx6000)", {2000, 2000, 2000}},
        {"from an indent", R"(\trleft1440\cellx0\cellx5000)", {1780, 1780}},
        {"too little room to share", R"(\cellx10\cellx10\cellx10)", {2880, 2880, 2880}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QByteArray cells;
        // One cell of text for each expected width, so the number of columns checked below follows
        // from the case.
        for (size_t i = 0; i < c.widths.size(); ++i) cells += " word word\\cell";
        ASSERT_TRUE(rtf::read(QByteArray(R"({\rtf1\trowd\trgaph0)") + c.definition +
                                  "\\pard\\intbl" + cells + "\\row}",
                              doc));
        QTextDocument again;
        ASSERT_TRUE(rtf::read(rtf::write(doc), again));
        for (const QTextDocument* d : {&doc, &again}) {
            QTextTable* t = firstTable(*d);
            ASSERT_NE(t, nullptr);
            const QList<QTextLength> widths = t->format().columnWidthConstraints();
            ASSERT_EQ(widths.size(), qsizetype(c.widths.size()));
            for (qsizetype i = 0; i < widths.size(); ++i) {
                // The shared widths have to be fixed ones; a variable column would take its width
                // from the content and not from the row.
                EXPECT_EQ(widths[i].type(), QTextLength::FixedLength);
                EXPECT_NEAR(widths[i].rawValue(), rtf::pixelsFromTwips(c.widths[size_t(i)]), 0.1);
            }
        }
        // The evenly shared widths must be a resting point: reading them back and writing again
        // may not shift the boundaries.
        EXPECT_EQ(rtf::write(again), rtf::write(doc));
    }
}

}  // namespace

// Word documents: what the reader makes of a package's parts, what the writer writes back, and
// the packages built to harm a reader.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "fixtures.h"
#include "office/limits.h"
#include "office/office.h"
#include "rtf/extras.h"
#include "rtf/lengths.h"
#include "rtf/page.h"
#include "rtf/raised.h"
#include "rtf/rtf.h"

using namespace officetest;

namespace {

// Sizes in w:sz are half-points, so the default of 20 is 10 points and Base's 28 is 14. Child
// holds nothing but italics and has to take bold, 14 points and centring from Base. Loop names
// itself as its base, so a reader that follows basedOn without a stop would not return from it.
const QByteArray kStyles = wordXml(
    "styles",
    "<w:docDefaults><w:rPrDefault><w:rPr><w:sz "
    "w:val=\"20\"/></w:rPr></w:rPrDefault></w:docDefaults>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Base\"><w:rPr><w:b/><w:sz w:val=\"28\"/></w:rPr>"
    "<w:pPr><w:jc w:val=\"center\"/></w:pPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Child\"><w:basedOn w:val=\"Base\"/>"
    "<w:rPr><w:i/></w:rPr></w:style>"
    "<w:style w:type=\"paragraph\" w:styleId=\"Loop\"><w:basedOn w:val=\"Loop\"/></w:style>"
    "<w:style w:type=\"character\" w:styleId=\"Red\"><w:rPr><w:color "
    "w:val=\"FF0000\"/></w:rPr></w:style>");

// A paragraph names a w:num, which leads on to a w:abstractNum: numId 1 is the two-level numbered
// list, numId 2 the bullet. The second level has no indents and the bullet level no w:start, so
// the reader also meets levels with gaps. KeptStylesAndListsGoBackAsStyles compares this part byte
// for byte with what is saved, so any change here changes that expectation too.
const QByteArray kNumbering =
    wordXml("numbering",
            "<w:abstractNum w:abstractNumId=\"0\">"
            "<w:lvl w:ilvl=\"0\"><w:start w:val=\"1\"/><w:numFmt w:val=\"decimal\"/><w:lvlText "
            "w:val=\"%1.\"/>"
            "<w:pPr><w:ind w:left=\"720\" w:hanging=\"360\"/></w:pPr></w:lvl>"
            "<w:lvl w:ilvl=\"1\"><w:start w:val=\"1\"/><w:numFmt w:val=\"lowerLetter\"/><w:lvlText "
            "w:val=\"%1.%2)\"/></w:lvl>"
            "</w:abstractNum>"
            "<w:abstractNum w:abstractNumId=\"1\"><w:lvl w:ilvl=\"0\"><w:numFmt w:val=\"bullet\"/>"
            "<w:lvlText w:val=\"\xef\x82\xb7\"/><w:rPr><w:rFonts "
            "w:ascii=\"Symbol\"/></w:rPr></w:lvl></w:abstractNum>"
            "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"0\"/></w:num>"
            "<w:num w:numId=\"2\"><w:abstractNumId w:val=\"1\"/></w:num>");

// Wraps ready-made XML in a paragraph. The properties go in front of the content, where the format
// wants them, and with empty props no w:pPr is written at all. Nothing is escaped, so inner and
// props have to be well-formed already.
QByteArray p(const QByteArray& inner, const QByteArray& props = {})
{
    return "<w:p>" + (props.isEmpty() ? QByteArray() : "<w:pPr>" + props + "</w:pPr>") + inner +
           "</w:p>";
}
// Makes a run of one text. xml:space="preserve" keeps the space at the end of texts like "Hello,
// ", which would otherwise be open to trimming. The text goes in unescaped, so a bare & or < in it
// would break the part.
QByteArray r(const QByteArray& text, const QByteArray& props = {})
{
    return "<w:r>" + (props.isEmpty() ? QByteArray() : "<w:rPr>" + props + "</w:rPr>") +
           "<w:t xml:space=\"preserve\">" + text + "</w:t></w:r>";
}

// These parts take effect only together with kStyledRels: the relationships lead the reader from
// the document to them, so a test passes both.
office::Parts styled()
{
    return {{QStringLiteral("word/styles.xml"), kStyles},
            {QStringLiteral("word/numbering.xml"), kNumbering}};
}
// The targets are relative to the word folder, so styles.xml here is the part that styled() names
// word/styles.xml.
const QByteArray kStyledRels =
    rel("rS", "styles", "styles.xml") + rel("rN", "numbering", "numbering.xml");

// Gives back a new document that the caller owns, even when reading failed, so a test can go on
// and look at it. Without an error pointer a refusal fails the running test here; with one, the
// caller takes over the judging and has to check the text or the message itself.
QTextDocument* read(const QByteArray& bytes, QString* error = nullptr,
                    office::ReadResult* result = nullptr)
{
    auto* doc = new QTextDocument;
    QString why;
    const bool ok = office::readDocx(bytes, *doc, &why, result);
    if (error) *error = why;
    EXPECT_TRUE(ok || error) << qPrintable(why);
    return doc;
}

// The paragraphs' text, a line apart: a line break within one stays U+2028.
QString textOf(const QTextDocument& doc)
{
    // Goes block by block because toPlainText() turns U+2028 into a newline as well, and a line
    // break could then not be told from the end of a paragraph. Table cells are blocks too and
    // would each give a line.
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) lines << b.text();
    return lines.join(u'\n');
}

// Searches the fragments in document order. With no picture it returns a default format whose
// width is 0, so the checks of width in the tests fail then.
QTextImageFormat firstImage(const QTextDocument& doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                return it.fragment().charFormat().toImageFormat();
    return {};
}

// find() selects the first match and leaves the cursor at its end, so this is the format of the
// last character matched. The search ignores case and also hits the middle of words, so a test's
// texts must be chosen so that the wanted place comes first.
QTextCharFormat formatAt(const QTextDocument& doc, const QString& text)
{
    QTextCursor c = doc.find(text);
    EXPECT_FALSE(c.isNull()) << qPrintable(text);
    return c.charFormat();
}

TEST(DocxReading, TextOfRunsFieldsAndBreaksReadsAsTheDocumentShowsIt)
{
    // Each body is the inside of w:body, and text is what textOf() should give for it. For example
    // the complex field holds the instruction PAGE and the result 7, and just "7" may come out,
    // while the page break cuts one w:p into two blocks, so "a" and "b" stand on two lines.
    struct Case {
        const char* name;
        QByteArray body;
        QString text;
    } cases[] = {
        {"runs", p(r("Hello, ") + r("world")), "Hello, world"},
        {"paragraphs", p(r("one")) + p(r("two")), "one\ntwo"},
        {"tabsAndBreaks", p("<w:r><w:t>a</w:t><w:tab/><w:t>b</w:t><w:br/><w:t>c</w:t></w:r>"),
         u"a\tb\u2028c"_qs},
        {"deletedTextGoes", p(r("kept") + "<w:del><w:r><w:delText>gone</w:delText></w:r></w:del>"),
         "kept"},
        {"insertedTextStays", p("<w:ins>" + r("new") + "</w:ins>"), "new"},
        {"complexFieldShowsItsResult",
         p("<w:r><w:fldChar "
           "w:fldCharType=\"begin\"/></w:r><w:r><w:instrText>PAGE</w:instrText></w:r>"
           "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>" +
           r("7") + "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>"),
         "7"},
        {"simpleField", p("<w:fldSimple w:instr=\"NUMPAGES\">" + r("3") + "</w:fldSimple>"), "3"},
        {"contentControl", "<w:sdt><w:sdtContent>" + p(r("inside")) + "</w:sdtContent></w:sdt>",
         "inside"},
        {"symbol", p("<w:r><w:sym w:font=\"Symbol\" w:char=\"F0B7\"/></w:r>"), "\u2022"},
        {"pageBreakStartsAParagraph", p(r("a") + "<w:r><w:br w:type=\"page\"/></w:r>" + r("b")),
         "a\nb"},
        {"unknownElementsAreSkipped", p("<w:foo><w:bar/></w:foo>" + r("x")), "x"},
    };
    // The trace puts the case's name into a failure message, since the line number is the same for
    // all of them.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QTextDocument> doc(read(docx(c.body)));
        EXPECT_EQ(textOf(*doc), c.text);
    }
}

TEST(DocxReading, StylesResolveThroughTheirBasesUnderDirectFormatting)
{
    // The first paragraph has three runs under the style Child: one bare, one with a character
    // style on top, and one whose direct w:b of 0 has to beat the bold inherited from Base.
    std::unique_ptr<QTextDocument> doc(read(docx(
        p(r("styled") + r("red", "<w:rStyle w:val=\"Red\"/>") + r("plain", "<w:b w:val=\"0\"/>"),
          "<w:pStyle w:val=\"Child\"/>") +
            p(r("looped"), "<w:pStyle w:val=\"Loop\"/>") + p(r("default")),
        styled(), kStyledRels)));
    const QTextCharFormat styled = formatAt(*doc, "styled");
    EXPECT_EQ(styled.fontWeight(), QFont::Bold);  // from the base
    EXPECT_TRUE(styled.fontItalic());             // its own
    // 28 half-points in Base, reached through Child, make 14 points.
    EXPECT_EQ(styled.fontPointSize(), 14);
    EXPECT_EQ(formatAt(*doc, "red").foreground().color(), QColor(Qt::red));
    // The style's name is kept beside the formatting it resolved to, on characters here and on the
    // block below, so that the writer can name the style again.
    EXPECT_EQ(formatAt(*doc, "red").stringProperty(office::StyleProperty), "Red");
    EXPECT_EQ(formatAt(*doc, "plain").fontWeight(), QFont::Normal);
    EXPECT_EQ(doc->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(doc->begin().blockFormat().stringProperty(office::StyleProperty), "Child");
    // A style based on itself gives nothing; the defaults are the document's font.
    EXPECT_FALSE(formatAt(*doc, "looped").hasProperty(QTextFormat::FontPointSize));
    // The default size must not be set on the characters, where it would look like direct
    // formatting. It goes to the document's default font instead: 20 half-points, 10 points.
    EXPECT_FALSE(formatAt(*doc, "default").hasProperty(QTextFormat::FontPointSize));
    EXPECT_EQ(doc->defaultFont().pointSizeF(), 10);
}

TEST(DocxReading, ListsNumberTheirParagraphsByLevel)
{
    // The three properties differ in level and list: levels 0 and 1 of the numbered list share
    // numId 1 and so one set of counters, while the bullet is a list of its own.
    const QByteArray one = "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>";
    const QByteArray two = "<w:numPr><w:ilvl w:val=\"1\"/><w:numId w:val=\"1\"/></w:numPr>";
    const QByteArray bullet = "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"2\"/></w:numPr>";
    std::unique_ptr<QTextDocument> doc(read(docx(
        p(r("first"), one) + p(r("sub"), two) + p(r("sub2"), two) + p(r("second"), one) +
            p(r("dot"), bullet) + p(r("unknown list"), "<w:numPr><w:numId w:val=\"9\"/></w:numPr>"),
        styled(), kStyledRels)));
    // Markers are real text in the model, followed by a tab. In "1.b)" the %1 is the count of the
    // level above and %2 its own, so "sub2" after "sub" gives b, and going back to level 0 carries
    // on with 2. The list with numId 9 is not defined, and its paragraph stays without a marker.
    EXPECT_EQ(doc->toPlainText(),
              "1.\tfirst\n1.a)\tsub\n1.b)\tsub2\n2.\tsecond\n\u2022\tdot\nunknown list");
    const QTextBlockFormat f = doc->begin().blockFormat();
    // The file's numId is what the model keeps as its list override, here 1.
    EXPECT_EQ(f.intProperty(rtf::ListOverrideProperty), 1);
    EXPECT_NEAR(f.leftMargin(), rtf::pixelsFromTwips(720), 0.01);
    // A hanging indent is a first-line indent to the left, so 360 twips of w:hanging become a
    // negative text indent, while the left margin stays at the full 720.
    EXPECT_NEAR(f.textIndent(), -rtf::pixelsFromTwips(360), 0.01);
    // The property tells a generated marker from typed text, as the two look the same in the
    // block.
    EXPECT_TRUE(formatAt(*doc, "1.").boolProperty(rtf::ListMarkerProperty));
}

// A list paragraph's own indents win one by one over its level's: the office suite writes a
// hanging indent alone, the left one left to the level.
TEST(DocxReading, AListParagraphsOwnIndentsOverrideItsLevelsOneByOne)
{
    // The level itself gives 720 and a hanging 360, which the empty case shows untouched. A
    // hanging 720 alone changes the first line to -720 and leaves the left at 720; w:start counts
    // as the left indent; and zeros that are written out are values, which must not be taken for
    // missing ones.
    const struct {
        const char* ind;
        int left, first;  // twips
    } cases[] = {
        {"", 720, -360},
        {"<w:ind w:hanging=\"720\"/>", 720, -720},
        {"<w:ind w:start=\"1440\"/>", 1440, -360},
        {"<w:ind w:left=\"0\" w:firstLine=\"0\"/>", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ind);
        std::unique_ptr<QTextDocument> doc(read(
            docx(p(r("item"), "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>" +
                                  QByteArray(c.ind)),
                 styled(), kStyledRels)));
        const QTextBlockFormat f = doc->begin().blockFormat();
        EXPECT_NEAR(f.leftMargin(), rtf::pixelsFromTwips(c.left), 0.01);
        EXPECT_NEAR(f.textIndent(), rtf::pixelsFromTwips(c.first), 0.01);
    }
}

TEST(DocxReading, TablesKeepTheirMergedCellsWidthsBordersAndShading)
{
    const QByteArray border =
        "<w:tcBorders><w:top w:val=\"single\" w:sz=\"8\" w:color=\"0000FF\"/></w:tcBorders>";
    // The grid has three columns. In the first row "wide" covers two of them and "tall" starts a
    // vertical merge in the third; in the second row "a" and "b" fill the first two, and an empty
    // w:vMerge cell continues the merge. That cell still has its own paragraph, as cells must,
    // which gives no cell of its own in the result.
    const QByteArray body =
        p(r("before")) +
        "<w:tbl><w:tblGrid><w:gridCol w:w=\"1440\"/><w:gridCol w:w=\"2880\"/><w:gridCol "
        "w:w=\"1440\"/></w:tblGrid>"
        "<w:tr><w:tc><w:tcPr><w:gridSpan w:val=\"2\"/>" +
        border + "</w:tcPr>" + p(r("wide")) +
        "</w:tc>"
        "<w:tc><w:tcPr><w:vMerge w:val=\"restart\"/><w:shd w:fill=\"FFFF00\"/></w:tcPr>" +
        p(r("tall")) +
        "</w:tc></w:tr>"
        "<w:tr><w:tc>" +
        p(r("a")) + "</w:tc><w:tc>" + p(r("b")) +
        "</w:tc>"
        "<w:tc><w:tcPr><w:vMerge/></w:tcPr>" +
        p("") +
        "</w:tc></w:tr>"
        "</w:tbl>" +
        p(r("after"));
    std::unique_ptr<QTextDocument> doc(read(docx(body)));
    // The cursor that finds a word in a cell also leads to the table around it. It is null when
    // the text landed outside a table, hence the assertion before the pointer is used.
    QTextTable* table = QTextCursor(doc->find("wide")).currentTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(table->cellAt(0, 2).rowSpan(), 2);
    // The merges must not shift the cells after them: "b" belongs in the second column of the
    // second row, below the right half of "wide".
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), "b");
    const QTextTableCellFormat wide = table->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_GT(wide.topBorder(), 0);
    EXPECT_EQ(wide.topBorderBrush().color(), QColor(Qt::blue));
    EXPECT_EQ(table->cellAt(0, 2).format().background().color(), QColor(Qt::yellow));
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    ASSERT_EQ(widths.size(), 3);
    // Grid widths are twips and become fixed pixel widths. The middle column is checked because
    // its 2880 differs from its neighbours' 1440.
    EXPECT_NEAR(widths[1].rawValue(), rtf::pixelsFromTwips(2880), 0.01);
    // The paragraphs around the table stay as they were.
    EXPECT_EQ(doc->begin().text(), "before");
    EXPECT_EQ(doc->lastBlock().text(), "after");
}

TEST(DocxReading, ATablesBordersGoAroundItAndItsInsideBordersBetweenItsCells)
{
    // One column and two rows, with red above and below the table, green between the rows, and no
    // left or right border given. The table's borders have to be dealt out to the cells, as the
    // checks below read them cell by cell.
    const QByteArray body =
        "<w:tbl><w:tblPr><w:jc w:val=\"center\"/><w:tblBorders><w:top w:val=\"single\" "
        "w:color=\"FF0000\"/>"
        "<w:bottom w:val=\"single\" w:color=\"FF0000\"/><w:insideH w:val=\"single\" "
        "w:color=\"00FF00\"/></w:tblBorders></w:tblPr><w:tblGrid><w:gridCol "
        "w:w=\"1440\"/></w:tblGrid>"
        "<w:tr><w:trPr><w:tblHeader/></w:trPr><w:tc>" +
        p(r("upper")) + "</w:tc></w:tr><w:tr><w:tc>" + p(r("lower")) + "</w:tc></w:tr></w:tbl>";
    std::unique_ptr<QTextDocument> doc(read(docx(body)));
    QTextTable* table = QTextCursor(doc->find("upper")).currentTable();
    ASSERT_TRUE(table);
    const QTextTableCellFormat upper = table->cellAt(0, 0).format().toTableCellFormat();
    const QTextTableCellFormat lower = table->cellAt(1, 0).format().toTableCellFormat();
    EXPECT_EQ(upper.topBorderBrush().color(), QColor(Qt::red));
    // The line between the rows belongs to both cells, so the bottom of the upper and the top of
    // the lower are the same green insideH, and the table's own red stays on the outer edges.
    EXPECT_EQ(upper.bottomBorderBrush().color(), QColor(Qt::green));
    EXPECT_EQ(lower.topBorderBrush().color(), QColor(Qt::green));
    EXPECT_EQ(lower.bottomBorderBrush().color(), QColor(Qt::red));
    EXPECT_EQ(lower.leftBorder(), 0);
    // Centred, its first row repeated on every page; and so it is written back.
    for (int pass = 0; pass < 2; ++pass) {
        // The first pass checks what was read from the handwritten file, the second what came back
        // after a save. The last step of each pass saves and reads once more.
        SCOPED_TRACE(pass);
        EXPECT_EQ(table->format().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
        EXPECT_EQ(table->format().headerRowCount(), 1);
        QByteArray bytes;
        ASSERT_TRUE(office::writeDocx(*doc, &bytes, nullptr));
        doc.reset(read(bytes));
        // reset() has deleted the former document and its table with it, so the pointer must be
        // fetched anew before the next pass uses it.
        table = QTextCursor(doc->find("upper")).currentTable();
        ASSERT_TRUE(table);
    }
}

TEST(DocxReading, LinksBookmarksNotesAndPagesAreKeptAsTheModelKeepsThem)
{
    // The footnotes part starts with a separator, a footnote element that is no note of the text.
    // The reader has to pick the note by the id in the reference, 1, and not by its place in the
    // part. The header has a page field, to show that fields work in such parts too.
    const office::Parts parts = {
        {QStringLiteral("word/footnotes.xml"),
         wordXml("footnotes", "<w:footnote w:type=\"separator\" w:id=\"-1\">" + p(r("---")) +
                                  "</w:footnote>"
                                  "<w:footnote w:id=\"1\">" +
                                  p(r("The note.")) + "</w:footnote>")},
        {QStringLiteral("word/header1.xml"),
         wordXml("hdr",
                 p(r("Page ") + "<w:fldSimple w:instr=\" PAGE \">" + r("1") + "</w:fldSimple>",
                   "<w:jc w:val=\"right\"/>"))},
    };
    const QByteArray rels = rel("rL", "hyperlink", "https://example.org/", true) +
                            rel("rF", "footnotes", "footnotes.xml") +
                            rel("rH", "header", "header1.xml");
    // A w:sectPr in a paragraph's properties closes the section that ends with that paragraph; the
    // one at the end of the body is for the last section. So the first paragraph is landscape, and
    // the portrait page with the header belongs to the second.
    const QByteArray body =
        p("<w:bookmarkStart w:id=\"0\" w:name=\"here\"/>" + r("mark") +
              "<w:hyperlink r:id=\"rL\">" + r("web") +
              "</w:hyperlink>"
              "<w:hyperlink w:anchor=\"here\">" +
              r("inside") + "</w:hyperlink>" + r("text") +
              "<w:r><w:footnoteReference w:id=\"1\"/></w:r>",
          "<w:sectPr><w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/></w:sectPr>") +
        p(r("second section")) +
        "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rH\"/>"
        "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>";
    std::unique_ptr<QTextDocument> doc(read(docx(body, parts, rels)));
    EXPECT_EQ(formatAt(*doc, "mark").anchorNames(), QStringList{"here"});
    EXPECT_EQ(formatAt(*doc, "web").anchorHref(), "https://example.org/");
    // A link inside the document comes as w:anchor without a relationship and becomes an address
    // with a # in front, matching the bookmark's anchor name.
    EXPECT_EQ(formatAt(*doc, "inside").anchorHref(), "#here");
    // The run after the links must be plain again: a link's format ends with its element.
    EXPECT_FALSE(formatAt(*doc, "text").isAnchor());
    // The file has just a reference at this place, and the digit is the number the reader put in
    // for it. The note's text and its RTF group hang on that character's format.
    const QTextCharFormat note = formatAt(*doc, "1");
    EXPECT_EQ(note.stringProperty(rtf::NoteTextProperty), "The note.");
    EXPECT_TRUE(note.property(rtf::NoteGroupProperty).toByteArray().startsWith("{\\footnote"));
    // The page of the document is that of its first section, in twips. Later sections carry their
    // own size on their first block, as checked next.
    EXPECT_EQ(rtf::documentPageSize(*doc), QSizeF(16838, 11906));
    const QTextBlockFormat second = doc->begin().next().blockFormat();
    EXPECT_EQ(second.intProperty(rtf::SectionIndexProperty), 1);
    EXPECT_EQ(second.property(rtf::SectionPageSizeProperty).toSizeF(), QSizeF(11906, 16838));
    const rtf::DocumentExtras extras = rtf::extrasOf(*doc);
    ASSERT_EQ(extras.pageParts.size(), 1);
    EXPECT_EQ(extras.pageParts[0].kind, "header");
    EXPECT_EQ(extras.pageParts[0].section, 1);
    QTextDocument header;
    // Headers and notes are held as RTF groups, not as part of the document, so they are read into
    // a document of their own before their text can be checked.
    office::readRtfGroup(*doc, extras.pageParts[0].group, header);
    EXPECT_EQ(header.toPlainText(), "Page 1");
    EXPECT_EQ(header.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

// Makes a picture of one colour in memory, so that the tests need no files and a picture can be
// told by its colour.
QByteArray png(QSize size, QColor color)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Sizes are in EMU, 914400 to the inch. The prefixes wp, a and r are not declared here, so the run
// has to stand in a part whose root declares them.
QByteArray drawing(const char* id, int cxEmu, int cyEmu)
{
    return QByteArray("<w:r><w:drawing><wp:inline><wp:extent cx=\"") + QByteArray::number(cxEmu) +
           "\" cy=\"" + QByteArray::number(cyEmu) +
           "\"/><a:graphic><a:graphicData><a:blip r:embed=\"" + id +
           "\"/></a:graphicData></a:graphic></wp:inline></w:drawing></w:r>";
}

TEST(DocxReading, PicturesShowAtTheirSizeAndNothingOutsideThePackageIsRead)
{
    const office::Parts parts = {{QStringLiteral("word/media/red.png"), png({4, 2}, Qt::red)}};
    // One picture lies in the package, one target climbs out of it by "..", and one is an external
    // address. The last two are still used by drawings in the body, so the reader does come upon
    // them.
    const QByteArray rels = rel("rP", "image", "media/red.png") +
                            rel("rOut", "image", "../../../etc/passwd") +
                            rel("rWeb", "image", "http://example.org/x.png", true);
    // An inch by half an inch.
    std::unique_ptr<QTextDocument> doc;
    office::ReadResult result;
    // No error pointer is passed, so a refusal of the file fails the test: a picture that can't be
    // had must cost no more than itself.
    doc.reset(read(docx(p(drawing("rP", 914400, 457200) + drawing("rOut", 9144, 9144) +
                          drawing("rWeb", 9144, 9144)),
                        parts, rels),
                   nullptr, &result));
    const QTextImageFormat image = firstImage(*doc);
    ASSERT_TRUE(image.isValid());
    // The extent decides the size, not the picture's 4 by 2 pixels: 914400 EMU are one inch, which
    // is layoutDpi() pixels, and 457200 are half of that.
    EXPECT_NEAR(image.width(), rtf::layoutDpi(), 0.5);
    EXPECT_NEAR(image.height(), rtf::layoutDpi() / 2, 0.5);
    EXPECT_FALSE(doc->resource(QTextDocument::ImageResource, QUrl(image.name())).isNull());
    EXPECT_EQ(doc->characterCount(), 2);  // the picture and the paragraph's end: no other
    // One warning for each of the two pictures left out.
    EXPECT_EQ(result.warnings.size(), 2) << qPrintable(result.warnings.join('\n'));
}

TEST(DocxReading, AnEmbeddedObjectShowsItsPictureAndIsWrittenBackWithIt)
{
    const office::Parts parts = {{QStringLiteral("word/media/preview.png"), png({4, 2}, Qt::red)},
                                 {QStringLiteral("word/embeddings/oleObject1.bin"), "the object"}};
    const QByteArray rels = rel("rP", "image", "media/preview.png") +
                            rel("rO", "oleObject", "embeddings/oleObject1.bin");
    // The object has two relationships: rP is the preview that is shown, at 72 by 36 points, an
    // inch by half an inch, and rO the embedded data itself.
    const QByteArray object = "<w:r><w:object><v:shape xmlns:v=\"urn:schemas-microsoft-com:vml\" "
                              "style=\"width:72pt;height:36pt\">"
                              "<v:imagedata r:id=\"rP\"/></v:shape><o:OLEObject "
                              "xmlns:o=\"urn:schemas-microsoft-com:office:office\" "
                              "Type=\"Embed\" ProgID=\"Package\" r:id=\"rO\"/></w:object></w:r>";
    std::unique_ptr<QTextDocument> doc(read(docx(p(object), parts, rels)));
    QTextImageFormat image = firstImage(*doc);
    EXPECT_NEAR(image.width(), rtf::layoutDpi(), 0.5);
    // The object's bytes travel as a property of the picture's format, so they stay with the
    // picture wherever it goes and the writer finds them there.
    EXPECT_EQ(image.property(office::EmbeddedPartProperty).toByteArray(), "the object");
    QByteArray bytes;
    ASSERT_TRUE(office::writeDocx(*doc, &bytes, nullptr));
    std::unique_ptr<QTextDocument> back(read(bytes));
    image = firstImage(*back);
    EXPECT_EQ(image.property(office::EmbeddedPartProperty).toByteArray(), "the object");
    EXPECT_EQ(image.stringProperty(office::EmbeddedClassProperty), "Package");
    EXPECT_NEAR(image.width(), rtf::layoutDpi(), 0.5);
}

TEST(DocxWriting, WhatIsWrittenReadsBackAsTheSameDocument)
{
    // A document of the RTF reader's making, with what its model holds.
    QTextDocument doc;
    // The text gathers what both sides have to carry: page size, a header with field and logo,
    // character formats, a link, a bookmark, a footnote, merged cells and a picture. The header's
    // logo is blue and the picture in the body red, so that a mix-up of the two shows at the end.
    ASSERT_TRUE(rtf::read(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1 Courier "
        "New;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\paperw16838\\paperh11906"
        "{\\header\\pard\\qc Head {\\field{\\*\\fldinst PAGE}{\\fldrslt 1}}{\\pict\\pngblip"
        "\\picwgoal720\\pichgoal360 " +
            png({4, 2}, Qt::blue).toHex() +
            "}\\par}"
            "\\pard\\qc\\li720\\ri360\\fi-360\\sb120\\sa240 {\\b\\f0\\fs28 Bold} {\\i\\cf1 red "
            "italic} "
            "{\\ul under}{\\super up}\\par"
            "\\pard{\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\fldrslt link}} "
            "{\\*\\bkmkstart mark}marked{\\*\\bkmkend mark} tab\\tab end\\line next"
            "{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Note text.}\\par"
            "\\trowd\\cellx1440\\cellx4320 \\intbl{\\f1 one}\\cell two\\cell\\row"
            "\\trowd\\clvmgf\\cellx1440\\cellx4320 \\intbl three\\cell four\\cell\\row"
            "\\trowd\\clvmrg\\cellx1440\\cellx4320 \\intbl\\cell five\\cell\\row"
            "\\pard after\\par"
            "{\\pict\\pngblip\\picwgoal1440\\pichgoal720 " +
            png({4, 2}, Qt::red).toHex() + "}\\par}",
        doc));
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(office::writeDocx(doc, &bytes, &error)) << qPrintable(error);
    QTextDocument back;
    ASSERT_TRUE(office::readDocx(bytes, back, &error)) << qPrintable(error);

    EXPECT_EQ(back.toPlainText(), doc.toPlainText());
    // toPlainText() gives a newline for line breaks and paragraph ends alike, so the number of
    // blocks is needed to see one turned into the other.
    EXPECT_EQ(back.blockCount(), doc.blockCount());
    for (const char* word :
         {"Bold", "red italic", "under", "up", "link", "marked", "one", "four"}) {
        SCOPED_TRACE(word);
        // The formats are compared with those of the source and not with fixed values, so this
        // checks the way through the file and not the RTF reader.
        const QTextCharFormat a = formatAt(doc, word), b = formatAt(back, word);
        EXPECT_EQ(b.fontWeight(), a.fontWeight());
        EXPECT_EQ(b.fontItalic(), a.fontItalic());
        EXPECT_EQ(b.fontUnderline(), a.fontUnderline());
        EXPECT_EQ(b.verticalAlignment(), a.verticalAlignment());
        EXPECT_EQ(b.fontFamilies().toStringList(), a.fontFamilies().toStringList());
        EXPECT_EQ(b.fontPointSize(), a.fontPointSize());
        EXPECT_EQ(b.foreground().color(), a.foreground().color());
        EXPECT_EQ(b.anchorHref(), a.anchorHref());
        EXPECT_EQ(b.anchorNames(), a.anchorNames());
    }
    const QTextBlockFormat a = doc.begin().blockFormat(), b = back.begin().blockFormat();
    EXPECT_EQ(b.alignment(), a.alignment());
    // Units are converted on the way out and back, so the lengths may differ by up to one pixel.
    for (auto [x, y] : {std::pair{a.leftMargin(), b.leftMargin()},
                        {a.rightMargin(), b.rightMargin()},
                        {a.textIndent(), b.textIndent()},
                        {a.topMargin(), b.topMargin()},
                        {a.bottomMargin(), b.bottomMargin()}})
        EXPECT_NEAR(y, x, 1.0);
    EXPECT_EQ(rtf::documentPageSize(back), QSizeF(16838, 11906));
    EXPECT_EQ(formatAt(back, "1").stringProperty(rtf::NoteTextProperty), "Note text.");

    QTextTable* table = QTextCursor(back.find("one")).currentTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 3);
    EXPECT_EQ(table->columns(), 2);
    // The cell "three" starts a vertical merge with \clvmgf and the row below continues it with
    // \clvmrg, so it is two rows high. That the three rows form one table is checked by the row
    // count above.
    EXPECT_EQ(table->cellAt(1, 0).rowSpan(), 2);
    QTextTable* original = QTextCursor(doc.find("one")).currentTable();
    // The second column runs from 1440 to 4320 twips, so it is 2880 wide. value(1) gives a default
    // length if the column is missing, where an index would run past the list.
    EXPECT_NEAR(table->format().columnWidthConstraints().value(1).rawValue(),
                original->format().columnWidthConstraints().value(1).rawValue(), 1.0);

    const QTextImageFormat image = firstImage(back);
    EXPECT_NEAR(image.width(), rtf::layoutDpi(), 0.5);
    EXPECT_FALSE(back.resource(QTextDocument::ImageResource, QUrl(image.name())).isNull());

    const rtf::DocumentExtras extras = rtf::extrasOf(back);
    ASSERT_EQ(extras.pageParts.size(), 1);
    QTextDocument header;
    office::readRtfGroup(back, extras.pageParts[0].group, header);
    // The field keeps its result "1", and U+FFFC is the character that stands for the logo. The
    // header's closing \par must not add an empty paragraph.
    EXPECT_EQ(header.toPlainText(), u"Head 1\uFFFC"_qs);
    const QTextImageFormat logo = firstImage(header);
    EXPECT_NEAR(logo.width(), rtf::layoutDpi() / 2, 0.5);
    // Blue is the header's own picture; red would mean that the body's picture had been taken for
    // it.
    EXPECT_EQ(header.resource(QTextDocument::ImageResource, QUrl(logo.name()))
                  .value<QImage>()
                  .pixelColor(0, 0),
              QColor(Qt::blue));
}

TEST(DocxWriting, KeptStylesAndListsGoBackAsStyles)
{
    const QByteArray one = "<w:numPr><w:ilvl w:val=\"0\"/><w:numId w:val=\"1\"/></w:numPr>";
    std::unique_ptr<QTextDocument> doc(read(
        docx(p(r("styled"), "<w:pStyle w:val=\"Child\"/>") + p(r("item"), one) + p(r("item"), one),
             styled(), kStyledRels)));
    QByteArray bytes;
    ASSERT_TRUE(office::writeDocx(*doc, &bytes, nullptr));
    // Reading the file back would not show how the list was saved, so the package is opened and
    // its parts are looked at as bytes.
    office::Package package;
    ASSERT_TRUE(package.open(bytes, nullptr));
    QByteArray document, numbering;
    ASSERT_TRUE(package.read("word/document.xml", &document, nullptr));
    ASSERT_TRUE(package.read("word/numbering.xml", &numbering, nullptr));
    EXPECT_TRUE(document.contains("<w:pStyle w:val=\"Child\"/>"));
    EXPECT_TRUE(document.contains("<w:numId w:val=\"1\"/>"));
    EXPECT_FALSE(document.contains(">1.<"));  // the number is the list's, not text
    // The numbering part goes back unchanged, which also keeps numId 1 in the document valid.
    EXPECT_EQ(numbering, kNumbering);
    std::unique_ptr<QTextDocument> back(read(bytes));
    EXPECT_EQ(back->toPlainText(), doc->toPlainText());
}

TEST(DocxWriting, ListsOfOtherOriginGetDefinitionsOfTheirOwn)
{
    QTextDocument doc;
    // The list comes from RTF tables, so there is no numbering part to hand back, and the writer
    // has to make definitions that number the two paragraphs the same way.
    ASSERT_TRUE(
        rtf::read("{\\rtf1{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc0\\levelstartat1"
                  "{\\leveltext\\'02\\'00.;}\\li720\\fi-360}}}"
                  "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
                  "\\pard\\ls1 one\\par\\pard\\ls1 two\\par}",
                  doc));
    QByteArray bytes;
    ASSERT_TRUE(office::writeDocx(doc, &bytes, nullptr));
    std::unique_ptr<QTextDocument> back(read(bytes));
    EXPECT_EQ(back->toPlainText(), doc.toPlainText());
    EXPECT_TRUE(back->toPlainText().startsWith("1.\tone\n2.\ttwo"));
}

struct HostileCase {
    const char* name;
    QByteArray bytes;
    const char* reason;  // what the refusal names
};

// The parts are empty and named p0, p1 and so on: with distinct names and no content, their number
// alone is what the reader can object to.
QByteArray manyParts(int count)
{
    office::Parts parts;
    for (int i = 0; i < count; ++i) parts.append({QStringLiteral("p%1").arg(i), QByteArray()});
    return zip(parts);
}

TEST(DocxHostile, PackagesBuiltToHarmTheReaderAreRefusedWithTheirReason)
{
    // Each entity holds ten of the one before: a is 10 characters, b 100 and c 1000. That is small
    // enough to be harmless if it were expanded, because the refusal is to come from the
    // declaration itself and not from the size reached.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY a \"aaaaaaaaaa\">"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c "
        "\"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body><w:p><w:r><w:t>&c;</w:t></w:r></w:p></w:body></w:document>";
    const QByteArray external =
        "<?xml version=\"1.0\"?><!DOCTYPE w:document [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
        "<w:body><w:p><w:r><w:t>&x;</w:t></w:r></w:p></w:body></w:document>";
    auto withDocument = [](const QByteArray& xml) {
        return zip({{QStringLiteral("word/document.xml"), xml}});
    };
    // The reason is a piece of the expected message, so a case can't pass by being refused for
    // something else. The absolute name stands in a package without a document and must still be
    // named as the cause, so names are checked before the document is looked for. The bomb is 64
    // MiB of spaces, which pack into very little.
    const HostileCase cases[] = {
        {"notAZip", "PK\x03\x04 and then nothing", "not a zip"},
        {"noDocument", zip({{QStringLiteral("other.xml"), "<a/>"}}), "without a word-processing"},
        {"climbingName",
         zip({{QStringLiteral("../evil.xml"), "<a/>"},
              {QStringLiteral("word/document.xml"), "<a/>"}}),
         "outside itself"},
        {"absoluteName", zip({{QStringLiteral("/etc/evil"), "<a/>"}}), "outside itself"},
        {"tooManyParts", manyParts(office::limits::kMaxParts + 1), "parts"},
        {"zipBomb", withDocument(QByteArray(64 << 20, ' ')), "inflates past"},
        {"entityExpansion", withDocument(laughs), "document type declaration"},
        {"externalEntity", withDocument(external), "document type declaration"},
        {"nestedTooDeep",
         withDocument(wordXml("document", "<w:body>" + QByteArray("<w:sdt>").repeated(300) +
                                              QByteArray("</w:sdt>").repeated(300) + "</w:body>")),
         "nested"},
        {"brokenXml", withDocument(wordXml("document", "<w:body><w:p></w:body>")), "broken"},
    };
    for (const HostileCase& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QString error;
        EXPECT_FALSE(office::readDocx(c.bytes, doc, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << qPrintable(error);
        // A refusal leaves the target document empty, also when the fault shows up late, as with
        // the broken XML, where a paragraph has been opened already.
        EXPECT_TRUE(doc.isEmpty());
    }
}

TEST(DocxHostile, BrokenSidePartsAreLeftOutWithAWarning)
{
    QString error;
    office::ReadResult result;
    // The styles part is cut off in the middle of a tag, and the numbering relationship leads to a
    // part that isn't there. Passing an error pointer keeps read() from judging, so the text below
    // shows whether the document was read.
    std::unique_ptr<QTextDocument> doc(
        read(docx(p(r("text")), {{QStringLiteral("word/styles.xml"), "<w:styles><broken"}},
                  rel("rS", "styles", "styles.xml") + rel("rN", "numbering", "missing.xml")),
             &error, &result));
    EXPECT_EQ(doc->toPlainText(), "text");
    // The two troubles together are to give a single warning.
    EXPECT_EQ(result.warnings.size(), 1) << qPrintable(result.warnings.join('\n'));
}

}  // namespace

namespace {

// The language of each character of `doc`, as spelling reads it: 0 none, -1 not proofed.
QList<int> languages(const QTextDocument& doc)
{
    QList<int> out;
    // QTextCursor takes a non-const document, but it is merely moved and read here, so the cast
    // changes nothing.
    QTextCursor c(const_cast<QTextDocument*>(&doc));
    // A cursor at position i reports the format of the character before it, so counting starts at
    // 1. The document's final paragraph end is not reached.
    for (int i = 1; i < doc.characterCount(); ++i) {
        c.setPosition(i);
        const QTextCharFormat f = c.charFormat();
        out << (f.boolProperty(rtf::NoProofProperty) ? -1 : f.intProperty(rtf::LanguageProperty));
    }
    return out;
}

}  // namespace

TEST(DocxWriting, TheTextsLanguagesGoThereAndBackInBothTypes)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read("{\\rtf1 {\\lang2057 a}{\\lang1031 b}{\\noproof c}d\\par}", doc));
    // One entry for each of a, b, c and d, and one for the paragraph's end. The text d follows the
    // groups, so none of their settings may still hold for it.
    const QList<int> expected = {2057, 1031, -1, 0, 0};
    // The source is checked first and stops the test, so a later difference comes from the two
    // writers or readers and not from the RTF reader.
    ASSERT_EQ(languages(doc), expected);
    QString error;
    // These names hide the helper docx() for the rest of the test, so it can't be called below
    // this line.
    QByteArray docx, odt;
    ASSERT_TRUE(office::writeDocx(doc, &docx, &error)) << qPrintable(error);
    ASSERT_TRUE(office::writeOdt(doc, &odt, &error)) << qPrintable(error);
    QTextDocument fromDocx, fromOdt;
    ASSERT_TRUE(office::readDocx(docx, fromDocx, &error)) << qPrintable(error);
    ASSERT_TRUE(office::readOdt(odt, fromOdt, &error)) << qPrintable(error);
    EXPECT_EQ(languages(fromDocx), expected);
    EXPECT_EQ(languages(fromOdt), expected);
}

// Raised, scaled and spaced text keeps its size, its raise, scale and spacing in both types.
TEST(DocxWriting, RaisedScaledAndSpacedTextGoesThereAndBackInBothTypes)
{
    QTextDocument doc;
    ASSERT_TRUE(rtf::read("{\\rtf1 a{\\up6 b}{\\fs20\\dn4 c}{\\charscalex50 d}{\\expndtw-30 e}"
                          "{\\up2\\charscalex150\\expnd4 f}g\\par}",
                          doc));
    // Each letter: its size, raise, scale and spacing.
    const auto looks = [](const QTextDocument& d) {
        QStringList out;
        QTextCursor c(const_cast<QTextDocument*>(&d));
        for (int i = 0; i + 1 < d.characterCount(); ++i) {
            // Paragraph ends are characters of the document too and are passed over here.
            if (!d.characterAt(i).isLetter()) continue;
            c.setPosition(i + 1);
            const QTextCharFormat f = c.charFormat();
            out << QStringLiteral("%1 %2pt up%3 x%4 sp%5")
                       .arg(d.characterAt(i))
                       .arg(f.fontPointSize())
                       .arg(rtf::raiseHalfPoints(f, d.defaultFont()))
                       .arg(rtf::characterScale(f))
                       .arg(rtf::letterSpacingTwips(f));
        }
        // A std::string is printed readably by the test framework when the comparison fails, with
        // one letter's looks to a line.
        return out.join(u'\n').toStdString();
    };
    const std::string expected = "a 12pt up0 x100 sp0\nb 12pt up6 x100 sp0\nc 10pt up-4 x100 sp0\n"
                                 "d 12pt up0 x50 sp0\ne 12pt up0 x100 sp-30\n"
                                 "f 12pt up2 x150 sp20\ng 12pt up0 x100 sp0";
    ASSERT_EQ(looks(doc), expected);
    QString error;
    QByteArray docx, odt;
    ASSERT_TRUE(office::writeDocx(doc, &docx, &error)) << qPrintable(error);
    ASSERT_TRUE(office::writeOdt(doc, &odt, &error)) << qPrintable(error);
    QTextDocument fromDocx, fromOdt;
    ASSERT_TRUE(office::readDocx(docx, fromDocx, &error)) << qPrintable(error);
    ASSERT_TRUE(office::readOdt(odt, fromOdt, &error)) << qPrintable(error);
    EXPECT_EQ(looks(fromDocx), expected);
    EXPECT_EQ(looks(fromOdt), expected);
}

// Tab stops keep their places from the margin and their leaders in both types, whatever the
// paragraph's indents and wherever its tabs stand.
TEST(DocxWriting, TabStopsAndTheirLeadersGoThereAndBackInBothTypes)
{
    QTextDocument doc;
    ASSERT_TRUE(
        rtf::read("{\\rtf1\\pard\\li720\\fi-360\\tldot\\tqr\\tx5040\\tlhyph\\tx6000 a\\tab "
                  "b\\par\\pard\\li720\\fi-720\\tlul\\tx3000\\tlth\\tqc\\tx4000\\tleq\\tx5000 "
                  "c\\line d\\tab e\\par}",
                  doc));
    // The words of the first two paragraphs as the RTF writer gives them.
    const auto stops = [](const QTextDocument& d) {
        // The tab stops are compared as RTF text, which covers position, alignment and leader at
        // once. This relies on the writer starting each paragraph on a new line with \pard and
        // ending its control words with the first space.
        const QList<QByteArray> lines = rtf::write(d).split('\n');
        std::string out;
        int n = 0;
        for (const QByteArray& line : lines)
            if (line.startsWith("\\pard") && n++ < 2)
                out += line.left(line.indexOf(' ')).toStdString() + '\n';
        return out;
    };
    // The same words as in the source, so the RTF writer gives back the stops in their order, with
    // leader and alignment in front of the position they belong to.
    const std::string expected =
        "\\pard\\li720\\fi-360\\tldot\\tqr\\tx5040\\tlhyph\\tx6000\n"
        "\\pard\\li720\\fi-720\\tlul\\tx3000\\tlth\\tqc\\tx4000\\tleq\\tx5000\n";
    ASSERT_EQ(stops(doc), expected);
    QString error;
    QByteArray docx, odt;
    ASSERT_TRUE(office::writeDocx(doc, &docx, &error)) << qPrintable(error);
    ASSERT_TRUE(office::writeOdt(doc, &odt, &error)) << qPrintable(error);
    QTextDocument fromDocx, fromOdt;
    ASSERT_TRUE(office::readDocx(docx, fromDocx, &error)) << qPrintable(error);
    ASSERT_TRUE(office::readOdt(odt, fromOdt, &error)) << qPrintable(error);
    EXPECT_EQ(stops(fromOdt), expected);
    // DOCX has no equal signs: they go as a heavy line.
    std::string docxExpected = expected;
    // Both words are five characters long. The heavy line that the paragraph already has at 4000
    // stays, so the file read from DOCX has two stops with \tlth.
    docxExpected.replace(docxExpected.find("\\tleq"), 5, "\\tlth");
    EXPECT_EQ(stops(fromDocx), docxExpected);
}

// What qn writes, read and written again, is the same file: nothing grows (Word's space after
// a note's number) or is lost (capitals, when small capitals are turned off beside them).
TEST(DocxWriting, QnsOwnFileSavedAgainIsTheSameBytes)
{
    // The note starts the way Word writes one: its number, a space in a run of its own, then the
    // text. A writer that adds its own space after the number would make this two on the next
    // save, and three on the one after.
    const office::Parts notes = {
        {QStringLiteral("word/footnotes.xml"),
         wordXml("footnotes", "<w:footnote w:id=\"1\">" +
                                  p("<w:r><w:footnoteRef/></w:r>" + r(" ") + r("The note.")) +
                                  "</w:footnote>")}};
    // The runs differ in what is switched on and what is switched off outright: w:caps alone,
    // small capitals beside a w:caps of 0, and both off. The 0 must cancel just its own property,
    // whichever of the two is read first.
    const QByteArray body =
        p(r("Loud", "<w:caps/>") + r("small", "<w:smallCaps/><w:caps w:val=\"0\"/>") +
          r("plain", "<w:caps w:val=\"0\"/><w:smallCaps w:val=\"0\"/>") +
          "<w:r><w:footnoteReference w:id=\"1\"/></w:r>");
    std::unique_ptr<QTextDocument> doc(
        read(docx(body, notes, rel("rF", "footnotes", "footnotes.xml"))));
    QString error;
    QByteArray first, second;
    ASSERT_TRUE(office::writeDocx(*doc, &first, &error)) << qPrintable(error);
    QTextDocument back;
    ASSERT_TRUE(office::readDocx(first, back, &error)) << qPrintable(error);
    ASSERT_TRUE(office::writeDocx(back, &second, &error)) << qPrintable(error);
    // Comparing bytes also means that the writer may put nothing into the package that changes
    // from one save to the next.
    EXPECT_EQ(first, second);
    EXPECT_EQ(formatAt(back, "Loud").fontCapitalization(), QFont::AllUppercase);
    EXPECT_EQ(formatAt(back, "small").fontCapitalization(), QFont::SmallCaps);
    EXPECT_EQ(formatAt(back, "plain").fontCapitalization(), QFont::MixedCase);
    QTextDocument note;
    office::readRtfGroup(back, formatAt(back, "1").property(rtf::NoteGroupProperty).toByteArray(),
                         note);
    // Two spaces in a row would be the kept one and one added by the writer.
    EXPECT_FALSE(note.toPlainText().contains(QLatin1String("  ")))
        << qPrintable(note.toPlainText());
}

TEST(DocxReading, HiddenTextIsLeftOut)
{
    // A w:vanish without a value hides its run, while a value of 0 leaves the text shown.
    std::unique_ptr<QTextDocument> doc(read(docx(
        p(r("shown ") + r("secret ", "<w:vanish/>") + r("again", "<w:vanish w:val=\"0\"/>")))));
    EXPECT_EQ(textOf(*doc), "shown again");
}

// The room inside a table's cells is the file's (the office suite writes none), the table's
// or a cell's own, and goes there and back in both types.
TEST(DocxReading, TheRoomInsideCellsIsTheFilesAndIsWrittenBack)
{
    // The first cell has no margins of its own and takes the table's, while the second sets just
    // its start side to 200 twips. The table's zeros are written out, so they must be kept as
    // zeros and not replaced by a default room.
    const QByteArray cell = "<w:tc>" + p(r("x")) + "</w:tc>";
    const QByteArray own = "<w:tc><w:tcPr><w:tcMar><w:start w:w=\"200\" w:type=\"dxa\"/>"
                           "</w:tcMar></w:tcPr>" +
                           p(r("y")) + "</w:tc>";
    std::unique_ptr<QTextDocument> doc(read(
        docx("<w:tbl><w:tblPr><w:tblCellMar><w:top w:w=\"0\" w:type=\"dxa\"/><w:start w:w=\"0\" "
             "w:type=\"dxa\"/><w:bottom w:w=\"0\" w:type=\"dxa\"/><w:end w:w=\"40\" "
             "w:type=\"dxa\"/></w:tblCellMar></w:tblPr><w:tblGrid><w:gridCol w:w=\"2000\"/>"
             "<w:gridCol w:w=\"2000\"/></w:tblGrid><w:tr>" +
             cell + own + "</w:tr></w:tbl>" + p(r("after")))));
    QString error;
    QByteArray docxBytes, odtBytes;
    ASSERT_TRUE(office::writeDocx(*doc, &docxBytes, &error)) << qPrintable(error);
    ASSERT_TRUE(office::writeOdt(*doc, &odtBytes, &error)) << qPrintable(error);
    QTextDocument fromDocx, fromOdt;
    ASSERT_TRUE(office::readDocx(docxBytes, fromDocx, &error)) << qPrintable(error);
    ASSERT_TRUE(office::readOdt(odtBytes, fromOdt, &error)) << qPrintable(error);
    // The same checks run on the document first read and on both saved copies, so a failure in the
    // first is the reader's and not the writers'.
    for (const QTextDocument* d : {doc.get(), &fromDocx, &fromOdt}) {
        QTextTable* table = QTextCursor(d->find("x")).currentTable();
        ASSERT_TRUE(table);
        const QTextTableCellFormat x = table->cellAt(0, 0).format().toTableCellFormat();
        const QTextTableCellFormat y = table->cellAt(0, 1).format().toTableCellFormat();
        EXPECT_NEAR(x.topPadding(), 0, 0.01);
        EXPECT_NEAR(x.leftPadding(), 0, 0.01);
        EXPECT_NEAR(x.rightPadding(), rtf::pixelsFromTwips(40), 0.1);
        EXPECT_NEAR(y.leftPadding(), rtf::pixelsFromTwips(200), 0.1);
        // The second cell's own margin replaces the start side alone, and its bottom still comes
        // from the table.
        EXPECT_NEAR(y.bottomPadding(), 0, 0.01);
    }
}

// A header's, footer's or note's text keeps its looks and its paragraphs' indents and room:
// a footer of 9 points of Arial prints so, and saved, it gets no room of the default paragraph
// style.
TEST(DocxReading, APagePartKeepsItsTextsLooks)
{
    // Footer has no base and sets no spacing, so the 200 twips after a paragraph belong to Normal
    // alone and must not reach the footer. The four runs carry one look each, except the first
    // with a font and a size of 18 half-points.
    const office::Parts parts = {
        {QStringLiteral("word/footer1.xml"),
         wordXml("ftr",
                 p(r("small", "<w:rFonts w:ascii=\"Arial\"/><w:sz w:val=\"18\"/>") +
                       r("gone", "<w:strike/>") + r("up", "<w:vertAlign w:val=\"superscript\"/>") +
                       r("loud", "<w:caps/>"),
                   "<w:pStyle w:val=\"Footer\"/><w:ind w:left=\"720\"/>"))},
        {QStringLiteral("word/styles.xml"),
         wordXml("styles", "<w:style w:type=\"paragraph\" w:styleId=\"Normal\"><w:pPr>"
                           "<w:spacing w:after=\"200\"/></w:pPr></w:style>"
                           "<w:style w:type=\"paragraph\" w:styleId=\"Footer\"/>")}};
    std::unique_ptr<QTextDocument> doc(
        read(docx(p(r("body")) + "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rF\"/>"
                                 "</w:sectPr>",
                  parts, rel("rF", "footer", "footer1.xml") + rel("rS", "styles", "styles.xml"))));
    QString error;
    QByteArray saved;
    ASSERT_TRUE(office::writeDocx(*doc, &saved, &error)) << qPrintable(error);
    QTextDocument back;
    ASSERT_TRUE(office::readDocx(saved, back, &error)) << qPrintable(error);
    // Both documents are checked: the first for what was read from the handwritten footer, the
    // second for what the writer made of it.
    for (const QTextDocument* d : {doc.get(), &back}) {
        const rtf::DocumentExtras extras = rtf::extrasOf(*d);
        ASSERT_EQ(extras.pageParts.size(), 1);
        QTextDocument footer;
        // The group is read with the document it came from at hand, into a fresh document for each
        // round.
        office::readRtfGroup(*d, extras.pageParts[0].group, footer);
        EXPECT_EQ(formatAt(footer, "small").fontPointSize(), 9);
        EXPECT_EQ(formatAt(footer, "small").fontFamilies().toStringList().value(0), "Arial");
        EXPECT_TRUE(formatAt(footer, "gone").fontStrikeOut());
        EXPECT_EQ(formatAt(footer, "up").verticalAlignment(), QTextCharFormat::AlignSuperScript);
        EXPECT_EQ(formatAt(footer, "loud").fontCapitalization(), QFont::AllUppercase);
        EXPECT_NEAR(footer.begin().blockFormat().leftMargin(), rtf::pixelsFromTwips(720), 0.1);
        // The bottom margin stays 0 in the saved copy too, so the writer must not leave the
        // footer's paragraph to fall under Normal and its 200 twips.
        EXPECT_EQ(footer.begin().blockFormat().bottomMargin(), 0);
    }
}

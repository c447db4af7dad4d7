// OpenDocument text: what the reader makes of content.xml and styles.xml, what the writer
// writes back, and packages that are not what they claim.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

#include "fixtures.h"
#include "office/office.h"
#include "rtf/extras.h"
#include "rtf/lengths.h"
#include "rtf/page.h"
#include "rtf/rtf.h"

using namespace officetest;

namespace {

// Begins with a space so that it can be pasted right behind an element's name. A prefix used in a
// test's XML has to be bound here, or a namespace-aware parser rejects the document before the
// reader gets to what is being tested.
const QByteArray kNamespaces =
    " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
    " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
    " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
    " xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\""
    " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
    " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\""
    " xmlns:xlink=\"http://www.w3.org/1999/xlink\""
    " xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\"";

// `text` and `automatic` land inside office:text and office:automatic-styles of content.xml, so
// callers pass bare elements for them. `styles` is put directly under the root of styles.xml, so
// its caller has to supply the wrapping office:styles, office:automatic-styles or
// office:master-styles itself.
QByteArray odt(const QByteArray& text, const QByteArray& automatic = {},
               const QByteArray& styles = {}, const office::Parts& more = {})
{
    const QByteArray content = "<?xml version=\"1.0\"?><office:document-content" + kNamespaces +
                               "><office:automatic-styles>" + automatic +
                               "</office:automatic-styles><office:body><office:text>" + text +
                               "</office:text></office:body></office:document-content>";
    // The mimetype part comes first, where OpenDocument packages carry it.
    office::Parts parts = {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                           {QStringLiteral("content.xml"), content}};
    // Without `styles` the package has no styles.xml at all, so the tests that leave it out also
    // check that the reader manages with content.xml alone.
    if (!styles.isEmpty())
        parts.append({QStringLiteral("styles.xml"),
                      "<?xml version=\"1.0\"?><office:document-styles" + kNamespaces + ">" +
                          styles + "</office:document-styles>"});
    return zip(parts + more);
}

// For packages that must be readable. A failed read is recorded with its reason, but the document
// is still returned and is never null, so the caller's further checks run and may fail too.
std::unique_ptr<QTextDocument> read(const QByteArray& bytes, office::ReadResult* result = nullptr)
{
    auto doc = std::make_unique<QTextDocument>();
    QString error;
    EXPECT_TRUE(office::readOdt(bytes, *doc, &error, result)) << qPrintable(error);
    return doc;
}

// Joins the blocks with newlines, table cells included, since a cell's paragraphs are blocks as
// well. An empty last block shows as a trailing newline. Block text is used instead of
// toPlainText() because the latter turns U+2028 into a newline, and a line break could then not be
// told from a new paragraph.
QString textOf(const QTextDocument& doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) lines << b.text();
    return lines.join(u'\n');
}

// Looks at the first match only, so `text` should be chosen with its first occurrence in mind. The
// cursor that find() returns stands at the end of the match, and charFormat() describes the
// character before it, so the answer is the format of the match's last character. If nothing
// matches, the failure is recorded and a default format is returned.
QTextCharFormat formatAt(const QTextDocument& doc, const QString& text)
{
    QTextCursor c = doc.find(text);
    EXPECT_FALSE(c.isNull()) << qPrintable(text);
    return c.charFormat();
}

// Finds the first fragment that carries a note by its property, not by its text, so the tests
// don't depend on how the mark is shown. With no note in the document the format is empty, and a
// comparison with the note's text then fails.
QTextCharFormat noteMark(const QTextDocument& doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().hasProperty(rtf::NoteGroupProperty))
                return it.fragment().charFormat();
    return {};
}

TEST(OdtReading, WhiteSpaceCollapsesAsTheFormatHasIt)
{
    // In "collapsed" the spaces at the paragraph's start vanish, the run with the newline becomes
    // one space, and the run at the end stays as one: "a b ". In "spanAcrossSpace" the space
    // before the span swallows the one that opens it, so the collapsing has to carry over element
    // borders. <text:s/> without a count is one space, and a field shows the text stored in it,
    // here 4.
    struct Case {
        const char* name;
        QByteArray text;
        QString shown;
    } cases[] = {
        {"collapsed", "<text:p>  a \n  b  </text:p>", "a b "},
        {"statedSpaces", "<text:p>a<text:s text:c=\"3\"/>b<text:s/></text:p>", "a   b "},
        {"tabAndBreak", "<text:p>a<text:tab/>b<text:line-break/>c</text:p>", u"a\tb\u2028c"_qs},
        {"spanAcrossSpace", "<text:p>a <text:span> b</text:span></text:p>", "a b"},
        {"heading", "<text:h text:outline-level=\"1\">Title</text:h><text:p>x</text:p>",
         "Title\nx"},
        {"section", "<text:section><text:p>in</text:p></text:section>", "in"},
        {"deletedChange", "<text:tracked-changes/><text:p>kept</text:p>", "kept"},
        {"field", "<text:p>Page <text:page-number>4</text:page-number></text:p>", "Page 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The temporary document lives until the end of the full expression, so it is still there
        // while textOf() walks it.
        EXPECT_EQ(textOf(*read(odt(c.text))), c.shown);
    }
}

TEST(OdtReading, StylesListsAndTablesReadAsTheModelHasThem)
{
    // P1 states only italic and must get bold, 14pt and the centring from its parent Base. Level 2
    // of L1 has display-levels 2, which puts the number of the level above in front of its own
    // letter.
    const QByteArray automatic =
        "<style:style style:name=\"Base\" style:family=\"paragraph\">"
        "<style:paragraph-properties fo:text-align=\"center\"/>"
        "<style:text-properties fo:font-weight=\"bold\" fo:font-size=\"14pt\"/></style:style>"
        "<style:style style:name=\"P1\" style:family=\"paragraph\" "
        "style:parent-style-name=\"Base\">"
        "<style:text-properties fo:font-style=\"italic\"/></style:style>"
        "<style:style style:name=\"T1\" style:family=\"text\">"
        "<style:text-properties fo:color=\"#ff0000\" style:text-position=\"super "
        "58%\"/></style:style>"
        "<style:style style:name=\"Cell\" style:family=\"table-cell\">"
        "<style:table-cell-properties fo:background-color=\"#ffff00\" fo:border=\"0.5pt solid "
        "#0000ff\"/></style:style>"
        "<style:style style:name=\"Col\" style:family=\"table-column\">"
        "<style:table-column-properties style:column-width=\"1in\"/></style:style>"
        "<text:list-style style:name=\"L1\">"
        "<text:list-level-style-number text:level=\"1\" style:num-suffix=\".\" "
        "style:num-format=\"1\"/>"
        "<text:list-level-style-number text:level=\"2\" style:num-suffix=\")\" "
        "style:num-format=\"a\" text:display-levels=\"2\"/>"
        "</text:list-style>";
    // The second list asks to continue the numbering of the first. One column element stands for
    // three columns, and covered cells fill the places that a span takes: one beside "wide" in the
    // first row, one under "tall" in the second.
    const QByteArray text =
        "<text:p text:style-name=\"P1\">styled <text:span "
        "text:style-name=\"T1\">red</text:span></text:p>"
        "<text:list text:style-name=\"L1\"><text:list-item><text:p>one</text:p>"
        "<text:list><text:list-item><text:p>sub</text:p></text:list-item></text:list></"
        "text:list-item>"
        "<text:list-item><text:p>two</text:p></text:list-item></text:list>"
        "<text:list text:style-name=\"L1\" "
        "text:continue-numbering=\"true\"><text:list-item><text:p>three</text:p></text:list-item></"
        "text:list>"
        "<table:table><table:table-column table:style-name=\"Col\" "
        "table:number-columns-repeated=\"3\"/>"
        "<table:table-header-rows><table:table-row><table:table-cell "
        "table:number-columns-spanned=\"2\" "
        "table:style-name=\"Cell\"><text:p>wide</text:p></table:table-cell>"
        "<table:covered-table-cell/><table:table-cell "
        "table:number-rows-spanned=\"2\"><text:p>tall</text:p></table:table-cell></table:table-row>"
        "</table:table-header-rows><table:table-row><table:table-cell><text:p>a</text:p></"
        "table:table-cell><table:table-cell><text:p>b</text:p></table:table-cell>"
        "<table:covered-table-cell/></table:table-row></table:table>"
        "<text:p>after</text:p>";
    const auto doc = read(odt(text, automatic));
    const QTextCharFormat styled = formatAt(*doc, "styled");
    EXPECT_EQ(styled.fontWeight(), QFont::Bold);
    EXPECT_TRUE(styled.fontItalic());
    // The size is stated only in Base, so this fails if the parent's text properties are not
    // merged into P1.
    EXPECT_EQ(styled.fontPointSize(), 14);
    EXPECT_EQ(formatAt(*doc, "red").foreground().color(), QColor(Qt::red));
    EXPECT_EQ(formatAt(*doc, "red").verticalAlignment(), QTextCharFormat::AlignSuperScript);
    // alignment() may also carry vertical flags, so only the horizontal part is compared.
    EXPECT_EQ(doc->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // List labels are part of the block's text, followed by a tab. The sub-item is "1.a)": "1."
    // from level 1, then its own "a)". The item of the second list is "3." because the first list
    // ended at 2. Only the start is compared, as the table's cells follow.
    EXPECT_TRUE(textOf(*doc).startsWith("styled red\n1.\tone\n1.a)\tsub\n2.\ttwo\n3.\tthree\n"))
        << qPrintable(textOf(*doc));

    QTextTable* table = QTextCursor(doc->find("wide")).currentTable();
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rows(), 2);
    EXPECT_EQ(table->columns(), 3);
    EXPECT_EQ(table->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(table->cellAt(0, 2).rowSpan(), 2);
    // "b" is in column 1 and the covered cell after it takes column 2, which "tall" spans. A
    // reader that let covered cells shift their neighbours would put "b" elsewhere.
    EXPECT_EQ(table->cellAt(1, 1).firstCursorPosition().block().text(), "b");
    const QTextTableCellFormat wide = table->cellAt(0, 0).format().toTableCellFormat();
    EXPECT_EQ(wide.background().color(), QColor(Qt::yellow));
    // The colour comes out of the fo:border shorthand, so this checks that its width, style and
    // colour are taken apart.
    EXPECT_EQ(wide.topBorderBrush().color(), QColor(Qt::blue));
    // The last of the three columns is checked because its width is there only if the repeat count
    // was applied. One inch is layoutDpi() units in the layout; half a unit is left for rounding.
    EXPECT_NEAR(table->format().columnWidthConstraints().value(2).rawValue(), rtf::layoutDpi(),
                0.5);
    EXPECT_EQ(table->format().headerRowCount(), 1);
    // The paragraph behind the table must be the last block, with no empty one added after it.
    EXPECT_EQ(doc->lastBlock().text(), "after");
    // Written back, the header row is one again.
    QByteArray bytes;
    ASSERT_TRUE(office::writeOdt(*doc, &bytes, nullptr));
    const auto back = read(bytes);
    QTextTable* again = QTextCursor(back->find("wide")).currentTable();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->format().headerRowCount(), 1);
    // The span has to survive as well, which needs the covered place below "tall" to be written
    // along with the cell.
    EXPECT_EQ(again->cellAt(0, 2).rowSpan(), 2);
}

// Makes a real PNG of the given pixel size, so that image decoding has something valid to work on.
QByteArray png(QSize size)
{
    QImage red(size, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    red.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name whose suffix could tell it.
    red.save(&buffer, "PNG");
    return bytes;
}

TEST(OdtReading, NotesLinksPicturesAndPagesAreKept)
{
    // The page size is reached in two steps: the master page names the layout pm1, and pm1 in the
    // automatic styles holds the lengths. The footer sits in the master page itself. The page is
    // wider than it is high, so swapped sides would show.
    const QByteArray styles =
        "<office:automatic-styles><style:page-layout style:name=\"pm1\">"
        "<style:page-layout-properties fo:page-width=\"29.7cm\" fo:page-height=\"21cm\"/>"
        "</style:page-layout></office:automatic-styles>"
        "<office:master-styles><style:master-page style:name=\"Standard\" "
        "style:page-layout-name=\"pm1\">"
        "<style:footer><text:p>Foot <text:page-number>1</text:page-number></text:p></style:footer>"
        "</style:master-page></office:master-styles>";
    // Of the three frames only the first points to a part of the package. The second climbs out of
    // it with "../" and the third is a web address; neither may become a picture.
    const QByteArray text =
        "<text:p><text:bookmark text:name=\"here\"/>mark <text:a "
        "xlink:href=\"https://example.org/\">web</text:a>"
        " note<text:note text:note-class=\"footnote\"><text:note-citation>1</text:note-citation>"
        "<text:note-body><text:p>The note.</text:p></text:note-body></text:note>"
        "<draw:frame svg:width=\"1in\" svg:height=\"0.5in\"><draw:image "
        "xlink:href=\"Pictures/red.png\"/></draw:frame>"
        "<draw:frame svg:width=\"1in\" svg:height=\"1in\"><draw:image "
        "xlink:href=\"../../etc/passwd\"/></draw:frame>"
        "<draw:frame svg:width=\"1in\" svg:height=\"1in\"><draw:image "
        "xlink:href=\"http://example.org/a.png\"/></draw:frame>"
        "</text:p>";
    office::ReadResult result;
    // The picture is 4 by 2 pixels while its frame is 1in by 0.5in, so the two possible sources of
    // its size can't be confused.
    const auto doc =
        read(odt(text, {}, styles, {{QStringLiteral("Pictures/red.png"), png({4, 2})}}), &result);
    EXPECT_EQ(formatAt(*doc, "mark").anchorNames(), QStringList{"here"});
    EXPECT_EQ(formatAt(*doc, "web").anchorHref(), "https://example.org/");
    EXPECT_EQ(noteMark(*doc).stringProperty(rtf::NoteTextProperty), "The note.");
    int pictures = 0;
    // Pictures sit in the text as fragments with an image format, so the first block's fragments
    // are walked and the rest are skipped.
    for (auto it = doc->begin().begin(); !it.atEnd(); ++it) {
        if (!it.fragment().charFormat().isImageFormat()) continue;
        ++pictures;
        // The width follows the frame, one inch in layout units, and not the 4 pixels of the
        // image.
        EXPECT_NEAR(it.fragment().charFormat().toImageFormat().width(), rtf::layoutDpi(), 0.5);
    }
    EXPECT_EQ(pictures, 1);
    // The two frames left out are reported, while the rest of the document is still read.
    EXPECT_EQ(result.warnings.size(), 2) << qPrintable(result.warnings.join('\n'));
    // The page size is kept in twips, 1440 to the inch: 29.7 cm / 2.54 * 1440 is about 16837.8,
    // hence the tolerance of 1.
    EXPECT_NEAR(rtf::documentPageSize(*doc).width(), 29.7 / 2.54 * 1440, 1);
    const rtf::DocumentExtras extras = rtf::extrasOf(*doc);
    ASSERT_EQ(extras.pageParts.size(), 1);
    EXPECT_EQ(extras.pageParts[0].kind, "footer");
    QTextDocument footer;
    // Page parts are kept as RTF groups beside the document's text, so the footer has to be turned
    // into a document of its own before its text can be compared.
    office::readRtfGroup(*doc, extras.pageParts[0].group, footer);
    EXPECT_EQ(footer.toPlainText(), "Foot 1");
}

TEST(OdtWriting, WhatIsWrittenReadsBackAsTheSameDocument)
{
    QTextDocument doc;
    // The source is RTF, so the document to be written does not come from the ODT reader, and a
    // mistake shared by ODT reader and writer is less likely to hide. It has a footer with a
    // picture, a list of two levels, a link, a footnote and a table whose first column is merged
    // over its last two rows. \fs28 counts half-points, so "Bold" is 14pt.
    ASSERT_TRUE(rtf::read(
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
        "\\paperw16838\\paperh11906{\\footer\\pard\\qr "
        "Foot{\\pict\\pngblip\\picwgoal720\\pichgoal360 " +
            png({4, 2}).toHex() +
            "}\\par}"
            "{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'"
            "02\\'"
            "00.;}}"
            "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01);}}}}"
            "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
            "\\pard\\qc\\li720\\sb120 {\\b\\f0\\fs28 Bold}  {\\i\\cf1 two  spaces}\\tab end\\par"
            "\\pard\\ls1 one\\par\\pard\\ls1\\ilvl1 sub\\par\\pard\\ls1 two\\par"
            "\\pard{\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\fldrslt link}}"
            "{\\super\\chftn}{\\footnote\\pard\\plain{\\super\\chftn} Note text.}\\par"
            "\\trowd\\cellx1440\\cellx4320 \\intbl one\\cell two\\cell\\row"
            "\\trowd\\clvmgf\\cellx1440\\cellx4320 \\intbl three\\cell four\\cell\\row"
            "\\trowd\\clvmrg\\cellx1440\\cellx4320 \\intbl\\cell five\\cell\\row"
            "\\pard after\\par}",
        doc));
    QByteArray bytes;
    QString error;
    ASSERT_TRUE(office::writeOdt(doc, &bytes, &error)) << qPrintable(error);
    QTextDocument back;
    ASSERT_TRUE(office::readOdt(bytes, back, &error)) << qPrintable(error);
    // Covers list labels, tabs and cells too. The double space in "two  spaces" matters here:
    // written as two plain spaces it would collapse into one on reading, so the writer has to
    // state it as an element.
    EXPECT_EQ(textOf(back), textOf(doc));
    // The words stand for direct bold and size, italic with colour, a link, and the two list
    // levels. "one" is also in the table, but the search meets the list item first.
    for (const char* word : {"Bold", "two  spaces", "link", "one", "sub"}) {
        SCOPED_TRACE(word);
        const QTextCharFormat a = formatAt(doc, word), b = formatAt(back, word);
        EXPECT_EQ(b.fontWeight(), a.fontWeight());
        EXPECT_EQ(b.fontItalic(), a.fontItalic());
        EXPECT_EQ(b.fontPointSize(), a.fontPointSize());
        EXPECT_EQ(b.foreground().color(), a.foreground().color());
        EXPECT_EQ(b.anchorHref(), a.anchorHref());
    }
    // Lengths may be rounded on their way through the file, so a difference of 1 is let through.
    EXPECT_NEAR(back.begin().blockFormat().leftMargin(), doc.begin().blockFormat().leftMargin(), 1);
    EXPECT_EQ(back.begin().blockFormat().alignment(), doc.begin().blockFormat().alignment());
    EXPECT_EQ(noteMark(back).stringProperty(rtf::NoteTextProperty), "Note text.");
    // \paperw and \paperh are twips already, so the sides must come back as the very numbers given
    // in the source.
    EXPECT_EQ(rtf::documentPageSize(back), QSizeF(16838, 11906));
    QTextTable* table = QTextCursor(back.find("four")).currentTable();
    ASSERT_TRUE(table);
    // Row 0 is the unmerged row. The cell with "three" starts the merge in row 1 and takes in row
    // 2, which gives a span of 2.
    EXPECT_EQ(table->cellAt(1, 0).rowSpan(), 2);
    ASSERT_EQ(rtf::extrasOf(back).pageParts.size(), 1);
    QTextDocument footer;
    office::readRtfGroup(back, rtf::extrasOf(back).pageParts[0].group, footer);
    // U+FFFC is the character that stands for an object in the text: the footer's picture must
    // come back along with its word.
    EXPECT_EQ(footer.toPlainText(), u"Foot\uFFFC"_qs);
    // \qr in the footer's paragraph; paragraph formats of page parts must make the round trip, not
    // only their text.
    EXPECT_EQ(footer.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(OdtHostile, PackagesThatAreNotTextAreRefusedWithTheirReason)
{
    // `reason` is a piece of the message, so the wording around it may change. The spreadsheet is
    // refused by its declared type. The last two cases have no mimetype part and still expect a
    // reason found in content.xml, so a missing mimetype must not be what stops the reading.
    // "noText" has the right root element but no office:text under it.
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"spreadsheet",
         zip({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.spreadsheet"},
              {QStringLiteral("content.xml"), "<a/>"}}),
         "another kind"},
        {"noContent",
         zip({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"}}),
         "without an OpenDocument text"},
        {"entities",
         zip({{QStringLiteral("content.xml"),
               "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"b\">]><x>&a;</x>"}}),
         "document type declaration"},
        {"noText",
         zip({{QStringLiteral("content.xml"), "<office:document-content" + kNamespaces + "/>"}}),
         "without text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        QString error;
        // readOdt() is called directly because the read() helper expects success.
        EXPECT_FALSE(office::readOdt(c.bytes, doc, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << qPrintable(error);
    }
}

}  // namespace

// A paragraph of an automatic style is of that style's parent: saved, it keeps that name, and
// saved again it is the same file. Hidden text is left out.
TEST(OdtWriting, QnsOwnFileSavedAgainIsTheSameBytes)
{
    // P1 adds centring to its parent Body, which is defined in styles.xml. T1 hides its text. T2
    // and T3 differ in nothing but the text scale, so the writer has to keep two styles apart that
    // are otherwise alike.
    const QByteArray automatic =
        "<style:style style:name=\"P1\" style:family=\"paragraph\" "
        "style:parent-style-name=\"Body\"><style:paragraph-properties "
        "fo:text-align=\"center\"/></style:style>"
        "<style:style style:name=\"T1\" style:family=\"text\"><style:text-properties "
        "text:display=\"none\"/></style:style>"
        "<style:style style:name=\"T2\" style:family=\"text\"><style:text-properties "
        "style:text-scale=\"50%\" fo:language=\"en\" fo:country=\"US\"/></style:style>"
        "<style:style style:name=\"T3\" style:family=\"text\"><style:text-properties "
        "style:text-scale=\"100%\" fo:language=\"en\" fo:country=\"US\"/></style:style>";
    // This part has an automatic style P1 too, without a parent. Names of automatic styles belong
    // to their own part, so the paragraph in content.xml must get the P1 from there; mixing them
    // up would lose Body and the centring.
    const QByteArray styles =
        "<office:styles><style:style style:name=\"Body\" style:family=\"paragraph\">"
        "<style:text-properties fo:font-weight=\"bold\"/></style:style></office:styles>"
        "<office:automatic-styles><style:style style:name=\"P1\" style:family=\"paragraph\"/>"
        "</office:automatic-styles>";
    std::unique_ptr<QTextDocument> doc = read(
        odt("<text:p text:style-name=\"P1\">shown <text:span text:style-name=\"T1\">secret "
            "</text:span>again</text:p><text:p><text:span text:style-name=\"T2\">half</text:span>"
            "<text:span text:style-name=\"T3\">whole</text:span></text:p>",
            automatic, styles));
    // "secret " goes with its own trailing space, and the space after "shown" is the one that
    // remains. "half" and "whole" touch, since nothing stands between their spans.
    EXPECT_EQ(textOf(*doc), "shown again\nhalfwhole");
    // The name kept is that of the parent, Body, and not the automatic P1.
    EXPECT_EQ(doc->begin().blockFormat().stringProperty(office::StyleProperty), "Body");
    QString error;
    QByteArray first, second;
    ASSERT_TRUE(office::writeOdt(*doc, &first, &error)) << qPrintable(error);
    std::unique_ptr<QTextDocument> back = read(first);
    EXPECT_EQ(back->begin().blockFormat().stringProperty(office::StyleProperty), "Body");
    // The centring came from the automatic style and the bold from Body: both have to be found
    // again although only Body is kept as the name.
    EXPECT_EQ(back->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(formatAt(*back, "shown").fontWeight(), QFont::Bold);
    // Writes the document read from the first file, not the original one again, so whatever
    // reading adds or drops would show up in the second file.
    ASSERT_TRUE(office::writeOdt(*back, &second, &error)) << qPrintable(error);
    // Comparing bytes also demands that the writer be repeatable: a current time in the zip
    // entries, or styles written in a changing order, would break this.
    EXPECT_EQ(first, second);
}

// Lists the model drew, written as lists of the type: a bullet that is a letter (Courier New's
// "o") stays a bullet in both, not a count from its letter.
TEST(OdtWriting, ALetterBulletStaysABulletInBothTypes)
{
    QTextDocument doc;
    // \levelnfc23 marks a bullet, and the level's text is the one character "o" in the font f1.
    ASSERT_TRUE(rtf::read("{\\rtf1{\\fonttbl{\\f1 Courier New;}}"
                          "{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc23\\levelstartat1"
                          "\\f1{\\leveltext\\'01o;}}}}"
                          "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
                          "\\pard\\ls1 one\\par\\pard\\ls1 two\\par\\pard\\ls1 three\\par}",
                          doc));
    // Asserted before anything is written, since the later comparisons are against this text and
    // would mean little if the labels were not there. The newline at the end is the empty last
    // block.
    ASSERT_EQ(textOf(doc), "o\tone\no\ttwo\no\tthree\n");
    QString error;
    QByteArray odtBytes, docxBytes;
    ASSERT_TRUE(office::writeOdt(doc, &odtBytes, &error)) << qPrintable(error);
    ASSERT_TRUE(office::writeDocx(doc, &docxBytes, &error)) << qPrintable(error);
    // Taken for a letter count that starts at "o", the second item would be labelled "p" and the
    // third "q"; equal texts show that the label stays "o" on all three.
    EXPECT_EQ(textOf(*read(odtBytes)), textOf(doc));
    QTextDocument fromDocx;
    ASSERT_TRUE(office::readDocx(docxBytes, fromDocx, &error)) << qPrintable(error);
    // The DOCX goes through its own writer and reader, and is held to the same text as the ODT.
    EXPECT_EQ(textOf(fromDocx), textOf(doc));
}

// What we write reads back to the same document, and other readers can read it.
#include <gtest/gtest.h>

#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>
#include <QUrl>

#include "rtf/rtf.h"
#include "fixtures.h"

namespace {

// Turns documents into RTF with rtf::write, reads the bytes back with rtf::read and compares the
// two sides by text, by formatting and, in some tests, by writing a second time. The sample built
// in code serves the full comparison, the copy of a range and a run through the external unrtf
// program; the other tests take short RTF strings or tiny documents that probe one rule.
// Formatting is compared by way of describe(), which flattens a document to lines of text, and
// pictures by way of firstImage(). Each test builds its own documents, so the tests share no state
// and may run in any order.
QImage testImage()
{
    // Red follows x and green follows y, so the fifteen pixels all differ: (0,0) is 0,0,200 and
    // (4,2) is 200,200,200. A flipped, shifted or cropped picture cannot compare equal.
    QImage image(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 50, y * 100, 200, 255));
    return image;
}

// A document with every kind of thing the codec carries.
void buildSample(QTextDocument& doc)
{
    QTextCursor c(&doc);
    QTextCharFormat plain;
    plain.setFontFamilies({QStringLiteral("DejaVu Sans")});
    plain.setFontPointSize(12);
    // Changes a copy of plain, so nothing set for one run leaks into the next: " italic" after
    // "bold" is italic at normal weight.
    const auto with = [&](auto change) {
        QTextCharFormat f = plain;
        change(f);
        return f;
    };
    QTextBlockFormat first;
    first.setAlignment(Qt::AlignHCenter);
    first.setLeftMargin(36);
    first.setRightMargin(18);
    // A negative indent hangs the first line: with the left margin of 36 it starts at 27. The sign
    // has to survive writing and reading.
    first.setTextIndent(-9);
    first.setTopMargin(6);
    first.setBottomMargin(12);
    // A new document already holds one empty block. The first paragraph therefore formats that
    // block, where insertBlock() would leave an empty paragraph ahead of it.
    c.setBlockFormat(first);
    c.insertText(QStringLiteral("Plain "), plain);
    c.insertText(QStringLiteral("bold"), with([](auto& f) { f.setFontWeight(QFont::Bold); }));
    c.insertText(QStringLiteral(" italic"), with([](auto& f) { f.setFontItalic(true); }));
    c.insertText(QStringLiteral(" under"), with([](auto& f) { f.setFontUnderline(true); }));
    c.insertText(QStringLiteral(" struck"), with([](auto& f) { f.setFontStrikeOut(true); }));
    c.insertText(QStringLiteral(" big serif"), with([](auto& f) {
                     f.setFontPointSize(20);
                     f.setFontFamilies({QStringLiteral("DejaVu Serif")});
                 }));
    c.insertText(QStringLiteral(" red on yellow"), with([](auto& f) {
                     f.setForeground(QColor(200, 0, 0));
                     f.setBackground(QColor(255, 255, 0));
                 }));
    c.insertText(QStringLiteral("2"),
                 with([](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }));
    c.insertText(QStringLiteral("3"),
                 with([](auto& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); }));
    // Braces and backslash are RTF's own syntax, the emoji is two UTF-16 units, and the tab and
    // the no-break space must not come back as ordinary spaces.
    c.insertText(QStringLiteral(" Grüße – 日本 😀 {braces} \\ tab\there\u00A0nbsp"), plain);
    // U+2028 breaks the line within a block. Read back as a paragraph, it would add a block and so
    // a line to describe().
    c.insertText(QStringLiteral("line\u2028break"), plain);
    c.insertText(QStringLiteral(" link"), with([](auto& f) {
                     f.setAnchor(true);
                     f.setAnchorHref(QStringLiteral("http://example.org/?q=x&y=1#part"));
                 }));

    QTextBlockFormat second;
    second.setAlignment(Qt::AlignJustify);
    second.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    c.insertBlock(second, plain);
    c.insertText(QStringLiteral("Picture: "), plain);
    // The resource has to carry the same name as the image format, because firstImage() finds the
    // pixels through that name. The shown size, 50x30, is ten times the 5x3 pixels, so the two
    // sizes cannot be mistaken for each other.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("sample")), testImage());
    QTextImageFormat image;
    image.setName(QStringLiteral("sample"));
    image.setWidth(50);
    image.setHeight(30);
    c.insertImage(image);

    // The empty format ends the justified paragraph; insertBlock() without a format would carry
    // the justification and the 150 percent line height on.
    c.insertBlock(QTextBlockFormat(), plain);
    QTextTableFormat tf;
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 72),
                                  QTextLength(QTextLength::FixedLength, 108),
                                  QTextLength(QTextLength::FixedLength, 36)});
    QTextTable* table = c.insertTable(2, 3, tf);
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col) {
            QTextCursor cell = table->cellAt(r, col).firstCursorPosition();
            cell.insertText(QStringLiteral("r%1c%2").arg(r).arg(col),
                            col == 1 ? with([](auto& f) { f.setFontItalic(true); }) : plain);
        }
    // Cell (1,2) gets a second paragraph, which tells a paragraph break inside a cell from the end
    // of the cell.
    QTextCursor second_para = table->cellAt(1, 2).lastCursorPosition();
    second_para.insertBlock(QTextBlockFormat(), plain);
    second_para.insertText(QStringLiteral("two"), plain);
    // insertTable() leaves this cursor in the first cell, so without the move the closing text
    // would land there.
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("after the table"), plain);
}

// One line per block and fragment, naming what the codec must keep.
QStringList describe(const QTextDocument& doc)
{
    QStringList lines;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat bf = b.blockFormat();
        QString where;
        // currentFrame() is the innermost frame at the block's start. A block in a table gets a
        // prefix such as "cell 1,2 of 2x3 ", others get none, so a paragraph that slips out of its
        // cell changes its line.
        QTextCursor at(b);
        if (auto* t = qobject_cast<QTextTable*>(at.currentFrame())) {
            const QTextTableCell cell = t->cellAt(b.position());
            where = QStringLiteral("cell %1,%2 of %3x%4 ")
                        .arg(cell.row())
                        .arg(cell.column())
                        .arg(t->rows())
                        .arg(t->columns());
        }
        // The mask drops the vertical alignment bits. Line height is paired with its type because
        // 150 means nothing alone: the second paragraph of the sample gives line=150/1, where 1 is
        // proportional height.
        lines << QStringLiteral("%1block align=%2 margins=%3,%4,%5,%6 indent=%7 line=%8/%9")
                     .arg(where)
                     .arg(int(bf.alignment() & Qt::AlignHorizontal_Mask))
                     .arg(bf.leftMargin())
                     .arg(bf.rightMargin())
                     .arg(bf.topMargin())
                     .arg(bf.bottomMargin())
                     .arg(bf.textIndent())
                     .arg(bf.lineHeight())
                     .arg(bf.lineHeightType());
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // An image is described by its shown size alone. Its name is left out; the pixels are
            // compared through firstImage().
            if (f.isImageFormat()) {
                const QTextImageFormat i = f.toImageFormat();
                lines << QStringLiteral("  image %1x%2").arg(i.width()).arg(i.height());
                continue;
            }
            // The run "bold" of the sample gives 'bold' DejaVu Sans 12pt w700 i0 u0 s0 fg- bg- v0
            // href= and nothing after. The dash matters: an unset brush still reports black as its
            // colour, so without the style check "no colour" and "black" would look alike.
            lines << QStringLiteral("  '%1' %2 %3pt w%4 i%5 u%6 s%7 fg%8 bg%9 v%10 href=%11")
                         .arg(it.fragment().text(), f.fontFamilies().toStringList().join(u','))
                         .arg(f.fontPointSize())
                         .arg(f.fontWeight())
                         .arg(f.fontItalic())
                         .arg(f.fontUnderline())
                         .arg(f.fontStrikeOut())
                         .arg(f.foreground().style() == Qt::NoBrush ? QStringLiteral("-")
                                                                    : f.foreground().color().name())
                         .arg(f.background().style() == Qt::NoBrush ? QStringLiteral("-")
                                                                    : f.background().color().name())
                         .arg(int(f.verticalAlignment()))
                         .arg(f.anchorHref());
        }
    }
    return lines;
}

// Follows the first image fragment's name to the document's resource. The result is a null image
// when there is no image fragment or nothing usable is stored under the name.
QImage firstImage(const QTextDocument& doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat()) {
                const QString name = it.fragment().charFormat().toImageFormat().name();
                return doc.resource(QTextDocument::ImageResource, QUrl(name)).value<QImage>();
            }
    return {};
}

}  // namespace

TEST(RtfRoundTrip, DocumentReadsBackTheSame)
{
    QTextDocument doc;
    buildSample(doc);
    const QByteArray bytes = rtf::write(doc);
    QTextDocument back;
    ASSERT_TRUE(rtf::read(bytes, back));

    EXPECT_EQ(rtftest::rawText(back), rtftest::rawText(doc));
    const QStringList want = describe(doc), got = describe(back);
    // Joined into one string, a mismatch is printed as text with the differing lines, not as two
    // list objects.
    EXPECT_EQ(got.join(u'\n').toStdString(), want.join(u'\n').toStdString());
    const QImage image = firstImage(back);
    ASSERT_FALSE(image.isNull());
    // QImage's comparison also takes the pixel format into account, so the picture is first
    // brought to the format testImage() uses.
    EXPECT_EQ(image.convertToFormat(QImage::Format_ARGB32), testImage());
    // And what we read writes out to the same bytes: nothing drifts on each save.
    EXPECT_EQ(rtf::write(back), bytes);
}

// Groups kept as read are written back under the writer's \uc1; one read under another \uc
// reads the same there, and so does what the writer puts inside one.
TEST(RtfRoundTrip, KeptGroupsReadAlikeUnderTheWritersUc)
{
    struct Case {
        const char* name;
        const char* rtf;
        const char16_t* shown;  // the text (a frame within U+FDD0 and U+FDD1), then the notes
    };
    const Case cases[] = {
        {"listNumber",
         R"({\rtf1\uc0{\*\listtable{\list\listid1{\listlevel\levelnfc23{\leveltext\'02\u8226 p;}}}})"
         R"({\*\listoverridetable{\listoverride\listid1\ls1}}\pard\ls1 x\par})",
         u"\u2022p\tx\n"},
        {"note", R"({\rtf1\uc0 x{\footnote \u8226 p}\par})", u"x1\n\n\u2022p"},
        {"textBox",
         R"({\rtf1\uc0{\shp{\*\shpinst\shpright2000\shpbottom2000{\shptxt \u8226 p\par}}}\par})",
         u"\uFDD0\u2022p\n\uFDD1\n"},
        {"textBoxAfterAUcOfTheShapes",
         R"({\rtf1{\shp{\*\shpinst\uc0\shpright2000\shpbottom2000{\shptxt \u8226 p\par}}}\par})",
         u"\uFDD0\u2022p\n\uFDD1\n"},
    };
    // A note's text lives in a property of its mark's format, not in the document's text, so it is
    // added after a line break. For "note" that gives "x1" and the paragraph's break, then another
    // break and the bullet with p.
    const auto shown = [](const QTextDocument& doc) {
        QString s = rtftest::rawText(doc);
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
            for (auto it = b.begin(); !it.atEnd(); ++it)
                if (it.fragment().charFormat().hasProperty(rtf::NoteTextProperty))
                    s += u'\n' + it.fragment().charFormat().stringProperty(rtf::NoteTextProperty);
        return s;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(c.rtf, doc));
        EXPECT_EQ(shown(doc), QString::fromUtf16(c.shown));
        const QByteArray written = rtf::write(doc);
        QTextDocument again;
        ASSERT_TRUE(rtf::read(written, again));
        EXPECT_EQ(shown(again), QString::fromUtf16(c.shown)) << written.constData();
    }
}

// Plain text goes out several characters at a time: a character that needs writing otherwise
// is found wherever it stands in a run, at its edges and between blocks.
TEST(RtfRoundTrip, EveryKindOfCharacterAnywhereInARunReadsBack)
{
    const char16_t kinds[] = {u'\\', u'{', u'}', u'\t',  u' ',  u'~',
                              0x7F,  0xE9, 0xA0, 0x2022, 0xFF21};
    const QString line = QStringLiteral("abcdefghijklmnopqrst");
    for (const char16_t kind : kinds) {
        // The bound is inclusive, so the character also stands after the last of the twenty
        // letters: 21 places for each kind.
        for (int at = 0; at <= line.size(); ++at) {
            SCOPED_TRACE(testing::Message() << "U+" << std::hex << int(kind) << " at " << at);
            QString text = line;
            text.insert(at, QChar(kind));
            QTextDocument doc;
            QTextCursor(&doc).insertText(text);
            QTextDocument back;
            ASSERT_TRUE(rtf::read(rtf::write(doc), back));
            // toPlainText() would turn the no-break space into an ordinary one and hide its loss,
            // hence toRawText().
            EXPECT_EQ(back.toRawText(), kind == 0x7F ? line : text);  // no text: not written
        }
    }
}

TEST(RtfRoundTrip, MergedCellsKeepTheirSpans)
{
    QTextDocument doc;
    QTextTable* table = QTextCursor(&doc).insertTable(3, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            table->cellAt(r, c).firstCursorPosition().insertText(
                QStringLiteral("%1%2").arg(r).arg(c));
    // The arguments are row, column, number of rows, number of columns: first (0,0) with (0,1),
    // then (1,2) with (2,2). The cells are filled beforehand, so the merged ones hold the text of
    // both their parts.
    table->mergeCells(0, 0, 1, 2);
    table->mergeCells(1, 2, 2, 1);
    QTextDocument back;
    ASSERT_TRUE(rtf::read(rtf::write(doc), back));
    EXPECT_EQ(rtftest::rawText(back), rtftest::rawText(doc));
    // value(0) is null when there is no frame, and the cast is null for a frame that is no table,
    // so one assertion covers both.
    QTextTable* read = qobject_cast<QTextTable*>(back.rootFrame()->childFrames().value(0));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->cellAt(0, 0).columnSpan(), 2);
    EXPECT_EQ(read->cellAt(1, 2).rowSpan(), 2);
    EXPECT_EQ(read->cellAt(2, 1).columnSpan(), 1);
}

TEST(RtfRoundTrip, NestedTableInAMergedCellKeepsTheMerge)
{
    // The nested row's \trowd once replaced the definition of the row around it, so that its
    // \row merged nothing and the covered cell came back as a paragraph of its own.
    const QByteArray cases[] = {
        "{\\rtf\\clmgf\\cellx\\clmrg\\cellx\\nestcell\\row",
        "{\\rtf1\\trowd\\clmgf\\cellx2000\\clmrg\\cellx4000\\pard\\intbl a\\par"
        "\\pard\\intbl\\itap2 n\\nestcell{\\*\\nesttableprops\\trowd\\cellx1000\\nestrow}"
        "{\\nonesttables\\par}\\pard\\intbl b\\cell\\pard\\intbl\\cell\\row}",
    };
    // Gives 0 when the first frame is no table, so a failed read shows as a wrong span.
    const auto outerSpan = [](const QTextDocument& doc) {
        auto* t = qobject_cast<QTextTable*>(doc.rootFrame()->childFrames().value(0));
        return t ? t->cellAt(0, 0).columnSpan() : 0;
    };
    // The loop variable shares its name with the namespace. rtf::read still resolves, since a name
    // before :: is looked up among namespaces and types, not variables.
    for (const QByteArray& rtf : cases) {
        SCOPED_TRACE(rtf.toStdString());
        QTextDocument doc;
        ASSERT_TRUE(rtf::read(rtf, doc));
        EXPECT_EQ(outerSpan(doc), 2);
        const QByteArray written = rtf::write(doc);
        QTextDocument back;
        ASSERT_TRUE(rtf::read(written, back));
        EXPECT_EQ(back.blockCount(), doc.blockCount());
        EXPECT_EQ(rtftest::rawText(back), rtftest::rawText(doc));
        EXPECT_EQ(outerSpan(back), 2);
        EXPECT_EQ(rtf::write(back), written);
    }
}

TEST(RtfRoundTrip, RangeIsCopiedWithItsFormats)
{
    QTextDocument doc;
    buildSample(doc);
    // In the sample "bold" starts at 6, after "Plain ". Adding 11 takes "bold" (4) and " italic"
    // (7), so the range is 6 to 17.
    const int from = int(doc.toPlainText().indexOf(QStringLiteral("bold")));
    QTextDocument back;
    ASSERT_TRUE(rtf::read(rtf::write(doc, from, from + 11), back));
    EXPECT_EQ(back.toPlainText(), QStringLiteral("bold italic"));
    QTextCursor c(&back);
    // charFormat() describes the character before the cursor: position 1 asks about the b,
    // position 7 about the t of "italic".
    c.setPosition(1);
    EXPECT_EQ(c.charFormat().fontWeight(), QFont::Bold);
    c.setPosition(7);
    EXPECT_TRUE(c.charFormat().fontItalic());
}

TEST(RtfRoundTrip, UnrtfReadsOurOutput)
{
    const QString unrtf = QStandardPaths::findExecutable(QStringLiteral("unrtf"));
    if (unrtf.isEmpty()) GTEST_SKIP() << "unrtf is not installed (Debian package unrtf)";
    QTextDocument doc;
    buildSample(doc);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.rtf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(rtf::write(doc));
    // Closing flushes the buffered bytes; unrtf, started next, must find the whole document on
    // disk.
    file.close();
    QProcess p;
    p.setWorkingDirectory(dir.path());  // unrtf writes the pictures it finds into its folder
    p.start(unrtf, {QStringLiteral("--html"), path});
    // False both when unrtf does not start and when it runs longer than 30 seconds; the exit code
    // means something only after this.
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* word : {"Plain", "bold", "italic", "r0c0", "r1c2", "after the table"})
        EXPECT_TRUE(html.contains(QLatin1String(word))) << word;
    EXPECT_TRUE(html.contains(QStringLiteral("<b>bold")));
    EXPECT_TRUE(html.contains(QStringLiteral("<table")));
    EXPECT_TRUE(html.contains(QStringLiteral("Gr&uuml;&szlig;e")));  // \u with its fallback
    // 26085 is U+65E5, the first of the two Japanese characters in the sample.
    EXPECT_TRUE(html.contains(QStringLiteral("&#26085;")));
    EXPECT_FALSE(html.contains(QStringLiteral("\\par")));  // no RTF leaks into the text
}

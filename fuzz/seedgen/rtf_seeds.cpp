// Writes seeds for the rtf_read fuzzer made by our own writer: documents built here with every
// feature the writer knows, and small files of the shared corpus read and written again.
//
// Usage: fuzz_rtf_seeds OUT_FOLDER [RTF_FILE]...
#include <cstdio>

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include "rtf/rtf.h"

namespace {

// Writes one seed as folder/name. A failure is told on stderr and handed back as false, so that
// main can carry on with the other seeds and still end with an error code.
bool save(const QString& folder, const QString& name, const QByteArray& rtf)
{
    QFile file(folder + u'/' + name);
    // QFile::write gives the number of bytes taken, or -1 on an error, so comparing it with the
    // size catches a partial write as well as a failed one.
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf) != rtf.size()) {
        std::fprintf(stderr, "%s: cannot write\n", qPrintable(file.fileName()));
        return false;
    }
    return true;
}

// Character and paragraph formats, then text that is hard to encode. One cursor writes from start
// to end, so each insertion follows the one before.
void formats(QTextDocument& doc)
{
    QTextCursor c(&doc);
    QTextCharFormat f;
    c.insertText(QStringLiteral("plain "));
    f.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("bold "), f);
    // f is added to, not started again: this run is bold as well as italic, underlined and
    // coloured.
    f.setFontItalic(true);
    f.setFontUnderline(true);
    f.setForeground(QColor(200, 30, 40));
    f.setBackground(QColor(250, 250, 0));
    c.insertText(QStringLiteral("italic underlined coloured "), f);
    // A new format, so the third run takes over neither the bold nor the colours of f.
    QTextCharFormat g;
    g.setFontFamilies({QStringLiteral("Courier New")});
    g.setFontPointSize(17.5);
    g.setFontStrikeOut(true);
    g.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    c.insertText(QStringLiteral("struck super"), g);
    QTextBlockFormat b;
    b.setAlignment(Qt::AlignRight);
    b.setLeftMargin(40);
    // The negative indent counts from the left margin: the first line starts at 40 - 20 = 20, the
    // following lines at 40, a hanging indent.
    b.setTextIndent(-20);
    b.setTopMargin(6);
    // The empty character format stops the new paragraph from going on in the struck-out
    // superscript of the run before.
    c.insertBlock(b, QTextCharFormat());
    c.insertText(QStringLiteral("right\tafter a tab, a no-break\u00A0space, a line\u2028break"));
    b.setAlignment(Qt::AlignJustify);
    // b still holds the margins and the indent set above; this paragraph differs from the last one
    // in its alignment alone.
    c.insertBlock(b);
    // Accented Latin, Chinese, right-to-left Hebrew and an emoji that takes two UTF-16 units, then
    // the braces and the backslash that RTF itself uses as syntax, so the writer has to escape
    // them.
    c.insertText(QStringLiteral("Unicode: \u00E9\u00E8 \u0142\u00F3d\u017A \u4E2D\u6587 "
                                "\u05E9\u05DC\u05D5\u05DD \U0001F600 {braces} \\backslash"));
}

// Two lists, the second indented deeper, then a paragraph outside both that starts with a link.
void listsAndLinks(QTextDocument& doc)
{
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Items:"));
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    // insertList opens a new paragraph as the first item, so "Items:" stays outside the list. The
    // plain insertBlock below copies the paragraph's format and with it the list membership.
    c.insertList(bullets);
    c.insertText(QStringLiteral("first"));
    c.insertBlock();
    c.insertText(QStringLiteral("second"));
    QTextListFormat numbers;
    numbers.setStyle(QTextListFormat::ListDecimal);
    numbers.setIndent(2);
    c.insertList(numbers);
    c.insertText(QStringLiteral("nested"));
    // A default block format belongs to no list, so this paragraph ends the numbering.
    c.insertBlock(QTextBlockFormat());
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref(QStringLiteral("https://example.org/a?b=c"));
    link.setFontUnderline(true);
    c.insertText(QStringLiteral("a link"), link);
    // The explicit empty format ends the link; without it the text would be inserted with the
    // link's format.
    c.insertText(QStringLiteral(" and text after it"), QTextCharFormat());
}

// A table between two paragraphs, with a merged cell and a second table inside its first cell.
void table(QTextDocument& doc)
{
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("Before the table"));
    QTextTable* t = c.insertTable(2, 3);
    for (int r = 0; r < 2; ++r)
        for (int col = 0; col < 3; ++col)
            t->cellAt(r, col).firstCursorPosition().insertText(
                QStringLiteral("r%1c%2").arg(r).arg(col));
    // Row 1, column 1, spanning one row and two columns: the cells filled with r1c1 and r1c2
    // become one.
    t->mergeCells(1, 1, 1, 2);
    // The last position of the cell puts the inner table after the text r0c0.
    QTextCursor inner = t->cellAt(0, 0).lastCursorPosition();
    inner.insertTable(1, 2)->cellAt(0, 1).firstCursorPosition().insertText(
        QStringLiteral("nested cell"));
    // insertTable left the cursor inside the table; without this move the closing text would land
    // in a cell.
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("After the table"));
}

// A picture held in the document itself, so no image file is needed.
void picture(QTextDocument& doc)
{
    QImage image(6, 4, QImage::Format_RGB32);
    image.fill(QColor(10, 120, 200));
    image.setPixelColor(1, 1, Qt::red);
    // The image format below finds the pixels by this name, so both must use the same one.
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("seed.png")), image);
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("A picture: "));
    QTextImageFormat f;
    f.setName(QStringLiteral("seed.png"));
    // Ten times the 6 by 4 pixels in each direction, so the shown size differs from the stored
    // one.
    f.setWidth(60);
    f.setHeight(40);
    c.insertImage(f);
    c.insertText(QStringLiteral(" after it."));
}

}  // namespace

// Returns 2 for wrong usage, 1 when a file could not be read or written, else 0.
int main(int argc, char** argv)
{
    // Has to come before the application object, which picks its platform plugin when it is
    // constructed. A platform set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s OUT_FOLDER [RTF_FILE]...\n", argv[0]);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    bool ok = true;
    const struct {
        const char* name;
        void (*build)(QTextDocument&);
    } built[] = {{"formats", formats},
                 {"lists_links", listsAndLinks},
                 {"table", table},
                 {"picture", picture}};
    for (const auto& b : built) {
        QTextDocument doc;
        b.build(doc);
        // &= evaluates its right side even when ok is already false, so one failed seed does not
        // keep the next from being written.
        ok &=
            save(out, QStringLiteral("writer-%1.rtf").arg(QLatin1String(b.name)), rtf::write(doc));
    }
    for (int i = 2; i < argc; ++i) {
        QFile file(QString::fromLocal8Bit(argv[i]));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "%s: cannot read\n", argv[i]);
            ok = false;
            continue;
        }
        QTextDocument doc;
        rtf::read(file.readAll(), doc);
        // The folder of the input is dropped: corpus/a.rtf becomes rewritten-a.rtf in the output
        // folder.
        ok &= save(out, QStringLiteral("rewritten-%1").arg(QFileInfo(file).fileName()),
                   rtf::write(doc));
    }
    return ok ? 0 : 1;
}

#include "rtf/writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <functional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QUrl>

#include "rtf/codepage.h"
#include "rtf/columns.h"
#include "rtf/docbuilder.h"
#include "rtf/drawings.h"
#include "rtf/frames.h"
#include "rtf/limits.h"
#include "rtf/madelists.h"
#include "rtf/spacing.h"
#include "rtf/page.h"
#include "rtf/picture.h"
#include "rtf/raised.h"

namespace rtf {

namespace {

// The width that variable and percentage columns share: a Letter page less its margins.
constexpr double kTextWidthTwips = 9360;

QByteArray num(qint64 v) { return QByteArray::number(v); }
qint64 twips(double pixels) { return qRound64(twipsFromPixels(pixels)); }

// The Windows-1252 byte of a character, or 0 when it has none.
uchar cp1252Byte(char16_t u)
{
    if (u >= 0xA0 && u <= 0xFF) return uchar(u);
    if (u < 0x100) return 0;
    for (int b = 0x80; b < 0xA0; ++b)
        if (cp1252Char(uchar(b)).unicode() == u) return uchar(b);
    return 0;
}

QImage imageOf(const QVariant& v)
{
    if (v.canConvert<QImage>() && v.typeId() == QMetaType::QImage) return v.value<QImage>();
    if (v.typeId() == QMetaType::QPixmap) return v.value<QPixmap>().toImage();
    if (v.typeId() == QMetaType::QByteArray) return QImage::fromData(v.toByteArray());
    return {};
}

}  // namespace

Writer::Writer(const QTextDocument& content, const QTextDocument& resources,
               const WriteOptions& options)
    : m_doc(content), m_resources(resources), m_options(options)
{
    const QFont f = content.defaultFont();
    m_defaultFamily = f.family();
    if (f.pointSizeF() > 0) m_defaultSize = f.pointSizeF();
}

QString Writer::family(const QTextCharFormat& f) const
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) return families.first();
    return m_defaultFamily;
}

static bool isFiller(const QTextTable* table, const QTextTableCell& cell);

void Writer::addFont(const QString& name)
{
    if (!m_fontIndex.contains(name)) {
        m_fontIndex.insert(name, int(m_fonts.size()));
        m_fonts.append(name);
    }
}

void Writer::addColor(const QBrush& b)
{
    if (b.style() == Qt::NoBrush) return;
    const QRgb rgb = b.color().rgb();
    if (!m_colorIndex.contains(rgb)) {
        m_colorIndex.insert(rgb, int(m_colors.size()) + 1);
        m_colors.append(b.color());
    }
}

// Each character format of the document once: a long document has many fragments in a few
// formats. `kept` becomes true when one of them holds a kept group.
QList<QTextCharFormat> Writer::distinctFormats(bool& kept) const
{
    std::vector<bool> seen;  // by format index: the document's formats are numbered from 0
    QList<QTextCharFormat> formats;
    for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const size_t index = size_t(fragment.charFormatIndex());
            if (index >= seen.size()) seen.resize(index + 1);
            if (seen[index]) continue;
            seen[index] = true;
            formats.append(fragment.charFormat());
            const QTextCharFormat& f = formats.last();
            // A link is written as a field, whose instruction keeps the tables too.
            kept = kept || f.hasProperty(FieldInstructionProperty) ||
                   f.hasProperty(NoteGroupProperty) || f.hasProperty(ShapeGroupProperty) ||
                   !f.anchorHref().isEmpty();
        }
    }
    return formats;
}

// The document's tables, nested ones among them; `kept` becomes true when a frame is a kept
// shape's.
std::vector<QTextTable*> Writer::tables(bool& kept) const
{
    std::vector<QTextTable*> tables;
    const std::function<void(QTextFrame*)> findFrames = [&](QTextFrame* frame) {
        for (QTextFrame* child : frame->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(child)) tables.push_back(table);
            kept = kept || child->frameFormat().hasProperty(ShapeGroupProperty);
            findFrames(child);
        }
    };
    findFrames(m_doc.rootFrame());
    return tables;
}

// Cell borders and shading name colours too; a filler's are not written.
void Writer::addCellColors(const std::vector<QTextTable*>& tables)
{
    for (QTextTable* table : tables)
        for (int r = 0; r < table->rows(); ++r)
            for (int c = 0; c < table->columns(); ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                if (isFiller(table, cell)) continue;
                const QTextTableCellFormat f = cell.format().toTableCellFormat();
                if (!f.hasProperty(QTextFormat::TableCellTopBorder) &&
                    !f.hasProperty(QTextFormat::TableCellLeftBorder) &&
                    !f.hasProperty(QTextFormat::TableCellBottomBorder) &&
                    !f.hasProperty(QTextFormat::TableCellRightBorder) &&
                    !f.hasProperty(QTextFormat::BackgroundBrush))
                    continue;
                addColor(f.background());
                for (const QBrush& b : {f.topBorderBrush(), f.leftBorderBrush(),
                                        f.bottomBorderBrush(), f.rightBorderBrush()})
                    if (b.color() != Qt::black) addColor(b);
            }
}

// The font and colour tables, in the order the document names them.
void Writer::collect()
{
    bool kept = !m_extras.listTable.isEmpty() || !m_extras.listOverrideTable.isEmpty() ||
                !m_extras.pageParts.isEmpty();
    const QList<QTextCharFormat> formats = distinctFormats(kept);
    const std::vector<QTextTable*> allTables = tables(kept);
    addFont(m_defaultFamily);
    // Kept groups (list tables, headers, notes) name the file's fonts and colours by number.
    // Without one written, the file's tables are not: read back, they would not be kept.
    for (auto it = m_extras.fonts.cbegin(); kept && it != m_extras.fonts.cend(); ++it) {
        if (it->name.isEmpty()) continue;
        addFont(it->name);
        m_keptFonts.insert(it.key(), m_fontIndex.value(it->name));
        if (it->codePage > 0 && !m_fontCodePages.contains(it->name))
            m_fontCodePages.insert(it->name, it->codePage);
    }
    for (qsizetype i = 0; kept && i < m_extras.colors.size(); ++i) {
        if (!m_extras.colors[i].isValid()) continue;
        addColor(QBrush(m_extras.colors[i]));
        m_keptColors.insert(int(i), m_colorIndex.value(m_extras.colors[i].rgb()));
    }
    addCellColors(allTables);
    for (const QTextCharFormat& f : formats) {
        addFont(family(f));
        addColor(f.foreground());
        addColor(f.background());
    }
    if (!kept) return;
    // A number a kept group names that the file does not define is none there; in our tables
    // it would be another font or colour, so it goes past their ends.
    for (int n = 0; n < m_fonts.size(); ++n)
        if (!m_keptFonts.contains(n)) m_keptFonts.insert(n, int(m_fonts.size()) + n);
    for (int n = 1; n <= m_colors.size(); ++n)
        if (!m_keptColors.contains(n)) m_keptColors.insert(n, int(m_colors.size()) + 1 + n);
}

int Writer::fontIndex(const QTextCharFormat& f) const { return m_fontIndex.value(family(f), 0); }

int Writer::colorIndex(const QColor& c) const { return m_colorIndex.value(c.rgb(), 0); }

QByteArray Writer::run()
{
    m_extras = extrasOf(m_resources);
    // A copied range takes the tables its text refers to, not the document's page furniture.
    if (&m_doc != &m_resources) {
        m_extras.pageParts.clear();
        m_extras.titlePage = m_extras.facingPages = m_extras.endnotes = false;
    }
    collect();
    m_out.reserve(m_doc.characterCount() + 4096);
    // \uc1 is kWrittenUc: the kept groups count on it (rtf/extras.h).
    m_out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n";
    writeFontTable();
    writeColorTable();
    // The file's list tables, and those of lists made in the editor after them.
    m_made = madeLists(m_doc, m_extras.listTable, m_extras.listOverrideTable);
    const auto kept = [&](const QByteArray& g) {
        return g.isEmpty() ? g : renumbered(g, m_keptFonts, m_keptColors);
    };
    for (const QByteArray& table :
         {withEntries(kept(m_extras.listTable), m_made.lists, "listtable"),
          withEntries(kept(m_extras.listOverrideTable), m_made.overrides, "listoverridetable")})
        if (!table.isEmpty()) m_out += table + '\n';
    const QByteArray styles = styleSheet(m_doc);
    m_styled = !styles.isEmpty();
    m_out += styles;
    m_out += "{\\*\\generator qn;}\\viewkind4";
    writePage();
    if (m_doc.begin().blockFormat().hasProperty(SectionPageSizeProperty) ||
        m_doc.begin().blockFormat().hasProperty(SectionColumnsProperty)) {
        m_out += "\\sectd";
        writeSectionPaper(m_doc.begin().blockFormat());
    }
    m_out += "\n";
    if (m_extras.titlePage) m_out += "\\titlepg\n";
    if (m_extras.facingPages) m_out += "\\facingp\n";
    if (m_extras.endnotes) m_out += "\\enddoc\n";
    writePageParts(0);
    m_documentLast = m_doc.lastBlock();
    writeFrame(m_doc.rootFrame());
    m_out += "}\n";
    return m_out;
}

// The font table, each font in the charset it is read in.
void Writer::writeFontTable()
{
    m_out += "{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        // A symbol font's bytes are glyphs: its charset says so to the reader. A kept group's
        // font keeps the charset it was read in, for readers that see its text by the font.
        const int charset = symbolCodePage(m_fonts[i])
                                ? kSymbolCharset
                                : charsetOfCodePage(m_fontCodePages.value(m_fonts[i]));
        m_out += "{\\f" + num(i) + "\\fnil\\fcharset" + num(charset) + ' ';
        QString name = m_fonts[i];
        name.remove(u';');
        // The name is read in the font's charset: in a double-byte one a backslash or brace
        // need not read as itself (0x5C is a currency sign in some), as \u it does.
        const int codePage = codePageOfCharset(charset);
        if (isLeadByte(codePage, 0x81) || isLeadByte(codePage, 0x84)) {
            for (const QChar c : std::as_const(name)) {
                if (c == u'\\' || c == u'{' || c == u'}')
                    m_out += "\\u" + num(c.unicode()) + '?';
                else
                    writeText(QStringView(&c, 1));
            }
        } else {
            writeText(name);
        }
        m_out += ";}";
    }
    m_out += "}\n";
}

void Writer::writeColorTable()
{
    m_out += "{\\colortbl;";
    for (const QColor& c : std::as_const(m_colors))
        m_out +=
            "\\red" + num(c.red()) + "\\green" + num(c.green()) + "\\blue" + num(c.blue()) + ';';
    m_out += "}\n";
}

// The paper the file was read with, and the default tab: the whole document's, also for a range.
void Writer::writePage()
{
    if (const QSizeF paper = documentPageSize(m_resources); !paper.isEmpty()) {
        m_out +=
            "\\paperw" + num(qRound64(paper.width())) + "\\paperh" + num(qRound64(paper.height()));
        if (paper.width() > paper.height()) m_out += "\\landscape";
    }
    m_out += "\\deftab" + num(qBound(qint64(1), qRound64(defaultTab(m_resources)), qint64(31680)));
}

// A text box: its shape as read, with its text as the frame holds it now.
void Writer::writeTextBox(QTextFrame* frame)
{
    const QTextFrameFormat f = frame->frameFormat();
    const QByteArray shape = f.property(ShapeGroupProperty).toByteArray();
    const qsizetype at =
        qBound(qsizetype(0), qsizetype(f.intProperty(ShapeTextOffsetProperty)), shape.size());
    m_out += renumbered(shape.first(at), m_keptFonts, m_keptColors);
    // The shape may state another \uc than the writer's (statingUc); the text is the writer's.
    m_out += "{\\shptxt\\uc1 ";
    writeItems(frame->begin(), 0, "");  // its last paragraph is the one the group's end closes
    m_out += '}';
    m_out += renumbered(shape.sliced(at), m_keptFonts, m_keptColors);
    m_out += '\n';
}

// The headers and footers of section `section` (from 0).
void Writer::writePageParts(int section)
{
    for (const PagePart& part : std::as_const(m_extras.pageParts))
        if (part.section == section)
            m_out += renumbered(part.group, m_keptFonts, m_keptColors) + '\n';
}

// How a paragraph ends: \sect before the first paragraph of a section (with that section's
// headers and footers), else `end`.
QByteArray Writer::blockEnd(const QTextBlock& block, const char* end)
{
    const QTextBlock next = block.next();
    // A break before an empty last paragraph is kept only when the file asks with \page: as
    // \pagebb alone, the reader takes it for one the paragraph inherited, and drops it.
    if (*end != '\0' && next.isValid() && next == m_documentLast && next.length() <= 1 &&
        (next.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) &&
        !next.blockFormat().hasProperty(SectionIndexProperty) &&
        !next.blockFormat().hasProperty(SectionPageSizeProperty))
        return "\\page";
    if (*end == '\0' || !next.isValid() ||
        (!next.blockFormat().hasProperty(SectionIndexProperty) &&
         !next.blockFormat().hasProperty(SectionPageSizeProperty)))
        return end;
    const qsizetype start = m_out.size();
    m_out += "\\sect\\sectd";
    writeSectionPaper(next.blockFormat());
    // A section that goes on on the same page says so; a new page is a section's default.
    if (!(next.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
        m_out += "\\sbknone";
    m_out += '\n';
    if (next.blockFormat().hasProperty(SectionIndexProperty))
        writePageParts(next.blockFormat().intProperty(SectionIndexProperty));
    QByteArray written = m_out.sliced(start);
    m_out.truncate(start);
    return written;
}

// A section's own paper, as the reader keeps it on the section's first block.
void Writer::writeSectionPaper(const QTextBlockFormat& f)
{
    m_out += columnWords(sectionColumns(f));
    const QSizeF paper = f.property(SectionPageSizeProperty).toSizeF();
    if (paper.isEmpty()) return;
    m_out += "\\pgwsxn" + num(qRound64(paper.width())) + "\\pghsxn" + num(qRound64(paper.height()));
    if (paper.width() > paper.height()) m_out += "\\lndscpsxn";
}

void Writer::writeFrame(QTextFrame* frame)
{
    if (!frame->childFrames().isEmpty()) {
        writeItems(frame->begin(), 0, "\\par");
        return;
    }
    // Only paragraphs: walking the blocks is quicker than Qt's frame iterator.
    for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next())
        writeBlock(b, 0, b == m_documentLast ? "" : blockEnd(b, "\\par").constData());
}

// Writes the blocks and frames from `it` to the end of its frame; every paragraph ends with
// \par except the frame's last, which ends with `lastEnd` (nothing for the document's end).
void Writer::writeItems(QTextFrame::iterator it, int depth, const char* lastEnd)
{
    for (; !it.atEnd(); ++it) {
        if (QTextFrame* child = it.currentFrame()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                writeTable(table, depth + 1);
            else if (child->frameFormat().hasProperty(ShapeGroupProperty))
                writeTextBox(child);
            else
                writeItems(child->begin(), depth, "\\par");
            continue;
        }
        const QTextBlock block = it.currentBlock();
        QTextFrame::iterator next = it;
        ++next;
        const bool last = next.atEnd();
        // A text box stands inside its paragraph, which goes on after it.
        const bool box = !last && next.currentFrame() &&
                         next.currentFrame()->frameFormat().hasProperty(ShapeGroupProperty);
        if (box)
            writeBlock(block, depth, "");
        else if (!last)
            writeBlock(block, depth, depth == 0 ? blockEnd(block, "\\par").constData() : "\\par");
        else if (depth == 0 && block == m_documentLast)
            writeBlock(block, depth, "");
        else
            writeBlock(block, depth, lastEnd);
    }
}

static bool isFiller(const QTextTable* table, const QTextTableCell& cell)
{
    // Text that went to a filler (a row with more cells than it defined) is the row's. So is
    // a filler that cells follow (they ran past it): left out, it would not be a cell at all.
    return cell.format().boolProperty(FillerCellProperty) &&
           cell.firstPosition() == cell.lastPosition() &&
           (cell.column() == 0 || cell.column() + cell.columnSpan() == table->columns());
}

// Writes each row as it was read: a cell spanning columns is one cell ending at its span's
// right boundary; the filler left of a row moves its \trleft, the one right of it is left out.
QByteArray Writer::rowDefinition(QTextTable* table, int row) const
{
    const QTextTableFormat tf = table->format();
    const QList<QTextLength> widths = tf.columnWidthConstraints();
    const int columns = table->columns();
    const qint64 gap = qBound(qint64(0), twips(tf.cellPadding()), qint64(1440));
    qint64 left = qRound64(twipsFromPixels(tf.leftMargin()));
    QByteArray cells;
    qint64 right = left;
    for (int c = 0; c < columns; ++c) {
        double w = kTextWidthTwips / columns;
        // As wide as its content: said so, with the width it was read with (else an even share
        // of the text width) for readers that need a boundary.
        const bool fits = c < widths.size() && widths[c].type() == QTextLength::VariableLength;
        if (c < widths.size()) {
            const QTextLength& l = widths[c];
            if (l.type() == QTextLength::FixedLength || (fits && l.rawValue() > 0))
                w = twipsFromPixels(l.rawValue());
            else if (l.type() == QTextLength::PercentageLength)
                w = l.rawValue() * kTextWidthTwips / 100;
        }
        // No further than a boundary the reader takes: widths in pixels add up to a few
        // twips more or less than the boundaries they came from.
        right = qMin(right + qMax<qint64>(1, qRound64(w)), qint64(4) * limits::kMaxTwips);
        const QTextTableCell cell = table->cellAt(row, c);
        const bool joined = cell.format().boolProperty(JoinedCellProperty);
        if (joined) {
            // Cells the file joined come back joined, one \cellx each.
            if (cell.rowSpan() > 1 || cell.row() != row)
                cells += cell.row() == row ? "\\clvmgf" : "\\clvmrg";
            cells += cell.column() == c ? "\\clmgf" : "\\clmrg";
            cells += cellLook(cell.format().toTableCellFormat()) + (fits ? "\\clftsWidth1" : "") +
                     "\\cellx" + num(right);
            continue;
        }
        if (cell.column() + cell.columnSpan() - 1 != c) continue;  // its span goes on
        if (isFiller(table, cell)) {
            if (cell.column() == 0) left = right;
            continue;
        }
        if (cell.rowSpan() > 1 || cell.row() != row)
            cells += cell.row() == row ? "\\clvmgf" : "\\clvmrg";
        cells += cellLook(cell.format().toTableCellFormat()) + (fits ? "\\clftsWidth1" : "") +
                 "\\cellx" + num(right);
    }
    QByteArray def = "\\trowd\\trgaph" + num(gap) + "\\trleft" + num(left);
    for (int c = 0; c < columns; ++c) {
        const QTextTableCell cell = table->cellAt(row, c);
        if (cell.row() != row || !cell.format().hasProperty(RowHeightProperty)) continue;
        def += "\\trrh" + num(cell.format().intProperty(RowHeightProperty));
        break;
    }
    if (row < tf.headerRowCount()) def += "\\trhdr";
    return def + cells;
}

// A cell's borders, shading and vertical alignment as the reader reads them back.
QByteArray Writer::cellLook(const QTextTableCellFormat& f) const
{
    QByteArray out;
    const auto side = [&](const char* word, QTextFormat::Property widthProperty, double width,
                          QTextFrameFormat::BorderStyle style, const QBrush& brush) {
        if (!f.hasProperty(widthProperty) || width <= 0 ||
            style == QTextFrameFormat::BorderStyle_None)
            return;
        qint64 w = qRound64(twipsFromPixels(width));
        out += word;
        switch (style) {
        case QTextFrameFormat::BorderStyle_Double:
            out += "\\brdrdb";
            w /= 2;
            break;
        case QTextFrameFormat::BorderStyle_Dotted: out += "\\brdrdot"; break;
        case QTextFrameFormat::BorderStyle_Dashed: out += "\\brdrdash"; break;
        default: out += "\\brdrs"; break;
        }
        out += "\\brdrw" + num(qBound(qint64(1), w, qint64(1440)));
        if (const int c = colorIndex(brush.color()); c > 0 && brush.color() != Qt::black)
            out += "\\brdrcf" + num(c);
    };
    side("\\clbrdrt", QTextFormat::TableCellTopBorder, f.topBorder(), f.topBorderStyle(),
         f.topBorderBrush());
    side("\\clbrdrl", QTextFormat::TableCellLeftBorder, f.leftBorder(), f.leftBorderStyle(),
         f.leftBorderBrush());
    side("\\clbrdrb", QTextFormat::TableCellBottomBorder, f.bottomBorder(), f.bottomBorderStyle(),
         f.bottomBorderBrush());
    side("\\clbrdrr", QTextFormat::TableCellRightBorder, f.rightBorder(), f.rightBorderStyle(),
         f.rightBorderBrush());
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        if (const int c = colorIndex(f.background().color()); c > 0) out += "\\clcbpat" + num(c);
    if (f.verticalAlignment() == QTextCharFormat::AlignMiddle) out += "\\clvertalc";
    if (f.verticalAlignment() == QTextCharFormat::AlignBottom) out += "\\clvertalb";
    static const char* const directions[] = {"\\cltxtbrl", "\\cltxbtlr", "\\cltxlrtbv",
                                             "\\cltxtbrlv"};
    if (const int d = f.intProperty(CellTextDirectionProperty); d >= 1 && d <= 4)
        out += directions[d - 1];
    return out;
}

void Writer::writeTable(QTextTable* table, int depth)
{
    const char* cellEnd = depth > 1 ? "\\nestcell" : "\\cell";
    for (int r = 0; r < table->rows(); ++r) {
        const QByteArray def = rowDefinition(table, r);
        if (depth == 1) m_out += def + "\n";
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            const bool joined = cell.format().boolProperty(JoinedCellProperty);
            if ((cell.column() != c && !joined) || isFiller(table, cell)) continue;
            if (cell.row() != r || cell.column() != c) {
                // A cell covered by a merged one: empty in RTF.
                writeBlockFormat(QTextBlockFormat(), depth);
                m_out += cellEnd;
                m_out += '\n';
                continue;
            }
            writeItems(cell.begin(), depth, cellEnd);
        }
        if (depth == 1)
            m_out += "\\row\n";
        else
            m_out += "{\\*\\nesttableprops " + def + "\\nestrow}{\\nonesttables\\par}\n";
    }
}

void Writer::writeBlockFormat(const QTextBlockFormat& f, int depth)
{
    // The drawings the paragraph anchors come before it (after its words, the delimiter that
    // ends them would be read as text).
    m_out += drawingGroups(f.property(DrawingsProperty).value<QList<Drawing>>());
    m_out += "\\pard";
    if (depth > 0) m_out += "\\intbl";
    if (depth > 1) m_out += "\\itap" + num(depth);
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        m_out += "\\qc";
    else if (a & Qt::AlignJustify)
        m_out += "\\qj";
    else if (a & (Qt::AlignRight))
        m_out += "\\qr";
    if (f.leftMargin() != 0) m_out += "\\li" + num(twips(f.leftMargin()));
    if (f.rightMargin() != 0) m_out += "\\ri" + num(twips(f.rightMargin()));
    if (f.textIndent() != 0) m_out += "\\fi" + num(twips(f.textIndent()));
    if (const double before = spaceBefore(f); before != 0) m_out += "\\sb" + num(twips(before));
    if (const double after = spaceAfter(f); after != 0) m_out += "\\sa" + num(twips(after));
    if (m_styled) m_out += styleWords(f);
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        m_out += "\\sl" + num(qRound64(f.lineHeight() * 240 / 100)) + "\\slmult1";
        break;
    case QTextBlockFormat::MinimumHeight:
        m_out += "\\sl" + num(twips(f.lineHeight())) + "\\slmult0";
        break;
    case QTextBlockFormat::FixedHeight:
        m_out += "\\sl-" + num(twips(f.lineHeight())) + "\\slmult0";
        break;
    default: break;
    }
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        m_out += f.boolProperty(ColumnBreakProperty) ? "\\column" : "\\pagebb";
    if (f.layoutDirection() == Qt::RightToLeft) m_out += "\\rtlpar";
    // A cell's paragraph is in its row, never framed: the reader takes no frame in a table.
    if (depth == 0) m_out += frameWords(paragraphFrame(f));
    const QList<int> leaders = f.property(TabLeadersProperty).value<QList<int>>();
    int tab = 0;
    const double origin = tabOrigin(f);
    const QList<double> made = f.property(MadeTabsProperty).value<QList<double>>();
    for (const QTextOption::Tab& t : f.tabPositions()) {
        static const char* const leaderWords[] = {"",       "\\tldot", "\\tlhyph",
                                                  "\\tlul", "\\tlth",  "\\tleq"};
        const int leader = tab < leaders.size() ? leaders[tab] : 0;
        ++tab;
        if (t.type == QTextOption::LeftTab && std::any_of(made.begin(), made.end(), [&](double p) {
                return qAbs(p - t.position) < 1e-6;
            }))
            continue;  // the reader's, not the file's
        if (leader > 0 && leader <= 5) m_out += leaderWords[leader];
        switch (t.type) {
        case QTextOption::RightTab: m_out += "\\tqr"; break;
        case QTextOption::CenterTab: m_out += "\\tqc"; break;
        case QTextOption::DelimiterTab: m_out += "\\tqdec"; break;
        default: break;
        }
        m_out += "\\tx" + num(twips(t.position + origin));
    }
    if (f.hasProperty(ListOverrideProperty))
        m_out += "\\ls" + num(f.intProperty(ListOverrideProperty)) + "\\ilvl" +
                 num(f.intProperty(ListLevelProperty));
    m_out += ' ';
}

void Writer::writeCharFormat(const QTextCharFormat& f)
{
    m_out += "\\f" + num(fontIndex(f));
    const double size = f.fontPointSize() > 0 ? f.fontPointSize() : m_defaultSize;
    m_out += "\\fs" + num(qBound(qint64(2), qRound64(size * 2), qint64(3276)));
    if (f.fontWeight() >= QFont::DemiBold) m_out += "\\b";
    if (f.fontItalic()) m_out += "\\i";
    const int kind = f.intProperty(UnderlineKindProperty);  // double or word: drawn single
    switch (f.underlineStyle()) {
    case QTextCharFormat::NoUnderline: break;
    case QTextCharFormat::DotLine: m_out += "\\uld"; break;
    case QTextCharFormat::DashUnderline: m_out += "\\uldash"; break;
    case QTextCharFormat::DashDotLine: m_out += "\\uldashd"; break;
    case QTextCharFormat::DashDotDotLine: m_out += "\\uldashdd"; break;
    case QTextCharFormat::WaveUnderline:
    case QTextCharFormat::SpellCheckUnderline: m_out += "\\ulwave"; break;
    default: m_out += kind == 2 ? "\\uldb" : kind == 4 ? "\\ulw" : "\\ul"; break;
    }
    if (f.fontStrikeOut()) m_out += "\\strike";
    if (f.foreground().style() != Qt::NoBrush)
        m_out += "\\cf" + num(colorIndex(f.foreground().color()));
    if (f.background().style() != Qt::NoBrush)
        m_out += "\\highlight" + num(colorIndex(f.background().color()));
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) m_out += "\\super";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) m_out += "\\sub";
    if (const int raise = raiseHalfPoints(f, m_doc.defaultFont()); raise != 0)
        m_out += (raise > 0 ? "\\up" : "\\dn") + num(qAbs(raise));
    if (const int scale = characterScale(f); scale != 100) m_out += "\\charscalex" + num(scale);
    // \expnd for readers that know only quarter points.
    if (const int twips = letterSpacingTwips(f); twips != 0)
        m_out += "\\expnd" + num(qRound64(twips / 5.0)) + "\\expndtw" + num(twips);
    if (f.fontCapitalization() == QFont::AllUppercase) m_out += "\\caps";
    if (f.fontCapitalization() == QFont::SmallCaps) m_out += "\\scaps";
    if (f.hasProperty(LanguageProperty)) m_out += "\\lang" + num(f.intProperty(LanguageProperty));
    if (f.boolProperty(NoProofProperty)) m_out += "\\noproof";
    m_out += ' ';
}

void Writer::writeText(QStringView text)
{
    static const char digits[] = "0123456789abcdef";
    // Plain ASCII goes out as it is: a run of it is copied as it is scanned, into room made
    // for the rest of the text at one byte a character.
    static constexpr auto plain = [] {
        std::array<bool, 128> table{};
        for (int c = 0x20; c < 0x7F; ++c) table[size_t(c)] = c != '\\' && c != '{' && c != '}';
        return table;
    }();
    const QChar* p = text.data();
    const QChar* const end = p + text.size();
    while (p != end) {
        const qsizetype start = m_out.size();
        m_out.resize(start + (end - p));
        char* const first = m_out.data() + start;
        char* o = first;
#if defined(__SSE2__)
        // Eight characters at a time while all are plain: each between ' ' and '~' (what is
        // above 0x7FFF compares as negative) and none a backslash or a brace.
        while (end - p >= 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            const __m128i special =
                _mm_or_si128(_mm_or_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(0x20)),
                                          _mm_cmpgt_epi16(v, _mm_set1_epi16(0x7E))),
                             _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('\\')),
                                          _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16('{')),
                                                       _mm_cmpeq_epi16(v, _mm_set1_epi16('}')))));
            if (_mm_movemask_epi8(special) != 0) break;
            _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(v, v));
            o += 8;
            p += 8;
        }
#endif
        while (p != end && p->unicode() < 0x80 && plain[p->unicode()])
            *o++ = char((p++)->unicode());
        m_out.truncate(start + (o - first));
        if (p == end) break;
        const char16_t u = (p++)->unicode();
        switch (u) {
        case u'\\': m_out += "\\\\"; continue;
        case u'{': m_out += "\\{"; continue;
        case u'}': m_out += "\\}"; continue;
        case u'\t': m_out += "\\tab "; continue;
        case 0x2028:
        case 0x2029: m_out += "\\line "; continue;
        case 0x00A0: m_out += "\\~"; continue;
        case 0x00AD: m_out += "\\-"; continue;
        case 0x2011: m_out += "\\_"; continue;
        case 0xFFFC: continue;
        default: break;
        }
        if (u < 0x20 || u == 0x7F) continue;
        char buffer[16] = "\\u";
        const auto r = std::to_chars(buffer + 2, buffer + sizeof buffer, int(qint16(u)));
        m_out.append(buffer, r.ptr - buffer);
        if (const uchar b = cp1252Byte(u)) {
            m_out += "\\'";
            m_out += digits[b >> 4];
            m_out += digits[b & 15];
        } else {
            m_out += '?';
        }
    }
}

void Writer::writeFragmentText(QStringView text, const CharLook& look)
{
    if (look.symbol) {
        writeSymbolText(text, look.symbol);
    } else if (look.doubleByte) {
        // Read in a double-byte charset, a backslash or brace need not read as itself (0x5C
        // is a currency sign in some); as \u it does.
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == u'\\' || text[i] == u'{' || text[i] == u'}')
                m_out += "\\u" + num(text[i].unicode()) + '?';
            else
                writeText(text.sliced(i, 1));
        }
    } else {
        writeText(text);
    }
}

// Text in a symbol font: a byte there reads as that font's glyph, so a letter that is not its
// own glyph (an S would read as a sigma) goes as \u, which reads as it is.
void Writer::writeSymbolText(QStringView text, int codePage)
{
    auto it = m_symbolItself.find(codePage);
    if (it == m_symbolItself.end()) {
        std::array<bool, 128> same{};
        CodePageDecoder decoder;
        for (int b = 0x20; b < 0x7F; ++b) {
            const char byte = char(b);
            QString glyph;
            decoder.decode(codePage, QByteArrayView(&byte, 1), glyph);
            same[size_t(b)] = glyph.size() == 1 && glyph[0].unicode() == b;
        }
        it = m_symbolItself.insert(codePage, same);
    }
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80 && (*it)[u]) {
            writeText(text.sliced(i, 1));
        } else if (u >= 0x20 && u < 0x7F) {
            m_out += "\\u" + num(u) + '?';
        } else {
            writeText(text.sliced(i, 1));
        }
    }
}

void Writer::writeHex(const QByteArray& bytes)
{
    static const char digits[] = "0123456789abcdef";
    m_out.reserve(m_out.size() + bytes.size() * 2 + bytes.size() / 64 + 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i % 64 == 0) m_out += '\n';
        const uchar b = uchar(bytes[i]);
        m_out += digits[b >> 4];
        m_out += digits[b & 15];
    }
}

void Writer::writeImage(const QTextImageFormat& f)
{
    if (m_options.objectWriter) {
        const QByteArray own = m_options.objectWriter(f);
        if (!own.isEmpty()) {
            m_out += own;
            return;
        }
    }
    if (const QByteArray shape = f.property(ShapeGroupProperty).toByteArray(); !shape.isEmpty()) {
        m_out += renumbered(shape, m_keptFonts, m_keptColors);
        return;
    }
    const QByteArray group = f.property(ObjectGroupProperty).toByteArray();
    if (!group.isEmpty()) {
        m_out += group;
        return;
    }
    QSizeF goal(f.width() * twipsPerPixel(), f.height() * twipsPerPixel());
    const QByteArray kept = f.property(PictureDataProperty).toByteArray();
    const QString type = f.property(PictureTypeProperty).toString();
    if (!kept.isEmpty() && !type.isEmpty()) {
        if (goal.width() <= 0 || goal.height() <= 0)
            goal = f.property(PictureGoalSizeProperty).toSizeF();
        const QSize natural = f.property(PictureNaturalSizeProperty).toSize();
        m_out += "{\\pict\\" + type.toLatin1();
        if (natural.width() > 0 && natural.height() > 0)
            m_out += "\\picw" + num(natural.width()) + "\\pich" + num(natural.height());
        if (goal.width() > 0 && goal.height() > 0)
            m_out += "\\picwgoal" + num(qRound64(goal.width())) + "\\pichgoal" +
                     num(qRound64(goal.height()));
        writeHex(kept);
        m_out += "}";
        return;
    }
    const QString name = f.name();
    auto cached = m_pngCache.constFind(name);
    QByteArray png;
    QSize pixels;
    const QImage image = imageOf(m_resources.resource(QTextDocument::ImageResource, QUrl(name)));
    if (image.isNull()) return;  // nothing to show, nothing to write
    pixels = image.size();
    if (cached != m_pngCache.constEnd()) {
        png = *cached;
    } else {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // Qt writes a one-bit image's rows with the bits past its width as they are in memory,
        // which no one set: the same picture would be other bytes on each save.
        if (image.depth() == 1)
            image.convertToFormat(QImage::Format_Indexed8).save(&buffer, "PNG");
        else
            image.save(&buffer, "PNG");
        m_pngCache.insert(name, png);
    }
    if (goal.width() <= 0 || goal.height() <= 0)
        goal = QSizeF(pixels.width() * twipsPerPixel(), pixels.height() * twipsPerPixel());
    m_out += "{\\pict\\pngblip\\picw" + num(pixels.width()) + "\\pich" + num(pixels.height()) +
             "\\picwgoal" + num(qRound64(goal.width())) + "\\pichgoal" +
             num(qRound64(goal.height()));
    writeHex(png);
    m_out += "}";
}

const Writer::CharLook& Writer::charLook(const QTextFragment& frag)
{
    const int index = frag.charFormatIndex();
    auto cached = m_charCache.constFind(index);
    if (cached != m_charCache.constEnd()) return *cached;
    const QTextCharFormat f = frag.charFormat();
    CharLook look;
    look.field = f.property(FieldInstructionProperty).toByteArray();
    look.fieldNumber = f.intProperty(FieldNumberProperty);
    look.anchors = f.anchorNames();
    look.made = f.boolProperty(FieldMadeProperty);
    if (f.isAnchor()) look.href = f.anchorHref();
    look.image = f.isImageFormat();
    look.note = !f.property(NoteGroupProperty).toByteArray().isEmpty();
    look.marker = f.boolProperty(ListMarkerProperty);
    if (!look.made && !look.image && !look.note) {
        const qsizetype start = m_out.size();
        writeCharFormat(f);
        look.rtf = m_out.sliced(start);
        look.symbol = symbolCodePage(family(f));
        const int codePage = m_fontCodePages.value(family(f));
        look.doubleByte = isLeadByte(codePage, 0x81) || isLeadByte(codePage, 0x84);
        m_out.truncate(start);
    }
    return *m_charCache.insert(index, std::move(look));
}

// The fields and the link open around the text being written.
struct Writer::OpenFields {
    QString href;
    QByteArray field;  // the instruction of the field whose result is being written
    int fieldNumber = 0;
    bool fieldInsideHref = false;  // the field opened inside the link
};

void Writer::writeBlock(const QTextBlock& block, int depth, const char* end)
{
    writeBlockStart(block, depth);
    OpenFields fields;
    // The fragments' text is sliced from the block's, read once (reading the whole document's
    // text instead saves as much and costs its size in fresh memory). A fragment's length is
    // a lookup too.
    const QString text = block.text();
    qsizetype at = 0;
    // Text in formats that write alike goes on in one group: read back, it is one format.
    bool open = false;
    QByteArray openRtf;  // that group's control words
    const auto close = [&] {
        if (open) m_out += '}';
        open = false;
    };
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const int length = frag.length();
        const QStringView fragText = QStringView(text).sliced(at, length);
        at += length;
        const CharLook& look = charLook(frag);
        // A number that came to stand inside its paragraph (cells joined) is text there.
        const bool marker = look.marker && at == length;
        const bool plain = !look.made && !look.image && !look.note && !marker;
        if (open && plain && look.anchors.isEmpty() && look.rtf == openRtf &&
            look.href == fields.href && look.field == fields.field &&
            (fields.field.isEmpty() || look.fieldNumber == fields.fieldNumber)) {
            writeFragmentText(fragText, look);
            continue;
        }
        close();
        openFieldsFor(fields, look);
        writeBookmarks(look.anchors);
        if (look.made) continue;
        if (look.image) {
            const QTextImageFormat image = frag.charFormat().toImageFormat();
            for (int i = 0; i < length; ++i) writeImage(image);
            continue;
        }
        if (look.note) {
            writeNoteMark(frag.charFormat());
            continue;
        }
        // A list's number: other readers show it as it is, ours makes it again from the list.
        if (marker)
            m_out += "{\\listtext ";
        else
            m_out += '{';
        m_out.append(look.rtf.constData(), look.rtf.size());
        writeFragmentText(fragText, look);
        if (marker) {
            m_out += '}';
        } else {
            open = true;
            openRtf = look.rtf;
        }
    }
    close();
    closeFields(fields);
    writeBlockEnd(block, depth, end);
}

// The paragraph's end word.
void Writer::writeBlockEnd(const QTextBlock& block, int depth, const char* end)
{
    // A break before the document's last paragraph, when that is empty, is the file's \page:
    // a \pagebb there reads as one that would only add a blank page.
    if (depth == 0 && std::strcmp(end, "\\par") == 0 && block.next() == m_documentLast &&
        m_documentLast.length() <= 1 &&
        (m_documentLast.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore))
        end = "\\page";
    m_out += end;
    m_out += '\n';
}

// A paragraph's format and, for a list's, its number as \listtext.
void Writer::writeBlockStart(const QTextBlock& block, int depth)
{
    // Formats repeat: each one's RTF is made once, keyed by the document's format index.
    const qint64 blockKey = qint64(block.blockFormatIndex()) * 64 + depth;
    auto cachedBlock = m_blockCache.constFind(blockKey);
    const int madeLs = m_made.ls.value(block.textList());
    if (madeLs) {
        writeBlockFormat(listedBlockFormat(block, madeLs), depth);
    } else if (cachedBlock == m_blockCache.constEnd()) {
        const qsizetype start = m_out.size();
        writeBlockFormat(block.blockFormat(), depth);
        m_blockCache.insert(blockKey, m_out.sliced(start));
    } else {
        m_out += *cachedBlock;
    }
    if (madeLs) {  // as the reader gives it back: in the format of the paragraph's start
        QTextCharFormat start =
            block.begin().atEnd() ? block.charFormat() : block.begin().fragment().charFormat();
        start.clearProperty(QTextFormat::IsAnchor);
        start.clearProperty(QTextFormat::AnchorHref);
        m_out += "{\\listtext ";
        writeCharFormat(start);
        writeText(madeListMarker(block) + u'\t');
        m_out += '}';
    } else if (QTextList* list = block.textList()) {
        m_out += "{\\listtext ";
        writeText(list->itemText(block));
        m_out += "\\tab}";
    }
}

// Closes the fields and the link that the text in `look` is not in, and opens those it is in.
void Writer::openFieldsFor(OpenFields& open, const CharLook& look)
{
    // A field: its instruction as read, its result as the document has it now, less what the
    // reader made up for a field without one. Fields and links nest: the one opened inside the
    // other closes first, and a field going on past the end of the link it opened in goes on
    // in a field of its own.
    const bool fieldEnds =
        !open.field.isEmpty() && (look.field != open.field || look.fieldNumber != open.fieldNumber);
    const bool hrefChanges = !look.made && look.href != open.href;
    if (fieldEnds || (hrefChanges && !open.field.isEmpty() && open.fieldInsideHref)) {
        if (!open.href.isEmpty() && !open.fieldInsideHref) {
            m_out += "}}";
            open.href.clear();
        }
        m_out += "}}";
        open.field.clear();
    }
    if (!look.made) {
        if (look.href != open.href) {
            if (!open.href.isEmpty()) m_out += "}}";
            open.href = look.href;
            if (!open.href.isEmpty()) {
                m_out += "{\\field{\\*\\fldinst HYPERLINK ";
                QString target = open.href;
                target.replace(u'"', QStringLiteral("%22"));
                if (target.startsWith(u'#')) {
                    m_out += "\\\\l \"";
                    writeText(QStringView(target).sliced(1));
                } else {
                    m_out += '"';
                    writeText(target);
                }
                m_out += "\"}{\\fldrslt ";
            }
        }
    }
    if (open.field.isEmpty() && !look.field.isEmpty()) {
        open.field = look.field;
        open.fieldNumber = look.fieldNumber;
        open.fieldInsideHref = !open.href.isEmpty();
        m_out += "{\\field" + renumbered(open.field, m_keptFonts, m_keptColors) + "{\\fldrslt ";
    }
}

// Closes the fields and the link still open at the paragraph's end, the inner first.
void Writer::closeFields(const OpenFields& open)
{
    if (!open.field.isEmpty() && open.fieldInsideHref) m_out += "}}";
    if (!open.href.isEmpty()) m_out += "}}";
    if (!open.field.isEmpty() && !open.fieldInsideHref) m_out += "}}";
}

void Writer::writeBookmarks(const QStringList& names)
{
    for (const QString& name : names) {
        m_out += "{\\*\\bkmkstart ";
        writeText(name);
        m_out += "}{\\*\\bkmkend ";
        writeText(name);
        m_out += '}';
    }
}

// A note's mark: the reader numbers it again from \chftn, and its note follows.
void Writer::writeNoteMark(QTextCharFormat mark)
{
    const QByteArray note = mark.property(NoteGroupProperty).toByteArray();
    mark.clearProperty(NoteGroupProperty);
    m_out += '{';
    writeCharFormat(mark);
    m_out += "\\chftn}";
    m_out += renumbered(note, m_keptFonts, m_keptColors);
}

}  // namespace rtf

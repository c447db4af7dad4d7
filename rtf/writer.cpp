#include "rtf/writer.h"

#include <array>
#include <charconv>
#include <functional>
#include <vector>

#include <QBuffer>
#include <QImage>
#include <QPixmap>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QUrl>

#include "rtf/codepage.h"
#include "rtf/docbuilder.h"
#include "rtf/page.h"
#include "rtf/picture.h"

namespace rtf {

namespace {

// The width that variable and percentage columns share: a Letter page less its margins.
constexpr double TextWidthTwips = 9360;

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
    : doc_(content), resources_(resources), options_(options)
{
    const QFont f = content.defaultFont();
    defaultFamily_ = f.family();
    if (f.pointSizeF() > 0) defaultSize_ = f.pointSizeF();
}

QString Writer::family(const QTextCharFormat& f) const
{
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty() && !families.first().isEmpty()) return families.first();
    return defaultFamily_;
}

void Writer::collect()
{
    const auto addFont = [&](const QString& name) {
        if (!fontIndex_.contains(name)) {
            fontIndex_.insert(name, int(fonts_.size()));
            fonts_.append(name);
        }
    };
    const auto addColor = [&](const QBrush& b) {
        if (b.style() == Qt::NoBrush) return;
        const QRgb rgb = b.color().rgb();
        if (!colorIndex_.contains(rgb)) {
            colorIndex_.insert(rgb, int(colors_.size()) + 1);
            colors_.append(b.color());
        }
    };
    addFont(defaultFamily_);
    // Kept groups (list tables, headers, notes) name the file's fonts and colours by number.
    for (auto it = extras_.fonts.cbegin(); it != extras_.fonts.cend(); ++it) {
        if (it->name.isEmpty()) continue;
        addFont(it->name);
        keptFonts_.insert(it.key(), fontIndex_.value(it->name));
    }
    for (qsizetype i = 0; i < extras_.colors.size(); ++i) {
        if (!extras_.colors[i].isValid()) continue;
        addColor(QBrush(extras_.colors[i]));
        keptColors_.insert(int(i), colorIndex_.value(extras_.colors[i].rgb()));
    }
    // Cell borders and shading name colours too.
    const std::function<void(QTextFrame*)> addTableColors = [&](QTextFrame* frame) {
        for (QTextFrame* child : frame->childFrames()) {
            if (auto* table = qobject_cast<QTextTable*>(child))
                for (int r = 0; r < table->rows(); ++r)
                    for (int c = 0; c < table->columns(); ++c) {
                        const QTextTableCellFormat f =
                            table->cellAt(r, c).format().toTableCellFormat();
                        if (!f.hasProperty(QTextFormat::TableCellTopBorder)
                            && !f.hasProperty(QTextFormat::TableCellLeftBorder)
                            && !f.hasProperty(QTextFormat::TableCellBottomBorder)
                            && !f.hasProperty(QTextFormat::TableCellRightBorder)
                            && !f.hasProperty(QTextFormat::BackgroundBrush))
                            continue;
                        addColor(f.background());
                        for (const QBrush& b : {f.topBorderBrush(), f.leftBorderBrush(),
                                                f.bottomBorderBrush(), f.rightBorderBrush()})
                            if (b.color() != Qt::black) addColor(b);
                    }
            addTableColors(child);
        }
    };
    addTableColors(doc_.rootFrame());
    // Each format once: a long document has many fragments in a few formats.
    std::vector<bool> seen;  // by format index: the document's formats are numbered from 0
    for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const size_t index = size_t(fragment.charFormatIndex());
            if (index >= seen.size()) seen.resize(index + 1);
            if (seen[index]) continue;
            seen[index] = true;
            const QTextCharFormat f = fragment.charFormat();
            addFont(family(f));
            addColor(f.foreground());
            addColor(f.background());
        }
    }
}

int Writer::fontIndex(const QTextCharFormat& f) const { return fontIndex_.value(family(f), 0); }

int Writer::colorIndex(const QColor& c) const { return colorIndex_.value(c.rgb(), 0); }

QByteArray Writer::run()
{
    extras_ = extrasOf(resources_);
    // A copied range takes the tables its text refers to, not the document's page furniture.
    if (&doc_ != &resources_) {
        extras_.pageParts.clear();
        extras_.titlePage = extras_.facingPages = extras_.endnotes = false;
    }
    collect();
    out_.reserve(doc_.characterCount() + 4096);
    out_ += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
    for (qsizetype i = 0; i < fonts_.size(); ++i) {
        // A symbol font's bytes are glyphs: its charset says so to the reader.
        out_ += "{\\f" + num(i) + (symbolCodePage(fonts_[i]) ? "\\fnil\\fcharset2 " : "\\fnil\\fcharset0 ");
        QString name = fonts_[i];
        name.remove(u';');
        writeText(name);
        out_ += ";}";
    }
    out_ += "}\n{\\colortbl;";
    for (const QColor& c : std::as_const(colors_))
        out_ += "\\red" + num(c.red()) + "\\green" + num(c.green()) + "\\blue" + num(c.blue())
                + ';';
    out_ += "}\n";
    if (!extras_.listTable.isEmpty())
        out_ += renumbered(extras_.listTable, keptFonts_, keptColors_) + '\n';
    if (!extras_.listOverrideTable.isEmpty())
        out_ += renumbered(extras_.listOverrideTable, keptFonts_, keptColors_) + '\n';
    out_ += "{\\*\\generator qn;}\\viewkind4";
    writePage();
    if (doc_.begin().blockFormat().hasProperty(SectionPageSizeProperty)) {
        out_ += "\\sectd";
        writeSectionPaper(doc_.begin().blockFormat());
    }
    out_ += "\n";
    if (extras_.titlePage) out_ += "\\titlepg\n";
    if (extras_.facingPages) out_ += "\\facingp\n";
    if (extras_.endnotes) out_ += "\\enddoc\n";
    writePageParts(0);
    documentLast_ = doc_.lastBlock();
    writeFrame(doc_.rootFrame());
    out_ += "}\n";
    return out_;
}

// The paper the file was read with, and the default tab: the whole document's, also for a range.
void Writer::writePage()
{
    if (const QSizeF paper = documentPageSize(resources_); !paper.isEmpty()) {
        out_ += "\\paperw" + num(qRound64(paper.width())) + "\\paperh" + num(qRound64(paper.height()));
        if (paper.width() > paper.height()) out_ += "\\landscape";
    }
    out_ += "\\deftab" + num(qBound(qint64(1), qRound64(defaultTab(resources_)), qint64(31680)));
}

// A text box: its shape as read, with its text as the frame holds it now.
void Writer::writeTextBox(QTextFrame* frame)
{
    const QTextFrameFormat f = frame->frameFormat();
    const QByteArray shape = f.property(ShapeGroupProperty).toByteArray();
    const qsizetype at = qBound(qsizetype(0), qsizetype(f.intProperty(ShapeTextOffsetProperty)),
                                shape.size());
    out_ += renumbered(shape.first(at), keptFonts_, keptColors_);
    out_ += "{\\shptxt ";
    writeItems(frame->begin(), 0, "");  // its last paragraph is the one the group's end closes
    out_ += '}';
    out_ += renumbered(shape.sliced(at), keptFonts_, keptColors_);
    out_ += '\n';
}

// The headers and footers of section `section` (from 0).
void Writer::writePageParts(int section)
{
    for (const PagePart& part : std::as_const(extras_.pageParts))
        if (part.section == section) out_ += renumbered(part.group, keptFonts_, keptColors_) + '\n';
}

// How a paragraph ends: \sect before the first paragraph of a section (with that section's
// headers and footers), else `end`.
QByteArray Writer::blockEnd(const QTextBlock& block, const char* end)
{
    const QTextBlock next = block.next();
    if (*end == '\0' || !next.isValid()
        || (!next.blockFormat().hasProperty(SectionIndexProperty)
            && !next.blockFormat().hasProperty(SectionPageSizeProperty)))
        return end;
    const qsizetype start = out_.size();
    out_ += "\\sect\\sectd";
    writeSectionPaper(next.blockFormat());
    // A section that goes on on the same page says so; a new page is a section's default.
    if (!(next.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)) out_ += "\\sbknone";
    out_ += '\n';
    if (next.blockFormat().hasProperty(SectionIndexProperty))
        writePageParts(next.blockFormat().intProperty(SectionIndexProperty));
    QByteArray written = out_.sliced(start);
    out_.truncate(start);
    return written;
}

// A section's own paper, as the reader keeps it on the section's first block.
void Writer::writeSectionPaper(const QTextBlockFormat& f)
{
    const QSizeF paper = f.property(SectionPageSizeProperty).toSizeF();
    if (paper.isEmpty()) return;
    out_ += "\\pgwsxn" + num(qRound64(paper.width())) + "\\pghsxn" + num(qRound64(paper.height()));
    if (paper.width() > paper.height()) out_ += "\\lndscpsxn";
}

void Writer::writeFrame(QTextFrame* frame)
{
    if (!frame->childFrames().isEmpty()) {
        writeItems(frame->begin(), 0, "\\par");
        return;
    }
    // Only paragraphs: walking the blocks is quicker than Qt's frame iterator.
    for (QTextBlock b = doc_.begin(); b.isValid(); b = b.next())
        writeBlock(b, 0, b == documentLast_ ? "" : blockEnd(b, "\\par").constData());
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
        const bool box = !last && next.currentFrame()
                         && next.currentFrame()->frameFormat().hasProperty(ShapeGroupProperty);
        if (box)
            writeBlock(block, depth, "");
        else if (!last)
            writeBlock(block, depth, depth == 0 ? blockEnd(block, "\\par").constData() : "\\par");
        else if (depth == 0 && block == documentLast_)
            writeBlock(block, depth, "");
        else
            writeBlock(block, depth, lastEnd);
    }
}

static bool isFiller(const QTextTable* table, const QTextTableCell& cell)
{
    // Text that went to a filler (a row with more cells than it defined) is the row's. So is
    // a filler that cells follow (they ran past it): left out, it would not be a cell at all.
    return cell.format().boolProperty(FillerCellProperty)
           && cell.firstPosition() == cell.lastPosition()
           && (cell.column() == 0 || cell.column() + cell.columnSpan() == table->columns());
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
        double w = TextWidthTwips / columns;
        // As wide as its content: said so, with the width it was read with (else an even share
        // of the text width) for readers that need a boundary.
        const bool fits = c < widths.size() && widths[c].type() == QTextLength::VariableLength;
        if (c < widths.size()) {
            const QTextLength& l = widths[c];
            if (l.type() == QTextLength::FixedLength || (fits && l.rawValue() > 0))
                w = twipsFromPixels(l.rawValue());
            else if (l.type() == QTextLength::PercentageLength) w = l.rawValue() * TextWidthTwips / 100;
        }
        right += qMax<qint64>(1, qRound64(w));
        const QTextTableCell cell = table->cellAt(row, c);
        const bool joined = cell.format().boolProperty(JoinedCellProperty);
        if (joined) {
            // Cells the file joined come back joined, one \cellx each.
            if (cell.rowSpan() > 1 || cell.row() != row)
                cells += cell.row() == row ? "\\clvmgf" : "\\clvmrg";
            cells += cell.column() == c ? "\\clmgf" : "\\clmrg";
            cells += cellLook(cell.format().toTableCellFormat()) + (fits ? "\\clftsWidth1" : "")
                     + "\\cellx" + num(right);
            continue;
        }
        if (cell.column() + cell.columnSpan() - 1 != c) continue;  // its span goes on
        if (isFiller(table, cell)) {
            if (cell.column() == 0) left = right;
            continue;
        }
        if (cell.rowSpan() > 1 || cell.row() != row)
            cells += cell.row() == row ? "\\clvmgf" : "\\clvmrg";
        cells += cellLook(cell.format().toTableCellFormat()) + (fits ? "\\clftsWidth1" : "")
                 + "\\cellx" + num(right);
    }
    QByteArray def = "\\trowd\\trgaph" + num(gap) + "\\trleft" + num(left);
    if (row < tf.headerRowCount()) def += "\\trhdr";
    return def + cells;
}

// A cell's borders, shading and vertical alignment as the reader reads them back.
QByteArray Writer::cellLook(const QTextTableCellFormat& f) const
{
    QByteArray out;
    const auto side = [&](const char* word, QTextFormat::Property widthProperty, double width,
                          QTextFrameFormat::BorderStyle style, const QBrush& brush) {
        if (!f.hasProperty(widthProperty) || width <= 0
            || style == QTextFrameFormat::BorderStyle_None)
            return;
        qint64 w = qRound64(twipsFromPixels(width));
        out += word;
        switch (style) {
        case QTextFrameFormat::BorderStyle_Double: out += "\\brdrdb"; w /= 2; break;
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
    side("\\clbrdrb", QTextFormat::TableCellBottomBorder, f.bottomBorder(),
         f.bottomBorderStyle(), f.bottomBorderBrush());
    side("\\clbrdrr", QTextFormat::TableCellRightBorder, f.rightBorder(), f.rightBorderStyle(),
         f.rightBorderBrush());
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        if (const int c = colorIndex(f.background().color()); c > 0) out += "\\clcbpat" + num(c);
    if (f.verticalAlignment() == QTextCharFormat::AlignMiddle) out += "\\clvertalc";
    if (f.verticalAlignment() == QTextCharFormat::AlignBottom) out += "\\clvertalb";
    return out;
}

void Writer::writeTable(QTextTable* table, int depth)
{
    const char* cellEnd = depth > 1 ? "\\nestcell" : "\\cell";
    for (int r = 0; r < table->rows(); ++r) {
        const QByteArray def = rowDefinition(table, r);
        if (depth == 1) out_ += def + "\n";
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            const bool joined = cell.format().boolProperty(JoinedCellProperty);
            if ((cell.column() != c && !joined) || isFiller(table, cell)) continue;
            if (cell.row() != r || cell.column() != c) {
                // A cell covered by a merged one: empty in RTF.
                writeBlockFormat(QTextBlockFormat(), depth);
                out_ += cellEnd;
                out_ += '\n';
                continue;
            }
            writeItems(cell.begin(), depth, cellEnd);
        }
        if (depth == 1)
            out_ += "\\row\n";
        else
            out_ += "{\\*\\nesttableprops " + def + "\\nestrow}{\\nonesttables\\par}\n";
    }
}

void Writer::writeBlockFormat(const QTextBlockFormat& f, int depth)
{
    out_ += "\\pard";
    if (depth > 0) out_ += "\\intbl";
    if (depth > 1) out_ += "\\itap" + num(depth);
    const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter) out_ += "\\qc";
    else if (a & Qt::AlignJustify) out_ += "\\qj";
    else if (a & (Qt::AlignRight)) out_ += "\\qr";
    if (f.leftMargin() != 0) out_ += "\\li" + num(twips(f.leftMargin()));
    if (f.rightMargin() != 0) out_ += "\\ri" + num(twips(f.rightMargin()));
    if (f.textIndent() != 0) out_ += "\\fi" + num(twips(f.textIndent()));
    if (f.topMargin() != 0) out_ += "\\sb" + num(twips(f.topMargin()));
    if (f.bottomMargin() != 0) out_ += "\\sa" + num(twips(f.bottomMargin()));
    switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        out_ += "\\sl" + num(qRound64(f.lineHeight() * 240 / 100)) + "\\slmult1";
        break;
    case QTextBlockFormat::MinimumHeight:
        out_ += "\\sl" + num(twips(f.lineHeight())) + "\\slmult0";
        break;
    case QTextBlockFormat::FixedHeight:
        out_ += "\\sl-" + num(twips(f.lineHeight())) + "\\slmult0";
        break;
    default:
        break;
    }
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) out_ += "\\pagebb";
    if (f.layoutDirection() == Qt::RightToLeft) out_ += "\\rtlpar";
    const QList<int> leaders = f.property(TabLeadersProperty).value<QList<int>>();
    int tab = 0;
    for (const QTextOption::Tab& t : f.tabPositions()) {
        static const char* const leaderWords[] = {"", "\\tldot", "\\tlhyph", "\\tlul",
                                                  "\\tlth", "\\tleq"};
        const int leader = tab < leaders.size() ? leaders[tab] : 0;
        ++tab;
        if (leader > 0 && leader <= 5) out_ += leaderWords[leader];
        switch (t.type) {
        case QTextOption::RightTab: out_ += "\\tqr"; break;
        case QTextOption::CenterTab: out_ += "\\tqc"; break;
        case QTextOption::DelimiterTab: out_ += "\\tqdec"; break;
        default: break;
        }
        out_ += "\\tx" + num(twips(t.position));
    }
    if (f.hasProperty(ListOverrideProperty))
        out_ += "\\ls" + num(f.intProperty(ListOverrideProperty)) + "\\ilvl"
                + num(f.intProperty(ListLevelProperty));
    out_ += ' ';
}

void Writer::writeCharFormat(const QTextCharFormat& f)
{
    out_ += "\\f" + num(fontIndex(f));
    const double size = f.fontPointSize() > 0 ? f.fontPointSize() : defaultSize_;
    out_ += "\\fs" + num(qBound(qint64(2), qRound64(size * 2), qint64(3276)));
    if (f.fontWeight() >= QFont::DemiBold) out_ += "\\b";
    if (f.fontItalic()) out_ += "\\i";
    switch (f.underlineStyle()) {
    case QTextCharFormat::NoUnderline: break;
    case QTextCharFormat::DotLine: out_ += "\\uld"; break;
    case QTextCharFormat::DashUnderline: out_ += "\\uldash"; break;
    case QTextCharFormat::DashDotLine: out_ += "\\uldashd"; break;
    case QTextCharFormat::DashDotDotLine: out_ += "\\uldashdd"; break;
    case QTextCharFormat::WaveUnderline:
    case QTextCharFormat::SpellCheckUnderline: out_ += "\\ulwave"; break;
    default: out_ += "\\ul"; break;
    }
    if (f.fontStrikeOut()) out_ += "\\strike";
    if (f.foreground().style() != Qt::NoBrush)
        out_ += "\\cf" + num(colorIndex(f.foreground().color()));
    if (f.background().style() != Qt::NoBrush)
        out_ += "\\highlight" + num(colorIndex(f.background().color()));
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) out_ += "\\super";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) out_ += "\\sub";
    if (f.fontCapitalization() == QFont::AllUppercase) out_ += "\\caps";
    if (f.fontCapitalization() == QFont::SmallCaps) out_ += "\\scaps";
    out_ += ' ';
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
        const qsizetype start = out_.size();
        out_.resize(start + (end - p));
        char* const first = out_.data() + start;
        char* o = first;
        while (p != end && p->unicode() < 0x80 && plain[p->unicode()]) *o++ = char((p++)->unicode());
        out_.truncate(start + (o - first));
        if (p == end) break;
        const char16_t u = (p++)->unicode();
        switch (u) {
        case u'\\': out_ += "\\\\"; continue;
        case u'{': out_ += "\\{"; continue;
        case u'}': out_ += "\\}"; continue;
        case u'\t': out_ += "\\tab "; continue;
        case 0x2028: case 0x2029: out_ += "\\line "; continue;
        case 0x00A0: out_ += "\\~"; continue;
        case 0x00AD: out_ += "\\-"; continue;
        case 0x2011: out_ += "\\_"; continue;
        case 0xFFFC: continue;
        default: break;
        }
        if (u < 0x20 || u == 0x7F) continue;
        char buffer[16] = "\\u";
        const auto r = std::to_chars(buffer + 2, buffer + sizeof buffer, int(qint16(u)));
        out_.append(buffer, r.ptr - buffer);
        if (const uchar b = cp1252Byte(u)) {
            out_ += "\\'";
            out_ += digits[b >> 4];
            out_ += digits[b & 15];
        } else {
            out_ += '?';
        }
    }
}

void Writer::writeHex(const QByteArray& bytes)
{
    static const char digits[] = "0123456789abcdef";
    out_.reserve(out_.size() + bytes.size() * 2 + bytes.size() / 64 + 2);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (i % 64 == 0) out_ += '\n';
        const uchar b = uchar(bytes[i]);
        out_ += digits[b >> 4];
        out_ += digits[b & 15];
    }
}

void Writer::writeImage(const QTextImageFormat& f)
{
    if (options_.objectWriter) {
        const QByteArray own = options_.objectWriter(f);
        if (!own.isEmpty()) {
            out_ += own;
            return;
        }
    }
    if (const QByteArray shape = f.property(ShapeGroupProperty).toByteArray(); !shape.isEmpty()) {
        out_ += renumbered(shape, keptFonts_, keptColors_);
        return;
    }
    const QByteArray group = f.property(ObjectGroupProperty).toByteArray();
    if (!group.isEmpty()) {
        out_ += group;
        return;
    }
    QSizeF goal(f.width() * twipsPerPixel(), f.height() * twipsPerPixel());
    const QByteArray kept = f.property(PictureDataProperty).toByteArray();
    const QString type = f.property(PictureTypeProperty).toString();
    if (!kept.isEmpty() && !type.isEmpty()) {
        if (goal.width() <= 0 || goal.height() <= 0)
            goal = f.property(PictureGoalSizeProperty).toSizeF();
        const QSize natural = f.property(PictureNaturalSizeProperty).toSize();
        out_ += "{\\pict\\" + type.toLatin1();
        if (natural.width() > 0 && natural.height() > 0)
            out_ += "\\picw" + num(natural.width()) + "\\pich" + num(natural.height());
        if (goal.width() > 0 && goal.height() > 0)
            out_ += "\\picwgoal" + num(qRound64(goal.width())) + "\\pichgoal"
                    + num(qRound64(goal.height()));
        writeHex(kept);
        out_ += "}";
        return;
    }
    const QString name = f.name();
    auto cached = pngCache_.constFind(name);
    QByteArray png;
    QSize pixels;
    const QImage image = imageOf(resources_.resource(QTextDocument::ImageResource, QUrl(name)));
    if (image.isNull()) return;  // nothing to show, nothing to write
    pixels = image.size();
    if (cached != pngCache_.constEnd()) {
        png = *cached;
    } else {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        pngCache_.insert(name, png);
    }
    if (goal.width() <= 0 || goal.height() <= 0)
        goal = QSizeF(pixels.width() * twipsPerPixel(), pixels.height() * twipsPerPixel());
    out_ += "{\\pict\\pngblip\\picw" + num(pixels.width()) + "\\pich" + num(pixels.height())
            + "\\picwgoal" + num(qRound64(goal.width())) + "\\pichgoal"
            + num(qRound64(goal.height()));
    writeHex(png);
    out_ += "}";
}

const Writer::CharLook& Writer::charLook(const QTextFragment& frag)
{
    const int index = frag.charFormatIndex();
    auto cached = charCache_.constFind(index);
    if (cached != charCache_.constEnd()) return *cached;
    const QTextCharFormat f = frag.charFormat();
    CharLook look;
    look.field = f.property(FieldInstructionProperty).toByteArray();
    look.anchors = f.anchorNames();
    look.made = f.boolProperty(FieldMadeProperty);
    if (f.isAnchor()) look.href = f.anchorHref();
    look.image = f.isImageFormat();
    look.note = !f.property(NoteGroupProperty).toByteArray().isEmpty();
    look.marker = f.boolProperty(ListMarkerProperty);
    if (!look.made && !look.image && !look.note) {
        const qsizetype start = out_.size();
        writeCharFormat(f);
        look.rtf = out_.sliced(start);
        out_.truncate(start);
    }
    return *charCache_.insert(index, std::move(look));
}

void Writer::writeBlock(const QTextBlock& block, int depth, const char* end)
{
    // Formats repeat: each one's RTF is made once, keyed by the document's format index.
    const qint64 blockKey = qint64(block.blockFormatIndex()) * 64 + depth;
    auto cachedBlock = blockCache_.constFind(blockKey);
    if (cachedBlock == blockCache_.constEnd()) {
        const qsizetype start = out_.size();
        writeBlockFormat(block.blockFormat(), depth);
        blockCache_.insert(blockKey, out_.sliced(start));
    } else {
        out_ += *cachedBlock;
    }
    if (QTextList* list = block.textList()) {
        out_ += "{\\listtext ";
        writeText(list->itemText(block));
        out_ += "\\tab}";
    }
    QString href;
    QByteArray field;  // the instruction of the field whose result is being written
    // The fragments' text is sliced from the block's, read once (reading the whole document's
    // text instead saves as much and costs its size in fresh memory). A fragment's length is
    // a lookup too.
    const QString text = block.text();
    qsizetype at = 0;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const int length = frag.length();
        const QStringView fragText = QStringView(text).sliced(at, length);
        at += length;
        const CharLook& look = charLook(frag);
        // A field: its instruction as read, its result as the document has it now, less what
        // the reader made up for a field without one.
        if (look.field != field) {
            if (!field.isEmpty()) out_ += "}}";
            field = look.field;
            if (!field.isEmpty())
                out_ += "{\\field" + renumbered(field, keptFonts_, keptColors_) + "{\\fldrslt ";
        }
        for (const QString& name : look.anchors) {
            out_ += "{\\*\\bkmkstart ";
            writeText(name);
            out_ += "}{\\*\\bkmkend ";
            writeText(name);
            out_ += '}';
        }
        if (look.made) continue;
        if (look.href != href) {
            if (!href.isEmpty()) out_ += "}}";
            href = look.href;
            if (!href.isEmpty()) {
                out_ += "{\\field{\\*\\fldinst HYPERLINK ";
                QString target = href;
                target.replace(u'"', QStringLiteral("%22"));
                if (target.startsWith(u'#')) {
                    out_ += "\\\\l \"";
                    writeText(QStringView(target).sliced(1));
                } else {
                    out_ += '"';
                    writeText(target);
                }
                out_ += "\"}{\\fldrslt ";
            }
        }
        if (look.image) {
            const QTextImageFormat image = frag.charFormat().toImageFormat();
            for (int i = 0; i < length; ++i) writeImage(image);
            continue;
        }
        // A note's mark: the reader numbers it again from \chftn, and its note follows.
        if (look.note) {
            QTextCharFormat mark = frag.charFormat();
            const QByteArray note = mark.property(NoteGroupProperty).toByteArray();
            mark.clearProperty(NoteGroupProperty);
            out_ += '{';
            writeCharFormat(mark);
            out_ += "\\chftn}";
            out_ += renumbered(note, keptFonts_, keptColors_);
            continue;
        }
        // A list's number: other readers show it as it is, ours makes it again from the list.
        if (look.marker) out_ += "{\\listtext ";
        else out_ += '{';
        out_.append(look.rtf.constData(), look.rtf.size());
        writeText(fragText);
        out_ += '}';
    }
    if (!href.isEmpty()) out_ += "}}";
    if (!field.isEmpty()) out_ += "}}";
    out_ += end;
    out_ += '\n';
}

}  // namespace rtf

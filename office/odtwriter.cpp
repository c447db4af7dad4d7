// The ODT writer: the document model as an OpenDocument text, its kept styles written back.
#include <algorithm>
#include <iterator>

#include <QBuffer>
#include <QHash>
#include <QMap>
#include <QImage>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>
#include <QXmlStreamWriter>

#include "office/common.h"
#include "office/office.h"
#include "office/package.h"
#include "rtf/extras.h"
#include "rtf/language.h"
#include "rtf/lengths.h"
#include "rtf/lists.h"
#include "rtf/page.h"
#include "rtf/raised.h"
#include "rtf/rtf.h"

namespace office {
namespace {
// QXmlStreamWriter finds an element's prefix by comparing these URIs, and readers know an element
// by its URI, so the text must match the OpenDocument names to the letter.
const QString kOffice = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:office:1.0");
const QString kStyle = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:style:1.0");
const QString kText = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:text:1.0");
const QString kTable = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:table:1.0");
const QString kDraw = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:drawing:1.0");
const QString kFo = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0");
const QString kXlink = QStringLiteral("http://www.w3.org/1999/xlink");
const QString kSvg = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0");
const QString kManifest = QStringLiteral("urn:oasis:names:tc:opendocument:xmlns:manifest:1.0");
// Letter paper in twips, 1440 to the inch: 12240 / 1440 = 8.5 in and 15840 / 1440 = 11 in. It
// stands in when the document gives no page size, and column widths are measured against it.
constexpr double kLetterWidth = 12240, kLetterHeight = 15840;

// Must run before the root element is started, so that the declarations land on that element. The
// fragments built by separate writers call it too: they are pasted under another root later, and
// their prefixes hold there only because both roots declare the same ones.
void declare(QXmlStreamWriter& x)
{
    x.writeNamespace(kOffice, QStringLiteral("office"));
    x.writeNamespace(kStyle, QStringLiteral("style"));
    x.writeNamespace(kText, QStringLiteral("text"));
    x.writeNamespace(kTable, QStringLiteral("table"));
    x.writeNamespace(kDraw, QStringLiteral("draw"));
    x.writeNamespace(kFo, QStringLiteral("fo"));
    x.writeNamespace(kXlink, QStringLiteral("xlink"));
    x.writeNamespace(kSvg, QStringLiteral("svg"));
}

// Points with two decimals hold every whole number of twips exactly.
QString points(double twips)
{
    // For example, 360 twips give "18.00pt" and a single twip gives "0.05pt".
    return QString::number(twips / 20.0, 'f', 2) + QStringLiteral("pt");
}
// The model measures in pixels, so a length goes through twips on its way to points.
QString length(double pixels) { return points(rtf::twipsFromPixels(pixels)); }

// A tab stop's leader (rtf::TabLeadersProperty) as the attributes of its style:tab-stop: its
// text, and its line's style for readers that draw a line.
void writeLeader(QXmlStreamWriter& x, int leader)
{
    // Leaders run from 1 to 5 and 0 means none. The test also keeps the index inside the two
    // six-entry tables below.
    if (leader <= 0 || leader > 5) return;
    // Both tables are indexed by the leader's number and must stay equally long. Leaders 3, 4 and
    // 5 share a solid line: 4 differs by its bold width, 5 by its text.
    static const char* const styles[] = {"", "dotted", "dash", "solid", "solid", "solid"};
    static const char16_t texts[] = {0, u'.', u'-', u'_', u'_', u'='};
    x.writeAttribute(kStyle, QStringLiteral("leader-style"), QLatin1String(styles[leader]));
    x.writeAttribute(kStyle, QStringLiteral("leader-text"), QString(QChar(texts[leader])));
    if (leader == 4)
        x.writeAttribute(kStyle, QStringLiteral("leader-width"), QStringLiteral("bold"));
}

// An automatic style: its family, its properties' element name and the properties.
struct AutoStyle {
    // The value of style:family, such as "text" or "table-cell".
    QString family;
    // A named style of the kept styles.xml, or empty; it is set only after the name was found
    // there.
    QString parent;
    // The page style a paragraph asks for, or empty.
    QString master;
    // Attribute names carry their prefix, "fo:" or "style:". An element called "tabs" is no XML
    // element: it holds the tab stops of the entry right before it, so the order of this list
    // matters.
    QList<QPair<QString, QList<QPair<QString, QString>>>> properties;  // element: attributes
};

// Walks the document once and turns it into the parts of an ODT package. The body is written
// first, into a buffer of its own; on the way, paragraphs, text, cells and columns register
// automatic styles, images add picture parts and list paragraphs record their markers. Headers and
// footers follow, when styles.xml has to be made, and add to the same state. Only then can the
// automatic styles be written and the buffered body be pasted in behind them. Names and counters
// are never reset, so one object serves one run.
class Writer {
public:
    // Keeps a reference to the document, which must outlive the writer. A styles.xml kept from the
    // file is picked out here; without one, m_keptStyles stays empty and styles() makes the part.
    explicit Writer(const QTextDocument& doc) : m_doc(doc), m_extras(rtf::extrasOf(doc))
    {
        for (const auto& [name, bytes] : keptParts(doc, KeptOdtPartsProperty))
            if (name == QLatin1String("styles.xml")) m_keptStyles = bytes;
    }
    bool run(QByteArray* out, QString* error);

private:
    QString styleName(const QString& prefix, const AutoStyle& style);
    QString textStyle(const QTextCharFormat& f);
    QString paragraphStyle(const QTextBlock& block);
    QString cellStyle(const QTextTableCellFormat& f);
    void writeFrame(QXmlStreamWriter& x, QTextFrame* frame);
    void writeTable(QXmlStreamWriter& x, QTextTable* table);
    void writeParagraph(QXmlStreamWriter& x, const QTextBlock& block, bool list);
    void writeText(QXmlStreamWriter& x, QStringView text);
    void writeImage(QXmlStreamWriter& x, const QTextImageFormat& f);
    void writeNote(QXmlStreamWriter& x, const QTextCharFormat& f);
    void closeLists(QXmlStreamWriter& x, int depth);
    QByteArray styles();
    void writeAutomaticStyles(QXmlStreamWriter& x);

    const QTextDocument& m_doc;
    // The document whose content is being written: the main one, or the temporary one of a note,
    // header or footer. Whoever points it at a local document must set it back before that
    // document is destroyed.
    const QTextDocument* m_story = &m_doc;
    rtf::DocumentExtras m_extras;
    // Empty means none was kept; several decisions below hang on that test.
    QByteArray m_keptStyles;
    QHash<QString, QString> m_styleNames;  // serialized style: name
    // In order of creation. Its size gives the next style its number, so entries must not be
    // removed.
    QList<QPair<QString, AutoStyle>> m_styles;
    // Lets a picture used many times be stored once.
    QHash<QString, QString> m_pictures;  // key: part name
    // Holds just the pictures; run() adds them behind the fixed parts of the package.
    Parts m_parts;
    // Raised before use, so numbering starts at 1, and shared by body, notes, headers and footers,
    // so that names do not clash.
    int m_notes = 0, m_frames = 0, m_tables = 0;
    // Lists being written: the model's list number and, per level open, whether an item is.
    int m_list = 0;
    // The size is the nesting depth, outermost list first. An entry that is true needs two end
    // tags to close, one that is false needs one.
    QList<bool> m_items;
    QMap<int, std::array<QString, rtf::kListLevels>> m_listMarkers;  // made list styles, in order
    // Tells a level whose marker was read and found empty from a level not met yet.
    QHash<int, std::array<bool, rtf::kListLevels>> m_listSeen;
};

// Gives equal styles one name. The key is the whole style as text: plain bold gives
// "text|||style:text-properties;fo:font-weight=bold", with parent and master empty between the
// bars. The first request stores the style and makes, say, T1; a later equal one gets T1 back. The
// prefix is not part of the key, which works because each prefix goes with one family.
QString Writer::styleName(const QString& prefix, const AutoStyle& style)
{
    QString key = style.family + u'|' + style.parent + u'|' + style.master;
    for (const auto& [element, attributes] : style.properties) {
        key += u'|' + element;
        for (const auto& [name, value] : attributes) key += u';' + name + u'=' + value;
    }
    // A new key gets an empty name here, and that marks it as new. The reference stays good below
    // because the hash is not touched again before the return.
    QString& name = m_styleNames[key];
    if (name.isEmpty()) {
        // One count runs through all families, so the names may go T1, P2, K3.
        name = prefix + QString::number(m_styles.size() + 1);
        m_styles.append({name, style});
    }
    return name;
}

// Text raised or lowered at its own size: by a share of its font's size.
QString textPosition(const QTextCharFormat& f, const QFont& base)
{
    // The raise comes in half points, so its share of the font size in percent is raise / 2 /
    // points * 100, or raise * 50 / points. Raised by 6 half points at 12 pt, that is 300 / 12 =
    // "25% 100%"; the second value keeps the text at full size.
    const int raise = rtf::raiseHalfPoints(f, base);
    // Resolving against the base font fills in a size the format leaves open. A font sized in
    // pixels reports -1 points; the test below catches it, along with a division by zero.
    const double points = f.font().resolve(base).pointSizeF();
    if (raise == 0 || points <= 0) return {};
    return QString::number(raise * 50.0 / points) + QStringLiteral("% 100%");
}

// Writes just what the format itself sets, so that the rest still comes from the paragraph or the
// default style. Returns an empty name when there is nothing to write, and writeParagraph then
// leaves out the span.
QString Writer::textStyle(const QTextCharFormat& f)
{
    QList<QPair<QString, QString>> a;
    if (f.hasProperty(QTextFormat::FontFamilies)) {
        // One family goes out, the first; an empty list gives an empty string and no attribute.
        const QString family = f.fontFamilies().toStringList().value(0);
        if (!family.isEmpty()) a.append({QStringLiteral("fo:font-family"), family});
    }
    // Zero or a negative size would be no valid length, so it is left out.
    if (f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0)
        a.append({QStringLiteral("fo:font-size"),
                  QString::number(f.fontPointSize()) + QStringLiteral("pt")});
    // Weights fold into two: DemiBold and heavier are bold, lighter ones normal. "normal" is
    // written out too, since text set back to normal has to override a bold style it inherits;
    // italic, underline and strike-out follow the same rule.
    if (f.hasProperty(QTextFormat::FontWeight))
        a.append({QStringLiteral("fo:font-weight"), f.fontWeight() >= QFont::DemiBold
                                                        ? QStringLiteral("bold")
                                                        : QStringLiteral("normal")});
    if (f.hasProperty(QTextFormat::FontItalic))
        a.append({QStringLiteral("fo:font-style"),
                  f.fontItalic() ? QStringLiteral("italic") : QStringLiteral("normal")});
    // The model may hold an underline under either property, so both are looked at.
    if (f.hasProperty(QTextFormat::FontUnderline) || f.hasProperty(QTextFormat::TextUnderlineStyle))
        a.append({QStringLiteral("style:text-underline-style"),
                  f.fontUnderline() ? QStringLiteral("solid") : QStringLiteral("none")});
    if (f.hasProperty(QTextFormat::FontStrikeOut))
        a.append({QStringLiteral("style:text-line-through-style"),
                  f.fontStrikeOut() ? QStringLiteral("solid") : QStringLiteral("none")});
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        a.append({QStringLiteral("fo:color"), f.foreground().color().name()});
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        a.append({QStringLiteral("fo:background-color"), f.background().color().name()});
    // One element can carry style:text-position once, so this is a chain: superscript and
    // subscript win, at 58 percent size, and a raise at full size is tried only when neither is
    // set.
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        a.append({QStringLiteral("style:text-position"), QStringLiteral("super 58%")});
    else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        a.append({QStringLiteral("style:text-position"), QStringLiteral("sub 58%")});
    else if (const QString raised = textPosition(f, m_doc.defaultFont()); !raised.isEmpty())
        a.append({QStringLiteral("style:text-position"), raised});
    // 100 percent is the normal width and needs no attribute.
    if (const int scale = rtf::characterScale(f); scale != 100)
        a.append({QStringLiteral("style:text-scale"), QString::number(scale) + u'%'});
    // Twenty twips make a point: 15 twips are written as "0.75pt", and tighter spacing comes out
    // negative.
    if (const int twips = rtf::letterSpacingTwips(f); twips != 0)
        a.append({QStringLiteral("fo:letter-spacing"),
                  QString::number(twips / 20.0) + QStringLiteral("pt")});
    // The two kinds go into different attributes. Other capitalizations write nothing.
    if (f.hasProperty(QTextFormat::FontCapitalization)) {
        if (f.fontCapitalization() == QFont::SmallCaps)
            a.append({QStringLiteral("fo:font-variant"), QStringLiteral("small-caps")});
        if (f.fontCapitalization() == QFont::AllUppercase)
            a.append({QStringLiteral("fo:text-transform"), QStringLiteral("uppercase")});
    }
    // "zxx" is the ISO 639 code for text without linguistic content, which keeps spell checkers
    // off it. It goes before the language test because the two would write the same attributes.
    if (f.boolProperty(rtf::NoProofProperty)) {
        a.append({QStringLiteral("fo:language"), QStringLiteral("zxx")});
        a.append({QStringLiteral("fo:country"), QStringLiteral("none")});
    } else if (const int id = f.intProperty(rtf::LanguageProperty);
               rtf::languageId(rtf::languageName(id))) {
        // Reached when the id has a name that leads back to an id. The name splits at its first
        // underscore: "en_US" gives language "en" and country "US".
        const QString name = rtf::languageName(id);
        a.append({QStringLiteral("fo:language"), name.section(u'_', 0, 0)});
        a.append({QStringLiteral("fo:country"), name.section(u'_', 1)});
    }
    if (a.isEmpty()) return {};
    AutoStyle s;
    s.family = QStringLiteral("text");
    s.properties.append({QStringLiteral("style:text-properties"), a});
    return styleName(QStringLiteral("T"), s);
}

// Unlike textStyle, this gives a name even when no attribute is set, since every text:p written
// here names a style. The properties go in first and the tab stops directly behind them, as
// writeAutomaticStyles expects.
QString Writer::paragraphStyle(const QTextBlock& block)
{
    const QTextBlockFormat f = block.blockFormat();
    QList<QPair<QString, QString>> a;
    if (f.hasProperty(QTextFormat::BlockAlignment)) {
        // The mask drops vertical flags, which would spoil the comparisons. What is not centered,
        // right or justified becomes "start".
        const Qt::Alignment al = f.alignment() & Qt::AlignHorizontal_Mask;
        a.append({QStringLiteral("fo:text-align"), al == Qt::AlignHCenter ? QStringLiteral("center")
                                                   : al == Qt::AlignRight ? QStringLiteral("end")
                                                   : al == Qt::AlignJustify
                                                       ? QStringLiteral("justify")
                                                       : QStringLiteral("start")});
    }
    // Margins and indent are written whenever they are set, zero included: a set zero overrides
    // the parent style, an unset value inherits from it.
    if (f.hasProperty(QTextFormat::BlockLeftMargin))
        a.append({QStringLiteral("fo:margin-left"), length(f.leftMargin())});
    if (f.hasProperty(QTextFormat::BlockRightMargin))
        a.append({QStringLiteral("fo:margin-right"), length(f.rightMargin())});
    if (f.hasProperty(QTextFormat::TextIndent))
        a.append({QStringLiteral("fo:text-indent"), length(f.textIndent())});
    if (f.hasProperty(QTextFormat::BlockTopMargin))
        a.append({QStringLiteral("fo:margin-top"), length(f.topMargin())});
    if (f.hasProperty(QTextFormat::BlockBottomMargin))
        a.append({QStringLiteral("fo:margin-bottom"), length(f.bottomMargin())});
    // Proportional height is already a percentage, so 150 becomes "150%". Fixed and minimum
    // heights are pixels and go through length(). Other types write nothing.
    if (f.hasProperty(QTextFormat::LineHeight) && f.lineHeight() > 0) {
        if (f.lineHeightType() == QTextBlockFormat::ProportionalHeight)
            a.append({QStringLiteral("fo:line-height"), QString::number(f.lineHeight()) + u'%'});
        else if (f.lineHeightType() == QTextBlockFormat::FixedHeight)
            a.append({QStringLiteral("fo:line-height"), length(f.lineHeight())});
        else if (f.lineHeightType() == QTextBlockFormat::MinimumHeight)
            a.append({QStringLiteral("style:line-height-at-least"), length(f.lineHeight())});
    }
    // The policy is a set of flags, so it is tested by bit and not by equality.
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
        a.append({QStringLiteral("fo:break-before"), QStringLiteral("page")});
    if (f.background().style() != Qt::NoBrush)
        a.append({QStringLiteral("fo:background-color"), f.background().color().name()});
    if (f.layoutDirection() == Qt::RightToLeft)
        a.append({QStringLiteral("style:writing-mode"), QStringLiteral("rl-tb")});
    AutoStyle s;
    s.family = QStringLiteral("paragraph");
    // A parent is named only when the kept styles.xml defines it, as the reference would otherwise
    // point nowhere. The test is a search for the bytes style:name="..." in that part, so it
    // depends on this prefix and these quotes.
    const QString named = f.stringProperty(StyleProperty);
    if (!m_keptStyles.isEmpty() && !named.isEmpty() &&
        m_keptStyles.contains("style:name=\"" + named.toUtf8() + '"'))
        s.parent = named;
    // Page styles get the same search as named styles, but only for paragraphs of the main
    // document.
    const QString master = f.stringProperty(MasterPageProperty);
    if (m_story != &m_doc) {
        // Headers, footers and notes name no page style.
    } else if (!m_keptStyles.isEmpty() && !master.isEmpty() &&
               m_keptStyles.contains("style:name=\"" + master.toUtf8() + '"')) {
        s.master = master;  // a page style of the kept styles
    } else if (f.hasProperty(rtf::SectionIndexProperty) && m_keptStyles.isEmpty()) {
        s.master = QStringLiteral("Section%1").arg(f.intProperty(rtf::SectionIndexProperty));
    }
    // Must come directly before the "tabs" entry, whose stops are written inside this element.
    s.properties.append({QStringLiteral("style:paragraph-properties"), a});
    // Tabs: the file's own stops, from the paragraph's indent, each with its leader.
    const QList<double> made = f.property(rtf::MadeTabsProperty).value<QList<double>>();
    // Runs parallel to tabPositions(), so it is read with the loop's index i even after skipped
    // stops. A missing entry reads as 0, no leader.
    const QList<int> leaders = f.property(rtf::TabLeadersProperty).value<QList<int>>();
    // The shift from the model's tab positions to ones counted from the left margin. With a tab
    // origin of 48 and a margin of 24, a stop at 100 is written as 124 pixels.
    const double origin = rtf::tabOrigin(f) - f.leftMargin();
    QList<QPair<QString, QString>> tabs;
    // Counts only the stops that are kept, so their names run tab0, tab1 without gaps.
    int n = 0;
    for (qsizetype i = 0; i < f.tabPositions().size(); ++i) {
        const QTextOption::Tab t = f.tabPositions()[i];
        // Stops listed as made are not the file's own and are left out. Positions are doubles, so
        // they match within a millionth of a pixel.
        if (std::any_of(made.begin(), made.end(),
                        [&](double p) { return qAbs(p - t.position) < 1e-6; }))
            continue;
        // Any type not listed falls back to "left".
        const QString type = t.type == QTextOption::RightTab       ? QStringLiteral("right")
                             : t.type == QTextOption::CenterTab    ? QStringLiteral("center")
                             : t.type == QTextOption::DelimiterTab ? QStringLiteral("char")
                                                                   : QStringLiteral("left");
        // Packs position, type and leader into one string, such as "72.00pt right 1", which
        // writeAutomaticStyles splits at the blanks; none of the three may hold a blank itself.
        // Being part of the style, the string also enters the key of styleName, so paragraphs with
        // different stops get different styles. The leader is held to 0 through 5.
        tabs.append({QStringLiteral("tab%1").arg(n++),
                     length(t.position + origin) + u' ' + type + u' ' +
                         QString::number(qBound(0, leaders.value(i), 5))});
    }
    if (!tabs.isEmpty()) s.properties.append({QStringLiteral("tabs"), tabs});
    return styleName(QStringLiteral("P"), s);
}

QString Writer::cellStyle(const QTextTableCellFormat& f)
{
    QList<QPair<QString, QString>> a;
    if (f.background().style() != Qt::NoBrush)
        a.append({QStringLiteral("fo:background-color"), f.background().color().name()});
    // Other alignments write nothing and leave the cell to the reader's default.
    if (f.verticalAlignment() == QTextCharFormat::AlignMiddle)
        a.append({QStringLiteral("style:vertical-align"), QStringLiteral("middle")});
    else if (f.verticalAlignment() == QTextCharFormat::AlignBottom)
        a.append({QStringLiteral("style:vertical-align"), QStringLiteral("bottom")});
    // A border that shows becomes width, "solid" and color, whatever line style the model has;
    // black stands in for a missing brush. A hidden one is written as "none" rather than left out.
    auto side = [&](const char* name, double width, QTextFrameFormat::BorderStyle style,
                    const QBrush& brush) {
        const bool shown = width > 0 && style != QTextFrameFormat::BorderStyle_None;
        a.append({QLatin1String(name),
                  shown ? length(width) + QStringLiteral(" solid ") +
                              (brush.style() == Qt::NoBrush ? QStringLiteral("#000000")
                                                            : brush.color().name())
                        : QStringLiteral("none")});
    };
    side("fo:border-top", f.topBorder(), f.topBorderStyle(), f.topBorderBrush());
    side("fo:border-left", f.leftBorder(), f.leftBorderStyle(), f.leftBorderBrush());
    side("fo:border-bottom", f.bottomBorder(), f.bottomBorderStyle(), f.bottomBorderBrush());
    side("fo:border-right", f.rightBorder(), f.rightBorderStyle(), f.rightBorderBrush());
    // A cell's own room inside, side by side, where the file gave it; else the model's.
    const QTextFormat::Property paddings[] = {
        QTextFormat::TableCellTopPadding, QTextFormat::TableCellLeftPadding,
        QTextFormat::TableCellBottomPadding, QTextFormat::TableCellRightPadding};
    // With no side set, one fo:padding covers the cell. Once a single side is set, four separate
    // attributes go out and the unset sides get the same 0.05in.
    if (std::none_of(std::begin(paddings), std::end(paddings),
                     [&](QTextFormat::Property p) { return f.hasProperty(p); })) {
        a.append({QStringLiteral("fo:padding"), QStringLiteral("0.05in")});
    } else {
        // Must keep the order of paddings above, top, left, bottom, right, as one index reads
        // both.
        const char* names[] = {"fo:padding-top", "fo:padding-left", "fo:padding-bottom",
                               "fo:padding-right"};
        for (int i = 0; i < 4; ++i)
            a.append({QLatin1String(names[i]), f.hasProperty(paddings[i])
                                                   ? length(f.doubleProperty(paddings[i]))
                                                   : QStringLiteral("0.05in")});
    }
    AutoStyle s;
    s.family = QStringLiteral("table-cell");
    s.properties.append({QStringLiteral("style:table-cell-properties"), a});
    return styleName(QStringLiteral("C"), s);
}

// Text with its white space kept: runs of spaces as text:s, tabs and line breaks as elements.
void Writer::writeText(QXmlStreamWriter& x, QStringView text)
{
    // Characters gather here until an element has to be written; flushing before each element
    // keeps text and elements in order.
    QString pending;
    // OpenDocument readers fold a run of white space into one space, so this remembers whether a
    // plain space at the current place would get lost.
    bool afterSpace = true;  // at the start, a space would collapse too
    auto flush = [&] {
        if (!pending.isEmpty()) x.writeCharacters(pending);
        pending.clear();
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ') {
            qsizetype n = 1;
            while (i + n < text.size() && text[i + n] == u' ') ++n;
            // A single space between other characters can stay as it is. Otherwise the first space
            // stays plain if the character before allows it and the rest become a text:s: in "a
            // b" n is 3, so "a " is written and then text:s with a count of 2. At the start of the
            // text, two spaces become a text:s with a count of 2 and no plain one.
            if (!afterSpace && n == 1 && i + 1 < text.size()) {
                pending += c;
            } else {
                qsizetype kept = afterSpace ? n : n - 1;
                if (!afterSpace) pending += c;
                flush();
                if (kept > 0) {
                    x.writeEmptyElement(kText, QStringLiteral("s"));
                    // Without a count, text:s stands for one space.
                    if (kept > 1)
                        x.writeAttribute(kText, QStringLiteral("c"), QString::number(kept));
                }
            }
            // Skips the rest of the run; the loop's own step covers the last space.
            i += n - 1;
            afterSpace = true;
            continue;
        }
        afterSpace = false;
        if (c == u'\t') {
            flush();
            x.writeEmptyElement(kText, QStringLiteral("tab"));
            // A space right after a tab is written as text:s as well, so it does not depend on how
            // a reader folds it.
            afterSpace = true;
        } else if (c == QChar::LineSeparator || c == u'\n') {
            flush();
            x.writeEmptyElement(kText, QStringLiteral("line-break"));
            afterSpace = true;
        } else if (c == QChar::ObjectReplacementCharacter || c.unicode() >= 0xFFFE) {
        } else if (c.unicode() >= 0x20) {
            // Reached by characters XML 1.0 can carry. Control characters below 0x20 fall through
            // and are dropped, as are the object placeholder, U+FFFE and U+FFFF in the branch
            // above.
            pending += c;
        }
    }
    flush();
}

// Prefers the picture's kept bytes, which go into the package unchanged. Otherwise the image
// resource is encoded as PNG. The part is stored at first use; later uses write just a frame that
// refers to it.
void Writer::writeImage(QXmlStreamWriter& x, const QTextImageFormat& f)
{
    const QByteArray kept = f.property(rtf::PictureDataProperty).toByteArray();
    // Types are RTF picture words. The metafile one is matched by its start, since RTF puts a
    // number behind it. Kept bytes of another type are passed over, and the PNG way below is
    // taken.
    const QString type = f.property(rtf::PictureTypeProperty).toString();
    QByteArray bytes;
    QString suffix;
    if (!kept.isEmpty() && type == QLatin1String("jpegblip"))
        bytes = kept, suffix = QStringLiteral("jpg");
    else if (!kept.isEmpty() && type == QLatin1String("emfblip"))
        bytes = kept, suffix = QStringLiteral("emf");
    else if (!kept.isEmpty() && type.startsWith(QLatin1String("wmetafile")))
        bytes = kept, suffix = QStringLiteral("wmf");
    else if (!kept.isEmpty() && type == QLatin1String("pngblip"))
        bytes = kept, suffix = QStringLiteral("png");
    // Kept pictures are known by their content, so the same bytes under two names share a part;
    // resources are known by name.
    const QString key = bytes.isEmpty() ? f.name() : QString::number(qHash(bytes)) + suffix;
    QString part = m_pictures.value(key);
    QImage image;
    if (part.isEmpty()) {
        if (bytes.isEmpty()) {
            // A note, header or footer has its own document with its own resources. What is not
            // found there is looked up in the main document.
            QVariant resource = m_story->resource(QTextDocument::ImageResource, QUrl(f.name()));
            if (resource.isNull() && m_story != &m_doc)
                resource = m_doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
            // A resource may hold a QImage or the bytes of an encoded file, so both are tried.
            image = resource.value<QImage>();
            if (image.isNull()) image = QImage::fromData(resource.toByteArray());
            // Leaves before anything is stored or written, so an unreadable picture adds neither
            // part nor frame.
            if (image.isNull()) return;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            suffix = QStringLiteral("png");
        }
        // The size is read before the insert below, so the first picture becomes image1.
        part = QStringLiteral("Pictures/image%1.%2").arg(m_pictures.size() + 1).arg(suffix);
        m_parts.append({part, bytes});
        m_pictures.insert(key, part);
    }
    // Without a usable size in the format, the image's own size is used, and 96 by 96 pixels when
    // there is no image to ask.
    QSizeF px(f.width(), f.height());
    if (px.width() <= 0 || px.height() <= 0) {
        // The image was not loaded above if its bytes were kept or its part existed already.
        if (image.isNull())
            image = m_doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
        px = image.isNull() ? QSizeF(96, 96) : QSizeF(image.size());
    }
    x.writeStartElement(kDraw, QStringLiteral("frame"));
    // Frames are counted apart from parts, so two uses of one picture still get different names.
    x.writeAttribute(kDraw, QStringLiteral("name"), QStringLiteral("Picture%1").arg(++m_frames));
    // "as-char" puts the picture into the line like a letter, which is how the model holds it.
    x.writeAttribute(kText, QStringLiteral("anchor-type"), QStringLiteral("as-char"));
    x.writeAttribute(kSvg, QStringLiteral("width"), length(px.width()));
    x.writeAttribute(kSvg, QStringLiteral("height"), length(px.height()));
    x.writeEmptyElement(kDraw, QStringLiteral("image"));
    x.writeAttribute(kXlink, QStringLiteral("href"), part);
    x.writeAttribute(kXlink, QStringLiteral("type"), QStringLiteral("simple"));
    x.writeAttribute(kXlink, QStringLiteral("show"), QStringLiteral("embed"));
    x.writeAttribute(kXlink, QStringLiteral("actuate"), QStringLiteral("onLoad"));
    x.writeEndElement();
}

// Reads the note's RTF into a document of its own and writes that inside the open paragraph. The
// writer's story and list state are switched for the time and restored afterwards.
void Writer::writeNote(QXmlStreamWriter& x, const QTextCharFormat& f)
{
    const bool end = f.boolProperty(rtf::NoteEndProperty);
    QTextDocument content;
    readRtfGroup(m_doc, f.property(rtf::NoteGroupProperty).toByteArray(), content, true);
    x.writeStartElement(kText, QStringLiteral("note"));
    // Footnotes and endnotes share one counter, which also gives the citation its number.
    x.writeAttribute(kText, QStringLiteral("id"), QStringLiteral("ftn%1").arg(++m_notes));
    x.writeAttribute(kText, QStringLiteral("note-class"),
                     end ? QStringLiteral("endnote") : QStringLiteral("footnote"));
    x.writeTextElement(kText, QStringLiteral("note-citation"), QString::number(m_notes));
    x.writeStartElement(kText, QStringLiteral("note-body"));
    const QTextDocument* before = m_story;
    m_story = &content;
    // The note may sit inside an open list item. Were the list state left in place, the first
    // plain paragraph of the note would close elements that lie outside the note.
    const int list = m_list;
    const QList<bool> items = m_items;
    m_list = 0;
    m_items.clear();
    writeFrame(x, content.rootFrame());
    // Lists opened by the note must end before its body does.
    closeLists(x, 0);
    m_list = list;
    m_items = items;
    // Has to happen before content goes out of scope.
    m_story = before;
    x.writeEndElement();
    x.writeEndElement();
}

// Ends the innermost lists until depth are left. With two levels open and depth 1, the inner item
// and list end while the outer item stays open, ready for more content. Depth 0 ends them all.
void Writer::closeLists(QXmlStreamWriter& x, int depth)
{
    while (m_items.size() > depth) {
        if (m_items.last()) x.writeEndElement();  // list-item
        x.writeEndElement();                      // list
        m_items.removeLast();
    }
    // List 0 means that no list is open.
    if (m_items.isEmpty()) m_list = 0;
}

// Writes one block as text:p, first opening or closing list elements as its level asks. A list
// item is left open behind its paragraph, because a deeper list may still have to go inside it;
// the next paragraph or closeLists ends it. The caller must therefore call closeLists before
// ending an element around the paragraphs.
void Writer::writeParagraph(QXmlStreamWriter& x, const QTextBlock& block, bool inFrame)
{
    const QTextBlockFormat bf = block.blockFormat();
    const bool listed = bf.hasProperty(rtf::ListOverrideProperty);
    if (listed) {
        const int list = bf.intProperty(rtf::ListOverrideProperty);
        // The level indexes fixed arrays, so a value out of range is pulled to the nearest end.
        const int level = qBound(0, bf.intProperty(rtf::ListLevelProperty), rtf::kListLevels - 1);
        // A different list cannot continue the open elements, as the outermost one names the
        // list's style.
        if (list != m_list) closeLists(x, 0);
        auto& markers = m_listMarkers[list];
        auto& seen = m_listSeen[list];
        // The first paragraph met at a level supplies the marker from which writeAutomaticStyles
        // shapes that level. The marker is the run of marked fragments at the start of the block,
        // so reading stops at the first unmarked one.
        if (!seen[size_t(level)]) {
            QString marker;
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                if (!it.fragment().charFormat().boolProperty(rtf::ListMarkerProperty)) break;
                marker += it.fragment().text();
            }
            markers[size_t(level)] = marker.trimmed();
            seen[size_t(level)] = true;
        }
        // Coming back from a deeper level, this ends the lists below the wanted one.
        closeLists(x, level + 1);
        // Must follow closeLists, which sets it to 0 when the last list ends.
        m_list = list;
        if (m_items.size() == level + 1 && m_items.last()) x.writeEndElement();  // the item before
        if (m_items.size() == level + 1) m_items.last() = false;
        // Opens the missing levels; a nested list has to stand inside an item. From nothing to the
        // second level this writes list, list-item, list, and the item below follows, leaving
        // m_items as true, true.
        while (m_items.size() < level + 1) {
            if (!m_items.isEmpty() && !m_items.last()) {
                x.writeStartElement(kText, QStringLiteral("list-item"));
                m_items.last() = true;
            }
            x.writeStartElement(kText, QStringLiteral("list"));
            // Just the outermost list names its style; nested ones take it over from there.
            if (m_items.isEmpty())
                x.writeAttribute(kText, QStringLiteral("style-name"),
                                 QStringLiteral("L%1").arg(list));
            m_items.append(false);
        }
        x.writeStartElement(kText, QStringLiteral("list-item"));
        m_items.last() = true;
    } else if (!inFrame) {
        // A plain paragraph ends the open lists, unless the caller says otherwise.
        closeLists(x, 0);
    }
    x.writeStartElement(kText, QStringLiteral("p"));
    x.writeAttribute(kText, QStringLiteral("style-name"), paragraphStyle(block));
    // The target of the link now open, empty if none. Neighboring fragments with the same target
    // thus share one text:a.
    QString href;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment frag = it.fragment();
        const QTextCharFormat f = frag.charFormat();
        // The list style produces the marker again, so writing its text would show it twice.
        if (f.boolProperty(rtf::ListMarkerProperty) && listed) continue;
        const QString link = f.isAnchor() ? f.anchorHref() : QString();
        if (link != href) {
            // The old link ends before the next begins, since links must not nest.
            if (!href.isEmpty()) x.writeEndElement();
            href = link;
            if (!href.isEmpty()) {
                x.writeStartElement(kText, QStringLiteral("a"));
                x.writeAttribute(kXlink, QStringLiteral("type"), QStringLiteral("simple"));
                x.writeAttribute(kXlink, QStringLiteral("href"), href);
            }
        }
        // Bookmarks are points, placed right before the text that carries their names.
        for (const QString& name : f.anchorNames()) {
            x.writeEmptyElement(kText, QStringLiteral("bookmark"));
            x.writeAttribute(kText, QStringLiteral("name"), name);
        }
        // The note takes the place of the fragment's text. This comes before the span is opened,
        // so leaving here leaves nothing to close.
        if (f.hasProperty(rtf::NoteGroupProperty)) {
            writeNote(x, f);
            continue;
        }
        const QString style = textStyle(f);
        if (!style.isEmpty()) {
            x.writeStartElement(kText, QStringLiteral("span"));
            x.writeAttribute(kText, QStringLiteral("style-name"), style);
        }
        if (f.isImageFormat()) {
            // Equal pictures side by side merge into one fragment with one character each, so the
            // length tells how many to write.
            for (int i = 0; i < frag.length(); ++i) writeImage(x, f.toImageFormat());
        } else {
            const QString instruction =
                f.hasProperty(rtf::FieldInstructionProperty)
                    ? fieldInstruction(f.property(rtf::FieldInstructionProperty).toByteArray())
                    : QString();
            // The first word decides, in any case: "page \* MERGEFORMAT" gives PAGE. Page number
            // and page count become live fields; others keep their last result as plain text.
            const QString word = instruction.section(u' ', 0, 0).toUpper();
            const QString element = word == QLatin1String("PAGE") ? QStringLiteral("page-number")
                                    : word == QLatin1String("NUMPAGES")
                                        ? QStringLiteral("page-count")
                                        : QString();
            if (!element.isEmpty()) {
                x.writeStartElement(kText, element);
                if (element == QLatin1String("page-number"))
                    x.writeAttribute(kText, QStringLiteral("select-page"),
                                     QStringLiteral("current"));
                // The text inside the field is the value last known, shown until a reader computes
                // its own.
                writeText(x, frag.text());
                x.writeEndElement();
            } else {
                writeText(x, frag.text());
            }
        }
        // The span was opened inside the link, so it ends first.
        if (!style.isEmpty()) x.writeEndElement();
    }
    if (!href.isEmpty()) x.writeEndElement();
    x.writeEndElement();  // p
}

// Writes the columns, then the grid of rows. OpenDocument wants an element at every grid position,
// so places under a spanning cell get a covered-table-cell. A table inside a cell comes back here
// through the cell's content.
void Writer::writeTable(QXmlStreamWriter& x, QTextTable* table)
{
    closeLists(x, 0);
    // Numbered before the cells are written, so an outer table has a lower number than those
    // inside it.
    const QString name = QStringLiteral("Table%1").arg(++m_tables);
    x.writeStartElement(kTable, QStringLiteral("table"));
    x.writeAttribute(kTable, QStringLiteral("name"), name);
    const QList<QTextLength> constraints = table->format().columnWidthConstraints();
    // The text width of Letter paper with one-inch margins: 12240 - 2880 = 9360 twips, or 6.5 in.
    const double text = rtf::pixelsFromTwips(kLetterWidth - 2 * 1440);
    for (int c = 0; c < table->columns(); ++c) {
        const QTextLength l = constraints.value(c);
        // Fixed widths are pixels already and percentages are shares of the text width: 25 percent
        // of 6.5 in is 1.625 in. A column without a constraint has a variable length and gets an
        // equal share.
        const double px = l.type() == QTextLength::FixedLength        ? l.rawValue()
                          : l.type() == QTextLength::PercentageLength ? text * l.rawValue() / 100
                                                                      : text / table->columns();
        AutoStyle s;
        s.family = QStringLiteral("table-column");
        s.properties.append({QStringLiteral("style:table-column-properties"),
                             {{QStringLiteral("style:column-width"), length(px)}}});
        x.writeEmptyElement(kTable, QStringLiteral("table-column"));
        x.writeAttribute(kTable, QStringLiteral("style-name"), styleName(QStringLiteral("K"), s));
    }
    // The rows that repeat on every page come first, in a group of their own.
    const int headers = qMin(table->format().headerRowCount(), table->rows());
    if (headers > 0) x.writeStartElement(kTable, QStringLiteral("table-header-rows"));
    for (int r = 0; r < table->rows(); ++r) {
        // The header group ends before the first ordinary row. With 2 headers in 5 rows that is at
        // r = 2; when all rows are headers, r never gets there and the test after the loop ends
        // the group.
        if (headers > 0 && r == headers) x.writeEndElement();
        x.writeStartElement(kTable, QStringLiteral("table-row"));
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // For a place under a span, cellAt returns the spanning cell, whose own row or column
            // then differs. With a cell two columns wide at (0, 0), the place (0, 1) reports
            // column 0.
            if (cell.row() != r || cell.column() != c) {
                x.writeEmptyElement(kTable, QStringLiteral("covered-table-cell"));
                continue;
            }
            x.writeStartElement(kTable, QStringLiteral("table-cell"));
            x.writeAttribute(kTable, QStringLiteral("style-name"),
                             cellStyle(cell.format().toTableCellFormat()));
            x.writeAttribute(kOffice, QStringLiteral("value-type"), QStringLiteral("string"));
            if (cell.columnSpan() > 1)
                x.writeAttribute(kTable, QStringLiteral("number-columns-spanned"),
                                 QString::number(cell.columnSpan()));
            if (cell.rowSpan() > 1)
                x.writeAttribute(kTable, QStringLiteral("number-rows-spanned"),
                                 QString::number(cell.rowSpan()));
            for (auto it = cell.begin(); !it.atEnd(); ++it) {
                // A QTextTable is a QTextFrame too, so it has to be asked for first, or it would
                // lose its rows and cells.
                if (auto* inner = qobject_cast<QTextTable*>(it.currentFrame()))
                    writeTable(x, inner);
                else if (QTextFrame* frame = it.currentFrame())
                    writeFrame(x, frame);
                else
                    writeParagraph(x, it.currentBlock(), false);
            }
            // A list still open at the end of the cell must end inside it.
            closeLists(x, 0);
            x.writeEndElement();
        }
        x.writeEndElement();
    }
    if (headers == table->rows() && headers > 0) x.writeEndElement();
    x.writeEndElement();
}

// Writes a frame's content in order. An inner frame leaves no element of its own: its paragraphs
// and tables go straight into the surrounding text.
void Writer::writeFrame(QXmlStreamWriter& x, QTextFrame* frame)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (auto* table = qobject_cast<QTextTable*>(it.currentFrame()))
            writeTable(x, table);
        else if (QTextFrame* inner = it.currentFrame())
            writeFrame(x, inner);
        else
            writeParagraph(x, it.currentBlock(), false);
    }
}

// Writes what has been gathered so far, so it must run after the content that needs the styles. It
// is used for both styles.xml and content.xml, because automatic styles count only within their
// own part.
void Writer::writeAutomaticStyles(QXmlStreamWriter& x)
{
    for (const auto& [name, s] : std::as_const(m_styles)) {
        x.writeStartElement(kStyle, QStringLiteral("style"));
        x.writeAttribute(kStyle, QStringLiteral("name"), name);
        x.writeAttribute(kStyle, QStringLiteral("family"), s.family);
        if (!s.parent.isEmpty())
            x.writeAttribute(kStyle, QStringLiteral("parent-style-name"), s.parent);
        if (!s.master.isEmpty())
            x.writeAttribute(kStyle, QStringLiteral("master-page-name"), s.master);
        for (qsizetype i = 0; i < s.properties.size(); ++i) {
            const auto& [element, attributes] = s.properties[i];
            // Not an element of its own; it was written with the entry before it.
            if (element == QLatin1String("tabs")) continue;
            const QString local = element.section(u':', 1);
            x.writeStartElement(kStyle, local);
            for (const auto& [attribute, value] : attributes) {
                const QString prefix = attribute.section(u':', 0, 0);
                // Knows two prefixes: what is not "fo" goes into the style namespace. An attribute
                // from a third namespace would need a case here.
                const QString ns = prefix == QLatin1String("fo") ? kFo : kStyle;
                x.writeAttribute(ns, attribute.section(u':', 1), value);
            }
            // Tab stops are a child of the paragraph properties, so they go in before that element
            // ends.
            if (i + 1 < s.properties.size() && s.properties[i + 1].first == QLatin1String("tabs")) {
                x.writeStartElement(kStyle, QStringLiteral("tab-stops"));
                for (const auto& [unused, stop] : s.properties[i + 1].second) {
                    x.writeEmptyElement(kStyle, QStringLiteral("tab-stop"));
                    // Splits the string packed by paragraphStyle: position, type, leader.
                    x.writeAttribute(kStyle, QStringLiteral("position"), stop.section(u' ', 0, 0));
                    x.writeAttribute(kStyle, QStringLiteral("type"), stop.section(u' ', 1, 1));
                    writeLeader(x, stop.section(u' ', 2, 2).toInt());
                }
                x.writeEndElement();
            }
            x.writeEndElement();
        }
        x.writeEndElement();
    }
    // Lists of this document: each level numbered or bulleted as its first marker shows.
    for (auto it = m_listMarkers.cbegin(); it != m_listMarkers.cend(); ++it) {
        x.writeStartElement(kText, QStringLiteral("list-style"));
        // The same name writeParagraph gives to the outermost list.
        x.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("L%1").arg(it.key()));
        for (int l = 0; l < rtf::kListLevels; ++l) {
            // Each level is written, also those the document never used; their marker is empty.
            const MarkerShape shape = shapeOf((*it)[size_t(l)]);
            x.writeStartElement(kText, shape.bullet ? QStringLiteral("list-level-style-bullet")
                                                    : QStringLiteral("list-level-style-number"));
            x.writeAttribute(kText, QStringLiteral("level"), QString::number(l + 1));
            // An empty number format gives a level without a number.
            if (shape.none) {
                x.writeAttribute(kStyle, QStringLiteral("num-format"), QString());
            } else if (shape.bullet) {
                // The attribute holds a single character, so just the first one is taken.
                x.writeAttribute(kText, QStringLiteral("bullet-char"), shape.prefix.left(1));
            } else {
                static const QHash<QString, QString> formats = {
                    {QStringLiteral("decimal"), QStringLiteral("1")},
                    {QStringLiteral("lowerLetter"), QStringLiteral("a")},
                    {QStringLiteral("upperLetter"), QStringLiteral("A")},
                    {QStringLiteral("lowerRoman"), QStringLiteral("i")},
                    {QStringLiteral("upperRoman"), QStringLiteral("I")}};
                if (!shape.prefix.isEmpty())
                    x.writeAttribute(kStyle, QStringLiteral("num-prefix"), shape.prefix);
                if (!shape.suffix.isEmpty())
                    x.writeAttribute(kStyle, QStringLiteral("num-suffix"), shape.suffix);
                // A format missing from the table gives an empty value, and so a level without a
                // number.
                x.writeAttribute(kStyle, QStringLiteral("num-format"), formats.value(shape.format));
                x.writeAttribute(kText, QStringLiteral("start-value"),
                                 QString::number(shape.start));
                // Shows the numbers of the levels above as well, as in 2.1; one level is the
                // default.
                if (shape.levels > 1)
                    x.writeAttribute(kText, QStringLiteral("display-levels"),
                                     QString::number(shape.levels));
            }
            x.writeStartElement(kStyle, QStringLiteral("list-level-properties"));
            x.writeAttribute(kText, QStringLiteral("list-level-position-and-space-mode"),
                             QStringLiteral("label-alignment"));
            x.writeEmptyElement(kStyle, QStringLiteral("list-level-label-alignment"));
            x.writeAttribute(kText, QStringLiteral("label-followed-by"), QStringLiteral("listtab"));
            // A hanging indent: each level moves 18 points further in and its label hangs 18
            // points back. The first level has a margin of 18.00pt, the third one of 54.00pt.
            x.writeAttribute(kFo, QStringLiteral("text-indent"), points(-360));
            x.writeAttribute(kFo, QStringLiteral("margin-left"), points(360.0 * (l + 1)));
            x.writeEndElement();
            x.writeEndElement();
        }
        x.writeEndElement();
    }
}

// Styles for a document that kept none: its font, its pages and its headers and footers.
QByteArray Writer::styles()
{
    // In the finished part the automatic styles stand before the master pages, yet the master
    // pages make some of them. So the master pages go into a buffer first and are pasted in at the
    // end.
    QByteArray out;
    QXmlStreamWriter x(&out);
    x.writeStartDocument(QStringLiteral("1.0"), true);
    declare(x);
    x.writeStartElement(kOffice, QStringLiteral("document-styles"));
    x.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.3"));
    x.writeStartElement(kOffice, QStringLiteral("styles"));
    x.writeStartElement(kStyle, QStringLiteral("default-style"));
    x.writeAttribute(kStyle, QStringLiteral("family"), QStringLiteral("paragraph"));
    x.writeEmptyElement(kStyle, QStringLiteral("text-properties"));
    const QFont font = m_doc.defaultFont();
    x.writeAttribute(kFo, QStringLiteral("font-family"), font.family());
    // A default font sized in pixels has no point size; 12 pt is used then.
    x.writeAttribute(kFo, QStringLiteral("font-size"),
                     QString::number(font.pointSizeF() > 0 ? font.pointSizeF() : 12) +
                         QStringLiteral("pt"));
    x.writeEndElement();
    x.writeEndElement();  // styles
    // One page layout and master page per section.
    int sections = 1;
    // Page size by section index. If several blocks name the same section, the last one decides.
    QHash<int, QSizeF> papers;
    for (QTextBlock b = m_doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        if (!f.hasProperty(rtf::SectionIndexProperty)) continue;
        const int i = f.intProperty(rtf::SectionIndexProperty);
        sections = qMax(sections, i + 1);
        papers.insert(i, f.property(rtf::SectionPageSizeProperty).toSizeF());
    }
    // The indexes come from the document; the limit bounds the pages made when one is huge.
    sections = qMin(sections, 1024);
    // The master pages first: their headers and footers make automatic styles too.
    QByteArray masters;
    {
        QXmlStreamWriter m(&masters);
        declare(m);
        m.writeStartElement(kOffice, QStringLiteral("master-styles"));
        for (int i = 0; i < sections; ++i) {
            m.writeStartElement(kStyle, QStringLiteral("master-page"));
            m.writeAttribute(kStyle, QStringLiteral("name"),
                             i == 0 ? QStringLiteral("Standard")
                                    : QStringLiteral("Section%1").arg(i));
            m.writeAttribute(kStyle, QStringLiteral("page-layout-name"),
                             QStringLiteral("pm%1").arg(i));
            // A section without a header of its own keeps the one before, as in the model.
            for (const char* kind :
                 {"header", "footer", "headerl", "footerl", "headerf", "footerf"}) {
                // Takes the part of this kind from the latest section not after i; among equals
                // the later entry wins. With headers in sections 0 and 2, section 1 shows that of
                // 0 and section 3 that of 2.
                const rtf::PagePart* found = nullptr;
                for (const rtf::PagePart& part : std::as_const(m_extras.pageParts))
                    if (part.kind == kind && part.section <= i &&
                        (!found || part.section >= found->section))
                        found = &part;
                if (!found) continue;
                // The last letter picks the page: "headerf" becomes header-first, "headerl"
                // header-left, and a plain "header" gets no ending.
                const QByteArray k(kind);
                const QString element =
                    QString::fromLatin1(k.startsWith("header") ? "header" : "footer") +
                    (k.endsWith('f')   ? QStringLiteral("-first")
                     : k.endsWith('l') ? QStringLiteral("-left")
                                       : QString());
                QTextDocument content;
                // Read anew for each master page that shows it, inherited ones included.
                readRtfGroup(m_doc, found->group, content);
                const QTextDocument* before = m_story;
                // Image lookups go to this content first, and its paragraphs name no page style.
                m_story = &content;
                m.writeStartElement(kStyle, element);
                writeFrame(m, content.rootFrame());
                // Lists of the header or footer end before its element does.
                closeLists(m, 0);
                m.writeEndElement();
                m_story = before;
            }
            m.writeEndElement();
        }
        m.writeEndElement();
    }
    x.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    QSizeF paper = rtf::documentPageSize(m_doc);
    if (paper.isEmpty()) paper = QSizeF(kLetterWidth, kLetterHeight);
    for (int i = 0; i < sections; ++i) {
        // A section without a usable size of its own takes the document's.
        QSizeF own = papers.value(i);
        if (own.isEmpty()) own = paper;
        x.writeStartElement(kStyle, QStringLiteral("page-layout"));
        x.writeAttribute(kStyle, QStringLiteral("name"), QStringLiteral("pm%1").arg(i));
        x.writeEmptyElement(kStyle, QStringLiteral("page-layout-properties"));
        // Sizes are in twips here, not pixels, so they skip length(): 12240 becomes "612.00pt".
        x.writeAttribute(kFo, QStringLiteral("page-width"), points(own.width()));
        x.writeAttribute(kFo, QStringLiteral("page-height"), points(own.height()));
        x.writeAttribute(kStyle, QStringLiteral("print-orientation"),
                         own.width() > own.height() ? QStringLiteral("landscape")
                                                    : QStringLiteral("portrait"));
        // The same one-inch margins that writeTable subtracts for its text width.
        for (const char* side : {"margin-top", "margin-bottom", "margin-left", "margin-right"})
            x.writeAttribute(kFo, QLatin1String(side), QStringLiteral("1in"));
        x.writeEndElement();
    }
    writeAutomaticStyles(x);
    x.writeEndElement();  // automatic-styles
    x.writeStartElement(kOffice, QStringLiteral("master-styles"));
    x.writeCharacters(QString());  // an element with an end tag, which the fragment replaces
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    // The fragment goes in as written, its start tag without the declarations the root has.
    out.replace("<office:master-styles></office:master-styles>",
                "<office:master-styles>" + masters.mid(masters.indexOf('>') + 1));
    return out;
}

// The order matters: the body first, then the styles part, then content.xml with the automatic
// styles both have gathered, and the manifest last, when the pictures are known.
bool Writer::run(QByteArray* out, QString* error)
{
    // In content.xml the automatic styles stand before the body, but they are known only after the
    // body was written; hence the separate buffer.
    QByteArray body;
    {
        QXmlStreamWriter x(&body);
        declare(x);
        x.writeStartElement(kOffice, QStringLiteral("text"));
        writeFrame(x, m_doc.rootFrame());
        closeLists(x, 0);
        x.writeEndElement();
    }
    // Headers and footers use automatic styles too: made before the content's are written.
    const QByteArray stylesPart = m_keptStyles.isEmpty() ? styles() : m_keptStyles;
    QByteArray content;
    QXmlStreamWriter x(&content);
    x.writeStartDocument(QStringLiteral("1.0"), true);
    declare(x);
    x.writeStartElement(kOffice, QStringLiteral("document-content"));
    x.writeAttribute(kOffice, QStringLiteral("version"), QStringLiteral("1.3"));
    x.writeStartElement(kOffice, QStringLiteral("automatic-styles"));
    writeAutomaticStyles(x);
    x.writeEndElement();
    x.writeStartElement(kOffice, QStringLiteral("body"));
    // Writing empty text closes the start tag, so the element comes out as a start and an end tag
    // and not as one empty tag. The replacement below looks for exactly that text.
    x.writeCharacters(QString());
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    // The body goes in as written, its start tag without the declarations the root has.
    content.replace("<office:body></office:body>", "<office:body><office:text>" +
                                                       body.mid(body.indexOf('>') + 1) +
                                                       "</office:body>");

    QByteArray manifest;
    {
        QXmlStreamWriter m(&manifest);
        m.writeStartDocument(QStringLiteral("1.0"), true);
        m.writeNamespace(kManifest, QStringLiteral("manifest"));
        m.writeStartElement(kManifest, QStringLiteral("manifest"));
        m.writeAttribute(kManifest, QStringLiteral("version"), QStringLiteral("1.3"));
        auto entry = [&](const QString& path, const QString& type) {
            m.writeEmptyElement(kManifest, QStringLiteral("file-entry"));
            m.writeAttribute(kManifest, QStringLiteral("full-path"), path);
            m.writeAttribute(kManifest, QStringLiteral("media-type"), type);
        };
        // The path "/" stands for the package itself and carries the document's type.
        entry(QStringLiteral("/"), QStringLiteral("application/vnd.oasis.opendocument.text"));
        entry(QStringLiteral("content.xml"), QStringLiteral("text/xml"));
        entry(QStringLiteral("styles.xml"), QStringLiteral("text/xml"));
        // Every picture needs its entry; metafiles go under the general binary type.
        for (const auto& [name, bytes] : std::as_const(m_parts))
            entry(name, name.endsWith(QLatin1String(".png")) ? QStringLiteral("image/png")
                        : name.endsWith(QLatin1String(".jpg"))
                            ? QStringLiteral("image/jpeg")
                            : QStringLiteral("application/octet-stream"));
        m.writeEndElement();
        m.writeEndDocument();
    }
    // OpenDocument wants mimetype first in the package and uncompressed, so it leads the list and
    // is named again in the call to writePackage.
    Parts all = {{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text"},
                 {QStringLiteral("content.xml"), content},
                 {QStringLiteral("styles.xml"), stylesPart},
                 {QStringLiteral("META-INF/manifest.xml"), manifest}};
    all += m_parts;
    return writePackage(all, out, error, {QStringLiteral("mimetype")});
}
}  // namespace

// Makes a new Writer for each call, since the numbers and styles it gathers belong to one
// document. Success or failure is that of writing the package.
bool writeOdt(const QTextDocument& doc, QByteArray* out, QString* error)
{
    Writer writer(doc);
    return writer.run(out, error);
}

}  // namespace office

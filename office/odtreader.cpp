// The ODT reader: an OpenDocument text's content, styles, lists, notes, pictures, headers and
// footers into the document model.
#include <memory>

#include <QBuffer>
#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextTable>

#include "office/common.h"
#include "office/office.h"
#include "office/package.h"
#include "office/xml.h"
#include "rtf/extras.h"
#include "rtf/language.h"
#include "rtf/lengths.h"
#include "rtf/limits.h"
#include "rtf/lists.h"
#include "rtf/page.h"
#include "rtf/picture.h"
#include "rtf/raised.h"
#include "rtf/rtf.h"

namespace office {
namespace {
QString tr(const char* text) { return QCoreApplication::translate("office", text); }

// A length of the file ("2.5cm", "0.5in", "12pt") in twips; 0 when it is none.
double twipsOf(QStringView length, bool* ok = nullptr)
{
    // A twip is 1/1440 inch, so "2.5cm" gives 2.5 * 1440 / 2.54, about 1417.3 twips, and "12pt"
    // gives 240. A px counts as 1/96 inch, hence 15.
    static const QList<QPair<QString, double>> units = {
        {QStringLiteral("cm"), 1440 / 2.54}, {QStringLiteral("mm"), 144 / 2.54},
        {QStringLiteral("in"), 1440},        {QStringLiteral("pt"), 20},
        {QStringLiteral("pc"), 240},         {QStringLiteral("px"), 15},
    };
    // No unit here is the tail of another, so their order does not matter. A bare number, a
    // percentage or a word such as "normal" matches none and gives 0 with ok false, which lets a
    // caller tell it from a real "0cm".
    for (const auto& [unit, scale] : units) {
        if (!length.endsWith(unit)) continue;
        bool good = false;
        const double v = length.chopped(unit.size()).toDouble(&good);
        if (ok) *ok = good;
        return good ? qBound(-double(rtf::limits::kMaxTwips), v * scale,
                             double(rtf::limits::kMaxTwips))
                    : 0;
    }
    if (ok) *ok = false;
    return 0;
}

// One style as the file gives it: the formats hold just the properties it sets, so that merging it
// over another leaves the rest alone. Context::style() passes chr, block, listStyle and hasIndent
// down from a parent; cell, columnWidth and masterPage stay the style's own.
struct Style {
    QString parent;
    QString family;
    QString listStyle;
    QString masterPage;
    QTextCharFormat chr;
    QTextBlockFormat block;
    QTextTableCellFormat cell;
    double columnWidth = 0;  // twips, of a column style
    // Set as soon as a left margin or first-line indent is given, even one of 0cm; it keeps a list
    // level's indent from replacing the style's in readParagraph().
    bool hasIndent = false;
    bool automatic = false;  // of office:automatic-styles: a paragraph's own look, no name to keep
};

struct ListStyle {
    rtf::ListDefinition levels;
    std::array<QString, rtf::kListLevels> families{};  // the bullet's font
};

// The size stays unset unless both sides are above zero, and readOdt() then sets no page size from
// it.
struct PageLayout {
    QSizeF paper;  // twips
};

struct MasterPage {
    QString layout;
    // The second of each pair is a character offset into styles.xml, written as decimal text.
    // readOdt() uses it to find the header or footer again.
    QList<QPair<QByteArray, QByteArray>> parts;  // kind, the part's XML as read
};

// The state of one read, shared by the StoryReader of the body and those of notes, text boxes,
// headers and footers. That is why paragraph, field and note counts, the picture budget and the
// list numbering run on from one story to the next. The style tables must be filled by
// readStyles() before a story is read.
struct Context {
    Package package;
    QTextDocument* doc = nullptr;
    QHash<QString, Style> styles;         // by family + name
    QHash<QString, QString> fonts;        // font face: its family
    QMap<int, rtf::KeptFont> groupFonts;  // the fonts of notes', headers' and footers' groups
    QHash<QString, ListStyle> listStyles;
    // Ids start at 1, since value() gives 0 for a name that is not there and 0 is taken as "no
    // such list".
    QHash<QString, int> listIds;
    QHash<QString, PageLayout> layouts;
    QHash<QString, MasterPage> masters;
    rtf::ListNumbering lists;
    // The last number given to a running list; a list whose instance is 0 has none yet.
    int instances = 0;
    QHash<QString, int> lastInstance;  // list style: its last list's instance, to continue it
    QHash<QString, QTextImageFormat> pictures;
    // Pixels that may still be decoded, for the pictures of the whole document together.
    qint64 budget = rtf::limits::kMaxDecodedPixels;
    int notes = 0, fields = 0, paragraphs = 0;
    QStringList warnings;
    // Once set, readBlockContent() skips what follows and readOdt() fails with this text. The
    // first reason is kept.
    QString error;
    // Styles with their parents merged in, filled by style() as they are asked for. readOdt()
    // changes the default paragraph's entry here and leaves the one in `styles` as read.
    QHash<QString, Style> resolved;

    void warn(const QString& w)
    {
        if (!warnings.contains(w)) warnings.append(w);
    }
    const Style* style(const QString& family, const QString& name, int depth = 0);
};

// Gives the style with its parents' properties beneath its own, or null when the name is unknown.
// The pointer leads into `resolved`, whose entries may move when another style is added, so use it
// up before asking for a style that may not be there yet.
const Style* Context::style(const QString& family, const QString& name, int depth)
{
    const QString key = family + u'/' + name;
    if (auto it = resolved.constFind(key); it != resolved.constEnd()) return &*it;
    auto own = styles.constFind(key);
    if (own == styles.constEnd()) return nullptr;
    Style s = *own;
    // A style that names itself as parent is caught by the name. A longer ring, such as A to B to
    // A, is not in the cache until it returns, so the depth is what ends it.
    if (!s.parent.isEmpty() && s.parent != name && depth < limits::kMaxStyleChain) {
        if (const Style* base = style(family, s.parent, depth + 1)) {
            // The parent's format comes first and the style's own is merged over it: a bold 12pt
            // parent and a child that sets just 14pt give bold 14pt.
            QTextCharFormat chr = base->chr;
            chr.merge(s.chr);
            s.chr = chr;
            QTextBlockFormat block = base->block;
            block.merge(s.block);
            s.block = block;
            if (s.listStyle.isEmpty()) s.listStyle = base->listStyle;
            s.hasIndent = s.hasIndent || base->hasIndent;
        }
    }
    return &*resolved.insert(key, s);
}

// Takes "#rrggbb" and the like. Words such as "transparent" give an invalid color, and the callers
// then leave the property unset.
QColor colorOf(const QString& value)
{
    if (!value.startsWith(u'#')) return {};
    const QColor c(value);
    return c.isValid() ? c : QColor();
}

// Sets a property only where the attribute is there, so an absent one still comes from the parent
// style when Context::style() merges. An explicit "normal" or "none" is set as a value of its own,
// and so undoes a parent's bold or underline.
void readTextProperties(const XmlReader& xml, Context& c, QTextCharFormat& f)
{
    const QString weight = xml.attr(u"font-weight");
    if (!weight.isEmpty())
        f.setFontWeight(weight == QLatin1String("bold") || weight.toInt() >= 600 ? QFont::Bold
                                                                                 : QFont::Normal);
    const QString style = xml.attr(u"font-style");
    if (!style.isEmpty())
        f.setFontItalic(style == QLatin1String("italic") || style == QLatin1String("oblique"));
    const QString underline = xml.qattr(u"style:text-underline-style");
    if (!underline.isEmpty()) f.setFontUnderline(underline != QLatin1String("none"));
    const QString display = xml.qattr(u"text:display");
    if (display == QLatin1String("none"))
        f.setProperty(HiddenProperty, true);
    else if (!display.isEmpty())
        f.clearProperty(HiddenProperty);
    const QString strike = xml.qattr(u"style:text-line-through-style");
    if (!strike.isEmpty()) f.setFontStrikeOut(strike != QLatin1String("none"));
    if (const QColor color = colorOf(xml.qattr(u"fo:color")); color.isValid())
        f.setForeground(color);
    if (const QColor back = colorOf(xml.qattr(u"fo:background-color")); back.isValid())
        f.setBackground(back);
    // The size goes through twips, 20 to the point: "12pt" is 240, then 12.0. A size in percent is
    // not a length, so it leaves ok false and the size unset.
    bool ok = false;
    const double size = twipsOf(xml.qattr(u"fo:font-size"), &ok) / 20.0;
    if (ok && size > 0) f.setFontPointSize(qBound(1.0, size, 1638.0));
    QString family = xml.qattr(u"fo:font-family");
    // The name is looked up among the font faces met so far, so a face has to be declared ahead of
    // the styles that use it. An unknown name leaves the family unset.
    if (family.isEmpty()) family = c.fonts.value(xml.qattr(u"style:font-name"));
    family.remove(u'\'');
    if (!family.isEmpty()) f.setFontFamilies({family.left(rtf::limits::kMaxFontNameLength)});
    const QString position = xml.qattr(u"style:text-position");
    const QStringList shift = position.split(u' ', Qt::SkipEmptyParts);
    if (shift.size() == 2 && shift[1] == QLatin1String("100%") && shift[0].endsWith(u'%')) {
        // Raised or lowered at its own size: by a share of that size.
        const double share = shift[0].chopped(1).toDouble();
        // Dividing by 50 and not 100 turns a percentage of the size into half points: 33% of 12pt
        // is 33 * 12 / 50 = 7.92, rounded to 8, which is 4pt.
        const double points = f.font().pointSizeF();
        if (points > 0) rtf::setRaise(f, qRound(share * points / 50), QFont());
    } else if (position.startsWith(QLatin1String("super")) ||
               (!position.isEmpty() && position.at(0).isDigit() && position.toDouble() != 0 &&
                !position.startsWith(u'0')))
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (position.startsWith(QLatin1String("sub")) || position.startsWith(u'-'))
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    if (const QString scale = xml.qattr(u"style:text-scale"); scale.endsWith(u'%'))
        if (const int percent = rtf::readScale(true, scale.chopped(1).toInt()); percent != 100)
            f.setFontStretch(percent);
    // A spacing of "normal" is no length, so it sets nothing.
    if (const QString spacing = xml.qattr(u"fo:letter-spacing"); !spacing.isEmpty()) {
        const double twips = twipsOf(spacing, &ok);
        if (ok) rtf::setLetterSpacingTwips(f, rtf::readSpacing(false, qRound(twips)));
    }
    if (xml.qattr(u"fo:font-variant") == QLatin1String("small-caps"))
        f.setFontCapitalization(QFont::SmallCaps);
    if (xml.qattr(u"fo:text-transform") == QLatin1String("uppercase"))
        f.setFontCapitalization(QFont::AllUppercase);
    // What spelling checks the text in; "zxx" is no language at all.
    const QString language = xml.qattr(u"fo:language");
    if (language == QLatin1String("zxx"))
        f.setProperty(rtf::NoProofProperty, true);
    else if (const int id = rtf::languageId(language + u'_' + xml.qattr(u"fo:country")); id > 0)
        f.setProperty(rtf::LanguageProperty, id);
}

// A style:tab-stop's leader, as rtf::TabLeadersProperty numbers it: by its text, else by the
// style of its line.
int leaderOf(const XmlReader& xml)
{
    // The leader's text decides first; the line style counts only when there is no text. A "_" or
    // a solid line gives 3, or 4 when its width is bold, and an unlisted text such as "*" gives 0,
    // no leader.
    const QString text = xml.qattr(u"style:leader-text");
    const QString style = xml.qattr(u"style:leader-style");
    if (text == u".") return 1;
    if (text == u"-") return 2;
    if (text == u"=") return 5;
    if (text == u"_" || (text.isEmpty() && style == QLatin1String("solid")))
        return xml.qattr(u"style:leader-width") == QLatin1String("bold") ? 4 : 3;
    if (text.isEmpty() && style == QLatin1String("dotted")) return 1;
    if (text.isEmpty() && style == QLatin1String("dash")) return 2;
    return 0;
}

// Reads the attributes and then the children up to the end of the element, so the caller must not
// skip the element again.
void readParagraphProperties(XmlReader& xml, Style& s)
{
    QTextBlockFormat& f = s.block;
    const QString align = xml.qattr(u"fo:text-align");
    // An alignment that is not listed, "start" included, becomes left; with no attribute at all
    // the parent's stays.
    if (!align.isEmpty())
        f.setAlignment(align == QLatin1String("center") ? Qt::AlignHCenter
                       : align == QLatin1String("end") || align == QLatin1String("right")
                           ? Qt::AlignRight
                       : align == QLatin1String("justify") ? Qt::AlignJustify
                                                           : Qt::AlignLeft);
    bool ok = false;
    double v = twipsOf(xml.qattr(u"fo:margin-left"), &ok);
    if (ok) f.setLeftMargin(rtf::pixelsFromTwips(v)), s.hasIndent = true;
    if (v = twipsOf(xml.qattr(u"fo:margin-right"), &ok); ok)
        f.setRightMargin(rtf::pixelsFromTwips(v));
    if (v = twipsOf(xml.qattr(u"fo:text-indent"), &ok); ok)
        f.setTextIndent(rtf::pixelsFromTwips(v)), s.hasIndent = true;
    if (v = twipsOf(xml.qattr(u"fo:margin-top"), &ok); ok) f.setTopMargin(rtf::pixelsFromTwips(v));
    if (v = twipsOf(xml.qattr(u"fo:margin-bottom"), &ok); ok)
        f.setBottomMargin(rtf::pixelsFromTwips(v));
    const QString height = xml.qattr(u"fo:line-height");
    // A percentage is kept between 10 and 1000. Other values must be lengths above zero, so
    // "normal" leaves the height unset.
    if (height.endsWith(u'%')) {
        const double percent = height.chopped(1).toDouble();
        if (percent > 0)
            f.setLineHeight(qBound(10.0, percent, 1000.0), QTextBlockFormat::ProportionalHeight);
    } else if (v = twipsOf(height, &ok); ok && v > 0) {
        f.setLineHeight(rtf::pixelsFromTwips(v), QTextBlockFormat::FixedHeight);
    }
    // Read after fo:line-height, so a minimum height replaces a fixed or proportional one when
    // both are given.
    if (v = twipsOf(xml.qattr(u"style:line-height-at-least"), &ok); ok && v > 0)
        f.setLineHeight(rtf::pixelsFromTwips(v), QTextBlockFormat::MinimumHeight);
    if (xml.qattr(u"fo:break-before") == QLatin1String("page"))
        f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    if (const QColor back = colorOf(xml.qattr(u"fo:background-color")); back.isValid())
        f.setBackground(back);
    if (xml.qattr(u"style:writing-mode").startsWith(QLatin1String("rl")))
        f.setLayoutDirection(Qt::RightToLeft);
    // Tab stops, measured from the paragraph's indent.
    const int depth = xml.depth();
    QList<QTextOption::Tab> tabs;
    QList<int> leaders;
    while (xml.child(depth)) {
        if (xml.name() == u"tab-stops") {
            const int d = xml.depth();
            while (xml.child(d)) {
                if (xml.name() == u"tab-stop" && tabs.size() < rtf::limits::kMaxTabStops) {
                    QTextOption::Tab t;
                    t.position = rtf::pixelsFromTwips(twipsOf(xml.qattr(u"style:position")));
                    const QString type = xml.qattr(u"style:type");
                    t.type = type == QLatin1String("right")    ? QTextOption::RightTab
                             : type == QLatin1String("center") ? QTextOption::CenterTab
                             : type == QLatin1String("char")   ? QTextOption::DelimiterTab
                                                               : QTextOption::LeftTab;
                    if (t.type == QTextOption::DelimiterTab) t.delimiter = u'.';
                    // The two lists grow together: leaders[i] belongs to tabs[i]. Stops past
                    // kMaxTabStops go into neither.
                    tabs.append(t);
                    leaders.append(leaderOf(xml));
                }
                xml.skip();
            }
            continue;
        }
        xml.skip();
    }
    if (!tabs.isEmpty()) f.setTabPositions(tabs);
    // The property is set only when some stop has a leader, and then holds zeros for the stops
    // without one.
    if (std::any_of(leaders.begin(), leaders.end(), [](int l) { return l != 0; }))
        f.setProperty(rtf::TabLeadersProperty, QVariant::fromValue(leaders));
}

void readCellProperties(const XmlReader& xml, QTextTableCellFormat& f)
{
    if (const QColor back = colorOf(xml.qattr(u"fo:background-color")); back.isValid())
        f.setBackground(back);
    const QString align = xml.qattr(u"style:vertical-align");
    if (align == QLatin1String("middle")) f.setVerticalAlignment(QTextCharFormat::AlignMiddle);
    if (align == QLatin1String("bottom")) f.setVerticalAlignment(QTextCharFormat::AlignBottom);
    // fo:padding gives every side, fo:padding-left one.
    const QString all = xml.qattr(u"fo:padding");
    // The side's own attribute wins over fo:padding. When neither is a length the side stays
    // unset; otherwise it is kept between 0 and 1440 twips, one inch.
    auto padding = [&](QStringView name, void (QTextTableCellFormat::*set)(qreal)) {
        QString value = xml.qattr(name);
        if (value.isEmpty()) value = all;
        bool ok = false;
        const double twips = twipsOf(value, &ok);
        if (ok) (f.*set)(rtf::pixelsFromTwips(qBound(0.0, twips, 1440.0)));
    };
    padding(u"fo:padding-top", &QTextTableCellFormat::setTopPadding);
    padding(u"fo:padding-left", &QTextTableCellFormat::setLeftPadding);
    padding(u"fo:padding-bottom", &QTextTableCellFormat::setBottomPadding);
    padding(u"fo:padding-right", &QTextTableCellFormat::setRightPadding);
    // "0.5pt solid #000000"; fo:border gives every side.
    auto side = [&](QStringView name, int which) {
        // A side's own value wins over fo:border, so "none" on one side takes it out of a border
        // given for the whole cell.
        QString value = xml.qattr(name);
        if (value.isEmpty()) value = xml.qattr(u"fo:border");
        if (value.isEmpty() || value == QLatin1String("none")) return;
        const QStringList parts = value.split(u' ', Qt::SkipEmptyParts);
        double width = 0;
        QColor color = Qt::black;
        // The words are told apart by their form and not their place: a length is the width, a "#"
        // word the color. The line style matches neither and is passed over, so every border is
        // drawn solid, and black when no color is given.
        for (const QString& p : parts) {
            bool ok = false;
            if (const double t = twipsOf(p, &ok); ok) width = t;
            if (const QColor c = colorOf(p); c.isValid()) color = c;
        }
        if (width <= 0) return;
        // Thin lines are brought up to one pixel; a width of zero has already left above.
        const double px = qMax(1.0, rtf::pixelsFromTwips(width));
        const auto solid = QTextFrameFormat::BorderStyle_Solid;
        switch (which) {
        case 0:
            f.setTopBorder(px);
            f.setTopBorderStyle(solid);
            f.setTopBorderBrush(color);
            break;
        case 1:
            f.setLeftBorder(px);
            f.setLeftBorderStyle(solid);
            f.setLeftBorderBrush(color);
            break;
        case 2:
            f.setBottomBorder(px);
            f.setBottomBorderStyle(solid);
            f.setBottomBorderBrush(color);
            break;
        default:
            f.setRightBorder(px);
            f.setRightBorderStyle(solid);
            f.setRightBorderBrush(color);
            break;
        }
    };
    side(u"fo:border-top", 0);
    side(u"fo:border-left", 1);
    side(u"fo:border-bottom", 2);
    side(u"fo:border-right", 3);
}

// Symbol fonts keep their signs in the private range U+F000 to U+F0FF, which other fonts have no
// glyphs for. Such a sign becomes a plain bullet, U+2022.
QString symbolText(QString text)
{
    for (QChar& ch : text)
        if (ch.unicode() >= 0xF000 && ch.unicode() <= 0xF0FF) ch = QChar(0x2022);
    return text;
}

void readListStyle(XmlReader& xml, Context& c, const QString& name)
{
    ListStyle list;
    const int depth = xml.depth();
    while (xml.child(depth)) {
        const auto n = xml.name();
        const bool number = n == u"list-level-style-number";
        const bool bullet = n == u"list-level-style-bullet";
        // The file counts levels from 1, the array from 0. A missing level reads as 0 and becomes
        // -1, so it is skipped along with kinds of level other than number and bullet.
        const int l = xml.qattr(u"text:level").toInt() - 1;
        if ((!number && !bullet) || l < 0 || l >= rtf::kListLevels) {
            xml.skip();
            continue;
        }
        rtf::ListLevel& level = list.levels.levels[size_t(l)];
        if (bullet) {
            level.format = int(rtf::NumberFormat::Bullet);
            level.text = symbolText(xml.qattr(u"text:bullet-char").left(1));
            if (level.text.isEmpty()) level.text = QStringLiteral("\u2022");
        } else {
            const QString format = xml.qattr(u"style:num-format");
            level.format = format == QLatin1String("i")   ? int(rtf::NumberFormat::LowerRoman)
                           : format == QLatin1String("I") ? int(rtf::NumberFormat::UpperRoman)
                           : format == QLatin1String("a") ? int(rtf::NumberFormat::LowerLetter)
                           : format == QLatin1String("A") ? int(rtf::NumberFormat::UpperLetter)
                           : format.isEmpty()             ? int(rtf::NumberFormat::None)
                                                          : int(rtf::NumberFormat::Decimal);
            bool ok = false;
            // A missing start value means 1, while a given 0 is kept as 0.
            const int start = xml.qattr(u"text:start-value").toInt(&ok);
            level.startAt = ok ? qBound(0, start, 32767) : 1;
            // How many levels the number shows, at least its own and at most those down to it. The
            // text holds the index of a level as a character where that level's number goes. At
            // the third level (l = 2) with two levels shown and the suffix ")", k runs from 1 to 2
            // and gives character 1, ".", character 2, ")".
            const int shown = qBound(1, xml.qattr(u"text:display-levels").toInt(), l + 1);
            QString text = xml.qattr(u"style:num-prefix");
            for (int k = l - shown + 1; k <= l; ++k) {
                text += QChar(k);
                if (k < l) text += u'.';
            }
            level.text = format.isEmpty() ? QString() : text + xml.qattr(u"style:num-suffix");
        }
        // Goes through the descendants with step() and not child(), because the label alignment
        // lies inside list-level-properties. That also means the outer element is read first, and
        // a margin in the inner one replaces its indents.
        const int d = xml.depth();
        while (!xml.atEnd() && xml.depth() >= d) {
            if (xml.step() != QXmlStreamReader::StartElement) continue;
            if (xml.name() == u"list-level-label-alignment") {
                bool ok = false;
                const double left = twipsOf(xml.qattr(u"fo:margin-left"), &ok);
                if (ok) {
                    level.hasIndent = true;
                    level.left = qRound(left);
                    level.first = qRound(twipsOf(xml.qattr(u"fo:text-indent")));
                }
                // What stands between the marker and the text: 0 a tab, 1 a space, 2 nothing.
                // readParagraph() adds it to the marker.
                level.follow = xml.qattr(u"text:label-followed-by") == QLatin1String("space") ? 1
                               : xml.qattr(u"text:label-followed-by") == QLatin1String("nothing")
                                   ? 2
                                   : 0;
            } else if (xml.name() == u"list-level-properties") {
                bool ok = false;
                // Here the label hangs in front of the text. 0.5in before it and a label of 0.25in
                // give left = 720 + 360 = 1080 and first = -360, so the marker starts at 720.
                const double before = twipsOf(xml.qattr(u"text:space-before"), &ok);
                const double label = twipsOf(xml.qattr(u"text:min-label-width"));
                if (ok || label > 0) {
                    level.hasIndent = true;
                    level.left = qRound(before + label);
                    level.first = -qRound(label);
                }
            } else if (xml.name() == u"text-properties") {
                list.families[size_t(l)] = c.fonts.value(xml.qattr(u"style:font-name"));
            }
        }
    }
    // A name met again (content.xml's automatic styles after styles.xml's) defines it anew.
    int id = c.listIds.value(name);
    // No name is removed from listIds, so its size plus one is an unused id.
    if (id == 0) id = int(c.listIds.size()) + 1;
    c.listIds.insert(name, id);
    c.lists.define(id, list.levels);
    c.listStyles.insert(name, list);
}

// The styles of office:styles and office:automatic-styles, the fonts, lists and pages.
void readStyles(Context& c, const QByteArray& bytes, const QString& part)
{
    XmlReader xml(bytes);
    int automaticDepth = -1;  // of office:automatic-styles while inside it
    while (!xml.atEnd()) {
        if (xml.step() != QXmlStreamReader::StartElement) continue;
        const auto n = xml.name();
        // A start tag no deeper than office:automatic-styles means that element has closed. The
        // test comes before the next line, which would otherwise have its new depth cleared at
        // once.
        if (xml.depth() <= automaticDepth) automaticDepth = -1;
        if (n == u"automatic-styles") automaticDepth = xml.depth();
        if (n == u"font-face") {
            QString family = xml.qattr(u"svg:font-family");
            // A family with spaces in it comes in single quotes, as 'Times New Roman'.
            family.remove(u'\'');
            c.fonts.insert(xml.qattr(u"style:name"), family);
        } else if (n == u"style" || n == u"default-style") {
            Style s;
            s.family = xml.qattr(u"style:family");
            // A default style is filed under an empty name, so the paragraphs' default has the key
            // "paragraph/". readParagraph() and readOdt() ask for it with an empty QString.
            const QString name = n == u"style" ? xml.qattr(u"style:name") : QString();
            s.parent = xml.qattr(u"style:parent-style-name");
            s.listStyle = xml.qattr(u"style:list-style-name");
            s.masterPage = xml.qattr(u"style:master-page-name");
            s.automatic = automaticDepth >= 0;
            const int depth = xml.depth();
            while (xml.child(depth)) {
                const auto p = xml.name();
                if (p == u"text-properties") {
                    readTextProperties(xml, c, s.chr);
                } else if (p == u"paragraph-properties") {
                    readParagraphProperties(xml, s);
                    // readParagraphProperties() has already read to the end of its element. The
                    // other readers take just attributes and still need the skip() below.
                    continue;
                } else if (p == u"table-cell-properties") {
                    readCellProperties(xml, s.cell);
                } else if (p == u"table-column-properties") {
                    s.columnWidth = twipsOf(xml.qattr(u"style:column-width"));
                }
                xml.skip();
            }
            // A style read later replaces one of the same family and name. As readOdt() reads
            // styles.xml first, content.xml's automatic styles win.
            c.styles.insert(s.family + u'/' + name, s);
        } else if (n == u"list-style") {
            readListStyle(xml, c, xml.qattr(u"style:name"));
        } else if (n == u"page-layout") {
            const QString name = xml.qattr(u"style:name");
            PageLayout layout;
            const int depth = xml.depth();
            while (xml.child(depth)) {
                if (xml.name() == u"page-layout-properties") {
                    const double w = twipsOf(xml.qattr(u"fo:page-width"));
                    const double h = twipsOf(xml.qattr(u"fo:page-height"));
                    if (w > 0 && h > 0) layout.paper = {w, h};
                }
                xml.skip();
            }
            c.layouts.insert(name, layout);
        } else if (n == u"master-page") {
            MasterPage master;
            const QString name = xml.qattr(u"style:name");
            master.layout = xml.qattr(u"style:page-layout-name");
            const int depth = xml.depth();
            while (xml.child(depth)) {
                const auto p = xml.name();
                // The kinds are RTF's control words without the backslash, which readOdt() puts
                // back in front. The ones for a first page end in "f", and readOdt() goes by that
                // letter.
                const QByteArray kind = p == u"header"         ? "header"
                                        : p == u"footer"       ? "footer"
                                        : p == u"header-first" ? "headerf"
                                        : p == u"footer-first" ? "footerf"
                                        : p == u"header-left"  ? "headerl"
                                        : p == u"footer-left"  ? "footerl"
                                                               : QByteArray();
                if (kind.isEmpty() || xml.qattr(u"style:display") == QLatin1String("false")) {
                    xml.skip();
                    continue;
                }
                // Kept as the offset of its content, read once the body's styles are known.
                const qint64 start = xml.characterOffset();
                // The offset counts characters, not bytes, and stands just after the start tag. It
                // is good only for comparing with another XmlReader over the same bytes at the
                // same token.
                master.parts.append({kind, QByteArray::number(start)});
                xml.skip();
            }
            c.masters.insert(name, master);
        }
    }
    // A broken part is only a warning here, and what was read before the break stays in use. If
    // content.xml is the broken one, readOdt() meets the error again in its own pass and fails
    // there.
    if (xml.hasError()) c.warn(tr("its part \"%1\" is broken (%2)").arg(part, xml.errorString()));
}

// Writes one story, such as the body, a note or a header, at one cursor. Its methods call each
// other down the XML tree, and each has to consume the element it was called for, or the loop of
// its caller loses its place. What belongs to the place in the text is kept here, what belongs to
// the document in Context.
class StoryReader {
public:
    StoryReader(Context& c, QTextCursor cursor) : m_c(c), m_cursor(cursor) {}
    // Reads the paragraphs, lists and tables inside the element open in `xml`.
    void readStory(XmlReader& xml);
    QList<QPair<QTextBlock, QString>> masterStarts;  // blocks whose style names a master page

private:
    void readBlockContent(XmlReader& xml, int tableDepth);
    void readParagraph(XmlReader& xml, int tableDepth);
    void readList(XmlReader& xml, int tableDepth);
    void readTable(XmlReader& xml, int tableDepth);
    void readSpans(XmlReader& xml, const QTextCharFormat& f);
    void readFrame(XmlReader& xml, const QTextCharFormat& f);
    void readNote(XmlReader& xml, const QTextCharFormat& f);
    void insertText(const QString& text, const QTextCharFormat& f);
    void insertPicture(const QString& href, QSizeF twips, const QTextCharFormat& f);
    void startParagraph(QTextBlockFormat f, const QTextCharFormat& mark);

    Context& m_c;
    QTextCursor m_cursor;
    // The cursor stands in an empty block that the next paragraph shall take over instead of
    // adding one. So it is at the start of a story, at the start of a table cell and just after a
    // table.
    bool m_fresh = true;
    bool m_space = true;  // the paragraph so far ends in white space (which collapses)
    // Names of bookmarks met since the last text; insertText() puts them on the next run it
    // inserts.
    QStringList m_anchors;
    QString m_href;
    // One entry for each list that is open, the innermost last. The level counts from 0, and an
    // instance of 0 means that no numbered paragraph has come yet.
    struct ListState {
        QString style;
        int instance = 0;
        int level = -1;
        bool header = false;  // the next paragraph is an item's first
        bool numbered = true;
    };
    QList<ListState> m_lists;
    // Text boxes of the paragraph being read. They bring blocks of their own, which would split
    // the paragraph, so they wait until it is done.
    QList<QTextDocumentFragment> m_textBoxes;
};

void StoryReader::startParagraph(QTextBlockFormat f, const QTextCharFormat& mark)
{
    // The paragraph that passes the limit is still inserted; the error then stops the ones after
    // it in readBlockContent().
    if (++m_c.paragraphs > rtf::limits::kMaxParagraphs && m_c.error.isEmpty())
        m_c.error = tr("it holds more than %1 paragraphs").arg(rtf::limits::kMaxParagraphs);
    // A new document and a new table cell already hold one empty block. Inserting another would
    // leave a blank paragraph in front of the text.
    if (m_fresh) {
        m_cursor.setBlockFormat(f);
        m_cursor.mergeBlockCharFormat(mark);
    } else {
        m_cursor.insertBlock(f, mark);
    }
    m_fresh = false;
    // White space at the start of a paragraph is dropped, as if a space had just come before it.
    m_space = true;
}

void StoryReader::readStory(XmlReader& xml)
{
    const int depth = xml.depth();
    while (xml.child(depth)) readBlockContent(xml, 0);
}

void StoryReader::readBlockContent(XmlReader& xml, int tableDepth)
{
    // The element must be skipped even after an error, so that the callers' loops still come to
    // their ends.
    if (!m_c.error.isEmpty()) {
        xml.skip();
        return;
    }
    const auto n = xml.name();
    if (n == u"p" || n == u"h") {
        readParagraph(xml, tableDepth);
    } else if (n == u"list") {
        readList(xml, tableDepth);
    } else if (n == u"table") {
        readTable(xml, tableDepth);
    } else if (n == u"section" || n == u"index-body" || n == u"table-of-content" ||
               n == u"alphabetical-index" || n == u"illustration-index" || n == u"bibliography" ||
               n == u"user-index" || n == u"object-index" || n == u"table-index" ||
               n == u"change" || n == u"deletion") {
        // Text deleted under change tracking is no part of the document as it reads now. Sections
        // and indexes are just wrappers, and their content is read as if it stood outside them.
        if (n == u"deletion") {
            xml.skip();
            return;
        }
        const int depth = xml.depth();
        while (xml.child(depth)) readBlockContent(xml, tableDepth);
    } else {
        xml.skip();
    }
}

// Builds the whole block format before the block is started: the default style, the paragraph's
// style over it, then the list's indent and last the tab stops, which depend on that indent. The
// marker, the spans and the waiting text boxes follow in the text.
void StoryReader::readParagraph(XmlReader& xml, int tableDepth)
{
    Q_UNUSED(tableDepth);
    const QString styleName = xml.qattr(u"text:style-name");
    const Style* style = m_c.style(QStringLiteral("paragraph"), styleName);
    // Context::style() follows named parents only, so the default style has to be laid beneath
    // here. An indent that comes from it does not count as styledIndent, and a list level may
    // replace it.
    const Style* defaults = m_c.style(QStringLiteral("paragraph"), QString());
    QTextBlockFormat block = defaults ? defaults->block : QTextBlockFormat();
    QTextCharFormat chr = defaults ? defaults->chr : QTextCharFormat();
    bool styledIndent = false;
    QString listStyle;
    if (style) {
        block.merge(style->block);
        chr.merge(style->chr);
        styledIndent = style->hasIndent;
        listStyle = style->listStyle;
    }
    // The style the paragraph is of: an automatic style's parent, which a save keeps by name.
    const QString named = style && style->automatic ? style->parent : styleName;
    if (!named.isEmpty()) block.setProperty(StyleProperty, named);
    QString marker;
    QTextCharFormat markerFormat = chr;
    if (!m_lists.isEmpty() && m_lists.last().header && m_lists.last().numbered) {
        ListState& list = m_lists.last();
        // Only the first paragraph of an item takes a marker; those after it in the same item find
        // the flag cleared. In a list-header `numbered` is false, and no paragraph takes one.
        list.header = false;
        // A list without a style of its own uses the one its paragraph's style names. When neither
        // is known the id is 0, and the paragraph is read without a marker.
        const QString name = list.style.isEmpty() ? listStyle : list.style;
        const int id = m_c.listIds.value(name);
        const int level = qBound(0, list.level, rtf::kListLevels - 1);
        if (id > 0) {
            // The instance is made at the first numbered paragraph, so a list without one uses up
            // no number.
            if (list.instance == 0) {
                list.instance = ++m_c.instances;
                m_c.lists.addOverride(list.instance, id, {});
            }
            // The lists around this one share its instance, so that their levels count in one
            // numbering. A number such as "2.1" needs the outer level's count as well as its own.
            for (ListState& outer : m_lists) outer.instance = list.instance;
            // Noted for a later list that asks to continue this one; readList() looks it up.
            m_c.lastInstance.insert(name, list.instance);
            if (const rtf::ListLevel* l = m_c.lists.level(list.instance, level)) {
                block.setProperty(rtf::ListOverrideProperty, list.instance);
                block.setProperty(rtf::ListLevelProperty, level);
                // The style's indent goes before the list level's, so the level fills it in only
                // when the style, with its parents, sets none.
                if (l->hasIndent && !styledIndent) {
                    block.setLeftMargin(rtf::pixelsFromTwips(l->left));
                    block.setTextIndent(rtf::pixelsFromTwips(l->first));
                }
                marker = m_c.lists.next(list.instance, level);
                if (!marker.isEmpty() && l->follow == 0) marker += u'\t';
                if (!marker.isEmpty() && l->follow == 1) marker += u' ';
            }
        }
    } else if (!m_lists.isEmpty()) {
        m_lists.last().header = false;
    }
    // Moves the stops from the paragraph's left edge to the start of its first line. With a text
    // indent of -20 that line starts 20 further left, so a stop at 100 becomes 120. It must follow
    // the list code, which may change the indent.
    if (QList<QTextOption::Tab> tabs = block.tabPositions(); !tabs.isEmpty()) {
        for (QTextOption::Tab& t : tabs) t.position -= block.textIndent();
        block.setTabPositions(tabs);
    }
    rtf::setMadeTabs(block, rtf::pixelsFromTwips(rtf::kDefaultTabTwips));
    startParagraph(block, chr);
    // Must follow startParagraph(), as the block has to exist before it can be noted. readOdt()
    // makes the pages and sections from these entries once the body is read.
    if (style && !style->masterPage.isEmpty()) {
        masterStarts.append({m_cursor.block(), style->masterPage});
        QTextBlockFormat named = m_cursor.blockFormat();
        named.setProperty(MasterPageProperty, style->masterPage);
        m_cursor.setBlockFormat(named);
    }
    if (!marker.isEmpty()) {
        // The property tells the marker from text that was typed. It goes in past insertText(), so
        // it takes no link or bookmark, and m_space stays true: white space before the item's text
        // is still dropped.
        markerFormat.setProperty(rtf::ListMarkerProperty, true);
        m_cursor.insertText(marker, markerFormat);
    }
    readSpans(xml, chr);
    // Each box starts a block of its own below the paragraph it was anchored in.
    for (const QTextDocumentFragment& box : std::as_const(m_textBoxes)) {
        m_cursor.insertBlock();
        m_cursor.insertFragment(box);
    }
    m_textBoxes.clear();
}

void StoryReader::readList(XmlReader& xml, int tableDepth)
{
    ListState list;
    list.style = xml.qattr(u"text:style-name");
    const bool continues = xml.qattr(u"text:continue-numbering") == QLatin1String("true") ||
                           !xml.qattr(u"text:continue-list").isEmpty();
    // An inner list takes over the style it does not name, the instance and the level of the list
    // around it. The outermost goes from -1 to level 0, one inside it from 0 to 1.
    if (!m_lists.isEmpty()) {
        list.instance = m_lists.last().instance;
        list.level = m_lists.last().level;
        if (list.style.isEmpty()) list.style = m_lists.last().style;
    } else if (continues) {
        // A style that no list has used gives 0, and the list then starts a new numbering.
        list.instance = m_c.lastInstance.value(list.style);
    }
    ++list.level;
    m_lists.append(list);
    const int depth = xml.depth();
    while (xml.child(depth)) {
        if (xml.name() == u"list-item" || xml.name() == u"list-header") {
            // Asks for last() anew each time: a list inside an item appends to m_lists, which may
            // move the entries, so a reference kept over the loop could dangle.
            m_lists.last().header = true;
            m_lists.last().numbered = xml.name() == u"list-item";
            const int d = xml.depth();
            while (xml.child(d)) readBlockContent(xml, tableDepth);
        } else {
            xml.skip();
        }
    }
    // Hands the instance back, so that the outer list goes on in the numbering the inner one used.
    const int instance = m_lists.last().instance;
    m_lists.removeLast();
    if (!m_lists.isEmpty()) m_lists.last().instance = instance;
}

void StoryReader::insertText(const QString& text, const QTextCharFormat& format)
{
    // Hidden text is left out of the document. Returning here keeps waiting bookmarks for the next
    // text that shows.
    if (text.isEmpty() || format.boolProperty(HiddenProperty)) return;
    QTextCharFormat f = format;
    if (!m_href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(m_href);
    }
    // The names go on the whole run that follows and are then cleared, so that one bookmark does
    // not mark the later runs too.
    if (!m_anchors.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorNames(m_anchors);
        m_anchors.clear();
    }
    m_cursor.insertText(text, f);
}

// Text, spans, links, fields, notes and frames, with XML's white space collapsed as the
// format has it.
void StoryReader::readSpans(XmlReader& xml, const QTextCharFormat& f)
{
    // Reads up to the end tag of the element that was open on entry. Spans, links and fields call
    // it again for their own content, each with the format it adds.
    const int depth = xml.depth();
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType t = xml.step();
        if (t == QXmlStreamReader::Invalid || t == QXmlStreamReader::EndDocument) return;
        if (t == QXmlStreamReader::EndElement && xml.depth() < depth) return;
        if (t == QXmlStreamReader::Characters) {
            QString text;
            for (QChar ch : xml.QXmlStreamReader::text()) {
                // Line ends and tabs count as spaces, and a run of them gives one: "one", a line
                // end, two spaces and "two" become "one two". m_space is a member and not a local,
                // so the run also collapses across the edges of spans.
                if (ch == u'\n' || ch == u'\r' || ch == u'\t') ch = u' ';
                if (ch == u' ' && m_space) continue;
                m_space = ch == u' ';
                text += ch;
            }
            insertText(text, f);
            continue;
        }
        if (t != QXmlStreamReader::StartElement) continue;
        const auto n = xml.name();
        if (n == u"span") {
            QTextCharFormat inner = f;
            // An unknown style leaves the surrounding format as it is. A known one is merged over
            // it, so a bold span inside an italic one is both.
            if (const Style* s = m_c.style(QStringLiteral("text"), xml.qattr(u"text:style-name"))) {
                inner.merge(s->chr);
                // As a paragraph's: an automatic style's parent, or no name at all.
                const QString named = s->automatic ? s->parent : xml.qattr(u"text:style-name");
                // The name of a surrounding span or paragraph came in with f; left alone, it would
                // stand on text that has a look of its own.
                if (named.isEmpty())
                    inner.clearProperty(StyleProperty);
                else
                    inner.setProperty(StyleProperty, named);
            }
            readSpans(xml, inner);
        } else if (n == u"a") {
            // The address is put back after the link, to the outer link's or to none, as
            // insertText() and insertPicture() take it from the member.
            const QString before = m_href;
            m_href = xml.qattr(u"xlink:href");
            readSpans(xml, f);
            m_href = before;
        } else if (n == u"s") {
            // Without text:c it is one space. The count is held to 1024, so that one small element
            // cannot make a huge text.
            const int count =
                qBound(1, xml.qattr(u"text:c").isEmpty() ? 1 : xml.qattr(u"text:c").toInt(), 1024);
            insertText(QString(count, u' '), f);
            // These spaces are meant as they are, so an ordinary space right after them is kept
            // and not collapsed.
            m_space = false;
            xml.skip();
        } else if (n == u"tab") {
            insertText(QStringLiteral("\t"), f);
            m_space = false;
            xml.skip();
        } else if (n == u"line-break") {
            // A line separator breaks the line without ending the block. White space that follows
            // it is dropped, as at the start of a paragraph.
            insertText(QString(QChar::LineSeparator), f);
            m_space = true;
            xml.skip();
        } else if (n == u"bookmark" || n == u"bookmark-start") {
            m_anchors.append(xml.qattr(u"text:name"));
            xml.skip();
        } else if (n == u"note") {
            readNote(xml, f);
        } else if (n == u"frame") {
            readFrame(xml, f);
        } else if (n == u"page-number" || n == u"page-count" || n == u"date" || n == u"time" ||
                   n == u"file-name" || n == u"title" || n == u"author-name") {
            static const QHash<QString, QString> instructions = {
                {QStringLiteral("page-number"), QStringLiteral("PAGE")},
                {QStringLiteral("page-count"), QStringLiteral("NUMPAGES")},
                {QStringLiteral("date"), QStringLiteral("DATE")},
                {QStringLiteral("time"), QStringLiteral("TIME")},
                {QStringLiteral("file-name"), QStringLiteral("FILENAME")},
                {QStringLiteral("title"), QStringLiteral("TITLE")},
                {QStringLiteral("author-name"), QStringLiteral("AUTHOR")},
            };
            // The field is ordinary text, the value the file saved, with the instruction as a
            // property on it. Its number keeps two fields side by side apart. The instruction is
            // looked up before reading on, since `n` is a view of the reader's current tag.
            QTextCharFormat field = f;
            field.setProperty(rtf::FieldInstructionProperty,
                              fieldGroup(instructions.value(n.toString())));
            field.setProperty(rtf::FieldNumberProperty, ++m_c.fields);
            m_space = false;
            readSpans(xml, field);
        } else if (n == u"desc" || n == u"title" || n == u"soft-page-break" || n == u"annotation" ||
                   n == u"annotation-end" || n == u"bookmark-end" || n == u"reference-mark-start" ||
                   n == u"reference-mark-end" || n == u"change-start" || n == u"change-end" ||
                   n == u"change" || n == u"alphabetical-index-mark" || n == u"toc-mark") {
            // Marks without text of their own, and comments and descriptions, whose text must not
            // get into the paragraph.
            xml.skip();
        } else {
            // text:sequence, text:reference-ref, text:ruby ...: their text shows.
            readSpans(xml, f);
        }
    }
}

// The note's body is read into a document of its own and turned into an RTF group. The group is
// kept as a property on the note's number in the text.
void StoryReader::readNote(XmlReader& xml, const QTextCharFormat& f)
{
    const bool endnote = xml.qattr(u"text:note-class") == QLatin1String("endnote");
    QTextDocument note;
    const int depth = xml.depth();
    while (xml.child(depth)) {
        if (xml.name() == u"note-body") {
            // A reader of its own keeps the open paragraph's lists, link and white space out of
            // the note, while styles and counts stay shared through m_c.
            StoryReader inner(m_c, QTextCursor(&note));
            inner.readStory(xml);
        } else {
            xml.skip();
        }
    }
    QTextCharFormat mark = f;
    mark.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    // A plain copy of the note, cut to kMaxNoteText, for the tool tip and the text property; the
    // group below is made from the whole note.
    const QString text = note.toPlainText().trimmed().left(rtf::limits::kMaxNoteText);
    mark.setProperty(
        rtf::NoteGroupProperty,
        rtfGroup(note,
                 endnote ? "\\footnote\\ftnalt{\\super\\chftn} " : "\\footnote{\\super\\chftn} ",
                 m_c.doc, &m_c.groupFonts));
    mark.setProperty(rtf::NoteTextProperty, text);
    // Footnotes and endnotes share one count in order of reading. The file's own citation mark is
    // skipped above, and this number is shown in its place.
    mark.setProperty(rtf::NoteNumberProperty, ++m_c.notes);
    if (endnote) mark.setProperty(rtf::NoteEndProperty, true);
    mark.setToolTip(text);
    m_cursor.insertText(QString::number(m_c.notes), mark);
    m_space = false;
}

void StoryReader::readFrame(XmlReader& xml, const QTextCharFormat& f)
{
    const QSizeF twips(twipsOf(xml.qattr(u"svg:width")), twipsOf(xml.qattr(u"svg:height")));
    const int depth = xml.depth();
    bool shown = false;
    while (xml.child(depth)) {
        const auto n = xml.name();
        // A frame may hold the same picture in several formats; the first one is taken. The flag
        // is set before the picture is read, so a failure does not bring in the next.
        if (n == u"image" && !shown) {
            shown = true;
            insertPicture(xml.qattr(u"xlink:href"), twips, f);
            xml.skip();
        } else if (n == u"text-box") {
            QTextDocument box;
            StoryReader inner(m_c, QTextCursor(&box));
            inner.readStory(xml);
            // The fragment holds its own copy of the content, so it outlives the local document.
            m_textBoxes.append(QTextDocumentFragment(&box));
        } else {
            xml.skip();
        }
    }
}

void StoryReader::insertPicture(const QString& href, QSizeF twips, const QTextCharFormat& f)
{
    const QString part = resolvePartName(QString(), href);
    if (part.isEmpty() || !m_c.package.contains(part)) {
        m_c.warn(tr("a picture at \"%1\", outside the package, was not read").arg(href));
        return;
    }
    QTextImageFormat image;
    // A part used again is not decoded again and costs no more of the pixel budget. The format is
    // stored before a frame's size is set on it, so each use gets the size of its own frame.
    if (auto known = m_c.pictures.constFind(part); known != m_c.pictures.constEnd()) {
        image = *known;
    } else {
        QByteArray bytes;
        QString why;
        if (!m_c.package.read(part, &bytes, &why)) {
            m_c.warn(why);
            return;
        }
        rtf::PictureData p;
        p.bytes = bytes;
        p.goalw = qRound(twips.width());
        p.goalh = qRound(twips.height());
        // The kind is told by the first bytes of the data, not by the part's name. The kinds named
        // here go through the RTF side's picture code, the others through QImageReader below.
        if (bytes.startsWith("\x89PNG"))
            p.type = "pngblip";
        else if (bytes.startsWith("\xff\xd8"))
            p.type = "jpegblip";
        else if (bytes.startsWith("\x01\x00\x00\x00") && bytes.mid(40, 4) == " EMF")
            p.type = "emfblip";
        else if (bytes.startsWith("\xd7\xcd\xc6\x9a") || bytes.startsWith("\x01\x00\x09\x00"))
            p.type = "wmetafile8";
        if (!p.type.isEmpty()) {
            image = rtf::pictureFormat(p, *m_c.doc, nullptr, &m_c.budget);
        } else {
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer);
            // The size is asked for before decoding, so that a picture over the budget is not
            // decoded at all: one of 4000 by 3000 needs 12 million pixels. A size that cannot be
            // told in advance is charged after decoding.
            const QSize size = reader.size();
            QImage decoded;
            if (!size.isValid() || qint64(size.width()) * size.height() <= m_c.budget) {
                decoded = reader.read();
                m_c.budget -= qint64(decoded.width()) * decoded.height();
            }
            if (decoded.isNull()) {
                // A picture that could not be decoded keeps its place as a placeholder of the
                // frame's size, or one inch square when the frame gives none.
                image =
                    rtf::placeholderFormat(twips.isEmpty() ? QSizeF(1440, 1440) : twips, *m_c.doc);
            } else {
                // The resource goes to the main document under the part's name, also when the
                // picture stands in a note or a text box.
                const QString name = QStringLiteral("odt:%1").arg(part);
                m_c.doc->addResource(QTextDocument::ImageResource, QUrl(name), decoded);
                image.setName(name);
                image.setWidth(decoded.width());
                image.setHeight(decoded.height());
            }
        }
        m_c.pictures.insert(part, image);
    }
    // The frame's size goes before the picture's own, but only when both sides are above zero.
    if (!twips.isEmpty()) {
        image.setWidth(
            qBound(1.0, rtf::pixelsFromTwips(twips.width()), double(rtf::limits::kMaxImageSide)));
        image.setHeight(
            qBound(1.0, rtf::pixelsFromTwips(twips.height()), double(rtf::limits::kMaxImageSide)));
    }
    if (!m_href.isEmpty()) {
        image.setAnchor(true);
        image.setAnchorHref(m_href);
    }
    Q_UNUSED(f);
    m_cursor.insertImage(image);
    m_space = false;
}

// Builds the table row by row as the file gives it, for neither the rows nor the full number of
// columns is known at the start. Joins downward, borders and header rows are settled once the last
// row is in.
void StoryReader::readTable(XmlReader& xml, int tableDepth)
{
    const int depth = xml.depth();
    // The outermost table has depth 0, so ten levels are built. A deeper table is flattened: its
    // paragraphs go one after another into the cell around it.
    if (tableDepth >= limits::kMaxTableDepth) {
        while (!xml.atEnd() && xml.depth() >= depth) {
            if (xml.step() == QXmlStreamReader::StartElement &&
                (xml.name() == u"p" || xml.name() == u"h"))
                readParagraph(xml, tableDepth);
        }
        return;
    }
    // Filled by the column elements, which come before the first row; the table takes its column
    // count and widths from here.
    QList<double> widths;
    QTextTable* table = nullptr;
    int row = -1;
    bool anyBorder = false;
    int headerRows = 0;
    struct Span {
        int row, column, rows, columns;
    };
    QList<Span> downward;
    // Makes the table at its first row, so that the widths are known by then and a table without
    // rows leaves nothing in the text.
    auto ensureTable = [&] {
        if (table) return;
        if (!m_fresh) {
            m_cursor.insertBlock();
            m_fresh = true;
        }
        // The table ends the block it is put into. Joining the empty block to the paragraph before
        // it keeps a blank line from showing above the table. That holds only within one frame and
        // one cell: after another table, or at the start of a cell, the block before belongs
        // elsewhere and must stay.
        const QTextBlock previous = m_cursor.block().previous();
        if (previous.isValid() && m_cursor.atBlockStart()) {
            QTextCursor before(previous);
            bool same = before.currentFrame() == m_cursor.currentFrame();
            if (auto* t = qobject_cast<QTextTable*>(m_cursor.currentFrame()))
                same = same && t->cellAt(previous.position()) == t->cellAt(m_cursor.position());
            if (same) m_cursor.deletePreviousChar();
        }
        QTextTableFormat f;
        f.setBorder(0);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        f.setCellSpacing(0);
        f.setCellPadding(rtf::pixelsFromTwips(72));
        QList<QTextLength> constraints;
        // A column without a width gets a variable length and shares what room is left.
        for (double w : widths)
            constraints.append(w > 0
                                   ? QTextLength(QTextLength::FixedLength, rtf::pixelsFromTwips(w))
                                   : QTextLength());
        if (!constraints.isEmpty()) f.setColumnWidthConstraints(constraints);
        table = m_cursor.insertTable(1, qMax(1, int(widths.size())), f);
    };
    // A std::function, because it has to call itself for groups of rows and columns. They may
    // nest, and their rows count on in the same `row`.
    std::function<void(int)> readRows = [&](int at) {
        while (xml.child(at)) {
            const auto n = xml.name();
            if (n == u"table-column") {
                // A missing count reads as 0 and becomes 1. A column repeated 16384 times, to fill
                // a sheet's width, is cut to 63.
                const int repeat = qBound(1, xml.qattr(u"table:number-columns-repeated").toInt(),
                                          limits::kMaxTableColumns);
                const Style* s =
                    m_c.style(QStringLiteral("table-column"), xml.qattr(u"table:style-name"));
                for (int i = 0; i < repeat && widths.size() < limits::kMaxTableColumns; ++i)
                    widths.append(s ? s->columnWidth : 0);
                xml.skip();
            } else if (n == u"table-header-rows") {
                // Rows that repeat on every page: the table's first ones.
                const bool first = row < 0 || headerRows == row + 1;
                readRows(xml.depth());
                // Only rows at the top may repeat, so a header group counts when no row came
                // before it or when it follows straight on another at the top. After a first group
                // of two rows `row` is 1 and headerRows becomes 2.
                if (first) headerRows = row + 1;
            } else if (n == u"table-columns" || n == u"table-header-columns" ||
                       n == u"table-rows" || n == u"table-row-group" ||
                       n == u"table-column-group") {
                readRows(xml.depth());
            } else if (n == u"table-row") {
                if (row + 1 >= limits::kMaxTableRows) {
                    xml.skip();
                    continue;
                }
                ensureTable();
                ++row;
                // The table was made with one row, so the first row finds its place ready and the
                // later ones append.
                if (row >= table->rows()) table->appendRows(1);
                int column = 0;
                const int d = xml.depth();
                while (xml.child(d)) {
                    const bool covered = xml.name() == u"covered-table-cell";
                    if (xml.name() != u"table-cell" && !covered) {
                        xml.skip();
                        continue;
                    }
                    const int repeat =
                        covered ? 1
                                : qBound(1, xml.qattr(u"table:number-columns-repeated").toInt(), 1);
                    Q_UNUSED(repeat);
                    const int span = qBound(1, xml.qattr(u"table:number-columns-spanned").toInt(),
                                            limits::kMaxTableColumns);
                    const int rows = qBound(1, xml.qattr(u"table:number-rows-spanned").toInt(),
                                            limits::kMaxTableRows);
                    // Rows may be wider than the columns declared. A cell at column 3 that spans 2
                    // needs 5 columns, so a table of 4 gains one. A cell that would pass
                    // kMaxTableColumns is skipped with its content.
                    if (column + (covered ? 1 : span) > table->columns()) {
                        if (column + span > limits::kMaxTableColumns) {
                            xml.skip();
                            continue;
                        }
                        table->appendColumns(column + (covered ? 1 : span) - table->columns());
                    }
                    if (covered) {
                        // A covered cell lies under a joined one; it moves the column on and its
                        // content is left out.
                        xml.skip();
                        ++column;
                        continue;
                    }
                    QTextTableCell cell = table->cellAt(row, column);
                    QTextTableCellFormat cf = cell.format().toTableCellFormat();
                    if (const Style* s = m_c.style(QStringLiteral("table-cell"),
                                                   xml.qattr(u"table:style-name"))) {
                        cf.merge(s->cell);
                        anyBorder = anyBorder || s->cell.topBorder() > 0 ||
                                    s->cell.leftBorder() > 0 || s->cell.bottomBorder() > 0 ||
                                    s->cell.rightBorder() > 0;
                    }
                    cell.setFormat(cf);
                    // Joined before the text goes in: the covered cells bring no paragraphs.
                    if (span > 1) mergeCells(table, row, column, 1, span);
                    // Down, once the rows are there: a span past the last row ends there.
                    if (rows > 1) downward.append({row, column, rows, span});
                    // Qt gives a cell one empty block, which the cell's first paragraph takes
                    // over, hence m_fresh.
                    m_cursor = cell.firstCursorPosition();
                    m_fresh = true;
                    const int cd = xml.depth();
                    while (xml.child(cd)) readBlockContent(xml, tableDepth + 1);
                    // The columns it spans come as covered cells of their own.
                    ++column;
                }
            } else {
                xml.skip();
            }
        }
    };
    readRows(depth);
    if (!table) return;
    // Known only now that the cells are read: one cell with a border is enough to let the borders
    // of the table collapse.
    QTextTableFormat f = table->format();
    f.setBorderCollapse(anyBorder);
    f.setHeaderRowCount(headerRows);
    table->setFormat(f);
    for (const Span& s : std::as_const(downward))
        mergeCells(table, s.row, s.column, s.rows, s.columns);
    // Steps out of the last cell into the block that stands after the table, where the text goes
    // on. It is empty, so the next paragraph takes it over.
    m_cursor = table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_fresh = true;
}
}  // namespace

// Reads in a fixed order: the package, the styles, the default font, the body, and then pages,
// headers and footers, which need the styles and the body's master page names. Both `error` and
// `result` may be null. On failure the document is left empty, and the warnings are not handed
// over.
bool readOdt(const QByteArray& bytes, QTextDocument& doc, QString* error, ReadResult* result)
{
    Context c;
    c.doc = &doc;
    auto fail = [&](const QString& why) {
        if (error) *error = why;
        doc.clear();
        return false;
    };
    QString why;
    if (!c.package.open(bytes, &why)) return fail(why);
    QByteArray content, styles, mimetype;
    // A warning at this point can only be about content.xml, so it makes a better reason than "not
    // there".
    if (!c.package.readIfPresent(QStringLiteral("content.xml"), &content, &c.warnings)) {
        if (!c.warnings.isEmpty()) return fail(c.warnings.constFirst());
        return fail(tr("it is a zip package without an OpenDocument text in it"));
    }
    // A package without the mimetype part is still read. Types that go on after "text", such as a
    // template's, pass too, and a wrong one is cut to 80 bytes for the message.
    if (c.package.readIfPresent(QStringLiteral("mimetype"), &mimetype, &c.warnings) &&
        !mimetype.startsWith("application/vnd.oasis.opendocument.text"))
        return fail(tr("it is an OpenDocument file of another kind (%1)")
                        .arg(QString::fromLatin1(mimetype.left(80))));
    Parts kept;
    if (c.package.readIfPresent(QStringLiteral("styles.xml"), &styles, &c.warnings)) {
        // Comes before content.xml, whose styles may have parents here and replace ones of the
        // same name.
        readStyles(c, styles, QStringLiteral("styles.xml"));
        kept.append({QStringLiteral("styles.xml"), styles});
    }
    readStyles(c, content, QStringLiteral("content.xml"));  // its automatic styles and fonts

    doc.clear();
    if (const Style* defaults = c.style(QStringLiteral("paragraph"), QString())) {
        // The default style's font becomes the document's own, so that plain text need not carry
        // it as a property on each run.
        QFont font = doc.defaultFont();
        if (const QString family = defaults->chr.fontFamilies().toStringList().value(0);
            !family.isEmpty())
            font.setFamilies({family});
        if (defaults->chr.fontPointSize() > 0) font.setPointSizeF(defaults->chr.fontPointSize());
        doc.setDefaultFont(font);
        // `defaults` points at this same entry, so the font had to be taken from it first. The key
        // is there already, as style() has just stored it. This must come before the body, whose
        // paragraphs copy the entry.
        Style& own = c.resolved[QStringLiteral("paragraph/")];
        own.chr.clearProperty(QTextFormat::FontFamilies);
        own.chr.clearProperty(QTextFormat::FontPointSize);
    }
    const bool undo = doc.isUndoRedoEnabled();
    // Building the text would otherwise fill the undo history. The setting found is put back on
    // both ways out below.
    doc.setUndoRedoEnabled(false);
    XmlReader xml(content);
    StoryReader story(c, QTextCursor(&doc));
    bool sawText = false;
    while (!xml.atEnd()) {
        // Other namespaces may have an element named "text" as well, so the namespace is tested
        // along with the name.
        if (xml.step() == QXmlStreamReader::StartElement && xml.name() == u"text" &&
            xml.namespaceUri().contains(QLatin1String("office"))) {
            sawText = true;
            story.readStory(xml);
        }
    }
    // Even a body that was read in part is dropped. A limit that was passed is told before an XML
    // error.
    if (xml.hasError() || !sawText || !c.error.isEmpty()) {
        doc.setUndoRedoEnabled(undo);
        if (!c.error.isEmpty()) return fail(c.error);
        return fail(xml.hasError() ? tr("its content is broken at line %1: %2")
                                         .arg(xml.lineNumber())
                                         .arg(xml.errorString())
                                   : tr("it is an OpenDocument file without text"));
    }

    // Pages: the first master page the body names (else "Standard") gives the paper and the
    // headers and footers; a paragraph that names another starts a section of its own.
    rtf::DocumentExtras extras;
    // Starts with the fonts that the body's notes used; the headers and footers below add theirs
    // to the same map.
    extras.fonts = c.groupFonts;
    QStringList sections;
    QString first = QStringLiteral("Standard");
    // Counts only if the very first block names a master page; one named later starts a section
    // and does not set the first page.
    if (!story.masterStarts.isEmpty() && story.masterStarts.constFirst().first == doc.begin())
        first = story.masterStarts.constFirst().second;
    if (!c.masters.contains(first) && !c.masters.isEmpty()) {
        QStringList names = c.masters.keys();
        names.sort();  // the same one on every read
        first = names.constFirst();
    }
    sections.append(first);
    for (const auto& [block, master] : std::as_const(story.masterStarts)) {
        // The first block's master page is section 0 already.
        if (block == doc.begin()) continue;
        QTextCursor at(block);
        QTextBlockFormat f = at.blockFormat();
        // The index is taken before the append: with just the first page in the list it is 1, the
        // place its own name is about to get.
        f.setProperty(rtf::SectionIndexProperty, int(sections.size()));
        const QSizeF paper = c.layouts.value(c.masters.value(master).layout).paper;
        if (!paper.isEmpty()) f.setProperty(rtf::SectionPageSizeProperty, paper);
        at.setBlockFormat(f);
        sections.append(master);
    }
    if (const QSizeF paper = c.layouts.value(c.masters.value(first).layout).paper; !paper.isEmpty())
        rtf::setDocumentPageSize(doc, paper);
    for (int i = 0; i < sections.size(); ++i) {
        // A section with the same master page as the one before it adds no headers or footers
        // again.
        if (i > 0 && sections[i] == sections[i - 1]) continue;
        for (const auto& [kind, offset] : c.masters.value(sections[i]).parts) {
            // The part's element again, from where it started in styles.xml.
            XmlReader part(styles);
            QTextDocument text;
            // Shares c with the body, so the header's styles are resolved in the same way and its
            // notes and fields go on in the same counts.
            StoryReader reader(c, QTextCursor(&text));
            while (!part.atEnd()) {
                if (part.step() == QXmlStreamReader::StartElement &&
                    part.characterOffset() == offset.toLongLong()) {
                    reader.readStory(part);
                    break;
                }
            }
            // Only "headerf" and "footerf" end in "f", so this turns on when some section has a
            // header or footer for a first page.
            if (kind.endsWith('f')) extras.titlePage = true;
            extras.pageParts.append({kind, rtfGroup(text, '\\' + kind, &doc, &extras.fonts), i});
        }
    }
    rtf::setExtras(doc, extras);
    // styles.xml goes along with the document as it was read, under this property.
    setKeptParts(doc, KeptOdtPartsProperty, kept);
    doc.setUndoRedoEnabled(undo);
    if (result) result->warnings = c.warnings;
    return true;
}

}  // namespace office

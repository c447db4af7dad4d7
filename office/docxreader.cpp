// The DOCX reader: the package's main document, its styles, numbering, notes, headers and
// footers, relationships and pictures into the document model.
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
#include <QTextFrame>
#include <QTextTable>

#include "office/common.h"
#include "office/office.h"
#include "office/package.h"
#include "office/xml.h"
#include "rtf/extras.h"
#include "rtf/language.h"
#include "rtf/hyperlink.h"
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

constexpr double kEmuPerTwip = 635.0;

struct Relationship {
    QString target;  // a part's name, or the address of an external one
    QString type;    // the type's last word: "styles", "image", "footnotes" ...
    bool external = false;
};
using Relationships = QHash<QString, Relationship>;

bool isOn(const XmlReader& xml)
{
    const QString v = xml.attr(u"val");
    return v.isEmpty() || (v != QLatin1String("0") && v != QLatin1String("false") &&
                           v != QLatin1String("off") && v != QLatin1String("none"));
}

double twipsAttr(const XmlReader& xml, QStringView name, bool* ok = nullptr)
{
    bool good = false;
    double v = xml.attr(name).toDouble(&good);
    if (ok) *ok = good;
    return good ? qBound(-double(rtf::limits::kMaxTwips), v, double(rtf::limits::kMaxTwips)) : 0;
}

QColor colorOf(const QString& hex)
{
    if (hex.size() != 6 || hex == QLatin1String("auto")) return {};
    const QColor c(u'#' + hex);
    return c.isValid() ? c : QColor();
}

QColor highlightColor(const QString& name)
{
    static const QHash<QString, QColor> colors = {
        {QStringLiteral("yellow"), Qt::yellow},
        {QStringLiteral("green"), Qt::green},
        {QStringLiteral("cyan"), Qt::cyan},
        {QStringLiteral("magenta"), Qt::magenta},
        {QStringLiteral("blue"), Qt::blue},
        {QStringLiteral("red"), Qt::red},
        {QStringLiteral("darkBlue"), Qt::darkBlue},
        {QStringLiteral("darkCyan"), Qt::darkCyan},
        {QStringLiteral("darkGreen"), Qt::darkGreen},
        {QStringLiteral("darkMagenta"), Qt::darkMagenta},
        {QStringLiteral("darkRed"), Qt::darkRed},
        {QStringLiteral("darkYellow"), Qt::darkYellow},
        {QStringLiteral("darkGray"), Qt::darkGray},
        {QStringLiteral("lightGray"), Qt::lightGray},
        {QStringLiteral("black"), Qt::black},
        {QStringLiteral("white"), Qt::white},
    };
    return colors.value(name);
}

// A symbol font's private-use bullet as the character any font shows.
QString symbolText(QString text)
{
    static const QHash<char16_t, char16_t> known = {
        {0xF0B7, 0x2022}, {0xF0A7, 0x25AA}, {0xF0D8, 0x27A2}, {0xF0FC, 0x2714},
        {0xF076, 0x2756}, {0xF0A8, 0x25CB}, {0xF06E, 0x25A0}, {0xF0E8, 0x27A4},
    };
    for (QChar& c : text)
        if (c.unicode() >= 0xF000 && c.unicode() <= 0xF0FF)
            c = QChar(known.value(c.unicode(), 0x2022));
    return text;
}

// Character properties of an rPr, over `f`.
void readRunProperties(XmlReader& xml, QTextCharFormat& f, QString* style = nullptr)
{
    const int depth = xml.depth();
    int raise = 0;  // half-points, applied at the size the run ends up with
    while (xml.child(depth)) {
        const auto n = xml.name();
        if (n == u"rStyle" && style) {
            *style = xml.attr(u"val");
        } else if (n == u"b") {
            f.setFontWeight(isOn(xml) ? QFont::Bold : QFont::Normal);
        } else if (n == u"i") {
            f.setFontItalic(isOn(xml));
        } else if (n == u"u") {
            f.setFontUnderline(isOn(xml));
        } else if (n == u"strike" || n == u"dstrike") {
            f.setFontStrikeOut(isOn(xml));
        } else if (n == u"caps" || n == u"smallCaps") {
            // Both share one property: turning one off leaves the other as it is.
            const QFont::Capitalization mine =
                n == u"caps" ? QFont::AllUppercase : QFont::SmallCaps;
            if (isOn(xml))
                f.setFontCapitalization(mine);
            else if (!f.hasProperty(QTextFormat::FontCapitalization) ||
                     f.fontCapitalization() == mine)
                f.setFontCapitalization(QFont::MixedCase);
        } else if (n == u"lang") {  // what spelling checks the text in
            if (const int id = rtf::languageId(xml.attr(u"val")); id > 0)
                f.setProperty(rtf::LanguageProperty, id);
        } else if (n == u"vanish") {
            if (isOn(xml))
                f.setProperty(HiddenProperty, true);
            else
                f.clearProperty(HiddenProperty);
        } else if (n == u"noProof") {
            if (isOn(xml)) f.setProperty(rtf::NoProofProperty, true);
        } else if (n == u"color") {
            if (const QColor c = colorOf(xml.attr(u"val")); c.isValid()) f.setForeground(c);
        } else if (n == u"sz") {
            bool ok = false;
            const double half = xml.attr(u"val").toDouble(&ok);
            if (ok)
                f.setFontPointSize(qBound(double(rtf::limits::kMinFontHalfPoints), half,
                                          double(rtf::limits::kMaxFontHalfPoints)) /
                                   2.0);
        } else if (n == u"rFonts") {
            QString family = xml.attr(u"ascii");
            if (family.isEmpty()) family = xml.attr(u"hAnsi");
            if (!family.isEmpty())
                f.setFontFamilies({family.left(rtf::limits::kMaxFontNameLength)});
        } else if (n == u"highlight") {
            if (const QColor c = highlightColor(xml.attr(u"val")); c.isValid()) f.setBackground(c);
        } else if (n == u"shd") {
            if (const QColor c = colorOf(xml.attr(u"fill")); c.isValid()) f.setBackground(c);
        } else if (n == u"position") {
            raise = rtf::readRaise(true, true, xml.attr(u"val").toInt());
        } else if (n == u"w") {
            if (const int scale = rtf::readScale(true, xml.attr(u"val").toInt()); scale != 100)
                f.setFontStretch(scale);
        } else if (n == u"spacing") {
            rtf::setLetterSpacingTwips(f, rtf::readSpacing(false, xml.attr(u"val").toInt()));
        } else if (n == u"vertAlign") {
            const QString v = xml.attr(u"val");
            f.setVerticalAlignment(
                v == QLatin1String("superscript") ? QTextCharFormat::AlignSuperScript
                : v == QLatin1String("subscript") ? QTextCharFormat::AlignSubScript
                                                  : QTextCharFormat::AlignNormal);
        }
        xml.skip();
    }
    if (raise != 0) rtf::setRaise(f, raise, QFont());
}

struct Numbering {
    int numId = -1, ilvl = 0;
};

// Paragraph properties of a pPr, over `f`; the character properties of its mark go to `mark`.
struct ParagraphProperties {
    QTextBlockFormat block;
    QString style;
    Numbering numbering;
    bool hasIndent = false;
    bool sectionEnds = false;  // a sectPr: the paragraph ends its section
};

struct Section {
    QSizeF paper;  // twips
    struct Part {
        QByteArray kind;
        QString id;
    };
    QList<Part> parts;
    bool titlePage = false;
};

Section readSection(XmlReader& xml)
{
    Section s;
    const int depth = xml.depth();
    while (xml.child(depth)) {
        const auto n = xml.name();
        if (n == u"pgSz") {
            const double w = twipsAttr(xml, u"w"), h = twipsAttr(xml, u"h");
            if (w > 0 && h > 0) s.paper = {w, h};
        } else if (n == u"headerReference" || n == u"footerReference") {
            const QString type = xml.attr(u"type");
            QByteArray kind = n == u"headerReference" ? "header" : "footer";
            if (type == QLatin1String("first")) kind += 'f';
            if (type == QLatin1String("even")) kind += 'l';
            s.parts.append({kind, xml.attr(u"id")});
        } else if (n == u"titlePg") {
            s.titlePage = isOn(xml);
        }
        xml.skip();
    }
    return s;
}

void readTabs(XmlReader& xml, QTextBlockFormat& f)
{
    QList<QTextOption::Tab> tabs;
    QList<int> leaders;
    const int depth = xml.depth();
    while (xml.child(depth)) {
        if (xml.name() == u"tab" && tabs.size() < rtf::limits::kMaxTabStops) {
            const QString v = xml.attr(u"val");
            if (v == QLatin1String("clear")) {
                xml.skip();
                continue;
            }
            QTextOption::Tab t;
            t.position = rtf::pixelsFromTwips(twipsAttr(xml, u"pos"));
            t.type = v == QLatin1String("right") || v == QLatin1String("end")
                         ? QTextOption::RightTab
                     : v == QLatin1String("center")  ? QTextOption::CenterTab
                     : v == QLatin1String("decimal") ? QTextOption::DelimiterTab
                                                     : QTextOption::LeftTab;
            if (t.type == QTextOption::DelimiterTab) t.delimiter = u'.';
            const QString l = xml.attr(u"leader");
            leaders.append(l == QLatin1String("dot")          ? 1
                           : l == QLatin1String("hyphen")     ? 2
                           : l == QLatin1String("underscore") ? 3
                           : l == QLatin1String("heavy")      ? 4
                                                              : 0);
            tabs.append(t);
        }
        xml.skip();
    }
    if (tabs.isEmpty()) return;
    f.setTabPositions(tabs);
    if (std::any_of(leaders.begin(), leaders.end(), [](int l) { return l != 0; }))
        f.setProperty(rtf::TabLeadersProperty, QVariant::fromValue(leaders));
}

void readParagraphProperties(XmlReader& xml, ParagraphProperties& p, QTextCharFormat* mark,
                             Section* section)
{
    QTextBlockFormat& f = p.block;
    const int depth = xml.depth();
    while (xml.child(depth)) {
        const auto n = xml.name();
        if (n == u"pStyle") {
            p.style = xml.attr(u"val");
        } else if (n == u"jc") {
            const QString v = xml.attr(u"val");
            f.setAlignment(
                v == QLatin1String("center")                                     ? Qt::AlignHCenter
                : v == QLatin1String("right") || v == QLatin1String("end")       ? Qt::AlignRight
                : v == QLatin1String("both") || v == QLatin1String("distribute") ? Qt::AlignJustify
                                                                                 : Qt::AlignLeft);
        } else if (n == u"ind") {
            bool ok = false;
            double v = twipsAttr(xml, u"left", &ok);
            if (!ok) v = twipsAttr(xml, u"start", &ok);
            if (ok) f.setLeftMargin(rtf::pixelsFromTwips(v));
            v = twipsAttr(xml, u"right", &ok);
            if (!ok) v = twipsAttr(xml, u"end", &ok);
            if (ok) f.setRightMargin(rtf::pixelsFromTwips(v));
            if (v = twipsAttr(xml, u"firstLine", &ok); ok) f.setTextIndent(rtf::pixelsFromTwips(v));
            if (v = twipsAttr(xml, u"hanging", &ok); ok) f.setTextIndent(-rtf::pixelsFromTwips(v));
            p.hasIndent = true;
        } else if (n == u"spacing") {
            bool ok = false;
            double v = twipsAttr(xml, u"before", &ok);
            if (ok) f.setTopMargin(rtf::pixelsFromTwips(v));
            if (v = twipsAttr(xml, u"after", &ok); ok) f.setBottomMargin(rtf::pixelsFromTwips(v));
            if (v = twipsAttr(xml, u"line", &ok); ok && v > 0) {
                const QString rule = xml.attr(u"lineRule");
                if (rule == QLatin1String("exact"))
                    f.setLineHeight(rtf::pixelsFromTwips(v), QTextBlockFormat::FixedHeight);
                else if (rule == QLatin1String("atLeast"))
                    f.setLineHeight(rtf::pixelsFromTwips(v), QTextBlockFormat::MinimumHeight);
                else
                    f.setLineHeight(v * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
            }
        } else if (n == u"pageBreakBefore") {
            if (isOn(xml)) f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        } else if (n == u"bidi") {
            f.setLayoutDirection(isOn(xml) ? Qt::RightToLeft : Qt::LeftToRight);
        } else if (n == u"shd") {
            if (const QColor c = colorOf(xml.attr(u"fill")); c.isValid()) f.setBackground(c);
        } else if (n == u"tabs") {
            readTabs(xml, f);
            continue;
        } else if (n == u"numPr") {
            const int d = xml.depth();
            while (xml.child(d)) {
                bool ok = false;
                const int v = xml.attr(u"val").toInt(&ok);
                if (ok && xml.name() == u"numId") p.numbering.numId = v;
                if (ok && xml.name() == u"ilvl")
                    p.numbering.ilvl = qBound(0, v, rtf::kListLevels - 1);
                xml.skip();
            }
            continue;
        } else if (n == u"rPr" && mark) {
            readRunProperties(xml, *mark);
            continue;
        } else if (n == u"sectPr" && section) {
            *section = readSection(xml);
            p.sectionEnds = true;
            continue;
        }
        xml.skip();
    }
}

struct Style {
    QString basedOn;
    QTextCharFormat chr;
    ParagraphProperties para;
    bool paragraph = true;
};

// The numbering part: its lists as the RTF model numbers them.
void readNumbering(XmlReader& xml, rtf::ListNumbering& lists,
                   QHash<int, std::array<QTextCharFormat, rtf::kListLevels>>* markerFormats,
                   QHash<int, int>* abstractOf)
{
    static const QHash<QString, int> formats = {
        {QStringLiteral("decimal"), 0},      {QStringLiteral("upperRoman"), 1},
        {QStringLiteral("lowerRoman"), 2},   {QStringLiteral("upperLetter"), 3},
        {QStringLiteral("lowerLetter"), 4},  {QStringLiteral("ordinal"), 5},
        {QStringLiteral("decimalZero"), 22}, {QStringLiteral("bullet"), 23},
        {QStringLiteral("none"), 255},
    };
    while (!xml.atEnd()) {
        if (xml.step() != QXmlStreamReader::StartElement) continue;
        if (xml.name() == u"abstractNum") {
            const int id = xml.attr(u"abstractNumId").toInt();
            rtf::ListDefinition list;
            std::array<QTextCharFormat, rtf::kListLevels> looks{};
            const int depth = xml.depth();
            while (xml.child(depth)) {
                if (xml.name() != u"lvl") {
                    xml.skip();
                    continue;
                }
                const int l = xml.attr(u"ilvl").toInt();
                if (l < 0 || l >= rtf::kListLevels) {
                    xml.skip();
                    continue;
                }
                rtf::ListLevel& level = list.levels[size_t(l)];
                const int d = xml.depth();
                while (xml.child(d)) {
                    const auto n = xml.name();
                    if (n == u"start") {
                        level.startAt = qBound(0, xml.attr(u"val").toInt(), 32767);
                    } else if (n == u"numFmt") {
                        level.format = formats.value(xml.attr(u"val"), 0);
                    } else if (n == u"suff") {
                        const QString v = xml.attr(u"val");
                        level.follow = v == QLatin1String("space")     ? 1
                                       : v == QLatin1String("nothing") ? 2
                                                                       : 0;
                    } else if (n == u"lvlText") {
                        QString text = xml.attr(u"val");
                        QString coded;
                        for (qsizetype i = 0; i < text.size(); ++i) {
                            if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' &&
                                text[i + 1] <= u'9') {
                                coded += QChar(text[i + 1].unicode() - u'1');
                                ++i;
                            } else {
                                coded += text[i];
                            }
                        }
                        level.text = symbolText(coded);
                    } else if (n == u"pPr") {
                        ParagraphProperties p;
                        readParagraphProperties(xml, p, nullptr, nullptr);
                        if (p.hasIndent) {
                            level.hasIndent = true;
                            level.left = qRound(rtf::twipsFromPixels(p.block.leftMargin()));
                            level.first = qRound(rtf::twipsFromPixels(p.block.textIndent()));
                        }
                        continue;
                    } else if (n == u"rPr") {
                        readRunProperties(xml, looks[size_t(l)]);
                        continue;
                    }
                    xml.skip();
                }
            }
            lists.define(id, list);
            if (markerFormats) markerFormats->insert(id, looks);
        } else if (xml.name() == u"num") {
            const int id = xml.attr(u"numId").toInt();
            int abstract = -1;
            QHash<int, int> starts;
            const int depth = xml.depth();
            while (xml.child(depth)) {
                if (xml.name() == u"abstractNumId") {
                    abstract = xml.attr(u"val").toInt();
                } else if (xml.name() == u"lvlOverride") {
                    const int l = xml.attr(u"ilvl").toInt();
                    const int d = xml.depth();
                    while (xml.child(d)) {
                        if (xml.name() == u"startOverride")
                            starts.insert(l, qBound(0, xml.attr(u"val").toInt(), 32767));
                        xml.skip();
                    }
                    continue;
                }
                xml.skip();
            }
            if (abstract >= 0) {
                lists.addOverride(id, abstract, starts);
                abstractOf->insert(id, abstract);
            }
        }
    }
}

// What every part of a package shares while it is read.
struct Context {
    Package package;
    QTextDocument* doc = nullptr;
    QMap<int, rtf::KeptFont> groupFonts;  // the fonts of notes', headers' and footers' groups
    QHash<QString, Style> styles;
    QTextCharFormat defaultChar;
    QTextBlockFormat defaultBlock;
    rtf::ListNumbering lists;
    QHash<int, std::array<QTextCharFormat, rtf::kListLevels>> markerFormats;  // by abstract id
    QHash<int, int> abstractOf;
    QHash<QString, std::shared_ptr<QTextDocument>> footnotes, endnotes;  // by id
    QHash<QString, QTextImageFormat> pictures;                           // by part name
    qint64 budget = rtf::limits::kMaxDecodedPixels;
    int notes = 0;
    int fields = 0;
    int paragraphs = 0;
    QStringList warnings;
    QString error;

    void warn(const QString& w)
    {
        if (!warnings.contains(w)) warnings.append(w);
    }
};

Relationships readRelationships(Context& c, const QString& part)
{
    Relationships rels;
    const int slash = int(part.lastIndexOf(u'/'));
    const QString name = part.left(slash + 1) + QStringLiteral("_rels/") + part.mid(slash + 1) +
                         QStringLiteral(".rels");
    if (!c.package.contains(name)) return rels;
    QByteArray bytes;
    QString why;
    if (!c.package.read(name, &bytes, &why)) {
        c.warn(why);
        return rels;
    }
    XmlReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.step() != QXmlStreamReader::StartElement || xml.name() != u"Relationship") continue;
        Relationship r;
        r.external = xml.attr(u"TargetMode") == QLatin1String("External");
        r.type = xml.attr(u"Type").section(u'/', -1);
        const QString target = xml.attr(u"Target");
        r.target = r.external ? target : resolvePartName(part, target);
        if (!r.external && r.target.isEmpty())
            c.warn(tr("a relationship to \"%1\", outside the package, was ignored").arg(target));
        rels.insert(xml.attr(u"Id"), r);
    }
    if (xml.hasError()) c.warn(tr("\"%1\" is broken: %2").arg(name, xml.errorString()));
    return rels;
}

// The resolved formats of style `id`, its bases first.
const Style* resolvedStyle(Context& c, const QString& id, QHash<QString, Style>& done,
                           int depth = 0)
{
    if (auto it = done.constFind(id); it != done.constEnd()) return &*it;
    auto own = c.styles.constFind(id);
    if (own == c.styles.constEnd()) return nullptr;
    Style s = *own;
    if (!s.basedOn.isEmpty() && s.basedOn != id && depth < limits::kMaxStyleChain) {
        if (const Style* base = resolvedStyle(c, s.basedOn, done, depth + 1)) {
            QTextCharFormat chr = base->chr;
            chr.merge(s.chr);
            s.chr = chr;
            QTextBlockFormat block = base->para.block;
            block.merge(s.para.block);
            s.para.block = block;
            if (s.para.numbering.numId < 0) s.para.numbering = base->para.numbering;
            s.para.hasIndent = s.para.hasIndent || base->para.hasIndent;
        }
    }
    return &*done.insert(id, s);
}

void readStyles(Context& c, const QByteArray& bytes)
{
    XmlReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.step() != QXmlStreamReader::StartElement) continue;
        const auto n = xml.name();
        if (n == u"rPrDefault" || n == u"pPrDefault") {
            const bool run = n == u"rPrDefault";
            const int depth = xml.depth();
            while (xml.child(depth)) {
                if (run && xml.name() == u"rPr") {
                    readRunProperties(xml, c.defaultChar);
                } else if (!run && xml.name() == u"pPr") {
                    ParagraphProperties p;
                    readParagraphProperties(xml, p, nullptr, nullptr);
                    c.defaultBlock = p.block;
                } else {
                    xml.skip();
                }
            }
        } else if (n == u"style") {
            const QString type = xml.attr(u"type");
            const QString id = xml.attr(u"styleId");
            Style s;
            s.paragraph = type != QLatin1String("character");
            const bool usable = type == QLatin1String("paragraph") || !s.paragraph;
            const int depth = xml.depth();
            while (xml.child(depth)) {
                if (xml.name() == u"basedOn") {
                    s.basedOn = xml.attr(u"val");
                } else if (xml.name() == u"rPr") {
                    readRunProperties(xml, s.chr);
                    continue;
                } else if (xml.name() == u"pPr") {
                    readParagraphProperties(xml, s.para, nullptr, nullptr);
                    continue;
                }
                xml.skip();
            }
            if (usable && !id.isEmpty()) c.styles.insert(id, s);
        }
    }
    if (xml.hasError())
        c.warn(tr("its styles are broken (%1); they were ignored").arg(xml.errorString()));
}

// One story of the package (the body, a note, a header) into a document at a cursor.
class StoryReader {
public:
    StoryReader(Context& c, const QString& part, QTextCursor cursor)
        : m_c(c), m_part(part), m_cursor(cursor), m_rels(readRelationships(c, part))
    {}

    // Reads the children of the element open in `xml` (w:body, w:ftr, w:footnote ...).
    void readStory(XmlReader& xml, Section* lastSection = nullptr);
    QList<Section> sections;

private:
    struct RunState {
        QTextCharFormat format;
    };
    void readBlockContent(XmlReader& xml, int tableDepth);
    void readParagraph(XmlReader& xml, int tableDepth);
    void readParagraphContent(XmlReader& xml, const QTextCharFormat& paraChar);
    void readRun(XmlReader& xml, const QTextCharFormat& paraChar);
    void readTable(XmlReader& xml, int tableDepth);
    void readDrawing(XmlReader& xml, const QTextCharFormat& f);
    void readTextBox(XmlReader& xml);
    void insertPicture(const QString& relId, QSizeF twips, const QTextCharFormat& f);
    void insertText(const QString& text, const QTextCharFormat& f);
    void insertNote(const QString& id, bool endnote, const QTextCharFormat& f);
    void startParagraph(const QTextBlockFormat& f, const QTextCharFormat& mark);
    QTextCharFormat withField(QTextCharFormat f) const;

    Context& m_c;
    QString m_part;
    QTextCursor m_cursor;
    Relationships m_rels;
    QHash<QString, Style> m_resolved;
    bool m_fresh = true;  // the cursor's block is empty and no paragraph has it yet
    bool m_pageBreak = false;
    QStringList m_anchors;  // bookmarks that start at the next text
    QString m_href;
    // Fields: the instruction being read and the results being inserted, outermost first.
    struct Field {
        QString instruction;
        bool inResult = false;
        int number = 0;
    };
    QList<Field> m_fields;
    QList<QTextDocumentFragment> m_textBoxes;  // go after the paragraph they stand in
    bool m_sectionPending = false;

public:
    QList<QTextBlock> sectionStarts;  // the first block of each section after the first
};

QTextCharFormat StoryReader::withField(QTextCharFormat f) const
{
    if (!m_href.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorHref(m_href);
    }
    for (const Field& field : m_fields) {
        if (!field.inResult) continue;
        f.setProperty(rtf::FieldInstructionProperty, fieldGroup(field.instruction));
        f.setProperty(rtf::FieldNumberProperty, field.number);
        if (const QString target = rtf::hyperlinkTarget(field.instruction); !target.isEmpty()) {
            f.setAnchor(true);
            f.setAnchorHref(target);
        }
        break;
    }
    return f;
}

void StoryReader::insertText(const QString& text, const QTextCharFormat& format)
{
    if (text.isEmpty() || format.boolProperty(HiddenProperty)) return;
    // Inside a field's instruction nothing shows.
    for (const Field& field : m_fields)
        if (!field.inResult) return;
    QTextCharFormat f = withField(format);
    if (!m_anchors.isEmpty()) {
        f.setAnchor(true);
        f.setAnchorNames(m_anchors);
        m_anchors.clear();
    }
    m_cursor.insertText(text, f);
}

void StoryReader::startParagraph(const QTextBlockFormat& f, const QTextCharFormat& mark)
{
    if (++m_c.paragraphs > rtf::limits::kMaxParagraphs && m_c.error.isEmpty())
        m_c.error = tr("it holds more than %1 paragraphs").arg(rtf::limits::kMaxParagraphs);
    QTextBlockFormat block = f;
    if (m_pageBreak) block.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    m_pageBreak = false;
    if (m_fresh) {
        // Merged: a cell's own format is that of its first block's character format.
        m_cursor.setBlockFormat(block);
        m_cursor.mergeBlockCharFormat(mark);
    } else {
        m_cursor.insertBlock(block, mark);
    }
    m_fresh = false;
    if (m_sectionPending) {
        m_sectionPending = false;
        sectionStarts.append(m_cursor.block());
    }
}

void StoryReader::readStory(XmlReader& xml, Section* lastSection)
{
    const int depth = xml.depth();
    while (xml.child(depth)) {
        if (xml.name() == u"sectPr" && lastSection) {
            *lastSection = readSection(xml);
            continue;
        }
        readBlockContent(xml, 0);
    }
}

// An element that holds paragraphs and tables (or wraps them: w:sdt, w:customXml).
void StoryReader::readBlockContent(XmlReader& xml, int tableDepth)
{
    if (!m_c.error.isEmpty()) {
        xml.skip();
        return;
    }
    const auto n = xml.name();
    if (n == u"p") {
        readParagraph(xml, tableDepth);
    } else if (n == u"tbl") {
        readTable(xml, tableDepth);
    } else if (n == u"sdt" || n == u"sdtContent" || n == u"customXml" || n == u"ins" ||
               n == u"smartTag" || n == u"moveTo") {
        const int depth = xml.depth();
        while (xml.child(depth)) readBlockContent(xml, tableDepth);
    } else if (n == u"AlternateContent") {
        xml.firstAlternative([&] { readBlockContent(xml, tableDepth); });
    } else {
        xml.skip();
    }
}

void StoryReader::readParagraph(XmlReader& xml, int tableDepth)
{
    Q_UNUSED(tableDepth);
    // Properties first: a pPr is the paragraph's first child.
    ParagraphProperties own;
    QTextCharFormat mark;
    Section section;
    const int depth = xml.depth();
    bool started = false;
    QTextCharFormat paraChar;
    auto start = [&] {
        started = true;
        const Style* style =
            own.style.isEmpty() ? nullptr : resolvedStyle(m_c, own.style, m_resolved);
        if (!style) style = resolvedStyle(m_c, QStringLiteral("Normal"), m_resolved);
        QTextBlockFormat block = m_c.defaultBlock;
        paraChar = m_c.defaultChar;
        Numbering numbering;
        bool styledIndent = false;
        if (style) {
            block.merge(style->para.block);
            paraChar.merge(style->chr);
            numbering = style->para.numbering;
            styledIndent = style->para.hasIndent;
        }
        block.merge(own.block);
        if (own.numbering.numId >= 0) numbering = own.numbering;
        if (!own.style.isEmpty()) block.setProperty(StyleProperty, own.style);
        QString marker;
        QTextCharFormat markerFormat = paraChar;
        if (numbering.numId > 0) {
            if (const rtf::ListLevel* level = m_c.lists.level(numbering.numId, numbering.ilvl)) {
                block.setProperty(rtf::ListOverrideProperty, numbering.numId);
                block.setProperty(rtf::ListLevelProperty, numbering.ilvl);
                block.setProperty(ListOriginProperty, 1);
                // The level's indents, but for those the paragraph gives itself ("hanging"
                // alone keeps the level's left).
                if (level->hasIndent && !styledIndent) {
                    if (!own.block.hasProperty(QTextFormat::BlockLeftMargin))
                        block.setLeftMargin(rtf::pixelsFromTwips(level->left));
                    if (!own.block.hasProperty(QTextFormat::TextIndent))
                        block.setTextIndent(rtf::pixelsFromTwips(level->first));
                }
                marker = m_c.lists.next(numbering.numId, numbering.ilvl);
                // A level without a number has no tab or space after it either.
                if (!marker.isEmpty() && level->follow == 0) marker += u'\t';
                if (!marker.isEmpty() && level->follow == 1) marker += u' ';
                const int abstract = m_c.abstractOf.value(numbering.numId, -1);
                if (auto it = m_c.markerFormats.constFind(abstract);
                    it != m_c.markerFormats.constEnd())
                    markerFormat.merge((*it)[size_t(numbering.ilvl)]);
                if (markerFormat.fontFamilies().toStringList().value(0).contains(
                        QLatin1String("Symbol")) ||
                    markerFormat.fontFamilies().toStringList().value(0).contains(
                        QLatin1String("Wingdings")))
                    markerFormat.setFontFamilies(paraChar.fontFamilies().toStringList());
            }
        }
        // The file measures stops from the text's edge; the model, from the first line's start.
        if (QList<QTextOption::Tab> tabs = block.tabPositions(); !tabs.isEmpty()) {
            const double origin = rtf::tabOrigin(block);
            for (QTextOption::Tab& t : tabs) t.position -= origin;
            block.setTabPositions(tabs);
        }
        rtf::setMadeTabs(block, rtf::pixelsFromTwips(rtf::kDefaultTabTwips));
        QTextCharFormat markChar = paraChar;
        markChar.merge(mark);
        startParagraph(block, markChar);
        if (!marker.isEmpty()) {
            markerFormat.setProperty(rtf::ListMarkerProperty, true);
            m_cursor.insertText(marker, markerFormat);
        }
    };
    while (xml.child(depth)) {
        if (!started && xml.name() == u"pPr") {
            readParagraphProperties(xml, own, &mark, &section);
            continue;
        }
        if (!started) start();
        readParagraphContent(xml, paraChar);
    }
    if (!started) start();
    // Text boxes anchored in the paragraph follow it.
    for (const QTextDocumentFragment& box : std::as_const(m_textBoxes)) {
        m_cursor.insertBlock();
        m_cursor.insertFragment(box);
    }
    m_textBoxes.clear();
    if (own.sectionEnds) {
        sections.append(section);
        m_sectionPending = true;
    }
}

// What a paragraph holds: runs, and what wraps them (hyperlinks, fields, insertions).
void StoryReader::readParagraphContent(XmlReader& xml, const QTextCharFormat& paraChar)
{
    const auto n = xml.name();
    if (n == u"r") {
        readRun(xml, paraChar);
    } else if (n == u"hyperlink") {
        const QString before = m_href;
        const QString anchor = xml.attr(u"anchor");
        const auto rel = m_rels.constFind(xml.attr(u"id"));
        if (rel != m_rels.constEnd() && rel->external)
            m_href = rel->target + (anchor.isEmpty() ? QString() : u'#' + anchor);
        else if (!anchor.isEmpty())
            m_href = u'#' + anchor;
        const int depth = xml.depth();
        while (xml.child(depth)) readParagraphContent(xml, paraChar);
        m_href = before;
    } else if (n == u"fldSimple") {
        m_fields.append({xml.attr(u"instr"), true, ++m_c.fields});
        const int depth = xml.depth();
        while (xml.child(depth)) readParagraphContent(xml, paraChar);
        m_fields.removeLast();
    } else if (n == u"bookmarkStart") {
        const QString name = xml.attr(u"name");
        if (!name.isEmpty() && name != QLatin1String("_GoBack")) m_anchors.append(name);
        xml.skip();
    } else if (n == u"ins" || n == u"smartTag" || n == u"customXml" || n == u"sdt" ||
               n == u"sdtContent" || n == u"moveTo" || n == u"dir" || n == u"bdo") {
        const int depth = xml.depth();
        while (xml.child(depth)) readParagraphContent(xml, paraChar);
    } else if (n == u"AlternateContent") {
        xml.firstAlternative([&] { readParagraphContent(xml, paraChar); });
    } else if (n == u"oMathPara" || n == u"oMath") {
        // An equation shows its text.
        QTextCharFormat f = paraChar;
        const int depth = xml.depth();
        while (!xml.atEnd() && xml.depth() >= depth) {
            if (xml.step() == QXmlStreamReader::StartElement && xml.name() == u"t")
                insertText(xml.text(), f);
        }
    } else {
        xml.skip();
    }
}

void StoryReader::readRun(XmlReader& xml, const QTextCharFormat& paraChar)
{
    QTextCharFormat f = paraChar;
    const int depth = xml.depth();
    while (xml.child(depth)) {
        const auto n = xml.name();
        if (n == u"rPr") {
            QString style;
            QTextCharFormat own;
            readRunProperties(xml, own, &style);
            if (!style.isEmpty()) {
                if (const Style* s = resolvedStyle(m_c, style, m_resolved)) f.merge(s->chr);
                f.setProperty(StyleProperty, style);
            }
            f.merge(own);
            continue;
        }
        if (n == u"t" || n == u"delText") {
            const QString text = xml.text();
            if (n == u"t") insertText(text, f);
            continue;
        }
        if (n == u"tab" || n == u"ptab") {
            insertText(QStringLiteral("\t"), f);
        } else if (n == u"br" || n == u"cr") {
            const QString type = xml.attr(u"type");
            if (type == QLatin1String("page")) {
                if (m_cursor.block().length() > 1) {
                    QTextBlockFormat next = m_cursor.blockFormat();
                    next.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                    next.clearProperty(rtf::SectionIndexProperty);
                    m_cursor.insertBlock(next, f);
                } else {
                    QTextBlockFormat here = m_cursor.blockFormat();
                    here.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
                    m_cursor.setBlockFormat(here);
                }
            } else if (type != QLatin1String("column")) {
                insertText(QString(QChar::LineSeparator), f);
            }
        } else if (n == u"noBreakHyphen") {
            insertText(QString(QChar(0x2011)), f);
        } else if (n == u"softHyphen") {
            insertText(QString(QChar::SoftHyphen), f);
        } else if (n == u"sym") {
            bool ok = false;
            const uint code = xml.attr(u"char").toUInt(&ok, 16);
            if (ok && code > 0 && code < 0x10000) insertText(symbolText(QString(QChar(code))), f);
        } else if (n == u"fldChar") {
            const QString type = xml.attr(u"fldCharType");
            if (type == QLatin1String("begin"))
                m_fields.append({QString(), false, ++m_c.fields});
            else if (type == QLatin1String("separate") && !m_fields.isEmpty())
                m_fields.last().inResult = true;
            else if (type == QLatin1String("end") && !m_fields.isEmpty())
                m_fields.removeLast();
        } else if (n == u"instrText") {
            const QString text = xml.text();
            if (!m_fields.isEmpty() && !m_fields.last().inResult &&
                m_fields.last().instruction.size() < rtf::limits::kMaxFieldInstruction)
                m_fields.last().instruction += text;
            continue;
        } else if (n == u"footnoteReference" || n == u"endnoteReference") {
            insertNote(xml.attr(u"id"), n == u"endnoteReference", f);
        } else if (n == u"drawing" || n == u"pict" || n == u"object") {
            readDrawing(xml, f);
            continue;
        } else if (n == u"AlternateContent") {
            xml.firstAlternative([&] {
                const auto m = xml.name();
                if (m == u"drawing" || m == u"pict" || m == u"object")
                    readDrawing(xml, f);
                else
                    xml.skip();
            });
            continue;
        }
        xml.skip();
    }
}

// A picture (w:drawing, or VML's v:imagedata in w:pict and w:object) at its size; a text box's
// paragraphs go after the paragraph.
void StoryReader::readDrawing(XmlReader& xml, const QTextCharFormat& f)
{
    QSizeF twips;
    QString picture;
    QString object, program;  // an embedded object's relationship and class
    const int depth = xml.depth();
    while (!xml.atEnd() && xml.depth() >= depth) {
        if (xml.step() != QXmlStreamReader::StartElement) continue;
        const auto n = xml.name();
        if (n == u"extent") {
            twips = QSizeF(xml.attr(u"cx").toDouble() / kEmuPerTwip,
                           xml.attr(u"cy").toDouble() / kEmuPerTwip);
        } else if (n == u"blip") {
            picture = xml.attr(u"embed");
        } else if (n == u"imagedata") {
            picture = xml.attr(u"id");
        } else if (n == u"shape" && twips.isEmpty()) {
            // VML: style="width:120pt;height:80pt"
            const QString style = xml.attr(u"style");
            double w = 0, h = 0;
            for (const QString& part : style.split(u';')) {
                const QString key = part.section(u':', 0, 0).trimmed();
                QString value = part.section(u':', 1).trimmed();
                double scale = 20;  // points
                if (value.endsWith(QLatin1String("in"))) scale = 1440;
                if (value.endsWith(QLatin1String("cm"))) scale = 1440 / 2.54;
                if (value.endsWith(QLatin1String("mm"))) scale = 144 / 2.54;
                value.chop(2);
                if (key == QLatin1String("width")) w = value.toDouble() * scale;
                if (key == QLatin1String("height")) h = value.toDouble() * scale;
            }
            if (w > 0 && h > 0) twips = {w, h};
        } else if (n == u"OLEObject") {
            if (xml.attr(u"Type") != QLatin1String("Link")) object = xml.attr(u"id");
            program = xml.attr(u"ProgID");
        } else if (n == u"txbxContent") {
            readTextBox(xml);
        }
    }
    // An embedded object shows its picture and keeps its part, to be written back with it.
    QTextCharFormat around = f;
    if (const auto rel = m_rels.constFind(object); rel != m_rels.constEnd() && !rel->external) {
        QByteArray bytes;
        QString why;
        if (m_c.package.read(rel->target, &bytes, &why)) {
            around.setProperty(EmbeddedPartProperty, bytes);
            around.setProperty(EmbeddedNameProperty, rel->target.section(u'/', -1));
            around.setProperty(EmbeddedClassProperty, program);
        } else {
            m_c.warn(why);
        }
    }
    if (!picture.isEmpty()) insertPicture(picture, twips, around);
}

void StoryReader::readTextBox(XmlReader& xml)
{
    QTextDocument box;
    StoryReader inner(m_c, m_part, QTextCursor(&box));
    inner.m_rels = m_rels;
    inner.readStory(xml);
    m_textBoxes.append(QTextDocumentFragment(&box));
}

void StoryReader::insertPicture(const QString& relId, QSizeF twips, const QTextCharFormat& f)
{
    const auto rel = m_rels.constFind(relId);
    if (rel == m_rels.constEnd()) return;
    if (rel->external) {
        m_c.warn(tr("a picture linked from \"%1\" was not read").arg(rel->target));
        return;
    }
    if (rel->target.isEmpty()) return;
    QTextImageFormat image;
    if (auto known = m_c.pictures.constFind(rel->target); known != m_c.pictures.constEnd()) {
        image = *known;
    } else {
        QByteArray bytes;
        QString why;
        if (!m_c.package.read(rel->target, &bytes, &why)) {
            m_c.warn(why);
            return;
        }
        const QString suffix = rel->target.section(u'.', -1).toLower();
        rtf::PictureData p;
        p.bytes = bytes;
        p.goalw = qRound(twips.width());
        p.goalh = qRound(twips.height());
        if (suffix == QLatin1String("png")) {
            p.type = "pngblip";
        } else if (suffix == QLatin1String("jpg") || suffix == QLatin1String("jpeg")) {
            p.type = "jpegblip";
        } else if (suffix == QLatin1String("emf")) {
            p.type = "emfblip";
        } else if (suffix == QLatin1String("wmf")) {
            p.type = "wmetafile8";
        }
        if (!p.type.isEmpty()) {
            image = rtf::pictureFormat(p, *m_c.doc, nullptr, &m_c.budget);
        } else {
            // GIF, BMP, SVG and the rest that Qt's image readers know: shown as read, written
            // back as PNG.
            QBuffer buffer(&bytes);
            QImageReader reader(&buffer);
            const QSize size = reader.size();
            QImage decoded;
            if (size.isValid() && qint64(size.width()) * size.height() <= m_c.budget) {
                m_c.budget -= qint64(size.width()) * size.height();
                decoded = reader.read();
            } else if (!size.isValid() && suffix == QLatin1String("svg")) {
                decoded = reader.read();
            }
            if (decoded.isNull()) {
                image =
                    rtf::placeholderFormat(twips.isEmpty() ? QSizeF(1440, 1440) : twips, *m_c.doc);
            } else {
                const QString name = QStringLiteral("docx:%1").arg(rel->target);
                m_c.doc->addResource(QTextDocument::ImageResource, QUrl(name), decoded);
                image.setName(name);
                const QSizeF px = twips.isEmpty() ? QSizeF(decoded.size())
                                                  : QSizeF(rtf::pixelsFromTwips(twips.width()),
                                                           rtf::pixelsFromTwips(twips.height()));
                image.setWidth(qBound(1.0, px.width(), double(rtf::limits::kMaxImageSide)));
                image.setHeight(qBound(1.0, px.height(), double(rtf::limits::kMaxImageSide)));
            }
        }
        m_c.pictures.insert(rel->target, image);
    }
    if (!twips.isEmpty()) {
        image.setWidth(
            qBound(1.0, rtf::pixelsFromTwips(twips.width()), double(rtf::limits::kMaxImageSide)));
        image.setHeight(
            qBound(1.0, rtf::pixelsFromTwips(twips.height()), double(rtf::limits::kMaxImageSide)));
    }
    QTextImageFormat shown = image;
    for (int property :
         {int(EmbeddedPartProperty), int(EmbeddedNameProperty), int(EmbeddedClassProperty)})
        if (f.hasProperty(property)) shown.setProperty(property, f.property(property));
    const QTextCharFormat around = withField(f);
    if (around.isAnchor()) {
        shown.setAnchor(true);
        shown.setAnchorHref(around.anchorHref());
    }
    for (const Field& field : m_fields)
        if (!field.inResult) return;
    m_cursor.insertImage(shown);
}

// A note's mark, with the note kept as the model keeps an RTF note: its group and its text.
void StoryReader::insertNote(const QString& id, bool endnote, const QTextCharFormat& f)
{
    const std::shared_ptr<QTextDocument> kept = (endnote ? m_c.endnotes : m_c.footnotes).value(id);
    QTextDocument empty;
    const QTextDocument& note = kept ? *kept : empty;
    QTextCharFormat mark = f;
    mark.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    const QString text = note.toPlainText().trimmed();
    // As Word writes a note in RTF: its number first.
    const QByteArray words =
        endnote ? "\\footnote\\ftnalt{\\super\\chftn} " : "\\footnote{\\super\\chftn} ";
    mark.setProperty(rtf::NoteGroupProperty, rtfGroup(note, words, m_c.doc, &m_c.groupFonts));
    mark.setProperty(rtf::NoteTextProperty, text.left(rtf::limits::kMaxNoteText));
    mark.setProperty(rtf::NoteNumberProperty, ++m_c.notes);
    if (endnote) mark.setProperty(rtf::NoteEndProperty, true);
    mark.setToolTip(text.left(rtf::limits::kMaxNoteText));
    mark.clearProperty(QTextFormat::IsAnchor);
    mark.clearProperty(QTextFormat::AnchorHref);
    m_cursor.insertText(QString::number(m_c.notes), mark);
}

namespace {
struct Border {
    double width = 0;  // pixels; 0: none
    QColor color;
};

Border readBorder(const XmlReader& xml)
{
    Border b;
    const QString v = xml.attr(u"val");
    if (v.isEmpty() || v == QLatin1String("nil") || v == QLatin1String("none")) return b;
    // w:sz is in eighths of a point.
    const double points = qBound(0.25, xml.attr(u"sz").toDouble() / 8.0, 12.0);
    b.width = qMax(1.0, points * rtf::layoutDpi() / 72.0);
    b.color = colorOf(xml.attr(u"color"));
    if (!b.color.isValid()) b.color = Qt::black;
    return b;
}

// top, left, bottom, right, insideH, insideV
using Borders = std::array<std::optional<Border>, 6>;

void readBorders(XmlReader& xml, Borders& borders)
{
    const int depth = xml.depth();
    while (xml.child(depth)) {
        const auto n = xml.name();
        const int side = n == u"top"                     ? 0
                         : n == u"left" || n == u"start" ? 1
                         : n == u"bottom"                ? 2
                         : n == u"right" || n == u"end"  ? 3
                         : n == u"insideH"               ? 4
                         : n == u"insideV"               ? 5
                                                         : -1;
        if (side >= 0) borders[size_t(side)] = readBorder(xml);
        xml.skip();
    }
}

// A table's room inside its cells, in twips, by side (top, left, bottom, right); a side the
// file leaves out keeps the table's padding.
using CellMargins = std::array<std::optional<double>, 4>;

void readCellMargins(XmlReader& xml, CellMargins& margins)
{
    const int depth = xml.depth();
    while (xml.child(depth)) {
        const auto n = xml.name();
        const int side = n == u"top"                     ? 0
                         : n == u"left" || n == u"start" ? 1
                         : n == u"bottom"                ? 2
                         : n == u"right" || n == u"end"  ? 3
                                                         : -1;
        bool ok = false;
        const double w = twipsAttr(xml, u"w", &ok);
        const QString type = xml.attr(u"type");
        if (side >= 0 && ok && (type.isEmpty() || type == QLatin1String("dxa")))
            margins[size_t(side)] = qBound(0.0, w, 1440.0);
        xml.skip();
    }
}

void setCellMargins(QTextTableCellFormat& f, const CellMargins& m)
{
    if (m[0]) f.setTopPadding(rtf::pixelsFromTwips(*m[0]));
    if (m[1]) f.setLeftPadding(rtf::pixelsFromTwips(*m[1]));
    if (m[2]) f.setBottomPadding(rtf::pixelsFromTwips(*m[2]));
    if (m[3]) f.setRightPadding(rtf::pixelsFromTwips(*m[3]));
}

void setBorder(QTextTableCellFormat& f, int side, const Border& b)
{
    const auto style =
        b.width > 0 ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None;
    switch (side) {
    case 0:
        f.setTopBorder(b.width);
        f.setTopBorderStyle(style);
        f.setTopBorderBrush(b.color);
        break;
    case 1:
        f.setLeftBorder(b.width);
        f.setLeftBorderStyle(style);
        f.setLeftBorderBrush(b.color);
        break;
    case 2:
        f.setBottomBorder(b.width);
        f.setBottomBorderStyle(style);
        f.setBottomBorderBrush(b.color);
        break;
    case 3:
        f.setRightBorder(b.width);
        f.setRightBorderStyle(style);
        f.setRightBorderBrush(b.color);
        break;
    }
}
}  // namespace

void StoryReader::readTable(XmlReader& xml, int tableDepth)
{
    const int depth = xml.depth();
    if (tableDepth >= limits::kMaxTableDepth) {
        // Deeper tables keep their text, as paragraphs of the cell they stand in.
        while (!xml.atEnd() && xml.depth() >= depth) {
            if (xml.step() == QXmlStreamReader::StartElement && xml.name() == u"p")
                readParagraph(xml, tableDepth);
        }
        return;
    }
    QList<double> grid;
    Borders tableBorders;
    QTextTable* table = nullptr;
    int row = -1;
    struct Merge {
        int row, column, rows, columns;
    };
    QList<Merge> merges;
    QHash<int, int> openDown;  // column: index in merges of the cell that vertical merges join
    QList<QPair<int, int>> bottomFromTable;  // cells without a bottom border of their own
    Qt::Alignment alignment = Qt::AlignLeft;
    CellMargins cellMargins;
    int headerRows = 0;  // the rows at its start that repeat on every page
    bool anyBorder = false;
    auto ensureTable = [&](int columns) {
        if (table) return;
        if (!m_fresh) {
            m_cursor.insertBlock();
            m_fresh = true;
        }
        // A table inserted at a paragraph's start leaves an empty paragraph before it; joined
        // to the one before, the paragraphs stay as they were.
        const QTextBlock previous = m_cursor.block().previous();
        if (previous.isValid() && m_cursor.atBlockStart()) {
            QTextCursor before(previous);
            bool sameCell = before.currentFrame() == m_cursor.currentFrame();
            if (auto* t = qobject_cast<QTextTable*>(m_cursor.currentFrame()))
                sameCell =
                    sameCell && t->cellAt(previous.position()) == t->cellAt(m_cursor.position());
            if (sameCell) m_cursor.deletePreviousChar();
        }
        QTextTableFormat f;
        f.setBorder(0);
        f.setBorderStyle(QTextFrameFormat::BorderStyle_None);
        f.setCellSpacing(0);
        f.setCellPadding(rtf::pixelsFromTwips(72));
        if (!grid.isEmpty()) {
            QList<QTextLength> widths;
            for (double w : grid)
                widths.append(QTextLength(QTextLength::FixedLength, rtf::pixelsFromTwips(w)));
            f.setColumnWidthConstraints(widths);
        }
        table = m_cursor.insertTable(1, qMax(1, columns), f);
    };
    while (xml.child(depth)) {
        const auto n = xml.name();
        if (n == u"tblPr") {
            const int d = xml.depth();
            while (xml.child(d)) {
                if (xml.name() == u"tblBorders") {
                    readBorders(xml, tableBorders);
                    continue;
                }
                if (xml.name() == u"tblCellMar") {
                    readCellMargins(xml, cellMargins);
                    continue;
                }
                if (xml.name() == u"jc") {
                    const QString v = xml.attr(u"val");
                    alignment = v == QLatin1String("center") ? Qt::AlignHCenter
                                : v == QLatin1String("right") || v == QLatin1String("end")
                                    ? Qt::AlignRight
                                    : Qt::AlignLeft;
                }
                xml.skip();
            }
        } else if (n == u"tblGrid") {
            const int d = xml.depth();
            while (xml.child(d)) {
                if (xml.name() == u"gridCol" && grid.size() < limits::kMaxTableColumns)
                    grid.append(qMax(0.0, twipsAttr(xml, u"w")));
                xml.skip();
            }
        } else if (n == u"tr") {
            if (row + 1 >= limits::kMaxTableRows) {
                xml.skip();
                continue;
            }
            ensureTable(int(grid.size()));
            ++row;
            if (row >= table->rows()) table->appendRows(1);
            int column = 0;
            const int d = xml.depth();
            while (xml.child(d)) {
                const auto cn = xml.name();
                if (cn == u"trPr") {
                    const int pd = xml.depth();
                    while (xml.child(pd)) {
                        if (xml.name() == u"tblHeader" && isOn(xml) && headerRows == row)
                            headerRows = row + 1;
                        xml.skip();
                    }
                    continue;
                }
                if (cn == u"tblPrEx") {
                    xml.skip();
                    continue;
                }
                if (cn != u"tc") {
                    // A cell wrapped in a content control reads as one.
                    if (cn != u"sdt" && cn != u"customXml") {
                        xml.skip();
                        continue;
                    }
                }
                int span = 1;
                QString vMerge;
                bool merged = false;
                Borders cellBorders;
                QColor shading;
                CellMargins ownMargins = cellMargins;
                QTextCharFormat::VerticalAlignment valign = QTextCharFormat::AlignTop;
                bool started = false;
                bool discard = false;
                QTextDocument away;
                const int cd = xml.depth();
                while (xml.child(cd)) {
                    const auto en = xml.name();
                    if (en == u"sdtContent" || en == u"tc") continue;  // step inside
                    if (en == u"sdtPr" || en == u"sdtEndPr") {
                        xml.skip();
                        continue;
                    }
                    if (en == u"tcPr" && !started) {
                        const int pd = xml.depth();
                        while (xml.child(pd)) {
                            const auto pn = xml.name();
                            if (pn == u"gridSpan") {
                                span =
                                    qBound(1, xml.attr(u"val").toInt(), limits::kMaxTableColumns);
                            } else if (pn == u"vMerge") {
                                merged = true;
                                vMerge = xml.attr(u"val");
                            } else if (pn == u"tcBorders") {
                                readBorders(xml, cellBorders);
                                continue;
                            } else if (pn == u"tcMar") {
                                readCellMargins(xml, ownMargins);
                                continue;
                            } else if (pn == u"shd") {
                                shading = colorOf(xml.attr(u"fill"));
                            } else if (pn == u"vAlign") {
                                const QString v = xml.attr(u"val");
                                valign = v == QLatin1String("center") ? QTextCharFormat::AlignMiddle
                                         : v == QLatin1String("bottom")
                                             ? QTextCharFormat::AlignBottom
                                             : QTextCharFormat::AlignTop;
                            }
                            xml.skip();
                        }
                        continue;
                    }
                    if (!started) {
                        started = true;
                        if (column + span > table->columns()) {
                            if (column + span > limits::kMaxTableColumns) {
                                xml.skip();
                                continue;
                            }
                            table->appendColumns(column + span - table->columns());
                        }
                        QTextTableCell cell = table->cellAt(row, column);
                        QTextTableCellFormat cf = cell.format().toTableCellFormat();
                        // Inside borders stand between cells, the table's own around them;
                        // a cell's bottom is the table's once the last row is known (below).
                        const bool lastColumn = column + span >= table->columns();
                        const std::optional<Border> sides[] = {
                            tableBorders[row == 0 ? 0 : 4], tableBorders[column == 0 ? 1 : 5],
                            tableBorders[4], tableBorders[lastColumn ? 3 : 5]};
                        for (int side = 0; side < 4; ++side) {
                            std::optional<Border> b = cellBorders[size_t(side)];
                            if (!b) b = sides[side];
                            if (b && b->width > 0) {
                                setBorder(cf, side, *b);
                                anyBorder = true;
                            }
                        }
                        if (!cellBorders[2]) bottomFromTable.append({row, column});
                        if (shading.isValid()) cf.setBackground(shading);
                        setCellMargins(cf, ownMargins);
                        cf.setVerticalAlignment(valign);
                        cell.setFormat(cf);
                        if (merged && vMerge != QLatin1String("restart") &&
                            openDown.contains(column)) {
                            Merge& m = merges[openDown.value(column)];
                            m.rows = row - m.row + 1;
                            // The merged-away cell's text (mostly an empty paragraph) goes.
                            discard = true;
                            m_cursor = QTextCursor(&away);
                        } else {
                            openDown.remove(column);
                            if (merged || span > 1) {
                                merges.append({row, column, 1, span});
                                if (merged) openDown.insert(column, int(merges.size()) - 1);
                            }
                            m_cursor = cell.firstCursorPosition();
                        }
                        m_fresh = true;
                    }
                    readBlockContent(xml, tableDepth + 1);
                }
                if (discard) m_cursor = table->lastCursorPosition();
                column += span;
            }
        } else {
            xml.skip();
        }
    }
    if (!table) return;
    for (const Merge& m : std::as_const(merges))
        mergeCells(table, m.row, m.column, m.rows, m.columns);
    // The last row's cells end at the table's bottom border.
    if (tableBorders[2]) {
        for (const auto& [r, col] : std::as_const(bottomFromTable)) {
            QTextTableCell cell = table->cellAt(r, col);
            if (cell.row() != r || cell.column() != col || r + cell.rowSpan() < table->rows())
                continue;
            QTextTableCellFormat cf = cell.format().toTableCellFormat();
            setBorder(cf, 2, *tableBorders[2]);
            cell.setFormat(cf);
            anyBorder = anyBorder || tableBorders[2]->width > 0;
        }
    }
    QTextTableFormat f = table->format();
    f.setBorderCollapse(anyBorder);
    f.setAlignment(alignment);
    f.setHeaderRowCount(headerRows);
    table->setFormat(f);
    m_cursor = table->lastCursorPosition();
    m_cursor.movePosition(QTextCursor::NextBlock);
    m_fresh = true;
}

// The part of `rels` of that type; empty when there is none.
QString partOfType(const Relationships& rels, QStringView type)
{
    for (const Relationship& r : rels)
        if (!r.external && r.type == type) return r.target;
    return {};
}

void readNotes(Context& c, const QString& part, bool endnotes)
{
    if (part.isEmpty() || !c.package.contains(part)) return;
    QByteArray bytes;
    QString why;
    if (!c.package.read(part, &bytes, &why)) {
        c.warn(why);
        return;
    }
    XmlReader xml(bytes);
    while (!xml.atEnd()) {
        if (xml.step() != QXmlStreamReader::StartElement) continue;
        if (xml.name() != u"footnote" && xml.name() != u"endnote") continue;
        const QString type = xml.attr(u"type");
        if (!type.isEmpty() && type != QLatin1String("normal")) {
            xml.skip();
            continue;
        }
        if (c.footnotes.size() + c.endnotes.size() >= limits::kMaxNotes) {
            c.warn(tr("it has more than %1 notes; the rest were left out").arg(limits::kMaxNotes));
            break;
        }
        const QString id = xml.attr(u"id");
        auto note = std::make_shared<QTextDocument>();
        StoryReader reader(c, part, QTextCursor(note.get()));
        reader.readStory(xml);
        // The space Word puts after the note's number: the model's note brings its own.
        if (note->characterAt(0) == u' ' || note->characterAt(0) == u'\t') {
            QTextCursor space(note.get());
            space.deleteChar();
        }
        (endnotes ? c.endnotes : c.footnotes).insert(id, note);
    }
    if (xml.hasError())
        c.warn(tr("its notes are broken (%1); some were left out").arg(xml.errorString()));
}
}  // namespace

bool readDocx(const QByteArray& bytes, QTextDocument& doc, QString* error, ReadResult* result)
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
    const Relationships top = readRelationships(c, QString());
    QString main = partOfType(top, u"officeDocument");
    if (main.isEmpty() && c.package.contains(QStringLiteral("word/document.xml")))
        main = QStringLiteral("word/document.xml");
    if (main.isEmpty() || !c.package.contains(main))
        return fail(tr("it is a zip package without a word-processing document in it"));
    QByteArray body;
    if (!c.package.read(main, &body, &why)) return fail(why);

    const Relationships rels = readRelationships(c, main);
    QByteArray part;
    Parts kept;
    const QString stylesPart = partOfType(rels, u"styles");
    if (c.package.readIfPresent(stylesPart, &part, &c.warnings)) {
        readStyles(c, part);
        kept.append({QStringLiteral("styles"), part});
    }
    const QString numberingPart = partOfType(rels, u"numbering");
    if (c.package.readIfPresent(numberingPart, &part, &c.warnings)) {
        XmlReader xml(part);
        readNumbering(xml, c.lists, &c.markerFormats, &c.abstractOf);
        if (xml.hasError())
            c.warn(tr("its list definitions are broken (%1)").arg(xml.errorString()));
        kept.append({QStringLiteral("numbering"), part});
    }
    if (c.package.readIfPresent(partOfType(rels, u"theme"), &part, &c.warnings))
        kept.append({QStringLiteral("theme"), part});
    if (c.package.readIfPresent(partOfType(rels, u"fontTable"), &part, &c.warnings))
        kept.append({QStringLiteral("fontTable"), part});

    doc.clear();
    // The defaults are the document's font, not properties of every run.
    {
        QFont font = doc.defaultFont();
        if (const QString family = c.defaultChar.fontFamilies().toStringList().value(0);
            !family.isEmpty())
            font.setFamilies({family});
        if (c.defaultChar.fontPointSize() > 0) font.setPointSizeF(c.defaultChar.fontPointSize());
        doc.setDefaultFont(font);
        c.defaultChar.clearProperty(QTextFormat::FontFamilies);
        c.defaultChar.clearProperty(QTextFormat::FontPointSize);
    }
    const bool undo = doc.isUndoRedoEnabled();
    doc.setUndoRedoEnabled(false);
    readNotes(c, partOfType(rels, u"footnotes"), false);
    readNotes(c, partOfType(rels, u"endnotes"), true);

    XmlReader xml(body);
    StoryReader story(c, main, QTextCursor(&doc));
    Section last;
    bool sawBody = false;
    while (!xml.atEnd()) {
        if (xml.step() == QXmlStreamReader::StartElement && xml.name() == u"body") {
            sawBody = true;
            story.readStory(xml, &last);
        }
    }
    if (xml.hasError() || !sawBody || !c.error.isEmpty()) {
        doc.setUndoRedoEnabled(undo);
        if (!c.error.isEmpty()) return fail(c.error);
        return fail(xml.hasError() ? tr("its document part is broken at line %1: %2")
                                         .arg(xml.lineNumber())
                                         .arg(xml.errorString())
                                   : tr("its document part has no body"));
    }
    QList<Section> sections = story.sections;
    sections.append(last);

    rtf::DocumentExtras extras;
    extras.fonts = c.groupFonts;
    QHash<QString, QByteArray> pageParts;  // by part and kind: its group
    for (int i = 0; i < sections.size(); ++i) {
        const Section& s = sections[i];
        if (i == 0) {
            if (!s.paper.isEmpty()) rtf::setDocumentPageSize(doc, s.paper);
        } else if (i - 1 < story.sectionStarts.size()) {
            QTextCursor at(story.sectionStarts[i - 1]);
            QTextBlockFormat f = at.blockFormat();
            f.setProperty(rtf::SectionIndexProperty, i);
            if (!s.paper.isEmpty()) f.setProperty(rtf::SectionPageSizeProperty, s.paper);
            at.setBlockFormat(f);
        }
        extras.titlePage = extras.titlePage || s.titlePage;
        for (const Section::Part& p : s.parts) {
            const auto rel = rels.constFind(p.id);
            if (rel == rels.constEnd() || rel->external) continue;
            // A part that many sections name is read once.
            const QString key = rel->target + u'|' + QString::fromLatin1(p.kind);
            if (const auto made = pageParts.constFind(key); made != pageParts.constEnd()) {
                extras.pageParts.append({p.kind, *made, i});
                continue;
            }
            if (!c.package.readIfPresent(rel->target, &part, &c.warnings)) continue;
            QTextDocument content;
            XmlReader partXml(part);
            StoryReader partReader(c, rel->target, QTextCursor(&content));
            while (!partXml.atEnd()) {
                if (partXml.step() == QXmlStreamReader::StartElement &&
                    (partXml.name() == u"hdr" || partXml.name() == u"ftr"))
                    partReader.readStory(partXml);
            }
            if (partXml.hasError())
                c.warn(
                    tr("its part \"%1\" is broken (%2)").arg(rel->target, partXml.errorString()));
            const QByteArray group = rtfGroup(content, '\\' + p.kind, &doc, &extras.fonts);
            pageParts.insert(key, group);
            extras.pageParts.append({p.kind, group, i});
        }
    }
    rtf::setExtras(doc, extras);
    setKeptParts(doc, KeptDocxPartsProperty, kept);
    doc.setUndoRedoEnabled(undo);
    if (result) result->warnings = c.warnings;
    return true;
}

}  // namespace office

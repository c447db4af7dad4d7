/*
 * Converts the QTextList objects of a document into RTF list definitions and into paragraph
 * formats that refer to them. madeLists() walks the blocks and assigns the numbers; withEntries()
 * puts the resulting groups into the kept tables, and listedBlockFormat() takes a block's \ls from
 * the same result. The table and the paragraphs share the level indents and the rule for the start
 * number, so a change to either must suit both.
 */
#include "rtf/madelists.h"

#include <algorithm>

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "rtf/lengths.h"
#include "rtf/lists.h"
#include "rtf/page.h"
#include "rtf/rtf.h"

namespace rtf {

namespace {

QByteArray num(qint64 v) { return QByteArray::number(v); }

// Qt's indent starts at 1 for the outermost list, RTF's level at 0. Indent 1 gives 0, and anything
// past 9 stays at 8, the last level.
int levelOf(const QTextList* list) { return std::clamp(list->format().indent() - 1, 0, 8); }

// Each level indents half an inch more, the number hanging a quarter inch left of the text.
int levelLeft(int level) { return 720 * (level + 1); }
constexpr int kLevelFirst = -360;

// Disc, circle and square all end up as Bullet.
NumberFormat numberFormat(QTextListFormat::Style style)
{
    switch (style) {
    case QTextListFormat::ListDecimal: return NumberFormat::Decimal;
    case QTextListFormat::ListLowerAlpha: return NumberFormat::LowerLetter;
    case QTextListFormat::ListUpperAlpha: return NumberFormat::UpperLetter;
    case QTextListFormat::ListLowerRoman: return NumberFormat::LowerRoman;
    case QTextListFormat::ListUpperRoman: return NumberFormat::UpperRoman;
    default: return NumberFormat::Bullet;
    }
}

// The highest number that directly follows \word in the group, so "\listid5" and "\listid12" give
// 12. Finding none, or only negative ones, gives 0.
int largest(QByteArrayView group, const char* word)
{
    static QHash<QByteArray, QRegularExpression> patterns;
    QRegularExpression& pattern = patterns[word];
    // A newly inserted pattern is valid but empty, so emptiness is what marks one still to be
    // filled in.
    if (!pattern.isValid() || pattern.pattern().isEmpty())
        pattern.setPattern(QStringLiteral("\\\\%1(-?\\d+)").arg(QLatin1String(word)));
    int most = 0;
    auto it = pattern.globalMatch(QString::fromLatin1(group.data(), group.size()));
    while (it.hasNext()) most = std::max(most, it.next().captured(1).toInt());
    return most;
}

QByteArray listGroup(const QTextList* list, int id)
{
    const NumberFormat format = numberFormat(list->format().style());
    // An unset property reads as 0, which becomes 1 here.
    const int start = std::max(1, list->format().intProperty(ListStartProperty));
    QByteArray out = "{\\list\\listtemplateid" + num(id);
    // All nine levels are written with the same format and start, differing in indent and
    // placeholder; the paragraph's \ilvl picks one.
    for (int level = 0; level < kListLevels; ++level) {
        out += "{\\listlevel\\levelnfc" + num(int(format)) + "\\levelnfcn" + num(int(format)) +
               "\\leveljc0\\leveljcn0\\levelfollow0\\levelstartat" + num(start);
        // The text begins with its length: 1 for the bullet, 2 for a level placeholder and a
        // period. \levelnumbers gives the placeholder's position.
        if (format == NumberFormat::Bullet)
            out += "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
        else
            out += "{\\leveltext\\'02\\'0" + num(level) + ".;}{\\levelnumbers\\'01;}";
        out += "\\fi" + num(kLevelFirst) + "\\li" + num(levelLeft(level)) + "\\lin" +
               num(levelLeft(level)) + "}";
    }
    return out + "{\\listname ;}\\listid" + num(id) + "}\n";
}

}  // namespace

MadeLists madeLists(const QTextDocument& doc, QByteArrayView keptLists,
                    QByteArrayView keptOverrides)
{
    MadeLists made;
    // Starting past the kept numbers avoids clashes: with a highest kept \listid of 7, the first
    // new list gets 8.
    int id = std::max(largest(keptLists, "listid"), 0) + 1;
    int ls = largest(keptOverrides, "ls") + 1;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextList* list = b.textList();
        // A list's later blocks are skipped, so numbers follow the order in which lists first
        // appear.
        if (!list || made.ls.contains(list)) continue;
        made.ls.insert(list, ls);
        made.lists += listGroup(list, id);
        made.overrides +=
            "{\\listoverride\\listid" + num(id) + "\\listoverridecount0\\ls" + num(ls) + "}\n";
        ++id;
        ++ls;
    }
    return made;
}

QByteArray withEntries(QByteArray group, const QByteArray& entries, const char* destination)
{
    if (entries.isEmpty()) return group;
    if (group.isEmpty()) return "{\\*\\" + QByteArray(destination) + "\n" + entries + "}";
    // Inserts before the group's closing brace, so that the entries end up inside the table.
    group.insert(group.lastIndexOf('}'), entries);
    return group;
}

QTextBlockFormat listedBlockFormat(const QTextBlock& block, int ls)
{
    QTextBlockFormat f = block.blockFormat();
    // The block must belong to a list. This origin still reflects the old margins, for comparison
    // once they have changed.
    const double before = tabOrigin(block);
    f.setProperty(ListOverrideProperty, ls);
    f.setProperty(ListLevelProperty, levelOf(block.textList()));
    // Qt adds the list's indent at layout; the file has it in the paragraph's own, and the number
    // hanging left of the text unless the paragraph's first line has an indent of its own.
    f.setLeftMargin(f.leftMargin() + listIndent(block));
    if (f.textIndent() == 0) f.setTextIndent(pixelsFromTwips(kLevelFirst));
    // The stops stay where they were on the page, measured from the new first line's start.
    shiftTabStops(f, tabOrigin(f) - before);
    return f;
}

QString madeListMarker(const QTextBlock& block)
{
    const QTextList* list = block.textList();
    const NumberFormat format = numberFormat(list->format().style());
    if (format == NumberFormat::Bullet) return QStringLiteral("\u2022");
    // itemNumber() counts from 0, so with a start of 3 the second item is 1 + 3, "4.".
    const int start = std::max(1, list->format().intProperty(ListStartProperty));
    return formatNumber(list->itemNumber(block) + start, int(format)) + u'.';
}

}  // namespace rtf

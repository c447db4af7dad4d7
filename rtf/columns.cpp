/*
 * Stores a section's column layout as a property of a text block format and converts it from and
 * to RTF control words. Reading is stateful: \colno selects a column, and the \colw and \colsr
 * after it fill in that column's entry, so the same SectionColumns must be passed for successive
 * words.
 */
#include "rtf/columns.h"

#include <QTextBlockFormat>

#include "rtf/limits.h"

namespace rtf {

namespace {

constexpr int kMaxColumns = 16;  // as many as word processors offer

}  // namespace

SectionColumns sectionColumns(const QTextBlockFormat& f)
{
    const QVariant v = f.property(SectionColumnsProperty);
    return v.canConvert<SectionColumns>() ? v.value<SectionColumns>() : SectionColumns{};
}

void setSectionColumns(QTextBlockFormat& f, const SectionColumns& columns)
{
    // Equality ignores `numbered`, so a layout that differs from the default only in that reading
    // position is not stored.
    if (columns == SectionColumns{})
        f.clearProperty(SectionColumnsProperty);
    else
        f.setProperty(SectionColumnsProperty, QVariant::fromValue(columns));
}

ColumnWord readColumnWord(QByteArrayView word, bool hasParam, int param, SectionColumns& columns)
{
    if (word == "column") return ColumnWord::Break;
    if (word == "cols") {
        // A count of 0 becomes 1 and 40 becomes 16.
        columns.count = hasParam ? qBound(1, param, kMaxColumns) : 1;
    } else if (word == "colsx") {
        columns.gap = hasParam ? qBound(0, param, limits::kMaxTwips) : 720;
    } else if (word == "linebetcol") {
        columns.lines = !hasParam || param != 0;
    } else if (word == "colno") {
        columns.numbered = hasParam ? qBound(0, param, kMaxColumns) : 0;
    } else if (word == "colw" || word == "colsr") {
        // \colno3 gives index 2, and the list is padded to three entries with "none given" values.
        // The bound on \colno keeps it to at most 16.
        const int i = columns.numbered - 1;
        if (i < 0) return ColumnWord::Section;  // no \colno before it: for no column
        QList<int>& list = word == "colw" ? columns.widths : columns.gaps;
        while (list.size() <= i) list.append(word == "colw" ? 0 : -1);
        list[i] = hasParam ? qBound(0, param, limits::kMaxTwips) : (word == "colw" ? 0 : -1);
    } else {
        return ColumnWord::None;
    }
    return ColumnWord::Section;
}

QByteArray columnWords(const SectionColumns& columns)
{
    QByteArray words;
    if (columns.count > 1) words += "\\cols" + QByteArray::number(columns.count);
    if (columns.gap != 720) words += "\\colsx" + QByteArray::number(columns.gap);
    if (columns.lines) words += "\\linebetcol";
    for (int i = 0; i < qMax(columns.widths.size(), columns.gaps.size()); ++i) {
        // \colno has to come first, since the reader ignores widths and gaps until a column is
        // selected.
        words += "\\colno" + QByteArray::number(i + 1);
        // A gap of 0 is a real value and is written; only -1 means none. For widths, 0 itself
        // means none.
        if (columns.gaps.value(i, -1) >= 0)
            words += "\\colsr" + QByteArray::number(columns.gaps.value(i));
        if (columns.widthOf(i) > 0) words += "\\colw" + QByteArray::number(columns.widthOf(i));
    }
    return words;
}

}  // namespace rtf

// A section's columns (\cols, \colsx, \colno, \colw, \colsr, \linebetcol) and column breaks (\column), as the document
// model keeps them: the reader sets them, the writer writes them back, printing lays each
// section out in its columns.
#pragma once

#include <QByteArrayView>
#include <QList>
#include <QTextFormat>

#include "rtf/properties.h"

class QTextBlockFormat;

namespace rtf {

enum ColumnProperty : int {
    // QVariant of SectionColumns, on the format of a section's first block, beside its paper
    // (rtf/page.h); absent: one column.
    SectionColumnsProperty = kColumnProperties.first,
    // bool, on a block format: the break before the paragraph is a column's (\column), which
    // prints as a page break in a section of one column.
    ColumnBreakProperty,
};

// Columns `gap` twips apart (RTF's default: 720), with a line between them when `lines`, of
// equal widths unless the file gives each its own (\colno N, then its \colw and \colsr, the
// gap after it).
struct SectionColumns {
    int count = 1;
    int gap = 720;
    bool lines = false;
    QList<int> widths;  // twips, by column; 0: none given
    QList<int> gaps;    // twips, after each column; -1: `gap`
    int numbered = 0;   // while reading: the column \colw and \colsr are for, from 1

    // The width and the gap after column `i` (from 0) that the file gives; 0 and -1 for none.
    int widthOf(int i) const { return widths.value(i, 0); }
    int gapAfter(int i) const { return gaps.value(i, -1) >= 0 ? gaps.value(i) : gap; }
    bool ownWidths() const { return !widths.isEmpty(); }

    friend bool operator==(const SectionColumns& a, const SectionColumns& b)
    {
        return a.count == b.count && a.gap == b.gap && a.lines == b.lines && a.widths == b.widths &&
               a.gaps == b.gaps;
    }
};

SectionColumns sectionColumns(const QTextBlockFormat& f);
void setSectionColumns(QTextBlockFormat& f, const SectionColumns& columns);

// What a control word means for columns: a section's column (`columns` changed), a column
// break, or nothing of them.
enum class ColumnWord { None, Section, Break };
ColumnWord readColumnWord(QByteArrayView word, bool hasParam, int param, SectionColumns& columns);

// The words that state `columns` (none for one column of the default gap).
QByteArray columnWords(const SectionColumns& columns);

}  // namespace rtf

Q_DECLARE_METATYPE(rtf::SectionColumns)

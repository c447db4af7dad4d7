// A section's columns (\cols, \colsx, \linebetcol) and column breaks (\column), as the document
// model keeps them: the reader sets them, the writer writes them back, printing lays each
// section out in its columns.
#pragma once

#include <QByteArrayView>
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

// Columns of equal width `gap` twips apart (RTF's default: 720), with a line between them when
// `lines`.
struct SectionColumns {
    int count = 1;
    int gap = 720;
    bool lines = false;

    friend bool operator==(const SectionColumns&, const SectionColumns&) = default;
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

// The reader's tables: the definition of the row being read (\trowd to its \row) and of its
// next cell, and the rows that nested tables' definitions hide.
#pragma once

#include <vector>

#include <QColor>

#include "rtf/docbuilder.h"
#include "rtf/readcommon.h"

namespace rtf {

struct TableState {
    RowDefinition row;
    bool rowOpen = false;  // between a row's \trowd and its \row
    // The next cell's preferred width (\clwWidth in the unit \clftsWidth names: 2 fiftieths of
    // a percent of the text width, 3 twips), for a \cellx that gives no boundary of its own.
    int cellWidth = 0, cellWidthUnit = 0;
    quint8 cellMerge = 0;  // merge flags of the cell whose \cellx comes next
    // What \brdr* words describe: a side of the next cell, of the row, or of something else.
    Border* borderTarget = nullptr;
    struct Shading {
        int background = -1, pattern = -1, percent = 0;  // colour indexes; hundredths of a percent
    } cellShading;
    struct SavedRow {
        RowDefinition row;
        quint8 cellMerge;
    };
    std::vector<SavedRow> outerRows;  // what \nesttableprops groups hide, restored at their end

    // The words that define a row and its cells (but for its borders and shading), with the
    // colour table their colours index; false for a word of neither.
    bool rowWord(const Word& w, bool inBody, const std::vector<QColor>& colors);
    bool borderWord(const Word& w, const std::vector<QColor>& colors);
    // A \nesttableprops group's start and end.
    void hideOuterRow() { outerRows.push_back(SavedRow{row, cellMerge}); }
    void restoreOuterRow();

private:
    void startCell();
    int cellRight(int cellx) const;
    QColor shadingColor(const std::vector<QColor>& colors) const;
};

}  // namespace rtf

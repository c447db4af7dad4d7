// What the reader keeps of pages and sections, in twips: the document's paper, the section's,
// the breaks pending before the next paragraph, and the header or footer being read.
#pragma once

#include <QByteArray>
#include <QSizeF>

#include "rtf/columns.h"
#include "rtf/drawings.h"

namespace rtf {

// A section's break is a page break unless \sbknone follows its \sect; the page it states goes
// on its first paragraph.
struct SectionState {
    struct Page {
        int width = 0, height = 0;
        bool landscape = false;
        SectionColumns columns;
        QSizeF size() const;  // empty when unstated
    };
    Page paper, section;
    Page firstSection;  // the first section's, once it ends
    bool firstSectionEnded = false;
    bool sectionPagePending = true;  // the next paragraph starts a section
    bool pageBreakPending = false;
    bool pageBreakFromSection = false;
    bool columnBreakPending = false;  // \column: the page break pending is a column's
    DrawingWords drawings;            // {\do ...} before the next paragraph
    int defaultTab = 0;               // \deftab; 0 when the file gives none
    int count = 0;                    // \sect words so far
    QByteArray partKind;              // the header or footer being read
    int partSection = 0;              // and the section it is of
};

}  // namespace rtf

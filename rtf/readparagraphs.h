// Paragraph formats as the reader keeps them, one state a group: indents, spacing, tab stops,
// the paragraph's list and frame.
#pragma once

#include <array>

#include <QTextBlockFormat>

#include "rtf/frames.h"
#include "rtf/limits.h"
#include "rtf/lists.h"
#include "rtf/readsections.h"

namespace rtf {

struct TabStop {
    int twips;
    quint8 kind;
    quint8 leader;  // 0 none, 1 \tldot, 2 \tlhyph, 3 \tlul, 4 \tlth, 5 \tleq
};

struct ParaState {
    int align = 0;  // 0 left, 1 centre, 2 right, 3 justify
    int left = 0, right = 0, first = 0, before = 0, after = 0, line = 0;
    bool lineMultiple = false, inTable = false, pageBreakBefore = false, rtl = false;
    int nesting = 0;  // \itap
    int tabCount = 0;
    int ls = -1, ilvl = 0;  // \ls, \ilvl: the paragraph's list and level; -1: none
    OldNumbering pn;        // {\pn ...}
    int style = 0;          // \s
    bool contextualSpace = false;
    quint8 nextTabKind = 0, nextTabLeader = 0;
    std::array<TabStop, limits::kMaxTabStops> tabs{};
    ParagraphFrame frame;  // \posx, \posy and the rest (rtf/frames.h)
};

// Paragraph `p` as Qt's block format, with the breaks and the section's paper pending before it.
// `tabsOnLaterLines`: its stops count from the left indent, not the first line's start.
QTextBlockFormat blockFormatOf(const ParaState& p, const SectionState& sections,
                               bool tabsOnLaterLines = false);

}  // namespace rtf

// What the reader keeps of lists: the list table being read (a list, a level, an override),
// the numbering it defines, the older {\pn ...} numbering, and the list the paragraph being
// read started in.
#pragma once

#include <optional>
#include <vector>

#include <QColor>
#include <QHash>
#include <QString>
#include <QTextCharFormat>

#include "rtf/lists.h"
#include "rtf/readparagraphs.h"

namespace rtf {

struct ListState {
    ListNumbering numbering;
    ListDefinition list;  // the \list being read
    ListLevel level;      // its \listlevel, or an override's
    int listId = 0, levelIndex = 0;
    int overrideLs = -1, overrideListId = 0, lfoLevel = 0;
    bool overrideNumbered = false;  // the override gave its \ls
    QHash<int, int> overrideStarts;
    QHash<int, ListLevel> overrideFormats;  // \listoverrideformat levels, by \lfolevel
    QString listText;                       // a \listtext's text, shown when no list is defined
    QTextCharFormat listTextFormat;
    struct ParaList {  // the list (or \pn) the paragraph started in
        int ls = -1, ilvl = 0;
        bool pn = false;
        int depth = 0;  // the table depth its number went in at
    } paragraph;
    OldNumbering lastPn;  // the numbering of the last paragraph, and its count
    OldNumbering pn;      // the {\pn ...} being read
    bool pnAfter = false;
    bool lastPnParagraph = false;
    int pnCount = 0;

    struct Marker {
        QString text;
        QTextCharFormat format;
        int font = -1;   // the file's font number it is in; -1: format's own
        int follow = 0;  // as \levelfollow: 0 a tab, 1 a space, 2 nothing
    };
    // The number or bullet that paragraph `p` starts with, counted; none when it has none.
    // `colors` is the colour table a level's colour indexes.
    std::optional<Marker> nextMarker(const ParaState& p, QTextCharFormat format,
                                     const std::vector<QColor>& colors);
};

}  // namespace rtf

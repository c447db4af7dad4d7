// The reader's font and colour tables, with the document's code page and default font.
#pragma once

#include <vector>

#include <QColor>
#include <QHash>
#include <QString>

#include "rtf/codepage.h"
#include "rtf/extras.h"

namespace rtf {

struct FontState {
    struct Font {
        QString name;
        int codePage = 0;  // negative: a symbol font's glyphs
    };
    int documentCodePage = 1252;
    int defaultFont = -1;
    QHash<int, Font> table;
    std::vector<QColor> colors;

    // The entry of the font table being read.
    struct Entry {
        int number = -1, codePage = 0, charset = -1;
        bool cpg = false;  // \cpg gave the code page, which \fcharset then leaves alone
        QString name;
    } entry;
    int red = -1, green = -1, blue = -1;  // the colour being read; -1: not given

    // The entry read so far joins the table; false when there was none.
    bool commitFont();
    void commitColor();
    // The code page of `font`'s text: its own, else the document's.
    int codePageOf(int font) const;
    // The colour at `index` of the table; invalid when there is none.
    QColor color(int index) const;
    // `text` of a level or a \pn in `font`, its symbol characters as what they show.
    QString symbolText(const QString& text, int font, CodePageDecoder& decoder) const;
    // The tables as the document keeps them for its kept groups.
    void keepTables(DocumentExtras& extras) const;
};

}  // namespace rtf

// What the reader keeps of fields, links and bookmarks: the fields whose groups are open, the
// instructions that results carry, the links' targets, and the bookmark being read.
#pragma once

#include <vector>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace rtf {

struct FieldState {
    struct Field {
        QString instruction;
        QByteArray group;       // its {\*\fldinst ...} group as read (the last, if several)
        int result = -1;        // index into instructions once its result starts
        bool inResult = false;  // its \fldrslt has started
        bool shown = false;     // its result put something in the document
        int checked = -1;       // a check box's \ffres (25: its \ffdefres)
        int defaultChecked = 0;
    };
    std::vector<Field> open;         // innermost last
    QList<QByteArray> instructions;  // {\*\fldinst ...} groups as read
    QByteArray lastInstruction;      // the last one closed
    int made = 0;                    // field results made up so far (FieldNumberProperty)
    QStringList hrefs;               // the targets of links, CharState::href's
    QString bookmark;                // the name of the bookmark being read
    QString anchor;                  // a bookmark that starts at the next text
};

}  // namespace rtf

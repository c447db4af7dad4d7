// What the reader keeps of footnotes and endnotes: their count, the note being read and the
// mark (\chftn) waiting for it.
#pragma once

#include <QString>
#include <QTextCharFormat>

namespace rtf {

struct NoteState {
    int count = 0;         // notes so far, which number them
    QTextCharFormat mark;  // the format of a \chftn whose note comes next
    bool markPending = false;
    QString text;  // the text of the note being read
    bool isEndnote = false;
};

}  // namespace rtf

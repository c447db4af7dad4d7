// Lists made in the editor (Qt's QTextList, which a file read from RTF has none of: its lists
// are kept as read) written as RTF's list table, so that other programs number them as qn does.
// Each QTextList becomes a \list of its own, with one \listoverride (\ls) for it.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QTextBlockFormat>

class QTextBlock;
class QTextDocument;
class QTextList;

namespace rtf {

struct MadeLists {
    QByteArray lists;                 // \list groups, for inside {\*\listtable ...}
    QByteArray overrides;             // \listoverride groups, for inside {\*\listoverridetable ...}
    QHash<const QTextList*, int> ls;  // each list's \ls
};

// The lists of `doc`, numbered after those of the kept tables (so that both can be written).
MadeLists madeLists(const QTextDocument& doc, QByteArrayView keptLists,
                    QByteArrayView keptOverrides);

// `group` (a kept {\*\listtable ...} or {\*\listoverridetable ...}, or empty) with `entries`
// added at its end, under `destination` when it was empty.
QByteArray withEntries(QByteArray group, const QByteArray& entries, const char* destination);

// The format a block of made list `ls` is written with: its \ls and \ilvl, and the level's
// indents, Qt's list indent added to the paragraph's, its stops kept where they are.
QTextBlockFormat listedBlockFormat(const QTextBlock& block, int ls);

// The number or bullet of a block of a made list, as the reader makes it from the table.
QString madeListMarker(const QTextBlock& block);

}  // namespace rtf

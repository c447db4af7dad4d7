// What a file says of its pages, as the document model keeps it: the reader sets these, the
// writer writes them back and printing lays pages out by them.
#pragma once

#include <QSizeF>
#include <QTextFormat>

class QTextDocument;

namespace rtf {

enum PageProperty : int {
    // QSizeF, on the root frame's format: the document's paper in twips (\paperw, \paperh,
    // with \landscape the longer side across). Absent: the file did not say.
    PageSizeProperty = QTextFormat::UserProperty + 0x200,
    // QSizeF, on the format of a section's first block: that section's paper in twips (\pgwsxn,
    // \pghsxn, \lndscpsxn); empty when it states none, and the document's paper applies.
    SectionPageSizeProperty,
    // QList<int>, on a block format with tab stops: each stop's leader (0 none, 1 dots,
    // 2 hyphens, 3 underline, 4 thick line, 5 equal signs), which Qt's layout cannot draw;
    // kept so that writing gives them back.
    TabLeadersProperty,
};

// The paper the file stated for the whole document, in twips; empty when it stated none.
QSizeF documentPageSize(const QTextDocument& doc);
void setDocumentPageSize(QTextDocument& doc, QSizeF twips);

// The default tab stop, in twips, as RTF has it (\deftab; 720 when a file says nothing).
constexpr int kDefaultTabTwips = 720;
void setDefaultTab(QTextDocument& doc, double twips);
double defaultTab(const QTextDocument& doc);

}  // namespace rtf

// What the DOCX and ODT readers and writers share: notes and headers as the RTF groups the model
// keeps them in, and the kept parts of a package.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

class QTextDocument;
class QTextFrameFormat;
class QTextTable;

namespace rtf {
struct KeptFont;
}

namespace office {

using Parts = QList<QPair<QString, QByteArray>>;

// `content` as an RTF destination group ("{\footnote ...}", "{\header ...}"): its paragraphs,
// their alignment, indents and room, the text's looks, its fields and pictures (looked up in
// `resources` when `content` has none of its own); `words` come after the opening word. Its
// fonts are named by their numbers in `fonts`, those not there yet added.
QByteArray rtfGroup(const QTextDocument& content, const QByteArray& words,
                    const QTextDocument* resources = nullptr,
                    QMap<int, rtf::KeptFont>* fonts = nullptr);

// A kept group as a document of its own (the inverse of rtfGroup for what it keeps); a
// `note`'s number, its mark's, is left out.
void readRtfGroup(const QTextDocument& owner, const QByteArray& group, QTextDocument& into,
                  bool note = false);

// A field instruction as the model keeps it ("{\*\fldinst PAGE}"), and back.
QByteArray fieldGroup(const QString& instruction);
QString fieldInstruction(const QByteArray& group);

// What a list's number shows of its list, guessed from the number ("1.", "a)", "2.3.", "•"):
// its format (as DOCX names them: decimal, lowerLetter ...), where it starts, how many levels'
// numbers it shows, and the text around them.
struct MarkerShape {
    bool none = false;  // the level shows no number
    bool bullet = true;
    QString format;
    int start = 1;
    int levels = 1;
    QString prefix, suffix;  // a bullet's character is its prefix
};
MarkerShape shapeOf(const QString& marker);

// Joins the cells as QTextTable::mergeCells does, without the empty paragraphs of the cells
// joined to the first.
void mergeCells(QTextTable* table, int row, int column, int rows, int columns);

// Parts kept on the root frame's format under `property`.
Parts keptParts(const QTextDocument& doc, int property);
void setKeptParts(QTextDocument& doc, int property, const Parts& parts);

}  // namespace office

// What the DOCX and ODT readers and writers share: notes and headers as the RTF groups the model
// keeps them in, and the kept parts of a package.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

class QTextDocument;
class QTextFrameFormat;

namespace office {

using Parts = QList<QPair<QString, QByteArray>>;

// `content` as an RTF destination group ("{\footnote ...}", "{\header ...}"): its paragraphs,
// alignment, bold, italic and underline, and its fields; `words` come after the opening word.
QByteArray rtfGroup(const QTextDocument& content, const QByteArray& words);

// A kept group as a document of its own (the inverse of rtfGroup for what it keeps); a
// `note`'s number, its mark's, is left out.
void readRtfGroup(const QTextDocument& owner, const QByteArray& group, QTextDocument& into,
                  bool note = false);

// A field instruction as the model keeps it ("{\*\fldinst PAGE}"), and back.
QByteArray fieldGroup(const QString& instruction);
QString fieldInstruction(const QByteArray& group);

// Parts kept on the root frame's format under `property`.
Parts keptParts(const QTextDocument& doc, int property);
void setKeptParts(QTextDocument& doc, int property, const Parts& parts);

}  // namespace office

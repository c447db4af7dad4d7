// Headers, footers and notes edited as documents of their own: a kept group read into a
// QTextDocument to edit, and the edited document made a kept group again, naming fonts and
// colours as the document's other kept groups name them.
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include "rtf/extras.h"

class QTextDocument;

namespace rtf {

// Replaces the content of `doc` with the text of the kept `group` ({\header ...},
// {\footnote ...}) in the file's fonts and colours. A note's own number (its \chftn) is left
// out: the note's mark shows it. False when the group cannot be read.
bool readKeptGroup(const DocumentExtras& extras, QByteArrayView group, QTextDocument& doc);

// `doc` as a kept group opened by `opening` ("\\header", "\\footnote", "\\footnote\\ftnalt"),
// its fonts and colours named by their numbers in `extras`; those it lacks are added to it. A
// note's group starts with its number.
QByteArray keptGroup(const QTextDocument& doc, QByteArrayView opening, DocumentExtras& extras);

}  // namespace rtf

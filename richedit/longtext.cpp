/*
 * Marks a document's change as one of look by raising a dynamic property around markContentsDirty,
 * so slots that run during the signal can ask.
 */
#include "richedit/longtext.h"

#include <QTextDocument>
#include <QVariant>

namespace richedit::longtext {

namespace {
const char kLookOnly[] = "qn.lookOnlyChange";
}

bool isLookOnlyChange(const QTextDocument& doc) { return doc.property(kLookOnly).toBool(); }

void markLookOnlyChange(QTextDocument& doc, int position, int length)
{
    doc.setProperty(kLookOnly, true);
    doc.markContentsDirty(position, length);
    doc.setProperty(kLookOnly, false);
}

}  // namespace richedit::longtext

/*
 * Turns a file's bytes into document content, handing RTF to its reader and taking everything else
 * through decoding, paragraph break normalising and setPlainText().
 */
#include "richedit/textfile.h"

#include <QCoreApplication>
#include <QTextDocument>

#include "richedit/longlinewrap.h"
#include "richedit/textbridge.h"
#include "rtf/extras.h"

namespace richedit {

void loadPlainText(const QByteArray& bytes, QTextDocument& doc)
{
    const QString text = withParagraphBreaks(rtf::decodePlainText(bytes));
    LongLineWrap::prepareDocument(doc, text);
    doc.setPlainText(text);
}

bool loadDocumentBytes(const QByteArray& bytes, QTextDocument& doc, const rtf::ReadOptions& options,
                       QString* error)
{
    if (bytes.isEmpty()) {
        if (error) *error = QCoreApplication::translate("richedit", "The file is empty.");
        return false;
    }
    // The signature alone decides: when the RTF reader fails, its result is returned as it is,
    // with no second try as plain text.
    if (rtf::isRtf(bytes)) return rtf::read(bytes, doc, options, error);
    loadPlainText(bytes, doc);
    rtf::setExtras(doc, {});  // plain text has no headers, footers or list tables
    return true;
}

}  // namespace richedit

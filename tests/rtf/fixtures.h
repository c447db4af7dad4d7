// Small helpers shared by the codec's tests.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include "rtf/rtf.h"

namespace rtftest {

// The text of `doc` as it is held (no-break spaces and line separators kept), with "\n"
// between paragraphs.
inline QString rawText(const QTextDocument& doc)
{
    QString s = doc.toRawText();
    s.replace(QChar::ParagraphSeparator, u'\n');
    return s;
}

// The text that `rtf` reads to.
inline QString textOf(const QByteArray& rtf)
{
    QTextDocument doc;
    rtf::read(rtf, doc);
    return rawText(doc);
}

}  // namespace rtftest

// Small helpers shared by the codec's tests.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTextDocument>

#include "framework/rtf/rtf.h"

namespace rtftest {

// The plain text that `rtf` reads to.
inline QString textOf(const QByteArray& rtf)
{
    QTextDocument doc;
    rtf::read(rtf, doc);
    return doc.toPlainText();
}

}  // namespace rtftest

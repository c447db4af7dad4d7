#include <QCoreApplication>

#include "office/office.h"
namespace office {
bool writeOdt(const QTextDocument&, QByteArray*, QString* error)
{
    if (error)
        *error = QCoreApplication::translate("office", "qn cannot write OpenDocument text yet");
    return false;
}
}  // namespace office

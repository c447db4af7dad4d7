#include <QCoreApplication>

#include "office/office.h"
namespace office {
bool readOdt(const QByteArray&, QTextDocument&, QString* error, ReadResult*)
{
    if (error)
        *error = QCoreApplication::translate("office", "qn cannot read OpenDocument text yet");
    return false;
}
}  // namespace office

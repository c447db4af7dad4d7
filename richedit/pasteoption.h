// One way of pasting the clipboard's content, as Paste Special lists it.
#pragma once

#include <functional>

#include <QString>
#include <QTextCursor>

class QMimeData;

namespace richedit {

struct PasteOption {
    QString name;         // as listed: "Rich Text (RTF)", "Unformatted Text", "Picture", ...
    QString description;  // what pasting this way gives
    // Inserts the data at the cursor, replacing the selection; false when it could not.
    std::function<bool(QTextCursor&, const QMimeData&)> paste;
};

}  // namespace richedit

// Puts the controls of a dialog template on a widget: ids, texts, positions and sizes in dialog
// units, and the styles Qt can express (default button, tab stop, hidden, disabled, no-prefix
// static text, icon). Used by dialogs and by the button bar.
#pragma once

#include <functional>
#include <vector>

#include <QSize>

class QWidget;

namespace res {
struct DialogTemplate;
}

namespace fw {

struct BuiltControl {
    int id;
    QWidget* widget;
};

// Lays `dialog`'s controls out on `host` in its font; every push button calls `onButton` with
// its id. Returns the template's size in pixels.
QSize buildDialogControls(const res::DialogTemplate& dialog, QWidget* host,
                          const std::function<void(int id)>& onButton,
                          std::vector<BuiltControl>& controls);

}  // namespace fw

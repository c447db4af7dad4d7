#include "framework/controlbar.h"

#include <QWidget>

namespace fw {

bool ControlBar::isBarVisible() const
{
    // Hidden is what the user chose; a bar of a frame not yet shown still counts as visible.
    QWidget* w = const_cast<ControlBar*>(this)->barWidget();
    return w && !w->isHidden();
}

void ControlBar::showBar(bool show)
{
    if (QWidget* w = barWidget()) w->setVisible(show);
}

}  // namespace fw

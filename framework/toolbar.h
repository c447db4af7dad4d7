// A toolbar made from a toolbar resource and its bitmap: one button per command, separators
// where the resource has 0, tooltip and status-bar prompt from the command's string.
#pragma once

#include <QMargins>
#include <QToolBar>

#include "framework/barstyles.h"
#include "framework/controlbar.h"

namespace fw {

class ToolBar : public QToolBar, public ControlBar {
    Q_OBJECT
public:
    ToolBar();

    // Docks the bar on `parent` by the alignment in `style`; `controlStyle` TBSTYLE_FLAT gives
    // flat buttons; `borders` are the bar's inner margins.
    bool create(MainFrame* parent, std::uint32_t controlStyle = TBSTYLE_FLAT,
                std::uint32_t style = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, QMargins borders = {},
                int id = 59392);
    // False when the toolbar resource or its bitmap is missing.
    bool loadButtons(int resourceId);

    void setBarStyle(std::uint32_t style) override;
    QWidget* barWidget() override { return this; }
    QAction* buttonFor(int commandId) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyButtonLook();
    MainFrame* m_frame = nullptr;
    std::uint32_t m_controlStyle = 0;
};

}  // namespace fw

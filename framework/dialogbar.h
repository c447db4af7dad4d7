// A button bar made from a dialog template: its controls at their template positions, each
// button sending its id as a command and enabled by the idle update.
#pragma once

#include <vector>

#include <QToolBar>

#include "framework/barstyles.h"
#include "framework/controlbar.h"
#include "framework/dialogbuilder.h"

namespace fw {

class DialogBar : public QToolBar, public ControlBar {
    Q_OBJECT
public:
    DialogBar();

    // False when the template is missing.
    bool create(MainFrame* parent, int templateId, std::uint32_t style = CBRS_ALIGN_TOP,
                int id = 59397);

    QWidget* barWidget() override { return this; }
    QWidget* control(int id) const;

private:
    QWidget* m_panel = nullptr;
    std::vector<BuiltControl> m_controls;
};

}  // namespace fw

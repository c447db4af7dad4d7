// A dialog made from a dialog template: caption, size and controls in the template's font. Run
// modally, it returns the id of the button that closed it; Escape and the close box close it as
// Cancel does.
#pragma once

#include <cstdint>
#include <vector>

#include <QDialog>

#include "framework/commandtarget.h"
#include "framework/dialogbuilder.h"

namespace fw {

class Dialog : public QDialog, public CommandTarget {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()

public:
    // With no parent, the dialog is owned by the application's main window.
    explicit Dialog(int templateId, QWidget* parent = nullptr);

    // IDOK, IDCANCEL or the id of another button that ended it; -1 when the template is missing.
    int runModal();
    // Builds the controls without running (runModal does it too); false when the template is
    // missing.
    bool createControls();

    QWidget* control(int id) const;

    // Overridables: after the controls exist (the default exchanges data into them), the data
    // exchange itself (to the controls, or from them when `save`), OK and Cancel.
    virtual bool onInitDialog();
    virtual void exchangeData(bool save);
    virtual void onOK();
    virtual void onCancel();
    // A button other than OK and Cancel: routed through the dialog's command map.
    virtual void onButton(int id);

    void reject() override;  // Escape, the close box

private:
    int m_templateId;
    bool m_built = false;
    std::vector<BuiltControl> m_controls;
};

}  // namespace fw

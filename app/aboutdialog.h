// The About box, on dialog template 100: modal over the main window, closed by OK, Escape or
// its close box.
#pragma once

#include "framework/dialog.h"

class CAboutDialog : public fw::Dialog {
    Q_OBJECT
    FW_DECLARE_COMMAND_MAP()

public:
    CAboutDialog();

protected:
    // Nothing to exchange: the box only shows.
    void DoDataExchange(bool save);
    void exchangeData(bool save) override { DoDataExchange(save); }
};

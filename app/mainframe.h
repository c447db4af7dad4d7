// The main window: the document windows, and above them one rebar with two bands (the toolbar,
// then the button bar with Compress and Uncompress), the status bar below.
#pragma once

#include <cstdint>

#include "framework/dialogbar.h"
#include "framework/mdiframe.h"
#include "framework/rebar.h"
#include "framework/statusbar.h"
#include "framework/toolbar.h"

class CMainFrame : public fw::MainFrame {
    Q_OBJECT
    FW_DECLARE_RUNTIME_CLASS()

public:
    CMainFrame();

    // The window from resource `resourceId` (menu, accelerators, icon, title) with its bars;
    // false when any of it cannot be made, and the frame is then gone.
    bool LoadFrame(int resourceId, std::uint32_t style);
    // Offered the window's style before the window is made; changes nothing.
    bool PreCreateWindow(std::uint32_t& style);

    // The bars, in the order they are made and destroyed (reverse order).
    fw::StatusBar m_wndStatusBar;
    fw::ToolBar m_wndToolBar;
    fw::Rebar m_wndReBar;
    fw::DialogBar m_wndDlgBar;

protected:
    // 0 when the frame and every bar were made; -1 fails the frame, with no message.
    int OnCreate();
    int onCreate() override { return OnCreate(); }

private:
    // The steps of OnCreate, in order; each false when its bar cannot be made.
    bool createToolBar();
    bool createButtonBar();
    bool createBands();  // the toolbar and the button bar as the two bands of the rebar
    bool createStatusBar();
};

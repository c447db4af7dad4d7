#include "app/mainframe.h"

#include "res/resource.h"

FW_IMPLEMENT_DYNAMIC(CMainFrame, fw::MainFrame)

namespace {
// The status bar's panes: the message pane, then the lock indicators.
constexpr int indicators[] = {
    ID_SEPARATOR,
    ID_INDICATOR_CAPS,
    ID_INDICATOR_NUM,
    ID_INDICATOR_SCRL,
};
}  // namespace

CMainFrame::CMainFrame() = default;

bool CMainFrame::PreCreateWindow(std::uint32_t&) { return true; }

bool CMainFrame::LoadFrame(int resourceId, std::uint32_t style)
{
    if (!PreCreateWindow(style)) {
        deleteLater();
        return false;
    }
    return loadFrame(resourceId, style);
}

int CMainFrame::OnCreate()
{
    if (MainFrame::onCreate() == -1) return -1;
    // As Qt's MDI example builds its window: each step a function that says whether it worked.
    if (!createToolBar() || !createButtonBar() || !createBands() || !createStatusBar()) return -1;
    return 0;
}

bool CMainFrame::createToolBar()
{
    using namespace fw;
    if (!m_wndToolBar.create(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                             QMargins(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.loadButtons(IDR_MAINFRAME))
        return false;
    // Kept while an embedded object is active in place; a tooltip over each button, and its
    // prompt in the status bar while the pointer rests on it.
    m_wndToolBar.setBarStyle((m_wndToolBar.barStyle() & ~CBRS_HIDE_INPLACE) | CBRS_TOOLTIPS |
                             CBRS_FLYBY);
    return true;
}

bool CMainFrame::createButtonBar()
{
    if (!m_wndDlgBar.create(this, IDR_MAINFRAME, fw::CBRS_ALIGN_TOP, AFX_IDW_DIALOGBAR))
        return false;
    // The two buttons have no prompt string; say what they do to assistive technology.
    if (QWidget* button = m_wndDlgBar.control(IDC_COMPRESS))
        button->setAccessibleDescription(
            tr("Replaces the whole text with one line of hexadecimal digits"));
    if (QWidget* button = m_wndDlgBar.control(IDC_UNCOMPRESS))
        button->setAccessibleDescription(tr("Turns the digits back into the text"));
    return true;
}

bool CMainFrame::createBands()
{
    using namespace fw;
    if (!m_wndReBar.create(this, RBS_BANDBORDERS,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                           AFX_IDW_REBAR) ||
        !m_wndReBar.addBand(&m_wndToolBar, {}, {}, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP) ||
        !m_wndReBar.addBand(&m_wndDlgBar, {}, {}, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP))
        return false;
    m_wndReBar.setBarStyle(m_wndReBar.barStyle() & ~CBRS_HIDE_INPLACE);
    return true;
}

bool CMainFrame::createStatusBar()
{
    return m_wndStatusBar.create(this, fw::WS_CHILD | fw::WS_VISIBLE | fw::CBRS_BOTTOM,
                                 AFX_IDW_STATUS_BAR) &&
           m_wndStatusBar.setIndicators(indicators);
}

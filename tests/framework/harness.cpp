// The framework's own little editor, to look at: the main window with its menus, toolbar,
// button bar and status bar, and one document window (run it with ../shared/tools/shot.sh).
#include "fixtures.h"
#include "framework/dialog.h"
#include "framework/doctemplate.h"
#include "framework/messagebox.h"
#include "framework/startupservices.h"

using namespace fw;

namespace {
class HarnessApp : public TestApp {
    FW_DECLARE_COMMAND_MAP()
public:
    void showAbout()
    {
        Dialog about(IDD_ABOUTBOX);
        about.runModal();
    }
    bool initInstance() override
    {
        if (!startSocketLayer()) {
            messageBox(IDP_SOCKETS_INIT_FAILED);
            return false;
        }
        if (!startCompoundDocumentServices()) {
            messageBox(IDP_OLE_INIT_FAILED);
            return false;
        }
        TestMainFrame* main = start();
        if (!main) return false;
        CommandLineInfo info;
        parseCommandLine(info);
        if (!executeCommandLine(info)) return false;
        main->showFrame();
        return true;
    }
};
// clang-format off
FW_BEGIN_COMMAND_MAP(HarnessApp, TestApp)
    onCommand<&HarnessApp::showAbout>(ID_APP_ABOUT),
FW_END_COMMAND_MAP()
// clang-format on
HarnessApp theApp;
}  // namespace

int main(int argc, char** argv) { return runApplication(argc, argv); }

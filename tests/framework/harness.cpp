// The framework's own little editor, to look at: the main window with its menus, toolbar,
// button bar and status bar, and one document window (run it with ../shared/tools/shot.sh).
#include "fixtures.h"
#include "framework/doctemplate.h"
#include "framework/messagebox.h"
#include "framework/startupservices.h"

using namespace fw;

namespace {
class HarnessApp : public TestApp {
public:
    bool initInstance() override {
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
} theApp;
}  // namespace

int main(int argc, char** argv) { return runApplication(argc, argv); }

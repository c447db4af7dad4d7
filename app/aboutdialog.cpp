#include "app/aboutdialog.h"

#include "res/resource.h"

// clang-format off
FW_BEGIN_COMMAND_MAP(CAboutDialog, fw::Dialog)
FW_END_COMMAND_MAP()
// clang-format on

// No parent: the box belongs to the main window.
CAboutDialog::CAboutDialog() : fw::Dialog(IDD_ABOUTBOX) {}

void CAboutDialog::DoDataExchange(bool) {}

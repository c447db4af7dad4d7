// Toolbar 128: its buttons' commands in order, 0 for a separator. The images are bitmap 128,
// one per button, separators having none.
#include "res/hidden.h"
#include "res/resources.h"

namespace res {
namespace {
const ToolBarResource kMainToolBar = {
    IDR_MAINFRAME,
    1,
    16,
    15,
    {ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, ID_SEPARATOR, ID_EDIT_CUT, ID_EDIT_COPY,
     ID_EDIT_PASTE, ID_SEPARATOR, ID_FILE_PRINT, ID_SEPARATOR, ID_APP_ABOUT},
};
}  // namespace

const ToolBarResource* toolBar(int id)
{
    if (id != kMainToolBar.id || detail::isHidden(Kind::ToolBar, id)) return nullptr;
    return &kMainToolBar;
}
}  // namespace res

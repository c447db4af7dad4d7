// Menus: 128 while no document window is open, 129 while one is active, 6 the container's part
// of the menu shared with an object active in place. Shortcut texts follow a tab character.
#include "res/hidden.h"
#include "res/resources.h"

namespace res {
namespace {
// Builds the menus as trees of MenuItem values in static storage and hands them out by id. Small
// makers for commands, separators and popups nest into one function for each top-level popup;
// menus() joins those popups into a table on its first call, and menu() searches that table. A
// popup used by several menus is built anew for each, so no two menus share items. The texts are
// string literals, so the stored pointers stay valid as long as the program runs.
MenuItem command(int id, const char* text, bool grayed = false)
{
    // The values follow the order of MenuItem's fields (kind, id, text, grayed, children); a field
    // put between them there would shift what is set here, as in the two makers below.
    return {MenuItem::Command, id, text, grayed, {}};
}
MenuItem separator() { return {MenuItem::Separator, 0, "", false, {}}; }
// Popups and separators both have id 0, so `kind` is what tells them apart. The children come by
// value and are moved into the item.
MenuItem popup(const char* text, std::vector<MenuItem> children)
{
    return {MenuItem::Popup, 0, text, false, std::move(children)};
}

// The recent-file placeholder, replaced by the recent-file list and greyed while it is empty.
MenuItem recentFiles() { return command(ID_FILE_MRU_FILE1, "Recent File", true); }

// Leaves out what needs an open document: Close, the two Save commands, Print and Print Preview.
// Print Setup stays.
MenuItem fileMenuWithoutDocument()
{
    return popup("&File", {
                              command(ID_FILE_NEW, "&New\tCtrl+N"),
                              command(ID_FILE_OPEN, "&Open...\tCtrl+O"),
                              separator(),
                              command(ID_FILE_PRINT_SETUP, "P&rint Setup..."),
                              separator(),
                              recentFiles(),
                              separator(),
                              command(ID_APP_EXIT, "E&xit"),
                          });
}

// Used by menu 129 and by menu 6, so a change here shows in both.
MenuItem fileMenu()
{
    return popup("&File", {
                              command(ID_FILE_NEW, "&New\tCtrl+N"),
                              command(ID_FILE_OPEN, "&Open...\tCtrl+O"),
                              command(ID_FILE_CLOSE, "&Close"),
                              command(ID_FILE_SAVE, "&Save\tCtrl+S"),
                              command(ID_FILE_SAVE_AS, "Save &As..."),
                              separator(),
                              command(ID_FILE_PRINT, "&Print...\tCtrl+P"),
                              command(ID_FILE_PRINT_PREVIEW, "Print Pre&view"),
                              command(ID_FILE_PRINT_SETUP, "P&rint Setup..."),
                              separator(),
                              recentFiles(),
                              separator(),
                              command(ID_APP_EXIT, "E&xit"),
                          });
}

// Belongs to menu 129 alone.
MenuItem editMenu()
{
    return popup("&Edit", {
                              command(ID_EDIT_UNDO, "&Undo\tCtrl+Z"),
                              separator(),
                              command(ID_EDIT_CUT, "Cu&t\tCtrl+X"),
                              command(ID_EDIT_COPY, "&Copy\tCtrl+C"),
                              command(ID_EDIT_PASTE, "&Paste\tCtrl+V"),
                              command(ID_EDIT_PASTE_SPECIAL, "Paste &Special..."),
                              command(ID_EDIT_SELECT_ALL, "Select A&ll\tCtrl+A"),
                              separator(),
                              command(ID_EDIT_FIND, "&Find...\tCtrl+F"),
                              command(ID_EDIT_REPEAT, "F&ind Next\tF3"),
                              command(ID_EDIT_REPLACE, "R&eplace\tCtrl+H"),
                              separator(),
                              command(ID_OLE_INSERT_NEW, "Insert &New Object..."),
                              command(ID_OLE_EDIT_LINKS, "Lin&ks..."),
                              command(ID_OLE_EDIT_PROPERTIES, "Object P&roperties\tAlt+Enter"),
                              // Replaced by the verbs of the selected embedded object.
                              command(ID_OLE_VERB_FIRST, "<<OLE VERBS GO HERE>>"),
                          });
}

MenuItem viewMenu()
{
    return popup("&View", {
                              command(ID_VIEW_TOOLBAR, "&Toolbar"),
                              command(ID_VIEW_STATUS_BAR, "&Status Bar"),
                          });
}

// Used by menu 129 and by menu 6, like fileMenu().
MenuItem windowMenu()
{
    return popup("&Window", {
                                command(ID_WINDOW_NEW, "&New Window"),
                                command(ID_WINDOW_CASCADE, "&Cascade"),
                                command(ID_WINDOW_TILE_HORZ, "&Tile"),
                                command(ID_WINDOW_ARRANGE, "&Arrange Icons"),
                            });
}

MenuItem helpMenu() { return popup("&Help", {command(ID_APP_ABOUT, "&About qn...")}); }

// The table is built once and not changed afterwards, so the addresses menu() takes from it stay
// valid until the program ends.
const std::vector<Menu>& menus()
{
    static const std::vector<Menu> all = {
        {IDR_MAINFRAME, {fileMenuWithoutDocument(), viewMenu(), helpMenu()}},
        {IDR_QNTYPE, {fileMenu(), editMenu(), viewMenu(), windowMenu(), helpMenu()}},
        // The two separators bound the empty container group; an object active in place
        // merges its own menus around them.
        {IDR_QNTYPE_CNTR_IP, {fileMenu(), separator(), separator(), windowMenu()}},
    };
    return all;
}
}  // namespace

// The pointer belongs to the table; callers don't free it. For id 6 the search passes 128 and 129
// and gives the third entry, for an id such as 7 it runs out and gives null.
const Menu* menu(int id)
{
    // Tested before the search, so that a hidden menu looks the same as an id that does not exist.
    if (detail::isHidden(Kind::Menu, id)) return nullptr;
    for (const Menu& m : menus())
        if (m.id == id) return &m;
    return nullptr;
}
}  // namespace res

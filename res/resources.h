// qn's resources as data, looked up by id. Tables live in res/*.cpp, images in res/images/.
// Every lookup returns null (or an empty value) for an id that does not exist, so callers can
// fail the way a missing resource should make them fail.
#pragma once

#include <cstdint>
#include <vector>

#include <QIcon>
#include <QImage>
#include <QString>

#include "res/resource.h"

namespace res {

// ---- Strings -------------------------------------------------------------------------------
// The text of string `id`, or a null QString when there is none. Command prompts hold two parts
// separated by '\n': the status-bar prompt, then the tooltip.
QString string(int id);
std::vector<int> stringIds();  // every id of the string table, ascending

// ---- Menus ---------------------------------------------------------------------------------
struct MenuItem {
    enum Kind { Command, Separator, Popup };
    Kind kind = Command;
    int id = 0;             // command id (0 for separators and popups)
    const char* text = "";  // with '&' mnemonics and "\t" before the shortcut text
    bool grayed = false;
    std::vector<MenuItem> children;  // for popups
};
struct Menu {
    int id = 0;
    std::vector<MenuItem> items;  // top level: popups (and, in menu 6, separators)
};
const Menu* menu(int id);

// ---- Accelerators --------------------------------------------------------------------------
struct Accelerator {
    int key = 0;        // a Qt::Key value
    int modifiers = 0;  // Qt::KeyboardModifier bits (Ctrl, Alt, Shift)
    int command = 0;
    bool noInvert = false;  // "no inversion": the accelerator does not highlight a menu title
};
struct AcceleratorTable {
    int id = 0;
    std::vector<Accelerator> entries;  // in table order
};
const AcceleratorTable* accelerators(int id);

// ---- Dialog templates ----------------------------------------------------------------------
// Window and control styles, as the templates state them.
namespace style {
constexpr std::uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000,
                        WS_CAPTION = 0x00C00000, WS_SYSMENU = 0x00080000, WS_GROUP = 0x00020000,
                        WS_TABSTOP = 0x00010000, DS_MODALFRAME = 0x00000080,
                        DS_SETFONT = 0x00000040, SS_ICON = 0x00000003, SS_NOPREFIX = 0x00000080,
                        BS_PUSHBUTTON = 0x00000000, BS_DEFPUSHBUTTON = 0x00000001;
}
struct DialogControl {
    enum Kind { Icon, StaticText, PushButton };
    Kind kind = StaticText;
    int id = IDC_STATIC;
    const char* text = "";             // for Icon: unused
    int iconId = 0;                    // for Icon: the icon resource
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::uint32_t style = 0;
};
struct DialogTemplate {
    int id = 0;
    std::uint32_t style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    const char* caption = "";
    const char* fontName = "";
    int fontPoints = 0;
    std::vector<DialogControl> controls;  // in template order (tab order)
};
const DialogTemplate* dialog(int id);

// ---- Toolbar -------------------------------------------------------------------------------
struct ToolBarResource {
    int id = 0;
    int version = 1;
    int buttonWidth = 0, buttonHeight = 0;  // pixels
    std::vector<int> items;                 // command ids, 0 for a separator
};
const ToolBarResource* toolBar(int id);

// ---- Images --------------------------------------------------------------------------------
// Null image when absent; bitmap 128 is the toolbar strip. `scale` 2 gives the same drawn at
// twice the size, for screens of two device pixels per pixel.
QImage bitmap(int id, int scale = 1);
QIcon icon(int id);  // null icon when absent; holds every size the resource has, and twice it
                     // (null too while no QGuiApplication exists: pixmaps need one)

// ---- Version record ------------------------------------------------------------------------
struct VersionInfo {
    int fileVersion[4];
    int productVersion[4];
    int language;  // 0x0409
    int codePage;  // 1200
    const char* companyName;
    const char* fileDescription;
    const char* productName;
    const char* legalCopyright;
    QString versionString() const;  // "1.0.0.1"
};
const VersionInfo* version(int id = VS_VERSION_INFO);

// ---- Test seam -----------------------------------------------------------------------------
// Makes a resource look absent (or present again), so tests can check what a missing resource
// does to its user.
enum class Kind { String, Menu, Accelerators, Dialog, ToolBar, Bitmap, Icon, Version };
void setHiddenForTesting(Kind kind, int id, bool hidden);

}  // namespace res

// Dialog templates: 100 the About box, 128 the button bar. Positions and sizes are dialog units.
#include "res/hidden.h"
#include "res/resources.h"

namespace res {
namespace {
using namespace style;

// The same bit can mean different things for a dialog and a control: 0x80 is DS_MODALFRAME here
// but SS_NOPREFIX on a static text.
constexpr std::uint32_t kAboutStyle =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr std::uint32_t kButtonBarStyle = WS_CHILD | DS_SETFONT;  // no caption, no border
constexpr std::uint32_t kChild = WS_CHILD | WS_VISIBLE;
// Checks the combined values at compile time, so that a change to any one flag that alters them
// stops the build.
static_assert(kAboutStyle == 0x80C800C0 && kButtonBarStyle == 0x40000040);

// Entries are filled by position. A control reads kind, id, text, icon id, x, y, width, height,
// style: "Compress" starts at 6 and is 63 wide, so it ends at 69, two units before "Uncompress" at
// 71. Swapping two numbers would still compile.
const std::vector<DialogTemplate>& dialogs()
{
    static const std::vector<DialogTemplate> all = {
        {IDD_ABOUTBOX,
         kAboutStyle,
         0,
         0,
         235,
         55,
         "About qn",
         "MS Sans Serif",
         8,
         {
             {DialogControl::Icon, IDC_STATIC, "", IDR_MAINFRAME, 11, 17, 20, 20, kChild | SS_ICON},
             // No prefix: an ampersand in the name would be shown, not taken as a mnemonic.
             {DialogControl::StaticText, IDC_STATIC, "qn 1.0", 0, 40, 10, 119, 8,
              kChild | WS_GROUP | SS_NOPREFIX},
             {DialogControl::StaticText, IDC_STATIC, "Copyright (C) the qn authors", 0, 40, 25, 119,
              8, kChild | WS_GROUP},
             {DialogControl::PushButton, IDOK, "OK", 0, 178, 7, 50, 14,
              kChild | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
         }},
        {IDR_MAINFRAME,
         kButtonBarStyle,
         0,
         0,
         330,
         16,
         "",
         "MS Sans Serif",
         8,
         {
             {DialogControl::PushButton, IDC_COMPRESS, "Compress", 0, 6, 2, 63, 12,
              kChild | WS_TABSTOP | BS_PUSHBUTTON},
             {DialogControl::PushButton, IDC_UNCOMPRESS, "Uncompress", 0, 71, 2, 63, 12,
              kChild | WS_TABSTOP | BS_PUSHBUTTON},
         }},
    };
    return all;
}
}  // namespace

const DialogTemplate* dialog(int id)
{
    if (detail::isHidden(Kind::Dialog, id)) return nullptr;
    // Taken by reference so that the returned pointer refers to the static table and stays valid
    // after the call.
    for (const DialogTemplate& d : dialogs())
        if (d.id == id) return &d;
    return nullptr;
}
}  // namespace res

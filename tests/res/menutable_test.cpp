/*
 * Renders the menus that res::menu returns as indented text and compares them with the outlines
 * written out here. The outline taking an id looks the menu up and hands its items to the
 * recursive overload, which appends to one string. Expected text is kept per popup and joined per
 * menu, so an edit to a shared popup's text affects each row that uses it.
 */
#include <gtest/gtest.h>

#include "res/resources.h"

namespace {

// One line per entry, popups' children indented: "57600 &New\tCtrl+N" with the tab shown as
// "\t", "-" for a separator, a trailing " (grayed)" for a greyed entry.
std::string shown(const char* text)
{
    std::string out;
    // A tab becomes a backslash and a t, because the raw strings below do not process escapes and
    // hold those two characters.
    for (; *text; ++text) out += *text == '\t' ? std::string("\\t") : std::string(1, *text);
    return out;
}

void outline(const std::vector<res::MenuItem>& items, const std::string& indent, std::string& out)
{
    for (const auto& item : items) {
        out += indent;
        if (item.kind == res::MenuItem::Separator)
            out += "-";
        else if (item.kind == res::MenuItem::Popup)
            out += item.text;
        else
            out += std::to_string(item.id) + " " + shown(item.text);
        if (item.grayed) out += " (grayed)";
        out += "\n";
        // Runs for every kind of item; an empty child list ends the recursion.
        outline(item.children, indent + "  ", out);
    }
}

std::string outline(int id)
{
    const res::Menu* menu = res::menu(id);
    // An absent menu then fails its comparison by name, and the remaining rows still run.
    if (!menu) return "missing";
    std::string out;
    outline(menu->items, "", out);
    return out;
}

const char* const kFileNoDocument = R"(&File
  57600 &New\tCtrl+N
  57601 &Open...\tCtrl+O
  -
  57606 P&rint Setup...
  -
  57616 Recent File (grayed)
  -
  57665 E&xit
)";

const char* const kFile = R"(&File
  57600 &New\tCtrl+N
  57601 &Open...\tCtrl+O
  57602 &Close
  57603 &Save\tCtrl+S
  57604 Save &As...
  -
  57607 &Print...\tCtrl+P
  57609 Print Pre&view
  57606 P&rint Setup...
  -
  57616 Recent File (grayed)
  -
  57665 E&xit
)";

const char* const kEdit = R"(&Edit
  57643 &Undo\tCtrl+Z
  -
  57635 Cu&t\tCtrl+X
  57634 &Copy\tCtrl+C
  57637 &Paste\tCtrl+V
  57639 Paste &Special...
  57642 Select A&ll\tCtrl+A
  -
  57636 &Find...\tCtrl+F
  57640 F&ind Next\tF3
  57641 R&eplace\tCtrl+H
  -
  57856 Insert &New Object...
  57857 Lin&ks...
  57860 Object P&roperties\tAlt+Enter
  57872 <<OLE VERBS GO HERE>>
)";

const char* const kView = R"(&View
  59392 &Toolbar
  59393 &Status Bar
)";

const char* const kWindow = R"(&Window
  57648 &New Window
  57650 &Cascade
  57651 &Tile
  57649 &Arrange Icons
)";

const char* const kHelp = R"(&Help
  57664 &About qn...
)";

TEST(Menus, MatchTheirOutlines)
{
    // These separators stand between popups at the top level, so they have no indent, unlike those
    // inside kFile.
    const std::string sep = "-\n";
    const std::pair<int, std::string> rows[] = {
        {IDR_MAINFRAME, std::string(kFileNoDocument) + kView + kHelp},
        {IDR_QNTYPE, std::string(kFile) + kEdit + kView + kWindow + kHelp},
        {IDR_QNTYPE_CNTR_IP, std::string(kFile) + sep + sep + kWindow},
    };
    for (const auto& [id, expected] : rows) EXPECT_EQ(outline(id), expected) << "menu " << id;
    EXPECT_EQ(res::menu(IDD_ABOUTBOX), nullptr);
}

}  // namespace

/*
 * Checks looking up resources by kind and number: hiding one of them, asking for an icon before a
 * GUI application exists, and reading the version record. One helper turns the differently typed
 * results of the lookups into a plain yes or no, so a single table of rows can drive the hiding
 * test. Hiding lasts until it is switched off again, so each hide is paired with an unhide.
 */
#include <gtest/gtest.h>

#include "res/resources.h"
#include "tests/res/gui_app.h"

namespace {

// Image and string lookups report absence by a null value, the others by a null pointer.
bool present(res::Kind kind, int id)
{
    switch (kind) {
    case res::Kind::String: return !res::string(id).isNull();
    case res::Kind::Menu: return res::menu(id) != nullptr;
    case res::Kind::Accelerators: return res::accelerators(id) != nullptr;
    case res::Kind::Dialog: return res::dialog(id) != nullptr;
    case res::Kind::ToolBar: return res::toolBar(id) != nullptr;
    case res::Kind::Bitmap: return !res::bitmap(id).isNull();
    case res::Kind::Icon: return !res::icon(id).isNull();
    case res::Kind::Version: return res::version(id) != nullptr;
    }
    return false;
}

// Hiding one resource makes it look absent and leaves its neighbours of other kinds alone.
TEST(Lookup, HiddenForTesting)
{
    // Without a GUI application the icon lookup gives a null icon, and the Icon row would fail
    // before anything is hidden.
    ensureGuiApplication();
    const std::pair<res::Kind, int> rows[] = {
        {res::Kind::String, IDR_MAINFRAME},       {res::Kind::Menu, IDR_MAINFRAME},
        {res::Kind::Accelerators, IDR_MAINFRAME}, {res::Kind::Dialog, IDR_MAINFRAME},
        {res::Kind::ToolBar, IDR_MAINFRAME},      {res::Kind::Bitmap, IDR_MAINFRAME},
        {res::Kind::Icon, IDR_MAINFRAME},         {res::Kind::Version, VS_VERSION_INFO},
    };
    for (const auto& [kind, id] : rows) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Asserted before hiding, so that leaving the test here leaves nothing hidden. The checks
        // after it only record failures, so the unhide still runs.
        ASSERT_TRUE(present(kind, id));
        res::setHiddenForTesting(kind, id, true);
        EXPECT_FALSE(present(kind, id));
        EXPECT_TRUE(present(res::Kind::Menu, IDR_QNTYPE));
        if (kind != res::Kind::Menu) {
            EXPECT_TRUE(present(res::Kind::Menu, IDR_MAINFRAME));
        }
        res::setHiddenForTesting(kind, id, false);
        EXPECT_TRUE(present(kind, id));
    }
    res::setHiddenForTesting(res::Kind::String, IDR_MAINFRAME, true);
    // One less than the 81 ids of the full table: hiding also drops the id from the list.
    EXPECT_EQ(res::stringIds().size(), 80u);
    res::setHiddenForTesting(res::Kind::String, IDR_MAINFRAME, false);
}

TEST(Lookup, IconsNeedAGuiApplication)
{
    if (qApp) GTEST_SKIP() << "a GUI application already runs in this process";
    EXPECT_TRUE(res::icon(IDR_MAINFRAME).isNull());  // rather than Qt aborting
}

TEST(Lookup, VersionRecord)
{
    const res::VersionInfo* v = res::version();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->versionString(), "1.0.0.1");
    EXPECT_EQ((std::vector<int>(v->productVersion, v->productVersion + 4)),
              (std::vector<int>{1, 0, 0, 1}));
    EXPECT_EQ(v->language, 0x0409);
    EXPECT_EQ(v->codePage, 1200);
    EXPECT_EQ(res::version(2), nullptr);
}

}  // namespace

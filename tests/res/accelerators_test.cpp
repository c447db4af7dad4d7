/*
 * Turns an accelerator table into readable strings, one per entry in table order, and compares the
 * whole list with literals. A changed key, command, flag or position shows up as a differing
 * string, and an added or dropped entry fails too.
 */
#include <gtest/gtest.h>

#include <QKeySequence>

#include "res/resources.h"

namespace {

// "Ctrl+N 57600", with " no-invert" appended for an entry that does not highlight a menu title.
std::vector<std::string> entries(int id)
{
    std::vector<std::string> out;
    const res::AcceleratorTable* table = res::accelerators(id);
    // An id without a table yields an empty list, so a comparison with expected entries fails
    // rather than dereferencing null.
    if (!table) return out;
    for (const res::Accelerator& a : table->entries) {
        const QKeyCombination combination(Qt::KeyboardModifiers(a.modifiers), Qt::Key(a.key));
        const QKeySequence keys(combination);
        // PortableText spells keys the same in each language and on each platform, which the
        // literals below depend on.
        out.push_back(keys.toString(QKeySequence::PortableText).toStdString() + " " +
                      std::to_string(a.command) + (a.noInvert ? " no-invert" : ""));
    }
    return out;
}

TEST(Accelerators, TablesInOrder)
{
    const std::vector<std::string> main = {
        "Ctrl+N 57600",
        "Ctrl+O 57601",
        "Ctrl+S 57603",
        "Ctrl+P 57607",
        "Ctrl+Z 57643",
        "Ctrl+X 57635",
        "Ctrl+C 57634",
        "Ctrl+V 57637",
        "Ctrl+A 57642",
        "Ctrl+F 57636",
        "F3 57640",
        "Ctrl+H 57641",
        "Alt+Return 57860 no-invert",
        "Alt+Backspace 57643",
        "Shift+Del 57635",
        "Ctrl+Ins 57634",
        "Shift+Ins 57637",
        "F6 57680",
        "Shift+F6 57681",
        "Esc 32768 no-invert",
    };
    const std::vector<std::string> inPlace = {
        "Ctrl+N 57600", "Ctrl+O 57601",   "Ctrl+S 57603",        "Ctrl+P 57607",
        "F6 57680",     "Shift+F6 57681", "Esc 32768 no-invert",
    };
    EXPECT_EQ(entries(IDR_MAINFRAME), main);
    EXPECT_EQ(entries(IDR_QNTYPE_CNTR_IP), inPlace);
    EXPECT_EQ(res::accelerators(IDR_QNTYPE), nullptr);  // documents use the main window's table
}

}  // namespace

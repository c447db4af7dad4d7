/*
 * Compares the string table with its expected contents: first the exact set of ids, then fixed
 * texts, then the line-separated parts inside document strings and prompts. The id list catches
 * missing and surplus entries, which the checks of single texts would not notice.
 */
#include <gtest/gtest.h>

#include "res/resources.h"

namespace {

TEST(Strings, TableHoldsExactlyTheListedIds)
{
    std::vector<int> expected = {100, 102, 104, 128, 129, 57344, 57345};
    // Both ends are included: 57600 to 57607 adds eight ids.
    auto range = [&](int first, int last) {
        for (int id = first; id <= last; ++id) expected.push_back(id);
    };
    range(57600, 57607);
    range(57609, 57609);
    range(57616, 57631);
    range(57632, 57644);
    range(57648, 57653);
    range(57664, 57665);
    range(57680, 57681);
    range(57856, 57858);
    range(57872, 57875);
    range(59136, 59141);
    range(59392, 59393);
    range(61184, 61190);
    expected.insert(expected.end(), {61202, 61203, 61215, 61445});
    // The lists are compared element by element, so the expected ids must be ascending wherever a
    // new one is added above.
    std::sort(expected.begin(), expected.end());

    // Checks the list itself: 7 single ids, 70 from the ranges and 4 at the end.
    EXPECT_EQ(expected.size(), 81u);
    EXPECT_EQ(res::stringIds(), expected);
    // Commands without a prompt, and zero, give a null string and not merely an empty one.
    for (int id : {IDC_COMPRESS, IDC_UNCOMPRESS, ID_CANCEL_EDIT_CNTR, ID_OLE_EDIT_PROPERTIES, 0})
        EXPECT_TRUE(res::string(id).isNull()) << id;
}

TEST(Strings, FixedTexts)
{
    const std::pair<int, const char*> rows[] = {
        {100, "OLE initialization failed.  Make sure that the OLE libraries are the correct "
              "version."},
        {102, "Failed to create object.  Make sure the object is entered in the system registry."},
        {104, "Windows sockets initialization failed."},
        {128, "Qn editor"},
        {57344, "qn"},
        {57345, "Ready"},
        {59136, "EXT"},
        {59137, "CAP"},
        {59138, "NUM"},
        {59139, "SCRL"},
        {59140, "OVR"},
        {59141, "REC"},
        {57600, "Create a new document\nNew"},
        {59392, "Show or hide the toolbar\nToggle ToolBar"},
    };
    for (const auto& [id, text] : rows) EXPECT_EQ(res::string(id), QString::fromUtf8(text)) << id;
    // All sixteen ids of the recent file range share one text.
    for (int id = 57616; id <= 57631; ++id) EXPECT_EQ(res::string(id), "Open this document") << id;
    for (int id = 57872; id <= 57875; ++id)
        EXPECT_EQ(res::string(id), "Activate embedded or linked object") << id;
}

TEST(Strings, DocumentStringHasSevenFields)
{
    // Splitting keeps empty parts, so the six line breaks give seven fields, and the first, fourth
    // and fifth are empty.
    const QStringList fields = res::string(IDR_QNTYPE).split('\n');
    EXPECT_EQ(fields, QStringList({"", "Qn", "Qn", "", "", "Qn.Document", "Qn Document"}));
}

// Command prompts are "description\ntooltip"; system-command prompts have no tooltip.
TEST(Strings, PromptsHaveTheirParts)
{
    for (int id : res::stringIds()) {
        // The gap from 57610 to 57631 leaves out the recent file prompts, and the end at 57858
        // leaves out the object verbs at 57872 and above. Both have no tooltip and would fail the
        // count of two.
        const bool command = (id >= 57600 && id <= 57609) || (id >= 57632 && id <= 57858) ||
                             id == 59392 || id == 59393 || id == 61445;
        const bool systemCommand = id >= 61184 && id <= 61215;
        if (!command && !systemCommand) continue;
        const QStringList parts = res::string(id).split('\n');
        // For example, 57600 splits into "Create a new document" and "New".
        ASSERT_EQ(parts.size(), command ? 2 : 1) << id;
        for (const QString& part : parts) EXPECT_FALSE(part.trimmed().isEmpty()) << id;
    }
}

}  // namespace

// Run-time class records: creation by class, type-only classes, and registration by name
// before main runs.
#include <gtest/gtest.h>

#include "fixtures.h"

using namespace fw;

namespace {
struct Item : CommandTarget {
    FW_DECLARE_RUNTIME_CLASS()
};
}  // namespace
FW_IMPLEMENT_SERIAL(Item, CommandTarget, 0)

TEST(RuntimeClass, RecordsCreateByClassAndSerializableOnesAreFoundByName)
{
    const RuntimeClass* item = RuntimeClass::find("Item");
    ASSERT_EQ(item, &Item::classInfo());  // registered during static initialisation
    EXPECT_EQ(item->schema, 0u);
    Object* made = item->createObject();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isKindOf(CommandTarget::classInfo()));
    EXPECT_FALSE(made->isKindOf(Document::classInfo()));
    delete made;

    EXPECT_TRUE(TestDoc::classInfo().isCreatable());
    EXPECT_STREQ(TestDoc::classInfo().name, "TestDoc");
    EXPECT_EQ(TestDoc::classInfo().base, &Document::classInfo());
    EXPECT_FALSE(MainFrame::classInfo().isCreatable());  // type information only
    EXPECT_EQ(RuntimeClass::find("TestDoc"), nullptr);   // only serializable classes are listed
}

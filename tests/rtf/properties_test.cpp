// Format property ids: each library's lie in its own range, and no two libraries' meet.
#include <gtest/gtest.h>

#include "rtf/properties.h"

namespace {

TEST(FormatProperties, EachLibrarysIdsLieInItsRangeAndNoTwoMeet)
{
    for (const rtf::PropertiesInUse& a : rtf::kPropertiesInUse) {
        SCOPED_TRACE(a.range.owner);
        EXPECT_GE(a.range.first, QTextFormat::UserProperty);
        EXPECT_LT(a.range.first, a.range.end);
        EXPECT_GE(a.used, a.range.first);
        EXPECT_LE(a.used, a.range.end) << "more ids than the range holds";
        for (const rtf::PropertiesInUse& b : rtf::kPropertiesInUse) {
            if (&a == &b) continue;
            EXPECT_TRUE(a.range.end <= b.range.first || b.range.end <= a.range.first)
                << "meets " << b.range.owner;
        }
    }
}

}  // namespace

// The zip package under DOCX and ODT: its parts as the readers ask for them.

#include <gtest/gtest.h>

#include "fixtures.h"

namespace {

using officetest::zip;

// The readers' side parts all come through here: a missing part is no fault, a part that is
// there and fails is one warning, however often it is asked for.
TEST(Package, APartThatMayBeMissingIsReadOrWarnedOfOnce)
{
    office::Package package;
    ASSERT_TRUE(package.open(zip({{QStringLiteral("styles.xml"), "<styles/>"},
                                  {QStringLiteral("bomb.xml"), QByteArray(16 << 20, ' ')}}),
                             nullptr));
    QStringList warnings;
    QByteArray bytes = "before";
    EXPECT_FALSE(package.readIfPresent(QString(), &bytes, &warnings));
    EXPECT_FALSE(package.readIfPresent(QStringLiteral("theme.xml"), &bytes, &warnings));
    EXPECT_EQ(bytes, "before");
    EXPECT_TRUE(warnings.isEmpty());

    EXPECT_TRUE(package.readIfPresent(QStringLiteral("styles.xml"), &bytes, &warnings));
    EXPECT_EQ(bytes, "<styles/>");

    EXPECT_FALSE(package.readIfPresent(QStringLiteral("bomb.xml"), &bytes, &warnings));
    EXPECT_FALSE(package.readIfPresent(QStringLiteral("bomb.xml"), &bytes, &warnings));
    EXPECT_TRUE(bytes.isEmpty());
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QLatin1String("\"bomb.xml\" inflates past")))
        << qPrintable(warnings[0]);
}

}  // namespace

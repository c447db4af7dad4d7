// The start-up services and their seam.
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "framework/startupservices.h"

using namespace fw;

// Start-up services are made to fail through a testing switch, and then started for real to look
// at the folder they create and remove.
TEST(StartupServices, EachServiceCanBeMadeToFail)
{
    EXPECT_TRUE(startSocketLayer());
    setStartupServiceFailsForTesting(StartupService::SocketLayer, true);
    EXPECT_FALSE(startSocketLayer());
    // The switch is not tied to this test's lifetime, so it is put back; left on, later starts in
    // the same process would fail.
    setStartupServiceFailsForTesting(StartupService::SocketLayer, false);

    setStartupServiceFailsForTesting(StartupService::CompoundDocuments, true);
    EXPECT_FALSE(startCompoundDocumentServices());
    // A failed start must leave no trace: neither the started state nor a folder name.
    EXPECT_FALSE(compoundDocumentServicesStarted());
    EXPECT_TRUE(objectWorkingFolder().isEmpty());
    setStartupServiceFailsForTesting(StartupService::CompoundDocuments, false);
}

TEST(StartupServices, TheObjectsFolderIsPrivateAndGoesAwayWithTheServices)
{
    ASSERT_TRUE(startCompoundDocumentServices());
    const QString folder = objectWorkingFolder();
    const QFileInfo info(folder);
    EXPECT_TRUE(info.isDir());
    // Masks out the owner's bits and expects none of the group's or others' to be left.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                    QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
              QFile::Permissions());
    stopCompoundDocumentServices();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

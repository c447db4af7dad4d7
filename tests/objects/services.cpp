// The objects keep their files in the compound-document services' private folder, which lives
// for the whole run.
#include <gtest/gtest.h>

#include "framework/startupservices.h"

namespace {

class ObjectServices : public ::testing::Environment {
public:
    void SetUp() override
    {
        ASSERT_TRUE(fw::startCompoundDocumentServices()) << "cannot make the private object folder";
    }
    void TearDown() override { fw::stopCompoundDocumentServices(); }
};

const auto* const g_services = ::testing::AddGlobalTestEnvironment(new ObjectServices);

}  // namespace

#pragma once
// A registry folder of its own for each test of the helpers that use the registry.
#include <gtest/gtest.h>

#include <string>

#include "common/TestSupport.h"

class RegistryFolderTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    testsupport::TTempDir folder_;
    const std::string dir_ = folder_.Dir();
};

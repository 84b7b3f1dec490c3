#pragma once
// A registry folder of its own for each test of the helpers that use the registry.
#include <gtest/gtest.h>

#include <string>

class RegistryFolderTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
    std::string dir_;
};

/*
 * Gives a test its own registry by pointing VP_REGISTRY_DIR at dir_ until teardown.
 */
#include "VUtils_support.h"

#include <cstdlib>

void RegistryFolderTest::SetUp() {
    setenv("VP_REGISTRY_DIR", dir_.c_str(), 1);
}

void RegistryFolderTest::TearDown() {
    unsetenv("VP_REGISTRY_DIR");
}

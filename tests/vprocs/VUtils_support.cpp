#include "VUtils_support.h"

#include <cstdlib>
#include <filesystem>

void RegistryFolderTest::SetUp() {
    char tmpl[] = "/tmp/vp_vutils_XXXXXX";
    dir_ = mkdtemp(tmpl);
    setenv("VP_REGISTRY_DIR", dir_.c_str(), 1);
}

void RegistryFolderTest::TearDown() {
    unsetenv("VP_REGISTRY_DIR");
    std::filesystem::remove_all(dir_);
}

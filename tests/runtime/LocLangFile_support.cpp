#include "runtime/LocLangFile_support.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"

namespace lftest {

TTempDir::TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "langfile-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
}

TTempDir::~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

UnicodeString TTempDir::Path(const std::string& name) const {
    return rtl::Utf8ToUnicode(dir_ + "/" + name);
}

UnicodeString FixturePath(const std::string& relative) {
    return rtl::Utf8ToUnicode(std::string(VP_FIXTURES) + "/" + relative);
}

TBytes ReadBytes(const UnicodeString& path) {
    return rtl::ReadFileBytes(path);
}

void WriteBytes(const UnicodeString& path, const TBytes& bytes) {
    rtl::WriteFileAtomic(path, bytes);
}

UnicodeString CopyLangFixture(const TTempDir& dir, const std::string& fixture,
                              const std::string& name) {
    const UnicodeString target = dir.Path(name);
    WriteBytes(target, ReadBytes(FixturePath("langfile/" + fixture)));
    return target;
}

} // namespace lftest

#pragma once
// Helpers shared by the form stream tests.
#include <string>
#include <string_view>
#include <vector>

#include "common/TestSupport.h"
#include "platform/rtl/Types.h"

namespace formtest {

// Base names of the text forms under tests/fixtures/forms/ (each has a .txt and a .bin).
const std::vector<std::string>& FixtureNames();
std::string FixturePath(const std::string& fileName);
// The component tests still call the whole-file helpers by these names.
inline rtl::TBytes ReadFileBytes(const std::string& path) {
    return testsupport::ReadBytes(path);
}
inline void WriteFileBytes(const std::string& path, const rtl::TBytes& bytes) {
    testsupport::WriteBytes(path, bytes);
}
std::string AsText(const rtl::TBytes& bytes);
rtl::TBytes AsBytes(std::string_view text);
// "54 50 46 30" -> bytes; blanks are ignored.
rtl::TBytes Hex(std::string_view hex);
std::string ToHex(const rtl::TBytes& bytes);

} // namespace formtest

#pragma once
// Helpers shared by the form stream tests.
#include <string>
#include <string_view>
#include <vector>

#include "platform/rtl/Types.h"

namespace formtest {

// Base names of the text forms under tests/fixtures/forms/ (each has a .txt and a .bin).
const std::vector<std::string>& FixtureNames();
std::string FixturePath(const std::string& fileName);
rtl::TBytes ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const rtl::TBytes& bytes);
std::string AsText(const rtl::TBytes& bytes);
rtl::TBytes AsBytes(std::string_view text);
// "54 50 46 30" -> bytes; blanks are ignored.
rtl::TBytes Hex(std::string_view hex);
std::string ToHex(const rtl::TBytes& bytes);

} // namespace formtest

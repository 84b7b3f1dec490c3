#pragma once
// Helpers of the language-file tests: temporary folders with paths as the units take them, and
// fixture paths.
#include <functional>
#include <string>

#include "common/TestSupport.h"
#include "platform/rtl/Types.h"

namespace lftest {

using rtl::TBytes;
using rtl::UnicodeString;

using testsupport::TTempDir;

std::string U8(const UnicodeString& s);
// Runs F and returns the message of the language-file error it raises ("" when none).
std::string LangFileErrorOf(const std::function<void()>& f);

// The program's own copy of a fixture of tests/fixtures (files are opened with share modes).
UnicodeString FixturePath(const std::string& relative);
TBytes ReadBytes(const UnicodeString& path);
void WriteBytes(const UnicodeString& path, const TBytes& bytes);
// Copies a fixture of tests/fixtures/langfile into the folder under Name; returns its path.
UnicodeString CopyLangFixture(const TTempDir& dir, const std::string& fixture,
                              const std::string& name);

} // namespace lftest

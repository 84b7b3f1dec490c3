#pragma once
// Fixtures of the table engine's tests: a scratch folder, raw file access and the
// independent checker script.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "common/TestSupport.h"
#include "platform/rtl/Types.h"
#include "vprocs/vbase.h"

namespace vbase_test {

using rtl::TBytes;
using rtl::UnicodeString;

// A fresh folder, removed with everything in it afterwards.
class TScratch {
  public:
    const std::string& Path() const { return dir_.Dir(); }
    UnicodeString Dir() const;
    std::string File(const std::string& name) const { return dir_.Path(name); }

  private:
    testsupport::TTempDir dir_;
};

TBytes ReadAll(const std::string& path);
void WriteAll(const std::string& path, const TBytes& bytes);
void PutU16(TBytes& b, size_t off, uint16_t v);
void PutI32(TBytes& b, size_t off, int32_t v);
int32_t GetI32(const TBytes& b, size_t off);
uint16_t GetU16(const TBytes& b, size_t off);

struct TCheck {
    int exitCode = -1;
    std::string errors;
    nlohmann::json report;
};
// Runs the checker on a table file (the memo file beside it).
TCheck RunChecker(const std::string& tablePath);
// Expects the checker to accept the files and returns its report.
nlohmann::json Checked(const std::string& tablePath);

// Runs F and returns the message of the EVBaseError it raises (a failure when it does not).
std::string ExpectVBaseError(const std::function<void()>& f);

// Slots of the record chain, in order, from a checker report.
std::vector<int> RecordSlots(const nlohmann::json& report);

} // namespace vbase_test

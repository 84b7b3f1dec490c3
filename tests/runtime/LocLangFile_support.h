#pragma once
// Helpers of the language-file tests: sealed temporary folders and fixture paths.
#include <string>

#include "platform/rtl/Types.h"

namespace lftest {

using rtl::TBytes;
using rtl::UnicodeString;

// A fresh folder, removed with everything in it when the object goes.
class TTempDir {
  public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;
    // The folder joined with Name.
    UnicodeString Path(const std::string& name) const;
    const std::string& Dir() const { return dir_; }

  private:
    std::string dir_;
};

UnicodeString FixturePath(const std::string& relative);
TBytes ReadBytes(const UnicodeString& path);
void WriteBytes(const UnicodeString& path, const TBytes& bytes);
// Copies a fixture of tests/fixtures/langfile into the folder under Name; returns its path.
UnicodeString CopyLangFixture(const TTempDir& dir, const std::string& fixture,
                              const std::string& name);

} // namespace lftest

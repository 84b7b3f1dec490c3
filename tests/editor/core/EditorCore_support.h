#pragma once
// Helpers of the editor-core tests: a sealed emulated registry, and language files written by
// the run-time library's own writer from a small description of their items.
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/rtl/Types.h"
#include "runtime/LocStorage.h"

namespace edtest {

using rtl::UnicodeString;

// Points the emulated registry at a fresh folder while it lives.
class TSealedRegistry {
  public:
    TSealedRegistry();
    ~TSealedRegistry();
    TSealedRegistry(const TSealedRegistry&) = delete;
    TSealedRegistry& operator=(const TSealedRegistry&) = delete;

  private:
    testsupport::TTempDir dir_;
};

UnicodeString U16(const std::string& utf8);

// One item of a fixture project. Section "form" names a property ("Form.Comp.Prop", or
// "Form..Prop" for a property of the form itself), "unit" a constant ("Unit.Name") and
// "group" an external item ("Group.Name").
struct TItemSpec {
    std::string section;
    std::string path;
    UnicodeString native;
    UnicodeString translation; // the value of the translated column
    bool translated = true;    // its version reaches the native one
    int attributes = 0;        // item bits of the native value (hidden 4, untranslatable 8)
    idiomatix::TLocValueType type = idiomatix::ptString;
};

// Fills Storage (column 0 native, column 1 the translation, locale 0x407) with the items.
void FillStorage(idiomatix::TLocStorage& storage, const std::vector<TItemSpec>& items);
// Writes the native file (English, 0x409) and, when TranslatedFile is not empty, the file of
// column 1 in the language given (German by default).
void WriteProject(const UnicodeString& nativeFile, const UnicodeString& translatedFile,
                  const std::vector<TItemSpec>& items, uint16_t locale = 0x407,
                  const UnicodeString& englishName = u"German");

} // namespace edtest

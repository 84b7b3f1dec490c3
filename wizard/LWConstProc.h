#pragma once
// Writes the texts of one language column of the translation storage back into the project's
// sources: the values of the resource strings of Pascal units and the string-table entries of
// resource scripts.
#include <cstdint>
#include <memory>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "runtime/LocStorage.h"

namespace wizlet {

using rtl::UnicodeString;

using rtl::Exception;
RTL_DECLARE_EXCEPTION(EConstProcsError, Exception);

inline constexpr const char16_t* SNoLocStorage = u"Language Storage object was not specified";
inline constexpr const char16_t* SLangIndexOutOfRange = u"Language column %d does not exist";
inline constexpr const char16_t* SUnitsNotUpdated = u"These units could not be updated:%s";
inline constexpr const char16_t* SUnitNotUpdated = u"\r\n\"%s\": %s";

enum TConstsType : uint8_t { cpPascal = 0, cpCPP = 1 };

class TConstantsProcessor : public rtl::TObject {
  public:
    explicit TConstantsProcessor(idiomatix::TLocStorage* ALocStorage);
    ~TConstantsProcessor() override;
    TConstantsProcessor(const TConstantsProcessor&) = delete;
    TConstantsProcessor& operator=(const TConstantsProcessor&) = delete;

    // The paths to update.
    rtl::TStringList& Units() const { return *FPrjUnits; }
    void SetUnits(const rtl::TStrings& Value) { FPrjUnits->Assign(Value); }

    // Every ".pas" and ".rc" path of Units; other files are left alone. A unit that cannot be
    // updated does not stop the others; they are all named in the error raised at the end.
    void UpdateAllUnits(int LangIndex);
    void UpdatePascalUnit(const UnicodeString& FileName, int LangIndex);
    void UpdateRCFile(const UnicodeString& FileName, int LangIndex);

  private:
    void CheckLanguage(int LangIndex);
    void UpdateFile(const UnicodeString& FileName, TConstsType Kind);

    idiomatix::TLocStorage* FLocStorage;
    std::unique_ptr<rtl::TStringList> FPrjUnits;
    int FLangIndex = 0;
};

} // namespace wizlet

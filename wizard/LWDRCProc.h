#pragma once
// The compiler's resource-string map ".drc": a resource script that lists every resource
// string of the program with its string-table ID ("#define Unit_Name 65000" lines) and its text
// (a STRINGTABLE block). TDRCFileProcessor reads it into the constants of a translation
// storage and tells whether the storage already was in step with the build.
#include <cstdint>
#include <memory>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocStorage.h"
#include "wizard/LWLocPrj.h"

namespace wizlet {

using rtl::UnicodeString;

class ELocDRCProcessorError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* SDRCStorageNotSpecified =
    u"Language Storage object was not specified";
inline constexpr const char16_t* SDRCLangFileNotSpecified = u"Language file was not specified";
inline constexpr const char16_t* SWrongDRCFormat = u"Wrong DRC Format";
// Where a fault of the map was found: the message, the line number and the file.
inline constexpr const char16_t* SDRCLineError = u"%s (line %d of \"%s\")";

// The character a UTF-8 pair of "\x" escapes that is no valid UTF-8 stands for.
inline constexpr char16_t DRCInvalidUtf8Char = u'\u00D3';

class TDRCFileProcessor : public rtl::TObject {
  public:
    TDRCFileProcessor();
    ~TDRCFileProcessor() override;
    TDRCFileProcessor(const TDRCFileProcessor&) = delete;
    TDRCFileProcessor& operator=(const TDRCFileProcessor&) = delete;

    int LangIndex() const { return FLangIndex; }
    void SetLangIndex(int V) { FLangIndex = V; }
    uint16_t NativeLocale() const { return FLangLocale; }
    void SetNativeLocale(uint16_t V) { FLangLocale = V; }
    uint16_t BaseLocale() const { return FBaseLocale; }
    void SetBaseLocale(uint16_t V) { FBaseLocale = V; }
    idiomatix::TLangFile* LangFile() const { return FLangFile; }
    void SetLangFile(idiomatix::TLangFile* V) { FLangFile = V; }
    idiomatix::TLocStorage* LangResource() const { return FLocStorage; }
    void SetLangResource(idiomatix::TLocStorage* V) { FLocStorage = V; }
    rtl::TStringList& ExcludeUnits() const { return *FExcludeUnits; }
    void SetExcludeUnits(const rtl::TStrings& V) { FExcludeUnits->Assign(V); }
    rtl::TStringList& PrjUnits() const { return *FPrjUnits; }
    void SetPrjUnits(const rtl::TStrings& V) { FPrjUnits->Assign(V); }
    TRSNameExtractionMethod RSNameExtractionMethod() const { return FRSNameExtractionMethod; }
    void SetRSNameExtractionMethod(TRSNameExtractionMethod V) { FRSNameExtractionMethod = V; }
    int EscapeEncoding() const { return FEscapeEncoding; }
    void SetEscapeEncoding(int V) { FEscapeEncoding = V; }

    // Reads the map into the storage; true when nothing had to change.
    bool Process(const UnicodeString& FileName, bool CheckSync);
    // Adds the unit name of every "#define" line, once each.
    void GetUnitNames(const UnicodeString& FileName, rtl::TStrings& UnitNames);

    void ExtractNames(const UnicodeString& Identifier, UnicodeString& UnitName, bool& IsMember,
                      UnicodeString& ConstName) const;
    bool IsProjectMember(const UnicodeString& UnitName) const;
    bool IsSystemUnit(const UnicodeString& UnitName) const;
    bool IsExcludedUnit(const UnicodeString& UnitName) const;
    UnicodeString UnquoteDrcStrValue(const UnicodeString& S) const;
    // The number of up to MaxDigits hexadecimal digits from Index (0-based), moving Index
    // behind them.
    static int DecodeEscapedChar(const UnicodeString& S, int MaxDigits, size_t& Index);

  private:
    struct TDRCRun;
    void ProcessDefine(TDRCRun& Run, const UnicodeString& Line, int LineNo);
    void ProcessEntry(TDRCRun& Run, const UnicodeString& Line);
    char16_t DecodeHexEscape(const UnicodeString& S, size_t& Index) const;

    int FLangIndex = 0;
    uint16_t FLangLocale = 9;
    uint16_t FBaseLocale = 9;
    idiomatix::TLangFile* FLangFile = nullptr;
    idiomatix::TLocStorage* FLocStorage = nullptr;
    std::unique_ptr<rtl::TStringList> FExcludeUnits;
    std::unique_ptr<rtl::TStringList> FPrjUnits;
    std::unique_ptr<rtl::TStringList> FSysUnits;
    TRSNameExtractionMethod FRSNameExtractionMethod = emFromEnd;
    int FEscapeEncoding = 0;
};

} // namespace wizlet

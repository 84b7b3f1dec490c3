#pragma once
// The form resource processor: walks streamed forms (binary, resource-headed or text) and
// either collects the properties that the project's rules select into the form branch of a
// translation storage, or copies the stream byte for byte while replacing the values of
// stored properties by one language column's translations.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/FormStream.h"
#include "runtime/LocStorage.h"
#include "runtime/WinResProc.h"

namespace idiomatix {

enum TLocFormStreamType : uint8_t { fstResForm = 0, fstBinForm = 1, fstTextForm = 2 };

using TLocBeforeProcessingEvent =
    std::function<void(TObject* Sender, const UnicodeString& ObjName, bool& Accept)>;
using TLocAfterProcessingEvent = std::function<void(TObject* Sender, const UnicodeString& ObjName)>;

class ELocFormProcessorError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* SLanguageResourceNotSpecified =
    u"LanguageResource property was not specified";
inline constexpr const char16_t* SCantFindRCDataBlock = u"Can't find RCDATA block";
inline constexpr const char16_t* SErrorProcessingForm = u"Error during processing form ";
// The reader's property error for a value type it does not know.
inline constexpr const char16_t* SReadPropertyError =
    u"Error reading %s%s%s: Invalid property type %d";

// The processor's stream writer: the form writer with 8-bit strings in a locale's code page.
class TVWriter : public vcl::TFormWriter {
  public:
    using vcl::TFormWriter::TFormWriter;
    void WriteAnsiString(std::u16string_view WS, uint16_t Locale);
};

class TLocFormProcessor : public TObject {
  public:
    TLocFormProcessor();
    ~TLocFormProcessor() override;
    TLocFormProcessor(const TLocFormProcessor&) = delete;
    TLocFormProcessor& operator=(const TLocFormProcessor&) = delete;

    // ---- settings of a run
    TLocStorage* LocStorage = nullptr;
    int LangIndex = 0;
    uint16_t LangLocale = 0;
    uint16_t BaseLocale = 9;
    rtl::TStringList& PrjForms() const { return *FPrjForms; }
    rtl::TStringList& PropRules() const { return *FPropRules; }
    rtl::TStringList& SubstProps() const { return *FSubstProps; }
    bool Updating = false;
    int MaxPropID = 0;
    // The ID counter of new report-memo items (external items). The caller sets it from the
    // native language file's ExtItemMaxID and writes it back, so the ID of an item that was
    // deleted is never given again.
    int MaxExtItemID = 0;
    int LFVersion = 0;
    bool ProcessCharset = false;
    bool ProcessBiDiMode = true;
    bool UnicodeProject() const { return FUnicodeProject; }
    bool ShowUntranslatedAsIs = true;
    bool ProcessFRComponents = true;
    TLocBeforeProcessingEvent BeforeFormProcessing;
    TLocAfterProcessingEvent AfterFormProcessing;

    void SetLangIndex(int Value) { LangIndex = Value; }
    void SetPrjForms(const rtl::TStrings& Value) { FPrjForms->Assign(Value); }
    void SetPropRules(const rtl::TStrings& Value) { FPropRules->Assign(Value); }
    void SetSubstProps(const rtl::TStrings& Value) { FSubstProps->Assign(Value); }
    void SetUnicodeProject(bool Value);

    // ---- collecting
    void LoadFromFile(const UnicodeString& FileName) { LoadFromFileEx(FileName, u"", 0); }
    void LoadFromFileEx(const UnicodeString& FileName, const UnicodeString& NamePattern,
                        uint16_t Attributes);
    void LoadFromFiles();
    // Reads the binary form from the stream's position.
    void LoadFromBinStream(rtl::TStream& Stream, uint16_t Attributes);
    void ProcessFormsByResource(TResProcessor& RP);
    void GetFormNamesByResource(TResProcessor& RP, rtl::TStrings& FormNames);

    // ---- updating
    // Reads the whole of SrcStream; writes the updated form at DestStream's position.
    void UpdateBinStream(rtl::TMemoryStream& SrcStream, rtl::TMemoryStream& DestStream);
    void UpdateFormFile(const UnicodeString& FileName);
    void UpdateFormFiles();
    void UpdateFormByResource(TResProcessor& RP, const UnicodeString& FormName);
    void UpdateFormsByResource(TResProcessor& RP);

    bool SatisfyRules(const UnicodeString& ObjTypeName, const UnicodeString& ObjName,
                      const UnicodeString& PropName, bool& StrongRule);

  private:
    struct TRule {
        char16_t Kind;
        UnicodeString Pattern;
    };

    void BeginUpdate();
    void CheckStorage() const;
    void ProcessForm(const rtl::TBytes& Source, uint16_t Attributes);
    void ProcessFormBody(uint16_t Attributes);
    void ProcessObjectHeader(UnicodeString& ObjTypeName, UnicodeString& ObjName, bool& AddedInline);
    void ProcessObjectContent(const UnicodeString& ObjName, const UnicodeString& ObjTypeName);
    // Returns the property's name.
    UnicodeString ProcessProperty(const UnicodeString& ObjName, const UnicodeString& ObjTypeName);
    void CollectProperty(const UnicodeString& ObjName, const UnicodeString& ObjTypeName,
                         const UnicodeString& PropName);
    void UpdateProperty(const UnicodeString& ObjName, const UnicodeString& PropName);
    void ProcessValue(const UnicodeString& ObjName, const UnicodeString& PropName,
                      TLocValue* Value);
    void ProcessCollection(const UnicodeString& ObjName, const UnicodeString& PropName);
    void WriteReplacement(vcl::TValueType Type, size_t ValueStart, TLocValue* Value);
    void RefreshPropInStorage(const UnicodeString& ObjName, const UnicodeString& PropName,
                              bool StrongRule, bool IsSubst);
    void RefreshFRPropInStorage(const UnicodeString& ObjName, const UnicodeString& PropName);
    bool SkipAsBlank() const;
    void StoreCurrentValue(TLocItem& Item);
    void AddSubstitutedProperties(TLocComponent* Component);
    void WriteStringValue(const UnicodeString& Text, bool Wide);

    std::vector<TRule> Rules() const;
    bool IsDisabledObject(const UnicodeString& ObjName, const UnicodeString& ObjTypeName) const;
    bool ShouldIgnoreCharset(const UnicodeString& ObjName, const UnicodeString& ObjTypeName) const;
    bool IsSubstProp(const UnicodeString& ObjTypeName, const UnicodeString& ObjName,
                     UnicodeString& SubstName, const UnicodeString& PropName) const;

    void OvertakeSourceEx(size_t Pos);
    void OvertakeSource();

    std::unique_ptr<rtl::TStringList> FPrjForms, FPropRules, FSubstProps;
    std::unique_ptr<vcl::TFormReader> FReader;
    std::unique_ptr<TVWriter> FWriter;
    rtl::TBytes FSource;
    size_t FBufferSize = 1024;
    UnicodeString FFormName;
    TLocForm* FFormItem = nullptr;
    UnicodeString FFormNamePattern;
    UnicodeString FInlineObjName;
    bool FObjInherited = false;
    UnicodeString FMainObjTypeName;
    TLocValueType FPropType = ptString;
    int FLastValueType = 0;
    int FListItemIndex = -1;
    UnicodeString FLangCharsetValue;
    bool FLangIsMiddleEast = false;
    UnicodeString FCharsetValue, FBiDiModeValue;
    bool FBiDiModeUpdated = false;
    bool FUnicodeProject = true;
    bool FMarkOnly = false;
    size_t FLastProcPos = 0;
    // The current value.
    double FFloatValue = 0;
    int32_t FIntValue = 0;
    int64_t FBigIntValue = 0;
    AnsiString FAnsiStrValue;
    UnicodeString FWideStrValue;
    std::unique_ptr<rtl::TStringList> FStrings;
    rtl::TBytes FDataValue;
    bool FListHasNonString = false;
    TLocExtGroup* FFastReportGroup = nullptr;
};

TLocFormStreamType GetFormStreamType(rtl::TStream& Stream);
// The text-form quoting of a string: 'Don'#39't'.
UnicodeString QuotedUTF8(std::u16string_view WS);
// The platform's identifier of a font charset ("RUSSIAN_CHARSET"), empty when it has none.
UnicodeString CharsetToIdent(int Charset);

} // namespace idiomatix

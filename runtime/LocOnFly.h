#pragma once
// Switching a running application's language on the fly: the language files of the application
// (found in its language folder, or linked into the executable as the RCDATA "VDR_LOC_LANGS_")
// are loaded into one translation storage, the language's resource DLL is reused or built so
// that resource strings and new forms come in that language, and the translated values are
// assigned to every live form, frame and data module. The resource-module work goes through the
// resource-DLL switcher (LocUtils.h), whose AppFileName and AppInstance are shared.
//
// Linked-languages block (little-endian; V = format version): "VIL", u16 V, u32 native version,
// [V>4] u32 native build, u16 count; per language: u16 locale, [V>=3] English name (compact
// ANSI string of version 6), [V>=4] localized name (compact UTF-16 string of version 6),
// [V>=5] u32 version and u32 build; then per language its file: size (u16 when V<=1, else u32)
// and that many bytes, an LZV stream or a plain language file.
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Set.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "platform/win/Module.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocStorage.h"
#include "runtime/LocUtils.h"
#include "vprocs/VUtils.h"

namespace vcl {
class TComponent;
class TMenuItem;
} // namespace vcl

namespace idiomatix {

using rtl::UnicodeString;
using win::HMODULE;

inline constexpr const char16_t* LinkedLangsSection = u"VDR_LOC_LANGS_";
inline constexpr char LinkedLangsSignature[3] = {'V', 'I', 'L'};
inline constexpr const char16_t* SCanNotLoadResLang = u"Can not load language %s from resources";
inline constexpr const char16_t* SOnFlyErrorCaption = u"Idiomatix Error";
// The value that holds the choice under an application's own key.
inline constexpr const char16_t* OnFlyRegValueName = u"IdiomatixExt";
// The platform's place for the choice: the platform's own key under Software, and its subkey.
inline constexpr const char16_t* OnFlyPlatformKey = u"Software\\Borland\\";
inline constexpr const char16_t* OnFlyPlatformSubKey = u"Locales";
// A component's class name is looked up by at most this many characters.
inline constexpr size_t MaxFormItemName = 128;
// The buffer of the platform's string loader holds this many UTF-16 units.
inline constexpr int ResStringBufferSize = 1024;

class ELocOnFlyError : public rtl::Exception {
  public:
    using rtl::Exception::Exception;
};

class TLFInfoList;

// One available language.
class TLFInfo : public rtl::TObject {
  public:
    UnicodeString FileName; // without folder; empty for a language linked into the executable
    uint32_t Locale = 0;
    bool Native = false;
    UnicodeString EnglishName;
    UnicodeString LocalizedName;
    uint32_t Version = 0;
    uint32_t Build = 0;
    TLFInfoList* Owner = nullptr;

    UnicodeString FullFileName() const;
    bool InResource() const { return FileName.empty(); }
};

// The languages found, ordered by English name (ordinal), at most one per locale.
class TLFInfoList : public vprocs::TVObjectList {
  public:
    TLFInfo* Items(int index) const { return static_cast<TLFInfo*>(GetItem(index)); }
    const UnicodeString& FolderPath() const { return folderPath_; }
    const UnicodeString& FullPath() const { return fullPath_; }
    // Scans the folder (relative paths count from AppFolder); "Specified path "%s" does not
    // exist" when it is missing. The same path again changes nothing.
    void SetFolderPath(const UnicodeString& path, const UnicodeString& appFileName);
    // Ordered insert after equal names; returns the position.
    int Add(std::unique_ptr<TLFInfo> info);
    int IndexByLocale(uint32_t locale) const { return IndexByLocaleEx(locale, true); }
    int IndexByLocaleEx(uint32_t locale, bool processNative) const;
    bool IsResLanguage(uint32_t locale) const;
    int NativeIndex() const;

  private:
    void ScanFolder(const UnicodeString& appFileName);
    UnicodeString folderPath_;
    UnicodeString fullPath_ = u"";
    bool scanned_ = false;
};

// A path relative to the application's folder, expanded.
UnicodeString ExpandFromApp(const UnicodeString& path, const UnicodeString& appFileName);

enum TErrorReaction : uint8_t { erException = 0, erMessage = 1, erIgnore = 2 };
enum TLoadResLangOption : uint8_t { lrloFillLangList = 0, lrloDoNotLoad = 1 };
using TLoadResLangOptions = rtl::TSet<TLoadResLangOption>;

using TMenuItemAddEvent = std::function<void(TLFInfo& info, vcl::TMenuItem* item, bool& cancel)>;
using TLangSwitchEvent = std::function<void(rtl::TObject* sender, TLFInfo* info)>;
using TLangSwitchStartEvent = std::function<void(rtl::TObject* sender)>;
using TFormProcessStartEvent = std::function<void(rtl::TObject* sender, vcl::TComponent* form)>;
using TCustomObjectProcessingEvent = std::function<void(
    rtl::TObject* object, const UnicodeString& path, TLocValue* value, bool& processed)>;
using TCustomColItemProcessingEvent = std::function<void(
    rtl::TObject* object, const UnicodeString& propName, int index, rtl::TObject*& result)>;
using TSpecialProcessingEvent = TCustomColItemProcessingEvent;

// The platform's resource-string record: the module-handle variable and the identifier; an
// identifier above 65535 is the address of the text itself.
struct TResStringRec {
    HMODULE* Module = nullptr;
    uintptr_t Identifier = 0;
};

// A library module's exports "SwitchToFile" and "BackToModuleRes": a module loaded as data runs
// no code, so the host registers what its entries do.
using TModuleSwitchToFile = std::function<void(const char16_t* fileName, TDLLInfoStruct& info)>;
using TModuleBackToRes = std::function<void(HMODULE module)>;
struct TModuleEntries {
    TModuleSwitchToFile SwitchToFile;
    TModuleBackToRes BackToModuleRes;
};
void RegisterModuleEntries(HMODULE module, TModuleEntries entries);
void UnregisterModuleEntries(HMODULE module);

class TLangFile;

class TVIdiomatixOnFly : public rtl::TObject {
  public:
    TVIdiomatixOnFly();
    ~TVIdiomatixOnFly() override;
    TVIdiomatixOnFly(const TVIdiomatixOnFly&) = delete;
    TVIdiomatixOnFly& operator=(const TVIdiomatixOnFly&) = delete;

    // ---- state
    bool Initialization = true;
    bool Initialized = false;
    bool Destroying = false;
    bool SoftMode = false;
    bool ProcessBiDiMode = false;
    bool TranslatePackages = false;
    bool UnloadInactiveLanguages = false;
    bool DeleteUnusedLDll = false;
    bool ShowUntranslatedAsIs = false;
    uint32_t CurrentLocale = 0;
    int LangIndex = 0;
    int CurLangStorageIndex() const { return LangIndex; }
    UnicodeString RegKey, RegSubKey, RegValName;
    TErrorReaction ErrorReaction = erMessage;
    uint32_t OldLocale = 0;
    bool CheckSync = true;

    TLocStorage& LocStorage() const { return *locStorage_; }
    TLFInfoList& LangList() const { return *langList_; }
    rtl::TStream* TempStream() const { return tempStream_; }

    TMenuItemAddEvent OnMenuItemAdd;
    TCustomObjectProcessingEvent OnCustomObjectProcessing;
    TCustomColItemProcessingEvent OnCustomColItemProcessing;
    TSpecialProcessingEvent OnSpecialProcessing;
    TLangSwitchStartEvent OnLangSwitchStart;
    TLangSwitchEvent OnLangSwitch;
    TFormProcessStartEvent OnFormProcessStart;

    const UnicodeString& AppFileName() const;
    void SetAppFileName(const UnicodeString& fileName);
    HMODULE AppInstance() const;
    void SetAppInstance(HMODULE module);
    int CurLangIndex() const { return langList_->IndexByLocale(CurrentLocale); }
    const UnicodeString& LangDir() const { return langList_->FolderPath(); }
    const UnicodeString& FullLangDir() const { return langList_->FullPath(); }
    void SetLangDir(const UnicodeString& path);
    const UnicodeString& DLLDir() const { return dllDir_; }
    const UnicodeString& FullDLLDir() const { return fullDLLDir_; }
    void SetDLLDir(const UnicodeString& path);
    uint32_t NativeLocale() const;
    bool AsciiDfmStrings() const;
    void SetAsciiDfmStrings(bool value);

    // ---- starting
    void Init(const UnicodeString& langDir = {});
    void InitPE(const UnicodeString& peFileName, const UnicodeString& langDir = {});
    void InitReg(const UnicodeString& key = {}, const UnicodeString& langDir = {});

    // ---- switching
    void SwitchToFile(const UnicodeString& fileName);
    void SwitchToExt(const UnicodeString& ext);
    void SwitchTo(uint32_t locale);
    void SwitchToStream(rtl::TStream& stream);
    void SwitchToResLang(uint32_t locale);
    int LoadLanguage(uint32_t locale);
    static bool IsNativeExt(const UnicodeString& ext);
    void PopulateMenu(vcl::TMenuItem* parent, uint8_t groupIndex, bool useNative);

    // ---- library modules and packages
    void SwitchModuleToExt(HMODULE module, const UnicodeString& ext, bool isPkg);
    void TranslateLoadedModule(HMODULE module);

    // ---- live objects
    void ProcessForms(TLocStorage* storage);
    void ProcessDataModules(TLocStorage* storage);
    void ProcessContainer(vcl::TComponent* c);
    void ProcessContainerEx(vcl::TComponent* c, const UnicodeString& ext);
    void ProcessRtm(vcl::TComponent* c, const UnicodeString& name);
    void ProcessRtmEx(vcl::TComponent* c, const UnicodeString& name, const UnicodeString& ext);
    void ProcessFormEx(TLocStorage* storage, vcl::TComponent* form, const UnicodeString& ext);

    // ---- look-ups
    UnicodeString RSValueByName(uint32_t locale, const UnicodeString& name);
    UnicodeString GetTranslatedRS(const UnicodeString& name) {
        return RSValueByName(CurrentLocale, name);
    }
    UnicodeString RSValueByID(uint32_t locale, uint32_t id);
    UnicodeString GetTranslatedRSByID(uint32_t id) { return RSValueByID(CurrentLocale, id); }
    UnicodeString RSValue(uint32_t locale, const TResStringRec* rec);
    UnicodeString PropValueByName(uint32_t locale, const UnicodeString& formName,
                                  const UnicodeString& propPath);
    UnicodeString GetTranslatedProperty(const UnicodeString& formName,
                                        const UnicodeString& propPath) {
        return PropValueByName(CurrentLocale, formName, propPath);
    }
    UnicodeString XSValueByName(uint32_t locale, const UnicodeString& name);
    UnicodeString GetTranslatedXS(const UnicodeString& name) {
        return XSValueByName(CurrentLocale, name);
    }
    UnicodeString XSByValue(const UnicodeString& text, uint32_t locale);
    UnicodeString GetTranslatedXSByValue(const UnicodeString& text) {
        return XSByValue(text, CurrentLocale);
    }
    UnicodeString GetWordTranslation(const UnicodeString& text, uint32_t locale);
    TLocExtGroup* GetExtGroupByName(const UnicodeString& name) const;

  protected:
    virtual void DoLangSwitchStart();
    virtual void DoLangSwitchEnd(int index);
    virtual void DoFormProcessStart(vcl::TComponent* form);
    virtual bool DoCustomObjectProcessing(rtl::TObject* object, const UnicodeString& path,
                                          TLocValue* value);
    virtual rtl::TObject* DoCustomColItemProcessing(rtl::TObject* object,
                                                    const UnicodeString& propName, int index);

  private:
    friend UnicodeString LocWStr(const TResStringRec* rec);
    // errors and guards
    void CheckInitialized() const;
    void HandleErrors(const std::function<void()>& operation);
    // languages
    UnicodeString NativeLangFileName() const;
    UnicodeString LangFileNameByExt(const UnicodeString& ext) const;
    UnicodeString LangDLLName(uint32_t locale) const;
    void LoadNativeLanguage();
    int LoadResLanguage(uint32_t locale, TLoadResLangOptions options, rtl::TStream* target,
                        HMODULE module, TLFInfoList* list);
    int AddLanguageColumn(uint32_t locale, TLangFile& file, rtl::TStream* stream);
    void InternalSwitch(uint32_t locale, UnicodeString ext);
    void SwitchToLangFile(TLangFile& file);
    bool SwitchResourceDll(TLangFile& file, uint32_t locale);
    void DeleteLangDLL(uint32_t locale);
    void RememberChoice();
    UnicodeString ReadChoice() const;
    UnicodeString ChoiceKey() const;
    void SetLangDirUnchecked(const UnicodeString& path);
    void StartInit(const UnicodeString& langDir);
    void FinishInit();
    void MenuItemClick(rtl::TObject* sender);
    // modules
    void TranslatePackagesTo(const UnicodeString& ext);
    bool LoadModuleNativeLanguage(HMODULE module, const UnicodeString& moduleFile,
                                  TLocStorage& storage);
    // live objects
    void InternalProcessContainer(vcl::TComponent* c, TLocStorage* storage);
    void InternalProcessFrames(vcl::TComponent* c, TLocStorage* storage);
    void ProcessFormItem(vcl::TComponent* c, TLocForm* item, TLocStorage* storage);
    void ProcessCollectionItem(vcl::TComponent* c, TLocComponent* item, const UnicodeString& name);
    void ProcessObject(TLocComponent* item, rtl::TObject* object, const UnicodeString& prefix);
    void ProcessProperty(rtl::TObject* object, const UnicodeString& path, TLocValue* value);
    bool CustomProcessing(rtl::TObject* object, const UnicodeString& path, TLocValue* value);
    rtl::TObject* GetCustomColItem(rtl::TObject* object, const UnicodeString& propName, int index);
    void ApplyBiDiMode(vcl::TComponent* c);
    void WithColumn(int column, const std::function<void()>& fn);
    int LookupColumn(uint32_t locale);
    UnicodeString ValueIn(TLocItem* item, int column) const;

    std::unique_ptr<TLocStorage> locStorage_;
    std::unique_ptr<TLFInfoList> langList_;
    UnicodeString dllDir_, fullDLLDir_;
    rtl::TStream* tempStream_ = nullptr;
};

// The one switcher, made when the library loads (LocOnFlyInit) and freed when it unloads.
extern TVIdiomatixOnFly* IdiomatixOnFly;
void LocOnFlyInit();
void LocOnFlyDone();
// Frees the global switcher and makes Instance the global one.
void ReplaceImplementation(TVIdiomatixOnFly* instance);

// ---- finding objects by name
rtl::TObject* InternalFindObject(vcl::TComponent* c, const UnicodeString& name);
rtl::TObject* GlobalFindObject(vcl::TComponent* c, const UnicodeString& path, UnicodeString& rest);
bool IsCollection(const rtl::TObject* object);
// "A.B.Cols[2].Rest": ObjPath "A.B", PropName "Cols", Index 2, Rest "Rest".
void DecodeCollectionName(const UnicodeString& name, UnicodeString& objPath,
                          UnicodeString& propName, int& index, UnicodeString& rest);
// "Y[0].Rest": PropName "Y", Index 0, Rest "Rest".
void DecodeCollectionSubName(const UnicodeString& name, UnicodeString& propName, int& index,
                             UnicodeString& rest);
// Whether the object's class or an ancestor class has that name.
bool ObjIs(const rtl::TObject* object, const UnicodeString& className);

// ---- resource strings
UnicodeString GetWStr(const TResStringRec* rec);
AnsiString GetStr(const TResStringRec* rec);
UnicodeString LocWStr(const TResStringRec* rec);
AnsiString LocStr(const TResStringRec* rec);
AnsiString GetStrByWideStr(const UnicodeString& text);

} // namespace idiomatix

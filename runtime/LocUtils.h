#pragma once
// Switching a running application between its own resources and language resource DLLs: the
// DLLs are named after the executable with the locale's abbreviation as extension (App.deu for
// App.exe) and carry the own-section block "VDR_LIBSETTINGS_" ("LDLL") whose version must equal
// that of the executable's block "VDR_EXESETTINGS_" ("VEXE"). A switch installs the DLL as the
// resource module of the application's module, re-reads every open form, frame and data module
// from it, and remembers the choice in the registry.
//
// Own-section block (little-endian): signature (4 bytes), i32 Version, u16 Locale, English name
// (u16 byte count, ANSI bytes), localized name (u16 count, UTF-16 units); when at least 8 bytes
// follow: 4 bytes (DVersion, reserved) and u32 LFBuild.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/ComponentStream.h"
#include "platform/win/Module.h"
#include "vprocs/VUtils.h"

namespace vcl {
class TMenuItem;
}

namespace idiomatix {

using rtl::AnsiString;
using rtl::UnicodeString;
using win::HMODULE;

inline constexpr const char16_t* SLULoadResLibError = u"Error loading resource file \"%s\"";
inline constexpr const char16_t* SLUInvalidResLibrary = u"Invalid resource file format ";
inline constexpr const char16_t* SLUOutOfVersion =
    u"Resource file %s is not synhronized with executable.\r\nPlease, update the file (using "
    u"\"Refresh\" operation in Idiomatix or \"Create DLL\" command in Lexibench) and try again";
inline constexpr const char16_t* SLUErrorPopulatingMenu = u"Error populating menu";
inline constexpr const char16_t* SLUErrorCaption = u"Idiomatix error";

// The value that holds the choice under an application's own key.
inline constexpr const char16_t* LURegValueName = u"IdiomatixExt";
// The platform's place for the choice (HKEY_CURRENT_USER), by the application's path.
inline constexpr const char16_t* LUPlatformLocalesKey = u"Software\\Embarcadero\\Locales";
// The stored text of the native language.
inline constexpr const char16_t* LUExeExt = u"EXE";

class ELocUtilsError : public rtl::Exception {
  public:
    using rtl::Exception::Exception;
};

class ELULoadResLibError : public ELocUtilsError {
  public:
    explicit ELULoadResLibError(const UnicodeString& fileName);
    const UnicodeString& FileName() const { return fileName_; }

  private:
    UnicodeString fileName_;
};

class ELUInvalidResLibrary : public ELocUtilsError {
  public:
    // The message names the module's file, read while the module is loaded.
    explicit ELUInvalidResLibrary(HMODULE module);
    HMODULE Module() const { return module_; }

  private:
    HMODULE module_;
};

class ELUOutOfVersion : public ELocUtilsError {
  public:
    explicit ELUOutOfVersion(const UnicodeString& fileName);
    const UnicodeString& FileName() const { return fileName_; }

  private:
    UnicodeString fileName_;
};

// What the own-section block of a module says about it.
class TDLLInfoItem : public rtl::TObject {
  public:
    UnicodeString FileName; // empty for the executable
    uint32_t Locale = 0;
    int32_t Version = 0;
    AnsiString EnglishName; // in the system's ANSI code page
    UnicodeString LocalizedName;
    uint32_t LFBuild = 0; // build of the language file the DLL was made from
};

class TDLLInfoList : public vprocs::TVObjectList {
  public:
    TDLLInfoItem* Items(int index) const { return static_cast<TDLLInfoItem*>(GetItem(index)); }
    int Add(std::unique_ptr<TDLLInfoItem> item) { return TVObjectList::Add(item.release()); }
};

// The block by which a library module reports its resource DLL to another module: an interface
// between separately built modules, so its layout is fixed.
struct TDLLInfoStruct {
    char FileName[260];
    uint32_t LanguageID;
    int32_t Version;
    char EnglishName[1024];
    char16_t LocalizedName[1024];
    uint32_t LFBuild;
};
static_assert(offsetof(TDLLInfoStruct, FileName) == 0);
static_assert(offsetof(TDLLInfoStruct, LanguageID) == 260);
static_assert(offsetof(TDLLInfoStruct, Version) == 264);
static_assert(offsetof(TDLLInfoStruct, EnglishName) == 268);
static_assert(offsetof(TDLLInfoStruct, LocalizedName) == 1292);
static_assert(offsetof(TDLLInfoStruct, LFBuild) == 3340);
static_assert(sizeof(TDLLInfoStruct) == 3344);

enum TLocAction : uint8_t { laNow = 0, laDefer = 1 };

using TLUMenuItemAddEvent =
    std::function<void(TDLLInfoItem& info, vcl::TMenuItem* menuItem, bool& cancel)>;
using TLULangSwitchEvent =
    std::function<void(rtl::TObject* sender, TDLLInfoItem& info, bool& restart)>;

// The component reader that counts every object of a stream as inherited, so that reading a
// form resource into a live form updates its components instead of making new ones.
class TAsInheritedReader : public vcl::TComponentReader {
  public:
    TAsInheritedReader() { AsInherited = true; }
};

// Reads an own-section block from its signature on (see the layout above); FileName is not
// touched. A block that ends inside its fields raises rtl::EReadError.
void LoadLocInfoFromStream(rtl::TStream& stream, TDLLInfoItem& item);

class TVLocUtils : public rtl::TObject {
  public:
    TVLocUtils();
    ~TVLocUtils() override;
    TVLocUtils(const TVLocUtils&) = delete;
    TVLocUtils& operator=(const TVLocUtils&) = delete;

    // ---- state
    TDLLInfoList& DllsInfo() const { return *dllsInfo_; }
    // Where the choice is remembered (under HKEY_CURRENT_USER); nothing is while RegKey is
    // empty.
    UnicodeString RegKey, RegSubKey, RegValName;
    TLUMenuItemAddEvent OnMenuItemAdd;
    TLULangSwitchEvent OnLangSwitch;
    TLULangSwitchEvent& OnTranslate() { return OnLangSwitch; }
    TLocAction ActionType = laDefer;
    // Errors of Init and InitReg become false results, those of ReinitializeForms a message.
    bool SafeWork = true;
    // The parameters a restart passes to the program.
    UnicodeString ExeCmdLine;
    // The on-the-fly switcher drives this object: version mismatches are answered, not raised.
    bool UnderOnFly = false;

    const UnicodeString& DLLsPath() const { return dllsPath_; }
    void SetDLLsPath(const UnicodeString& path);
    bool OriginalDLLPath() const { return originalDLLPath_; }
    const UnicodeString& AppFileName() const { return appFileName_; }
    void SetAppFileName(const UnicodeString& fileName);
    // The module whose resources are switched; unset, the program's module.
    HMODULE AppInstance() const;
    void SetAppInstance(HMODULE module) { appInstance_ = module; }
    uint16_t NativeLocale() { return GetNativeLocale(); }

    // ---- starting
    bool Init();
    bool InitReg(const UnicodeString& key);

    // ---- switching
    void SwitchToFile(const UnicodeString& fileName);
    void SwitchToExt(const UnicodeString& ext);
    void SwitchTo(uint32_t locale);
    void TranslateTo(const UnicodeString& fileName, TLocAction action);

    // ---- resource modules
    void LoadResource(const UnicodeString& fileName);
    void LoadResourceExt(const UnicodeString& ext);
    void BackToExe();
    void BackToModuleRes(HMODULE module);
    HMODULE SetResourceHInstance(HMODULE module, HMODULE newResource);
    HMODULE PreloadResModule(HMODULE module, const UnicodeString& fileName);

    // ---- information
    bool GetDLLsInfo(TDLLInfoList* list);
    void GetDLLInfo(HMODULE module, bool isDll, TDLLInfoItem& item);
    bool GetDLLInfoByFileName(const UnicodeString& fileName, TDLLInfoItem& item);
    TDLLInfoItem& GetCurrentInfo();
    bool CheckDLLVersion(HMODULE module, HMODULE other);
    bool CheckResourceVersion();
    // The block's bytes, positioned just behind the signature.
    std::unique_ptr<rtl::TMemoryStream> GetOwnResStream(HMODULE module, bool isDll);
    UnicodeString GetFileExt(uint32_t locale);
    UnicodeString DLLFileNameByExt(const UnicodeString& ext) const;
    uint16_t GetNativeLocale();

    // ---- forms and menus
    void PopulateMenu(vcl::TMenuItem* parent, uint8_t groupIndex, TLocAction action);
    void ReinitializeForms();
    void ShowError(const rtl::Exception& e);

    // Installs the DLL and reports the now current resource module's block.
    void DllSwitchToFile(const char16_t* fileName, TDLLInfoStruct& info);

  private:
    void SwitchToResource(const UnicodeString& dllName, const UnicodeString& storedText);
    void RememberChoice(const UnicodeString& text);
    UnicodeString ReadChoice() const;
    void MenuItemClick(rtl::TObject* sender);

    std::unique_ptr<TDLLInfoList> dllsInfo_;
    std::unique_ptr<TDLLInfoItem> currentDLLInfo_;
    UnicodeString dllsPath_;
    bool originalDLLPath_ = true;
    UnicodeString appFileName_;
    HMODULE appInstance_ = nullptr;
};

// The one switcher, made when the library loads.
extern TVLocUtils* Idiomatix;

} // namespace idiomatix

// What a library module built with this library exports so that the application's switcher
// can bring it to the application's language.
extern "C" void SwitchToFile(const char16_t* fileName, idiomatix::TDLLInfoStruct* info);
extern "C" void BackToModuleRes(win::HMODULE module);

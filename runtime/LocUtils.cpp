/*
 * Switches a running program between its own resources and those of language DLLs, which share the
 * program's base name and differ in extension. A switch maps the DLL as data, compares the version
 * in its information block with the one in the program, and only then installs it as the resource
 * module; open forms and data modules are then read again from it. Init or InitReg sets the
 * starting state and also decides, through RegKey, whether later switches are remembered in the
 * registry. The menu part builds a list of the languages found and sends clicks back through the
 * same switching path, with ActionType choosing between switching now and at the next start. A
 * single global instance serves both C++ callers and the two exported C functions at the end.
 */
#include "runtime/LocUtils.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Locale.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "runtime/LocLangFile.h"
#include "vprocs/VLocales.h"

namespace idiomatix {

namespace {

// Files beside the executable that are never language DLLs.
constexpr const char16_t* NonDllExts[] = {u".ntv", u".exe", u".~ex", u".bak"};
// LOCALE_SABBREVLANGNAME is at most this long.
constexpr size_t MaxAbbrevLength = 5;

UnicodeString ModuleFileName(HMODULE module) {
    return win::GetModuleFileName(module);
}

// A remembered choice names an extension, never a path.
bool IsPlainExtension(std::u16string_view text) {
    // Only ASCII letters and digits pass, so "DEU" is accepted, while an empty text or one with a
    // dot, colon or backslash is refused.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

// One backslash between two non-empty parts that have none at the joint.
UnicodeString JoinPath(const UnicodeString& folder, const UnicodeString& name) {
    // An empty part or a delimiter already at the joint means plain concatenation: "C:\App\" and
    // "Demo.DEU" need no extra backslash, "C:\App" does. The empty checks come first because
    // back() and front() need a character.
    if (folder.empty() || name.empty() || rtl::IsPathDelimiter(folder.back()) ||
        rtl::IsPathDelimiter(name.front()))
        return folder + name;
    return folder + u"\\" + name;
}

UnicodeString WithoutExt(const UnicodeString& name) {
    return rtl::ChangeFileExt(name, u"");
}

// Copies Text into a zero-terminated array, cut so the terminator fits.
template <class C, size_t N> void CopyCut(C (&dest)[N], std::basic_string_view<C> text) {
    // With N = 4 and a text of 6 characters, n is 3, and the zero goes to dest[3]. Longer text is
    // cut without notice.
    size_t n = std::min(text.size(), N - 1);
    std::copy_n(text.data(), n, dest);
    dest[n] = 0;
}

} // namespace

// ---- errors

ELULoadResLibError::ELULoadResLibError(const UnicodeString& fileName)
    : ELocUtilsError(rtl::Format(SLULoadResLibError, {fileName})), fileName_(fileName) {}

ELUInvalidResLibrary::ELUInvalidResLibrary(HMODULE module)
    : ELocUtilsError(UnicodeString(SLUInvalidResLibrary) + u"\"" + ModuleFileName(module) + u"\""),
      module_(module) {}

ELUOutOfVersion::ELUOutOfVersion(const UnicodeString& fileName)
    : ELocUtilsError(rtl::Format(SLUOutOfVersion, {fileName})), fileName_(fileName) {}

// ---- own-section blocks

void LoadLocInfoFromStream(rtl::TStream& stream, TDLLInfoItem& item) {
    uint8_t signature[4];
    stream.ReadBuffer(signature, 4);
    item.Version = stream.ReadI32();
    item.Locale = stream.ReadU16();
    AnsiString english(stream.ReadU16(), '\0');
    stream.ReadBuffer(english.data(), int64_t(english.size()));
    UnicodeString localized(stream.ReadU16(), u'\0');
    // The stored length counts UTF-16 units, so the byte count is twice that: a length of 7 reads
    // 14 bytes.
    stream.ReadBuffer(localized.data(), int64_t(localized.size() * 2));
    item.EnglishName = std::move(english);
    item.LocalizedName = std::move(localized);
    // The build number is an optional tail. A block with fewer than 8 bytes left after the names
    // is still valid and reports 0.
    item.LFBuild = 0;
    if (stream.Size() - stream.Position() >= 8) {
        stream.ReadU32(); // DVersion and a reserved word
        item.LFBuild = stream.ReadU32();
    }
}

// ---- TVLocUtils

TVLocUtils* Idiomatix = nullptr;

TVLocUtils::TVLocUtils()
    : dllsInfo_(std::make_unique<TDLLInfoList>()),
      currentDLLInfo_(std::make_unique<TDLLInfoItem>()) {
    std::vector<UnicodeString> args = win::ProgramArguments();
    if (!args.empty())
        SetAppFileName(rtl::ExpandFileName(args[0]));
}

TVLocUtils::~TVLocUtils() = default;

void TVLocUtils::SetDLLsPath(const UnicodeString& path) {
    // A path that differs from the current one ends the coupling to the program's folder, so a
    // later SetAppFileName leaves it alone. Setting the same path again keeps the coupling.
    if (path != dllsPath_)
        originalDLLPath_ = false;
    dllsPath_ = path;
}

void TVLocUtils::SetAppFileName(const UnicodeString& fileName) {
    appFileName_ = fileName;
    if (originalDLLPath_)
        dllsPath_ = rtl::ExtractFilePath(fileName);
}

// An explicitly set instance wins; otherwise the handle of the process's executable stands for the
// application. Other methods compare against this value to tell the program from a language DLL.
HMODULE TVLocUtils::AppInstance() const {
    return appInstance_ ? appInstance_ : win::GetModuleHandle(nullptr);
}

// Finds the information block of a module, under one name and signature for DLLs and another for
// the program. The bytes are copied into the stream, so it stays valid after the module is freed.
// It is handed out positioned just after the 4-byte signature.
std::unique_ptr<rtl::TMemoryStream> TVLocUtils::GetOwnResStream(HMODULE module, bool isDll) {
    const char16_t* name = isDll ? LL_SECTIONNAME : LE_SECTIONNAME;
    const char* signature = isDll ? LL_SIGNATURE : LE_SIGNATURE;
    win::HRSRC res =
        win::FindResource(module, win::TResId::Of(name), win::TResId::Of(uint16_t(10)));
    const auto* data = res ? static_cast<const uint8_t*>(win::LoadResource(module, res)) : nullptr;
    uint32_t size = res ? win::SizeofResource(module, res) : 0;
    // The size test must precede memcmp, which reads 4 bytes.
    if (!data || size < 4 || std::memcmp(data, signature, 4) != 0)
        throw ELUInvalidResLibrary(module);
    auto stream = std::make_unique<rtl::TMemoryStream>(rtl::TBytes(data, data + size));
    stream->SetPosition(4);
    return stream;
}

void TVLocUtils::GetDLLInfo(HMODULE module, bool isDll, TDLLInfoItem& item) {
    std::unique_ptr<rtl::TMemoryStream> stream = GetOwnResStream(module, isDll);
    // LoadLocInfoFromStream reads the signature itself, so the position is put back from 4 to 0.
    stream->SetPosition(0);
    try {
        LoadLocInfoFromStream(*stream, item);
    } catch (const rtl::EReadError&) {
        throw ELUInvalidResLibrary(module);
    }
}

// Returns false only when the file cannot be loaded; a file that loads but has no valid block
// throws ELUInvalidResLibrary instead. Callers need to handle both. The module is mapped as data,
// so none of its code runs, and it is freed on each path.
bool TVLocUtils::GetDLLInfoByFileName(const UnicodeString& fileName, TDLLInfoItem& item) {
    HMODULE module = win::LoadLibraryEx(fileName, nullptr, win::LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return false;
    try {
        item.FileName = fileName;
        GetDLLInfo(module, true, item);
    } catch (...) {
        win::FreeLibrary(module);
        throw;
    }
    win::FreeLibrary(module);
    return true;
}

// Describes the module the application takes its resources from at this moment. The result refers
// to one shared item that the next call overwrites.
TDLLInfoItem& TVLocUtils::GetCurrentInfo() {
    try {
        GetDLLInfo(win::FindResourceHInstance(AppInstance()), true, *currentDLLInfo_);
    } catch (...) {
        // the item keeps what it held
    }
    return *currentDLLInfo_;
}

// Prefers the file with the NTV extension, if it exists, over the program file as the source of
// the native locale. 0 means that it could not be determined.
uint16_t TVLocUtils::GetNativeLocale() {
    try {
        TDLLInfoItem item;
        UnicodeString ntv = DLLFileNameByExt(u"NTV");
        UnicodeString source = rtl::FileExists(ntv) ? ntv : appFileName_;
        if (GetDLLInfoByFileName(source, item))
            return uint16_t(item.Locale);
    } catch (const rtl::Exception&) {
    }
    return 0;
}

UnicodeString TVLocUtils::GetFileExt(uint32_t locale) {
    UnicodeString abbr = vprocs::LocaleInfo(locale, win::LOCALE_SABBREVLANGNAME);
    if (abbr.size() > MaxAbbrevLength)
        abbr.resize(MaxAbbrevLength);
    // A locale that fits in the low byte has a primary language but no sublanguage, so the
    // abbreviation loses its country letter. 0x0007 turns "DEU" into "DE"; 0x0407 differs from its
    // low byte 0x07 and keeps "DEU". SwitchTo applies the same rule, and the two must agree for
    // file names to match.
    if (locale == (locale & 0xFF) && abbr.size() > 2)
        abbr.resize(2);
    return abbr;
}

UnicodeString TVLocUtils::DLLFileNameByExt(const UnicodeString& ext) const {
    // For a program "C:\App\Demo.exe", the folder "C:\App\" and the extension "DEU", this gives
    // "C:\App\Demo.DEU". The extension is passed without its dot.
    return JoinPath(dllsPath_, rtl::ChangeFileExt(rtl::ExtractFileName(appFileName_), u"." + ext));
}

// A null module stands for the application. The application's version comes from the program's
// kind of block and any other module's from the DLL kind; the other module is always read as a
// DLL. Throws if either block is missing or malformed.
bool TVLocUtils::CheckDLLVersion(HMODULE module, HMODULE other) {
    HMODULE first = module ? module : AppInstance();
    TDLLInfoItem a, b;
    GetDLLInfo(first, first != AppInstance(), a);
    GetDLLInfo(other, true, b);
    return a.Version == b.Version;
}

// Checks the resource module already in use. With UnderOnFly set, a mismatch is reported as false;
// otherwise it throws.
bool TVLocUtils::CheckResourceVersion() {
    HMODULE current = win::FindResourceHInstance(AppInstance());
    bool match = CheckDLLVersion(nullptr, current);
    if (match || UnderOnFly)
        return match;
    throw ELUOutOfVersion(ModuleFileName(current));
}

// ---- resource modules

HMODULE TVLocUtils::PreloadResModule(HMODULE module, const UnicodeString& fileName) {
    // An empty name asks for the application's own resources. The handle returned here was not
    // loaded by this method, so callers must not free it as they would a DLL.
    if (fileName.empty())
        return AppInstance();
    HMODULE dll =
        win::LoadLibraryEx(rtl::ExistingFileName(fileName), nullptr, win::LOAD_LIBRARY_AS_DATAFILE);
    if (!dll)
        throw ELULoadResLibError(fileName);
    bool match;
    try {
        // A module that fails the check, by exception or by mismatch, is freed before leaving.
        // Only a matching DLL is handed over, and the caller then owns it.
        match = CheckDLLVersion(module, dll);
    } catch (...) {
        win::FreeLibrary(dll);
        throw;
    }
    if (match)
        return dll;
    win::FreeLibrary(dll);
    // With UnderOnFly set, null replaces the exception. SetResourceHInstance reads a null resource
    // module as the application itself, so such a switch ends on the program's own resources.
    if (UnderOnFly)
        return nullptr;
    throw ELUOutOfVersion(fileName);
}

// Installs newResource as the source of module's resources and returns it, or null if module is
// not in the platform's module list. Null for either argument means the application. Once
// installed, a DLL is owned by the list entry and is freed when another one replaces it.
HMODULE TVLocUtils::SetResourceHInstance(HMODULE module, HMODULE newResource) {
    if (!module)
        module = AppInstance();
    if (!newResource)
        newResource = AppInstance();
    for (const win::TLibModule& entry : win::LibModuleList()) {
        if (entry.Instance != module)
            continue;
        // The DLL being replaced goes; installing the one in place again keeps it.
        if (entry.ResInstance != entry.Instance && entry.ResInstance != newResource)
            win::FreeLibrary(entry.ResInstance);
        win::SetResourceModule(module, newResource);
        return newResource;
    }
    return nullptr;
}

void TVLocUtils::LoadResource(const UnicodeString& fileName) {
    SetResourceHInstance(nullptr, PreloadResModule(nullptr, fileName));
}

void TVLocUtils::LoadResourceExt(const UnicodeString& ext) {
    LoadResource(DLLFileNameByExt(ext));
}

// Passing the module as its own resource source drops its language DLL. Null works too, since both
// arguments then become the application.
void TVLocUtils::BackToModuleRes(HMODULE module) {
    SetResourceHInstance(module, module);
}

void TVLocUtils::BackToExe() {
    SetResourceHInstance(AppInstance(), AppInstance());
    // The other listed modules, such as packages, may have language DLLs of their own, so each is
    // returned to itself as well.
    for (const win::TLibModule& entry : win::LibModuleList())
        SetResourceHInstance(entry.Instance, entry.Instance);
    win::SetLoadResStringFunc(nullptr);
}

// ---- starting

bool TVLocUtils::Init() {
    // An empty RegKey makes RememberChoice do nothing, so after Init switches last only for this
    // run.
    RegKey.clear();
    try {
        bool result = CheckResourceVersion();
        win::SetLoadResStringFunc(nullptr);
        return result;
    } catch (const ELocUtilsError&) {
        // Unusable resources are dropped before the error is reported or rethrown, so the
        // application is back on its own resources in either case. SafeWork decides between a
        // false result and the exception.
        BackToExe();
        if (SafeWork)
            return false;
        throw;
    }
}

// A missing key and a registry error both give an empty text, which InitReg takes as "use the
// program's own resources".
UnicodeString TVLocUtils::ReadChoice() const {
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    UnicodeString key = RegSubKey.empty() ? RegKey : JoinPath(RegKey, RegSubKey);
    try {
        if (reg.OpenKeyReadOnly(key))
            return reg.ReadString(RegValName);
    } catch (const win::ERegistryException&) {
    }
    return {};
}

void TVLocUtils::RememberChoice(const UnicodeString& text) {
    if (RegKey.empty())
        return;
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    UnicodeString key = RegSubKey.empty() ? RegKey : JoinPath(RegKey, RegSubKey);
    if (reg.OpenKey(key, true))
        reg.WriteString(RegValName, text);
}

// Restores the remembered language and sets where later switches are stored. With an empty key the
// platform's own locale key is used, with the program's full file name as the value name;
// otherwise the given key with LURegValueName.
bool TVLocUtils::InitReg(const UnicodeString& key) {
    const bool platformPlace = key.empty();
    RegKey = platformPlace ? UnicodeString(LUPlatformLocalesKey) : key;
    RegSubKey.clear();
    RegValName = platformPlace ? appFileName_ : UnicodeString(LURegValueName);
    bool result = true;
    try {
        UnicodeString text = ReadChoice();
        // The stored mark for the program's own resources is treated like no choice at all.
        if (rtl::SameText(text, LUExeExt))
            text.clear();
        if (text.empty()) {
            BackToExe();
        } else if (platformPlace) {
            result = CheckResourceVersion(); // the platform has loaded the DLL at start
        } else {
            // The text comes from the registry and becomes part of a file name. Something like
            // "..\X" fails on its dots and backslash, and the handler below then returns to the
            // program's own resources.
            if (!IsPlainExtension(text))
                throw ELULoadResLibError(text);
            SetResourceHInstance(nullptr, PreloadResModule(nullptr, DLLFileNameByExt(text)));
        }
        win::SetLoadResStringFunc(nullptr);
    } catch (const ELocUtilsError&) {
        // A remembered DLL that cannot be used leaves the application on its own resources.
        BackToExe();
        if (!SafeWork)
            throw;
        result = false;
    }
    return result;
}

// ---- switching

void TVLocUtils::SwitchToResource(const UnicodeString& dllName, const UnicodeString& storedText) {
    // With laNow the DLL is installed and the forms are read again. Otherwise the DLL is only
    // loaded, checked and freed, so an unusable file fails here and not at the next start.
    if (ActionType == laNow) {
        SetResourceHInstance(nullptr, PreloadResModule(nullptr, dllName));
        ReinitializeForms();
    } else {
        HMODULE module = PreloadResModule(nullptr, dllName);
        // PreloadResModule can return null or the application's own handle, and neither may be
        // freed here.
        if (module && module != AppInstance()) {
            try {
                TDLLInfoItem item;
                GetDLLInfo(module, true, item);
            } catch (...) {
                win::FreeLibrary(module);
                throw;
            }
            win::FreeLibrary(module);
        }
    }
    // Stored last, so a switch that throws leaves the previous choice in the registry.
    RememberChoice(storedText);
}

void TVLocUtils::SwitchToFile(const UnicodeString& fileName) {
    // An .exe name stands for the program's own resources; its folder and base name are ignored,
    // and the empty DLL name makes PreloadResModule return the application.
    if (rtl::SameText(rtl::ExtractFileExt(fileName), u".exe")) {
        SwitchToResource({}, LUExeExt);
        return;
    }
    UnicodeString ext = rtl::ExtractFileExt(fileName);
    // The stored text is the extension without its dot in upper case, so "Demo.deu" is remembered
    // as "DEU", the form InitReg accepts.
    SwitchToResource(fileName, rtl::UpperCase(ext.empty() ? ext : ext.substr(1)));
}

void TVLocUtils::SwitchToExt(const UnicodeString& ext) {
    SwitchToFile(DLLFileNameByExt(ext));
}

void TVLocUtils::SwitchTo(uint32_t locale) {
    UnicodeString ext;
    if (locale == NativeLocale()) {
        // DLLFileNameByExt turns this into an .exe name, which SwitchToFile recognises as the way
        // back to the program's own resources.
        ext = u"exe";
    } else {
        ext = vprocs::LocaleInfo(locale, win::LOCALE_SABBREVLANGNAME);
        if (ext.empty())
            throw ELocUtilsError(vprocs::SCanNotGetLocaleInfo);
        if (locale == (locale & 0xFF) && ext.size() > 2)
            ext.resize(2);
    }
    SwitchToExt(ext);
}

void TVLocUtils::TranslateTo(const UnicodeString& fileName, TLocAction action) {
    ActionType = action;
    SwitchToFile(fileName);
}

// ---- forms and menus

namespace {

// A component whose own class has no resource in the new resources keeps what it shows: its
// ancestors' resources alone would undo what its own class changed.
bool HasOwnResource(vcl::TComponent* c) {
    const vcl::TClassInfo& cls = c->ClassType();
    // The lookup goes to the resource module now in force for the module that defines the class,
    // so it must run after the switch. The resource name is the class name in upper case.
    win::HMODULE module = win::FindResourceHInstance(vcl::FindClassHInstance(cls));
    return win::FindResource(module, win::TResId::Of(rtl::UpperCase(cls.Name())),
                             win::TResId::Of(uint16_t(10))) != nullptr;
}

void Reread(vcl::TComponent* c, const vcl::TClassInfo& rootAncestor,
            const TAsInheritedReader& reader) {
    if (HasOwnResource(c))
        vcl::InitInheritedComponent(c, rootAncestor, reader);
}

void ReadFrames(vcl::TComponent* container, const TAsInheritedReader& reader) {
    for (int i = 0; i < container->ComponentCount(); ++i) {
        vcl::TComponent* c = container->Components(i);
        if (auto* frame = dynamic_cast<vcl::TCustomFrame*>(c)) {
            // Inner frames are read before the frame that holds them, so values the outer frame
            // sets on them are applied last and win.
            ReadFrames(frame, reader);
            Reread(frame, vcl::TFrame::StaticClass(), reader);
        }
    }
}

} // namespace

// Applies the resources now installed to what is already open, so SetResourceHInstance has to come
// first. Errors of type ELocUtilsError are shown in a dialog when SafeWork is set; others pass
// through.
void TVLocUtils::ReinitializeForms() {
    try {
        TAsInheritedReader reader;
        std::vector<vcl::TCustomForm*> forms;
        // The forms are collected first, so the loop below does not depend on the screen's list
        // staying unchanged while forms are read.
        for (int i = 0; i < vcl::Screen->CustomFormCount(); ++i)
            forms.push_back(vcl::Screen->CustomForms(i));
        for (vcl::TCustomForm* form : forms) {
            // Embedded frames take their own classes' values before the form's, which hold what
            // the form changes on them; a form the new resources lack keeps its frames as well.
            if (!HasOwnResource(form))
                continue;
            ReadFrames(form, reader);
            vcl::InitInheritedComponent(form, vcl::TForm::StaticClass(), reader);
        }
        std::vector<vcl::TDataModule*> modules;
        for (int i = 0; i < vcl::Screen->DataModuleCount(); ++i)
            modules.push_back(vcl::Screen->DataModules(i));
        for (vcl::TDataModule* module : modules)
            Reread(module, vcl::TDataModule::StaticClass(), reader);
    } catch (const ELocUtilsError& e) {
        if (!SafeWork)
            throw;
        ShowError(e);
    }
}

void TVLocUtils::ShowError(const rtl::Exception& e) {
    vcl::TQuestion q;
    q.Caption = SLUErrorCaption;
    q.Text = e.Message();
    q.DlgType = vcl::mtError;
    q.Buttons = vcl::TMsgDlgButtons{vcl::mbOK};
    q.DefaultButton = vcl::mbOK;
    vcl::Ask(q);
}

bool TVLocUtils::GetDLLsInfo(TDLLInfoList* list) {
    if (!list || !rtl::DirectoryExists(dllsPath_))
        return false;
    // Entry 0 is the program itself, and MenuItemClick relies on that index. Its FileName is not
    // filled in here, as switching to it needs none.
    list->Clear();
    auto exe = std::make_unique<TDLLInfoItem>();
    GetDLLInfo(AppInstance(), false, *exe);
    list->Add(std::move(exe));

    const UnicodeString base = WithoutExt(rtl::ExtractFileName(appFileName_));
    std::vector<UnicodeString> names;
    std::error_code ec;
    // The error code overloads keep an unreadable folder from throwing; the scan just ends with
    // the names gathered so far.
    for (std::filesystem::directory_iterator it(rtl::SysPath(dllsPath_), ec), end; !ec && it != end;
         it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        UnicodeString name = rtl::Utf8ToUnicode(it->path().filename().string());
        // Lower case is needed because the comparison with NonDllExts below is exact: "Demo.BAK"
        // has to match ".bak".
        UnicodeString ext = rtl::LowerCase(rtl::ExtractFileExt(name));
        if (ext.empty() || !rtl::SameText(WithoutExt(name), base))
            continue;
        if (std::any_of(std::begin(NonDllExts), std::end(NonDllExts),
                        [&](const char16_t* skip) { return ext == skip; }))
            continue;
        names.push_back(name);
    }
    // Directory order is unspecified, so sorting gives the list, and the menu built from it, a
    // stable order.
    std::sort(names.begin(), names.end());
    for (const UnicodeString& name : names) {
        auto item = std::make_unique<TDLLInfoItem>();
        try {
            if (!GetDLLInfoByFileName(JoinPath(dllsPath_, name), *item))
                continue;
        } catch (const rtl::Exception&) {
            continue; // not a DLL of this system
        }
        list->Add(std::move(item));
    }
    return true;
}

// Rebuilds dllsInfo_ and adds one radio item per entry to parent. Items already in the menu are
// not removed.
void TVLocUtils::PopulateMenu(vcl::TMenuItem* parent, uint8_t groupIndex, TLocAction action) {
    if (!parent || !GetDLLsInfo(dllsInfo_.get()))
        throw ELocUtilsError(SLUErrorPopulatingMenu);
    ActionType = action;
    const uint32_t current = GetCurrentInfo().Locale;
    for (int i = 0; i < dllsInfo_->Count(); ++i) {
        TDLLInfoItem& info = *dllsInfo_->Items(i);
        auto* item = new vcl::TMenuItem(parent->Owner());
        UnicodeString caption = vprocs::StrToWideByCodePage(info.EnglishName, 0);
        item->SetCaption(caption.empty() ? vprocs::LocaleEngName(info.Locale) : caption);
        item->SetGroupIndex(groupIndex);
        item->SetRadioItem(true);
        // The tag is the index in dllsInfo_, which MenuItemClick uses to find the entry. Items
        // cancelled by OnMenuItemAdd leave a gap in the tags without shifting the rest, but
        // rebuilding the list changes what older tags refer to.
        item->SetTag(i);
        item->OnClick = [this](rtl::TObject* sender) { MenuItemClick(sender); };
        bool cancel = false;
        if (OnMenuItemAdd)
            OnMenuItemAdd(info, item, cancel);
        // A cancelled item has not been added to the menu yet, so it is deleted here.
        if (cancel) {
            delete item;
            continue;
        }
        parent->Add(item);
        if (info.Locale == current)
            item->SetChecked(true);
    }
}

void TVLocUtils::MenuItemClick(rtl::TObject* sender) {
    auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
    // An already checked item is the current language, so clicking it does nothing. The range test
    // guards the index into dllsInfo_.
    if (!item || item->Checked() || item->Tag() < 0 || item->Tag() >= dllsInfo_->Count())
        return;
    const int index = int(item->Tag());
    TDLLInfoItem& info = *dllsInfo_->Items(index);
    if (index == 0)
        SwitchToResource({}, LUExeExt);
    else
        SwitchToFile(info.FileName);
    // With laDefer the running program keeps its language, so the check mark stays where it is.
    if (ActionType == laNow)
        item->SetChecked(true);
    bool restart = false;
    if (OnLangSwitch)
        OnLangSwitch(item, info, restart);
    // A restart is useful only for a deferred switch, which the new process picks up from the
    // registry; laNow has already applied it.
    if (restart && ActionType == laDefer) {
        if (vcl::Application)
            vcl::Application->Terminate();
        win::StartProgram(appFileName_, ExeCmdLine);
    }
}

void TVLocUtils::DllSwitchToFile(const char16_t* fileName, TDLLInfoStruct& info) {
    // A null name is treated as an empty one and returns to the application's own resources. Forms
    // are not read again here and the choice is not remembered.
    SetResourceHInstance(nullptr, PreloadResModule(nullptr, fileName ? fileName : u""));
    TDLLInfoItem item;
    GetDLLInfo(win::FindResourceHInstance(AppInstance()), true, item);
    std::memset(&info, 0, sizeof info);
    info.LanguageID = item.Locale;
    info.Version = item.Version;
    CopyCut(info.EnglishName, std::string_view(item.EnglishName));
    CopyCut(info.LocalizedName, std::u16string_view(item.LocalizedName));
    info.LFBuild = item.LFBuild;
}

namespace {
// The unit's initialization and finalization.
struct TIdiomatixInstance {
    TVLocUtils instance;
    // The pointer is set only after the member is fully constructed and cleared before it is
    // destroyed, so the exported functions, which test it, do nothing outside that span.
    TIdiomatixInstance() { Idiomatix = &instance; }
    ~TIdiomatixInstance() { Idiomatix = nullptr; }
};
TIdiomatixInstance idiomatixInstance;
} // namespace

} // namespace idiomatix

// No exception crosses into the calling module: a failed switch leaves the block zeroed.
extern "C" void SwitchToFile(const char16_t* fileName, idiomatix::TDLLInfoStruct* info) {
    // Without a block to fill, no switch is attempted and the resources stay as they are.
    if (!idiomatix::Idiomatix || !info)
        return;
    try {
        idiomatix::Idiomatix->DllSwitchToFile(fileName, *info);
    } catch (...) {
        std::memset(info, 0, sizeof *info);
    }
}

// Null selects the application. The caller gets no sign of failure, since exceptions are swallowed
// and nothing is returned.
extern "C" void BackToModuleRes(win::HMODULE module) {
    try {
        if (idiomatix::Idiomatix)
            idiomatix::Idiomatix->BackToModuleRes(module);
    } catch (...) {
    }
}

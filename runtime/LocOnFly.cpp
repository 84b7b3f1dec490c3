/*
 * Switches a running program's language and finds, loads and remembers the languages it can use.
 * Starting up scans a folder for language files, loads the native text as storage column 0 and
 * adds further languages as columns when needed. The public switch calls pass through HandleErrors
 * and end in SwitchToLangFile, which loads the column, reuses or rebuilds the language's resource
 * DLL and then refreshes forms and data modules. Language data comes from a file or from a block
 * linked into the module, and the file is tried first. Init, InitPE or InitReg has to succeed
 * before a switch, as CheckInitialized enforces.
 */
#include "runtime/LocOnFly.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Locale.h"
#include "platform/win/Registry.h"
#include "runtime/LocCommon.h"
#include "runtime/LocConst.h"
#include "runtime/LocOnFly_internal.h"
#include "runtime/LocUtils.h"
#include "vprocs/VLocales.h"
#include "vprocs/vcompress.h"

namespace idiomatix {

using rtl::ExistingFileName;

namespace {

constexpr const char16_t* LangFileExt = u".lng";
constexpr const char16_t* NativeExt = u"ntv";

// A leading delimiter or a colon in second place is enough, so "C:data" counts as absolute too and
// is not joined to the application's folder.
bool IsAbsolutePath(const UnicodeString& path) {
    return !path.empty() && (rtl::IsPathDelimiter(path[0]) || (path.size() > 1 && path[1] == u':'));
}

UnicodeString JoinPath(const UnicodeString& folder, const UnicodeString& name) {
    if (folder.empty())
        return name;
    return rtl::IncludeTrailingPathDelimiter(folder) + name;
}

// A remembered choice names an extension, never a path.
bool IsPlainExtension(std::u16string_view text) {
    // Empty text is refused, and so is anything beyond ASCII letters and digits. "DEU" passes,
    // while "..\x" or "de.old" fails because of the dot or delimiter, which keeps the text from
    // altering the folder part of a file name.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char16_t c) {
        return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
    });
}

// The folder's write permission bits, checked explicitly: a process that may write anyway
// (root) must still not put a DLL where the folder says none goes.
void RefuseReadOnlyFolder(const UnicodeString& fileName) {
    if (rtl::IsFileReadOnly(rtl::ExtractFileDir(fileName)))
        throw rtl::EFCreateError(rtl::Format(
            rtl::SFCreateErrorEx, {rtl::ExpandFileName(fileName), rtl::SysErrorMessage(EACCES)}));
}

[[noreturn]] void LinkedLangsFault(const rtl::TReadFault&) {
    throw ELocOnFlyError(ErrInvalidResource);
}

UnicodeString AnsiToWide(const AnsiString& text) {
    return vprocs::StrToWideByCodePage(text, 0);
}

// One language of the linked-languages block.
struct TLinkedLang {
    uint32_t Locale = 0;
    UnicodeString EnglishName;
    UnicodeString LocalizedName;
    uint32_t Version = 0;
    uint32_t Build = 0;
};

// The block's table of languages and where its files start.
struct TLinkedLangs {
    uint16_t FormatVersion = 0;
    std::vector<TLinkedLang> Langs;
    size_t FilesOffset = 0;
};

// Returns false, with nothing consumed, when the signature is absent; a table that ends too early
// throws through the cursor's fault handler instead. On success the cursor stands at the size
// field of the first language file, and LoadResLanguage goes on reading from there.
bool ReadLinkedTable(rtl::TByteCursor& c, TLinkedLangs& table) {
    if (c.Remaining() < 3 || std::memcmp(c.Data(), LinkedLangsSignature, 3) != 0)
        return false;
    c.Skip(3, "signature");
    const uint16_t v = c.U16("format version");
    table.FormatVersion = v;
    c.U32("native version");
    if (v > 4)
        c.U32("native build");
    const uint16_t count = c.U16("count");
    for (uint16_t i = 0; i < count; ++i) {
        TLinkedLang lang;
        lang.Locale = c.U16("locale");
        // Older formats hold fewer fields, and the gaps are filled from the locale. A version 2
        // table gives only the locale, so both names are looked up; version 3 adds the English
        // name, version 4 the localized one, and version 5 the version and build, which otherwise
        // stay 0.
        lang.EnglishName =
            v >= 3 ? AnsiToWide(ReadMyAnsiStr(c, 6)) : vprocs::LocaleEngName(lang.Locale);
        lang.LocalizedName = v >= 4 ? ReadMyWideStr(c, 6)
                                    : vprocs::LocaleInfo(lang.Locale, win::LOCALE_SNATIVELANGNAME);
        if (v >= 5) {
            lang.Version = c.U32("version");
            lang.Build = c.U32("build");
        }
        table.Langs.push_back(std::move(lang));
    }
    table.FilesOffset = c.Pos();
    return true;
}

// Size fields are 16 bits wide up to format version 1 and 32 bits after it. Reading the wrong
// width would put the cursor off for every file that follows.
uint32_t ReadFileSize(rtl::TByteCursor& c, uint16_t v) {
    return v <= 1 ? c.U16("file size") : c.U32("file size");
}

} // namespace

// ---- TLFInfo, TLFInfoList

UnicodeString TLFInfo::FullFileName() const {
    return JoinPath(Owner ? Owner->FullPath() : UnicodeString(), FileName);
}

// Relative paths are resolved against the application's folder, not the current directory, so the
// result does not depend on where the program was started.
UnicodeString ExpandFromApp(const UnicodeString& path, const UnicodeString& appFileName) {
    if (IsAbsolutePath(path))
        return rtl::ExpandFileName(path);
    return rtl::ExpandFileName(JoinPath(rtl::ExtractFilePath(appFileName), path));
}

// Keeps the list ordered by English name and takes ownership of the entry. The search runs from
// the end: adding "French" to "Dutch", "German" stops at position 1, and an equal name goes after
// the existing one. Later insertions can shift the returned position.
int TLFInfoList::Add(std::unique_ptr<TLFInfo> info) {
    info->Owner = this;
    int pos = Count();
    while (pos > 0 && info->EnglishName < Items(pos - 1)->EnglishName)
        --pos;
    Insert(pos, info.release());
    return pos;
}

// With processNative false, native entries are passed over. SwitchTo uses this to learn whether
// the native locale also has an ordinary language entry.
int TLFInfoList::IndexByLocaleEx(uint32_t locale, bool processNative) const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Locale == locale && (processNative || !Items(i)->Native))
            return i;
    return -1;
}

bool TLFInfoList::IsResLanguage(uint32_t locale) const {
    int i = IndexByLocale(locale);
    return i >= 0 && Items(i)->InResource();
}

int TLFInfoList::NativeIndex() const {
    for (int i = 0; i < Count(); ++i)
        if (Items(i)->Native)
            return i;
    return -1;
}

void TLFInfoList::SetFolderPath(const UnicodeString& path, const UnicodeString& appFileName) {
    // The path is compared as given, before expansion. The scanned_ flag lets the first call
    // through even when its path equals the initial folderPath_.
    if (scanned_ && path == folderPath_)
        return;
    const UnicodeString full = ExpandFromApp(path, appFileName);
    if (!rtl::DirectoryExists(full))
        throw ELocOnFlyError(rtl::Format(ErrPathNotExist, {full}));
    // Set only after the folder is known to exist, so a failed call leaves the former path in
    // place.
    folderPath_ = path;
    fullPath_ = full;
    scanned_ = true;
    ScanFolder(appFileName);
}

void TLFInfoList::ScanFolder(const UnicodeString& appFileName) {
    const UnicodeString prefix = rtl::ChangeFileExt(rtl::ExtractFileName(appFileName), u".");
    std::error_code ec;
    std::vector<UnicodeString> names;
    for (std::filesystem::directory_iterator it(rtl::SysPath(fullPath_), ec), end; !ec && it != end;
         it.increment(ec)) {
        UnicodeString name = rtl::Utf8ToUnicode(it->path().filename().string());
        // For App.exe the prefix is "App.", and a name must be longer than prefix and extension
        // together. "App.de.lng" has 10 characters against 8 and passes; "App.lng" has 7 and is
        // refused, as its dot would otherwise count for both parts.
        if (name.size() > prefix.size() + 4 &&
            rtl::SameText(name.substr(0, prefix.size()), prefix) &&
            rtl::SameText(name.substr(name.size() - 4), LangFileExt))
            names.push_back(name);
    }
    // Directory iteration has no guaranteed order. Sorting makes the result repeatable: when two
    // files share a locale, the later name supplies the entry's file name, version and build.
    std::sort(names.begin(), names.end());
    for (const UnicodeString& name : names) {
        try {
            TLangFile file(JoinPath(fullPath_, name), true);
            // A locale already in the list, for instance from the linked block, gets its entry
            // completed with the file's data rather than a second entry.
            int i = IndexByLocale(file.Locale());
            if (i < 0) {
                auto info = std::make_unique<TLFInfo>();
                info->Locale = file.Locale();
                info->EnglishName = file.LangEnglishName();
                info->LocalizedName = file.LangLocalizedName();
                i = Add(std::move(info));
            } else {
                Items(i)->EnglishName = file.LangEnglishName();
            }
            TLFInfo* info = Items(i);
            info->FileName = name;
            info->Native = file.IsNative();
            info->Version = uint32_t(file.Version());
            info->Build = file.Build();
        } catch (const rtl::Exception&) {
            // a file that cannot be read is not a language
        }
    }
}

// ---- module entries

namespace {
std::vector<std::pair<HMODULE, TModuleEntries>>& ModuleEntries() {
    // A local static is built on first use, so modules can register from their own static
    // initializers, whatever order these run in.
    static std::vector<std::pair<HMODULE, TModuleEntries>> entries;
    return entries;
}
} // namespace

void RegisterModuleEntries(HMODULE module, TModuleEntries entries) {
    // Dropping the old entry first keeps at most one entry for a module, so registering again
    // replaces its entries.
    UnregisterModuleEntries(module);
    ModuleEntries().emplace_back(module, std::move(entries));
}

void UnregisterModuleEntries(HMODULE module) {
    auto& list = ModuleEntries();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [module](const auto& e) { return e.first == module; }),
               list.end());
}

// The pointer leads into the vector's own storage, so it is good only until the next registration
// or removal. A module with no entry gives nullptr.
const TModuleEntries* onfly_detail::FindModuleEntries(HMODULE module) {
    for (const auto& e : ModuleEntries())
        if (e.first == module)
            return &e.second;
    return nullptr;
}

// ---- TVIdiomatixOnFly: state

TVIdiomatixOnFly* IdiomatixOnFly = nullptr;

TVIdiomatixOnFly::TVIdiomatixOnFly()
    : locStorage_(std::make_unique<TLocStorage>()), langList_(std::make_unique<TLFInfoList>()) {
    if (Idiomatix)
        Idiomatix->UnderOnFly = true;
}

TVIdiomatixOnFly::~TVIdiomatixOnFly() {
    // Set before the switch because SwitchToLangFile tests it and then returns ahead of the forms,
    // data modules and remembered choice.
    Destroying = true;
    if (Initialized && DeleteUnusedLDll && Idiomatix) {
        try {
            // Nothing may escape a destructor and no message box should appear this late, so
            // errors are ignored here and the catch-all takes whatever HandleErrors lets through.
            ErrorReaction = erIgnore;
            SwitchToExt(NativeExt);
        } catch (...) {
        }
    }
}

const UnicodeString& TVIdiomatixOnFly::AppFileName() const {
    return Idiomatix->AppFileName();
}

void TVIdiomatixOnFly::SetAppFileName(const UnicodeString& fileName) {
    Idiomatix->SetAppFileName(fileName);
}

HMODULE TVIdiomatixOnFly::AppInstance() const {
    return Idiomatix->AppInstance();
}

void TVIdiomatixOnFly::SetAppInstance(HMODULE module) {
    Idiomatix->SetAppInstance(module);
}

// Gives 0 when the list has no native entry, for example before a folder or the linked block has
// been read.
uint32_t TVIdiomatixOnFly::NativeLocale() const {
    int i = langList_->NativeIndex();
    return i < 0 ? 0 : langList_->Items(i)->Locale;
}

bool TVIdiomatixOnFly::AsciiDfmStrings() const {
    return idiomatix::AsciiDfmStrings;
}

void TVIdiomatixOnFly::SetAsciiDfmStrings(bool value) {
    idiomatix::AsciiDfmStrings = value;
}

// Empty text counts as native, so a choice that is absent or can't be read makes InitReg start in
// the native language.
bool TVIdiomatixOnFly::IsNativeExt(const UnicodeString& ext) {
    return ext.empty() || rtl::SameText(ext, u"exe") || rtl::SameText(ext, NativeExt);
}

void TVIdiomatixOnFly::CheckInitialized() const {
    if (!Initialized)
        throw ELocOnFlyError(ErrNotIntitialized);
}

// Applies ErrorReaction to rtl::Exception only; other exceptions pass straight through. Under
// erMessage, or a reaction that just ignores the error, the rest of the operation is skipped but
// the caller continues normally, so a plain return does not prove success.
void TVIdiomatixOnFly::HandleErrors(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const rtl::Exception& e) {
        if (ErrorReaction == erException)
            throw;
        if (ErrorReaction == erMessage) {
            vcl::TQuestion q;
            q.Caption = SOnFlyErrorCaption;
            q.Text = e.Message();
            q.DlgType = vcl::mtError;
            q.Buttons = vcl::TMsgDlgButtons{vcl::mbOK};
            q.DefaultButton = vcl::mbOK;
            vcl::Ask(q);
        }
    }
}

void TVIdiomatixOnFly::DoLangSwitchStart() {
    if (!Initialization && OnLangSwitchStart)
        OnLangSwitchStart(this);
}

void TVIdiomatixOnFly::DoLangSwitchEnd(int index) {
    // The events stay silent during Initialization. The range test also covers the -1 that
    // IndexByLocale gives for a locale missing from the list.
    if (!Initialization && index >= 0 && index < langList_->Count() && OnLangSwitch)
        OnLangSwitch(this, langList_->Items(index));
}

// ---- folders

void TVIdiomatixOnFly::SetLangDirUnchecked(const UnicodeString& path) {
    // Tries the given folder, then the one two levels up, and returns to the first if neither has
    // the native file. For C:\App\Win32\Debug the second try is C:\App. The last call scans the
    // first folder again, since folderPath_ has changed in between.
    langList_->SetFolderPath(path, AppFileName());
    if (rtl::FileExists(NativeLangFileName()))
        return;
    bool upFound = false;
    try {
        langList_->SetFolderPath(JoinPath(path, u"..\\.."), AppFileName());
        upFound = rtl::FileExists(NativeLangFileName());
    } catch (const ELocOnFlyError&) {
    }
    if (!upFound)
        langList_->SetFolderPath(path, AppFileName());
}

void TVIdiomatixOnFly::SetLangDir(const UnicodeString& path) {
    HandleErrors([&] { SetLangDirUnchecked(path); });
}

// An empty path puts language DLLs beside the application. The call is not wrapped in
// HandleErrors, so a missing folder throws whatever ErrorReaction says, and the former setting
// remains.
void TVIdiomatixOnFly::SetDLLDir(const UnicodeString& path) {
    if (path.empty()) {
        dllDir_.clear();
        fullDLLDir_.clear();
        return;
    }
    const UnicodeString full = ExpandFromApp(path, AppFileName());
    if (!rtl::DirectoryExists(full))
        throw ELocOnFlyError(rtl::Format(ErrPathNotExist, {full}));
    dllDir_ = path;
    fullDLLDir_ = full;
}

UnicodeString TVIdiomatixOnFly::NativeLangFileName() const {
    return LangFileNameByExt(NativeExt);
}

// For App.exe the extension "DEU" gives App.DEU.lng and the native one gives App.ntv.lng, both in
// the language folder.
UnicodeString TVIdiomatixOnFly::LangFileNameByExt(const UnicodeString& ext) const {
    const UnicodeString name =
        rtl::ChangeFileExt(rtl::ExtractFileName(AppFileName()), u"." + ext + LangFileExt);
    return ExistingFileName(JoinPath(FullLangDir(), name));
}

// The abbreviation replaces the application's extension: if it is DEU, App.exe leads to App.DEU,
// beside the application unless a DLL folder is set.
UnicodeString TVIdiomatixOnFly::LangDLLName(uint32_t locale) const {
    UnicodeString dll = rtl::ChangeFileExt(AppFileName(), u"." + vprocs::AbbrByLocale(locale));
    if (!dllDir_.empty())
        dll = JoinPath(fullDLLDir_, rtl::ExtractFileName(dll));
    return ExistingFileName(dll);
}

// ---- languages

int TVIdiomatixOnFly::AddLanguageColumn(uint32_t locale, TLangFile& file, rtl::TStream* stream) {
    // The new column is based on native column 0. If loading fails it is removed again, so a
    // half-filled column can't later be found by IndexOfLanguage and taken for a loaded language.
    const int column = locStorage_->AddLanguage(0, uint16_t(locale));
    try {
        if (stream)
            file.LoadFromStream(*stream, locStorage_.get(), column, {});
        else
            file.Load(locStorage_.get(), column, {});
    } catch (...) {
        locStorage_->RemoveLanguage(column);
        throw;
    }
    ShowUntranslatedAsIs = file.GetAttribute(LF_ATTR_SHOW_UNTRANSLATED);
    return column;
}

// Does two jobs in one pass over the linked block: fills the list and copies one language file to
// target. A result of -1 means nothing was copied, which is also the normal outcome when only the
// list was wanted; damaged data throws instead.
int TVIdiomatixOnFly::LoadResLanguage(uint32_t locale, TLoadResLangOptions options,
                                      rtl::TStream* target, HMODULE module, TLFInfoList* list) {
    win::HRSRC res = win::FindResource(module, win::TResId::Of(LinkedLangsSection),
                                       win::TResId::Of(uint16_t(10)));
    const auto* data = res ? static_cast<const uint8_t*>(win::LoadResource(module, res)) : nullptr;
    if (!data)
        return -1;
    rtl::TByteCursor c(data, win::SizeofResource(module, res), LinkedLangsFault);
    TLinkedLangs table;
    if (!ReadLinkedTable(c, table))
        return -1;
    int wanted = -1;
    for (size_t i = 0; i < table.Langs.size(); ++i) {
        const TLinkedLang& lang = table.Langs[i];
        if (list && options.Contains(lrloFillLangList) && list->IndexByLocale(lang.Locale) < 0) {
            auto info = std::make_unique<TLFInfo>();
            info->Locale = lang.Locale;
            info->Native = i == 0;
            info->EnglishName = lang.EnglishName;
            info->LocalizedName = lang.LocalizedName;
            info->Version = lang.Version;
            info->Build = lang.Build;
            list->Add(std::move(info));
        }
        // Locale 0 asks for the first language of the block, which is the native one; otherwise
        // the first entry with the locale is taken.
        if (wanted < 0 && (locale == 0 ? i == 0 : lang.Locale == locale))
            wanted = int(i);
    }
    if (wanted < 0 || !target || options.Contains(lrloDoNotLoad))
        return -1;
    // Each file is preceded by its size, so reaching number 2 means reading two sizes and skipping
    // the bytes after each.
    for (int i = 0; i < wanted; ++i)
        c.Skip(ReadFileSize(c, table.FormatVersion), "language file");
    const uint32_t size = ReadFileSize(c, table.FormatVersion);
    // Checked before the pointers below are formed, as they go past the cursor and its own bounds
    // check.
    c.Require(size, "language file");
    rtl::TMemoryStream bytes(rtl::TBytes(c.Data() + c.Pos(), c.Data() + c.Pos() + size));
    if (vprocs::IsLZVCompressedStream(bytes)) {
        try {
            vprocs::LZVDecompressFullStream(bytes, *target);
        } catch (const rtl::Exception&) {
            throw ELocOnFlyError(ErrInvalidResource);
        }
    } else {
        target->WriteBytes(bytes.Bytes());
    }
    // The loaders read from the current position, so the stream is handed back rewound.
    target->SetPosition(0);
    return wanted;
}

// A native file on disk takes precedence over the linked copy. Even then the block is read for its
// list, so that languages present only in the module are known. With neither source there is no
// native text to work from, and the start fails.
void TVIdiomatixOnFly::LoadNativeLanguage() {
    const UnicodeString ntv = NativeLangFileName();
    const bool found = rtl::FileExists(ntv);
    if (found) {
        TLangFile file(ntv, true);
        file.Load(locStorage_.get(), -1, {});
        CheckSync = vprocs::GetPrimaryLangID(file.Locale()) == EnglishLangID;
        ProcessBiDiMode = file.GetAttribute(LF_ATTR_BIDIMODE);
    }
    if (found) {
        LoadResLanguage(0, {lrloFillLangList, lrloDoNotLoad}, nullptr, AppInstance(),
                        langList_.get());
        return;
    }
    rtl::TMemoryStream stream;
    if (LoadResLanguage(0, {lrloFillLangList}, &stream, AppInstance(), langList_.get()) < 0)
        throw ELocOnFlyError(rtl::Format(ErrLangFileNotFound, {ntv}));
    auto file = TLangFile::CreateInMem();
    file->LoadFromStream(stream, locStorage_.get(), -1, {});
    CheckSync = vprocs::GetPrimaryLangID(file->Locale()) == EnglishLangID;
    ProcessBiDiMode = file->GetAttribute(LF_ATTR_BIDIMODE);
    ShowUntranslatedAsIs = file->GetAttribute(LF_ATTR_SHOW_UNTRANSLATED);
}

// Returns the column, reusing one already loaded. A file on disk is preferred to the linked copy,
// and -1 means that neither exists; locale 0 is never loaded.
int TVIdiomatixOnFly::LoadLanguage(uint32_t locale) {
    int column = locStorage_->IndexOfLanguage(uint16_t(locale));
    if (column >= 0 || locale == 0)
        return column;
    const UnicodeString fileName = LangFileNameByExt(vprocs::AbbrByLocale(locale));
    if (rtl::FileExists(fileName)) {
        TLangFile file(fileName, true);
        return AddLanguageColumn(locale, file, nullptr);
    }
    rtl::TMemoryStream stream;
    if (LoadResLanguage(locale, {}, &stream, AppInstance(), nullptr) < 0)
        return -1;
    auto file = TLangFile::CreateInMem();
    return AddLanguageColumn(locale, *file, &stream);
}

// ---- starting

void TVIdiomatixOnFly::StartInit(const UnicodeString& langDir) {
    Idiomatix->UnderOnFly = true;
    Idiomatix->SafeWork = false;
    // The folder must be settled before LoadNativeLanguage, which builds the native file's name
    // from it. An empty langDir stands for the application's own folder.
    SetLangDirUnchecked(langDir.empty() ? rtl::ExtractFilePath(AppFileName()) : langDir);
    LoadNativeLanguage();
}

void TVIdiomatixOnFly::FinishInit() {
    CurrentLocale = Idiomatix->GetCurrentInfo().Locale;
    if (CurrentLocale == 0)
        CurrentLocale = NativeLocale();
    // LoadLanguage gives -1 when the current locale has no language data; the maximum turns that
    // into native column 0.
    LangIndex = std::max(LoadLanguage(CurrentLocale), 0);
    locStorage_->SetCurLangIndex(LangIndex);
    win::SetLoadResStringFunc(nullptr);
    // Set last, so a start that failed earlier leaves the switch methods refusing to run.
    Initialized = true;
}

void TVIdiomatixOnFly::Init(const UnicodeString& langDir) {
    Initialization = true;
    try {
        HandleErrors([&] {
            // With the key empty, RememberChoice returns at once, so a start through Init stores
            // nothing in the registry.
            RegKey.clear();
            RegSubKey.clear();
            RegValName.clear();
            StartInit(langDir);
            FinishInit();
        });
    } catch (...) {
        // HandleErrors rethrows under erException, so the flag is cleared on this path too; left
        // set, it would keep the switch events silent.
        Initialization = false;
        throw;
    }
    Initialization = false;
}

void TVIdiomatixOnFly::InitPE(const UnicodeString& peFileName, const UnicodeString& langDir) {
    // Loaded as a data file, the module gives access to its resources without running its code. It
    // stays loaded because AppInstance is read again for each linked language.
    HMODULE module = win::LoadLibraryEx(peFileName, nullptr, win::LOAD_LIBRARY_AS_DATAFILE);
    if (!module) {
        HandleErrors([&] { throw ELocOnFlyError(rtl::Format(ErrLangFileNotFound, {peFileName})); });
        return;
    }
    SetAppInstance(module);
    Init(langDir);
}

UnicodeString TVIdiomatixOnFly::ChoiceKey() const {
    return rtl::ExcludeTrailingPathDelimiter(RegSubKey.empty() ? RegKey
                                                               : JoinPath(RegKey, RegSubKey));
}

UnicodeString TVIdiomatixOnFly::ReadChoice() const {
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    try {
        if (reg.OpenKeyReadOnly(ChoiceKey()))
            return reg.ReadString(RegValName);
    } catch (const win::ERegistryException&) {
    }
    return {};
}

void TVIdiomatixOnFly::RememberChoice() {
    if (RegKey.empty())
        return;
    // The native language is stored as a fixed marker rather than its abbreviation; other
    // languages are stored in the form that InitReg passes to LocaleByAbbr.
    const UnicodeString text = CurrentLocale == NativeLocale()
                                   ? UnicodeString(LUExeExt)
                                   : vprocs::AbbrByLocale(CurrentLocale);
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    if (reg.OpenKey(ChoiceKey(), true))
        reg.WriteString(RegValName, text);
}

void TVIdiomatixOnFly::InitReg(const UnicodeString& key, const UnicodeString& langDir) {
    Initialization = true;
    try {
        HandleErrors([&] {
            if (!key.empty()) {
                RegKey = key;
                RegSubKey.clear();
                RegValName = OnFlyRegValueName;
            } else {
                // Without a key, choices go under a common platform key with the application's
                // file name as the value name, so programs at different paths keep separate
                // choices.
                RegKey = OnFlyPlatformKey;
                RegSubKey = OnFlyPlatformSubKey;
                RegValName = AppFileName();
            }
            StartInit(langDir);
            const UnicodeString text = ReadChoice();
            try {
                Idiomatix->Init();
            } catch (const ELUOutOfVersion&) {
            }
            FinishInit();
            if (IsNativeExt(text))
                InternalSwitch(NativeLocale(), NativeExt);
            else if (!IsPlainExtension(text))
                throw ELocOnFlyError(rtl::Format(ErrLanguageNotFound, {text}));
            else
                InternalSwitch(vprocs::LocaleByAbbr(text), text);
        });
    } catch (...) {
        Initialization = false;
        throw;
    }
    Initialization = false;
}

// ---- switching

void TVIdiomatixOnFly::SwitchToExt(const UnicodeString& ext) {
    HandleErrors([&] {
        CheckInitialized();
        if (IsNativeExt(ext))
            InternalSwitch(NativeLocale(), NativeExt);
        else if (!IsPlainExtension(ext))
            throw ELocOnFlyError(rtl::Format(ErrLanguageNotFound, {ext}));
        else
            InternalSwitch(vprocs::LocaleByAbbr(ext), ext);
    });
}

void TVIdiomatixOnFly::SwitchTo(uint32_t locale) {
    HandleErrors([&] {
        CheckInitialized();
        // The native locale may also have an ordinary language entry. If so, that entry's file is
        // chosen by its abbreviation; only without one does the native extension apply.
        const bool native =
            locale == NativeLocale() && langList_->IndexByLocaleEx(locale, false) < 0;
        InternalSwitch(locale, native ? UnicodeString(NativeExt) : vprocs::AbbrByLocale(locale));
    });
}

void TVIdiomatixOnFly::InternalSwitch(uint32_t locale, UnicodeString ext) {
    OldLocale = CurrentLocale;
    DoLangSwitchStart();
    // Looks for a file first, then the linked block, then the native file if the locale is the
    // native one. The loop runs at most twice, because after the fallback ext equals NativeExt and
    // the condition for another round is false.
    for (;;) {
        const UnicodeString fileName = LangFileNameByExt(ext);
        if (rtl::FileExists(fileName)) {
            TLangFile file(fileName, true);
            SwitchToLangFile(file);
            break;
        }
        if (langList_->IsResLanguage(locale)) {
            SwitchToResLang(locale);
            break;
        }
        if (locale == NativeLocale() && !rtl::SameText(ext, NativeExt)) {
            ext = NativeExt;
            continue;
        }
        throw ELocOnFlyError(rtl::Format(ErrLanguageNotFound, {vprocs::LocaleEngName(locale)}));
    }
    // The DLL of a language left behind goes; staying on the same language keeps the one in use.
    if (DeleteUnusedLDll && OldLocale != CurrentLocale)
        DeleteLangDLL(OldLocale);
    if (TranslatePackages && !SoftMode)
        TranslatePackagesTo(ext);
    DoLangSwitchEnd(langList_->IndexByLocale(locale));
}

void TVIdiomatixOnFly::SwitchToFile(const UnicodeString& fileName) {
    HandleErrors([&] {
        CheckInitialized();
        DoLangSwitchStart();
        if (!rtl::FileExists(fileName))
            throw ELocOnFlyError(rtl::Format(ErrLangFileNotFound, {fileName}));
        TLangFile file(fileName, true);
        SwitchToLangFile(file);
        DoLangSwitchEnd(langList_->IndexByLocale(CurrentLocale));
    });
}

void TVIdiomatixOnFly::SwitchToResLang(uint32_t locale) {
    auto file = TLangFile::CreateInMem();
    file->SetLocale(locale);
    rtl::TMemoryStream stream;
    if (LoadResLanguage(locale, {lrloFillLangList}, &stream, AppInstance(), langList_.get()) < 0)
        throw ELocOnFlyError(rtl::Format(SCanNotLoadResLang, {vprocs::LocaleEngName(locale)}));
    file->LoadHeaderFromStream(stream, false);
    // The header read has moved the position, and AddLanguageColumn needs the whole stream from
    // its start, so it is rewound.
    stream.SetPosition(0);
    rtl::TStream* saved = tempStream_;
    // Lends the local stream to SwitchToLangFile, which passes it to AddLanguageColumn. It must be
    // taken back on both ways out, or tempStream_ would point to a destroyed object.
    tempStream_ = &stream;
    try {
        SwitchToLangFile(*file);
    } catch (...) {
        tempStream_ = saved;
        throw;
    }
    tempStream_ = saved;
}

// The stream stays the caller's and has to be seekable. It is lent only for the length of the
// call, and its contents go unread past the header if the language already has a column.
void TVIdiomatixOnFly::SwitchToStream(rtl::TStream& stream) {
    auto file = TLangFile::CreateInMem();
    stream.SetPosition(0);
    file->LoadHeaderFromStream(stream, false);
    stream.SetPosition(0);
    tempStream_ = &stream;
    try {
        SwitchToLangFile(*file);
    } catch (...) {
        tempStream_ = nullptr;
        throw;
    }
    tempStream_ = nullptr;
}

// Steps a to c of a switch: reuse the language's DLL when there is one; true when the current
// resource module is up to date for the file.
bool TVIdiomatixOnFly::SwitchResourceDll(TLangFile& file, uint32_t locale) {
    // The native language lives in the application itself, so it gets an empty DLL name and no
    // load is tried.
    const UnicodeString dll = locale == NativeLocale() ? UnicodeString() : LangDLLName(locale);
    if (!dll.empty() && Idiomatix->GetCurrentInfo().Locale != locale && rtl::FileExists(dll)) {
        try {
            Idiomatix->LoadResource(dll);
            CurrentLocale = Idiomatix->GetCurrentInfo().Locale;
            // The storage follows the resource module, also when the switch skips loading.
            const int column = LoadLanguage(CurrentLocale);
            if (column >= 0)
                LangIndex = column;
        } catch (const rtl::Exception&) {
        }
    }
    const TDLLInfoItem& current = Idiomatix->GetCurrentInfo();
    if (current.Locale != locale)
        return false;
    if (current.Version == file.Version() && current.LFBuild == file.Build())
        return true;
    // The locale is right but version or build differs, so the module is left before the caller
    // deletes and rebuilds the DLL of the same name.
    Idiomatix->BackToExe();
    return false;
}

void TVIdiomatixOnFly::DeleteLangDLL(uint32_t locale) {
    if (locale == 0 || locale == NativeLocale())
        return;
    const UnicodeString dll = LangDLLName(locale);
    // The second existence test lets a failed delete pass if the file has vanished in the
    // meantime; only a file still there is an error.
    if (rtl::FileExists(dll) && !rtl::DeleteFile(dll) && rtl::FileExists(dll))
        throw ELocOnFlyError(rtl::Format(ErrFileDelete, {dll}));
}

// The storage column comes first, then the DLL built from it, then the visible state. SoftMode
// leaves out the DLL work altogether and changes only the storage side.
void TVIdiomatixOnFly::SwitchToLangFile(TLangFile& file) {
    const uint32_t locale = file.Locale();
    const int oldLangIndex = LangIndex;
    try {
        const bool upToDate = !SoftMode && SwitchResourceDll(file, locale);
        // At startup a DLL that matches the file makes loading unnecessary, as FinishInit or
        // SwitchResourceDll has already set LangIndex. A later switch makes sure that the column
        // exists.
        if (!(upToDate && Initialization)) {
            int column = locStorage_->IndexOfLanguage(uint16_t(locale));
            if (column < 0) {
                // Makes room before the new column is added. With the native column and one
                // language loaded, column 1 goes, the count drops to 1, and the new language takes
                // column 1.
                if (UnloadInactiveLanguages && locStorage_->LangCount() > 1)
                    locStorage_->RemoveLanguage(1);
                column = AddLanguageColumn(locale, file, tempStream_);
            }
            LangIndex = column;
        }
        if (!upToDate && !SoftMode) {
            if (locale == NativeLocale()) {
                Idiomatix->BackToExe();
            } else {
                const UnicodeString dll = LangDLLName(locale);
                // Comes before the delete, so a folder that allows no writing leaves the old DLL
                // in place.
                RefuseReadOnlyFolder(dll);
                DeleteLangDLL(locale);
                file.SetLangIndex(LangIndex);
                // For App.exe this is App.ntv, not the App.ntv.lng that NativeLangFileName gives.
                // When it exists the DLL is built from it; otherwise the application's own module
                // is the source.
                const UnicodeString ntv =
                    JoinPath(FullLangDir(),
                             rtl::ChangeFileExt(rtl::ExtractFileName(AppFileName()), u".ntv"));
                // A DLL built from the running module must not inherit another language.
                Idiomatix->BackToExe();
                if (rtl::FileExists(ntv))
                    file.CreateLDLL(0, dll, ntv, locStorage_.get(), CheckSync);
                else
                    file.CreateLDLL(uintptr_t(AppInstance()), dll, AppFileName(), locStorage_.get(),
                                    CheckSync);
                Idiomatix->LoadResource(dll);
            }
        }
    } catch (...) {
        // The old column may have been unloaded above. If LangIndex was 1 and loading the
        // replacement failed, one column is left and the minimum gives 0 rather than an index past
        // the end.
        LangIndex = std::min(oldLangIndex, locStorage_->LangCount() - 1);
        throw;
    }
    if (Destroying)
        return;
    // The storage must point to the new column before the forms and data modules are processed
    // below.
    locStorage_->SetCurLangIndex(LangIndex);
    // SoftMode loads no DLL, so the locale comes from the file; otherwise the resource module
    // tells which language is in force, with the file's locale standing in for 0.
    CurrentLocale = SoftMode ? locale : Idiomatix->GetCurrentInfo().Locale;
    if (CurrentLocale == 0)
        CurrentLocale = locale;
    ProcessForms(nullptr);
    ProcessDataModules(nullptr);
    RememberChoice();
    win::SetLoadResStringFunc(nullptr);
}

// ---- menu

void TVIdiomatixOnFly::PopulateMenu(vcl::TMenuItem* parent, uint8_t groupIndex, bool useNative) {
    HandleErrors([&] {
        CheckInitialized();
        if (!parent)
            return;
        for (int i = 0; i < langList_->Count(); ++i) {
            TLFInfo& info = *langList_->Items(i);
            if (info.Native && !useNative)
                continue;
            auto* item = new vcl::TMenuItem(parent->Owner());
            item->SetCaption(info.EnglishName.empty() ? vprocs::LocaleEngName(info.Locale)
                                                      : info.EnglishName);
            item->SetGroupIndex(groupIndex);
            item->SetRadioItem(true);
            // The tag carries the position in the language list, from which MenuItemClick finds
            // the language again.
            item->SetTag(i);
            item->OnClick = [this](rtl::TObject* sender) { MenuItemClick(sender); };
            bool cancel = false;
            if (OnMenuItemAdd)
                OnMenuItemAdd(info, item, cancel);
            // A cancelled item has not yet been added to the parent, so it is deleted here.
            if (cancel) {
                delete item;
                continue;
            }
            parent->Add(item);
            if (info.Locale == CurrentLocale)
                item->SetChecked(true);
        }
    });
}

void TVIdiomatixOnFly::MenuItemClick(rtl::TObject* sender) {
    auto* item = dynamic_cast<vcl::TMenuItem*>(sender);
    // Clicking the language already checked does nothing, which spares a needless switch; the tag
    // is range-checked before it is used as an index.
    if (!item || item->Checked() || item->Tag() < 0 || item->Tag() >= langList_->Count())
        return;
    TLFInfo& info = *langList_->Items(int(item->Tag()));
    // The native entry goes by extension, since SwitchTo with the same locale could pick an
    // ordinary language file instead.
    if (info.Native)
        SwitchToExt(NativeExt);
    else
        SwitchTo(info.Locale);
    item->SetChecked(true);
}

// ---- the unit's initialization

void LocOnFlyInit() {
    // The resource-DLL switcher's errors reach this unit's error handling: StartInit turns its
    // SafeWork off, as the two units' objects are made in no fixed order.
    if (!IdiomatixOnFly)
        IdiomatixOnFly = new TVIdiomatixOnFly();
}

void LocOnFlyDone() {
    delete IdiomatixOnFly;
    // Cleared so that LocOnFlyInit can make a new object and a second call here deletes nothing.
    IdiomatixOnFly = nullptr;
}

// Takes over the instance, which must come from new, because LocOnFlyDone or the next replacement
// deletes it. Passing the object already in use is a no-op; without that test it would be deleted
// and then kept.
void ReplaceImplementation(TVIdiomatixOnFly* instance) {
    if (instance == IdiomatixOnFly)
        return;
    delete IdiomatixOnFly;
    IdiomatixOnFly = instance;
}

namespace {
// Ties the global object to the program's lifetime: the static below creates it during static
// initialization and deletes it at exit.
struct TOnFlyUnit {
    TOnFlyUnit() { LocOnFlyInit(); }
    ~TOnFlyUnit() { LocOnFlyDone(); }
};
TOnFlyUnit onFlyUnit;
} // namespace

} // namespace idiomatix

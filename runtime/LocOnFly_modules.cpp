// The on-the-fly switcher's packages and library modules: each module that carries its own forms
// and strings gets its own language DLL as resource module (reused when up to date, else built
// from the module and its language files), and its forms are assigned from its translations.
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "runtime/LocCommon.h"
#include "runtime/LocConst.h"
#include "runtime/LocOnFly_internal.h"
#include "runtime/LocUtils.h"
#include "vprocs/VLocales.h"

namespace idiomatix {

using onfly_detail::FindModuleEntries;
using rtl::ExistingFileName;

namespace {

// The search runs in the module that currently supplies this module's resources, so once a
// language DLL is attached it is the DLL that must carry the block. Type 10 is RCDATA.
bool ModuleIsProcessedByIdiomatix(HMODULE module) {
    HMODULE res = win::FindResourceHInstance(module);
    return win::FindResource(res, win::TResId::Of(LL_SECTIONNAME), win::TResId::Of(uint16_t(10))) !=
           nullptr;
}

// The block's texts sit in fixed buffers that may be filled to the last place without a
// terminator, so each length is capped at its buffer size: 260 and 1024 bytes, and 1024 UTF-16
// units for the localized name.
void ConvertDllStruct2Info(const TDLLInfoStruct& s, TDLLInfoItem& item) {
    item.FileName = rtl::Utf8ToUnicode(std::string(s.FileName, strnlen(s.FileName, 260)));
    item.Locale = s.LanguageID;
    item.Version = s.Version;
    item.EnglishName = AnsiString(s.EnglishName, strnlen(s.EnglishName, 1024));
    size_t n = 0;
    while (n < 1024 && s.LocalizedName[n])
        ++n;
    item.LocalizedName = UnicodeString(s.LocalizedName, n);
    item.LFBuild = s.LFBuild;
}

// The module's own block and its resource module's block agree, and the resource module was
// made from the language file's build (or the module's own build without a file).
bool CompareInfoVersions(const TDLLInfoItem& own, const TDLLInfoItem& res, const TLangFile* file) {
    // With Version 3 on both sides and a resource module made from build 7, a language file of
    // build 7 matches; build 8 does not, and the DLL counts as out of date.
    return own.Version == res.Version && res.LFBuild == (file ? file->Build() : own.LFBuild);
}

// A file next to the module wins over one in the language folder. The returned name need not
// exist, so callers test it again. For "Foo.bpl" and ".ntv.lng" the name tried is "Foo.ntv.lng".
UnicodeString FileBeside(const UnicodeString& module, const UnicodeString& ext,
                         const UnicodeString& langDir) {
    const UnicodeString name = ExistingFileName(rtl::ChangeFileExt(module, ext));
    if (rtl::FileExists(name) || langDir.empty())
        return name;
    return ExistingFileName(rtl::IncludeTrailingPathDelimiter(langDir) +
                            rtl::ExtractFileName(name));
}

} // namespace

// Fills the storage with the module's native texts (column -1), from a file if there is one, else
// from the language linked into the module. False means neither could be loaded; the storage may
// then be partly filled and should be dropped.
bool TVIdiomatixOnFly::LoadModuleNativeLanguage(HMODULE module, const UnicodeString& moduleFile,
                                                TLocStorage& storage) {
    try {
        const UnicodeString ntv = FileBeside(moduleFile, u".ntv.lng", FullLangDir());
        if (rtl::FileExists(ntv)) {
            TLangFile nativeFile(ntv, true);
            nativeFile.Load(&storage, -1, {});
            return true;
        }
        rtl::TMemoryStream stream;
        if (LoadResLanguage(0, {}, &stream, module, nullptr) < 0)
            return false;
        TLangFile::CreateInMem()->LoadFromStream(stream, &storage, -1, {});
        return true;
    } catch (const rtl::Exception&) {
        return false;
    }
}

// Every module of the platform's list is switched as a package; then the library modules built
// with this library (they export "SwitchToFile" and carry an own section) are switched through
// their exports. The program's module list stands for the process's modules here.
void TVIdiomatixOnFly::TranslatePackagesTo(const UnicodeString& ext) {
    const HMODULE main = AppInstance();
    const std::vector<win::TLibModule> modules = win::LibModuleList();
    for (const win::TLibModule& entry : modules) {
        if (entry.Instance == main)
            continue;
        // One module's failure must not keep the remaining modules from being switched.
        try {
            SwitchModuleToExt(entry.Instance, ext, true);
        } catch (const rtl::Exception&) {
        }
    }
    for (const win::TLibModule& entry : modules) {
        if (entry.Instance == main || !win::GetProcAddress(entry.Instance, "SwitchToFile") ||
            !ModuleIsProcessedByIdiomatix(entry.Instance))
            continue;
        try {
            SwitchModuleToExt(entry.Instance, ext, false);
        } catch (const rtl::Exception&) {
        }
    }
}

// For a module that arrives after the application was switched: it gets the language that is
// current now.
void TVIdiomatixOnFly::TranslateLoadedModule(HMODULE module) {
    SwitchModuleToExt(module, Idiomatix->GetFileExt(CurrentLocale), IsPackage(module));
}

// Attaches an up-to-date language DLL to the module, building one if needed, then assigns the
// translations to live objects. A null module means the application. For a package the registered
// entries are ignored and the switcher attaches the DLL itself.
void TVIdiomatixOnFly::SwitchModuleToExt(HMODULE module, const UnicodeString& ext, bool isPkg) {
    if (!module)
        module = AppInstance();
    const TModuleEntries* entries = isPkg ? nullptr : FindModuleEntries(module);
    const UnicodeString moduleFile = win::GetModuleFileName(module);
    if (moduleFile.empty())
        throw ELocOnFlyError(ErrFileNotExist);
    // For "C:\App\Foo.bpl" and "deu" this gives "C:\App\Foo.deu"; with a DLL folder set, only
    // "Foo.deu" is kept and placed in that folder.
    UnicodeString dll = rtl::ChangeFileExt(moduleFile, u"." + ext);
    if (!DLLDir().empty())
        dll = rtl::IncludeTrailingPathDelimiter(FullDLLDir()) + rtl::ExtractFileName(dll);
    dll = ExistingFileName(dll);
    const bool native = rtl::SameText(ext, u"ntv");
    auto backToOwn = [&] {
        if (entries && entries->BackToModuleRes)
            entries->BackToModuleRes(module);
        else
            Idiomatix->BackToModuleRes(module);
    };

    // Such a module has no version block to compare, so a DLL that already exists is attached as
    // it is and nothing is built. Without one the module returns to its own resources.
    if (!ModuleIsProcessedByIdiomatix(module)) {
        HMODULE loaded = rtl::FileExists(dll)
                             ? win::LoadLibraryEx(dll, nullptr, win::LOAD_LIBRARY_AS_DATAFILE)
                             : nullptr;
        if (loaded)
            Idiomatix->SetResourceHInstance(module, loaded);
        else
            Idiomatix->BackToModuleRes(module);
        return;
    }

    // Here own describes the module itself and res whatever supplies its resources at the moment;
    // the comparisons below rest on this pair.
    TDLLInfoItem own, res;
    Idiomatix->GetDLLInfo(module, false, own);
    Idiomatix->GetDLLInfo(win::FindResourceHInstance(module), true, res);
    const uint32_t locale = native ? own.Locale : vprocs::LocaleByAbbr(ext);
    // The module's language file, else the header of its linked language.
    std::unique_ptr<TLangFile> file;
    rtl::TMemoryStream linked;
    const UnicodeString langName = FileBeside(moduleFile, u"." + ext + u".lng", FullLangDir());
    if (rtl::FileExists(langName)) {
        file = std::make_unique<TLangFile>(langName, true);
    } else if (LoadResLanguage(locale, {}, &linked, module, nullptr) >= 0) {
        file = TLangFile::CreateInMem();
        file->LoadHeaderFromStream(linked, false);
        // Reading the header moved the position; the full load further down starts from the
        // beginning again.
        linked.SetPosition(0);
    }
    // The linked stream is filled only when no file was found on disk, so its size tells where the
    // translations must be read from.
    const bool fromLinked = file && linked.Size() > 0;
    // The wanted language is already attached and current, so live objects are not assigned again
    // either.
    if (res.Locale == locale && CompareInfoVersions(own, res, file.get()))
        return;

    bool kept = false;
    // An existing DLL is attached first and judged by its own block afterwards; on a mismatch the
    // module goes back to its own resources. An exception leaves kept false, which leads to a
    // rebuild. If the wanted locale is already attached but outdated, this trial is skipped.
    if (res.Locale != locale && !native && rtl::FileExists(dll)) {
        try {
            TDLLInfoItem now;
            if (isPkg || !entries || !entries->SwitchToFile) {
                HMODULE loaded = Idiomatix->PreloadResModule(module, dll);
                if (loaded) {
                    Idiomatix->SetResourceHInstance(module, loaded);
                    Idiomatix->GetDLLInfo(loaded, true, now);
                }
            } else {
                TDLLInfoStruct block{};
                entries->SwitchToFile(dll.c_str(), block);
                ConvertDllStruct2Info(block, now);
            }
            kept = now.Locale == locale && CompareInfoVersions(own, now, file.get());
            if (!kept)
                backToOwn();
        } catch (const rtl::Exception&) {
        }
    }

    if (!file) {
        backToOwn();
        // OldLocale 0 means there is no previous language, and the test against locale protects
        // the DLL now in use. Switching from French to German removes "Foo.fra" beside "Foo.deu".
        if (DeleteUnusedLDll && OldLocale != 0 && OldLocale != locale)
            rtl::DeleteFile(rtl::ChangeFileExt(dll, u"." + vprocs::AbbrByLocale(OldLocale)));
        return;
    }
    TLocStorage storage;
    if (!LoadModuleNativeLanguage(module, moduleFile, storage))
        return;
    // The native texts are loaded before this column is added, and the translations then go into
    // the column returned here.
    const int column = storage.AddLanguage(0, uint16_t(file->Locale()));
    if (fromLinked)
        file->LoadFromStream(linked, &storage, column, {});
    else
        file->Load(&storage, column, {});
    if (!kept) {
        if (!native) {
            // A failed delete counts only if the file is still there; one that vanished in the
            // meantime is no obstacle to building.
            if (rtl::FileExists(dll) && !rtl::DeleteFile(dll) && rtl::FileExists(dll))
                throw ELocOnFlyError(rtl::Format(ErrFileDelete, {dll}));
            // The module's own resources, so the new DLL never inherits the previous language.
            backToOwn();
            // The file must know its column before the DLL is built, since the storage holds the
            // native texts as well.
            file->SetLangIndex(column);
            file->CreateLDLL(uintptr_t(module), dll, moduleFile, &storage, CheckSync);
            if (isPkg || !entries || !entries->SwitchToFile) {
                if (HMODULE loaded = Idiomatix->PreloadResModule(module, dll))
                    Idiomatix->SetResourceHInstance(module, loaded);
            } else {
                TDLLInfoStruct block{};
                entries->SwitchToFile(dll.c_str(), block);
            }
        } else {
            backToOwn();
        }
    }
    // The storage lives only for this call, so the live objects get their values now, from the
    // column selected here. During destruction they are left alone.
    if (!Destroying) {
        storage.SetCurLangIndex(column);
        ProcessForms(&storage);
        ProcessDataModules(&storage);
    }
    if (DeleteUnusedLDll && OldLocale != 0 && OldLocale != locale)
        rtl::DeleteFile(rtl::ChangeFileExt(dll, u"." + vprocs::AbbrByLocale(OldLocale)));
}

} // namespace idiomatix

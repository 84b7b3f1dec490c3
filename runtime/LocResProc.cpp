/*
 * Brings the language files of a program, and the resource DLLs made from them, into step with its
 * native language file. InternalSyncLFDLL opens the native file as a project, loads the
 * neighbouring files that need work one at a time, has SyncLFDLL save the file or build its DLL,
 * and closes it before the next. SyncLFDLL relies on that order: native file first in the list,
 * wanted file last. Outcomes travel as texts, with SSyncOk for success, and TSyncDLL gathers them
 * through a callback. CreateResDLL and SyncOneDLL serve a single language.
 */
#include "runtime/LocResProc.h"

#include <algorithm>
#include <filesystem>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "runtime/WinResProc.h"
#include "vprocs/VUtils.h"

namespace idiomatix {

// While this is set, every language file counts as out of step, whatever its version number says.
bool NativeLangModified = false;

namespace {

constexpr const char16_t* kNativeExt = u".ntv";
constexpr const char16_t* kLangExt = u".lng";

// Removes one extension only, so App.deu.lng needs two calls to become App.
UnicodeString WithoutExt(const UnicodeString& name) {
    return rtl::ChangeFileExt(name, u"");
}

// App.deu.lng beside the PE file gives App.deu there.
UnicodeString DllNameFor(const UnicodeString& PEFileName, const UnicodeString& LFFileName) {
    return rtl::ExtractFilePath(PEFileName) + WithoutExt(rtl::ExtractFileName(LFFileName));
}

// A file that the system would not let go: its read-only attribute or another holder. The old
// DLL is not removed before the new one is complete, so this is asked without deleting it.
bool CanNotDelete(const UnicodeString& fileName) {
    // A missing file has nothing to delete and so raises no objection.
    if (!rtl::FileExists(fileName))
        return false;
    if (rtl::IsFileReadOnly(fileName))
        return true;
    try {
        // Opening for exclusive writing fails while another process holds the file. The probe
        // closes at the end of the block, before the caller starts writing.
        rtl::TFileStream probe(fileName, rtl::fmOpenReadWrite | rtl::fmShareExclusive);
    } catch (const rtl::Exception&) {
        return true;
    }
    return false;
}

void RaiseMissing(const UnicodeString& fileName) {
    throw ELangFileError(rtl::Format(SSyncFileNotExist, {fileName}));
}

// The language files beside the native file App.ntv.lng: App.*.lng without App.ntv.lng, in
// name order (the order a folder listing of the system gives).
std::vector<UnicodeString> LanguageFilesOf(const UnicodeString& NativeFileName) {
    const UnicodeString folder = rtl::ExtractFilePath(NativeFileName);
    // The dot kept at the end stops App from matching the files of Application.
    const UnicodeString base = WithoutExt(WithoutExt(rtl::ExtractFileName(NativeFileName))) + u".";
    std::vector<UnicodeString> names;
    std::error_code ec;
    const std::string dir = folder.empty() ? std::string(".") : rtl::SysPath(folder);
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const UnicodeString name = rtl::Utf8ToUnicode(it->path().filename().string());
        // Something must stand between the base and the four characters of .lng. For App. the name
        // needs more than 8 characters, which App.deu.lng has with 11.
        if (name.size() <= base.size() + 4)
            continue;
        if (!rtl::SameText(name.substr(0, base.size()), base))
            continue;
        if (!rtl::SameText(rtl::ExtractFileExt(name), kLangExt))
            continue;
        if (rtl::SameText(rtl::ExtractFileExt(WithoutExt(name)), kNativeExt))
            continue;
        names.push_back(name);
    }
    // The directory iterator promises no order, so the names are sorted without regard to case.
    std::sort(names.begin(), names.end(), [](const UnicodeString& a, const UnicodeString& b) {
        return rtl::CompareText(a, b) < 0;
    });
    for (UnicodeString& name : names)
        name = folder + name;
    return names;
}

// Made by this system: its resources carry the own block under one of its two names.
bool IsOwnDll(const UnicodeString& dllName) {
    if (!rtl::FileExists(dllName))
        return false;
    try {
        TResProcessor rp;
        rp.LoadPEFile(dllName);
        auto* data = dynamic_cast<TResRCData*>(rp.GetItemByType(rtRCData));
        return data && (data->ItemByName(LL_SECTIONNAME) || data->ItemByName(u"_VDR_LIBSETTINGS"));
    } catch (const std::exception&) {
        return false;
    }
}

// Takes the last language off the project, which leaves the positions of the others as they were.
void CloseLast(TLangFileProject& project) {
    bool allow = true;
    project.CloseLanguage(project.LangFiles().Count() - 1, allow);
}

} // namespace

UnicodeString SyncLFDLL(const UnicodeString& PEFileName, TLangFileProject& LFProject,
                        const UnicodeString& LFFileName, TSyncOneOptions Options) {
    TLangFileList& files = LFProject.LangFiles();
    if (files.Count() == 0)
        return SSyncInvalidLangFile;
    // The file to work on must be the last one opened. LFFileName serves only to derive the DLL
    // name.
    TLangFile* lang = files.Items(files.Count() - 1);
    if (lang->IsNative())
        return SSyncIsNative;
    const UnicodeString dll = DllNameFor(PEFileName, LFFileName);
    // With sooSyncDLL the DLL is built and the language file is not saved. Without it, the
    // language file is brought up to the native one and saved.
    if (Options.Contains(sooSyncDLL)) {
        if (CanNotDelete(dll))
            return SSyncCanNotDeleteFile;
        try {
            lang->CreateLDLL(0, dll, PEFileName, &LFProject, Options.Contains(sooCheckSync));
        } catch (const std::exception&) {
            return SSyncCanNotCreateDLL;
        }
        // The DLL has been written in both cases; the mismatch is only reported.
        return lang->NativeExeMismatch() ? SSyncNativeNotUpToDate : SSyncOk;
    }
    const TLangFile* native = files.Items(0);
    // The high byte stays the language's own and the low byte comes from the native file: 0x1203
    // and 0x0045 give 0x1245.
    lang->SetAttributes(uint16_t((lang->Attributes() & 0xFF00) | (native->Attributes() & 0x00FF)));
    lang->SetFormatVersion(native->FormatVersion());
    // Taking over the native version is what lets a later run see this file as in step, once it is
    // saved.
    lang->SetVersion(native->Version());
    lang->SetPropertyMaxID(native->PropertyMaxID());
    lang->SetConstMaxID(native->ConstMaxID());
    // Checked before saving, so a read-only file on disk stays as it was and only the loaded copy
    // has changed.
    if (lang->ReadOnly())
        return rtl::Format(SSyncFileReadOnly, {lang->FileName()});
    try {
        lang->Save(&LFProject, LFProject.LangCount() - 1, Options.Contains(sooSetVersion));
    } catch (const std::exception&) {
        return SSyncCanNotSaveFile;
    }
    return SSyncOk;
}

void InternalSyncLFDLL(const UnicodeString& PEFileName, const UnicodeString& NativeFileName,
                       bool SyncLF, const TSyncProc& SyncProc, bool SyncDll) {
    if (!rtl::FileExists(NativeFileName))
        RaiseMissing(NativeFileName);
    auto report = [&](const UnicodeString& text, bool begin) {
        if (SyncProc)
            SyncProc(text, begin);
    };
    TLangFileProject project;
    project.Open(NativeFileName, false, true);
    const int nativeVersion = project.LangFiles().Items(0)->Version();
    for (const UnicodeString& fileName : LanguageFilesOf(NativeFileName)) {
        int version = 0;
        try {
            // The version is read through a temporary object, so a file that needs no work never
            // joins the project.
            version = TLangFile(fileName, true).Version();
        } catch (const std::exception&) {
            // Reports come in pairs: first the file name with true, then its outcome with false.
            // SyncProc builds one output line from each pair.
            report(fileName, true);
            report(SSyncInvalidLangFile, false);
            continue;
        }
        const bool outOfStep = NativeLangModified || version != nativeVersion;
        if (!outOfStep && !SyncDll)
            continue;
        try {
            project.OpenLanguage(fileName, !SyncLF);
        } catch (const std::exception&) {
            report(fileName, true);
            report(SSyncInvalidLangFile, false);
            continue;
        }
        if (SyncLF && outOfStep) {
            report(fileName, true);
            // Empty options select the saving branch of SyncLFDLL.
            report(SyncLFDLL(PEFileName, project, fileName, {}), false);
        }
        if (SyncDll) {
            const UnicodeString dll = DllNameFor(PEFileName, fileName);
            // Only an existing DLL of this system is renewed; a missing one is not created here.
            if (IsOwnDll(dll)) {
                report(dll, true);
                UnicodeString result;
                try {
                    result = SyncLFDLL(PEFileName, project, fileName, {sooSyncDLL});
                } catch (const std::exception&) {
                    // One failing DLL becomes a result text, so the remaining languages are still
                    // handled.
                    result = SSyncUnknownError;
                }
                report(result, false);
            }
        }
        // Must run before the next file is opened, or the project would collect languages and the
        // counts SyncLFDLL works with would grow.
        CloseLast(project);
    }
    project.Close(false);
}

UnicodeString TSyncDLL::Execute(const UnicodeString& PEFileName,
                                const UnicodeString& NativeFileName, bool SyncLF, bool SyncDll) {
    // The state is reset on entry, so the same object can run again without old output.
    FError = false;
    FOutput.clear();
    FInfoShown = false;
    try {
        InternalSyncLFDLL(
            PEFileName, NativeFileName, SyncLF,
            [this](const UnicodeString& Param, bool IsBegining) { SyncProc(Param, IsBegining); },
            SyncDll);
    } catch (...) {
        // The information window must go away on an exception too, before the error travels on.
        vprocs::HideInfo();
        throw;
    }
    vprocs::HideInfo();
    // The collected lines are returned only if something went wrong; an empty text means success.
    return FError ? FOutput : UnicodeString();
}

void TSyncDLL::SyncProc(const UnicodeString& Param, bool IsBegining) {
    if (IsBegining) {
        const UnicodeString info = SSynchronizing + Param + u"...";
        // FInfoShown also marks the first entry, so the line break goes in front of each later
        // line and none ends the output.
        if (FInfoShown) {
            vprocs::UpdateInfo(info);
            FOutput += u"\r\n";
        } else {
            vprocs::ShowInfo(info);
            FInfoShown = true;
        }
        FOutput += Param + u" ..... ";
    } else {
        FOutput += Param;
        // Anything but SSyncOk counts as an error, including the notice that the native file is
        // not up to date.
        if (Param != SSyncOk)
            FError = true;
    }
}

UnicodeString SyncAllDLLs(const UnicodeString& PEFileName, const UnicodeString& NativeFileName,
                          bool SyncLF, bool SyncDll) {
    // With neither task requested the function returns before any file is looked for, so a missing
    // native file raises nothing here.
    if (!SyncLF && !SyncDll)
        return UnicodeString();
    TSyncDLL sync;
    return sync.Execute(PEFileName, NativeFileName, SyncLF, SyncDll);
}

void CreateResDLL(const UnicodeString& PEFileName, const UnicodeString& LFFileName) {
    if (!rtl::FileExists(LFFileName))
        RaiseMissing(LFFileName);
    // App.deu.lng belongs to the project of App.ntv.lng.
    const UnicodeString nativeName =
        rtl::ChangeFileExt(WithoutExt(LFFileName), kNativeExt) + kLangExt;
    if (!rtl::FileExists(nativeName))
        RaiseMissing(nativeName);
    TLangFileProject project;
    project.Open(nativeName, false, true);
    project.OpenLanguage(LFFileName, true);
    // The low ten bits of a locale hold the primary language, so 0x0409 and 0x0809 both give 0x009
    // and every kind of English is treated alike.
    const uint32_t primary = project.LangFiles().Items(0)->Locale() & 0x3FF;
    TLangFile* lang = project.LangFiles().Items(project.LangFiles().Count() - 1);
    if (lang->IsNative())
        throw ELangFileError(SSyncLangFileIsNative);
    // Here the DLL goes beside the language file, not into the folder of the PE file.
    const UnicodeString dll = WithoutExt(LFFileName);
    if (CanNotDelete(dll))
        throw ELangFileError(SSyncCanNotDeleteFile);
    lang->CreateLDLL(0, dll, PEFileName, &project, primary == EnglishLangID);
    CloseLast(project);
    project.Close(false);
}

bool SyncOneDLL(const UnicodeString& PEFileName, const UnicodeString& NativeFileName,
                const UnicodeString& Extension, TSyncOneOptions Options) {
    if (!rtl::FileExists(NativeFileName))
        RaiseMissing(NativeFileName);
    TLangFileProject project;
    project.Open(NativeFileName, false, true);
    // Both extensions are replaced: App.ntv.lng with deu gives App.deu.lng, and the DLL name
    // App.deu follows from it.
    const UnicodeString langName =
        WithoutExt(WithoutExt(NativeFileName)) + u"." + Extension + kLangExt;
    const UnicodeString candidateDll = WithoutExt(langName);
    bool ok = false;
    // In DLL mode a language without an existing DLL is skipped, and the result is false.
    if (!Options.Contains(sooSyncDLL) || rtl::FileExists(candidateDll)) {
        try {
            project.OpenLanguage(langName, Options.Contains(sooSyncDLL));
        } catch (const ELangFileError&) {
            // Only language file errors become a false result; other exceptions reach the caller.
            project.Close(false);
            return false;
        }
        // The text is reduced to a yes or no, so a DLL built with a mismatch notice also gives
        // false.
        ok = SyncLFDLL(PEFileName, project, langName, Options) == SSyncOk;
        CloseLast(project);
    }
    project.Close(false);
    return ok;
}

} // namespace idiomatix

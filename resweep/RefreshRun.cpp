#include "resweep/RefreshRun.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "resweep/Backups.h"
#include "resweep/Console.h"
#include "resweep/DprUnits.h"
#include "resweep/NativeCompare.h"
#include "resweep/SyncCollector.h"
#include "wizard/LWLocPrj.h"

namespace resweep {

using namespace wizlet;

namespace {

UnicodeString MessageOf(const std::exception& E) {
    if (const auto* e = dynamic_cast<const rtl::Exception*>(&E))
        return e->Message();
    return rtl::Utf8ToUnicode(E.what());
}

// Whether the file is there and can be read, so that a run stops before it changes anything.
bool FileReadable(const UnicodeString& FileName) {
    if (!rtl::FileExists(FileName))
        return false;
    try {
        rtl::TFileStream(FileName, rtl::fmOpenRead | rtl::fmShareDenyNone);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// The files of Dir whose names, compared without case, start with Prefix and end with Suffix,
// sorted so that a run treats them in the same order every time.
std::vector<UnicodeString> FilesLike(const UnicodeString& Dir, const UnicodeString& Prefix,
                                     const UnicodeString& Suffix) {
    std::vector<UnicodeString> files;
    std::error_code ec;
    const std::filesystem::path dir(rtl::SysPath(Dir.empty() ? u"." : Dir));
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec))
            continue;
        const UnicodeString name = rtl::Utf8ToUnicode(it->path().filename().string());
        if (name.size() < Prefix.size() + Suffix.size())
            continue;
        if (rtl::SameText(name.substr(0, Prefix.size()), Prefix) &&
            rtl::SameText(name.substr(name.size() - Suffix.size()), Suffix))
            files.push_back(rtl::IncludeTrailingPathDelimiter(Dir) + name);
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Mode 0 keeps every unused item, 1 deletes unused properties and resource strings, 2 only
// properties, 3 only resource strings; any other mode leaves the settings as they are.
TVLocProjectOptions WithUnusedMode(TVLocProjectOptions Options, int Mode) {
    if (Mode < 0 || Mode > 3)
        return Options;
    const auto set = [&Options](TVLocProjectOption Option, bool On) {
        if (On)
            Options.Include(Option);
        else
            Options.Exclude(Option);
    };
    set(loAutoRemoveProperties, Mode == 1 || Mode == 2);
    set(loAutoRemoveResStrings, Mode == 1 || Mode == 3);
    return Options;
}

// Writes the console lines around each form that the refresh processes.
class TFormPrHandler {
  public:
    void Hook(TVLocProject& Project) {
        Project.BeforeFormProcessing = [](rtl::TObject*, const UnicodeString& FormName, bool&) {
            Write(rtl::Format(SProcessingForm, {FormName}));
        };
        Project.AfterFormProcessing = [](rtl::TObject*, const UnicodeString&) {
            WriteLn(SFormProcessed);
        };
    }
};

class TRefreshRun {
  public:
    explicit TRefreshRun(const TResweepParams& Params) : P(Params) {}
    TExitCode Execute();

  private:
    void OpenProject();
    TExitCode CheckInputs();
    void BackUpFiles();
    TExitCode PerformSteps();
    void CollectUnits();
    void RefreshNative();
    bool CreateNativeImage();
    TExitCode SynchronizeAndLink();
    void KeepRunOptionsOutOfSettings();
    bool Refreshes() const { return P.Action == raNone || P.Action == raPerform; }
    bool Finalizes() const { return P.Action == raNone || P.Action == raFinalize; }

    const TResweepParams& P;
    std::unique_ptr<TVLocProject> FProject;
    TFormPrHandler FHandler;
    TBackupList FBackups;
    // The settings as the settings file holds them; what the command line changes is the
    // run's own and is never saved.
    UnicodeString FSavedLangDir;
    TVLocProjectOptions FSavedOptions;
    // The resource file and every language file were copied.
    bool FLangFilesCopied = false;
};

TExitCode TRefreshRun::Execute() {
    TExitCode result = ecSuccess;
    try {
        OpenProject();
        result = CheckInputs();
        if (result == ecSuccess && P.LeaveUnchanged)
            BackUpFiles();
    } catch (const std::exception& e) {
        EndOpenLine();
        WriteLn(SErrorPrefix + MessageOf(e));
        WriteLn(SApplicationTerminated);
        result = ecSetupError;
    }
    if (result == ecSuccess) {
        try {
            result = PerformSteps();
        } catch (const std::exception& e) {
            EndOpenLine();
            WriteLn(SErrorDuringRefresh);
            WriteLn(u" " + MessageOf(e));
            WriteLn();
            WriteLn(SApplicationTerminated);
            result = ecRefreshError;
        }
    }
    if (FProject) {
        KeepRunOptionsOutOfSettings();
        FProject.reset();
    }
    return result;
}

void TRefreshRun::OpenProject() {
    FProject = std::make_unique<TVLocProject>(P.ProjectFile, lplAuto, phTool);
    TVLocProject& project = *FProject;
    FSavedLangDir = project.LangDir();
    FSavedOptions = project.Options();
    const bool modified = project.Modified();
    project.SetRemoveDRCBeforeRefresh(P.Action != raNone);
    if (!P.LangDir.empty())
        project.SetLangDir(P.LangDir);
    project.SetOptions(WithUnusedMode(project.Options(), P.UnusedMode));
    project.SetModified(modified);
    if (!P.PEFile.empty())
        project.SetPEFileName(P.PEFile);
}

// The executable and the map that the selected phases read must be there before anything is
// written; otherwise the run names the file and ends.
TExitCode TRefreshRun::CheckInputs() {
    if (P.Action != raInit) {
        const UnicodeString exe = FProject->GetPEFileName();
        if (!FileReadable(exe)) {
            WriteLn(SFileDoesNotExist + exe);
            return ecNoExecutable;
        }
    }
    if (Refreshes() && !P.IgnoreDRC && !FProject->HasOption(loNoMapFile)) {
        const UnicodeString map = FProject->GetDRCFileName(true);
        if (!FileReadable(map)) {
            WriteLn(SFileDoesNotExist + map);
            return ecSetupError;
        }
    }
    return ecSuccess;
}

// Copies the project resource file, then every language file of the project, until a copy
// fails. The native image and the resource DLLs beside the executable are copied too: a run
// that changes nothing must leave them as they were as well.
void TRefreshRun::BackUpFiles() {
    TVLocProject& project = *FProject;
    if (!FBackups.Add(project.GetVIRFileName()))
        return;
    const UnicodeString langDir = rtl::ExtractFilePath(project.GetNativeLFName());
    const std::vector<UnicodeString> langFiles =
        FilesLike(langDir, project.GetProjectName() + u".", u".lng");
    for (const UnicodeString& file : langFiles)
        if (!FBackups.Add(file))
            return;
    FLangFilesCopied = true;
    const UnicodeString exeDir = rtl::ExtractFilePath(project.GetPEFileName());
    for (const UnicodeString& file : langFiles) {
        const UnicodeString dll = exeDir + rtl::ChangeFileExt(rtl::ExtractFileName(file), u"");
        if (rtl::FileExists(dll))
            FBackups.Add(dll);
    }
    if (rtl::FileExists(project.GetNTVFileName()))
        FBackups.Add(project.GetNTVFileName());
}

TExitCode TRefreshRun::PerformSteps() {
    FHandler.Hook(*FProject);
    CollectUnits();
    if (P.Action == raInit) {
        Write(SInitializing);
        FProject->InitRefresh(true);
        WriteLn(SOk);
    }
    if (Refreshes())
        RefreshNative();
    if (Finalizes() && FProject->HasOption(loCreateNTV) && !CreateNativeImage())
        return ecNativeImageFailed;
    TExitCode result = ecSuccess;
    if (Refreshes())
        result = SynchronizeAndLink();
    WriteLn();
    WriteLn(SProcessComplete);
    return result;
}

void TRefreshRun::CollectUnits() {
    TVLocProject& project = *FProject;
    if (P.ProcessDPR) {
        WriteLn(rtl::Format(SProcessingDPR, {project.ProjectFileName()}));
        AddMainProgramUnits(project.ProjectFileName(), project.PrjUnits());
        return;
    }
    for (const char16_t* ext : {u".pas", u".cpp"})
        for (const UnicodeString& file : FilesLike(project.GetProjectDir(), u"", ext))
            project.PrjUnits().Add(rtl::ChangeFileExt(rtl::ExtractFileName(file), u""));
}

void TRefreshRun::RefreshNative() {
    TVLocProject& project = *FProject;
    project.BeginUpdate(P.Action == raNone);
    try {
        if (!P.IgnoreDRC) {
            Write(SRefreshingConstants);
            try {
                project.RefreshConstants();
            } catch (...) {
                WriteLn(SStepFailed);
                throw;
            }
            WriteLn(SOk);
        }
        WriteLn(SRefreshingResources);
        try {
            project.RefreshResources();
        } catch (...) {
            EndOpenLine();
            WriteLn(SResourcesFailed);
            throw;
        }
        WriteLn(SResourcesComplete);
        project.DeleteUnusedItems();
    } catch (...) {
        project.EndUpdate(true);
        throw;
    }
    project.EndUpdate(true);
}

bool TRefreshRun::CreateNativeImage() {
    Write(SCreatingNativeDLL);
    try {
        FProject->CreateNTVFile();
    } catch (const std::exception& e) {
        WriteLn(SNativeDLLFailed);
        WriteLn(u" " + MessageOf(e));
        return false;
    }
    WriteLn(SOk);
    return true;
}

TExitCode TRefreshRun::SynchronizeAndLink() {
    TVLocProject& project = *FProject;
    const UnicodeString nativeFile = project.GetNativeLFName();
    const bool unchanged = P.LeaveUnchanged && FLangFilesCopied &&
                           NativeFilesEqual(nativeFile + BackupExt, nativeFile);
    Write(SSynchronizingDLLs);
    TSyncCollector collector;
    const UnicodeString errors = collector.Execute(project.GetPEFileName(), nativeFile, true, true);
    if (P.LeaveUnchanged) {
        if (unchanged) {
            Write(SNTVUnchanged);
            FBackups.RestoreAll();
        }
        FBackups.DeleteCopies();
    }
    if (!errors.empty()) {
        WriteLn();
        WriteLn(errors);
    } else {
        WriteLn(SOk);
    }
    if (project.HasOption(loLinkLangs))
        project.LinkLanguages();
    return errors.empty() ? ecSuccess : ecSyncFailed;
}

// Puts back the language folder and the options that the command line changed, so that when
// the run changed other settings, the settings file receives those alone.
void TRefreshRun::KeepRunOptionsOutOfSettings() {
    TVLocProject& project = *FProject;
    if (!project.Modified())
        return;
    try {
        if (project.LangDir() != FSavedLangDir)
            project.SetLangDir(FSavedLangDir);
        project.SetOptions(FSavedOptions);
    } catch (const std::exception&) {
        // The project is going; its settings are saved as they stand.
    }
}

} // namespace

TExitCode RunRefresh(const TResweepParams& Params) {
    return TRefreshRun(Params).Execute();
}

} // namespace resweep

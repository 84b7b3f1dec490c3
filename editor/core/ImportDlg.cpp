/*
 * Runs the batch import and holds the shared steps by which values are written and external items
 * created. ImportLanguageFiles opens the project, lists the language files that have an input, and
 * hands them one by one to ImportOneFile, which reads XML or text and saves the column if it
 * changed. A file that fails is counted and reported and the next one follows, while a cancel ends
 * the loop. The project is reachable through the global ActiveProject during the run, and progress
 * goes to the shared progress form.
 */
#include "editor/core/ImportDlg.h"

#include <algorithm>
#include <memory>

#include "editor/core/ExchangeCommon.h"
#include "editor/core/Global.h"
#include "editor/core/TextImport.h"
#include "editor/core/XmlImport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/VLocales.h"

namespace lexibench {

using idiomatix::LOC_ATTR_UNTRANSLATABLE;
using idiomatix::TLangFile;
using idiomatix::TLangFileProject;

void ReadImportOptions(const UnicodeString& ConfigFile, TImportOptions& Options) {
    try {
        rtl::TMemIniFile ini(ConfigFile);
        // The current value is passed as the default, so a key missing from the file leaves the
        // caller's setting alone.
        Options.ChangeTranslated =
            ini.ReadBool(ImportSection, u"ChangeTranslated", Options.ChangeTranslated);
        Options.SyncBy = ini.ReadInteger(ImportSection, u"SyncBy", Options.SyncBy);
    } catch (const rtl::Exception&) {
        // A configuration that cannot be read leaves the defaults in force.
    }
}

bool WriteImportedValue(TLangFileProject& Project, TLocItem& Item, int LangIndex,
                        const UnicodeString& Text, bool ChangeTranslated, int Version) {
    if (Item.GetAttribute(LOC_ATTR_UNTRANSLATABLE))
        return false;
    if (!ChangeTranslated && Item.IsTranslated(LangIndex))
        return false;
    idiomatix::TLocValue& value = *Item.Values().Items(LangIndex);
    // Equal text is left alone entirely: its time and version stay, and the language file is not
    // marked for saving.
    if (value.Value() == Text)
        return false;
    value.SetValue(Text);
    value.SetModified(CurrentDateTime());
    // Version 0 is a real version; only a negative one falls back to the main value's.
    value.SetValueVersion(Version >= 0 ? Version : Item.MainValue()->ValueVersion());
    // The increment comes on top of the version just set: a native value written with Version 5
    // ends at 6.
    if (LangIndex == 0)
        value.SetValueVersion(value.ValueVersion() + 1);
    const int file = Project.LangFiles().IndexByLangIndex(LangIndex);
    // A column without a language file still takes the value; there is just no file to mark.
    if (file >= 0)
        Project.LangFiles().Items(file)->SetModified(true);
    return true;
}

TLocExtItem* CreateImportedExtItem(TLangFileProject& Project, const UnicodeString& GroupName,
                                   const UnicodeString& ItemName) {
    TLangFile* native = Project.LangFiles().GetNativeItem();
    // The project's own maximum guards against a native header that fell behind its items.
    int id = std::max(native ? native->ExtItemMaxID() : 0, Project.MaxExtItemID()) + 1;
    if (native)
        native->SetExtItemMaxID(id);
    TLocExtItem* item = Project.AddExternalItem(id, GroupName, ItemName);
    // Starts at 1 because column 0 is the native one, whose version must not be reset.
    for (int i = 1; i < item->Values().Count(); ++i)
        item->Values().Items(i)->SetValueVersion(-1);
    return item;
}

void RebuildExtItemsList(TLEProject& Project) {
    Project.ExtItemsList().Clear();
    Project.ExtGroups().FillLinearList(&Project.ExtItemsList(), false);
}

namespace {

// The input file of a language file: its name without the last extension, then ".xml" or
// ".txt", in InDir.
UnicodeString InputFileOf(const UnicodeString& LangFile, const UnicodeString& InDir) {
    return rtl::IncludeTrailingPathDelimiter(InDir) +
           rtl::ChangeFileExt(rtl::ExtractFileName(LangFile), CmdXML ? u".xml" : u".txt");
}

// A language without an input file is left out silently and does not count as a failure.
std::vector<UnicodeString> FilesToImport(const UnicodeString& InDir) {
    std::vector<UnicodeString> files;
    for (const UnicodeString& file : BatchLanguageFiles(CmdProjectFile, CmdImportLangs))
        if (rtl::FileExists(InputFileOf(file, InDir)))
            files.push_back(file);
    const auto native = std::find_if(files.begin(), files.end(), [](const UnicodeString& f) {
        return rtl::SameFileName(f, CmdProjectFile);
    });
    // Moves the native file to the front and keeps the others in order: A, B, N, C becomes N, A,
    // B, C. Native values raise their version when written, and a translation written without a
    // version of its own copies the native one, so the native column has to come first.
    if (native != files.end())
        std::rotate(files.begin(), native, native + 1);
    return files;
}

// Imports one file; false when the user cancelled.
bool ImportOneFile(TLEProject& Project, const UnicodeString& LangFile, const UnicodeString& InDir,
                   const TImportOptions& Options, int& Failures) {
    try {
        int index = Project.GetLangIndex(LangFile);
        // The language is not open yet; opening it gives it a column, so the index is asked for
        // again.
        if (index < 0) {
            Project.OpenLanguage(LangFile, false);
            index = Project.GetLangIndex(LangFile);
        }
        const UnicodeString input = InputFileOf(LangFile, InDir);
        bool cancelled;
        if (CmdXML) {
            pugi::xml_document doc;
            LoadImportXml(input, doc);
            cancelled = ImportFromXml(Project, doc, Options, {}, index, false);
        } else {
            rtl::TStringList lines;
            int encoding = 0;
            LoadTextFileDetectEncoding(
                input, lines, vprocs::GetCodePageByLocale(Project.GetLocale(index)), encoding);
            cancelled = ImportFromText(Project, lines, Options, {}, index, false);
        }
        // Leaves before the save, so values already written stay in memory only.
        if (cancelled)
            return false;
        TLangFile* file = Project.LangFiles().Items(Project.LangFiles().IndexByLangIndex(index));
        if (file->Modified()) {
            file->Save(&Project, index, false);
            file->SetModified(false);
        }
        return true;
    } catch (const rtl::Exception& e) {
        ++Failures;
        ReportBatchError(e.Message());
        // A failure also answers true, since false would stop the batch; Failures carries the
        // error to the final result.
        return true;
    }
}

} // namespace

bool ImportLanguageFiles() {
    // The default is stored in the global itself, so later readers of CmdInDir see the project's
    // folder too.
    if (CmdInDir.empty())
        CmdInDir = ExpandLongFileName(rtl::ExtractFileDir(CmdProjectFile));
    TImportOptions options;
    if (!CmdConfigFile.empty() && rtl::FileExists(CmdConfigFile))
        ReadImportOptions(CmdConfigFile, options);

    int failures = 0;
    bool cancelled = false;
    auto project = std::make_unique<TLEProject>();
    ActiveProject = project.get();
    ShowProgress(SImportingLanguageFiles);
    try {
        // Listing the files and opening the project are inside the try, so an error in either is
        // reported as a failure and the closing steps below still run.
        const std::vector<UnicodeString> files = FilesToImport(CmdInDir);
        project->Open(CmdProjectFile, false, false);
        SharedProgressForm->SetMaxValue(int(files.size()));
        for (size_t i = 0; i < files.size() && !cancelled; ++i) {
            ShowProgress(rtl::ExtractFileName(files[i]));
            SharedProgressForm->SetPosition(int(i));
            cancelled = !ImportOneFile(*project, files[i], CmdInDir, options, failures);
            SharedProgressForm->SetPosition(int(i) + 1);
        }
    } catch (const rtl::Exception& e) {
        ++failures;
        ReportBatchError(e.Message());
    }
    // What was to be saved has been saved; a cancelled file stays as it was on disk.
    for (int i = 0; i < project->LangFiles().Count(); ++i)
        project->LangFiles().Items(i)->SetModified(false);
    project->Close(false);
    project.reset();
    ActiveProject = nullptr;
    HideProgress();
    if (cancelled)
        vcl::MessageDlg(SImportTerminated, vcl::mtInformation, {vcl::mbOK});
    // When no language file has an input, nothing is imported and the result is true.
    return failures == 0 && !cancelled;
}

} // namespace lexibench

/*
 * Runs the batch export of language files, taking its parameters from the Cmd variables. The file
 * list is built first, then one project is opened and each file is written from it as XML or text.
 * An error in one file is counted and reported while the rest go on; Cancel ends the run. The
 * progress window and ActiveProject are set up before the project opens and taken down after it
 * closes.
 */
#include "editor/core/ExportDlg.h"

#include <algorithm>
#include <filesystem>
#include <memory>

#include "editor/core/ExchangeCommon.h"
#include "editor/core/Global.h"
#include "editor/core/LEProject.h"
#include "editor/core/TextExport.h"
#include "editor/core/XmlExport.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/VStrings.h"

namespace lexibench {

namespace {

// The project file's name without its last two extensions ("App.ntv.lng" gives "App").
UnicodeString ProjectStem(const UnicodeString& ProjectFile) {
    return rtl::ChangeFileExt(rtl::ChangeFileExt(ProjectFile, u""), u"");
}

} // namespace

void ReadExportOptions(const UnicodeString& ConfigFile, TExportOptions& Options) {
    try {
        rtl::TMemIniFile ini(ConfigFile);
        // The current value is passed as the default, so a key that is absent leaves the option as
        // it was.
        Options.Delimiter = ini.ReadString(ExportSection, u"Delimiter", Options.Delimiter);
        Options.IncludeID = ini.ReadBool(ExportSection, u"IncludeID", Options.IncludeID);
        Options.IncludeStringID =
            ini.ReadBool(ExportSection, u"IncludeStringID", Options.IncludeStringID);
        Options.IncludeNames = ini.ReadBool(ExportSection, u"IncludeNames", Options.IncludeNames);
        Options.Translated = ini.ReadBool(ExportSection, u"Translated", Options.Translated);
        Options.Untranslated = ini.ReadBool(ExportSection, u"Untranslated", Options.Untranslated);
        Options.Untranslatable =
            ini.ReadBool(ExportSection, u"Untranslatable", Options.Untranslatable);
        Options.Encoding = ini.ReadInteger(ExportSection, u"Encoding", Options.Encoding);
    } catch (const rtl::Exception&) {
        // A configuration that cannot be read leaves the defaults in force.
    }
}

std::vector<UnicodeString> BatchLanguageFiles(const UnicodeString& ProjectFile,
                                              const UnicodeString& Langs) {
    std::vector<UnicodeString> files;
    const UnicodeString stem = ProjectStem(ProjectFile);
    if (Langs.empty() || rtl::SameText(Langs, u"ALL")) {
        const UnicodeString folder = rtl::ExtractFilePath(ProjectFile);
        const UnicodeString pattern = rtl::ExtractFileName(stem) + u".*.lng";
        // With an error code passed in, a folder that cannot be opened gives an empty list instead
        // of an exception.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(
                 rtl::SysPath(folder.empty() ? u"." : folder), error)) {
            // For a project file without a folder the current one is searched, but the names are
            // returned without a path.
            const UnicodeString name = rtl::Utf8ToUnicode(entry.path().filename().string());
            if (entry.is_regular_file(error) && vprocs::FitToTemplate(name, pattern, false))
                files.push_back(folder + name);
        }
        // The directory search has no order of its own here; sorting keeps runs repeatable.
        std::sort(files.begin(), files.end());
        return files;
    }
    rtl::TStringList abbreviations;
    abbreviations.SetCommaText(Langs);
    // The files keep the order of the abbreviations, and one without a file is skipped silently.
    for (int i = 0; i < abbreviations.Count(); ++i) {
        // Abbreviations are given in any case, as Windows finds "App.DEU.lng" for "deu".
        const UnicodeString file = rtl::ExistingFileName(stem + u"." + abbreviations[i] + u".lng");
        if (rtl::FileExists(file))
            files.push_back(file);
    }
    return files;
}

namespace {

// Exports one language file; false when the user cancelled.
bool ExportOneFile(TLEProject& Project, const UnicodeString& LangFile,
                   const TExportOptions& Options, int& Failures) {
    try {
        // A file the project already holds is used as it is; otherwise it is opened and its index
        // asked for again.
        int index = Project.GetLangIndex(LangFile);
        if (index < 0) {
            Project.OpenLanguage(LangFile, true);
            index = Project.GetLangIndex(LangFile);
        }
        // Only the last extension is replaced, so App.deu.lng gives App.deu.xml or App.deu.txt and
        // languages don't overwrite each other.
        const UnicodeString output =
            rtl::IncludeTrailingPathDelimiter(CmdOutDir) +
            rtl::ChangeFileExt(rtl::ExtractFileName(LangFile), CmdXML ? u".xml" : u".txt");
        // The result is negated because this function reports false for a cancelled run.
        if (CmdXML)
            return !ExportToXml(output, Options, Project, {}, index, CurrentDateTime(), false);
        const TTextExportResult result =
            ExportToText(output, Options, Project.PropertyList(), Project.ConstantList(),
                         Project.ExtItemsList(), {}, index, Project.GetLocale(index), false);
        // Lost characters bring a warning only; the file still counts as exported.
        if (result.LostValues > 0)
            vcl::MessageDlg(rtl::StringReplaceAll(SExportLostCharacters, u"%d",
                                                  rtl::IntToStr(result.LostValues)),
                            vcl::mtWarning, {vcl::mbOK});
        return !result.Cancelled;
    } catch (const rtl::Exception& e) {
        // The error is counted here and not passed on, so the batch continues with the next file
        // unless Cancel was pressed meanwhile.
        ++Failures;
        ReportBatchError(e.Message());
        return !(SharedProgressForm && SharedProgressForm->CancelPressed());
    }
}

} // namespace

bool ExportLanguageFiles() {
    // The default is stored back into the global because ExportOneFile builds its output path from
    // it.
    if (CmdOutDir.empty())
        CmdOutDir = ExpandLongFileName(rtl::ExtractFileDir(CmdProjectFile));
    const std::vector<UnicodeString> files = BatchLanguageFiles(CmdProjectFile, CmdExportLangs);
    TExportOptions options;
    if (!CmdConfigFile.empty() && rtl::FileExists(CmdConfigFile))
        ReadExportOptions(CmdConfigFile, options);

    int failures = 0;
    bool cancelled = false;
    auto project = std::make_unique<TLEProject>();
    ActiveProject = project.get();
    // This must come before the loop, which uses SharedProgressForm without testing it.
    ShowProgress(SExportingLanguageFiles);
    try {
        // When opening fails, no file is exported and the run counts one failure.
        project->Open(CmdProjectFile, false, true);
        SharedProgressForm->SetMaxValue(int(files.size()));
        for (size_t i = 0; i < files.size() && !cancelled; ++i) {
            ShowProgress(rtl::ExtractFileName(files[i]));
            // The bar stands at the number of finished files: with three files it goes from 0 to
            // 3.
            SharedProgressForm->SetPosition(int(i));
            cancelled = !ExportOneFile(*project, files[i], options, failures);
            SharedProgressForm->SetPosition(int(i) + 1);
        }
    } catch (const rtl::Exception& e) {
        ++failures;
        ReportBatchError(e.Message());
    }
    // Closing comes after the catch, so it also happens when opening or exporting failed;
    // ActiveProject is cleared once the project is gone.
    project->Close(false);
    project.reset();
    ActiveProject = nullptr;
    HideProgress();
    if (cancelled)
        vcl::MessageDlg(SExportTerminated, vcl::mtInformation, {vcl::mbOK});
    // An empty file list counts as success as long as the project could be opened.
    return failures == 0 && !cancelled;
}

} // namespace lexibench

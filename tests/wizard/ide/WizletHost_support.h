#pragma once
// The plug-in in the test host: a sealed registry with the IDE's and the tools' keys, a copy of
// the refresh fixture project whose build copies the prebuilt executable and map into place,
// recording stand-ins for the editor and the tool, and the host with the plug-in loaded.
#include <map>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/ota/OtaHost.h"
#include "platform/rtl/Types.h"
#include "wizard/LWLocPrj.h"
#include "wizard/LWLocPrjDialogs.h"

namespace wizlettest {

using rtl::UnicodeString;

// The plug-in's shared library as the test program loaded it.
std::string WizletLibrary();

// Files of a folder (recursively), each with its size and a hash of its bytes, to tell that
// nothing changed.
std::map<std::string, std::string> FolderState(const std::string& dir);

class TWizletFixture {
  public:
    // ProjectFolder is made below a fresh folder (it may hold blanks).
    explicit TWizletFixture(const std::string& ProjectFolder = "App");
    ~TWizletFixture();

    ota::TOTAHost& Host() { return host_; }
    std::string Path(const std::string& name) const { return project_ + "/" + name; }
    UnicodeString UPath(const std::string& name) const;
    const std::string& ProjectDir() const { return project_; }
    const std::string& Root() const { return dir_.Dir(); }

    bool Load();
    void Unload() { host_.UnloadPackage(); }
    // Opens App.dpr (with its unit Main.pas and form MainForm) in a project group, and the unit.
    ota::IOTAProject* OpenApp();
    // Builds copy the prebuilt executable and map into the project (FailBuilds: they fail).
    void SetBuildsFail(bool Fail);
    // The dialog of the start of localization answers OK for English (United States); the
    // other dialogs answer Cancel.
    void ScriptStartDialog();
    // Opens App, starts localization and answers the closing question with No.
    wizlet::TVLocProject* LocalizeApp();
    wizlet::TVLocProject* ActiveProject() const;

    // The recording stand-ins: the arguments of their last run, one per line ("" before one).
    std::string EditorFolder() const { return dir_.Path("editor"); }
    std::string ToolFolder() const { return dir_.Path("tool"); }
    std::vector<std::string> EditorArgs() const; // waits for the editor's record
    std::vector<std::string> ToolRuns() const;   // every run's arguments, runs split by "--"
    // Writes a stand-in program that records its arguments and exits with ExitCode.
    static void WriteRecorder(const std::string& program, const std::string& record,
                              int ExitCode = 0);

    // The dialogs ScriptStartDialog installs: start answers OK for English (United States);
    // settings and extraction answer as set, keeping the unit files they were offered.
    class TScriptedDialogs : public wizlet::IWizardDialogs {
      public:
        bool SettingsOk = false;
        vcl::TModalResult ExtractResult = vcl::mrCancel;
        std::vector<UnicodeString> OfferedUnits;
        bool ShowLocStart(wizlet::TLocStartValues& Values) override;
        bool ShowPrjSettings(const UnicodeString&, wizlet::TLocPrjSettingsValues&) override {
            return SettingsOk;
        }
        vcl::TModalResult ShowExtractHardcoded(wizlet::TVLocProject&, const rtl::TStrings& Units,
                                               wizlet::TExtractValues&) override {
            for (int i = 0; i < Units.Count(); ++i)
                OfferedUnits.push_back(Units.Strings(i));
            return ExtractResult;
        }
    };
    TScriptedDialogs& Dialogs() { return dialogs_; }

  private:
    TScriptedDialogs dialogs_;
    testsupport::TTempDir dir_;
    std::string project_;
    ota::TOTAHost host_;
};

} // namespace wizlettest

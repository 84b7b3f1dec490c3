#pragma once
// Applying libraries of ready translations to the open project: the translator ticks the
// libraries, each is copied into every translation column of the project, and the log of the
// run is shown when any library could not be applied.
#include <cstdint>
#include <memory>

#include "editor/core/LEProject.h"
#include "platform/rtl/Classes.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* SApplyingLibraries = u"Applying Libraries...";
inline constexpr const char16_t* SApplyingLibToLang = u"Applying %s to %s language...";
inline constexpr const char16_t* SLogBegin = u"begin";
inline constexpr const char16_t* SLogEnd = u"end";
inline constexpr const char16_t* SLibApplied = u"Ok";
inline constexpr const char16_t* SLibLangFileMissing = u"Language file doesn't exist";
inline constexpr const char16_t* SLibLangFileInvalid = u"Invalid language file";
inline constexpr const char16_t* ApplyLibHelpTopic = u"ApplyLib";

// What applying one library to one language gave.
inline constexpr int LibApplied = 0;
inline constexpr int LibLangFileMissing = 1;
inline constexpr int LibLangFileInvalid = 2;

// The library's language file for Locale beside its native file: the native name with its
// language extension and ".lng" replaced by the locale's abbreviation, else by that of the
// locale's primary language. Empty when neither file exists.
UnicodeString LibLanguageFile(const UnicodeString& NativeFile, uint32_t Locale);

// Copies the library's translations for column LangIndex (locale Locale) into the project's
// matching items; Changed is set when any item was written. Returns one of the Lib* results.
int ApplyLibrary(TLEProject& Project, const UnicodeString& NativeFile, int LangIndex,
                 uint32_t Locale, bool& Changed);

// Applies every library (names and native files index by index) to every translation column
// of the project, writing the run into Log and marking each changed language file modified.
// True when every library applied without error.
bool ApplyLibraries(TLEProject& Project, const rtl::TStrings& LibNames,
                    const rtl::TStrings& NativeFiles, rtl::TStrings& Log);

class TdlgApplyLib : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgApplyLib)
  public:
    explicit TdlgApplyLib(vcl::TComponent* Owner);
    ~TdlgApplyLib() override;
    void AfterConstruction() override;

    // The dialog made from its form file.
    static TdlgApplyLib* Create(vcl::TComponent* Owner);

    // Lets the translator choose libraries and applies them to AProject; the log is shown
    // when any failed. False when no library is installed or the choice is cancelled, so
    // nothing was applied; after an apply the caller refreshes its view.
    bool Execute(TLEProject& AProject);

    void btnHelpClick(rtl::TObject* Sender);

    vcl::TMemo* mmLog = nullptr;

  private:
    std::unique_ptr<rtl::TStringList> FFolders;
    std::unique_ptr<rtl::TStringList> FLibNames;
    std::unique_ptr<rtl::TStringList> FNativeFiles;
    TLEProject* FProject = nullptr;
};

// The "Apply Libraries" command: the dialog made, run on Project and freed.
bool ApplyLibrariesTo(TLEProject& Project);

} // namespace lexibench

#pragma once
// The editor's command line: the parse into the start-up variables of Global, the sibling file
// names derived from the project file, the creation of empty language files, and the batch run
// that the batch switches ask for (no window, no application object, texts on the console).
#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/Types.h"

namespace lexibench {

using rtl::UnicodeString;

// Exit codes of a batch run.
inline constexpr int BatchExitOk = 0;
inline constexpr int BatchExitError = 1;  // an action raised; the later ones did not run
inline constexpr int BatchExitReport = 2; // an action reported failures; the later ones ran

inline constexpr const char16_t* SCreatingLangFile = u"Creating %s......";
inline constexpr const char16_t* SBatchActionFailed = u"%s did not complete";

// Resets every start-up variable (and EditorOptions.GoogleKey) to its initial state.
void ResetStartupVariables();

// Reads Params (the program's parameters without the program itself) into the start-up
// variables, each parameter tested against the switches and options in their fixed order;
// then derives CmdPEFile for the synchronisation and DLL switches when "-pefile:" was not given.
void ParseCommandLine(const std::vector<UnicodeString>& Params);

// The one rule for names beside a project file: drop the last extension of FileName and replace
// the one before it by NewExt (a name with no further extension gets NewExt appended).
// Project1.ntv.lng with ".exe" gives Project1.exe; My.App.ntv.lng with ".deu.lng" gives
// My.App.deu.lng.
UnicodeString SiblingFileName(std::u16string_view FileName, std::u16string_view NewExt);

// Creates one empty language file per abbreviation of the comma-text list Langs beside the
// native file NativeFileName (an existing file of that name is replaced).
void CreateLangFiles(const UnicodeString& NativeFileName, const UnicodeString& Langs);

// Whether the start-up variables ask for a batch run.
bool IsBatchRun();

// The actions a batch run calls; the program fills them with the editor core's routines, tests
// may put their own. Sync returns the report text (empty when every step went well); the others
// answer whether they completed.
struct TBatchActions {
    std::function<void(const UnicodeString& NativeFile, const UnicodeString& Langs)> CreateLangs;
    std::function<UnicodeString(const UnicodeString& PEFile, const UnicodeString& NativeFile,
                                bool SyncLF, bool SyncDll)>
        Sync;
    std::function<void(const UnicodeString& PEFile, const UnicodeString& LangFile)> MakeDLL;
    std::function<bool()> Export;
    std::function<bool()> Import;
    std::function<bool()> Translate;
};

// The editor core's routines.
TBatchActions DefaultBatchActions();

// Runs the batch actions in their fixed order. A report of the synchronisation goes to
// standard error and makes the exit code BatchExitReport, as does an action that answers it did
// not complete; the run goes on. An exception prints its message on standard error, ends the
// run and gives BatchExitError.
int RunBatch(const TBatchActions& Actions);

} // namespace lexibench

#pragma once
// Helpers of the wizard that the project model shares: the legacy project options of a
// project's ".dof" file, the default exclusion rules, environment references in paths and the
// quoting of search-path lists.
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Controls.h"

namespace wizlet {

using rtl::UnicodeString;

// The project options that the IDE keeps for a project; only OutputDir is consulted.
struct TVProjectOptions {
    UnicodeString OutputDir;
    UnicodeString DCUDir;
    UnicodeString PrjSearchPath;
    UnicodeString Defines;
    UnicodeString ImageBase;
    UnicodeString CompilerOptions;
    bool UsePackages = false;
    UnicodeString Packages;
};

// Lists joined by FixPathList switch from ";" to line breaks beyond this length.
inline constexpr size_t MaxPathListLine = 1000;
// How many rounds of "$(NAME)" expansion a value may take; a variable that names itself
// would otherwise expand for ever.
inline constexpr int MaxEnvExpansionRounds = 32;

// Clears the list and adds the rules a new project starts with.
void LoadDefaultExcludeRules(rtl::TStrings& Rules);

// The wizard's install folder (Help lives in its "Help" folder).
extern UnicodeString IdiomatixRootDir;
// Where the wizard keeps its window positions under HKEY_CURRENT_USER, a key per window.
inline constexpr const char16_t* LangWizardRegKey = u"Software\\Vadro\\Idiomatix\\LangWizard";
inline constexpr const char16_t* ControlPosValue = u"Position";
// Places the control as stored for Section ("left,top,width,height"); a missing or malformed
// value leaves it where it is.
void LoadControlPosReg(vcl::TControl& Control, const UnicodeString& Section);
void SaveControlPosReg(const vcl::TControl& Control, const UnicodeString& Section);
// The text before the first "," (taken off S with the comma), or all of S.
UnicodeString NextItem(UnicodeString& S);
// Reads the options of ProjectFile's ".dof" (a missing file gives the defaults).
void LoadProjectOptions(const UnicodeString& ProjectFile, TVProjectOptions& Options);
// Replaces every "$(NAME)" by the environment variable NAME (empty when unset); an unclosed
// "$(" ends the expansion.
UnicodeString ProcessEnvironmentVariables(const UnicodeString& S);
// The ";"-separated items of S, each double-quoted, joined by ";" (by CR LF once the text
// grows beyond MaxPathListLine characters).
UnicodeString FixPathList(const UnicodeString& S);

// The names (without folder) of the files of Folder that match the wildcard Template ignoring
// case, in name order; Folders lists sub-folders instead ("." and ".." never).
std::vector<UnicodeString> FindFiles(const UnicodeString& Folder, const UnicodeString& Template,
                                     bool Folders = false);

// The wizard finds files as the platform does, without case (see rtl::ExistingFileName).
using rtl::ExistingFileName;

// ---- Install folders, programs and messages of the wizard.

class TVLocProject;

inline constexpr const char16_t* IdiomatixRegBaseKey = u"Software\\Vadro\\Idiomatix";
inline constexpr const char16_t* LexibenchRegKey = u"Software\\Vadro\\Lexibench";
inline constexpr const char16_t* RootDirValue = u"RootDir";
// Where the user's yes to a project's own Resweep is kept (HKEY_CURRENT_USER), one value per
// program path.
inline constexpr const char16_t* TrustedResweepKey = u"Software\\Vadro\\Idiomatix\\TrustedResweep";
inline constexpr const char16_t* LexibenchProgram = u"lexibench.exe";
inline constexpr const char16_t* ResweepProgram = u"utils\\resweep\\resweep.exe";
inline constexpr const char16_t* SErrorCaption = u"Idiomatix Error";
inline constexpr const char16_t* SCantRunLexibench = u"Cant run Lexibench at path: ";
inline constexpr const char16_t* SCannotFindResweep = u"Cannot find Resweep at ";
inline constexpr const char16_t* SForeignResweep =
    u"The project's settings ask to run Resweep from\r\n\"%s\"\r\nwhich is not the "
    u"installed tool. Run this program?";
inline constexpr const char16_t* SResweepFailed = u"Resweep ended with exit code %d";
// How long a waiting RunProgram sleeps between looks at the program.
inline constexpr int RunProgramPollMs = 100;

// The editor's install folder (with a trailing delimiter once read); the tool's is
// IdiomatixRootDir.
extern UnicodeString LXRootDir;

// Reads both folders from the registry (HKEY_LOCAL_MACHINE, else HKEY_CURRENT_USER). A key
// without the value gives IDEDir; a missing key leaves the folder as it was.
void LoadIdiomatixOptions(const UnicodeString& IDEDir);
// The program of that name as it is on disk (found without case, ".exe" optional); "" when
// there is none.
UnicodeString FindProgram(const UnicodeString& FileName);
// Starts FileName with the argument vector Args (no shell, no joined command line) in Dir.
// With Wait the IDE's messages are processed until the program ends, and ExitCode gets its
// exit code. False when it could not be started.
bool RunProgram(const UnicodeString& FileName, const std::vector<UnicodeString>& Args,
                const UnicodeString& Dir, bool Wait, int* ExitCode = nullptr);
// An error box titled SErrorCaption.
void ShowError(const UnicodeString& Msg);
// The blank-separated words of Extra.
std::vector<UnicodeString> ExtraWords(const UnicodeString& Extra);
// Starts the editor on the project's native file and executable, with Extra's words after
// them; does not wait. False (after ShowError) when the editor is not installed.
bool RunLexibench(const TVLocProject& Project, const UnicodeString& Extra);
// The program RunResweep runs: the project's ResweepPath, else the installed tool.
UnicodeString ResweepPathOf(const TVLocProject& Project);
// Whether the program may run: the installed tool always; another one once the user said yes
// (asked here, default No; the yes is kept in the user's registry).
bool ResweepAllowed(const UnicodeString& Program);
// Runs the tool on the project with Extra's words and waits for it. False when it is missing
// or refused, or ended with a non-zero exit code (each shown with ShowError but the refusal).
bool RunResweep(const TVLocProject& Project, const UnicodeString& Extra);

} // namespace wizlet

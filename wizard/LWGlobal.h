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

} // namespace wizlet

#pragma once
// The main window's registry values: the options under the editor key (read at start, written
// by the options command), the two service keys sealed for the current user, the repository
// path with its older name and default, and the recent-project list under "Reopen".
#include <vector>

#include "editor/core/Global.h"
#include "platform/win/Registry.h"

namespace lexibench {

// The window's own values beside the options record.
struct TMainWindowSettings {
    TColor ActiveRowColor = TColor(0xFF000018u); // the system colour of tooltip backgrounds
    bool NativeValueFormVisible = false;
};

// Names of the values under the editor key.
namespace regval {
inline constexpr const char16_t* AutoTransl = u"AutoTransl";
inline constexpr const char16_t* UseReplaceTb = u"UseReplaceTb";
inline constexpr const char16_t* CellEditDialog = u"CellEditDialog";
inline constexpr const char16_t* ShowUntranslatable = u"ShowUntranslatable";
inline constexpr const char16_t* MoveCursorDown = u"MoveCursorDown";
inline constexpr const char16_t* RefreshOnClose = u"RefreshOnClose";
inline constexpr const char16_t* RightToLeft4ME = u"RightToLeft4ME";
inline constexpr const char16_t* WarnFormatMismatch = u"WarnFormatMismatch";
inline constexpr const char16_t* GoogleAPIKey = u"GoogleAPIKey";
inline constexpr const char16_t* DeeplAPIKey = u"DeeplAPIKey";
inline constexpr const char16_t* DeeplPro = u"DeeplPro";
inline constexpr const char16_t* RepTranslateAll = u"RepTranslateAll";
inline constexpr const char16_t* RepAutoTranslate = u"RepAutoTranslate";
inline constexpr const char16_t* RepAutoRefreshByCell = u"RepAutoRefreshByCell";
inline constexpr const char16_t* RepRefreshExisting = u"RepRefreshExisting";
inline constexpr const char16_t* RepAskTranslating = u"RepAskTranslating";
inline constexpr const char16_t* RepAddTheSame = u"RepAddTheSame";
inline constexpr const char16_t* RepSmart = u"RepSmart";
inline constexpr const char16_t* RepIndicateInGrid = u"RepIndicateInGrid";
inline constexpr const char16_t* ActiveRowColor = u"ActiveRowColor";
inline constexpr const char16_t* UntranslatableColor = u"UntranslatableColor";
inline constexpr const char16_t* VerifiedColor = u"VerifiedColor";
inline constexpr const char16_t* HiddenColor = u"HiddenColor";
inline constexpr const char16_t* FullNameCompare = u"FullNameCompare";
inline constexpr const char16_t* NativeValueForm = u"NativeValueForm";
inline constexpr const char16_t* WorkDir = u"WorkDir";
inline constexpr const char16_t* RepositoryPath = u"RepositoryPath";
inline constexpr const char16_t* Repository = u"Repository";
inline constexpr const char16_t* RootDir = u"RootDir";
} // namespace regval

inline constexpr const char16_t* SReopenKey = u"Reopen";
inline constexpr const char16_t* SMainFormKey = u"MainForm";
inline constexpr const char16_t* SGridFontKey = u"GridFont";
// The default repository, below the user's documents folder.
inline constexpr const char16_t* SDefaultRepository = u"VadroIdiomatix/Repository/default.lr";
// The help file, below the product's install folder.
inline constexpr const char16_t* SHelpFile = u"Help/lexibench.chm";

// Reads every option of the open editor key into Options and Window; a missing or unreadable
// value gives its default. The Google key is kept as it is when the command line gave one.
void ReadEditorSettings(win::TRegistry& Registry, TEditorOptions& Options,
                        TMainWindowSettings& Window);
// Writes every option the options command stores. The Google key is written only when
// WriteGoogleKey (the user changed it); both service keys are stored sealed.
void WriteEditorSettings(win::TRegistry& Registry, const TEditorOptions& Options,
                         const TMainWindowSettings& Window, bool WriteGoogleKey);

// A service key: sealed for the current user (a binary value), or plain text as older versions
// kept it. A sealed value that does not open gives the empty key.
UnicodeString ReadProtectedString(win::TRegistry& Registry, std::u16string_view Name);
void WriteProtectedString(win::TRegistry& Registry, std::u16string_view Name,
                          const UnicodeString& Value);

// The repository file: "-repository:" when given, else "RepositoryPath", else the older
// "Repository", else the default in the user's documents folder.
UnicodeString RepositoryPathFromSettings(win::TRegistry& Registry);
// What OpenRepository leaves in the editor key: the older name gone, the new one set.
void RememberRepositoryPath(const UnicodeString& FileName);

// ---- The recent projects.

struct TReopenEntry {
    UnicodeString File;
    bool Library = false;
    int Number = 0; // the subkey's number
};

// The entries under "Reopen" in the order of their subkey names sorted as text, every "/" of
// a name turned into "\\"; empty names and OpenProject (compared without case, either
// delimiter) are left out.
std::vector<TReopenEntry> ReadReopenList(const UnicodeString& OpenProject);
// Makes NativeFile entry "1" and keeps at most five others, most recent first.
void SaveReopenList(const UnicodeString& NativeFile, bool IsLibrary);

} // namespace lexibench

#pragma once
// The editor's program-wide state and the small routines that several parts of the editor
// share: the options record, the start-up variables that the program body fills from the
// command line, the registry keys and folders, the version information of an executable,
// the editor's hint window, fonts in the registry, the installed libraries of translations
// ("lib.ini"), long file names, the translatable core of a text, format-specifier signatures, text
// files whose encoding comes from their byte-order mark, and the user's documents folder. Main
// thread only.
//
// "lib.ini" (one per library folder), section "Common":
//   "Name"       display name of the library      (default: the folder's own name)
//   "NativeExt"  extension of the native file, with or without "."   (default: "EN")
//   "FileName"   stem of the native language file (default: the folder's own name)
// The native file is the folder joined with FileName + "." + NativeExt + ".lng".
#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/win/Module.h"
#include "platform/win/Registry.h"
#include "vprocs/VUtils.h"

namespace lexibench {

using rtl::UnicodeString;

class EGlobalError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* SNoMyDocuments = u"Could not find MyDocuments folder location.";

// ---- Options

// What a repository refresh does with a phrase that already has a translation.
enum TRepRefreshExisting : uint8_t { reAppend = 0, reSkip = 1, reAsk = 2 };

// A colour as the platform stores it: 0x00BBGGRR.
using TColor = int32_t;

// The editor's options; the main window fills them from the registry and its options dialog.
struct TEditorOptions {
    bool MakeAutoTranslation = true;
    bool UseReplaceToolbar = false;
    bool MultilineEditDialog = true;
    TColor HiddenColor = 16706522;         // RGB 218, 235, 254
    TColor UntranslatableColor = 14737632; // RGB 224, 224, 224
    TColor VerifiedColor = 15654272;       // RGB 128, 221, 238
    bool ShowUntranslatable = true;
    bool MoveCursorDown = false;
    bool RefreshOnClose = true;
    bool RightToLeft4ME = true;
    bool WarnFormatMismatch = true;
    bool RepTranslateAll = false;
    bool RepAutoTranslate = false;
    bool RepAutoRefreshByCell = false;
    TRepRefreshExisting RepRefreshExisting = reAsk;
    bool RepAskTranslating = true;
    bool RepAddTheSame = false;
    bool RepIndicateInGrid = true;
    bool RepSmart = true;
    bool ExpUntranslatable = true;
    bool FullNameCompare = true;
    UnicodeString GoogleKey;
    UnicodeString DeeplKey;
    bool DeeplPro = false;
};

extern TEditorOptions EditorOptions;

// ---- Start-up variables, set by the program body from the command line before anything
// else runs ("-gkey:" goes straight into EditorOptions.GoogleKey). File names are expanded by
// ExpandLongFileName.

extern bool CmdNoParams;
extern UnicodeString CmdProjectFile;
extern UnicodeString CmdPEFile;
extern bool CmdLast;
extern bool CmdSyncAll;
extern bool CmdSyncDLLs;
extern bool CmdSyncLangFiles;
extern bool CmdLibrary;
extern bool CmdMakeDLL;
extern bool CmdDelAtom;
extern bool CmdDebug;
extern bool CmdFromIDE;
extern bool CmdNewLang;
extern UnicodeString CmdDLLDir;
extern bool CmdExport;
extern UnicodeString CmdExportLangs;
extern bool CmdXML;
extern UnicodeString CmdOutDir;
extern bool CmdImport;
extern UnicodeString CmdImportLangs;
extern UnicodeString CmdInDir;
extern UnicodeString CmdCreateLangs;
extern UnicodeString CmdConfigFile;
extern bool CmdTranslate;
extern UnicodeString CmdTranslateLangs;
extern UnicodeString CmdRepository;
extern bool CmdOpen;
extern UnicodeString CmdOpenItem;
extern UnicodeString CmdUILang;

// ---- Keys and folders

// Under HKEY_CURRENT_USER for settings, under HKEY_LOCAL_MACHINE for the install folder
// ("RootDir") and the library list ("LibraryPath", the older subkey "Libraries").
extern UnicodeString EditorRegKey;
// Its HKEY_LOCAL_MACHINE value "RootDir" names the product's install folder.
extern UnicodeString ProductRegKey;
// The folder of the editor's executable, with a trailing delimiter.
extern UnicodeString AppDir;
// The working folder; the main window sets it from the registry.
extern UnicodeString WorkDir;

// ---- Version information

// The version texts of an executable, from the string table that the first entry of its
// translation table names.
class TVersionInfo : public rtl::TObject {
  public:
    // From a PE file; the defaults when it cannot be read or has no version resource.
    explicit TVersionInfo(const UnicodeString& FileName);
    // From a loaded module (the program's own resource image included).
    explicit TVersionInfo(win::HMODULE Module);

    UnicodeString FileVersion = u"0";
    UnicodeString LegalCopyright = DefaultLegalCopyright;

    static constexpr const char16_t* DefaultLegalCopyright = u"Copyright \u00A9 Vadro";

  private:
    void ReadFrom(const rtl::TBytes& VersionResource);
};

// The editor's own version information, read from the program's resource image the first time
// it is asked for (the program registers its resources before that).
const TVersionInfo& AppVersionInfo();

// ---- Small routines

// List + Delimiter + Item, or Item alone when List is empty.
UnicodeString AppendWithDelimiter(const UnicodeString& List, const UnicodeString& Item,
                                  const UnicodeString& Delimiter);

// What the font routines need of a font; the screen layer's font implements it.
class TRegistryFont {
  public:
    virtual ~TRegistryFont() = default;
    virtual UnicodeString Name() const = 0;
    virtual void SetName(const UnicodeString& Value) = 0;
    virtual int Size() const = 0;
    virtual void SetSize(int Value) = 0;
    virtual int Charset() const = 0;
    virtual void SetCharset(int Value) = 0;
    virtual vprocs::TFontStyles Style() const = 0;
    virtual void SetStyle(vprocs::TFontStyles Value) = 0;
};

// Reads "Name", "Size", "Charset" and "Style" of HKEY_CURRENT_USER\Key into Font; the key is
// not created, and each value that is missing or unreadable is skipped on its own.
void LoadFontFromRegistry(const UnicodeString& Key, TRegistryFont& Font);
// Writes the four values, creating the key; the first failing write ends it silently.
void SaveFontToRegistry(const UnicodeString& Key, const TRegistryFont& Font);

// The string value Name of the open key; Default when it is missing or not a string.
UnicodeString ReadRegStringDef(win::TRegistry& Registry, std::u16string_view Name,
                               const UnicodeString& Default);

// ---- Libraries of translations

// The ";"-separated library folder list: "LibraryPath" of HKEY_CURRENT_USER, else that of
// HKEY_LOCAL_MACHINE merged with the older subkey "Libraries" (which is then replaced by the
// merged value; a refused write raises the registry's error and keeps the subkey).
UnicodeString GetLibraryPath();
// Every sub-folder of every folder of the list is one library: Folders receives its folder
// name, LibNames its display name and NativeFiles (when given) its native language file, index
// by index. Folders and LibNames are emptied first; NativeFiles only receives additions.
void GetLibraries(rtl::TStrings& Folders, rtl::TStrings& LibNames, rtl::TStrings* NativeFiles);
// The native language file of a library folder; empty when there is none. A language file
// that cannot be read raises the language-file error.
UnicodeString GetLibNativeFile(const UnicodeString& LibDir);

// ---- File names

// FileName with every component in the form found on disk (names compared without case,
// "\" or "/" accepted), made absolute. A component that is not found, a path that begins
// with a single "\" and a path longer than MaxPath keep the path as it was (made absolute).
inline constexpr int MaxPath = 260;
UnicodeString ExpandLongFileName(const UnicodeString& FileName);

// The user's documents folder with a trailing delimiter; EGlobalError (SNoMyDocuments) when
// there is none.
UnicodeString GetMyDocumentsFolder();

// ---- The translatable core of a text and format signatures.

// The one-character tokens that may surround a translatable core, in the order they are tried.
inline constexpr int TokenCount = 23;
using TTokenTable = std::array<UnicodeString, TokenCount>;
const TTokenTable& Tokens();

// The 1-based bounds of Text without the punctuation, blanks, digits and format specifiers at
// its two ends. Tokens never shorten the core below two characters; a format specifier can
// empty it (Last below First).
void GetTranslatableBounds(std::u16string_view Text, int& First, int& Last);
// The characters First to Last of GetTranslatableBounds; empty when Last is below First.
UnicodeString ExtractTranslatablePart(std::u16string_view Text);
// Equal for two texts exactly when they use the same format specifiers (flags, widths and
// precisions included) in the same order.
UnicodeString GetFormatSignature(std::u16string_view Text);

// ---- Text files.

// The codes of the encodings a text file is read in; the export's "Save as" choices use them.
inline constexpr int EncodingAnsi = 0;
inline constexpr int EncodingUnicode = 1;
inline constexpr int EncodingUtf8 = 2;

// Loads a text file into List by its byte-order mark: FF FE is UTF-16 (little-endian, every
// character 0 read as a blank), EF BB BF is UTF-8, anything else is ANSI text in CodePage
// (0: the system's). Encoding receives the code. False only when the file does not exist;
// read errors of an existing file are raised.
bool LoadTextFileDetectEncoding(const UnicodeString& FileName, rtl::TStrings& List, int CodePage,
                                int& Encoding);

// ---- Hints

// The editor's hint window: takes a copy of HintFont when one is set and becomes the
// ActiveHintWindow. The main window installs it as the application's hint window class.
class TLXHintWindow : public vcl::THintWindow {
    VCL_DECLARE_CLASS(TLXHintWindow)
  public:
    explicit TLXHintWindow(vcl::TComponent* AOwner);
    // A freed window is no longer the active one.
    ~TLXHintWindow() override;
};

// The font the next hint window takes; not owned. The main window's hint handler sets it.
extern vcl::TFont* HintFont;
// The hint window made last; null once it is freed.
extern TLXHintWindow* ActiveHintWindow;

} // namespace lexibench

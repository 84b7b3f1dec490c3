#pragma once
// Import of translated values into one language column: the options, the messages, the rule
// by which every reader writes a value, and the batch import that the command line starts.
// The readers are TextImport, XmlImport, LangFileImport and TmxImport. Main thread only.
#include "editor/core/ExportDlg.h"
#include "editor/core/LEProject.h"
#include "platform/rtl/Exception.h"

namespace lexibench {

class EImportError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* SImportWrongFormat =
    u"An error occured during importing. The file probably has wrong format.";
inline constexpr const char16_t* SImportTerminated = u"Import has been terminated by user";
inline constexpr const char16_t* SImporting = u"Importing";
inline constexpr const char16_t* SImportingProperties = u"Importing properties...";
inline constexpr const char16_t* SImportingConstants = u"Importing constants...";
inline constexpr const char16_t* SImportingExternal = u"Importing external items...";
inline constexpr const char16_t* SImportingLanguageFiles = u"Importing language files...";
inline constexpr const char16_t* SPreprocessingFile = u"Preprocessing file...";
inline constexpr const char16_t* SImportTextCaption = u"Import from text";
inline constexpr const char16_t* SImportXmlCaption = u"Import from XML";
inline constexpr const char16_t* SImportLangFileCaption = u"Import from laguage file";
inline constexpr const char16_t* SImportTmxCaption = u"Import from Sisulizer's TMX";
inline constexpr const char16_t* SImportTextFilter = u"Text files (*.txt)|*.txt";
inline constexpr const char16_t* SImportXmlFilter = u"XML files (*.xml)|*.xml";
inline constexpr const char16_t* SImportLangFileFilter = u"Language files (*.lng)|*.lng";
inline constexpr const char16_t* SImportTmxFilter = u"TMX files (*.tmx)|*.tmx";
inline constexpr const char16_t* SImportAllFilesFilter = u"All files (*.*)|*.*";
inline constexpr const char16_t* SImportConfirm =
    u"You are about to import the file\r\n\r\n\"%s\"\r\n\r\ninto language  \"%s\"\r\n\r\n"
    u"Continue?";

inline constexpr const char16_t* ImportSection = u"Import";

// How entries of a file are matched to the project's items.
inline constexpr int SyncByIDs = 0;
inline constexpr int SyncByNames = 1;

struct TImportOptions {
    // Values already translated in the target column may be overwritten.
    bool ChangeTranslated = true;
    int SyncBy = SyncByIDs;
};

using TImportNameLists = TExportNameLists;

// Reads section "Import" of an INI file; a failure while reading keeps what was read so far.
void ReadImportOptions(const UnicodeString& ConfigFile, TImportOptions& Options);

// The rule every reader writes a value by: nothing for an untranslatable item, nor for a
// translated value when ChangeTranslated is off, nor when the text is already there. Otherwise
// the value takes the text, the time and Version (the item's native version when Version is
// negative), and the column's language file is marked modified; a native value also raises
// its version by one. True when the value was written.
bool WriteImportedValue(idiomatix::TLangFileProject& Project, TLocItem& Item, int LangIndex,
                        const UnicodeString& Text, bool ChangeTranslated, int Version = -1);

// A new external item for a native-column import: its ID follows the highest external ID of
// the native file and of the project; its translation columns count as untranslated.
TLocExtItem* CreateImportedExtItem(idiomatix::TLangFileProject& Project,
                                   const UnicodeString& GroupName, const UnicodeString& ItemName);
// The flat external list again, after a native-column import created items.
void RebuildExtItemsList(TLEProject& Project);

// The batch import: into every language file of CmdProjectFile (or those CmdImportLangs names)
// that has an input file in CmdInDir, from XML when CmdXML, else from text; changed language
// files are saved. Errors are shown through the question interface and on standard error; the
// result tells whether every file was imported.
bool ImportLanguageFiles();

} // namespace lexibench

#pragma once
// Export of one language column into a file that translators or other tools work on: the
// options both front ends share, the messages, and the batch export that the command line
// starts. The writers themselves are TextExport and XmlExport. Main thread only.
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* SExportTextCaption = u"Export to text";
inline constexpr const char16_t* SExportXmlCaption = u"Export to XML";
inline constexpr const char16_t* SExportTextFilter = u"Text files (*.txt)|*.txt";
inline constexpr const char16_t* SExportXmlFilter = u"XML files (*.xml)|*.xml";
inline constexpr const char16_t* SExportingProperties = u"Exporting properties...";
inline constexpr const char16_t* SExportingConstants = u"Exporting constants...";
inline constexpr const char16_t* SExportingExternal = u"Exporting external items...";
inline constexpr const char16_t* SExportingLanguageFiles = u"Exporting language files...";
inline constexpr const char16_t* SExportTerminated = u"Export has been terminated by user";
inline constexpr const char16_t* SExportFileExists = u"File \"%s\" already exists. Overwrite?";
inline constexpr const char16_t* SCanNotDeleteFile = u"Can not delete file \"%s\"";
// Shown after an ANSI export in which some values held characters the code page lacks.
inline constexpr const char16_t* SExportLostCharacters =
    u"%d value(s) held characters that the ANSI code page of the language lacks; they were "
    u"written as the conversion gives them.";

// The batch configuration section and its keys.
inline constexpr const char16_t* ExportSection = u"Export";

// The export options; the defaults are the batch defaults.
struct TExportOptions {
    // "Comma" (any letter case) separates the lines of a value by a comma, anything else by
    // a tab; the name is written into the file as given.
    UnicodeString Delimiter = u"Comma";
    bool IncludeID = true;
    bool IncludeStringID = false;
    bool IncludeNames = true;
    bool Translated = true;
    bool Untranslated = true;
    bool Untranslatable = false;
    // EncodingAnsi, EncodingUnicode or EncodingUtf8 (Global.h).
    int Encoding = 2;
};

// Only items of the forms, units and groups named (compared ignoring case); a null list
// restricts nothing.
struct TExportNameLists {
    const rtl::TStrings* Forms = nullptr;
    const rtl::TStrings* Units = nullptr;
    const rtl::TStrings* Groups = nullptr;
};

// Reads the options of section "Export" of an INI file; a failure while reading keeps what
// was read so far.
void ReadExportOptions(const UnicodeString& ConfigFile, TExportOptions& Options);

// The language files a batch works on: with Langs empty or "ALL" (any case) every file beside
// the project file named like it with its last two extensions replaced by ".*.lng" (sorted);
// otherwise, for each comma-separated abbreviation, that name with ".<abbreviation>.lng" when
// the file exists.
std::vector<UnicodeString> BatchLanguageFiles(const UnicodeString& ProjectFile,
                                              const UnicodeString& Langs);

// The batch export: every language file of CmdProjectFile (or those CmdExportLangs names)
// into CmdOutDir, as XML when CmdXML. Errors are shown through the question interface and on
// standard error; the result tells whether every file was exported.
bool ExportLanguageFiles();

} // namespace lexibench

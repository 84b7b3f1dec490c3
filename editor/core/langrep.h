#pragma once
// The translation repository: a table with one record per phrase and one wide-memo field per
// locale (named by the locale identifier in decimal), with the word operations of the editor.
#include <cstdint>
#include <vector>

#include "editor/core/LEProject.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"
#include "vprocs/vbase.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char* kWordIDField = "WordID";
inline constexpr int kRepositoryMemoBlockSize = 40;
inline constexpr int kRepositoryDBVersion = 1;

class TVLangRepository : public vprocs::TVTable {
  public:
    // A closed table on that file, with the memory index on.
    explicit TVLangRepository(const UnicodeString& LRFileName);

    // Creates the files with the single field "WordID".
    void CreateRepository();
    // Adds a field for every identifier (other than 0) that has none; restructures when any
    // was added.
    void AddLocales(const std::vector<uint32_t>& Locales);
    // Removes the fields of those identifiers with their texts.
    void DeleteLocales(const std::vector<uint32_t>& Locales);

    // The current record's text of a locale; raises the table's error when it has no field.
    UnicodeString GetWord(int LocID) const;
    void SetWord(int LocID, const UnicodeString& Value);

    bool LocateByWord(uint32_t LocId, const UnicodeString& WordValue,
                      vprocs::TVLocateOptions Options);
    // The translation into WordLocale of the first record holding NativeWord.
    bool ExtractWord(uint32_t NativeLocale, const UnicodeString& NativeWord, uint32_t WordLocale,
                     UnicodeString& WordValue, vprocs::TVLocateOptions Options);
    // Every translation into ReqLocId of the records holding OrigValue, in lookup order. The
    // result is the slot of a matching record without a ReqLocId text (the one nearest the
    // end of the lookup list), or 0.
    int GetPairsByWord(uint32_t OrigLocId, uint32_t ReqLocId, const UnicodeString& OrigValue,
                       vprocs::TVLocateOptions Options, rtl::TStrings& ReqValues);
    // Records a phrase pair unless it is there already; fills a matching record that lacks the
    // second text before adding a new one.
    void AddEditWord(uint32_t Locale1, uint32_t Locale2, const UnicodeString& Word1Value,
                     const UnicodeString& Word2Value, vprocs::TVLocateOptions Options);
    // Imports fields 0 and 2 of every line of a comma- or tab-separated glossary. False when
    // the file is missing or the progress handler stopped the import.
    bool ImportMSGlossary(const UnicodeString& FileName, uint16_t Locale1, uint16_t Locale2,
                          vprocs::TVLocateOptions Options);
    // Removes records with fewer than two texts and later records whose texts all equal an
    // earlier one's. False when the progress handler stopped it.
    bool Pack();

  private:
    std::vector<UnicodeString> LocaleTexts() const;
    int NonEmptyLocaleTexts() const;
    void DeleteDuplicatesOfCurrent();
};

// ---- Batch translation of language files from the repository

inline constexpr const char16_t* SCreatingIndex = u"Creating index...";
inline constexpr const char16_t* STranslatingLanguageFiles = u"Translating language files...";
inline constexpr const char16_t* STranslationTerminated =
    u"Translation has been terminated by user";
inline constexpr const char16_t* TranslateSection = u"Translate";
// The repository below the user's documents folder when the registry names none.
inline constexpr const char16_t* DefaultRepositorySubPath = u"VadroIdiomatix/Repository/default.lr";

struct TTranslateOptions {
    // Off: values already translated are left alone.
    bool TranslateAll = true;
    // On: a text not found as it stands is looked for by its translatable core.
    bool Smart = true;
};

// Reads section "Translate" of an INI file; errors leave the defaults.
void ReadTranslateOptions(const UnicodeString& ConfigFile, TTranslateOptions& Options);

// The repository the main window opens: "RepositoryPath" of the editor key under
// HKEY_CURRENT_USER, else its older "Repository", else the default in the documents folder.
UnicodeString RegistryRepositoryFile();

// The language files the batch translates for a native file: with Langs empty or "ALL" every
// "<base>.*.lng" beside it, else "<base>.<abbreviation>.lng" for each comma-separated
// abbreviation that exists; never the native file nor a ".ntv.lng" file. The base is the
// native name without its last two extensions.
std::vector<UnicodeString> TranslationFiles(const UnicodeString& NativeFile,
                                            const UnicodeString& Langs);

// Looks up translations of one language column in an open repository. NativeLocale falls
// back to its primary language (with or without the default sublanguage) when the repository
// has no field for it, and keeps that choice for the following items.
class TRepositoryTranslator {
  public:
    TRepositoryTranslator(TVLangRepository& Repository, uint32_t NativeLocale,
                          uint32_t TargetLocale, bool Smart);

    // The translation of NativeText; Current is the column's text now, kept when the
    // repository holds it among the translations. Empty when nothing is found.
    UnicodeString Translate(const UnicodeString& NativeText, const UnicodeString& Current);
    uint32_t NativeLocale() const { return FNative; }

  private:
    bool ResolveNativeField();
    bool Translations(const UnicodeString& Text, vprocs::TVLocateOptions Options,
                      rtl::TStrings& Found);

    TVLangRepository& FRepository;
    uint32_t FNative;
    uint32_t FTarget;
    bool FSmart;
};

// The batch "-translate:": every language file of CmdProjectFile (or those CmdTranslateLangs
// names) translated from the repository CmdRepository (or the registry's), under the options
// of CmdConfigFile. A file is saved when it changed and was translated to its end. Errors are
// shown through the question interface and on standard error; false when anything failed or
// the user cancelled.
bool TranslateLanguageFiles();

// The fields of one glossary line: separated by commas or tabs outside double quotes, each
// trimmed; a quoted field ends at its closing quote (a doubled quote gives one), C escapes
// are resolved in every field. A blank line has no fields.
std::vector<UnicodeString> SplitGlossaryLine(std::u16string_view Line);

} // namespace lexibench

#pragma once
// Import of phrase pairs into the repository from TMX files and from the table format with the
// root element TTABLE. Every pair goes through the add-word hook, which the main window
// supplies (it asks the user about translations that exist already); without one the pairs are
// recorded as they come. Main thread only.
#include <cstdint>
#include <memory>

#include <pugixml.hpp>

#include "editor/core/langrep.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"
#include "platform/vcl/Dialogs.h"

namespace lexibench {

inline constexpr const char16_t* SRepImportTitle = u"Select file to import from";
inline constexpr const char16_t* SRepImportFilter =
    u"XML or TMX files (*.xml; *.tmx)|*.xml;*.tmx|All files (*.*)|*.*";
inline constexpr const char16_t* SRepImportConfirm =
    u"You are about to import the file\r\n\r\n\"%s\"\r\n\r\ninto the Repository. Continue?";
inline constexpr const char16_t* SImportingRepository =
    u"Importing repository from XML/TMX file...";
inline constexpr const char16_t* SNativeLocaleNotSupported =
    u"Error during import. The native locale <%s> is not suported by your system.";
inline constexpr const char16_t* SLocaleNotSupported =
    u"Error during import. Locale <%s> is not suported by your system.\r\nClick OK to ignore "
    u"the locale or Cancel to stop importing";
inline constexpr const char16_t* SLocaleQuestionCaption = u"Confirmation";
inline constexpr const char16_t* SLineNotImported =
    u"Error during import. The line\r\n< %s >\r\ncould not be imported. Process aborted.";
inline constexpr const char16_t* SNoLocalesToImport = u"There are no locales to import.";

// The running answer of the refresh question that stops an import.
inline constexpr int RepImportStopped = -1;

// Adds one native/translation pair; false only when the user cancelled. MR is the running
// answer of the questions asked for a batch of pairs (modal result codes).
class IRepositoryAddWord {
  public:
    virtual ~IRepositoryAddWord() = default;
    virtual bool RepositoryAddWord(uint32_t NativeLocale, uint32_t CurLocale,
                                   const UnicodeString& NativeText,
                                   const UnicodeString& TranslatedText,
                                   vprocs::TVLocateOptions Options, bool Plural, int& MR) = 0;
};

// Records every pair with AddEditWord and never asks.
class TRepAddEditWord : public IRepositoryAddWord {
  public:
    explicit TRepAddEditWord(TVLangRepository& Repository) : FRepository(Repository) {}
    bool RepositoryAddWord(uint32_t NativeLocale, uint32_t CurLocale,
                           const UnicodeString& NativeText, const UnicodeString& TranslatedText,
                           vprocs::TVLocateOptions Options, bool Plural, int& MR) override;

  private:
    TVLangRepository& FRepository;
};

class TRepImport : public rtl::TObject {
  public:
    // AddWord null: pairs are recorded with AddEditWord.
    TRepImport(TVLangRepository& Repository, IRepositoryAddWord* AddWord);
    ~TRepImport() override;
    TRepImport(const TRepImport&) = delete;
    TRepImport& operator=(const TRepImport&) = delete;

    // Asks for a file, confirms and imports it. A file that is not TMX nor TTABLE raises
    // EImportError (SImportWrongFormat) to the caller.
    void Execute();
    // Imports a file without asking for it; true when the import ran to its end (no stop and
    // no Cancel). Raises as Execute does.
    bool ImportFile(const UnicodeString& FileName);

    int MR() const { return FMR; }

    class TStop;
    bool ImportTmx(const pugi::xml_node& Root);
    bool ImportTable(const pugi::xml_node& Root);
    void ImportTmxUnit(const pugi::xml_node& Tu);
    uint32_t TmxLocale(const pugi::xml_node& Tuv, const pugi::xml_node& Tu);
    void ReadTableLocales(const pugi::xml_node& Head);
    void ImportTablePackage(const pugi::xml_node& Str);
    void AddPair(uint32_t NativeLocale, uint32_t Locale, const UnicodeString& NativeText,
                 const UnicodeString& Text);
    bool AskIgnoreLocale(const UnicodeString& Code);

    std::unique_ptr<vcl::TOpenDialog> OpenDialog;

  private:
    TVLangRepository& FRepository;
    std::unique_ptr<TRepAddEditWord> FOwnAddWord;
    IRepositoryAddWord* FAddWord;
    // TMX: the language codes met, each with its locale (0 for one that is ignored). TTABLE:
    // the locales of the head in decimal, the base first.
    rtl::TStringList FLocales;
    rtl::TStringList FStrings;
    int FMR = 0;
    bool FStop = false;
};

} // namespace lexibench

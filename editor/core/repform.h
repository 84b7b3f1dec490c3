#pragma once
// What the repository window decides without a screen: the columns and their names, the
// visibility buttons' rules and the file that keeps hidden columns, the status text, the
// commands' states and captions, the row order, and the record operations behind editing,
// adding and deleting. The window (editor/app/repform) wires these to its grid and menu.
#include <cstdint>
#include <vector>

#include "editor/core/langrep.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"

namespace lexibench {

inline constexpr const char16_t* SRepFormCaption = u"Language Repository";
inline constexpr const char16_t* SRepFormCaptionPrefix = u"Repository - ";
inline constexpr const char16_t* SRepAllButton = u"All";
inline constexpr const char16_t* SRepNumberColumn = u"#";
inline constexpr const char16_t* SDeleteRowsQuestion = u"Delete %d selected row(s)?";
inline constexpr const char16_t* SDeletingRows = u"Deleting rows...";
inline constexpr const char16_t* SDeletingTerminated = u"Deleting has been terminated by user";
inline constexpr const char16_t* SDeleteLanguagesQuestion =
    u"You are about to delete %d selected language(s). The corresponding translations will be "
    u"lost\r\nProceed with deleting?";
inline constexpr const char16_t* SDeletingLanguages = u"Deleting language(s)...";
inline constexpr const char16_t* SRecordNoLongerThere =
    u"The record %d is no longer in the repository; the cell shows the stored text again.";
inline constexpr const char16_t* SDeleteLanguagesCaption = u"Delete Languages";
inline constexpr const char16_t* SDeleteLanguageCaption = u"Delete Language";
inline constexpr const char16_t* SDeleteRecordsCaption = u"Delete records";
inline constexpr const char16_t* SDeleteRecordCaption = u"Delete record";
inline constexpr const char16_t* RepFormSubKey = u"\\RepositoryForm";
inline constexpr const char16_t* InvisibleSection = u"Invisible";
inline constexpr int RepNumberColumnWidth = 50;
inline constexpr int RepLanguageColumnWidth = 180;
inline constexpr int RepDefaultColumnWidth = 96;

// One grid column per field: its name is the field's locale in decimal ("0" for "WordID"),
// its caption "#" or the locale's language name.
struct TRepColumn {
    UnicodeString Name;
    UnicodeString Caption;
    uint32_t Locale = 0;
};
std::vector<TRepColumn> RepositoryColumns(const TVLangRepository& Repository);

// The record texts of every record in walk order: "WordID" first, then one per locale field.
std::vector<std::vector<UnicodeString>> RepositoryRows(TVLangRepository& Repository);

// "<repository file without extension>.ini".
UnicodeString RepositorySettingsFile(const UnicodeString& RepositoryFile);
// The names of the hidden columns; none when the file is missing or unreadable.
std::vector<UnicodeString> ReadHiddenColumns(const UnicodeString& SettingsFile);
// Deletes the file and writes it again when any column is hidden; errors end it silently.
void SaveHiddenColumns(const UnicodeString& SettingsFile, const std::vector<UnicodeString>& Hidden);

// The visibility buttons' rules over the language columns (column 0 is always shown).
class TRepColumnVisibility {
  public:
    explicit TRepColumnVisibility(int LanguageColumns = 0)
        : FVisible(size_t(LanguageColumns), true) {}
    int Count() const { return int(FVisible.size()); }
    // Language column Index (0-based among the language columns).
    bool Visible(int Index) const { return FVisible[size_t(Index)]; }
    bool AllDown() const;
    int VisibleCount() const;
    // Hiding keeps at least one language column visible; false when refused.
    bool SetVisible(int Index, bool Visible);
    void ShowAll();

  private:
    std::vector<bool> FVisible;
};

// "  <row + 1> / <rows>".
UnicodeString RepStatusText(int Row, int RowCount);

struct TRepCommandStates {
    bool SelectAll = false;
    bool AddRecord = false;
    bool DeleteRecords = false;
    bool AddLanguage = true;
    bool DeleteLanguages = false;
    bool Properties = false;
    UnicodeString DeleteRecordsCaption;
    UnicodeString DeleteLanguagesCaption;
};
TRepCommandStates RepCommandStates(int Rows, int LanguageColumns, bool ActiveLanguageColumn,
                                   int SelectedColumns, int SelectedRows);

// Orders two rows by the sorted columns in turn: "#" by number, the others by text without
// case and then by "WordID"; a descending column reverses. Rows are as RepositoryRows gives.
struct TRepSortColumn {
    int Column = 0;
    bool Descending = false;
};
int RepGridCompareRows(const std::vector<UnicodeString>& Row1,
                       const std::vector<UnicodeString>& Row2,
                       const std::vector<TRepSortColumn>& Sorted);

// Writes an edited cell to the record with that "WordID"; false when there is none (nothing
// is changed then).
bool StoreRepositoryCell(TVLangRepository& Repository, int WordID, uint32_t Locale,
                         const UnicodeString& Text);
// The text the record with that "WordID" holds for the locale ("" when there is none).
UnicodeString StoredRepositoryCell(TVLangRepository& Repository, int WordID, uint32_t Locale);
// Appends and posts an empty record; its "WordID".
int AppendEmptyRecord(TVLangRepository& Repository);
// Deletes the records of those "WordID"s in order under the progress window "Deleting
// rows..."; the number processed (less than all after Cancel, which has been reported).
int DeleteRepositoryRecords(TVLangRepository& Repository, const std::vector<int>& WordIDs);
// Gives a locale column another locale: field name and locale change, the texts stay.
void ChangeColumnLocale(TVLangRepository& Repository, uint32_t OldLocale, uint32_t NewLocale);

// ---- The repository dialogs

inline constexpr const char16_t* SRefreshCaption = u"Refresh repository";
inline constexpr const char16_t* STranslateCaption = u"Translate with repository";
inline constexpr const char16_t* SReplaceButton = u"&Replace";
inline constexpr const char16_t* SAllFirstsButton = u"&All firsts";
inline constexpr int RepLabelTextLimit = 50;

// A text longer than Limit (when Limit is not 0) becomes its first Limit - 3 characters and
// "..."; then every CR LF, CR and LF becomes ",".
UnicodeString RepShortText(const UnicodeString& Text, int Limit);
// "( <English name of the locale> )".
UnicodeString RepLocaleLabel(uint32_t Locale);

// The locales a language may stand for: Locale first and, when it has no field, every
// repository locale of the same primary language.
std::vector<uint32_t> RepLocaleCandidates(const TVLangRepository& Repository, uint32_t Locale);

// The language properties dialog's OK: the chosen locale has no field yet.
bool RepLangPropAllowed(const TVLangRepository& Repository, uint32_t Locale);

} // namespace lexibench

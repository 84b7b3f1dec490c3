/*
 * Turns the repository table into plain columns and rows of text for a grid, and carries edits
 * made there back into the table. A row is tied to its record by the "WordID" text in its first
 * cell, and a column to its field by the locale in decimal, so sorting or hiding in the grid does
 * not disturb the link. Cell reads, cell writes and deletions first locate the record by that
 * number, which moves the table's current record. The visibility, caption, ordering and label
 * helpers work on their arguments alone and leave the table untouched.
 */
#include "editor/core/repform.h"

#include "editor/core/ProgressCore.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/IniFiles.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/VLocales.h"

namespace lexibench {

using namespace vprocs;

std::vector<TRepColumn> RepositoryColumns(const TVLangRepository& Repository) {
    std::vector<TRepColumn> columns;
    const TVFieldList& fields = Repository.Fields();
    for (int i = 0; i < fields.Count(); ++i) {
        // The auto-increment field is recognised by its type and given locale 0 whatever its own
        // locale says, so its column is named "0".
        const bool number = fields[i]->DataType() == dtAutoInc;
        const uint32_t locale = number ? 0 : fields[i]->Locale();
        columns.push_back({rtl::UIntToStr(locale),
                           number ? UnicodeString(SRepNumberColumn) : LocaleLangName(locale),
                           locale});
    }
    return columns;
}

// Walks the table itself, so the current record has moved to the end afterwards. The fields are
// fetched once and read the current record anew on each step.
std::vector<std::vector<UnicodeString>> RepositoryRows(TVLangRepository& Repository) {
    std::vector<std::vector<UnicodeString>> rows;
    const TVFieldList& fields = Repository.Fields();
    // A table with no field beside "WordID" yields no rows even when it holds records.
    if (fields.Count() < 2 || Repository.RecordCount() == 0)
        return rows;
    for (Repository.First(); !Repository.IsEOF(); Repository.Next()) {
        std::vector<UnicodeString> row;
        for (int i = 0; i < fields.Count(); ++i)
            row.push_back(i == 0 ? rtl::IntToStr(fields[0]->AsInteger())
                                 : fields[i]->AsWideString());
        rows.push_back(std::move(row));
    }
    return rows;
}

UnicodeString RepositorySettingsFile(const UnicodeString& RepositoryFile) {
    return rtl::ChangeFileExt(RepositoryFile, u".ini");
}

std::vector<UnicodeString> ReadHiddenColumns(const UnicodeString& SettingsFile) {
    std::vector<UnicodeString> hidden;
    try {
        rtl::TMemIniFile ini(SettingsFile);
        rtl::TStringList keys;
        // Only the key names matter; a column counts as hidden because its key is present, and the
        // value is ignored.
        ini.ReadSection(InvisibleSection, keys);
        for (int i = 0; i < keys.Count(); ++i)
            hidden.push_back(keys[i]);
    } catch (const rtl::Exception&) {
        // An unreadable file hides nothing.
    }
    return hidden;
}

void SaveHiddenColumns(const UnicodeString& SettingsFile,
                       const std::vector<UnicodeString>& Hidden) {
    // Deleting first drops the keys of columns that have been shown again; merely writing the new
    // names would leave the old ones in place. With nothing hidden, no file remains.
    rtl::DeleteFile(SettingsFile);
    if (Hidden.empty())
        return;
    try {
        rtl::TMemIniFile ini(SettingsFile);
        for (const UnicodeString& name : Hidden)
            ini.WriteString(InvisibleSection, name, u"");
        ini.UpdateFile();
    } catch (const rtl::Exception&) {
        // The hidden columns are a convenience; a file that cannot be written is left out.
    }
}

bool TRepColumnVisibility::AllDown() const {
    return VisibleCount() == Count();
}

int TRepColumnVisibility::VisibleCount() const {
    int n = 0;
    for (bool v : FVisible)
        n += v ? 1 : 0;
    return n;
}

bool TRepColumnVisibility::SetVisible(int Index, bool Visible) {
    if (Index < 0 || Index >= Count())
        return false;
    // Only hiding a column that is visible now can be refused. With two columns shown the first
    // hide succeeds and the second returns false, while hiding an already hidden one is accepted
    // and changes nothing.
    if (!Visible && FVisible[size_t(Index)] && VisibleCount() < 2)
        return false;
    FVisible[size_t(Index)] = Visible;
    return true;
}

void TRepColumnVisibility::ShowAll() {
    FVisible.assign(FVisible.size(), true);
}

UnicodeString RepStatusText(int Row, int RowCount) {
    return u"  " + rtl::IntToStr(Row + 1) + u" / " + rtl::IntToStr(RowCount);
}

// AddLanguage is not set here and keeps its default of true, so a repository without languages can
// still get its first one.
TRepCommandStates RepCommandStates(int Rows, int LanguageColumns, bool ActiveLanguageColumn,
                                   int SelectedColumns, int SelectedRows) {
    TRepCommandStates s;
    const bool languages = LanguageColumns > 0;
    s.DeleteRecords = Rows > 0;
    s.AddRecord = languages;
    s.SelectAll = languages;
    s.DeleteLanguages = languages && ActiveLanguageColumn;
    s.Properties = languages && ActiveLanguageColumn && SelectedColumns <= 1;
    s.DeleteLanguagesCaption =
        SelectedColumns > 1 ? SDeleteLanguagesCaption : SDeleteLanguageCaption;
    s.DeleteRecordsCaption = SelectedRows > 1 ? SDeleteRecordsCaption : SDeleteRecordCaption;
    return s;
}

namespace {

// An empty row or a first cell that is not a number counts as 0.
int64_t RowNumber(const std::vector<UnicodeString>& Row) {
    int64_t n = 0;
    return !Row.empty() && rtl::TryStrToInt64(Row[0], n) ? n : 0;
}

// Reduces a 64-bit difference to -1, 0 or 1 before it becomes an int, so a large difference cannot
// lose its sign by being cut to 32 bits.
int Sign(int64_t v) {
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// A column outside the row reads as empty text, so rows of unequal length can be compared.
UnicodeString CellOf(const std::vector<UnicodeString>& Row, int Column) {
    return Column >= 0 && size_t(Column) < Row.size() ? Row[size_t(Column)] : UnicodeString();
}

} // namespace

int RepGridCompareRows(const std::vector<UnicodeString>& Row1,
                       const std::vector<UnicodeString>& Row2,
                       const std::vector<TRepSortColumn>& Sorted) {
    for (const TRepSortColumn& column : Sorted) {
        int r = 0;
        if (column.Column == 0) {
            r = Sign(RowNumber(Row1) - RowNumber(Row2));
        } else {
            r = Sign(rtl::CompareText(CellOf(Row1, column.Column), CellOf(Row2, column.Column)));
            if (r == 0)
                r = Sign(RowNumber(Row1) - RowNumber(Row2));
        }
        // The reversal comes after the tie-break and so covers it too: two rows reading "apple"
        // with numbers 3 and 7 stand as 3, 7 ascending and as 7, 3 descending.
        if (column.Descending)
            r = -r;
        if (r != 0)
            return r;
    }
    return 0;
}

namespace {

// On success the found record is the current one, which the callers then edit, read or delete.
bool LocateWordID(TVLangRepository& Repository, int WordID) {
    return Repository.LocateByValue(Repository.Fields()[0]->FieldName(), TVariant(WordID), {});
}

} // namespace

bool StoreRepositoryCell(TVLangRepository& Repository, int WordID, uint32_t Locale,
                         const UnicodeString& Text) {
    if (!LocateWordID(Repository, WordID))
        return false;
    Repository.Edit();
    try {
        Repository.FieldByName(rtl::UnicodeToUtf8(rtl::UIntToStr(Locale)))->SetAsWideString(Text);
        Repository.Post();
    } catch (...) {
        // Leaves edit mode before passing the error on, so a failed write does not keep the table
        // in a half-edited record.
        Repository.Cancel();
        throw;
    }
    return true;
}

UnicodeString StoredRepositoryCell(TVLangRepository& Repository, int WordID, uint32_t Locale) {
    if (!LocateWordID(Repository, WordID))
        return {};
    // A locale without a field gives empty text here, the same answer as a missing record.
    TVField* field = Repository.Fields().FindByName(rtl::UnicodeToUtf8(rtl::UIntToStr(Locale)));
    return field ? field->AsWideString() : UnicodeString();
}

int AppendEmptyRecord(TVLangRepository& Repository) {
    Repository.Append();
    Repository.Post();
    // Read after posting, while the new record is still the current one.
    return int(Repository.Fields()[0]->AsInteger());
}

int DeleteRepositoryRecords(TVLangRepository& Repository, const std::vector<int>& WordIDs) {
    ShowProgress(SDeletingRows);
    SharedProgressForm->SetMaxValue(int(WordIDs.size()));
    int processed = 0;
    bool cancelled = false;
    for (int id : WordIDs) {
        // Cancel is looked at before each record, and what was deleted by then stays deleted. With
        // five numbers and Cancel seen before the third, the result is 2.
        if (SharedProgressForm->CancelPressed()) {
            cancelled = true;
            break;
        }
        // A number whose record is already gone is passed over but still counts as processed, so
        // the bar can reach its maximum.
        if (LocateWordID(Repository, id))
            Repository.Delete();
        SharedProgressForm->SetPosition(++processed);
    }
    HideProgress();
    if (cancelled)
        vcl::MessageDlg(SDeletingTerminated, vcl::mtInformation, {vcl::mbOK});
    return processed;
}

// Does nothing when OldLocale has no field or equals NewLocale. RepLangPropAllowed is the test
// that NewLocale has no column yet.
void ChangeColumnLocale(TVLangRepository& Repository, uint32_t OldLocale, uint32_t NewLocale) {
    TVField* field = Repository.Fields().FindByLocale(OldLocale, true);
    if (!field || OldLocale == NewLocale)
        return;
    // Name and locale must change together: cells are found by the decimal name, columns by the
    // locale. SaveStructure then stores both.
    field->SetFieldName(rtl::UnicodeToUtf8(rtl::UIntToStr(NewLocale)));
    field->SetLocale(NewLocale);
    Repository.SaveStructure();
}

UnicodeString RepShortText(const UnicodeString& Text, int Limit) {
    UnicodeString s = Text;
    // The cut comes before the line breaks are replaced. With Limit 10 the text "abcdefghijkl"
    // becomes "abcdefg...", ten characters in all.
    if (Limit > 0 && int(s.size()) > Limit)
        s = s.substr(0, size_t(Limit - 3)) + u"...";
    UnicodeString r;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r' || s[i] == u'\n') {
            // Skips the LF of a CR LF pair so that the pair gives one comma instead of two.
            if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
            r += u',';
        } else {
            r += s[i];
        }
    }
    return r;
}

UnicodeString RepLocaleLabel(uint32_t Locale) {
    return u"( " + LocaleEngName(Locale) + u" )";
}

std::vector<uint32_t> RepLocaleCandidates(const TVLangRepository& Repository, uint32_t Locale) {
    std::vector<uint32_t> list{Locale};
    const TVFieldList& fields = Repository.Fields();
    if (fields.FindByLocale(Locale, true))
        return list;
    for (int i = 0; i < fields.Count(); ++i) {
        const uint32_t l = fields[i]->Locale();
        // The number field is left out because it is no language. Asked for 1033 (US English) when
        // only 2057 (UK English) has a field, the list is 1033, 2057.
        if (fields[i]->DataType() != dtAutoInc && l != Locale &&
            GetPrimaryLangID(l) == GetPrimaryLangID(Locale))
            list.push_back(l);
    }
    return list;
}

// Locale 0 is refused because the number column already goes by the name "0".
bool RepLangPropAllowed(const TVLangRepository& Repository, uint32_t Locale) {
    return Locale != 0 && !Repository.Fields().FindByLocale(Locale, true);
}

} // namespace lexibench

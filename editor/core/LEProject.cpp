/*
 * Turns a project's storage into flat lists of items and narrows and orders them for display.
 * Opening fills the full lists, copies them and passes the copies through the section filters,
 * which apply the common TLPFilter test first and their own SectionCheck second. Sorting is a
 * separate step applied to a list by the caller, and it reads the project's filter to choose how
 * names compare. The lists hold pointers into the storage, so they are emptied before it is
 * closed. Closing a language settles unsaved changes first, then adjusts the filter's column.
 */
#include "editor/core/LEProject.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <type_traits>
#include <vector>

#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"

namespace lexibench {

TLEProject* ActiveProject = nullptr;

using idiomatix::LOC_ATTR_HIDDEN;
using idiomatix::LOC_ATTR_UNTRANSLATABLE;

// ---- The compiled pattern

class TCompiledRegExp {
  public:
    // Null code with Error set when the pattern does not compile.
    explicit TCompiledRegExp(const UnicodeString& pattern) {
        int errorCode = 0;
        PCRE2_SIZE errorOffset = 0;
        // The length is passed in UTF-16 code units, so the pattern needs no terminator and may
        // contain a null character.
        code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                              PCRE2_CASELESS | PCRE2_UTF | PCRE2_MATCH_INVALID_UTF, &errorCode,
                              &errorOffset, nullptr);
        if (!code_) {
            PCRE2_UCHAR buffer[256];
            const int length = pcre2_get_error_message(errorCode, buffer, 256);
            // PCRE2 returns a negative number instead of a length when it has no text for the code
            // or the buffer is too small; the fallback below then keeps Error from being empty
            // after a failed compile.
            if (length > 0)
                error_.assign(reinterpret_cast<const char16_t*>(buffer), size_t(length));
            if (error_.empty())
                error_ = u"Invalid regular expression";
            return;
        }
        // JIT is an acceleration only: without it the interpreter matches the same.
        pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
        // Sized from the pattern, so one block serves all later matches; Matches writes into it
        // although it is const, so two matches must not run on one object at the same time.
        matchData_ = pcre2_match_data_create_from_pattern(code_, nullptr);
    }
    ~TCompiledRegExp() {
        if (matchData_)
            pcre2_match_data_free(matchData_);
        if (code_)
            pcre2_code_free(code_);
    }
    // The object owns two raw PCRE2 pointers; a copy would free them a second time.
    TCompiledRegExp(const TCompiledRegExp&) = delete;
    TCompiledRegExp& operator=(const TCompiledRegExp&) = delete;

    // Both are tested because the match data can be null after a good compile, when its allocation
    // fails.
    bool Compiled() const { return code_ && matchData_; }
    const UnicodeString& Error() const { return error_; }

    // A match anywhere in Text; an error of the matcher (its limits included) is no match.
    bool Matches(const UnicodeString& text) const {
        if (!Compiled())
            return false;
        return pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0,
                           matchData_, nullptr) >= 0;
    }

  private:
    pcre2_code* code_ = nullptr;
    pcre2_match_data* matchData_ = nullptr;
    UnicodeString error_;
};

// ---- Section filters

bool TLPPropertyFilter::SectionCheck(const TLocProperty& Item) const {
    // An empty name means no restriction to one form. A name with the report prefix is compared
    // without it and trimmed, so "~RTM: Main" looks for the form "Main".
    if (!FName.empty()) {
        UnicodeString formName = FName;
        if (formName.starts_with(ReportFormPrefix))
            formName = rtl::Trim(std::u16string_view(formName).substr(
                std::char_traits<char16_t>::length(ReportFormPrefix)));
        if (!rtl::SameText(Item.Form()->Name(), formName))
            return false;
    }
    // Strings and string lists count as textual and any other property type as nontextual, so
    // exactly one of the two switches decides for an item.
    const bool textual = Item.PropertyType() == idiomatix::ptString ||
                         Item.PropertyType() == idiomatix::ptStringList;
    return textual ? ShowTextual() : ShowNontextual();
}

bool TLPConstantFilter::SectionCheck(const TLocConstant& Item) const {
    return FName.empty() || rtl::SameText(Item.ResUnit()->Name(), FName);
}

bool TLPExternalFilter::SectionCheck(const TLocExtItem& Item) const {
    return FName.empty() || rtl::SameText(Item.Group()->Name(), FName);
}

// ---- TLPFilter

TLPFilter::TLPFilter()
    : FConstants(std::make_unique<TLPConstantFilter>(this)),
      FProperties(std::make_unique<TLPPropertyFilter>(this)),
      FExtItems(std::make_unique<TLPExternalFilter>(this)) {}

// Defined here, where TCompiledRegExp is complete; the header only declares it, and unique_ptr
// cannot delete an incomplete type.
TLPFilter::~TLPFilter() = default;

// Choosing column 0 switches both translation flags on, and they stay on when another column is
// chosen later.
void TLPFilter::SetLangIndex(int Value) {
    FLangIndex = Value;
    if (Value == 0) {
        FShowTranslated = true;
        FShowUntranslated = true;
    }
}

void TLPFilter::SetRegExp(const UnicodeString& Value) {
    FRegExp = Value;
    // The old pattern is dropped before the new one is compiled, so a failed compile leaves an
    // object that matches nothing. An empty pattern leaves no object at all, and Check then skips
    // the match.
    FCompiled.reset();
    FRegExpError.clear();
    if (Value.empty())
        return;
    FCompiled = std::make_unique<TCompiledRegExp>(Value);
    FRegExpError = FCompiled->Error();
}

void TLPFilter::Clear() {
    FShownSection = ssForms;
    FConstants->SetUntName({});
    FProperties->SetFormName({});
    FExtItems->SetGroupName({});
    FShowUntranslated = true;
    FShowTranslated = true;
    FShowHidden = true;
    FModified = false;
    // Set directly, not through SetLangIndex, since both translation flags were already set above.
    FLangIndex = 0;
    FUntranslatableOnly = false;
    FProperties->SetShowTextual(true);
    FProperties->SetShowNontextual(true);
}

// Untranslatable items are decided first and on their own: the translated, untranslated and hidden
// switches do not apply to them. With UntranslatableOnly set, they are the only items that pass,
// even if ShowUntranslatable is off.
bool TLPFilter::PassesState(const TLocItem& Item) const {
    if (Item.GetAttribute(LOC_ATTR_UNTRANSLATABLE))
        return FUntranslatableOnly || FShowUntranslatable;
    if (FUntranslatableOnly)
        return false;
    const bool translated = Item.IsTranslated(FLangIndex);
    const bool passes = (FShowTranslated && translated) || (FShowUntranslated && !translated);
    return passes && (FShowHidden || !Item.GetAttribute(LOC_ATTR_HIDDEN));
}

bool TLPFilter::MatchesRegExp(const TLocItem& Item) const {
    // The pattern is tried on the value in the filter's current column, not on the item's name, so
    // changing LangIndex can change which items match.
    return FCompiled && FCompiled->Matches(Item.Values().Items(FLangIndex)->Value());
}

bool TLPFilter::Check(const TLocItem* Item) const {
    if (!PassesState(*Item))
        return false;
    return FRegExp.empty() || MatchesRegExp(*Item);
}

// ---- TLPSorting

namespace {

// Names of the string-table unit compare as numbers; a name that is not one sorts after the
// numbers, by name, so the order stays strict whatever the unit holds.
int CompareStringIDs(const UnicodeString& a, const UnicodeString& b) {
    int64_t x = 0;
    int64_t y = 0;
    const bool aIsNumber = rtl::TryStrToInt64(a, x);
    const bool bIsNumber = rtl::TryStrToInt64(b, y);
    if (aIsNumber && bIsNumber)
        return x < y ? -1 : (x > y ? 1 : 0);
    // Only one of the two is a number here, and it goes first: "7" sorts before "abc".
    if (aIsNumber != bIsNumber)
        return aIsNumber ? -1 : 1;
    return rtl::CompareText(a, b);
}

// Sorts a copy of the pointers and writes them back by index, so the items themselves do not move
// and the count stays the same. The comparison must be a strict order, as std::sort requires;
// items that compare equal may end up in either order.
template <class TList> void SortList(TList& list, const auto& compare) {
    using TItem = std::remove_pointer_t<decltype(list.Items(0))>;
    std::vector<TItem*> items;
    items.reserve(size_t(list.Count()));
    for (int i = 0; i < list.Count(); ++i)
        items.push_back(list.Items(i));
    std::sort(items.begin(), items.end(),
              [&](const TItem* a, const TItem* b) { return compare(*a, *b) < 0; });
    for (int i = 0; i < list.Count(); ++i)
        list.SetItem(i, items[size_t(i)]);
}

} // namespace

// String IDs need numeric order because as text "10" would come before "9". The unit name must
// equal "RC" exactly, and the answer depends on the filter's section and unit, not on the list
// being sorted.
bool TLPSorting::SortsStringIDs() const {
    const TLPFilter& filter = FProject->Filter();
    return filter.ShownSection() == ssUnits && filter.Constants().UntName() == StringTableUnitName;
}

// The first case that applies decides: a language column compares values, then come string IDs,
// then full names, then short names with the full name breaking ties. A descending order negates
// the result, so it reverses the tie-break too.
int TLPSorting::Compare(const TLocItem& A, const TLocItem& B, bool FullName) const {
    int result = 0;
    if (FLangIndex >= 0) {
        result = A.Values().Items(FLangIndex)->CompareWith(B.Values().Items(FLangIndex));
    } else if (SortsStringIDs()) {
        result = CompareStringIDs(A.Name(), B.Name());
    } else if (FullName) {
        result = rtl::CompareText(A.GetFullName(idiomatix::NAME_DIVIDER),
                                  B.GetFullName(idiomatix::NAME_DIVIDER));
    } else {
        result = rtl::CompareText(A.Name(), B.Name());
        if (result == 0)
            result = rtl::CompareText(A.GetFullName(idiomatix::NAME_DIVIDER),
                                      B.GetFullName(idiomatix::NAME_DIVIDER));
    }
    return FSortOrder == idiomatix::soDsc ? -result : result;
}

void TLPSorting::ApplyToPropList(TLinearPropertyList& AList, bool CompFullName) const {
    if (FSortOrder == idiomatix::soNone)
        return;
    SortList(AList,
             [&](const TLocItem& a, const TLocItem& b) { return Compare(a, b, CompFullName); });
}

void TLPSorting::ApplyToConstList(TLinearConstantList& AList) const {
    if (FSortOrder == idiomatix::soNone)
        return;
    SortList(AList, [&](const TLocItem& a, const TLocItem& b) { return Compare(a, b, true); });
}

void TLPSorting::ApplyToConstList(TLinearExternalList& AList) const {
    if (FSortOrder == idiomatix::soNone)
        return;
    SortList(AList, [&](const TLocItem& a, const TLocItem& b) { return Compare(a, b, true); });
}

// ---- TLEProject

TLEProject::TLEProject()
    : FPropertyList(std::make_unique<TLinearPropertyList>()),
      FShownPropertyList(std::make_unique<TLinearPropertyList>()),
      FConstantList(std::make_unique<TLinearConstantList>()),
      FShownConstantList(std::make_unique<TLinearConstantList>()),
      FExtItemsList(std::make_unique<TLinearExternalList>()),
      FShownExtItemsList(std::make_unique<TLinearExternalList>()),
      FFilter(std::make_unique<TLPFilter>()), FSorting(std::make_unique<TLPSorting>(this)) {}

// The lists refer to items of the storage, so they go before the inherited destruction.
TLEProject::~TLEProject() {
    ClearLists();
}

// Only the pointers go; the items belong to the storage.
void TLEProject::ClearLists() {
    FPropertyList->Clear();
    FShownPropertyList->Clear();
    FConstantList->Clear();
    FShownConstantList->Clear();
    FExtItemsList->Clear();
    FShownExtItemsList->Clear();
}

void TLEProject::FillLists() {
    ClearLists();
    Forms().FillLinearList(FPropertyList.get(), false);
    Units().FillLinearList(FConstantList.get(), false);
    ExtGroups().FillLinearList(FExtItemsList.get(), false);
    // The shown list starts as a copy because FilterList removes the rejected items from the list
    // it is given; the full list must stay whole for later filtering. The result is in storage
    // order, as no sorting happens here.
    FShownPropertyList->Assign(*FPropertyList);
    FFilter->Properties().FilterList(*FShownPropertyList);
    FShownConstantList->Assign(*FConstantList);
    FFilter->Constants().FilterList(*FShownConstantList);
    FShownExtItemsList->Assign(*FExtItemsList);
    FFilter->ExtItems().FilterList(*FShownExtItemsList);
}

void TLEProject::InternalOpen(const UnicodeString& ANativeFileName, bool ALibrary, bool AReadOnly) {
    TLangFileProject::InternalOpen(ANativeFileName, ALibrary, AReadOnly);
    // With no language file open after the inherited call, the display name, filter and lists stay
    // as they were.
    if (LangFiles().Count() == 0)
        return;
    FDisplayName =
        ALibrary ? rtl::Format(SLibraryDisplayName, {idiomatix::GetLibDisplayName(ANativeFileName)})
                 : ANativeFileName;
    // Cleared before the lists are filled, so a form, unit or column chosen in the previous
    // project does not restrict this one. The pattern and ShowUntranslatable survive Clear and
    // still apply.
    FFilter->Clear();
    FillLists();
}

bool TLEProject::InternalClose(bool SaveNative) {
    // Must come before the inherited close, which empties the storage the pointers lead to.
    ClearLists();
    const bool result = TLangFileProject::InternalClose(SaveNative);
    FFilter->Clear();
    return result;
}

void TLEProject::InternalOpenLanguage(const UnicodeString& AFileName, bool AReadOnly) {
    TLangFileProject::InternalOpenLanguage(AFileName, AReadOnly);
}

// True means that closing may go on: the file was unmodified, was saved, or the user answered No,
// in which case its modified flag stays set.
bool TLEProject::SaveModifiedLanguage(int Index) {
    idiomatix::TLangFile* file = LangFiles().Items(Index);
    if (!file->Modified())
        return true;
    const vcl::TModalResult answer =
        vcl::MessageDlg(rtl::Format(SLanguageModified, {file->LangEnglishName()}),
                        vcl::mtConfirmation, vcl::mbYesNoCancel);
    if (answer == vcl::mrCancel)
        return false;
    if (answer == vcl::mrYes) {
        try {
            file->Save(this, Index, false);
        } catch (const std::exception& e) {
            // An rtl::Exception carries its message in UTF-16; any other standard exception gives
            // bytes that are read as UTF-8.
            const auto* error = dynamic_cast<const rtl::Exception*>(&e);
            throw ELEProjectError(UnicodeString(SCouldNotSaveLangFile) + u"\r" +
                                  (error ? error->Message() : rtl::Utf8ToUnicode(e.what())));
        }
        // Reached only after a successful save; a failure leaves by the exception with the file
        // still marked as modified.
        file->SetModified(false);
    }
    return true;
}

bool TLEProject::InternalCloseLanguage(int Index, bool& AllowClose) {
    AllowClose = true;
    // An index outside the file list skips the question and goes straight to the inherited close.
    // On Cancel the inherited close is not called and the filter keeps its column.
    if (Index >= 0 && Index < LangFiles().Count() && !SaveModifiedLanguage(Index)) {
        AllowClose = false;
        return false;
    }
    const bool result = TLangFileProject::InternalCloseLanguage(Index, AllowClose);
    // If the filtered column itself goes, the filter falls back to the native column. Otherwise
    // only a lower index matters: with the filter on column 3, closing column 1 moves it to 2,
    // while closing column 4 changes nothing.
    if (Index == FFilter->LangIndex()) {
        FFilter->SetLangIndex(0);
        FFilter->SetShowUntranslated(true);
        FFilter->SetShowTranslated(true);
    } else if (Index < FFilter->LangIndex()) {
        // The later columns move down by one; the filter keeps testing the same language.
        FFilter->SetLangIndex(FFilter->LangIndex() - 1);
    }
    return result;
}

void TLEProject::Reinitialize() {
    ClearLists();
    // The inherited close empties the storage and the file list and forgets the native file.
    TLangFileProject::InternalClose(false);
    FFilter->Clear();
    // Stops sorting until an order is chosen again; the sorting's LangIndex is left as it was.
    FSorting->SetSortOrder(idiomatix::soNone);
}

} // namespace lexibench

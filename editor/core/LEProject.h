#pragma once
// The editor's project: a language file project whose storage tree is also kept as three flat
// lists (every property of every form, every constant of every unit, every external item of
// every group), with a view filter and a sort state that turn each flat list into the rows the
// grid shows. It asks about unsaved changes when a language is closed. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"
#include "runtime/LocCommon.h"
#include "runtime/LocLangFile.h"
#include "runtime/LocStorage.h"

namespace lexibench {

using idiomatix::TLinearConstantList;
using idiomatix::TLinearExternalList;
using idiomatix::TLinearPropertyList;
using idiomatix::TLocConstant;
using idiomatix::TLocExtItem;
using idiomatix::TLocItem;
using idiomatix::TLocProperty;
using idiomatix::TSortOrder;
using rtl::UnicodeString;

class ELEProjectError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* SLibraryDisplayName = u"Library \"%s\"";
inline constexpr const char16_t* SLanguageModified =
    u"The language \"%s\" has been modified.\r\nDo you want to save changes?";
inline constexpr const char16_t* SCouldNotSaveLangFile = u"Could not save language file";

// The prefix of the forms that come from report files in the main window's tree of forms.
inline constexpr const char16_t* ReportFormPrefix = u"~RTM:";
// The unit that holds the executable's string-table entries; its names are string IDs.
inline constexpr const char16_t* StringTableUnitName = u"RC";

enum TShownSection : uint8_t { ssForms = 0, ssUnits = 1, ssExternal = 2 };

class TLPFilter;
class TLEProject;

// What one section adds to the common test: a restriction to one form, unit or group.
template <class TItem, class TList> class TLPSectionFilter : public rtl::TObject {
  public:
    explicit TLPSectionFilter(TLPFilter* AParent) : FParent(AParent) {}

    TLPFilter* Parent() const { return FParent; }
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }

    // The parent's common test, then the section's own.
    bool Check(const TItem* Item) const;
    // Removes every item that Check rejects; the rest keep their order.
    void FilterList(TList& AList) const;
    // The items of AList that pass with the section's name restriction lifted.
    int GetFilteredListCount(const TList& AList);

  protected:
    virtual bool SectionCheck(const TItem& Item) const = 0;
    // FormName, UntName or GroupName.
    UnicodeString FName;

  private:
    TLPFilter* FParent;
    bool FModified = false;
};

class TLPPropertyFilter : public TLPSectionFilter<TLocProperty, TLinearPropertyList> {
  public:
    using TLPSectionFilter::TLPSectionFilter;
    const UnicodeString& FormName() const { return FName; }
    void SetFormName(const UnicodeString& Value) { FName = Value; }
    bool ShowTextual() const { return FShowTextual; }
    void SetShowTextual(bool Value) { FShowTextual = Value; }
    bool ShowNontextual() const { return FShowNontextual; }
    void SetShowNontextual(bool Value) { FShowNontextual = Value; }

  protected:
    bool SectionCheck(const TLocProperty& Item) const override;

  private:
    bool FShowTextual = true;
    bool FShowNontextual = true;
};

class TLPConstantFilter : public TLPSectionFilter<TLocConstant, TLinearConstantList> {
  public:
    using TLPSectionFilter::TLPSectionFilter;
    const UnicodeString& UntName() const { return FName; }
    void SetUntName(const UnicodeString& Value) { FName = Value; }

  protected:
    bool SectionCheck(const TLocConstant& Item) const override;
};

class TLPExternalFilter : public TLPSectionFilter<TLocExtItem, TLinearExternalList> {
  public:
    using TLPSectionFilter::TLPSectionFilter;
    const UnicodeString& GroupName() const { return FName; }
    void SetGroupName(const UnicodeString& Value) { FName = Value; }

  protected:
    bool SectionCheck(const TLocExtItem& Item) const override;
};

// A regular expression compiled by PCRE2 (UTF-16, caseless, invalid UTF tolerated, JIT where
// available).
class TCompiledRegExp;

// The view filter: which items of which section the grid shows.
class TLPFilter : public rtl::TObject {
  public:
    TLPFilter();
    ~TLPFilter() override;
    TLPFilter(const TLPFilter&) = delete;
    TLPFilter& operator=(const TLPFilter&) = delete;

    TShownSection ShownSection() const { return FShownSection; }
    void SetShownSection(TShownSection Value) { FShownSection = Value; }
    TLPConstantFilter& Constants() const { return *FConstants; }
    TLPPropertyFilter& Properties() const { return *FProperties; }
    TLPExternalFilter& ExtItems() const { return *FExtItems; }
    bool ShowUntranslated() const { return FShowUntranslated; }
    void SetShowUntranslated(bool Value) { FShowUntranslated = Value; }
    bool ShowTranslated() const { return FShowTranslated; }
    void SetShowTranslated(bool Value) { FShowTranslated = Value; }
    bool Modified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    int LangIndex() const { return FLangIndex; }
    // The native column (0) shows translated and untranslated items alike.
    void SetLangIndex(int Value);
    bool ShowHidden() const { return FShowHidden; }
    void SetShowHidden(bool Value) { FShowHidden = Value; }
    bool ShowUntranslatable() const { return FShowUntranslatable; }
    void SetShowUntranslatable(bool Value) { FShowUntranslatable = Value; }
    bool UntranslatableOnly() const { return FUntranslatableOnly; }
    void SetUntranslatableOnly(bool Value) { FUntranslatableOnly = Value; }

    const UnicodeString& RegExp() const { return FRegExp; }
    // Stores the pattern and compiles it. A pattern that does not compile lets no item pass
    // (never the previous pattern) until one compiles; RegExpError tells why.
    void SetRegExp(const UnicodeString& Value);
    // PCRE2's message for a pattern that did not compile; empty otherwise.
    const UnicodeString& RegExpError() const { return FRegExpError; }

    // Back to showing everything of the forms section; ShowUntranslatable and the pattern stay.
    void Clear();
    // The test common to all sections.
    bool Check(const TLocItem* Item) const;

  private:
    bool PassesState(const TLocItem& Item) const;
    bool MatchesRegExp(const TLocItem& Item) const;

    TShownSection FShownSection = ssForms;
    std::unique_ptr<TLPConstantFilter> FConstants;
    std::unique_ptr<TLPPropertyFilter> FProperties;
    std::unique_ptr<TLPExternalFilter> FExtItems;
    bool FShowUntranslated = true;
    bool FShowTranslated = true;
    bool FModified = false;
    int FLangIndex = 0;
    bool FShowHidden = true;
    bool FShowUntranslatable = false;
    bool FUntranslatableOnly = false;
    UnicodeString FRegExp;
    UnicodeString FRegExpError;
    std::unique_ptr<TCompiledRegExp> FCompiled;
};

// The sort state of the shown lists.
class TLPSorting : public rtl::TObject {
  public:
    explicit TLPSorting(TLEProject* AProject) : FProject(AProject) {}

    // -1 sorts by name; 0 or more by the values of that language column.
    int LangIndex() const { return FLangIndex; }
    void SetLangIndex(int Value) { FLangIndex = Value; }
    TSortOrder SortOrder() const { return FSortOrder; }
    void SetSortOrder(TSortOrder Value) { FSortOrder = Value; }
    // The locale of the sorted column, kept with the sort by the main window.
    uint32_t LocaleID = 0;
    TLEProject* Project() const { return FProject; }

    // By name (with the full name deciding between equal names), or by full name alone when
    // CompFullName; nothing happens without a sort order.
    void ApplyToPropList(TLinearPropertyList& AList, bool CompFullName) const;
    // By full name; the string-table unit "RC" by the number of each name.
    void ApplyToConstList(TLinearConstantList& AList) const;
    void ApplyToConstList(TLinearExternalList& AList) const;

  private:
    int Compare(const TLocItem& A, const TLocItem& B, bool FullName) const;
    bool SortsStringIDs() const;

    int FLangIndex = -1;
    TSortOrder FSortOrder = idiomatix::soNone;
    TLEProject* FProject;
};

class TLEProject : public idiomatix::TLangFileProject {
  public:
    TLEProject();
    ~TLEProject() override;

    TLinearPropertyList& PropertyList() const { return *FPropertyList; }
    TLinearPropertyList& ShownPropertyList() const { return *FShownPropertyList; }
    TLinearConstantList& ConstantList() const { return *FConstantList; }
    TLinearConstantList& ShownConstantList() const { return *FShownConstantList; }
    TLinearExternalList& ExtItemsList() const { return *FExtItemsList; }
    TLinearExternalList& ShownExtItemsList() const { return *FShownExtItemsList; }
    TLPFilter& Filter() const { return *FFilter; }
    TLPSorting& Sorting() const { return *FSorting; }
    const UnicodeString& DisplayName() const { return FDisplayName; }
    const UnicodeString& PEFileName() const { return FPEFileName; }
    void SetPEFileName(const UnicodeString& Value) { FPEFileName = Value; }

    // Back to the empty state after an open that failed half-way.
    void Reinitialize();

  protected:
    void InternalOpen(const UnicodeString& ANativeFileName, bool ALibrary, bool AReadOnly) override;
    bool InternalClose(bool SaveNative) override;
    void InternalOpenLanguage(const UnicodeString& AFileName, bool AReadOnly) override;
    bool InternalCloseLanguage(int Index, bool& AllowClose) override;

  private:
    void ClearLists();
    void FillLists();
    // Asks whether to save a modified language; false when the user cancels. A failed save
    // raises ELEProjectError.
    bool SaveModifiedLanguage(int Index);

    std::unique_ptr<TLinearPropertyList> FPropertyList;
    std::unique_ptr<TLinearPropertyList> FShownPropertyList;
    std::unique_ptr<TLinearConstantList> FConstantList;
    std::unique_ptr<TLinearConstantList> FShownConstantList;
    std::unique_ptr<TLinearExternalList> FExtItemsList;
    std::unique_ptr<TLinearExternalList> FShownExtItemsList;
    std::unique_ptr<TLPFilter> FFilter;
    std::unique_ptr<TLPSorting> FSorting;
    UnicodeString FDisplayName;
    UnicodeString FPEFileName;
};

// The editor's one project: the main window's, or the one a batch run works on while it runs
// (null before and after).
extern TLEProject* ActiveProject;

// ---- Template members of the section filters

template <class TItem, class TList>
bool TLPSectionFilter<TItem, TList>::Check(const TItem* Item) const {
    return FParent->Check(Item) && SectionCheck(*Item);
}

template <class TItem, class TList>
void TLPSectionFilter<TItem, TList>::FilterList(TList& AList) const {
    std::vector<TItem*> kept;
    kept.reserve(size_t(AList.Count()));
    for (int i = 0; i < AList.Count(); ++i)
        if (Check(AList.Items(i)))
            kept.push_back(AList.Items(i));
    AList.Clear();
    for (TItem* item : kept)
        AList.Add(item);
}

template <class TItem, class TList>
int TLPSectionFilter<TItem, TList>::GetFilteredListCount(const TList& AList) {
    struct TRestore {
        UnicodeString& name;
        UnicodeString saved;
        ~TRestore() { name = std::move(saved); }
    } restore{FName, FName};
    FName.clear();
    int count = 0;
    for (int i = 0; i < AList.Count(); ++i)
        if (Check(AList.Items(i)))
            ++count;
    return count;
}

} // namespace lexibench

#pragma once
// The in-memory translation database: values of one text per language column, the items
// that carry them, and the tree of forms, resource-string units and external groups that
// holds the items.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/Types.h"
#include "vprocs/VUtils.h"

namespace idiomatix {

using rtl::AnsiString;
using rtl::TObject;
using rtl::TStream;
using rtl::TStrings;
using rtl::UnicodeString;
using TDateTime = double;

class ELocStorageError : public rtl::Exception {
  public:
    using Exception::Exception;
};

// Raised when a new item ID is asked for and the branch has already handed out the largest.
inline constexpr const char16_t* SNoFreeItemID = u"No free item ID left";

// The delimiter callers pass to GetFullName.
inline constexpr char16_t NAME_DIVIDER = u'.';

// Stored in files by its ordinal: the order is fixed.
enum TLocValueType : uint8_t {
    ptFloat = 0,
    ptInteger = 1,
    ptString = 2,
    ptList = 3,
    ptStringList = 4,
    ptBinary = 5,
    ptEnumValue = 6,
    ptSet = 7,
    ptBigInt = 8
};

// Item bits kept in the attributes of the native value, and the value bit "verified".
inline constexpr int LOC_ATTR_HIDDEN = 4;
inline constexpr int LOC_ATTR_UNTRANSLATABLE = 8;
inline constexpr int LOC_ATTR_SUBSTITUTED = 16;
inline constexpr int LOC_ATTR_UNICODE = 32;
inline constexpr int LOC_ATTR_VERIFIED = 256;

// Variant type codes of the values that a refresh receives.
inline constexpr uint16_t varInteger = 0x0003;
inline constexpr uint16_t varDouble = 0x0005;
inline constexpr uint16_t varBoolean = 0x000B;
inline constexpr uint16_t varInt64 = 0x0014;
inline constexpr uint16_t varString = 0x0100;
inline constexpr uint16_t varUString = 0x0102;

// A value handed to Refresh: a number, a boolean, an 8-bit text or a UTF-16 text, with the
// variant type code that says which.
class TLocVariant {
  public:
    TLocVariant(const UnicodeString& text) : vtype_(varUString), text_(text) {}
    TLocVariant(const char16_t* text) : vtype_(varUString), text_(text) {}
    // 8-bit text in the system's ANSI code page.
    static TLocVariant FromAnsi(const AnsiString& text);
    TLocVariant(int32_t v) : vtype_(varInteger), int_(v) {}
    TLocVariant(int64_t v) : vtype_(varInt64), int_(v) {}
    TLocVariant(double v) : vtype_(varDouble), float_(v) {}
    TLocVariant(bool v) : vtype_(varBoolean), int_(v ? 1 : 0) {}

    uint16_t VType() const { return vtype_; }
    UnicodeString AsWideText() const;
    AnsiString AsAnsiText() const;

  private:
    TLocVariant() = default;
    uint16_t vtype_ = varUString;
    UnicodeString text_;
    AnsiString ansi_;
    int64_t int_ = 0;
    double float_ = 0;
};

class TLocValueList;
class TLocStorage;

// One language value of one item.
class TLocValue : public TObject {
  public:
    explicit TLocValue(TLocValueList* AValueList);

    TLocValueList* ValueList() const { return FValueList; }
    TLocValueType ValueType() const;
    bool IsTranslated() const;

    const UnicodeString& Value() const { return FValue; }
    void SetValue(const UnicodeString& AValue) { FValue = AValue; }
    void SetValue(UnicodeString&& AValue) { FValue = std::move(AValue); }
    int ValueVersion() const { return FValueVersion; }
    void SetValueVersion(int AVersion) { FValueVersion = AVersion; }
    TDateTime Modified() const { return FModified; }
    void SetModified(TDateTime AModified) { FModified = AModified; }
    uint16_t Attributes() const { return FAttributes; }
    void SetAttributes(uint16_t AAttributes) { FAttributes = AAttributes; }
    uint16_t LangID() const { return FLangID; }
    void SetLangID(uint16_t ALangID) { FLangID = ALangID; }

    // True when every bit of the mask is set.
    bool GetAttribute(int Index) const;
    void SetAttribute(int Index, bool Value);

    // Compares by the value's type: numbers numerically, texts exactly; an empty text is
    // equal only to an empty text; other types never compare equal. A malformed number
    // raises rtl::EConvertError.
    bool IsEqualTo(const UnicodeString& AValue) const;
    // Takes a new text unless it equals the current one; a version other than -1 is stored.
    void Refresh(const TLocVariant& AValue, int AVersion);
    // Three-way order for sorting by a language column: numbers before other types before
    // texts; numbers by value, texts ordinally without "&". A strict weak ordering.
    int CompareWith(const TLocValue* aValue) const;

    void SaveValueToStream(TStream& Stream, int FormatVer) const;
    // A stream that ends before the value raises rtl::EReadError.
    void ReadValueFromStream(TStream& Stream, int FormatVer);

    AnsiString AsAnsiString() const;
    void SetAsAnsiString(const AnsiString& S);
    AnsiString AsUtf8() const;
    void SetAsUtf8(const AnsiString& S);
    int32_t AsInteger() const;
    void SetAsInteger(int32_t V);
    double AsFloat() const;
    void SetAsFloat(double V);
    // Raises rtl::EConvertError on malformed text.
    int64_t AsBigInt() const;
    void SetAsBigInt(int64_t V);
    // The text split into lines; owned by the value and overwritten by the next call.
    TStrings& AsStrings();

  private:
    TLocValueList* FValueList;
    TDateTime FModified = 0;
    UnicodeString FValue;
    int FValueVersion = 0;
    uint16_t FAttributes = 0;
    uint16_t FLangID;
    std::unique_ptr<rtl::TStringList> FStrings;
};

// The value record of a language file: what one value of type T takes in a file of format
// FormatVer. Floats are an IEEE double and integers a signed 32-bit number (both only from
// format 4 on), strings and string lists a compact UTF-16 string; other types take nothing.
// The language file and TLocValue's stream methods all read and write values through these.
bool IsValueRecordStored(TLocValueType T, int FormatVer);
void WriteValueRecord(TStream& Stream, TLocValueType T, const TLocValue& Value, int FormatVer);
// The text the record gives the value; nothing for a type that takes no bytes. The cursor
// reader raises the cursor's own error, the stream reader the stream's read error.
std::optional<UnicodeString> ReadValueRecord(rtl::TByteCursor& C, TLocValueType T, int FormatVer);
std::optional<UnicodeString> ReadValueRecord(TStream& Stream, TLocValueType T, int FormatVer);

// The values of one item, one per language column; owns them.
class TLocValueList : public vprocs::TVObjectList {
  public:
    explicit TLocValueList(TLocValueType AValueType);
    TLocValueType ValueType() const { return FValueType; }
    void SetValueType(TLocValueType AValueType) { FValueType = AValueType; }
    TLocValue* Items(int Index) const { return static_cast<TLocValue*>(GetItem(Index)); }

  private:
    TLocValueType FValueType;
};

class TNamedItem : public TObject {
  public:
    explicit TNamedItem(UnicodeString AName) : FName(std::move(AName)) {}
    const UnicodeString& Name() const { return FName; }
    bool Used() const { return FUsed; }
    void SetUsed(bool AUsed) { FUsed = AUsed; }
    virtual void Mark(bool AUsed) { FUsed = AUsed; }

  private:
    UnicodeString FName;
    bool FUsed = false;
};

// An owning list kept sorted by name. Items enter only through Add, which remembers the
// index it found last and appends a name that sorts after the last one without a search, so
// adding names in sorted order costs no search.
class TNamedItemList : public vprocs::TVObjectList {
  public:
    TNamedItemList() = default;

    TNamedItem* Items(int Index) const { return static_cast<TNamedItem*>(GetItem(Index)); }
    bool CaseSensitive() const { return FCaseSensative; }
    int CompareNames(const UnicodeString& A, const UnicodeString& B) const;

    int IndexByName(const UnicodeString& AName) const;
    TNamedItem* Add(const UnicodeString& AName);
    // The same, moving the name into a new item.
    TNamedItem* Add(UnicodeString&& AName);
    void MarkAll(bool AUsed);
    void Clear() override;
    // Deletes the items no refresh has marked; returns how many leaf items went.
    virtual int DeleteUnusedItems() { return 0; }

  protected:
    virtual TNamedItem* CreateNewItem(UnicodeString AName) = 0;
    // True when found; Index is the match or the insertion place.
    bool BinarySearch(const UnicodeString& AName, int& Index) const;
    void Changed() override;

    int FCurIndex = -1;
    bool FCaseSensative = false;

  private:
    template <class Name> TNamedItem* AddNamed(Name&& AName);

    // Exact look-ups by name go through a hash table of the slots, so a look-up in a long list
    // reads one compact table and the item it finds instead of every item on a binary search's
    // way. After a change the binary search serves until enough look-ups without a further
    // change have paid for rebuilding the table.
    struct TNameSlot {
        uint32_t hash = 0;
        uint32_t slot = 0; // index + 1; 0 marks an empty entry
    };
    uint32_t NameHash(const UnicodeString& AName) const;
    bool NameTableReady() const;
    void BuildNameTable() const;
    int IndexByNameTable(const UnicodeString& AName) const;

    mutable std::vector<TNameSlot> FNameTable;
    mutable uint64_t FNameTableChanges = ~uint64_t(0);
    mutable uint64_t FStaleChanges = ~uint64_t(0);
    mutable int FStaleLookups = 0;
    uint64_t FChanges = 0;
};

class TLinearList;

// An item with an ID and one value per language column.
class TLocItem : public TNamedItem {
  public:
    TLocItem(TLocStorage* ALocStorage, int AID, UnicodeString AName, TLocValueType AValueType);

    int ID() const { return FID; }
    void SetID(int AID);
    // Moves on whenever any item's ID changes, so copies of IDs know when they are stale.
    static uint64_t IDGeneration();
    TLocStorage* LocStorage() const { return FLocStorage; }
    TLocValueList& Values() const { return FValues; }
    TLocValue* MainValue() const { return FValues.Items(0); }
    TLocValue* CurLangValue() const { return FValues.Items(GetCurLangIndex()); }
    TLocValueType ValueType() const { return FValues.ValueType(); }

    virtual int GetCurLangIndex() const { return 0; }
    virtual UnicodeString GetFullName(char16_t Delimiter) const { return Name(); }

    int AddValue(const UnicodeString& AValue, uint16_t ALangID);
    // Refreshing marks the item used.
    void RefreshValue(int ValueIndex, const TLocVariant& AValue, int AVersion);
    void RefreshMainValue(const TLocVariant& AValue, int AVersion);
    bool IsTranslated(int Index) const;
    bool GetAttribute(int Index) const { return MainValue()->GetAttribute(Index); }
    void SetAttribute(int Index, bool Value) { MainValue()->SetAttribute(Index, Value); }

  protected:
    // Gives the item one empty value for every translation column of its storage.
    void AddValues();

  private:
    int FID;
    TLocStorage* FLocStorage;
    // Held in the item itself: one heap object less for each of a storage's many items.
    mutable TLocValueList FValues;
};

class TLocItemList : public TNamedItemList {
  public:
    TLocItem* Items(int Index) const { return static_cast<TLocItem*>(GetItem(Index)); }
    int IndexByID(int AID) const;
    int IndexByValue(const UnicodeString& AValue) const;
    TLocItem* FindByName(const UnicodeString& AName) const;
    int DeleteUnusedItems() override;

  protected:
    void FillLinearList(TLinearList* AList) const;
};

// A non-owning flat view over items of one kind; valid while the storage keeps its shape.
class TLinearList : public TObject {
  public:
    int Count() const { return int(FItems.size()); }
    bool Sorted() const { return FSorted; }
    void SetSorted(bool ASorted);
    void Clear();
    // Binary search when sorted, else the first match of a linear scan; -1 when none.
    int IndexByID(int AID) const;
    // Sorts by ascending ID and sets the sorted flag.
    void SortByID();
    int IDAt(int Index) const { return GetLocItem(Index)->ID(); }
    friend int BinSearch(const TLinearList& AList, int AID, int Lo, int Hi);

  protected:
    friend class TLocItemList;
    TLocItem* GetLocItem(int Index) const;
    void SetLocItem(int Index, TLocItem* AItem);
    void AddLocItem(TLocItem* AItem);
    void AssignItems(const TLinearList& AList);

    std::vector<TLocItem*> FItems;
    bool FSorted = false;

  private:
    // What a copy of the IDs was made from: the list's own changes and the items' IDs.
    struct TIDsKey {
        uint64_t changes = ~uint64_t(0);
        uint64_t generation = 0;
        bool operator==(const TIDsKey&) const = default;
    };
    // The IDs of a sorted list side by side, so a search reads one compact array instead of
    // every item on its way. After a change the items themselves are searched until enough
    // lookups without a further change have paid for a new copy, so alternating changes and
    // lookups never cost a copy each.
    mutable std::vector<int> FSortedIDs;
    mutable TIDsKey FSortedIDsKey;
    mutable TIDsKey FStaleKey;
    mutable int FStaleLookups = 0;
    uint64_t FChanges = 0;
};

// Binary search of a list sorted by ascending ID between Lo and Hi; -1 when absent.
int BinSearch(const TLinearList& AList, int AID, int Lo, int Hi);
// The order of a linear list sorted by ID: -1, 0 or 1 as Item1's ID is below, equal to or
// above Item2's.
int ResItemCompareIDFunc(const TLocItem* Item1, const TLocItem* Item2);

class TLocProperty;
class TLocConstant;
class TLocExtItem;

template <class T> class TLinearItemList : public TLinearList {
  public:
    T* Items(int Index) const { return static_cast<T*>(GetLocItem(Index)); }
    void SetItem(int Index, T* AItem) { SetLocItem(Index, AItem); }
    void Add(T* AItem) { AddLocItem(AItem); }
    void Assign(const TLinearItemList& AList) { AssignItems(AList); }
};

class TLinearPropertyList : public TLinearItemList<TLocProperty> {
  public:
    // Case-insensitive; an empty component name stands for the form's own properties.
    int IndexByName(const UnicodeString& FormName, const UnicodeString& CompName,
                    const UnicodeString& PropName) const;
};

class TLinearConstantList : public TLinearItemList<TLocConstant> {
  public:
    // Both names matched without case, although constant lists are case-sensitive.
    int IndexByName(const UnicodeString& UnitName, const UnicodeString& ConstName) const;
};

class TLinearExternalList : public TLinearItemList<TLocExtItem> {};

// ---- the tree ----

class TLocForm;
class TLocComponent;
class TLocUnit;
class TLocExtGroup;

class TLocPropertyList : public TLocItemList {
  public:
    explicit TLocPropertyList(TLocComponent* AParent) : FParent(AParent) {}
    TLocComponent* Parent() const { return FParent; }
    TLocProperty* Items(int Index) const;
    // Returns the existing property unchanged, else a new one with the checked ID.
    TLocProperty* Add(int AID, const UnicodeString& AName, TLocValueType AValueType);
    TLocProperty* Add(int AID, UnicodeString&& AName, TLocValueType AValueType);
    TLocProperty* FindByName(const UnicodeString& AName) const;
    void FillLinearList(TLinearPropertyList* AList) const { TLocItemList::FillLinearList(AList); }

  protected:
    TNamedItem* CreateNewItem(UnicodeString AName) override;

  private:
    void PrepareNew(int AID, TLocValueType AValueType);

    TLocComponent* FParent;
    TLocValueType FNewType = ptString;
    int FNewID = 0;
};

class TLocProperty : public TLocItem {
  public:
    TLocProperty(int AID, UnicodeString AName, TLocValueType AValueType, TLocComponent* AParent);
    TLocComponent* Parent() const { return FParent; }
    // Nil for a property of the form itself.
    TLocComponent* Component() const;
    TLocForm* Form() const;
    TLocValueType PropertyType() const { return ValueType(); }
    void SetPropertyType(TLocValueType AType) { Values().SetValueType(AType); }
    int GetCurLangIndex() const override;
    UnicodeString GetFullName(char16_t Delimiter) const override;

  private:
    TLocComponent* FParent;
};

class TLocComponent : public TNamedItem {
  public:
    TLocComponent(UnicodeString AName, TLocForm* AParentForm);
    TLocForm* ParentForm() const { return FParentForm; }
    TLocPropertyList& Properties() const { return *FProperties; }
    uint16_t Attributes() const { return FAttributes; }
    void SetAttributes(uint16_t A) { FAttributes = A; }
    // The form this component is on, or the form itself.
    virtual TLocForm* OwnerForm() const { return FParentForm; }
    TLocStorage* LocStorage() const;

    void Mark(bool AUsed) override;
    virtual UnicodeString GetFullName(char16_t Delimiter) const;
    bool AllValuesAreNative(int LangIndex) const;

  private:
    TLocForm* FParentForm;
    std::unique_ptr<TLocPropertyList> FProperties;
    uint16_t FAttributes = 0;
};

class TLocComponentList : public TNamedItemList {
  public:
    explicit TLocComponentList(TLocForm* AParent) : FParent(AParent) {}
    TLocComponent* Items(int Index) const { return static_cast<TLocComponent*>(GetItem(Index)); }
    TLocComponent* Add(const UnicodeString& AName);
    TLocComponent* FindByName(const UnicodeString& AName) const;
    int DeleteUnusedItems() override;
    int TotalPropCount() const;

  protected:
    TNamedItem* CreateNewItem(UnicodeString AName) override;

  private:
    TLocForm* FParent;
};

class TLocForm : public TLocComponent {
  public:
    TLocForm(UnicodeString AName, TLocStorage* ALocStorage);
    TLocStorage* FormStorage() const { return FLocStorage; }
    TLocComponentList& Components() const { return *FComponents; }
    TLocForm* OwnerForm() const override { return const_cast<TLocForm*>(this); }

    void Mark(bool AUsed) override;
    UnicodeString GetFullName(char16_t Delimiter) const override { return Name(); }

    // An empty component name addresses the form's own properties.
    TLocProperty* AddProperty(int AID, const UnicodeString& ACompName,
                              const UnicodeString& APropName, TLocValueType APropType);
    // The form itself for an empty name.
    TLocComponent* FindComponent(const UnicodeString& ACompName) const;
    TLocProperty* FindProperty(const UnicodeString& ACompName,
                               const UnicodeString& APropName) const;
    // Own properties first, then each component's; sorted by ID when asked.
    void FillLinearList(TLinearPropertyList* AList, bool Sorted) const;
    int TotalPropCount() const;

  private:
    void AppendProperties(TLinearPropertyList* AList) const;
    friend class TLocFormList;

    TLocStorage* FLocStorage;
    std::unique_ptr<TLocComponentList> FComponents;
};

class TLocFormList : public TNamedItemList {
  public:
    explicit TLocFormList(TLocStorage* ALocStorage) : FLocStorage(ALocStorage) {}
    TLocForm* Items(int Index) const { return static_cast<TLocForm*>(GetItem(Index)); }
    TLocForm* Add(const UnicodeString& AName);
    TLocForm* FindByName(const UnicodeString& AName) const;
    // Unused properties go; components stay even when empty; a form left empty goes.
    int DeleteUnusedItems() override;
    void FillLinearList(TLinearPropertyList* AList, bool Sorted) const;

  protected:
    TNamedItem* CreateNewItem(UnicodeString AName) override;

  private:
    TLocStorage* FLocStorage;
};

class TLocConstantList : public TLocItemList {
  public:
    explicit TLocConstantList(TLocUnit* AParent);
    TLocUnit* Parent() const { return FParent; }
    TLocConstant* Items(int Index) const;
    TLocConstant* Add(int AID, const UnicodeString& AName, int AStringID);
    TLocConstant* Add(int AID, UnicodeString&& AName, int AStringID);
    TLocConstant* FindByName(const UnicodeString& AName) const;
    // Linear; identifiers above 65535 never match.
    int IndexByStringID(uint16_t AStringID) const;
    int MinRSID() const;
    void FillLinearList(TLinearConstantList* AList) const { TLocItemList::FillLinearList(AList); }

  protected:
    TNamedItem* CreateNewItem(UnicodeString AName) override;

  private:
    void PrepareNew(int AID, int AStringID);

    TLocUnit* FParent;
    int FNewID = 0;
    int FNewStringID = 0;
};

class TLocConstant : public TLocItem {
  public:
    TLocConstant(int AID, UnicodeString AName, int AStringID, TLocUnit* AParent);
    TLocUnit* ResUnit() const { return FResUnit; }
    int StringID() const { return FStringID; }
    void SetStringID(int AStringID) { FStringID = AStringID; }
    UnicodeString GetFullName(char16_t Delimiter) const override;

  private:
    TLocUnit* FResUnit;
    int FStringID;
};

class TLocUnit : public TNamedItem {
  public:
    TLocUnit(UnicodeString AName, TLocStorage* ALocStorage);
    TLocConstantList& Constants() const { return *FConstants; }
    uint16_t Attributes() const { return FAttributes; }
    void SetAttributes(uint16_t A) { FAttributes = A; }
    bool IsProjectMember() const { return (FAttributes & 1) != 0; }
    TLocStorage* LocStorage() const { return FLocStorage; }
    void Mark(bool AUsed) override;
    virtual UnicodeString GetFullName(char16_t Delimiter) const { return Name(); }

  private:
    std::unique_ptr<TLocConstantList> FConstants;
    uint16_t FAttributes = 0;
    TLocStorage* FLocStorage;
};

class TLocUnitList : public TNamedItemList {
  public:
    explicit TLocUnitList(TLocStorage* ALocStorage) : FLocStorage(ALocStorage) {}
    TLocUnit* Items(int Index) const { return static_cast<TLocUnit*>(GetItem(Index)); }
    TLocUnit* Add(const UnicodeString& AName);
    TLocUnit* FindByName(const UnicodeString& AName) const;
    int DeleteUnusedItems() override;
    void FillLinearList(TLinearConstantList* AList, bool Sorted) const;
    int MinRSID() const;

  protected:
    TNamedItem* CreateNewItem(UnicodeString AName) override;

  private:
    TLocStorage* FLocStorage;
};

class TLocExtItemList : public TLocItemList {
  public:
    explicit TLocExtItemList(TLocExtGroup* AParent) : FParent(AParent) {}
    TLocExtGroup* Parent() const { return FParent; }
    TLocExtItem* Items(int Index) const;
    TLocExtItem* Add(int AID, const UnicodeString& AName);
    TLocExtItem* AddEx(int AID, const UnicodeString& AName, TLocValueType AValueType);
    TLocExtItem* FindByName(const UnicodeString& AName) const;
    void FillLinearList(TLinearExternalList* AList) const { TLocItemList::FillLinearList(AList); }

  protected:
    TNamedItem* CreateNewItem(UnicodeString AName) override;

  private:
    TLocExtGroup* FParent;
    int FNewID = 0;
    TLocValueType FNewType = ptString;
};

class TLocExtItem : public TLocItem {
  public:
    TLocExtItem(int AID, UnicodeString AName, TLocExtGroup* AParent,
                TLocValueType AItemType = ptString);
    TLocExtGroup* Group() const { return FGroup; }
    UnicodeString GetFullName(char16_t Delimiter) const override;

  private:
    TLocExtGroup* FGroup;
};

class TLocExtGroup : public TNamedItem {
  public:
    TLocExtGroup(UnicodeString AName, TLocStorage* ALocStorage);
    TLocExtItemList& ExtItems() const { return *FExtItems; }
    uint16_t Attributes() const { return FAttributes; }
    void SetAttributes(uint16_t A) { FAttributes = A; }
    TLocStorage* LocStorage() const { return FLocStorage; }
    void Mark(bool AUsed) override;
    virtual UnicodeString GetFullName(char16_t Delimiter) const { return Name(); }
    TLocExtItem* AddItem(int AID, const UnicodeString& AItemName, TLocValueType AValueType);

  private:
    std::unique_ptr<TLocExtItemList> FExtItems;
    uint16_t FAttributes = 0;
    TLocStorage* FLocStorage;
};

class TLocExtGroupList : public TNamedItemList {
  public:
    explicit TLocExtGroupList(TLocStorage* ALocStorage) : FLocStorage(ALocStorage) {}
    TLocExtGroup* Items(int Index) const { return static_cast<TLocExtGroup*>(GetItem(Index)); }
    TLocExtGroup* Add(const UnicodeString& AName);
    TLocExtGroup* FindByName(const UnicodeString& AName) const;
    int DeleteUnusedItems() override;
    void FillLinearList(TLinearExternalList* AList, bool Sorted) const;

  protected:
    TNamedItem* CreateNewItem(UnicodeString AName) override;

  private:
    TLocStorage* FLocStorage;
};

// One language identifier per language column.
class TLocaleList : public TObject {
  public:
    int Count() const { return int(FItems.size()); }
    int Add(uint16_t Value);
    uint16_t Items(int Index) const;
    void SetItem(int Index, uint16_t Value);
    void Delete(int Index);

  private:
    std::vector<uint16_t> FItems;
};

class TLocStorage : public TObject {
  public:
    TLocStorage();
    ~TLocStorage() override;
    TLocStorage(const TLocStorage&) = delete;
    TLocStorage& operator=(const TLocStorage&) = delete;

    TLocFormList& Forms() const { return *FForms; }
    TLocUnitList& Units() const { return *FUnits; }
    TLocExtGroupList& ExtGroups() const { return *FExtGroups; }
    const TLocaleList& Locales() const { return *FLocales; }
    int LangCount() const { return FLocales->Count(); }
    uint16_t MainLangID() const { return FMainLangID; }
    void SetMainLangID(uint16_t ALangID);
    int CurLangIndex() const { return FCurLangIndex; }
    void SetCurLangIndex(int AIndex) { FCurLangIndex = AIndex; }
    int MaxPropID() const { return FMaxPropID; }
    int MaxConstID() const { return FMaxConstID; }
    int MaxExtItemID() const { return FMaxExtItemID; }

    // An ID above the maximum raises it; a negative ID asks for the next one; 0 stays 0.
    // Raises ELocStorageError when the next one would pass the largest Integer.
    int CheckPropID(int AID) { return CheckID(FMaxPropID, AID); }
    int CheckConstID(int AID) { return CheckID(FMaxConstID, AID); }
    int CheckExtItemID(int AID) { return CheckID(FMaxExtItemID, AID); }

    // New column with a copy of column ABaseIndex's texts, version -1; returns its index.
    int AddLanguage(int ABaseIndex, uint16_t ALangID);
    void RemoveLanguage(int Index);
    void SetLanguageLangID(int Index, uint16_t ALangID);

    TLocProperty* AddProperty(int AID, const UnicodeString& AFormName,
                              const UnicodeString& ACompName, const UnicodeString& APropName,
                              TLocValueType APropType);
    TLocConstant* AddConstant(int AID, const UnicodeString& AUnitName,
                              const UnicodeString& AConstName, int AStringID);
    TLocExtItem* AddExternalItem(int AID, const UnicodeString& AGroupName,
                                 const UnicodeString& AItemName);

    TLocProperty* FindProperty(const UnicodeString& AFormName, const UnicodeString& ACompName,
                               const UnicodeString& APropName) const;
    TLocConstant* FindConstant(const UnicodeString& AUnitName,
                               const UnicodeString& AConstName) const;
    TLocExtItem* FindExtItem(const UnicodeString& AGroupName, const UnicodeString& AItemName) const;
    TLocConstant* FindConstantOnlyByName(const UnicodeString& AConstName) const;
    TLocExtItem* FindExtItemOnlyByName(const UnicodeString& AItemName) const;
    TLocProperty* FindPropByIntID(int AID) const;
    TLocConstant* FindConstByIntID(int AID) const;
    TLocExtItem* FindExtItemByID(int AID) const;
    // Skips the unit named exactly "RC" unless UseRCUnit.
    TLocConstant* FindConstByIDEx(uint16_t StringID, bool UseRCUnit) const;
    TLocConstant* FindConstByID(uint16_t StringID) const { return FindConstByIDEx(StringID, true); }
    TLocConstant* FindConstByValueEx(const UnicodeString& Value, bool UseRCUnit) const;
    TLocConstant* FindConstByValue(const UnicodeString& Value) const {
        return FindConstByValueEx(Value, true);
    }
    TLocExtItem* FindExtItemByValue(const UnicodeString& Value) const;

    int IndexOfLocale(uint16_t Locale) const;
    // A language-only identifier (below $400) finds the first column of that language; a
    // full identifier finds only its own column.
    int IndexOfLanguage(uint16_t Locale) const;
    uint16_t GetLocale(int Index) const;

    void MarkAll(bool AUsed);
    void GetFormNames(TStrings& Strings) const;

  private:
    static int CheckID(int& AMax, int AID);
    void CollectItems(TLinearConstantList& AConsts, TLinearPropertyList& AProps,
                      TLinearExternalList& AExts) const;

    std::unique_ptr<TLocFormList> FForms;
    std::unique_ptr<TLocUnitList> FUnits;
    std::unique_ptr<TLocExtGroupList> FExtGroups;
    std::unique_ptr<TLocaleList> FLocales;
    uint16_t FMainLangID;
    int FCurLangIndex = 0;
    int FMaxPropID = 0;
    int FMaxConstID = 0;
    int FMaxExtItemID = 0;
};

// Re-encode the texts of one column: properties, constants and external items.
void ConvertLangResByCodePage(TLocStorage* ALocStorage, int LangIndex, int FromCodePage,
                              int ToCodePage);
void ConvertLangResByLocale(TLocStorage* ALocStorage, int LangIndex, uint32_t FromLocale,
                            uint32_t ToLocale);

} // namespace idiomatix

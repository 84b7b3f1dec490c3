#pragma once
// Line lists with the framework's semantics: name=value lines, sorted lists with a
// duplicates rule, one object pointer per line, Text and CommaText.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/rtl/Types.h"

namespace rtl {

enum TDuplicates : uint8_t { dupIgnore = 0, dupAccept = 1, dupError = 2 };

class TStrings : public TObject {
  public:
    ~TStrings() override = default;

    // Storage, provided by the concrete list.
    virtual int Count() const = 0;
    virtual UnicodeString Get(int index) const = 0;
    virtual void Put(int index, const UnicodeString& s) = 0;
    virtual TObject* GetObject(int index) const = 0;
    virtual void PutObject(int index, TObject* object) = 0;
    virtual void Insert(int index, const UnicodeString& s) = 0;
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void BeginUpdate() {}
    virtual void EndUpdate() {}

    // Built on the storage.
    virtual int Add(const UnicodeString& s);
    int AddObject(const UnicodeString& s, TObject* object);
    void InsertObject(int index, const UnicodeString& s, TObject* object);
    void AddStrings(const TStrings& other);
    virtual void Assign(const TStrings& other);
    virtual int IndexOf(std::u16string_view s) const;
    int IndexOfName(std::u16string_view name) const;
    int IndexOfObject(const TObject* object) const;
    void Exchange(int a, int b);
    void Move(int from, int to);
    bool Equals(const TStrings& other) const;

    UnicodeString operator[](int index) const { return Get(index); }
    UnicodeString Strings(int index) const { return Get(index); }
    void SetStrings(int index, const UnicodeString& s) { Put(index, s); }
    TObject* Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject* object) { PutObject(index, object); }

    // name=value lines; a line without the separator has an empty name.
    UnicodeString Names(int index) const;
    UnicodeString Values(std::u16string_view name) const;
    // An empty value deletes the line; otherwise the line is replaced or added.
    void SetValues(std::u16string_view name, const UnicodeString& value);
    UnicodeString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const UnicodeString& value);
    char16_t NameValueSeparator() const { return nameValueSeparator_; }
    void SetNameValueSeparator(char16_t c) { nameValueSeparator_ = c; }

    // Lines joined by CR LF, each followed by one; assigning splits on CR LF, CR or LF.
    UnicodeString Text() const;
    void SetText(std::u16string_view text);
    UnicodeString CommaText() const;
    void SetCommaText(std::u16string_view text);
    UnicodeString DelimitedText() const;
    void SetDelimitedText(std::u16string_view text);
    char16_t Delimiter() const { return delimiter_; }
    void SetDelimiter(char16_t c) { delimiter_ = c; }
    char16_t QuoteChar() const { return quoteChar_; }
    void SetQuoteChar(char16_t c) { quoteChar_ = c; }
    bool StrictDelimiter() const { return strictDelimiter_; }
    void SetStrictDelimiter(bool v) { strictDelimiter_ = v; }

    // Text files: the byte-order mark decides (UTF-8, UTF-16 LE/BE); without one the bytes
    // are read as UTF-8, falling back to Latin-1 when they are not valid UTF-8.
    void LoadFromFile(const UnicodeString& fileName);
    // Writes UTF-8 (with a byte-order mark when asked), replacing the file atomically.
    void SaveToFile(const UnicodeString& fileName, bool writeBom = false) const;

    // Compares two lines as IndexOf and sorting do; the base compares by the locale without case.
    virtual int CompareStrings(std::u16string_view a, std::u16string_view b) const;

  protected:
    UnicodeString GetDelimitedText(char16_t delimiter, char16_t quote, bool strict) const;
    void SetDelimitedTextWith(std::u16string_view text, char16_t delimiter, char16_t quote,
                              bool strict);

  private:
    char16_t nameValueSeparator_ = u'=';
    char16_t delimiter_ = u',';
    char16_t quoteChar_ = u'"';
    bool strictDelimiter_ = false;
};

class TStringList : public TStrings {
  public:
    TStringList() = default;
    explicit TStringList(bool ownsObjects) : ownsObjects_(ownsObjects) {}
    ~TStringList() override;
    TStringList(const TStringList&) = delete;
    TStringList& operator=(const TStringList&) = delete;

    int Count() const override { return int(items_.size()); }
    UnicodeString Get(int index) const override;
    const UnicodeString& Ref(int index) const;
    void Put(int index, const UnicodeString& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    void Insert(int index, const UnicodeString& s) override;
    void Delete(int index) override;
    void Clear() override;
    void BeginUpdate() override { ++updateCount_; }
    void EndUpdate() override;

    int Add(const UnicodeString& s) override;
    int IndexOf(std::u16string_view s) const override;
    // Binary search of a sorted list: true when found; Index is the match or the place to insert.
    bool Find(std::u16string_view s, int& index) const;
    void Sort();
    void CustomSort(const std::function<int(TStringList&, int, int)>& compare);

    bool Sorted() const { return sorted_; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return duplicates_; }
    void SetDuplicates(TDuplicates d) { duplicates_ = d; }
    bool CaseSensitive() const { return caseSensitive_; }
    void SetCaseSensitive(bool v);
    bool OwnsObjects() const { return ownsObjects_; }
    void SetOwnsObjects(bool v) { ownsObjects_ = v; }

    int CompareStrings(std::u16string_view a, std::u16string_view b) const override;

    TNotifyEvent OnChange;
    TNotifyEvent OnChanging;

  private:
    struct Item {
        UnicodeString text;
        TObject* object = nullptr;
    };
    void CheckIndex(int index, int limit) const;
    void Changing();
    void Changed();
    void InsertItem(int index, const UnicodeString& s, TObject* object);
    void FreeObject(TObject* object) const;

    std::vector<Item> items_;
    bool sorted_ = false;
    bool caseSensitive_ = false;
    bool ownsObjects_ = false;
    TDuplicates duplicates_ = dupIgnore;
    int updateCount_ = 0;
};

[[noreturn]] void RaiseListIndexError(int index);

// The text of a text file's bytes by the rules of TStrings::LoadFromFile, line breaks kept as
// they are; HasBom, when given, tells whether the bytes began with a byte-order mark.
UnicodeString DecodeTextFileBytes(const TBytes& bytes, bool* hasBom = nullptr);

} // namespace rtl

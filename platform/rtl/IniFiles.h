#pragma once
// INI files that keep their exact text layout. The file is held as its lines with their own
// line breaks; comments (";"), blank lines, lines that are not name=value, spacing and the
// order of sections and keys survive a load and save unchanged, and a write touches only the
// line of its key (or adds the key after the last entry of its section, or a new section at
// the end of the file).
//
// Names: section and key names are trimmed and compare without case (A..Z). A section that
// appears twice is read as one; of duplicate keys the first wins.
// Values: the text after the first "=" exactly as written, blanks included, so that a value
// written is read back unchanged; the typed readers ignore blanks around their number.
// Files: a missing file is an empty INI; reading follows the byte-order-mark rules of
// TStrings::LoadFromFile; saving writes UTF-8 (with a byte-order mark when the file had one)
// and replaces the file atomically.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"

namespace rtl {

RTL_DECLARE_EXCEPTION(EIniFileException, Exception);

inline constexpr const char16_t* SIniInvalidSection = u"\"%s\" is not a valid INI section name";
inline constexpr const char16_t* SIniInvalidKey = u"\"%s\" is not a valid INI key name";
inline constexpr const char16_t* SIniLineBreakInValue = u"The value of \"%s\" holds a line break";

// The whole file in memory; changes reach the file on UpdateFile.
class TMemIniFile : public TObject {
  public:
    // Raises EFOpenError when the file exists but cannot be read.
    explicit TMemIniFile(const UnicodeString& fileName);
    ~TMemIniFile() override = default;
    TMemIniFile(const TMemIniFile&) = delete;
    TMemIniFile& operator=(const TMemIniFile&) = delete;

    const UnicodeString& FileName() const { return fileName_; }

    bool SectionExists(std::u16string_view section);
    bool ValueExists(std::u16string_view section, std::u16string_view ident);

    UnicodeString ReadString(std::u16string_view section, std::u16string_view ident,
                             const UnicodeString& def);
    // Decimal or "$"/"0x" hexadecimal; the default for a missing or malformed value.
    int32_t ReadInteger(std::u16string_view section, std::u16string_view ident, int32_t def);
    // An integer value: 0 is false, any other true; the default when it is not an integer.
    bool ReadBool(std::u16string_view section, std::u16string_view ident, bool def);
    // "." as decimal separator, whatever the C locale.
    double ReadFloat(std::u16string_view section, std::u16string_view ident, double def);

    // Names holding a line break, a section name holding "]" and a key name that is empty,
    // holds "=" or starts with ";" or "[" raise EIniFileException, as does a value holding a
    // line break: written, they would change the file's structure.
    void WriteString(std::u16string_view section, std::u16string_view ident,
                     std::u16string_view value);
    void WriteInteger(std::u16string_view section, std::u16string_view ident, int32_t value);
    void WriteBool(std::u16string_view section, std::u16string_view ident, bool value); // "1"/"0"
    void WriteFloat(std::u16string_view section, std::u16string_view ident, double value);

    // Each replaces the contents of Strings: key names, section names, name=value lines.
    void ReadSection(std::u16string_view section, TStrings& strings);
    void ReadSections(TStrings& strings);
    void ReadSectionValues(std::u16string_view section, TStrings& strings);

    // Removes the section's header and lines up to its last entry; comments and blank lines
    // after that are left to the section that follows.
    void EraseSection(std::u16string_view section);
    // Removes every line of the key in the section.
    void DeleteKey(std::u16string_view section, std::u16string_view ident);

    // Writes the text to the file (EFCreateError/EWriteError when it cannot).
    void UpdateFile();

  protected:
    // Called before every operation and after every change that altered the text.
    virtual void BeforeAccess() {}
    virtual void AfterChange() {}
    void Load();

  private:
    struct Line {
        UnicodeString text;
        UnicodeString lineBreak; // empty only for a last line without one
    };
    struct Section {
        UnicodeString name;
        size_t header; // index of the "[name]" line
        size_t end;    // index of the next header, or the line count
    };
    struct Key {
        UnicodeString name;
        size_t line;
        size_t valueStart; // after the first "="
    };

    std::vector<Section> Sections() const;
    std::vector<Key> Keys(const Section& s) const;
    // The first key of that name over every occurrence of the section; false when there is none.
    bool FindKey(std::u16string_view section, std::u16string_view ident, Key& key) const;
    size_t LastEntry(const Section& s) const;
    UnicodeString NewLineBreak() const;
    void InsertLine(size_t index, const UnicodeString& text);

    UnicodeString fileName_;
    std::vector<Line> lines_;
    bool hasBom_ = false;
};

// An INI file whose every change is written at once. It reads the file again before each
// operation, so that changes made meanwhile by others are seen and not overwritten.
class TIniFile : public TMemIniFile {
  public:
    explicit TIniFile(const UnicodeString& fileName) : TMemIniFile(fileName) {}

  protected:
    void BeforeAccess() override { Load(); }
    void AfterChange() override { UpdateFile(); }
};

} // namespace rtl

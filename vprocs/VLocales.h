#pragma once
// Locales: names, abbreviations, ISO codes, code pages and font charsets of Windows locale
// identifiers (LCIDs), the lists and the tree of the installed locales, and the conversion of
// text between UTF-16 and ANSI by code page or by locale.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"
#include "platform/win/Module.h"

namespace vprocs {

using rtl::AnsiString;
using rtl::UnicodeString;

class ELocalesError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* SCanNotGetLocaleInfo = u"Can not get locale info";

enum TLocaleListOpt : uint8_t { llByLanguage = 0, llAll = 1, llGrouped = 2 };

// The lists keep a locale's LCID in the object slot of its line (a number, not an object).
inline rtl::TObject* LCIDToObject(uint32_t lcid) {
    return reinterpret_cast<rtl::TObject*>(uintptr_t(lcid));
}
inline uint32_t ObjectToLCID(const rtl::TObject* object) {
    return uint32_t(reinterpret_cast<uintptr_t>(object));
}

// The item LCType of the locale; "" when the system does not know the locale or the item.
// Raises ELocalesError when the system's two answers (length, then text) disagree.
UnicodeString LocaleInfo(uint32_t lcid, uint32_t lcType);
UnicodeString LocaleEngName(uint32_t lcid);
UnicodeString LocaleLangName(uint32_t lcid);
UnicodeString AbbrByLocale(uint32_t lcid);
uint32_t LocaleByAbbr(std::u16string_view abbr);
uint32_t LocaleByAbbrEx(std::u16string_view abbr, TLocaleListOpt opt);
uint32_t GetPrimaryLangID(uint32_t lcid);
void GetLocaleList(rtl::TStrings& strings, TLocaleListOpt opt);

// What FillLocaleTree needs of a tree view; the screen layer implements it over its control.
class TVLocaleTreeView {
  public:
    virtual ~TVLocaleTreeView() = default;
    virtual void Clear() = 0;
    // Adds a node under Parent (nullptr: a top node) and returns the handle of the new node.
    virtual void* AddNode(void* parent, const UnicodeString& caption, uint32_t data) = 0;
};

struct TVLocaleTreeNode {
    UnicodeString Caption;
    uint32_t Data = 0;
    std::vector<TVLocaleTreeNode> Children;
};

// The installed locales grouped by language, sorted by caption; a language with one locale is
// a single node with the locale's full name.
std::vector<TVLocaleTreeNode> BuildLocaleTree();
void FillLocaleTree(TVLocaleTreeView& treeView);

UnicodeString LocaleToISOTag(uint32_t lcid);
UnicodeString LocaleToISOPair(uint32_t lcid);
uint32_t ISOTagToLocale(std::u16string_view s);
uint32_t ISOPairToLocale(std::u16string_view s);

int GetCodePageByLocale(uint32_t lcid);
int GetCharSetByCodePage(int codePage);
int GetCharSetByLocale(uint32_t lcid);

// The conversions treat code page 0, and one the system cannot convert with, as the system's
// ANSI code page. Characters that the code page cannot hold become "?"; Lost (when given)
// tells whether that happened, so a caller never reports a lossy conversion as a clean one.
UnicodeString StrToWideByCodePage(std::string_view s, int codePage);
AnsiString WideToStrByCodePage(std::u16string_view w, int codePage, bool* lost = nullptr);
UnicodeString StrToWideByLocale(std::string_view s, uint32_t lcid);
AnsiString WideToStrByLocale(std::u16string_view w, uint32_t lcid, bool* lost = nullptr);
// W encoded with the first code page and decoded with the second (repairs text that was read
// with the wrong code page).
UnicodeString ConvertWideStrByLocale(std::u16string_view w, uint32_t fromLcid, uint32_t toLcid,
                                     bool* lost = nullptr);
UnicodeString ConvertWideStrByCodePage(std::u16string_view w, int fromCodePage, int toCodePage,
                                       bool* lost = nullptr);

// The locale's ANSI code page holds right-to-left characters.
bool IsMiddleEast(uint32_t lcid);

using win::HMODULE;
// Copies the string-table entry ID of Instance into Buffer, NUL-terminated and cut to
// BufferMax - 1 characters; returns the characters copied (0 when there is no such entry).
int Win9x_LoadStringW(HMODULE instance, uint32_t id, char16_t* buffer, int bufferMax);

} // namespace vprocs

#pragma once
// Helpers shared by the table engine's source files; not part of its interface.
#include <string>
#include <string_view>

#include "platform/rtl/Format.h"
#include "vprocs/vbase.h"

struct UCollator;

namespace vprocs::vbase_detail {

[[noreturn]] inline void Fail(const char16_t* message) {
    throw EVBaseError(UnicodeString(message));
}
[[noreturn]] inline void Fail(const char16_t* message,
                              std::initializer_list<rtl::TFormatArg> args) {
    throw EVBaseError(rtl::Format(message, args));
}

// The collation of a Windows locale (0: the user's default), with or without case.
const UCollator* CollatorFor(uint32_t locale, bool ignoreCase);
// The ampersand rule of lookups, applied to the record's side of a comparison only (so that
// "&File" is found by "File" and "A&&B" by "A&B"): a single "&" goes, "&&" becomes "&", and an
// "&" in the last place stays.
template <typename Char> std::basic_string<Char> StripAmpersands(std::basic_string_view<Char> s) {
    std::basic_string<Char> r;
    r.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == Char('&') && i + 1 < s.size()) {
            if (s[i + 1] == Char('&'))
                r.push_back(s[++i]);
            continue;
        }
        r.push_back(s[i]);
    }
    return r;
}

// The text comparison with a collator already chosen (the ampersand rule is the caller's).
int CompareWideWith(std::u16string_view a, std::u16string_view b, const UCollator* collator,
                    TVLocateOptions options, int maxLength);

// ANSI bytes as UTF-16 code units one for one (for names and numbers in descriptors).
UnicodeString Latin1ToWide(std::string_view s);
// UTF-16 text up to its first NUL, from raw little-endian bytes (an odd last byte is ignored).
UnicodeString WideFromBytes(const uint8_t* data, size_t size);
AnsiString AnsiFromBytes(const uint8_t* data, size_t size);

} // namespace vprocs::vbase_detail

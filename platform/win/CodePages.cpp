/*
 * Converts text between Windows code pages and UTF-16 with ICU. Both conversions resolve CP_ACP,
 * open a converter by its ICU name, install a callback for what cannot be converted, and run the
 * whole text in one call. ICU also reports the source offset of each output unit, and a second
 * pass uses these offsets to correct places where ICU's tables differ from the Windows ones. The
 * output is cleared first, so a failed call leaves it empty.
 */
#include "platform/win/CodePages.h"

#include <memory>
#include <string>
#include <vector>

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>
#include <unicode/ucnv_err.h>

#include "platform/win/LocaleTable.h"

namespace win {

namespace {

// The ICU converter standing for a Windows code page; empty when there is none.
std::string ConverterName(uint32_t cp) {
    switch (cp) {
    case 65001:
        return "UTF-8";
    case 20127:
        return "US-ASCII";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 874:
    case 932:
    case 936:
    case 949:
    case 950:
        return "windows-" + std::to_string(cp);
    default:
        break;
    }
    if (cp >= 1250 && cp <= 1258)
        return "windows-" + std::to_string(cp);
    // The part number is the distance from 28590: 28591 gives ISO-8859-1 and 28605 gives
    // ISO-8859-15.
    if ((cp >= 28591 && cp <= 28599) || cp == 28603 || cp == 28605)
        return "ISO-8859-" + std::to_string(cp - 28590);
    switch (cp) {
    case 437:
    case 737:
    case 775:
    case 850:
    case 852:
    case 855:
    case 857:
    case 860:
    case 861:
    case 862:
    case 863:
    case 864:
    case 865:
    case 866:
    case 869:
        return "ibm-" + std::to_string(cp);
    default:
        return {};
    }
}

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using ConverterPtr = std::unique_ptr<UConverter, ConverterCloser>;

// CP_ACP is replaced before the lookup, since ConverterName has no entry for it. The result is
// null for an unknown page and also when ICU has no such converter.
ConverterPtr OpenConverter(uint32_t codePage) {
    if (codePage == CP_ACP)
        codePage = GetACP();
    const std::string name = ConverterName(codePage);
    if (name.empty())
        return nullptr;
    UErrorCode error = U_ZERO_ERROR;
    ConverterPtr converter(ucnv_open(name.c_str(), &error));
    // U_FAILURE lets ICU's warnings pass, so a converter opened with a warning is still used.
    if (U_FAILURE(error))
        return nullptr;
    return converter;
}

// Undefined input always decodes to U+FFFD (some ICU tables would give U+001A).
void ToUnicodeReplacement(const void*, UConverterToUnicodeArgs* args, const char*, int32_t,
                          UConverterCallbackReason reason, UErrorCode* error) {
    // Reasons above UCNV_IRREGULAR are reset, close and clone notices, not bad input, and nothing
    // may be written for them.
    if (reason > UCNV_IRREGULAR)
        return;
    *error = U_ZERO_ERROR;
    static const UChar replacement = 0xFFFD;
    ucnv_cbToUWriteUChars(args, &replacement, 1, 0, error);
}

void FromUnicodeDefaultChar(const void* context, UConverterFromUnicodeArgs* args, const UChar*,
                            int32_t, UChar32, UConverterCallbackReason reason, UErrorCode* error) {
    // ICU also calls this while closing the converter. In WideCharToMultiByte the flag behind
    // context is gone by then, so this return has to come before context is used.
    if (reason > UCNV_IRREGULAR)
        return;
    *error = U_ZERO_ERROR;
    *static_cast<bool*>(const_cast<void*>(context)) = true;
    ucnv_cbFromUWriteBytes(args, "?", 1, 0, error);
}

bool IsPrivateUse(char16_t c) {
    return c >= 0xE000 && c <= 0xF8FF;
}

// ICU's table for 932 permutes three control codes the IBM way (0x1A, 0x1C, 0x7F); the
// Windows code page keeps every control code as it is.
bool IsPermutedControl(uint32_t cp, unsigned c) {
    return cp == 932 && (c == 0x1A || c == 0x1C || c == 0x7F);
}

} // namespace

uint32_t GetACP() {
    return SystemAnsiCodePage;
}

bool IsValidCodePage(uint32_t codePage) {
    // The converter is opened only as a test and closed again at once.
    return OpenConverter(codePage) != nullptr;
}

bool MultiByteToWideChar(uint32_t codePage, std::string_view bytes, UnicodeString& wide) {
    wide.clear();
    // OpenConverter would resolve CP_ACP itself, but IsPermutedControl below needs the real number
    // to recognise 932.
    if (codePage == CP_ACP)
        codePage = GetACP();
    ConverterPtr converter = OpenConverter(codePage);
    if (!converter)
        return false;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setToUCallBack(converter.get(), ToUnicodeReplacement, nullptr, nullptr, nullptr, &error);
    if (bytes.empty())
        return true;
    // Each byte gives at most two UTF-16 units (a supplementary character takes four bytes).
    std::vector<UChar> out(bytes.size() * 2 + 2);
    std::vector<int32_t> offsets(out.size());
    UChar* target = out.data();
    const char* source = bytes.data();
    int32_t* offset = offsets.data();
    // The flush argument is true because this is all the input; a sequence cut off at the end then
    // reaches the callback instead of waiting for more bytes.
    ucnv_toUnicode(converter.get(), &target, out.data() + out.size(), &source,
                   bytes.data() + bytes.size(), offset, true, &error);
    if (U_FAILURE(error))
        return false;
    const size_t count = size_t(target - out.data());
    wide.assign(reinterpret_cast<const char16_t*>(out.data()), count);
    // A single byte that the vendor table parks in the private use area is a hole of the
    // code page, not a character: it decodes as undefined, like the system's iconv says.
    for (size_t i = 0; i < count; ++i) {
        if (offsets[i] < 0)
            continue;
        // The distance to the next unit's offset is the number of bytes read. For the 932 bytes 41
        // 81 40 the offsets are 0 and 1, so the first unit took 1 byte and the second 3 - 1 = 2,
        // and only the first is looked at further.
        const int32_t next = i + 1 < count ? offsets[i + 1] : int32_t(bytes.size());
        if (next - offsets[i] != 1)
            continue;
        const uint8_t byte = uint8_t(bytes[size_t(offsets[i])]);
        if (IsPrivateUse(wide[i]))
            wide[i] = 0xFFFD;
        if (IsPermutedControl(codePage, byte))
            wide[i] = byte;
    }
    return true;
}

bool WideCharToMultiByte(uint32_t codePage, std::u16string_view wide, AnsiString& bytes,
                         bool* usedDefaultChar) {
    bytes.clear();
    // Cleared before the first return, so the caller's flag is false after a failure too.
    if (usedDefaultChar)
        *usedDefaultChar = false;
    if (codePage == CP_ACP)
        codePage = GetACP();
    ConverterPtr converter = OpenConverter(codePage);
    if (!converter)
        return false;
    bool lost = false;
    UErrorCode error = U_ZERO_ERROR;
    ucnv_setFromUCallBack(converter.get(), FromUnicodeDefaultChar, &lost, nullptr, nullptr, &error);
    if (wide.empty())
        return true;
    // Room for the longest form of every unit plus 8 spare bytes: 5 units at 2 bytes each give 18.
    std::string out(wide.size() * size_t(ucnv_getMaxCharSize(converter.get())) + 8, '\0');
    std::vector<int32_t> offsets(out.size());
    char* target = out.data();
    const UChar* source = reinterpret_cast<const UChar*>(wide.data());
    ucnv_fromUnicode(converter.get(), &target, out.data() + out.size(), &source,
                     source + wide.size(), offsets.data(), true, &error);
    if (U_FAILURE(error))
        return false;
    out.resize(size_t(target - out.data()));
    // Each offset leads from an output byte back to its UTF-16 unit, so a permuted control code is
    // replaced by the unit's own value. The pass runs on the shortened output, as offsets past the
    // end were never filled in by ICU.
    for (size_t i = 0; i < out.size(); ++i)
        if (offsets[i] >= 0 && IsPermutedControl(codePage, wide[size_t(offsets[i])]))
            out[i] = char(wide[size_t(offsets[i])]);
    bytes = std::move(out);
    if (usedDefaultChar)
        *usedDefaultChar = lost;
    return true;
}

} // namespace win

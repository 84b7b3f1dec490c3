// Line, comma and delimited lists from any text. The first byte picks the delimiter, the
// quote and strictness; no text may hang the splitter or make more items than it has
// characters, and a list's own comma text reads back into the same list.
#include "platform/rtl/Classes.h"
#include "platform/rtl/UString.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TInput input(data, size);
    const uint8_t settings = input.Setting();
    const rtl::TBytes rest = input.Rest();
    const rtl::UnicodeString text = rtl::Utf8ToUnicode(
        std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size()));
    const char16_t delimiters[] = {u',', u';', u'\t', u' ', u'|', u'"', u'\'', u'a'};

    rtl::TStringList lines;
    lines.SetText(text);
    FUZZ_CHECK(size_t(lines.Count()) <= text.size() + 1);

    rtl::TStringList list;
    list.SetDelimiter(delimiters[settings & 7]);
    list.SetQuoteChar(delimiters[(settings >> 3) & 7]);
    list.SetStrictDelimiter((settings & 64) != 0);
    list.SetDelimitedText(text);
    FUZZ_CHECK(size_t(list.Count()) <= text.size() + 1);
    list.DelimitedText();

    rtl::TStringList comma;
    comma.SetCommaText(text);
    FUZZ_CHECK(size_t(comma.Count()) <= text.size() + 1);
    // Items read from a comma text hold no NUL, so their comma text gives them back.
    rtl::TStringList back;
    back.SetCommaText(comma.CommaText());
    FUZZ_CHECK(back.Equals(comma));
    return 0;
}

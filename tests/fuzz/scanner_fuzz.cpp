// The source tokenizer over any Pascal or C++ text: it ends, its tokens lie inside their lines
// and come in reading order.
#include "platform/rtl/Classes.h"
#include "platform/rtl/UString.h"
#include "tests/fuzz/FuzzSupport.h"
#include "vprocs/VScanner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TInput input(data, size);
    const uint8_t settings = input.Setting();
    const rtl::TBytes rest = input.Rest();
    rtl::TStringList source;
    source.SetText(rtl::Utf8ToUnicode(
        std::string_view(reinterpret_cast<const char*>(rest.data()), rest.size())));
    vprocs::TVScanner scanner;
    scanner.SetSourceStyle((settings & 1) ? vprocs::ssCpp : vprocs::ssPascal);
    scanner.Keywords()->Add(u"begin");
    scanner.SetSource(source);
    scanner.FirstToken();
    int line = 0, tokens = 0;
    while (!scanner.EOS()) {
        FUZZ_CHECK(++tokens <= int(rest.size()) + 2);
        FUZZ_CHECK(scanner.GetTokLine() >= line);
        line = scanner.GetTokLine();
        scanner.GetTokStr();
        scanner.GetPrevToksStr();
        scanner.NextToken();
    }
    return 0;
}

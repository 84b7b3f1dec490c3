// The command-line splitter: any line splits, and the arguments it gives join into a line
// that splits back into the same arguments.
#include "platform/rtl/UString.h"
#include "platform/win/Process.h"
#include "tests/fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const rtl::UnicodeString line =
        rtl::Utf8ToUnicode(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<rtl::UnicodeString> args = win::CommandLineToArgv(line);
    FUZZ_CHECK(args.size() <= line.size() + 1);
    if (!args.empty())
        FUZZ_CHECK(win::CommandLineToArgv(win::ArgvToCommandLine(args)) == args);
    return 0;
}

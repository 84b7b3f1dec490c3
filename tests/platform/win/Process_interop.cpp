// The command-line splitter against a Windows program's own: tools/argv_probe.c is built with
// mingw-w64 and, under wine, starts itself with each command line and prints what it received.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/rtl/UString.h"
#include "platform/win/Process.h"

using namespace win;

TEST(ProcessInterop, CommandLinesSplitAsAWindowsProgramSplitsThem) {
    const char* wine =
        access("/usr/lib/wine/wine64", X_OK) == 0 ? "/usr/lib/wine/wine64" : "wine64";
    if (std::system(("command -v " + std::string(wine) +
                     " >/dev/null 2>&1 && command -v x86_64-w64-mingw32-gcc >/dev/null 2>&1")
                        .c_str()) != 0)
        GTEST_SKIP() << "wine64 or mingw-w64 is not installed";
    const std::vector<std::string> lines = {
        "a  b\tc",
        "\"a b\" c",
        "x\"a b\"y",
        "\"\"",
        "a \"\" b",
        "\"say \"\"hi\"\"\"",
        "a\\\\b",
        "a\\\"b",
        "a\\\\\"b c\"",
        "a\\\\\\\"b",
        "\"c:\\dir\\\\\" next",
        "\"open",
        "$(rm -rf x); `y` | z",
        "\"a\"\"b\" c",
        "a\"b\"\"c d\"e",
        "\"\"\"\"",
        "\\\\\\\\\"x y\"",
        "caf\xC3\xA9 \xE4\xB8\xAD",
        "trailing\\",
    };
    char tmpl[] = "/tmp/vp_argv_probe_XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    {
        std::ofstream out(dir + "/lines.txt", std::ios::binary);
        for (const std::string& l : lines)
            out << l << "\n";
    }
    const std::string build = "x86_64-w64-mingw32-gcc -municode -O1 -o " + dir +
                              "/argv.exe " VP_SOURCE_DIR "/tools/argv_probe.c";
    const std::string run = "WINEPREFIX=" + dir + "/prefix WINEDEBUG=-all " + std::string(wine) +
                            " " + dir + "/argv.exe Z:" + dir + "/lines.txt > " + dir +
                            "/out.txt 2>/dev/null";
    ASSERT_EQ(std::system(build.c_str()), 0);
    ASSERT_EQ(std::system(run.c_str()), 0);
    std::ifstream in(dir + "/out.txt", std::ios::binary);
    std::string got;
    size_t i = 0;
    for (; std::getline(in, got) && i < lines.size(); ++i) {
        std::vector<UnicodeString> theirs;
        std::stringstream ss(got);
        for (std::string arg; std::getline(ss, arg, '\x1F');)
            theirs.push_back(rtl::U(arg));
        EXPECT_EQ(CommandLineToArgv(rtl::U(lines[i])), theirs) << lines[i];
    }
    EXPECT_EQ(i, lines.size());
    std::system(("rm -rf " + dir).c_str());
}

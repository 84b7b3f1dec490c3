// The command-line splitter against a Windows program's own: tools/argv_probe.c is built with
// mingw-w64 and, under wine, starts itself with each command line and prints what it received.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "platform/rtl/UString.h"
#include "platform/win/Process.h"

using namespace win;

// Both splitters get the same lines. The probe answers one output line for each command line, with
// the arguments parted by \x1F, and the two results are compared by position.
TEST(ProcessInterop, CommandLinesSplitAsAWindowsProgramSplitsThem) {
    if (testsupport::Wine().empty() || !testsupport::HasTool("x86_64-w64-mingw32-gcc"))
        GTEST_SKIP() << "wine64 or mingw-w64 is not installed";
    // The lines travel in a text file, one to a row, so a line feed inside one would shift the
    // comparisons after it.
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
    const testsupport::TTempDir dir;
    std::string text;
    for (const std::string& l : lines)
        text += l + "\n";
    testsupport::WriteText(dir.Path("lines.txt"), text);
    const std::string exe = dir.Path("argv.exe");
    ASSERT_EQ(testsupport::RunProgram({"x86_64-w64-mingw32-gcc", "-municode", "-O1", "-o", exe,
                                       testsupport::SourcePath("tools/argv_probe.c")}),
              0);
    // Wine shows the host's root folder as drive Z:, which makes the host path one that the
    // Windows program can open.
    const testsupport::TToolOutput run = testsupport::RunTool(
        testsupport::WineCommand() + " '" + exe + "' 'Z:" + dir.Path("lines.txt") + "'");
    ASSERT_EQ(run.status, 0);
    std::istringstream in(run.output);
    std::string got;
    size_t i = 0;
    for (; std::getline(in, got) && i < lines.size(); ++i) {
        std::vector<UnicodeString> theirs;
        std::stringstream ss(got);
        // Two separators in a row give an empty piece, so an empty argument between others is
        // kept.
        for (std::string arg; std::getline(ss, arg, '\x1F');)
            theirs.push_back(rtl::U(arg));
        EXPECT_EQ(CommandLineToArgv(rtl::U(lines[i])), theirs) << lines[i];
    }
    // The loop also stops when the output ends early, so without this count a probe that printed
    // too little would pass.
    EXPECT_EQ(i, lines.size());
}

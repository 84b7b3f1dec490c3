/*
 * Checks that command lines split by the Windows quoting rules, that joined arguments split back
 * into the same list, and that a child process can be started with or without waiting for its exit
 * code.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/rtl/UString.h"
#include "platform/win/Process.h"

using namespace win;

TEST(Process, CommandLinesSplitAsWindowsProgramsSplitThem) {
    struct Case {
        const char16_t* line;
        std::vector<UnicodeString> args;
    };
    // Inside quotes a doubled quote is one literal quote: the three at the end of the "hi" line
    // are such a pair and then the closing quote. Shell characters have no meaning, so the last
    // line splits at its blanks alone.
    const Case cases[] = {
        {u"", {}},
        {u"  \t ", {}},
        {u"a  b\tc", {u"a", u"b", u"c"}},
        {u"\"a b\" c", {u"a b", u"c"}},
        {u"x\"a b\"y", {u"xa by"}},
        {u"\"\"", {u""}},
        {u"a \"\" b", {u"a", u"", u"b"}},
        {u"\"say \"\"hi\"\"\"", {u"say \"hi\""}},
        {u"a\\\\b", {u"a\\\\b"}},       // backslashes without a quote stay
        {u"a\\\"b", {u"a\"b"}},         // 1 backslash + quote: a quote
        {u"a\\\\\"b c\"", {u"a\\b c"}}, // 2 backslashes + quote: one backslash, grouping
        {u"a\\\\\\\"b", {u"a\\\"b"}},   // 3 backslashes + quote: one backslash and a quote
        {u"\"c:\\dir\\\\\" next", {u"c:\\dir\\", u"next"}},
        {u"\"open", {u"open"}},
        {u"$(rm -rf x); `y` | z", {u"$(rm", u"-rf", u"x);", u"`y`", u"|", u"z"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CommandLineToArgv(c.line), c.args) << rtl::UnicodeToUtf8(c.line);
}

TEST(Process, ArgumentsJoinIntoACommandLineThatSplitsBackIntoThem) {
    const std::vector<std::vector<UnicodeString>> cases = {
        {},
        {u"plain", u"two"},
        {u"with blank", u"", u"tab\there"},
        {u"say \"hi\"", u"c:\\dir\\", u"a\\\"b", u"\\\\"},
        {u"$(rm -rf x); `y` | z"},
    };
    for (const auto& args : cases)
        EXPECT_EQ(CommandLineToArgv(ArgvToCommandLine(args)), args)
            << rtl::UnicodeToUtf8(ArgvToCommandLine(args));
    // The round trip would also accept needless quotes; this fixes that c stays bare.
    EXPECT_EQ(ArgvToCommandLine({u"a b", u"c"}), u"\"a b\" c");
}

TEST(Process, TheProgramKnowsItsOwnArgumentVector) {
    std::vector<UnicodeString> args = ProgramArguments();
    ASSERT_FALSE(args.empty());
    // Holds only while the test program's name or path contains platform_win.
    EXPECT_NE(args[0].find(u"platform_win"), UnicodeString::npos) << rtl::UnicodeToUtf8(args[0]);
}

TEST(Process, WaitingGivesTheExitCode) {
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "python3 is not installed";
    int code = 0;
    ASSERT_TRUE(SpawnProcess(u"python3", {u"-c", u"import sys; sys.exit(7)"}, u"", true, &code));
    EXPECT_EQ(code, 7);
    // Nothing can be started from an empty name, and the 7 left in code is replaced by -1.
    EXPECT_FALSE(SpawnProcess(u"", {}, u"", true, &code));
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(SpawnProcess(u"python3", {u"-c", u"pass"}, u"", false));
}

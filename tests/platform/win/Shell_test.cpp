/*
 * Checks that the open verb, in either case, hands its name unchanged to the installed handler and
 * returns true, while print, an empty name and --help give false.
 */
#include "platform/win/Shell.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Shell, OpenGoesToTheHandlerAndOtherVerbsDoNothing) {
    std::vector<rtl::UnicodeString> opened;
    win::SetShellOpenHandler([&](const rtl::UnicodeString& name) {
        opened.push_back(name);
        return true;
    });
    EXPECT_TRUE(win::ShellExecuteVerb(u"open", u"/opt/help/lexibench.chm"));
    EXPECT_TRUE(win::ShellExecuteVerb(u"OPEN", u"a; rm -rf x"));
    EXPECT_FALSE(win::ShellExecuteVerb(u"print", u"/opt/help/lexibench.chm"));
    // The handler refers to the local vector, so it is taken out before that vector goes.
    win::SetShellOpenHandler(nullptr);
    EXPECT_EQ(opened,
              (std::vector<rtl::UnicodeString>{u"/opt/help/lexibench.chm", u"a; rm -rf x"}));
}

TEST(Shell, ANameLikeAnOptionIsNotHandedToTheOpener) {
    EXPECT_FALSE(win::ShellExecuteVerb(u"open", u"--help"));
    EXPECT_FALSE(win::ShellExecuteVerb(u"open", u""));
}

} // namespace

/*
 * Checks the helpers that turn project settings into usable values: environment references in
 * paths, path lists in quotes, and the options read from a project's .dof file. The last of these
 * builds on the other two, since folders may contain references and the search path comes out
 * quoted.
 */
#include "wizard/LWGlobal.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "wizard/WizardProject_support.h"

using namespace wizlet;

namespace {

TEST(EnvironmentVariablesTest, ReferencesExpandAndEndSafely) {
    // The variables are set for the whole process and stay set after the test. LWG_NESTED leads to
    // a second reference, so its result needs another round of expansion.
    setenv("LWG_ROOT", "C:\\Root", 1);
    setenv("LWG_NESTED", "$(LWG_ROOT)\\bin", 1);
    setenv("LWG_SELF", "x$(LWG_SELF)", 1);
    unsetenv("LWG_UNSET");
    struct {
        const char16_t* in;
        const char16_t* out;
    } cases[] = {
        {u"$(LWG_ROOT)\\out", u"C:\\Root\\out"},
        {u"$(LWG_NESTED);$(LWG_ROOT)", u"C:\\Root\\bin;C:\\Root"},
        {u"a$(LWG_UNSET)b", u"ab"},
        {u"$(LWG_ROOT) and $(unclosed", u"C:\\Root and $(unclosed"},
        {u"plain", u"plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProcessEnvironmentVariables(c.in), c.out);
    // A variable naming itself stops after a bounded number of rounds.
    const UnicodeString self = ProcessEnvironmentVariables(u"$(LWG_SELF)");
    // Each round puts one more "x" in front of the reference, so its position equals the number of
    // rounds done.
    EXPECT_EQ(self.find(u"$(LWG_SELF)"), size_t(MaxEnvExpansionRounds));
}

TEST(FixPathListTest, QuotesItemsAndBreaksLongLists) {
    // Outer blanks are trimmed and inner ones kept, and a semicolon within quotes does not
    // separate items.
    EXPECT_EQ(FixPathList(u"a;\"b;c\"; d e "), u"\"a\";\"b;c\";\"d e\"");
    EXPECT_EQ(FixPathList(u""), u"");
    const UnicodeString item(600, u'x');
    // A quoted item has 602 characters. After such a long line the break takes the place of the
    // semicolon, even before the short "y".
    const UnicodeString joined = FixPathList(item + u";" + item + u";y");
    const UnicodeString quoted = u"\"" + item + u"\"";
    EXPECT_EQ(joined, quoted + u"\r\n" + quoted + u"\r\n\"y\"");
}

TEST(ProjectOptionsTest, DofFileGivesFoldersAndSwitches) {
    wizardtest::TProjectFolder folder;
    setenv("LWG_OUT", "built", 1);
    folder.Write("App.dof", "[Compiler]\nA=8\nB=1\nC=0\n[Directories]\nOutputDir=$(LWG_OUT)\n"
                            "UnitOutputDir=dcu\nSearchPath=lib;other\nConditionals=DEBUG\n"
                            "UsePackages=1\nPackages=vcl;rtl\n");
    TVProjectOptions o;
    LoadProjectOptions(folder.UPath("App.dpr"), o);
    EXPECT_EQ(o.OutputDir, u"built");
    EXPECT_EQ(o.DCUDir, u"dcu");
    EXPECT_EQ(o.PrjSearchPath, u"\"lib\";\"other\"");
    EXPECT_EQ(o.Defines, u"DEBUG");
    EXPECT_TRUE(o.UsePackages);
    EXPECT_EQ(o.Packages, u"vcl;rtl");
    // The file has no key for the image base, so the default applies. Among the switches, 1 gives
    // "+", while 0 and the 8 of A give "-".
    EXPECT_EQ(o.ImageBase, u"4194304");
    EXPECT_EQ(o.CompilerOptions, u" -$A- -$B+ -$C-");

    // A package reads its own output key; a missing file keeps the project folder.
    TVProjectOptions pkg;
    LoadProjectOptions(folder.UPath("App.dpk"), pkg);
    EXPECT_EQ(pkg.OutputDir, folder.UPath(""));
    TVProjectOptions none;
    LoadProjectOptions(folder.UPath("None.dpr"), none);
    EXPECT_EQ(none.OutputDir, folder.UPath(""));
    EXPECT_EQ(none.CompilerOptions, u"");
}

} // namespace

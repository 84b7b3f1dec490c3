// The source processors checked against the compilers: a Pascal program prints the same with
// fpc before and after its literals move into the resource-string unit, and the resource script
// and header compile with mingw-w64 and hold the strings under their IDs.
#include <gtest/gtest.h>

#include "Interop_support.h"
#include "SrcProcs_support.h"
#include "common/TestSupport.h"
#include "platform/rtl/UString.h"

using namespace wizlet;
using rtl::UnicodeString;
using srctest::Text;

// The run edits the scratch files in place, so the output to compare with has to be taken before
// ProcessAllUnits.
TEST(SrcProcsInterop, PascalProgramPrintsTheSameAfterExtraction) {
    if (!testsupport::HasTool("fpc"))
        GTEST_SKIP() << "fpc is not installed";
    srctest::TProject project;
    project.AddUnit("Project.dpr", interop::PascalProgram);
    project.AddUnit("Unit1.pas", interop::PascalUnit);
    const std::string before = interop::RunPascal(project);
    // Two failed builds could yield equal outputs, so the comparison at the end means something
    // only once the first run is known to have printed the greeting.
    ASSERT_NE(before.find("Hello world!"), std::string::npos) << before;

    TPasProcessor p;
    TSrcSettings settings;
    // The default rules are what keeps the FieldByName argument in place, which is checked below.
    settings.ExcludeRules = DefaultExcludeRules;
    p.ApplySettings(settings);
    project.Attach(p, "PrjConst.pas");
    p.ProcessAllUnits();

    const std::string unit = project.Read("Unit1.pas");
    EXPECT_EQ(unit.find("'Hello world!'"), std::string::npos);
    EXPECT_NE(unit.find("WriteLn('kept in place');"), std::string::npos);
    EXPECT_NE(unit.find("FieldByName('excluded field')"), std::string::npos);
    EXPECT_NE(unit.find("Untyped = 'untyped const';"), std::string::npos);
    // The quoted file name in the uses clause is no text for users; moving it into a constant
    // would break the build.
    EXPECT_NE(project.Read("Project.dpr").find("Unit1 in 'Unit1.pas'"), std::string::npos);
    EXPECT_EQ(interop::RunPascal(project), before);
    EXPECT_FALSE(interop::CompilePascal(project, "PrjConst.pas").empty());
}

TEST(SrcProcsInterop, InitCallRunsFirst) {
    if (!testsupport::HasTool("fpc"))
        GTEST_SKIP() << "fpc is not installed";
    srctest::TProject project;
    project.Write("Unit1.pas", interop::PascalUnit);
    rtl::TStringList source;
    source.SetText(srctest::U(interop::PascalProgram));
    TPasProcessor p;
    ASSERT_TRUE(p.AddInitBlock(source, u"WriteLn('init first');"));
    project.Write("Project.dpr", rtl::UnicodeToUtf8(source.Text()));
    // With start position 0, rfind can match only at the very beginning, so 0 means that the
    // output starts with the init line, followed by the program's own first line.
    EXPECT_EQ(interop::RunPascal(project).rfind("init first\nbanner\n", 0), 0u);
}

TEST(SrcProcsInterop, ResourceScriptAndHeaderCompileAndHoldTheStrings) {
    if (!interop::HasMingw())
        GTEST_SKIP() << "mingw-w64 is not installed";
    srctest::TProject project;
    project.Write("shim.h", interop::CppShim);
    project.AddUnit("Unit1.cpp", interop::CppProgram);
    const std::string before = interop::RunCpp(project, "Unit1.cpp", "");

    TCPPProcessor p;
    // Switches to a resource script in place of a Pascal unit, matching the .rc name given next.
    p.SetPascalResourceUnit(false);
    project.Attach(p, "PrjConst.rc");
    p.ProcessAllUnits();
    EXPECT_EQ(project.Read("Unit1.cpp").find("Print(\"Hello"), std::string::npos);

    // IDs count down from 50000 in the order in which the texts are found. The texts cover quotes,
    // control characters, characters beyond ASCII and a backslash, each of which needs its own
    // treatment in a script.
    const std::map<int, std::string> expected = {{50000, "Hello \"world\""},
                                                 {49999, "tab\there\r\nnext line"},
                                                 {49998, "caf\xC3\xA9 \xE4\xB8\xAD\xE6\x96\x87"},
                                                 {49997, "back\\slash"}};
    const std::string exe = interop::BuildCpp(project, "Unit1.cpp", "PrjConst.rc");
    ASSERT_FALSE(exe.empty());
    EXPECT_EQ(interop::StringTable(exe), expected);
    // The string table is read from the executable without running it, so that check is made even
    // without Wine; only comparing the printed output needs it.
    if (!testsupport::Wine().empty()) {
        EXPECT_EQ(interop::RunExe(exe), before);
        EXPECT_NE(before.find("Hello \"world\""), std::string::npos) << before;
    }
}

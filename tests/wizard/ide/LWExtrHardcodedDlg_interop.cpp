// What the extraction dialog writes compiles: the program of two Pascal units prints the same
// with fpc after both units moved their literals into "PrjConst.pas".
#include <gtest/gtest.h>

#include "ExtractProject_support.h"
#include "WizardDlg_support.h"
#include "wizard/ide/LWExtrHardcodedDlg.h"

using namespace wizlet;

// Calls the button handlers directly, so no screen is needed, and compares the program's output
// from before and after the rewrite.
TEST(ExtrHardcodedDlgInterop, TheRewrittenUnitsAndTheConstantsUnitCompileAndPrintAsBefore) {
    if (!testsupport::HasTool("fpc"))
        GTEST_SKIP() << "fpc is not installed";
    wizdlgtest::InstallDialogs();
    wizdlgtest::TExtractProject files;
    const std::string before = files.BuildAndRun();
    // A failed build gives "", and two failed builds would compare equal at the end, so the first
    // output is checked against known lines.
    ASSERT_NE(before.find("Hello from A\nBye from A\nhello from a\nText of B\n"), std::string::npos)
        << before;

    auto p = files.Open();
    auto dlg = TdlgExtractHardcoded::CreateByProject(p.get());
    dlg->UnitList().AddFromStrings(files.UnitFiles(), false);
    dlg->edFileName->SetText(u"PrjConst.pas");
    dlg->FillUnitsView();
    dlg->btnScanClick(nullptr);
    // Each Next writes the shown unit and brings the next one, so two units need two passes before
    // the last page.
    for (int unit = 0; unit < 2; ++unit) {
        ASSERT_EQ(dlg->pcSteps->ActivePage(), dlg->tsUnit);
        dlg->btnSelAllStrClick(nullptr);
        dlg->btnNextClick(nullptr);
    }
    ASSERT_EQ(dlg->pcSteps->ActivePage(), dlg->tsFinish);
    EXPECT_EQ(files.Read("UnitA.pas").find("'Hello from A'"), std::string::npos);
    EXPECT_EQ(files.Read("UnitB.pas").find("'Text of B'"), std::string::npos);
    // This builds the rewritten sources. "Hello from A" and "hello from a" must still print in
    // their own spelling, though the dialog chooses them together.
    EXPECT_EQ(files.BuildAndRun(), before);
}

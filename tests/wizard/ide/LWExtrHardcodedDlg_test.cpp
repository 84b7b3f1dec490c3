// The extraction dialog without a screen: scanning two Pascal units, toggling literals by
// mouse, double click and space, renaming a constant, writing unit by unit, stopping, and a
// C++ unit; the source box; what the project model stores afterwards.
#include <filesystem>
#include <gtest/gtest.h>

#include "ExtractProject_support.h"
#include "WizardDlg_support.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "vprocs/VHtmlHlp.h"
#include "wizard/LWGlobal.h"
#include "wizard/LWLocPrjDialogs.h"
#include "wizard/ide/LWDlgSupport.h"
#include "wizard/ide/LWExtrHardcodedDlg.h"

using namespace wizlet;
using wizdlgtest::TExtractProject;

namespace {

// Drives the dialog by its handlers and grid events without showing it; the helpers below turn a
// literal's text into a row and act on that row as a user would.
class ExtrHardcodedDlgTest : public testing::Test {
  protected:
    void SetUp() override { wizdlgtest::InstallDialogs(); }

    // Stands in for the steps that ExtractHardcodedStrings would do: the unit list is filled
    // first, since FillUnitsView builds the grid from it. The dialog gets the address of the
    // model, so the caller keeps p alive as long as the dialog.
    std::unique_ptr<TdlgExtractHardcoded> Dialog(TVLocProject& p, const TExtractProject& files) {
        auto dlg = TdlgExtractHardcoded::CreateByProject(&p);
        dlg->UnitList().AddFromStrings(files.UnitFiles(), false);
        dlg->edFileName->SetText(DefaultResUnitFileName);
        dlg->FillUnitsView();
        return dlg;
    }
    // Compares the literal column, 1, and gives the first match or -1. Tests look rows up this way
    // so that they don't depend on the order of the grid.
    static int RowOf(const TdlgExtractHardcoded& dlg, const UnicodeString& text) {
        for (int i = 0; i < dlg.sgStrings->RowCount(); ++i)
            if (dlg.sgStrings->Cells(1, i) == text)
                return i;
        return -1;
    }
    // Column 0 holds the check mark as text: "1" for chosen, "0" for not.
    static bool Marked(const TdlgExtractHardcoded& dlg, int row) {
        return dlg.sgStrings->Cells(0, row) == u"1";
    }
    static void ClickMark(TdlgExtractHardcoded& dlg, int row) {
        // The middle of the cell is used so that the press lands on the mark whatever the widths
        // are: a cell from 0 to 20 is pressed at 10.
        const vcl::TRect r = dlg.sgStrings->CellRect(0, row);
        dlg.sgStrings->MouseDown(vcl::mbLeft, {}, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
        dlg.sgStrings->MouseUp(vcl::mbLeft, {}, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    }
    static void PressSpace(TdlgExtractHardcoded& dlg, int row) {
        // The key acts on the current row, so the row is selected first.
        dlg.sgStrings->SetRow(row);
        uint16_t key = vcl::VK_SPACE;
        dlg.sgStrings->KeyDown(key, {});
    }
};

TEST_F(ExtrHardcodedDlgTest, WithoutAProjectTheDialogRefusesToOpen) {
    try {
        TdlgExtractHardcoded::CreateByProject(nullptr);
        // Reached only if nothing was thrown; an exception of another type is not caught here and
        // fails the test as well.
        FAIL() << "no error";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), u"LocProject is not specified");
    }
}

TEST_F(ExtrHardcodedDlgTest, TheUnitsPageListsEveryUnitCheckedWithNameAndFolder) {
    TExtractProject files;
    auto p = files.Open();
    auto dlg = Dialog(*p, files);
    EXPECT_EQ(dlg->Caption(), u"Extract hardcoded strings");
    EXPECT_EQ(dlg->BorderStyle(), vcl::bsSizeToolWin);
    // The tabs are hidden, so a user moves between the pages by the buttons alone and can't skip a
    // step.
    for (int i = 0; i < dlg->pcSteps->PageCount(); ++i)
        EXPECT_FALSE(dlg->pcSteps->Pages(i)->TabVisible());
    EXPECT_EQ(dlg->pcSteps->ActivePage(), dlg->tsUnits);
    EXPECT_FALSE(dlg->pnlCPP->Visible());
    ASSERT_EQ(dlg->sgUnits->RowCount(), 2);
    EXPECT_EQ(dlg->sgUnits->Cells(1, 0), u"UnitA.pas");
    EXPECT_EQ(dlg->sgUnits->Cells(1, 1), u"UnitB.pas");
    // The trailing delimiter is removed on both sides, so the check doesn't depend on whether the
    // grid shows one.
    EXPECT_EQ(rtl::ExcludeTrailingPathDelimiter(dlg->sgUnits->Cells(2, 0)),
              rtl::ExcludeTrailingPathDelimiter(rtl::U(files.Dir())));
    EXPECT_EQ(dlg->sgUnits->Cells(0, 0), u"1");

    dlg->btnUnselectAllClick(nullptr);
    // The marks of rows 0 and 1 are joined into one text, so "10" means UnitA checked and UnitB
    // not.
    EXPECT_EQ(dlg->sgUnits->Cells(0, 0) + dlg->sgUnits->Cells(0, 1), u"00");
    // Makes the state "01" first, because inverting a mixed state shows that each row is turned by
    // itself: "01" becomes "10".
    dlg->sgUnits->SetCells(0, 1, u"1");
    dlg->btnInvertSelectionClick(nullptr);
    EXPECT_EQ(dlg->sgUnits->Cells(0, 0) + dlg->sgUnits->Cells(0, 1), u"10");
    dlg->btnSelectAllClick(nullptr);
    EXPECT_EQ(dlg->sgUnits->Cells(0, 0) + dlg->sgUnits->Cells(0, 1), u"11");
}

// Walks through a whole run. UnitA is chosen in part, by different input ways and with a renamed
// constant, and UnitB in full; the files are read after each Next, as that is when a unit is
// written.
TEST_F(ExtrHardcodedDlgTest, ScanTogglesRenameNextAndFinishRewriteBothUnits) {
    TExtractProject files;
    auto p = files.Open();
    auto dlg = Dialog(*p, files);
    dlg->btnScanClick(nullptr);
    ASSERT_EQ(dlg->pcSteps->ActivePage(), dlg->tsUnit);
    ASSERT_NE(dlg->ShownUnit(), nullptr);
    EXPECT_EQ(dlg->ShownUnit()->Name(), u"UnitA");
    EXPECT_EQ(dlg->lblUnitTitle->Caption(), u"Process string constants in unit \"UnitA\"");

    const int hello = RowOf(*dlg, u"Hello from A");
    const int bye = RowOf(*dlg, u"Bye from A");
    const int again = RowOf(*dlg, u"hello from a");
    ASSERT_GE(hello, 0);
    ASSERT_GE(bye, 0);
    ASSERT_GE(again, 0);
    // A scan only proposes: nothing is chosen until the user marks it.
    EXPECT_FALSE(Marked(*dlg, hello));
    // The mouse on the mark chooses the literal, and its equal text follows.
    ClickMark(*dlg, hello);
    EXPECT_TRUE(Marked(*dlg, hello));
    // This row was not clicked. It is marked because its text equals the clicked one apart from
    // case.
    EXPECT_TRUE(Marked(*dlg, again));
    // A press on the mark of a row that was already toggled takes it back; space toggles too.
    PressSpace(*dlg, bye);
    EXPECT_TRUE(Marked(*dlg, bye));
    PressSpace(*dlg, bye);
    EXPECT_FALSE(Marked(*dlg, bye));
    // The double click goes to the cell that is current, here the literal's text and not its mark.
    dlg->sgStrings->SetCol(1);
    dlg->sgStrings->SetRow(bye);
    dlg->sgStrings->DblClick();
    EXPECT_TRUE(Marked(*dlg, bye));
    // Only the constant column can be edited.
    EXPECT_TRUE(dlg->sgStrings->Columns()->Columns(0)->ReadOnly());
    EXPECT_TRUE(dlg->sgStrings->Columns()->Columns(1)->ReadOnly());
    EXPECT_FALSE(dlg->sgStrings->Columns()->Columns(2)->ReadOnly());
    // Writes the new name straight into the constant column, the one that can be edited.
    dlg->sgStrings->SetCells(2, hello, u"SGreeting");
    // Chosen rows are drawn bold.
    for (int row : {hello, RowOf(*dlg, u"Bye from A")}) {
        // A new font for each row, so bold set for one row can't make the check of the next one
        // pass.
        vcl::TFont font;
        vprocs::TVCellProperties props;
        props.Font = &font;
        dlg->sgStrings->OnGetCellProps(dlg->sgStrings, 1, row, props);
        EXPECT_TRUE(font.Style().Contains(vcl::fsBold)) << row;
    }
    // Clears the choice to see the plain font, and also to check further down that the typed name
    // outlives it.
    dlg->btnUnselAllStrClick(nullptr);
    vcl::TFont plain;
    vprocs::TVCellProperties props;
    props.Font = &plain;
    dlg->sgStrings->OnGetCellProps(dlg->sgStrings, 1, hello, props);
    EXPECT_FALSE(plain.Style().Contains(vcl::fsBold));
    ClickMark(*dlg, hello);
    ClickMark(*dlg, RowOf(*dlg, u"Bye from A"));
    // Unmarking and marking again must not bring back the proposed name.
    EXPECT_EQ(dlg->sgStrings->Cells(2, hello), u"SGreeting");

    // Writes the constants file and UnitA, then shows UnitB, since that unit was checked too.
    dlg->btnNextClick(nullptr);
    EXPECT_TRUE(dlg->UnitsRewritten());
    ASSERT_EQ(dlg->pcSteps->ActivePage(), dlg->tsUnit);
    EXPECT_EQ(dlg->ShownUnit()->Name(), u"UnitB");
    const std::string unitA = files.Read("UnitA.pas");
    // The quotes belong to the searched text: the literal must be gone from the code, and the new
    // name must stand in its place.
    EXPECT_EQ(unitA.find("'Hello from A'"), std::string::npos) << unitA;
    EXPECT_NE(unitA.find("SGreeting"), std::string::npos) << unitA;
    const std::string constants = files.Read("PrjConst.pas");
    // The constant carries the typed name and the text in the case of the clicked literal, not
    // that of "hello from a".
    EXPECT_NE(constants.find("SGreeting = 'Hello from A';"), std::string::npos) << constants;

    dlg->btnSelAllStrClick(nullptr);
    for (int i = 0; i < dlg->sgStrings->RowCount(); ++i)
        EXPECT_TRUE(Marked(*dlg, i));
    dlg->btnNextClick(nullptr);
    EXPECT_EQ(dlg->pcSteps->ActivePage(), dlg->tsFinish);
    EXPECT_EQ(files.Read("UnitB.pas").find("'Text of B'"), std::string::npos);
    // A button with a modal result closes its form with it, so Finish ends the dialog with mrOk.
    EXPECT_EQ(dlg->btnFinish->ModalResult(), vcl::mrOk);
}

// A Next that fails must leave everything as it was, so that the user can choose another file name
// and try again.
TEST_F(ExtrHardcodedDlgTest, ANextThatCannotWriteKeepsTheUnitAndThePage) {
    TExtractProject files;
    auto p = files.Open();
    const std::string before = files.Read("UnitA.pas");
    auto dlg = Dialog(*p, files);
    dlg->btnScanClick(nullptr);
    dlg->btnSelAllStrClick(nullptr);
    // The resource-string unit cannot be written: a folder holds its name.
    std::filesystem::create_directory(files.Path("PrjConst.pas"));
    // The exception reaches the caller, and the checks after it cover the page, the shown unit,
    // the rewritten flag and the source text. The flag matters because the model stores the file
    // name after a stop if it is set.
    EXPECT_THROW(dlg->btnNextClick(nullptr), rtl::Exception);
    EXPECT_EQ(dlg->pcSteps->ActivePage(), dlg->tsUnit);
    EXPECT_EQ(dlg->ShownUnit()->Name(), u"UnitA");
    EXPECT_FALSE(dlg->UnitsRewritten());
    EXPECT_EQ(files.Read("UnitA.pas"), before);
}

// Next with nothing chosen must pass the unit by without saving it, since even a save of equal
// code could change line ends or encoding.
TEST_F(ExtrHardcodedDlgTest, UnselectInvertAndAnUnchosenUnitStaysByteIdentical) {
    TExtractProject files;
    auto p = files.Open();
    const std::string before = files.Read("UnitA.pas");
    auto dlg = Dialog(*p, files);
    dlg->btnScanClick(nullptr);
    dlg->btnSelAllStrClick(nullptr);
    // All rows are marked before this, so the inversion must leave none.
    dlg->btnInvertStrClick(nullptr);
    for (int i = 0; i < dlg->sgStrings->RowCount(); ++i)
        EXPECT_FALSE(Marked(*dlg, i));
    // The second inversion marks all rows again, which gives the unselect button something to
    // clear before Next.
    dlg->btnInvertStrClick(nullptr);
    dlg->btnUnselAllStrClick(nullptr);
    dlg->btnNextClick(nullptr);
    EXPECT_FALSE(dlg->UnitsRewritten());
    EXPECT_EQ(files.Read("UnitA.pas"), before);
}

// An empty choice is no error: the unit page is skipped, as there is no unit to show on it.
TEST_F(ExtrHardcodedDlgTest, ScanningNoSelectedUnitGoesToTheEnd) {
    TExtractProject files;
    auto p = files.Open();
    auto dlg = Dialog(*p, files);
    dlg->btnUnselectAllClick(nullptr);
    dlg->btnScanClick(nullptr);
    EXPECT_EQ(dlg->pcSteps->ActivePage(), dlg->tsFinish);
}

TEST_F(ExtrHardcodedDlgTest, TheSourceBoxShowsElevenNumberedLinesFromFiveBefore) {
    rtl::TStringList source, lines;
    // 120 lines are enough to test the start, the middle and the end of a source with the same
    // list.
    for (int i = 1; i <= 120; ++i)
        source.Add(u"line " + rtl::IntToStr(i));
    int selected = -1;
    // The index counts from 0 while the printed numbers count from 1. Five lines before index 2
    // would be -3, so the excerpt starts at 0 and the selected line is 2 within it.
    SourceExcerpt(source, 2, lines, selected);
    ASSERT_EQ(lines.Count(), 11);
    EXPECT_EQ(lines[0], u"     1: line 1");
    EXPECT_EQ(lines[10], u"    11: line 11");
    EXPECT_EQ(selected, 2);
    // Here there is room: 99 - 5 = 94 is the first index, printed as 95, and the selected line is
    // 5. Numbers are padded to six places, so "95" has four spaces before it and "105" three.
    SourceExcerpt(source, 99, lines, selected);
    ASSERT_EQ(lines.Count(), 11);
    EXPECT_EQ(lines[0], u"    95: line 95");
    EXPECT_EQ(lines[10], u"   105: line 105");
    EXPECT_EQ(selected, 5);
    SourceExcerpt(source, 118, lines, selected);
    EXPECT_EQ(lines.Count(), 7);
    EXPECT_EQ(lines[6], u"   120: line 120");
}

TEST_F(ExtrHardcodedDlgTest, SelectingALiteralShowsItsSource) {
    TExtractProject files;
    auto p = files.Open();
    auto dlg = Dialog(*p, files);
    dlg->btnScanClick(nullptr);
    const int bye = RowOf(*dlg, u"Bye from A");
    dlg->ShowSourceOf(bye);
    // The index counts within the excerpt, not within the unit, so it fits the lines of memSource
    // directly.
    const int selected = dlg->SourceSelectedLine();
    ASSERT_GE(selected, 0);
    // Searched for, not compared, because the line begins with its number and holds the whole
    // statement.
    EXPECT_NE(dlg->memSource->Lines()->Get(selected).find(u"'Bye from A'"), UnicodeString::npos);
}

TEST_F(ExtrHardcodedDlgTest, AResourceScriptTargetTurnsTheFileNameToRc) {
    TExtractProject files;
    auto p = files.Open();
    auto dlg = Dialog(*p, files);
    // The choice of the target type is on a panel that stays hidden until C++ scanning is on.
    dlg->SetCPPScanning(true);
    EXPECT_TRUE(dlg->pnlCPP->Visible());
    dlg->SetResUnitType(rutRC);
    // The handler is called by hand after the type is set; it is the step whose effect on the file
    // name is tested. The base name stays and the extension follows the type, here from .pas to
    // .rc and below back again.
    dlg->rbResTypeClick(dlg->rbRC);
    EXPECT_EQ(dlg->edFileName->Text(), u"PrjConst.rc");
    EXPECT_EQ(dlg->ResUnitType(), rutRC);
    dlg->SetResUnitType(rutPascal);
    dlg->rbResTypeClick(dlg->rbPascal);
    EXPECT_EQ(dlg->edFileName->Text(), u"PrjConst.pas");
}

// The same path as for Pascal, but with a C++ source and a resource script as the target.
TEST_F(ExtrHardcodedDlgTest, ACppUnitIsRewrittenToTheResourceScript) {
    TExtractProject files;
    files.WriteCpp();
    // The project type is given outright here, unlike in Open, which passes lplAuto.
    auto p = std::make_unique<TVLocProject>(rtl::U(files.Path("App.cpp")), lplCBuilder);
    auto dlg = TdlgExtractHardcoded::CreateByProject(p.get());
    rtl::TStringList units;
    // Only Unit1.cpp is listed and not App.cpp, so a single Next leads to the last page.
    units.Add(rtl::U(files.Path("Unit1.cpp")));
    dlg->UnitList().AddFromStrings(units, false);
    dlg->SetCPPScanning(true);
    // Starts with the Pascal name on purpose: the handler called below has to turn it into
    // PrjConst.rc, the file that is read at the end.
    dlg->edFileName->SetText(u"PrjConst.pas");
    dlg->SetResUnitType(rutRC);
    dlg->rbResTypeClick(dlg->rbRC);
    dlg->FillUnitsView();
    dlg->btnScanClick(nullptr);
    ASSERT_EQ(dlg->pcSteps->ActivePage(), dlg->tsUnit);
    dlg->btnSelAllStrClick(nullptr);
    dlg->btnNextClick(nullptr);
    EXPECT_EQ(dlg->pcSteps->ActivePage(), dlg->tsFinish);
    // The literal must leave the source and turn up in the script; checking one alone would miss a
    // text that was lost or copied.
    EXPECT_EQ(files.Read("Unit1.cpp").find("\"Hello C++\""), std::string::npos);
    EXPECT_NE(files.Read("PrjConst.rc").find("Hello C++"), std::string::npos);
}

TEST_F(ExtrHardcodedDlgTest, HelpOpensTheExtractionTopic) {
    TExtractProject files;
    auto p = files.Open();
    auto dlg = Dialog(*p, files);
    IdiomatixRootDir = u"/opt/idiomatix";
    // The recorder is shared by the whole program, so calls made earlier are dropped before the
    // count is checked.
    vprocs::HtmlHelpRecorder().Clear();
    dlg->btnHelpClick(nullptr);
    ASSERT_EQ(vprocs::HtmlHelpRecorder().Calls().size(), 1u);
    // The path is the root folder set above with the Help folder and the file name added.
    EXPECT_EQ(vprocs::HtmlHelpRecorder().Calls()[0],
              (vprocs::THtmlHelpCall{u"/opt/idiomatix/Help/idiomatix.chm", 15, 11}));
}

// Replaces the dialog by a script, so that just the model's part is tested: what it passes in, and
// when it takes over what comes back.
TEST_F(ExtrHardcodedDlgTest, TheModelStoresTheFileOnFinishAndAfterAStopThatRewroteUnits) {
    // The name is stored after mrOk even if no unit was rewritten, and after mrAbort only if one
    // was, because that unit then depends on the file. A cancel stores nothing.
    const struct {
        vcl::TModalResult result;
        bool rewritten;
        bool stored;
    } cases[] = {{vcl::mrOk, false, true},
                 {vcl::mrAbort, true, true},
                 {vcl::mrAbort, false, false},
                 {vcl::mrCancel, false, false}};
    for (const auto& c : cases) {
        TExtractProject files;
        auto p = files.Open();
        p->PrjUnits().Assign(files.UnitFiles());
        // UnitA is added a second time on purpose; see the count below.
        p->AddUnits().Add(files.UnitFiles()[0]);
        p->AddUnits().Add(rtl::U(files.Path("Extra.pas")));
        // Filling the lists may mark the model as changed, so the flag is cleared to let the last
        // check speak for the extraction alone.
        p->SetModified(false);
        wizdlgtest::TScriptedDialogs dialogs;
        dialogs.OnExtract = [&](TVLocProject&, const rtl::TStrings& units, TExtractValues& v) {
            // Two project units and two additional ones make 4: the model passes both lists on in
            // full, and UnitA comes twice.
            EXPECT_EQ(units.Count(), 4);
            EXPECT_FALSE(v.CPPScanning);
            EXPECT_EQ(v.ResUnitFileName, u"PrjConst.pas");
            // The spaces around the name test the trimming: " Strings.pas " must be stored as
            // "Strings.pas".
            v.ResUnitFileName = u" Strings.pas ";
            v.UnitsRewritten = c.rewritten;
            return c.result;
        };
        EXPECT_EQ(ExtractHardcodedStrings(*p), c.result);
        // Where nothing is stored, the default name stays although the script changed the values
        // it was given.
        EXPECT_EQ(p->ResUnitFileName(), c.stored ? u"Strings.pas" : u"PrjConst.pas");
        // The model counts as modified in just the cases that store the name, so a stop without a
        // rewrite asks for no save.
        EXPECT_EQ(p->Modified(), c.stored);
    }
}

} // namespace

// The settings dialog's rules on its components, without a screen, and the check-list dialog.
#include <gtest/gtest.h>

#include "WizardDlg_support.h"
#include "platform/vcl/Dialogs.h"
#include "runtime/LocCommon.h"
#include "vprocs/VHtmlHlp.h"
#include "vprocs/VLocales.h"
#include "wizard/LWGlobal.h"
#include "wizard/ide/LWDlgSupport.h"
#include "wizard/ide/LWPrjSettingsDlg.h"

using namespace wizlet;

namespace {

// Checks the settings dialog's rules by setting components and calling their event handlers
// directly, without a screen. SetUp builds a fresh dialog and a set of values; a test alters the
// values, calls Load to pass them to the dialog, acts on it and reads the controls or the stored
// values back. Setting a component is followed by a call to its handler, because the rules live in
// the handlers. The remaining tests cover the check-list dialog, whose OnShow callback plays the
// user.
class PrjSettingsDlgTest : public testing::Test {
  protected:
    void SetUp() override {
        wizdlgtest::InstallDialogs();
        dlg = CreateDialog<TdlgLocPrjSettings>();
        // These are the common starting values; a test that needs others changes them before it
        // calls Load.
        values.LocEnabled = true;
        values.BaseLocale = 9;
        values.BaseEngName = u"English";
        values.Edition = lePro;
        values.MaxConstLen = 32;
        values.Languages.AddObject(u"German", vprocs::LCIDToObject(0x0407));
        values.Languages.AddObject(u"French", vprocs::LCIDToObject(0x040C));
        // Of the two languages only French is linked, so the check list shows both a checked and
        // an unchecked row.
        values.LinkedLanguages.AddObject(u"French", vprocs::LCIDToObject(0x040C));
    }
    void Load() { dlg->LoadValues(u"C:\\P\\App.dpr", values); }
    std::unique_ptr<TdlgLocPrjSettings> dlg;
    TLocPrjSettingsValues values;
};

TEST_F(PrjSettingsDlgTest, TheCaptionNamesTheProjectFile) {
    Load();
    EXPECT_EQ(dlg->Caption(), u"Project Settings [C:\\P\\App.dpr]");
}

TEST_F(PrjSettingsDlgTest, ALocaleFillsBothNamesAndNoneEmptiesThem) {
    Load();
    dlg->SetBaseLangID(0x0407);
    dlg->cbLocaleChange(dlg->cbLocale);
    EXPECT_EQ(dlg->edEngName->Text(), u"German");
    EXPECT_EQ(dlg->edLocalName->Text(), u"Deutsch");
    dlg->SetBaseLangID(0x0419);
    dlg->cbLocaleChange(dlg->cbLocale);
    EXPECT_EQ(dlg->edEngName->Text(), u"Russian");
    // The localized name needs a font with the character set of its locale, here that of Russian.
    EXPECT_EQ(dlg->edLocalName->Font()->Charset(), vprocs::GetCharSetByLocale(0x0419));
    // Zero means no language: it clears the selection, and the handler then empties both names.
    dlg->SetBaseLangID(0);
    dlg->cbLocaleChange(dlg->cbLocale);
    EXPECT_EQ(dlg->edEngName->Text(), u"");
    EXPECT_EQ(dlg->edLocalName->Text(), u"");
}

TEST_F(PrjSettingsDlgTest, EnablingLocalizationWithoutALocaleSelectsEnglish) {
    values.LocEnabled = false;
    // The language is removed as well, because the fallback to English is meant for a project that
    // has none yet.
    values.BaseLocale = 0;
    values.BaseEngName.clear();
    Load();
    EXPECT_FALSE(dlg->pnlSettings->Enabled());
    dlg->cbLocEnabled->SetChecked(true);
    dlg->cbLocEnabledClick(dlg->cbLocEnabled);
    EXPECT_TRUE(dlg->pnlSettings->Enabled());
    EXPECT_EQ(dlg->BaseLangID(), 9);
    EXPECT_EQ(dlg->edEngName->Text(), u"English");
}

TEST_F(PrjSettingsDlgTest, RebuildBoxFollowsLinkingAndAutoIncrementWithItsHints) {
    // The box is enabled unless the build number is auto-incremented, and checked when it is
    // enabled and either the stored option or linking asks for it. The auto-increment hint wins
    // over the linking hint: with all three inputs true the box is unchecked, disabled and shows
    // SRebuildAutoIncHint.
    const struct {
        bool stored, link, autoInc;
        bool checked, enabled;
        const char16_t* hint;
    } cases[] = {
        {false, false, false, false, true, SRebuildHint},
        {true, false, false, true, true, SRebuildHint},
        {false, true, false, true, true, SRebuildLinkHint},
        {true, true, true, false, false, SRebuildAutoIncHint},
        {true, false, true, false, false, SRebuildAutoIncHint},
    };
    // The table compares hints by constant only, so the wording itself is pinned here.
    EXPECT_EQ(UnicodeString(SRebuildLinkHint),
              u"It is better to rebuild project completely if \"Link Languages to EXE option is "
              u"turned on");
    EXPECT_EQ(UnicodeString(SRebuildAutoIncHint),
              u"It is not possible to rebuild project completely if \"Auto-increment build "
              u"number\" option is turned on");
    for (const auto& c : cases) {
        values.Options = {};
        if (c.stored)
            values.Options.Include(loRebuildPrj);
        if (c.link)
            values.Options.Include(loLinkLangs);
        values.AutoIncBuildNum = c.autoInc;
        // Each case gets its own dialog, so nothing that an earlier case forced can carry over.
        auto d = CreateDialog<TdlgLocPrjSettings>();
        d->LoadValues(u"App.dpr", values);
        SCOPED_TRACE(testing::Message() << c.stored << c.link << c.autoInc);
        EXPECT_EQ(d->cbRebuildProject->Checked(), c.checked);
        EXPECT_EQ(d->cbRebuildProject->Enabled(), c.enabled);
        EXPECT_EQ(d->cbRebuildProject->Hint(), c.hint);
        // What is stored is RebuildProject, never the forced box.
        TLocPrjSettingsValues out;
        ASSERT_TRUE(d->StoreValues(out));
        // With linking on and the option not stored, the box is checked but loRebuildPrj must
        // still be absent. Saving the box itself would turn a forced state into the user's choice.
        EXPECT_EQ(out.Options.Contains(loRebuildPrj), c.stored);
    }
}

TEST_F(PrjSettingsDlgTest, OnlyAClickWhileEnabledChangesRebuildProject) {
    Load();
    dlg->cbRebuildProject->SetChecked(true);
    dlg->cbRebuildProjectClick(dlg->cbRebuildProject);
    EXPECT_TRUE(dlg->RebuildProject());
    // Auto-increment disables and unchecks the box but keeps the user's choice behind it.
    dlg->SetAutoIncBuildNum(true);
    dlg->cbRebuildProject->SetChecked(false);
    // The handler is called while the box is disabled and must ignore it, so RebuildProject stays
    // true although the box is unchecked.
    dlg->cbRebuildProjectClick(dlg->cbRebuildProject);
    EXPECT_TRUE(dlg->RebuildProject());
    EXPECT_FALSE(dlg->cbRebuildProject->Checked());
}

TEST_F(PrjSettingsDlgTest, StandardClearsAndDisablesLinkingAndItsList) {
    values.Options.Include(loLinkLangs);
    Load();
    EXPECT_TRUE(dlg->cbLinkLangs->Enabled());
    EXPECT_TRUE(dlg->clbLinkedLanguages->Enabled());
    // The edition value serves directly as the index of the radio button, so the buttons must keep
    // the order of the editions.
    dlg->rgEdition->SetItemIndex(leStandard);
    dlg->rgEditionClick(dlg->rgEdition);
    dlg->pcSettings->SetActivePage(dlg->tsOther);
    EXPECT_FALSE(dlg->cbLinkLangs->Checked());
    EXPECT_FALSE(dlg->cbLinkLangs->Enabled());
    EXPECT_FALSE(dlg->clbLinkedLanguages->Enabled());
    // Going back to Pro enables the linking box but does not check it again. The language list
    // depends on that check and stays disabled until the box is checked.
    dlg->rgEdition->SetItemIndex(lePro);
    dlg->rgEditionClick(dlg->rgEdition);
    EXPECT_TRUE(dlg->cbLinkLangs->Enabled());
    EXPECT_FALSE(dlg->clbLinkedLanguages->Enabled());
    dlg->cbLinkLangs->SetChecked(true);
    dlg->cbLinkLangsClick(dlg->cbLinkLangs);
    EXPECT_TRUE(dlg->clbLinkedLanguages->Enabled());
}

TEST_F(PrjSettingsDlgTest, TheNativeLanguageLeadsTheLinkedListAndStaysChecked) {
    Load();
    vcl::TCheckListBox& list = *dlg->clbLinkedLanguages;
    // The native language comes in front of German and French, so the rows of the project's
    // languages are shifted by one.
    ASSERT_EQ(list.Items()->Count(), 3);
    EXPECT_EQ(list.Items()->Get(0), u"Native (English)");
    EXPECT_TRUE(list.Checked(0));
    EXPECT_FALSE(list.Checked(1));
    EXPECT_TRUE(list.Checked(2));
    list.SetChecked(0, false);
    // The handler restores the check on row 0, so the user cannot unlink the native language.
    dlg->clbLinkedLanguagesClickCheck(&list);
    EXPECT_TRUE(list.Checked(0));
    list.SetChecked(1, true);
    list.SetChecked(2, false);
    rtl::TStringList linked;
    dlg->SaveLinkedLanguages(linked);
    // Rows 0 and 1 are checked, but the native row is left out of the result, which leaves German
    // with its locale id.
    ASSERT_EQ(linked.Count(), 1);
    EXPECT_EQ(linked[0], u"German");
    EXPECT_EQ(vprocs::ObjectToLCID(linked.Objects(0)), 0x0407u);
}

TEST_F(PrjSettingsDlgTest, ReportPathsAreEnabledAndWhiteOnlyWithTheirBoxes) {
    // Only one of the two report kinds is on, so a single load shows both the enabled and the
    // disabled look.
    values.ProcessFRFiles = true;
    Load();
    EXPECT_TRUE(dlg->edFrfPath->Enabled());
    EXPECT_TRUE(dlg->lblFrfPath->Enabled());
    EXPECT_EQ(dlg->edFrfPath->Color(), vcl::clWindow);
    EXPECT_FALSE(dlg->edRtmPath->Enabled());
    EXPECT_FALSE(dlg->lblRtmPath->Enabled());
    EXPECT_EQ(dlg->edRtmPath->Color(), vcl::clBtnFace);
    // Both boxes are swapped, which shows that each path follows its own box and works in both
    // directions.
    dlg->cbProcessRtm->SetChecked(true);
    dlg->cbProcessRtmClick(dlg->cbProcessRtm);
    dlg->cbProcessFRFiles->SetChecked(false);
    dlg->cbProcessFRFilesClick(dlg->cbProcessFRFiles);
    EXPECT_TRUE(dlg->edRtmPath->Enabled());
    EXPECT_EQ(dlg->edRtmPath->Color(), vcl::clWindow);
    EXPECT_FALSE(dlg->edFrfPath->Enabled());
    EXPECT_EQ(dlg->edFrfPath->Color(), vcl::clBtnFace);
}

TEST_F(PrjSettingsDlgTest, DefaultsReloadTheRules) {
    // The added lines must disappear, which tells replacing the rules from merging the defaults
    // into them.
    values.PropRules.Add(u"Mine");
    values.ExcludeRules.Add(u"Mine");
    Load();
    dlg->btnDefaultsClick(dlg->btnDefaults);
    // The expected rules come from the runtime's own default loaders, so this test need not change
    // when those defaults do.
    rtl::TStringList props, subst;
    idiomatix::LoadDefaultPropRules(props);
    idiomatix::LoadDefaultSubstProps(subst);
    EXPECT_TRUE(dlg->memPropRules->Lines()->Equals(props));
    EXPECT_TRUE(dlg->memSubstProps->Lines()->Equals(subst));
    EXPECT_EQ(dlg->memExcludeRules->Lines()->CommaText(), u"in,FieldByName(,application.title:=");
}

TEST_F(PrjSettingsDlgTest, AMaxConstantLengthThatIsNotANumberIsRefusedWithAMessage) {
    Load();
    vcl::TScriptedQuestionHandler questions;
    // An empty text is accepted and means 0. "1x" is refused as a whole and not read as 1.
    const struct {
        const char16_t* text;
        bool accepted;
        int value;
    } cases[] = {{u"abc", false, 0}, {u"", true, 0}, {u"12", true, 12}, {u"1x", false, 0}};
    for (const auto& c : cases) {
        dlg->edMaxConstLen->SetText(c.text);
        // The result is reset each round, or the mrOk of an accepted case would still be there
        // when "1x" is refused.
        dlg->SetModalResult(vcl::mrNone);
        // A refused value leaves the result at mrNone, which is what keeps a modal form open.
        dlg->btnOKClick(dlg->btnOK);
        EXPECT_EQ(dlg->ModalResult(), c.accepted ? vcl::mrOk : vcl::mrNone);
        TLocPrjSettingsValues out;
        // StoreValues checks the text itself and returns false for a bad one, so it does not rely
        // on the OK handler having run first.
        EXPECT_EQ(dlg->StoreValues(out), c.accepted);
        if (c.accepted)
            EXPECT_EQ(out.MaxConstLen, c.value);
    }
    ASSERT_FALSE(questions.Questions().empty());
    // The first recorded message belongs to the first case, "abc", and quotes the text as it was
    // typed.
    EXPECT_EQ(questions.Questions()[0].Text, u"\"Max constant length\" must be a number: \"abc\"");
}

TEST_F(PrjSettingsDlgTest, HelpOpensTheSettingsTopic) {
    // The root directory ends in a slash, and the help file's relative path is expected directly
    // behind it.
    IdiomatixRootDir = u"/opt/idiomatix/";
    // The recorder is shared, so earlier calls are dropped before exactly one is expected.
    vprocs::HtmlHelpRecorder().Clear();
    Load();
    dlg->btnHelpClick(dlg->btnHelp);
    ASSERT_EQ(vprocs::HtmlHelpRecorder().Calls().size(), 1u);
    EXPECT_EQ(vprocs::HtmlHelpRecorder().Calls()[0],
              (vprocs::THtmlHelpCall{u"/opt/idiomatix/Help/idiomatix.chm", 15, 7}));
}

TEST_F(PrjSettingsDlgTest, OnlyAdditionalUnitsShowsOnePageAndLocksLocalizationOn) {
    // Localization is loaded as off, so the checked box below shows that ShowOnlyAdditionalUnits
    // turned it on.
    values.LocEnabled = false;
    Load();
    dlg->ShowOnlyAdditionalUnits();
    // Each page is visible exactly when it is the additional units page.
    for (int i = 0; i < dlg->pcSettings->PageCount(); ++i)
        EXPECT_EQ(dlg->pcSettings->Pages(i)->TabVisible(),
                  dlg->pcSettings->Pages(i) == dlg->tsAddUnits);
    EXPECT_EQ(dlg->pcSettings->ActivePage(), dlg->tsAddUnits);
    EXPECT_TRUE(dlg->cbLocEnabled->Checked());
    EXPECT_FALSE(dlg->cbLocEnabled->Enabled());
    EXPECT_FALSE(dlg->btnDefaults->Visible());
}

TEST_F(PrjSettingsDlgTest, AddListsEachChosenFileOnceAndDeleteRemovesTheSelectedRow) {
    values.AddUnits.Add(u"C:\\P\\Old.pas");
    Load();
    vcl::TScriptedChooserHandler chooser;
    // The second file is the listed Old.pas in different case. Names are compared without regard
    // to case, so it is skipped and the first spelling stays.
    chooser.AddFiles({u"C:\\P\\New.pas", u"c:\\p\\old.PAS", u"C:\\P\\Main.cpp"});
    dlg->btnAddUnitsClick(dlg->btnAddUnits);
    ASSERT_EQ(chooser.Shown().size(), 1u);
    EXPECT_EQ(chooser.Shown()[0].Filter, u"Source files|*.PAS;*.DPR;*.CPP");
    EXPECT_TRUE(
        vcl::TOpenOptions::FromMask(chooser.Shown()[0].Options).Contains(vcl::ofAllowMultiSelect));
    rtl::TStringList units;
    dlg->GetAdditionalUnits(units);
    EXPECT_EQ(units.CommaText(), u"C:\\P\\Old.pas,C:\\P\\New.pas,C:\\P\\Main.cpp");
    // Row 1 is New.pas, which stands behind the unit that was loaded first.
    dlg->lvAddUnits->SetItemIndex(1);
    dlg->btnDeleteUnitsClick(dlg->btnDeleteUnits);
    // The same list is filled a second time and must hold only the two remaining units, so
    // GetAdditionalUnits replaces what was there.
    dlg->GetAdditionalUnits(units);
    EXPECT_EQ(units.CommaText(), u"C:\\P\\Old.pas,C:\\P\\Main.cpp");
}

TEST(SelectionDlgTest, ChecksKnownLinesAndOnlyAppendsOnOk) {
    TSelectionDlg dlg(nullptr);
    EXPECT_EQ(dlg.Width(), 400);
    EXPECT_EQ(dlg.Height(), 200);
    EXPECT_EQ(dlg.BorderStyle(), vcl::bsToolWindow);
    EXPECT_EQ(dlg.Position(), vcl::poScreenCenter);
    EXPECT_EQ(dlg.BottomPanel->Height(), 34);
    EXPECT_EQ(dlg.BottomPanel->Align(), vcl::alBottom);
    EXPECT_EQ(dlg.SelectionLB->Align(), vcl::alClient);
    EXPECT_TRUE(dlg.OKBtn->Default());
    EXPECT_EQ(dlg.OKBtn->ModalResult(), vcl::mrOk);
    EXPECT_EQ(dlg.CancelBtn->ModalResult(), vcl::mrCancel);
    EXPECT_LT(dlg.OKBtn->Left(), dlg.CancelBtn->Left());

    rtl::TStringList all, selected;
    all.SetCommaText(u"MainForm,AboutBox,Options");
    // "mainform" matches MainForm despite its case and checks that row. "Gone" has no row at all,
    // so the dialog cannot show it.
    selected.SetCommaText(u"mainform,Gone");
    std::vector<bool> shownChecked;
    // OnShow runs inside ShowDlg once the boxes are set, so it can record the initial checks and
    // then act. Setting the modal result ends the dialog.
    dlg.OnShow = [&](rtl::TObject*) {
        for (int i = 0; i < 3; ++i)
            shownChecked.push_back(dlg.SelectionLB->Checked(i));
        // The user unchecks the main form and checks the options.
        dlg.SelectionLB->SetChecked(0, false);
        dlg.SelectionLB->SetChecked(2, true);
        dlg.SetModalResult(vcl::mrOk);
    };
    EXPECT_TRUE(dlg.ShowDlg(all, selected));
    EXPECT_EQ(shownChecked, (std::vector<bool>{true, false, false}));
    // Unchecking a row does not remove its line, so "mainform" stays, as does the unknown "Gone".
    // Only Options is new and is added at the end.
    EXPECT_EQ(selected.CommaText(), u"mainform,Gone,Options");
}

TEST(SelectionDlgTest, CancelKeepsTheLines) {
    TSelectionDlg dlg(nullptr);
    rtl::TStringList all, selected;
    all.SetCommaText(u"A,B");
    dlg.OnShow = [&](rtl::TObject*) {
        // B is checked before the cancel, so an empty list afterwards shows that the check was
        // thrown away.
        dlg.SelectionLB->SetChecked(1, true);
        dlg.SetModalResult(vcl::mrCancel);
    };
    EXPECT_FALSE(dlg.ShowDlg(all, selected));
    EXPECT_EQ(selected.Count(), 0);
}

} // namespace

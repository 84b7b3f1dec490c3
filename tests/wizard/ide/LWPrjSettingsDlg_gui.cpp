// The settings dialog on the screen, driven as the user would: what OK stores reads back from
// the settings file, Cancel and a refused value leave the file as it was, switching
// localization off removes the native file.
#include <QTest>
#include <gtest/gtest.h>

#include "WizardDlgGui.h"
#include "WizardDlg_support.h"
#include "platform/rtl/FileUtils.h"
#include "platform/vcl/Dialogs.h"
#include "platform/win/Registry.h"
#include "runtime/LocLangFile.h"
#include "vprocs/VLocales.h"
#include "wizard/LWGlobal.h"
#include "wizard/LWLocPrjDialogs.h"
#include "wizard/ide/LWPrjSettingsDlg.h"

using namespace wizlet;

namespace {

// Runs the settings dialog on an installed screen and compares the project's settings file before
// and after. Localized prepares a project with a native file, a German language file and saved
// settings; a WhenShown callback then edits the controls while EditSettings is waiting, and its
// last click must close the dialog. The tests destroy the first model before they reopen the
// project or read the file's bytes, so the results come from disk. The last test does the same for
// the check-list dialog, which needs no project.
class PrjSettingsDlgGuiTest : public testing::Test {
  protected:
    void SetUp() override {
        vcl::qt::InstallScreen();
        wizdlgtest::InstallDialogs();
    }
    void TearDown() override { vcl::qt::UninstallScreen(); }

    // The fixture refreshed once: a native file, a German language file and the settings.
    std::unique_ptr<TVLocProject> Localized() {
        auto p = folder.Open();
        // Both refreshes run inside one update, and EndUpdate gets the same argument as
        // BeginUpdate. The native file that a later test expects on disk comes from this step.
        p->BeginUpdate(true);
        p->RefreshConstants();
        p->RefreshResources();
        p->EndUpdate(true);
        auto german = idiomatix::TLangFile::CreateInMem();
        german->SetLocale(0x0407);
        german->SetLangEnglishName(u"German");
        german->SetLangLocalizedName(u"Deutsch");
        // Only the header is written, which is enough for the dialog to list German as a language
        // of the project.
        german->SaveHeader(folder.UPath("App.deu.lng"));
        // Standard and English are the starting point, so the Pro edition and the German base
        // language chosen later are real changes.
        p->SetEdition(leStandard);
        p->SetBaseLocale(0x0409);
        p->SetBaseLangEnglishName(u"English");
        p->SetBaseLangLocalizedName(u"English");
        // The settings must be on disk before a test starts, because the Cancel tests compare
        // App.plo byte for byte with this state.
        p->SaveLocOptions();
        return p;
    }
    static TdlgLocPrjSettings& Dlg(vcl::TCustomForm& form) {
        return static_cast<TdlgLocPrjSettings&>(form);
    }
    // Inverting instead of setting a fixed state makes each box a change, whatever its default is.
    static void Flip(vcl::TCheckBox* box) { box->SetChecked(!box->Checked()); }

    // The folder belongs to the fixture, so it outlives the projects that the tests open from it.
    wizdlgtest::TFixtureProject folder;
};

TEST_F(PrjSettingsDlgGuiTest, EveryChangedControlIsStoredAndReadsBack) {
    auto p = Localized();
    // This is a copy, taken before the dialog opens, from which the expected options are worked
    // out later.
    const TVLocProjectOptions before = p->Options();
    wizdlgtest::WhenShown(u"TdlgLocPrjSettings", [&](vcl::TCustomForm& form) {
        TdlgLocPrjSettings& d = Dlg(form);
        for (vcl::TTabSheet* page :
             {d.tsGeneral, d.tsRules, d.tsResStrings, d.tsAddUnits, d.tsOther}) {
            d.pcSettings->SetActivePage(page);
            // The event loop needs a moment to lay out and paint the new page before the
            // screenshot is taken.
            QTest::qWait(20);
            wizdlgtest::SaveScreenshot(form,
                                       "LWPrjSettingsDlg_" + vcl::qt::ToQString(page->Name()));
        }
        d.edLangDir->SetText(u"lang");
        d.SetBaseLangID(0x0407);
        // The change handler fills in the English and localized names, which are read back as
        // German and Deutsch.
        d.cbLocaleChange(d.cbLocale);
        d.rgEdition->SetItemIndex(lePro);
        // Pro has to be chosen before the linking box is used, because the Standard edition clears
        // and disables linking.
        d.rgEditionClick(d.rgEdition);
        for (vcl::TCheckBox* box :
             {d.cbAutoRemoveProperties, d.cbAutoRemoveResStrings, d.cbAddAPI, d.cbCompressLangFiles,
              d.cbCreateNTV, d.cbProcessOnlyProject, d.cbAutoRefresh, d.cbMergeRSDuplicates,
              d.cbNoMapFile, d.cbIgnoreAsync, d.cbDumpDRC, d.cbProcessBiDiMode, d.cbUnicodeProject,
              d.cbProcessFRComponents})
            Flip(box);
        // The new state is taken from RebuildProject and not from the box, because the box can
        // show a forced state that differs from the stored one. The click handler then carries the
        // box's state over.
        d.cbRebuildProject->SetChecked(!d.RebuildProject());
        d.cbRebuildProjectClick(d.cbRebuildProject);
        d.cbLinkLangs->SetChecked(true);
        d.cbLinkLangsClick(d.cbLinkLangs);
        // Row 0 is the native language, so row 1 is the German file made by Localized.
        d.clbLinkedLanguages->SetChecked(1, true);
        d.memPropRules->Lines()->Add(u"TMyLabel.Caption");
        d.memSubstProps->Lines()->Add(u"TMyEdit.Text=Hint");
        d.memExcludedForms->Lines()->Add(u"AboutBox");
        d.edResUnitFileName->SetText(u"Strings.pas");
        d.edRSPrefix->SetText(u"T");
        d.edMaxConstLen->SetText(u"7");
        d.cbTransliterationMode->SetItemIndex(tlmCyrillic);
        d.rgDRCConstProcessing->SetItemIndex(emFromBegining);
        d.memExcludeRules->Lines()->Add(u"Format(");
        d.memExcludedUnits->Lines()->Add(u"Tools");
        d.lvAddUnits->Items()->Add(u"C:\\Extra\\Extra.pas");
        d.cbProcessFRFiles->SetChecked(true);
        d.cbProcessFRFilesClick(d.cbProcessFRFiles);
        d.edFrfPath->SetText(u"reports");
        d.cbProcessRtm->SetChecked(true);
        d.cbProcessRtmClick(d.cbProcessRtm);
        d.edRtmPath->SetText(u"rtm");
        d.cbRefreshOnSave->SetChecked(false);
        wizdlgtest::ClickWidget(*d.btnOK);
    });
    // It starts as true, so false afterwards proves that the unchecked box reached the caller.
    bool refresh = true;
    ASSERT_TRUE(EditSettings(*p, refresh, {}));
    EXPECT_FALSE(refresh);
    // The first model is gone before the project is opened again, so the values below can come
    // only from the saved settings.
    p.reset();

    auto q = folder.Open();
    EXPECT_TRUE(q->LocEnabled());
    EXPECT_EQ(q->LangDir(), u"lang");
    EXPECT_EQ(q->BaseLocale(), 0x0407);
    EXPECT_EQ(q->BaseLangEnglishName(), u"German");
    EXPECT_EQ(q->BaseLangLocalizedName(), u"Deutsch");
    EXPECT_EQ(q->Edition(), lePro);
    // The expected set is the old options with twelve of them inverted and linking added. Linking
    // is included outright because its box was set to checked, not flipped. Comparing whole masks
    // also catches an option that changed without being touched.
    TVLocProjectOptions flipped = before;
    for (TVLocProjectOption o :
         {loAutoRemoveProperties, loAutoRemoveResStrings, loAutoAddAPI, loCompressLangFiles,
          loCreateNTV, loProcessOnlyProjectUnits, loAutoRefresh, loMergeRSDuplicates, loNoMapFile,
          loIgnoreAsync, loDumpDRC, loRebuildPrj})
        flipped.Contains(o) ? flipped.Exclude(o) : flipped.Include(o);
    flipped.Include(loLinkLangs);
    EXPECT_EQ(q->Options().Mask(), flipped.Mask());
    // The native language is not stored as a linked one, so German is the only entry.
    ASSERT_EQ(q->LinkedLanguages().Count(), 1);
    EXPECT_EQ(vprocs::ObjectToLCID(q->LinkedLanguages().Objects(0)), 0x0407u);
    // The new line was added to rules that may already hold others, so only its presence is
    // checked. Lists compared by their whole text must hold nothing else.
    EXPECT_GE(q->PropRules().IndexOf(u"TMyLabel.Caption"), 0);
    EXPECT_GE(q->SubstProps().IndexOf(u"TMyEdit.Text=Hint"), 0);
    EXPECT_EQ(q->ExcludedForms().CommaText(), u"AboutBox");
    EXPECT_EQ(q->ResUnitFileName(), u"Strings.pas");
    EXPECT_EQ(q->RSNamePrefix(), u"T");
    EXPECT_EQ(q->MaxConstLen(), 7);
    EXPECT_EQ(q->TransliterationMode(), tlmCyrillic);
    EXPECT_EQ(q->DRCConstProcessing(), emFromBegining);
    EXPECT_GE(q->ExcludeRules().IndexOf(u"Format("), 0);
    EXPECT_EQ(q->ExcludedUnits().CommaText(), u"Tools");
    EXPECT_EQ(q->AddUnits().CommaText(), u"C:\\Extra\\Extra.pas");
    EXPECT_TRUE(q->ProcessFRComponents());
    EXPECT_TRUE(q->ProcessFRFiles());
    EXPECT_EQ(q->FRFilesPath(), u"reports");
    // The dialog's Rtm controls are stored in the project's RB settings.
    EXPECT_TRUE(q->ProcessRBFiles());
    EXPECT_EQ(q->RBFilesPath(), u"rtm");
    // The language files moved with the folder.
    EXPECT_TRUE(rtl::FileExists(folder.UPath("lang/App.ntv.lng")));
}

TEST_F(PrjSettingsDlgGuiTest, CancelLeavesTheSettingsFileByteIdentical) {
    auto p = Localized();
    const rtl::TBytes before = testsupport::ReadBytes(folder.Path("App.plo"));
    wizdlgtest::WhenShown(u"TdlgLocPrjSettings", [&](vcl::TCustomForm& form) {
        Dlg(form).edRSPrefix->SetText(u"Changed");
        Flip(Dlg(form).cbAddAPI);
        // The bounds are changed before Cancel, so the stored position can be told from the
        // default one.
        form.SetBounds(11, 22, 560, 466);
        wizdlgtest::ClickWidget(*Dlg(form).btnCancel);
    });
    bool refresh = false;
    EXPECT_FALSE(EditSettings(*p, refresh, {}));
    // The window's place is kept for the next time.
    win::TRegistry reg;
    reg.SetRootKey(win::HKEY_CURRENT_USER);
    // The position is written even though the dialog was cancelled, as left, top, width and height
    // under the dialog's own section.
    ASSERT_TRUE(reg.OpenKeyReadOnly(UnicodeString(LangWizardRegKey) + u"\\ProjectSettingDialog"));
    EXPECT_EQ(reg.ReadString(u"Position"), u"11,22,560,466");
    // Destroying the model first means that a write during its destruction would be noticed too.
    p.reset();
    EXPECT_EQ(testsupport::ReadBytes(folder.Path("App.plo")), before);
}

TEST_F(PrjSettingsDlgGuiTest, AMaxLengthOfAbcKeepsTheDialogOpenAndTheFileUntouched) {
    auto p = Localized();
    const rtl::TBytes before = testsupport::ReadBytes(folder.Path("App.plo"));
    // The handler answers the error message with OK, so no message box waits for a user, and it
    // records the text for the checks below.
    vcl::TScriptedQuestionHandler questions{vcl::mrOk};
    bool stillOpen = false;
    UnicodeString keptPrefix;
    wizdlgtest::WhenShown(u"TdlgLocPrjSettings", [&](vcl::TCustomForm& form) {
        TdlgLocPrjSettings& d = Dlg(form);
        d.edRSPrefix->SetText(u"Kept");
        d.edMaxConstLen->SetText(u"abc");
        wizdlgtest::ClickWidget(*d.btnOK);
        // If the click had closed the form, this wait gives the event loop time to do so before
        // Visible is read.
        QTest::qWait(20);
        stillOpen = form.Visible();
        keptPrefix = d.edRSPrefix->Text();
        // The refused OK leaves the dialog running, so it has to be cancelled or EditSettings
        // would not return.
        wizdlgtest::ClickWidget(*d.btnCancel);
    });
    bool refresh = false;
    EXPECT_FALSE(EditSettings(*p, refresh, {}));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(keptPrefix, u"Kept");
    // Exactly one message is expected: one for the refused OK and none for Cancel.
    ASSERT_EQ(questions.Questions().size(), 1u);
    EXPECT_EQ(questions.Questions()[0].Text, u"\"Max constant length\" must be a number: \"abc\"");
    p.reset();
    EXPECT_EQ(testsupport::ReadBytes(folder.Path("App.plo")), before);
}

TEST_F(PrjSettingsDlgGuiTest, SwitchingLocalizationOffRemovesTheNativeFileAndKeepsItsBackup) {
    auto p = Localized();
    // Without this check the test could pass on a project that had no native file to remove.
    ASSERT_TRUE(rtl::FileExists(p->GetNativeLFName()));
    const UnicodeString backup = p->GetNativeBackupName();
    wizdlgtest::WhenShown(u"TdlgLocPrjSettings", [&](vcl::TCustomForm& form) {
        wizdlgtest::ClickWidget(*Dlg(form).cbLocEnabled);
        // Clearing the box disables the settings panel at once, before OK is pressed.
        EXPECT_FALSE(Dlg(form).pnlSettings->Enabled());
        wizdlgtest::ClickWidget(*Dlg(form).btnOK);
    });
    bool refresh = false;
    ASSERT_TRUE(EditSettings(*p, refresh, {}));
    EXPECT_FALSE(p->LocEnabled());
    EXPECT_FALSE(rtl::FileExists(folder.UPath("App.ntv.lng")));
    EXPECT_TRUE(rtl::FileExists(backup));
}

TEST_F(PrjSettingsDlgGuiTest, TheSelectionDialogOnTheScreen) {
    TSelectionDlg dlg(nullptr);
    rtl::TStringList all, selected;
    all.SetCommaText(u"MainForm,AboutBox,Options");
    selected.Add(u"AboutBox");
    wizdlgtest::WhenShown(u"TSelectionDlg", [&](vcl::TCustomForm& form) {
        wizdlgtest::SaveScreenshot(form, "LWSelectionDlg");
        // AboutBox is already checked from the selected list and row 2 is Options, so the result
        // holds both.
        dlg.SelectionLB->SetChecked(2, true);
        wizdlgtest::ClickWidget(*dlg.OKBtn);
    });
    EXPECT_TRUE(dlg.ShowDlg(all, selected));
    EXPECT_EQ(selected.CommaText(), u"AboutBox,Options");
}

} // namespace

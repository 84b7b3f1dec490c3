// The start dialog and the base-language combo boxes without a screen, and what the project
// model stores from the start dialog.
#include <gtest/gtest.h>

#include "WizardDlg_support.h"
#include "vprocs/VLocales.h"
#include "wizard/LWLocPrjDialogs.h"
#include "wizard/ide/LWDlgSupport.h"
#include "wizard/ide/LWLocStartDlg.h"

using namespace wizlet;

namespace {

// Tests the start dialog's components without showing them, then the model function that uses the
// dialog's values. The first tests create TdlgLocStart directly and read its controls; the later
// ones let TScriptedDialogs answer in the form's place, so StartLocalizationWizard runs to its end
// with chosen values. InstallDialogs runs before each test.
class LocStartDlgTest : public testing::Test {
  protected:
    void SetUp() override { wizdlgtest::InstallDialogs(); }
};

TEST_F(LocStartDlgTest, TheDialogStartsWithEnglishTheProjectFolderAndTheAPI) {
    auto dlg = CreateDialog<TdlgLocStart>();
    EXPECT_EQ(dlg->Caption(), u"Start localization...");
    // 9 is the primary language id of English without a sub-language, so no particular country is
    // preselected.
    EXPECT_EQ(dlg->BaseLangID(), 9);
    EXPECT_EQ(dlg->edLangFolder->Text(), u"");
    EXPECT_TRUE(dlg->cbAddAPI->Checked());
    EXPECT_EQ(dlg->cbAddAPI->Caption(), u"Add Idiomatix's API");
    EXPECT_EQ(dlg->btnOK->Caption(), u"Localize my project!");
    EXPECT_EQ(dlg->btnOK->ModalResult(), vcl::mrOk);
    EXPECT_EQ(dlg->btnCancel->ModalResult(), vcl::mrCancel);
}

TEST_F(LocStartDlgTest, TheBaseLanguagesAreTheGroupedLocalesSortedEachWithItsLocale) {
    auto dlg = CreateDialog<TdlgLocStart>();
    const rtl::TStrings& items = *dlg->cbBaseLocale->Items();
    rtl::TStringList grouped;
    vprocs::GetLocaleList(grouped, vprocs::llGrouped);
    ASSERT_EQ(items.Count(), grouped.Count());
    // Neighbours are compared with the list's own CompareStrings, so the check follows the same
    // collation as the list. Equal neighbours are allowed.
    for (int i = 1; i < items.Count(); ++i)
        EXPECT_LE(items.CompareStrings(items[i - 1], items[i]), 0) << i;
    const int german = items.IndexOfObject(vprocs::LCIDToObject(0x0407));
    ASSERT_GE(german, 0);
    // The two lists may order their rows differently, so German is found by its locale object in
    // each and only the texts are compared.
    EXPECT_EQ(items[german], grouped[grouped.IndexOfObject(vprocs::LCIDToObject(0x0407))]);
}

TEST_F(LocStartDlgTest, BaseLangIDSelectsTheLocaleElseItsPrimaryLanguageAndZeroClears) {
    auto dlg = CreateDialog<TdlgLocStart>();
    const rtl::TStrings& items = *dlg->cbBaseLocale->Items();
    const auto has = [&](uint32_t lcid) {
        return items.IndexOfObject(vprocs::LCIDToObject(lcid)) >= 0;
    };
    ASSERT_TRUE(has(0x0407));
    ASSERT_TRUE(has(0x07));
    // A sub-language that the list does not hold falls back to its primary language.
    const uint16_t unlisted = 0x7C07;
    ASSERT_FALSE(has(unlisted));
    // Each case gives the id to set and the id expected back. 0x7C07 is sub-language 31 of primary
    // language 7, so it falls back to 0x07. For 0x00FE not even the primary language is listed,
    // and the selection ends up empty, which reads as 0.
    const struct {
        uint16_t set;
        uint16_t read;
    } cases[] = {{0x0407, 0x0407}, {0x07, 0x07}, {unlisted, 0x07}, {0, 0}, {0x00FE, 0}};
    for (const auto& c : cases) {
        // Another language is selected first, so a call that did nothing could not pass on the
        // selection left by the previous case.
        dlg->SetBaseLangID(0x0409);
        dlg->SetBaseLangID(c.set);
        EXPECT_EQ(dlg->BaseLangID(), c.read) << std::hex << c.set;
    }
}

TEST_F(LocStartDlgTest, StartLocalizationWizardSwitchesLocalizationOnWithTheChosenValues) {
    wizdlgtest::TFixtureProject folder;
    auto p = folder.Open();
    ASSERT_FALSE(p->LocEnabled());
    // Standard is set beforehand so that Pro at the end proves that starting localization changes
    // the edition.
    p->SetEdition(leStandard);
    wizdlgtest::TScriptedDialogs dialogs;
    // The handler takes the place of the form: it receives the defaults, edits them in place and
    // returns true for OK.
    dialogs.OnLocStart = [](TLocStartValues& v) {
        EXPECT_EQ(v.BaseLocale, 9);
        EXPECT_TRUE(v.AddAPI);
        EXPECT_EQ(v.LangFolder, u"");
        v.BaseLocale = 0x0407;
        v.LangFolder = u"lang";
        v.AddAPI = false;
        return true;
    };
    ASSERT_TRUE(StartLocalizationWizard(*p));
    EXPECT_TRUE(p->LocEnabled());
    EXPECT_EQ(p->Edition(), lePro);
    EXPECT_EQ(p->BaseLocale(), 0x0407);
    // The handler supplied only the locale id. Both names are derived from 0x0407 by the model's
    // side.
    EXPECT_EQ(p->BaseLangEnglishName(), u"German");
    EXPECT_EQ(p->BaseLangLocalizedName(), u"Deutsch");
    EXPECT_FALSE(p->HasOption(loAutoAddAPI));
    EXPECT_EQ(p->LangDir(), u"lang");
}

TEST_F(LocStartDlgTest, ACancelledStartChangesNothing) {
    wizdlgtest::TFixtureProject folder;
    auto p = folder.Open();
    p->SetEdition(leStandard);
    wizdlgtest::TScriptedDialogs dialogs;
    dialogs.OnLocStart = [](TLocStartValues& v) {
        // The value is changed before the refusal, so the test shows that edits are discarded when
        // the handler returns false.
        v.BaseLocale = 0x0407;
        return false;
    };
    EXPECT_FALSE(StartLocalizationWizard(*p));
    EXPECT_FALSE(p->LocEnabled());
    EXPECT_EQ(p->Edition(), leStandard);
    EXPECT_NE(p->BaseLocale(), 0x0407);
}

TEST_F(LocStartDlgTest, TheModelRaisesWhenNoDialogsAreInstalled) {
    wizdlgtest::TFixtureProject folder;
    auto p = folder.Open();
    // This undoes the installation made in SetUp, which runs again before the next test of this
    // fixture.
    SetWizardDialogs(nullptr);
    EXPECT_THROW(StartLocalizationWizard(*p), EWizardDialogsError);
}

} // namespace

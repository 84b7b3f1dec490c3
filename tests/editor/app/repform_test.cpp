// The repository window without a screen: filling, the visibility buttons and their file,
// editing cells and the commands.
#include "editor/app/repform.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "common/TestSupport.h"
#include "editor/app/RepDialogs.h"
#include "editor/app/RepLangPropDlg.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ProgramForms.h"
#include "vprocs/VLocales.h"

using namespace lexibench;
using rtl::UnicodeString;

namespace {

// Each test starts with an empty repository in its own temporary folder and a form that exists but
// has no data yet. A test attaches the repository itself, through Fill or a direct form->Init, so
// records added before that call are the ones the window starts with.
class RepositoryWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        // The variable must be set before windows are registered and created, so that registry
        // access by the form lands in the temporary folder and not in the user's settings.
        setenv("VP_REGISTRY_DIR", registry.Dir().c_str(), 1);
        vcl::RegisterProgramForms(u"editor_app_unit_tests");
        RegisterRepositoryWindows();
        rep = std::make_unique<TVLangRepository>(rtl::Utf8ToUnicode(dir.Path("default.lr")));
        rep->CreateRepository();
        rep->Open();
        form = CreateRepWindow<TRepositoryForm>();
    }
    void TearDown() override {
        // The form was given a raw pointer to the repository, so it has to go first; it also goes
        // while the registry is still redirected.
        form.reset();
        unsetenv("VP_REGISTRY_DIR");
    }
    // Leaves "#" in column 0 and the locales 1033, 1031 and 1036 in columns 1, 2 and 3. Records
    // are numbered 1 to 3 in the order added, so grid row 0 is record 1. Record 2 has no German
    // text, and records 1 and 3 have no French one.
    void Fill() {
        rep->AddLocales({1033, 1031, 1036});
        rep->AddEditWord(1033, 1031, u"Open", u"\u00d6ffnen", {});
        rep->AddEditWord(1033, 1036, u"Save", u"Enregistrer", {});
        rep->AddEditWord(1033, 1031, u"close", u"Schlie\u00dfen", {});
        form->Init(rep.get());
    }
    // Button 0 is "All"; from 1 on, a button has the index of its language's grid column.
    void Click(int button) { form->VisibilityButtons[size_t(button)]->UserClick(); }
    std::string SettingsText() { return testsupport::ReadText(dir.Path("default.ini")); }
    // Runs the close handler directly, which writes the visibility settings. The form object
    // itself stays alive, and the returned action is ignored.
    void Close() {
        vcl::TCloseAction action = vcl::caHide;
        form->FormClose(form.get(), action);
    }

    // Members are destroyed in reverse order, so the folders, declared first, outlive the
    // repository and the form that use files in them.
    testsupport::TTempDir registry, dir;
    std::unique_ptr<TVLangRepository> rep;
    std::unique_ptr<TRepositoryForm> form;
};

TEST_F(RepositoryWindow, WithoutLanguagesOnlyTheNumberColumnAndNoAddRecord) {
    form->Init(rep.get());
    ASSERT_EQ(form->RepGrid->Columns()->Count(), 1);
    EXPECT_EQ(form->RepGrid->Columns()->Columns(0)->Caption(), u"#");
    EXPECT_TRUE(form->RepGrid->EmptyRows());
    EXPECT_FALSE(form->actAddRecord->Enabled());
    EXPECT_FALSE(form->actDeleteRecords->Enabled());
    EXPECT_FALSE(form->actProperties->Enabled());
    EXPECT_TRUE(form->actAddLanguage->Enabled());
    ASSERT_EQ(form->VisibilityButtons.size(), 1u);
    EXPECT_EQ(form->VisibilityButtons[0]->Caption(), u"All");
    // The trailing delimiter is cut from the folder first, so exactly one backslash stands before
    // the file name.
    EXPECT_EQ(form->Caption(), u"Repository - " +
                                   rtl::ExcludeTrailingPathDelimiter(rep->DatabaseName()) +
                                   u"\\default.lr");
}

TEST_F(RepositoryWindow, FillsOneRowPerRecordAndOneColumnPerLocale) {
    Fill();
    auto& columns = *form->RepGrid->Columns();
    ASSERT_EQ(columns.Count(), 4);
    EXPECT_EQ(columns.Columns(2)->Name(), u"1031");
    EXPECT_EQ(columns.Columns(2)->Caption(), vprocs::LocaleLangName(1031));
    EXPECT_EQ(columns.Columns(1)->Width(), 180);
    EXPECT_EQ(columns.Columns(0)->Width(), 50);
    ASSERT_EQ(form->RepGrid->RowCount(), 3);
    EXPECT_EQ(columns.Columns(0)->GetValue(1), u"2");
    EXPECT_EQ(columns.Columns(3)->GetValue(1), u"Enregistrer");
    // The position in the panel counts from 1 although grid rows count from 0: the first of three
    // rows reads 1 / 3.
    EXPECT_EQ(static_cast<vcl::TStatusPanel*>(form->StatusBar->Panels()->Items(0))->Text(),
              u"  1 / 3");
    EXPECT_TRUE(form->actAddRecord->Enabled());
    // Buttons side by side from 2 pixels, each its caption's width and 40 more.
    const auto& b = form->VisibilityButtons;
    ASSERT_EQ(b.size(), 4u);
    EXPECT_EQ(b[0]->Left(), 2);
    EXPECT_EQ(b[1]->Left(), b[0]->Left() + b[0]->Width());
    EXPECT_EQ(b[2]->Width(), b[2]->CaptionWidth() + 40);
    EXPECT_EQ(b[3]->Caption(), vprocs::LocaleLangName(1036));
}

TEST_F(RepositoryWindow, TheLastVisibleLanguageCannotBeHiddenAndHiddenColumnsAreKept) {
    Fill();
    Click(1);
    EXPECT_FALSE(form->RepGrid->Columns()->Columns(1)->Visible());
    EXPECT_FALSE(form->VisibilityButtons[1]->Down());
    // Hiding one language also releases "All", since not all columns are shown any more.
    EXPECT_FALSE(form->VisibilityButtons[0]->Down());
    Click(2);
    Click(3); // the last one stays
    EXPECT_TRUE(form->RepGrid->Columns()->Columns(3)->Visible());
    EXPECT_TRUE(form->VisibilityButtons[3]->Down());
    Close();
    // Hidden locales are stored as keys with empty values; the visible 1036 is not listed.
    EXPECT_EQ(SettingsText(), "[Invisible]\r\n1033=\r\n1031=\r\n");

    // A new window reads them back; "All" shows everything again and cannot be released.
    form = CreateRepWindow<TRepositoryForm>();
    form->Init(rep.get());
    EXPECT_FALSE(form->RepGrid->Columns()->Columns(2)->Visible());
    Click(0);
    EXPECT_TRUE(form->VisibilityButtons[0]->Down());
    Click(0);
    EXPECT_TRUE(form->VisibilityButtons[0]->Down());
    EXPECT_TRUE(form->RepGrid->Columns()->Columns(1)->Visible());
    Close();
    // With nothing hidden, closing leaves no settings file at all, not one with an empty section.
    EXPECT_FALSE(rtl::FileExists(rtl::Utf8ToUnicode(dir.Path("default.ini"))));
}

TEST_F(RepositoryWindow, EditedCellsReachTheirRecordOrGoBack) {
    Fill();
    auto& grid = *form->RepGrid;
    // Arguments are column, then row: this is the German cell of record 2, which was empty, so the
    // edit has to add a translation and not just replace one.
    form->RepGridSetEditText(&grid, 2, 1, u"Sauver");
    EXPECT_EQ(StoredRepositoryCell(*rep, 2, 1031), u"Sauver");
    EXPECT_EQ(grid.Cells(2, 1), u"Sauver");

    // The record of row 0 goes away behind the window's back.
    ASSERT_TRUE(rep->LocateByValue("WordID", vprocs::TVariant(1), {}));
    // Delete acts on the record that LocateByValue moved to, which is why a failed search must
    // stop the test first.
    rep->Delete();
    // The handler has to exist before the edit, because it catches the message the window shows
    // and keeps its text.
    vcl::TScriptedQuestionHandler questions;
    form->RepGridSetEditText(&grid, 2, 0, u"Lost");
    EXPECT_EQ(grid.Cells(2, 0), u"\u00d6ffnen");
    ASSERT_EQ(questions.Questions().size(), 1u);
    EXPECT_EQ(questions.Questions()[0].Text,
              u"The record 1 is no longer in the repository; the cell shows the stored text "
              u"again.");
}

TEST_F(RepositoryWindow, RecordCommands) {
    Fill();
    form->actAddRecordExecute(nullptr);
    auto& grid = *form->RepGrid;
    ASSERT_EQ(grid.RowCount(), 4);
    EXPECT_EQ(grid.Cells(0, 3), u"4");
    EXPECT_EQ(grid.Row(), 3);
    EXPECT_EQ(rep->RecordCount(), 4);

    // The rectangle is left, top, right, bottom with both ends included: columns 1 to 2 and rows 1
    // to 2. Two records and two languages are touched, hence the plural captions and no single
    // language for the properties command.
    grid.SetSelection({1, 1, 2, 2});
    form->RepGridSelectionChanged(&grid);
    EXPECT_EQ(form->actDeleteRecords->Caption(), u"Delete records");
    EXPECT_EQ(form->actDeleteLanguages->Caption(), u"Delete Languages");
    EXPECT_FALSE(form->actProperties->Enabled());
    // Answers are used up in order: the first deletion is refused and must leave all 4 records,
    // the second is confirmed.
    vcl::TScriptedQuestionHandler questions{vcl::mrNo, vcl::mrYes};
    form->actDeleteRecordsExecute(nullptr);
    EXPECT_EQ(rep->RecordCount(), 4);
    form->actDeleteRecordsExecute(nullptr);
    EXPECT_EQ(questions.Questions()[0].Text, u"Delete 2 selected row(s)?");
    EXPECT_EQ(rep->RecordCount(), 2);
    ASSERT_EQ(grid.RowCount(), 2);
    EXPECT_EQ(grid.Cells(0, 0), u"1");
    // Rows 1 and 2 held records 2 and 3. The remaining records keep their numbers, so the new
    // record 4 moves up to row 1 without being renumbered.
    EXPECT_EQ(grid.Cells(0, 1), u"4");
    EXPECT_EQ(grid.Row(), 1);
}

TEST_F(RepositoryWindow, LanguageCommands) {
    Fill();
    // Stands in for the language dialog. The flag tells the two callers apart: adding gets 1049,
    // changing the properties of an existing language gets 2055.
    form->ChooseLanguage = [](TVLangRepository&, uint32_t& locale, bool newLang) {
        locale = newLang ? 1049 : 2055;
        return true;
    };
    form->actAddLanguageExecute(nullptr);
    ASSERT_EQ(form->RepGrid->Columns()->Count(), 5);
    EXPECT_EQ(form->RepGrid->Columns()->Columns(4)->Name(), u"1049");

    form->RepGrid->FocusCell(2, 0, true);
    form->RepGridSelectionChanged(form->RepGrid);
    ASSERT_TRUE(form->actProperties->Enabled());
    form->actPropertiesExecute(nullptr);
    EXPECT_EQ(form->RepGrid->Columns()->Columns(2)->Name(), u"2055");
    // Changing a column's locale keeps its place and carries its texts along, so the German text
    // of record 1 is now found under 2055.
    EXPECT_EQ(StoredRepositoryCell(*rep, 1, 2055), u"\u00d6ffnen");

    form->RepGrid->SetSelection({2, 0, 3, 0});
    vcl::TScriptedQuestionHandler questions{vcl::mrYes};
    form->actDeleteLanguagesExecute(nullptr);
    ASSERT_EQ(questions.Questions().size(), 1u);
    EXPECT_EQ(questions.Questions()[0].Text,
              u"You are about to delete 2 selected language(s). The corresponding translations "
              u"will be lost\r\nProceed with deleting?");
    ASSERT_EQ(form->RepGrid->Columns()->Count(), 3);
    // Columns 2 and 3, 2055 and 1036, are gone, so the added 1049 moves from column 4 to column 2.
    EXPECT_EQ(form->RepGrid->Columns()->Columns(2)->Name(), u"1049");
}

TEST_F(RepositoryWindow, SortsByTextWithoutCaseThenByNumber) {
    Fill();
    auto& grid = *form->RepGrid;
    grid.Columns()->Columns(1)->SetSortOrder(vprocs::csAsc);
    grid.Sort();
    // An order by character code would put "close" last, because capitals come before small
    // letters; ignoring case gives close, Open, Save.
    EXPECT_EQ(grid.Cells(1, 0), u"close");
    EXPECT_EQ(grid.Cells(1, 2), u"Save");
}

} // namespace

namespace {

TEST_F(RepositoryWindow, LanguageDialogSelectsTheLocaleAndRefusesOneThatIsThere) {
    rep->AddLocales({1033, 1031});
    auto dlg = CreateRepWindow<TdlgRepLangProp>();
    dlg->Init(rep.get(), 1036, true);
    EXPECT_EQ(dlg->Caption(), u"Add new language");
    EXPECT_EQ(dlg->SelectedLocale(), 1036u);
    EXPECT_TRUE(dlg->btnOK->Enabled());
    dlg->Init(rep.get(), 1031, false);
    EXPECT_EQ(dlg->Caption(), u"Language properties");
    EXPECT_EQ(dlg->SelectedLocale(), 1031u);
    // A locale the repository already has keeps OK disabled, even when it is the very one whose
    // properties are being shown.
    EXPECT_FALSE(dlg->btnOK->Enabled());
    // Locale 0 matches no entry, and the selection falls back to the first node of the tree.
    dlg->Init(rep.get(), 0, false);
    EXPECT_EQ(dlg->tvLang->Selected(), dlg->tvLang->Items()->GetFirstNode());

    std::vector<UnicodeString> topics;
    SetRepositoryHelpHandler([&](const UnicodeString& t) { topics.push_back(t); });
    dlg->btnHelpClick(nullptr);
    // The handler refers to the local topics by reference, so it must be removed before the test
    // ends.
    SetRepositoryHelpHandler(nullptr);
    EXPECT_EQ(topics, (std::vector<UnicodeString>{u"RepositoryForm"}));
}

} // namespace

namespace {

// Answers every edit with a text of two lines and keeps what it was asked.
struct TTwoLineEditor : IRepCellEditor {
    bool Edit(const TCellEditRequest& Request, UnicodeString& Text) override {
        seen = Request;
        // A bare line feed on purpose: the stored text is checked below for the CR LF pair it is
        // turned into.
        Text = u"a\nb";
        return true;
    }
    TCellEditRequest seen;
};

TEST_F(RepositoryWindow, MarkedCellsAreEditedInTheMultiLineEditor) {
    Fill();
    auto& grid = *form->RepGrid;
    TTwoLineEditor editor;
    SetRepCellEditor(&editor);
    grid.FocusCell(2, 0, true);
    grid.SetCellOptions(2, 0, {vprocs::voList});
    form->RepGridSelectionChanged(&grid);
    // The list mark alone shows nothing to click; selecting the marked cell is what adds the
    // button.
    EXPECT_TRUE(grid.CellOptions(2, 0).Contains(vprocs::voButton));
    form->RepGridButtonClick(&grid);
    // The editor is a local object, so the global pointer to it is cleared as soon as the click
    // has been handled.
    SetRepCellEditor(nullptr);
    EXPECT_EQ(editor.seen.Text, u"\u00d6ffnen");
    EXPECT_EQ(editor.seen.Locale, 1031u);
    EXPECT_FALSE(editor.seen.RightToLeft);
    EXPECT_EQ(StoredRepositoryCell(*rep, 1, 1031), u"a\r\nb");
    EXPECT_TRUE(grid.CellOptions(2, 0).Contains(vprocs::voList));
    // An edit without a line break takes the mark away.
    form->RepGridSetEditText(&grid, 2, 0, u"single");
    EXPECT_FALSE(grid.CellOptions(2, 0).Contains(vprocs::voList));
    EXPECT_FALSE(grid.CellOptions(2, 0).Contains(vprocs::voButton));
    // The "#" column is not writable: no button there.
    grid.FocusCell(0, 1, true);
    grid.SetCellOptions(0, 1, {vprocs::voList});
    form->RepGridSelectionChanged(&grid);
    EXPECT_FALSE(grid.CellOptions(0, 1).Contains(vprocs::voButton));
}

} // namespace

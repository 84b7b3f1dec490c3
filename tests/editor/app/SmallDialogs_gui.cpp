// The editor's small dialogs on Qt's offscreen platform, driven by scripted input: the
// synchronisation report, the regular expression of the view filter, the external item's add
// and edit dialog, and the language statistics.
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "editor/app/AddEditExtDlg.h"
#include "editor/app/RegExpDlg.h"
#include "editor/app/RepLangPropDlg.h"
#include "editor/app/StatisticsDlg.h"
#include "editor/app/SyncDlg.h"
#include "editor/core/Exchange_support.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/vcl/qt/QtScreen.h"
#include "runtime/LocLangFile.h"
#include "wizard/ide/WizardDlgGui.h"

using namespace lexibench;
using edtest::TItemSpec;
using wizdlgtest::ClickWidget;
using wizdlgtest::SaveScreenshot;
using wizdlgtest::WhenShown;

namespace {

// Drives dialogs with simulated clicks and keystrokes. Each test first hands WhenShown a callback
// for a form class and then calls the function that opens the dialog; the callback inspects the
// form, types into it and clicks the button that ends it. Results are checked after the call
// returns, when the callback must already have run. The fixture registers the forms and installs
// the screen before any dialog is opened, and removes the screen afterwards.
class SmallDialogsGui : public testing::Test {
  protected:
    void SetUp() override {
        vcl::RegisterProgramForms(u"editor_app_gui_tests");
        vcl::RegisterStandardClasses();
        vcl::qt::InstallScreen();
    }
    void TearDown() override {
        // A test may install a handler that captures its own local variables by reference, so the
        // handler must not outlive the test.
        SetRepositoryHelpHandler(nullptr);
        vcl::qt::UninstallScreen();
    }
};

TEST_F(SmallDialogsGui, SyncReportShowsTheMessagesAndItsHelpTopic) {
    UnicodeString helpTopic;
    SetRepositoryHelpHandler([&](const UnicodeString& Topic) { helpTopic = Topic; });
    rtl::TStringList messages;
    messages.Add(u"German: Invalid language file");
    messages.Add(u"French: done");
    // Without this flag a dialog that never opened would skip all the expectations in the
    // callback, and the test could still pass them by.
    bool shown = false;
    WhenShown(u"TdlgSynchronize", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgSynchronize&>(form);
        shown = true;
        EXPECT_EQ(dlg.Caption(), u"Syncronizing DLLs - Messages");
        EXPECT_TRUE(dlg.mmList->ReadOnly());
        ASSERT_EQ(dlg.mmList->Lines()->Count(), 2);
        EXPECT_EQ((*dlg.mmList->Lines())[0], u"German: Invalid language file");
        SaveScreenshot(form, "TdlgSynchronize");
        ClickWidget(*dlg.btnHelp);
        // Asking for help must not end the dialog; only the OK click after it does.
        EXPECT_TRUE(form.Visible());
        ClickWidget(*dlg.btnOK);
    });
    ShowSyncMessages(messages);
    EXPECT_TRUE(shown);
    EXPECT_EQ(helpTopic, u"CreatingResDLLs");
}

// Replaces the whole expression through key events, as a user would: everything is selected first,
// so the first key overwrites the old text. ASSERT_NE needs a void function, and its failure
// leaves only this helper, not the callback that called it.
void TypeRegExp(vcl::TCustomForm& form, const QString& text) {
    auto& dlg = static_cast<TdlgRegExp&>(form);
    auto* edit = qobject_cast<QLineEdit*>(vcl::qt::WidgetOf(*dlg.edExp));
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

TEST_F(SmallDialogsGui, RegExpTakesTheTextOnlyOnOk) {
    struct Case {
        const char16_t* button;
        bool accepted;
        const char16_t* after;
    };
    // Both cases type the same expression, so the button alone decides the outcome: btnOK returns
    // true with the typed text, btnCancel returns false and leaves "old".
    for (const Case& c : {Case{u"btnOK", true, u"^Ab+\\d$"}, Case{u"btnCancel", false, u"old"}}) {
        SCOPED_TRACE(rtl::UnicodeToUtf8(c.button));
        const UnicodeString button = c.button;
        WhenShown(u"TdlgRegExp", [button](vcl::TCustomForm& form) {
            auto& dlg = static_cast<TdlgRegExp&>(form);
            EXPECT_EQ(dlg.Caption(), u"Regular Expression");
            EXPECT_EQ(dlg.edExp->Text(), u"old");
            EXPECT_TRUE(dlg.reSyntax->ReadOnly());
            // IndexOf gives -1 for a missing line, so a result of 0 or more means that the syntax
            // help contains exactly this line.
            EXPECT_GE(dlg.reSyntax->Lines()->IndexOf(u"\\d     a digit;  \\D  not a digit"), 0);
            TypeRegExp(form, "^Ab+\\d$");
            if (button == u"btnOK")
                SaveScreenshot(form, "TdlgRegExp");
            ClickWidget(*static_cast<vcl::TControl*>(form.FindComponent(button)));
        });
        // The variable is both input and output: its value fills the edit box and is overwritten
        // only on acceptance.
        UnicodeString exp = u"old";
        EXPECT_EQ(EditRegExp(exp), c.accepted);
        EXPECT_EQ(exp, c.after);
    }
}

// The external items fall into two groups, Extra and Help, which is the count expected in the
// group box; the form item adds none. Extra holds both Title and Body, so each of these names is
// already taken when the other item is edited or a new one is added.
const std::vector<TItemSpec> ExtProjectItems = {
    {"form", "Form1.Label1.Caption", u"Hello", u"Hallo", true},
    {"group", "Extra.Title", u"Title", u"Titel", true},
    {"group", "Extra.Body", u"Body", u"Text", true},
    {"group", "Help.Topic", u"Topic", u"Thema", true},
};

// Gives each test its own project, built from the items above in a temporary directory. The base
// set-up runs first and the base tear-down last, so the project is opened and closed while the
// screen is installed.
class AddEditExternalGui : public SmallDialogsGui {
  protected:
    void SetUp() override {
        SmallDialogsGui::SetUp();
        open = std::make_unique<edtest::TOpenProject>(dir, ExtProjectItems, false);
    }
    void TearDown() override {
        open.reset();
        SmallDialogsGui::TearDown();
    }
    TLEProject& Project() { return *open->project; }
    idiomatix::TLangFile& Native() { return *Project().LangFiles().GetNativeItem(); }

    // Declared before the project so that it is destroyed after it: members go in reverse order,
    // and the project is opened on files in this directory.
    testsupport::TTempDir dir;
    std::unique_ptr<edtest::TOpenProject> open;
};

// The control must be backed by a QLineEdit, because the cast result is dereferenced directly.
QLineEdit& LineOf(const vcl::TControl& control) {
    return *qobject_cast<QLineEdit*>(vcl::qt::WidgetOf(control));
}

// Types text into a control of several kinds. A combo box passes the keys to its inner line edit,
// so it has to be editable. Line edits are selected first and thus overwritten, while other
// widgets, such as a memo, keep their text and receive the keys at the cursor.
void TypeInto(const vcl::TControl& control, const QString& text) {
    QWidget* widget = vcl::qt::WidgetOf(control);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        widget = combo->lineEdit();
    if (auto* line = qobject_cast<QLineEdit*>(widget))
        line->selectAll();
    QTest::keyClicks(widget, text);
}

TEST_F(AddEditExternalGui, AddingATakenNameWarnsAndStaysOpenThenANewNameIsAdded) {
    // Answers the warning with OK and records its text, so the test can go on without a person and
    // check the wording afterwards.
    vcl::TScriptedQuestionHandler questions{vcl::mrOk};
    // Read before the dialog runs, because the new item must get the next number and raise the
    // stored maximum by exactly one.
    const int maxID = Native().ExtItemMaxID();
    bool stayedOpen = false;
    WhenShown(u"TfrmAddEditExternal", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TfrmAddEditExternal&>(form);
        EXPECT_EQ(dlg.Caption(), u"Add external item");
        EXPECT_EQ(dlg.cbGroup->Items()->Count(), 2);
        EXPECT_EQ(dlg.cbGroup->Text(), u"Extra");
        // The group is already filled in, so the missing name alone keeps OK disabled; typing one
        // enables it.
        EXPECT_FALSE(dlg.btnOK->Enabled());
        EXPECT_TRUE(vcl::qt::WidgetOf(*dlg.edItem)->hasFocus());
        TypeInto(*dlg.edItem, "Title");
        EXPECT_TRUE(dlg.btnOK->Enabled());
        ClickWidget(*dlg.btnOK);
        // A modal result of mrNone after the click means that OK refused to close the dialog. The
        // following steps reuse the same form to correct the name.
        stayedOpen = dlg.ModalResult() == vcl::mrNone;
        TypeInto(*dlg.edItem, "Footer");
        QWidget* memo = vcl::qt::WidgetOf(*dlg.mmValue);
        memo->setFocus();
        QTest::keyClicks(memo, "Page");
        // Return must not put a line break into the value: "Page", Return and " end" give the
        // single line "Page end".
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, " end");
        EXPECT_EQ(qobject_cast<QPlainTextEdit*>(memo)->toPlainText(), "Page end");
        SaveScreenshot(form, "TfrmAddEditExternal");
        ClickWidget(*dlg.btnOK);
    });
    // A null item selects add mode; passing an existing item, as the next test does, selects edit
    // mode.
    ASSERT_TRUE(AddEditExternalItem(Project(), nullptr));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(questions.Questions().size(), 1u);
    EXPECT_EQ(questions.Questions()[0].Text,
              u"The item \"Title\" already exists in group \"Extra\"");
    TLocExtItem* added = Project().FindExtItem(u"Extra", u"Footer");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->ID(), maxID + 1);
    EXPECT_EQ(Native().ExtItemMaxID(), maxID + 1);
    EXPECT_EQ(added->MainValue()->Value(), u"Page end");
    // The other language starts with a copy of the native text. Its version of -1 goes with
    // IsTranslated being false, so the copy does not count as a translation.
    EXPECT_EQ(added->Values().Items(1)->Value(), u"Page end");
    EXPECT_EQ(added->Values().Items(1)->ValueVersion(), -1);
    EXPECT_FALSE(added->IsTranslated(1));
    EXPECT_TRUE(Native().Modified());
    EXPECT_GE(Project().ExtItemsList().IndexByID(added->ID()), 0);
    // Saving, closing and reading the native file through a second project checks what reached the
    // disk, not what is still in memory. The item pointer obtained above is not used after the
    // close.
    ASSERT_TRUE(Project().SaveLanguage(0));
    Project().Close(false);
    idiomatix::TLangFileProject reread;
    reread.Open(edtest::U16(open->nativeFile), false, true);
    const TLocExtItem* saved = reread.FindExtItem(u"Extra", u"Footer");
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->MainValue()->Value(), u"Page end");
    EXPECT_EQ(reread.LangFiles().GetNativeItem()->ExtItemMaxID(), maxID + 1);
    reread.Close(false);
}

TEST_F(AddEditExternalGui, EditModeChangesOnlyWhatWasEditedAndRefusesATakenName) {
    struct Case {
        QString typedName;
        bool renamed;
        bool modified;
    };
    // The cases share one project and their order matters: the first two leave the item named
    // "Title", which every pass looks up at its start. "Heading" renames it and therefore comes
    // last.
    for (const Case& c :
         {Case{"", false, false}, Case{"Body", false, false}, Case{"Heading", true, true}}) {
        SCOPED_TRACE(c.typedName.toStdString());
        vcl::TScriptedQuestionHandler questions{vcl::mrOk};
        // Cleared for each case so that the flag read after the dialog reflects this case alone.
        Native().SetModified(false);
        TLocExtItem* item = Project().FindExtItem(u"Extra", u"Title");
        ASSERT_NE(item, nullptr);
        const int id = item->ID();
        const int version = item->MainValue()->ValueVersion();
        WhenShown(u"TfrmAddEditExternal", [&](vcl::TCustomForm& form) {
            auto& dlg = static_cast<TfrmAddEditExternal&>(form);
            EXPECT_EQ(dlg.Caption(), u"Edit external item");
            EXPECT_FALSE(dlg.cbGroup->Enabled());
            EXPECT_EQ(LineOf(*dlg.edItem).text(), "Title");
            // An empty name stands for pressing OK with nothing edited, which must neither mark
            // the file as modified nor raise the version.
            if (!c.typedName.isEmpty())
                TypeInto(*dlg.edItem, c.typedName);
            ClickWidget(*dlg.btnOK);
            // Only the taken name "Body" may keep the dialog open. Cancel then has to end it,
            // since OK will not while that name stands.
            if (dlg.ModalResult() == vcl::mrNone) {
                EXPECT_EQ(c.typedName, "Body");
                ClickWidget(*dlg.btnCancel);
            }
        });
        AddEditExternalItem(Project(), item);
        EXPECT_EQ(questions.Questions().size(), c.typedName == "Body" ? 1u : 0u);
        EXPECT_EQ(Native().Modified(), c.modified);
        const TLocExtItem* now = Project().FindExtItem(u"Extra", c.renamed ? u"Heading" : u"Title");
        ASSERT_NE(now, nullptr);
        EXPECT_EQ(now->ID(), id);
        // Renaming raises the version of the main value by one although its text was not edited.
        // The ID and the German value "Titel" stay as they were.
        EXPECT_EQ(now->MainValue()->ValueVersion(), version + (c.modified ? 1 : 0));
        EXPECT_EQ(now->Values().Items(1)->Value(), u"Titel");
        EXPECT_NE(Project().FindExtItem(u"Extra", u"Body"), nullptr);
        if (c.renamed)
            EXPECT_EQ(Project().FindExtItem(u"Extra", u"Title"), nullptr);
        EXPECT_GE(Project().ShownExtItemsList().IndexByID(id), 0);
    }
}

TEST_F(SmallDialogsGui, StatisticsShowsEachTabAndItsPie) {
    testsupport::TTempDir dir;
    // Three of the five items are translated, hence "3 (60%)" on the first tab. The properties tab
    // leaves out the unit string, so the same three become 3 of 4, or 75%, and the one
    // untranslated caption 25%.
    const std::vector<TItemSpec> items = {
        {"form", "Form1.Label1.Caption", u"One", u"Eins", true},
        {"form", "Form1.Label2.Caption", u"Two", u"Zwei", true},
        {"form", "Form1.Label3.Caption", u"Three", u"Drei", true},
        {"form", "Form1.Label4.Caption", u"Four", u"", false},
        {"unit", "Strings.SBye", u"Bye", u"", false, 8},
    };
    edtest::TOpenProject open(dir, items);
    // The dialog receives only the project, so the language to report on has to be made current
    // beforehand.
    open.project->SetCurLangIndex(1);
    WhenShown(u"TdlgStatistics", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgStatistics&>(form);
        EXPECT_EQ(dlg.Caption(), u"Language Statistics");
        EXPECT_EQ(dlg.lblLanguage->Caption(), u"German");
        EXPECT_EQ(dlg.lblCount->Caption(), u"5");
        EXPECT_EQ(dlg.lblTranslated->Caption(), u"3 (60%)");
        SaveScreenshot(form, "TdlgStatistics");
        auto* tabs = vcl::qt::WidgetOf(*dlg.pcTabs)->findChild<QTabBar*>();
        ASSERT_NE(tabs, nullptr);
        // Switching the real tab bar tests that the labels and slices follow the tab change by
        // themselves.
        tabs->setCurrentIndex(stProperties);
        EXPECT_EQ(dlg.lblTranslated->Caption(), u"3 (75%)");
        EXPECT_EQ(dlg.lblUntranslated->Caption(), u"1 (25%)");
        EXPECT_EQ(dlg.lblUntranslatable->Caption(), u"0 (0%)");
        ASSERT_EQ(dlg.Slices().size(), 3u);
        EXPECT_EQ(dlg.Slices()[0].Value, 3);
        // TColor keeps red in its lowest byte, so the three slices are green, red and blue.
        EXPECT_EQ(dlg.Slices()[0].Color, vcl::TColor(0x008000));
        EXPECT_EQ(dlg.Slices()[1].Color, vcl::TColor(0x0000FF));
        EXPECT_EQ(dlg.Slices()[2].Color, vcl::TColor(0xFF0000));
        SaveScreenshot(form, "TdlgStatistics_properties");
        // The project has no external items. With nothing to divide by, the labels show a bare "0"
        // without a percentage, and the pie has only zero slices.
        tabs->setCurrentIndex(stExternal);
        EXPECT_EQ(dlg.lblCount->Caption(), u"0");
        EXPECT_EQ(dlg.lblTranslated->Caption(), u"0");
        EXPECT_EQ(dlg.lblUntranslatable->Caption(), u"0");
        for (const TPieSlice& slice : dlg.Slices())
            EXPECT_EQ(slice.Value, 0);
        SaveScreenshot(form, "TdlgStatistics_external");
        ClickWidget(*static_cast<vcl::TControl*>(form.FindComponent(u"btnOK")));
    });
    ShowLanguageStatistics(*open.project);
}

} // namespace

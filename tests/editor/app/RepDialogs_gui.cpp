// The repository's small dialogs on the screen: the refresh question in both modes and the
// choice of repository locales.
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

#include "common/TestSupport.h"
#include "editor/app/Lgedmain.h"
#include "editor/app/RefreshRepDlg.h"
#include "editor/app/RepDialogs.h"
#include "editor/app/RepExportDlg.h"
#include "editor/app/RepImportMSGDlg.h"
#include "editor/app/RepLangPropDlg.h"
#include "editor/app/RepRefreshLangDlg.h"
#include "editor/core/repform.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/vcl/qt/QtScreen.h"
#include "vprocs/VLocales.h"
#include "wizard/ide/WizardDlgGui.h"

using namespace lexibench;
using wizdlgtest::ClickWidget;
using wizdlgtest::SaveScreenshot;
using wizdlgtest::WhenShown;

namespace {

// The two pairs stand for records offered by the repository. Their objects are plain numbers, 7
// and 9, cast to pointers and never to be dereferenced. The tests use them to tell a record number
// from a list index in the bookmark that comes back.
class RepDialogsGui : public testing::Test {
  protected:
    void SetUp() override {
        vcl::RegisterProgramForms(u"editor_app_gui_tests");
        RegisterRepositoryWindows();
        vcl::qt::InstallScreen();
        pairs.AddObject(u"\u00d6ffnen", reinterpret_cast<rtl::TObject*>(intptr_t(7)));
        pairs.AddObject(u"Auf\r\nmachen", reinterpret_cast<rtl::TObject*>(intptr_t(9)));
    }
    void TearDown() override { vcl::qt::UninstallScreen(); }
    rtl::TStringList pairs;
};

TEST_F(RepDialogsGui, RefreshModeShowsShortTextsAndUpdatesTheChosenRecord) {
    // 59 letters and a "!" make 60 characters. The label shows the first 47 and "...", 50 in all,
    // while the hint keeps the whole text, so the final "!" is seen only there.
    const UnicodeString sixty = UnicodeString(59, u'n') + u"!";
    WhenShown(u"TdlgRepRefresh", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgRepRefresh&>(form);
        EXPECT_EQ(dlg.Caption(), u"Refresh repository");
        EXPECT_EQ(dlg.lblNative->Caption(), UnicodeString(47, u'n') + u"...");
        EXPECT_EQ(dlg.lblNative->Hint(), sixty);
        // A line break is shown as a comma so that the text stays on one line, both in this label
        // and in the list of pairs. The hints keep the real line break.
        EXPECT_EQ(dlg.lblValue->Caption(), u"Neu,Zeile");
        EXPECT_EQ(dlg.lblNativeName->Caption(), RepLocaleLabel(1033));
        auto* list = qobject_cast<QListWidget*>(vcl::qt::WidgetOf(*dlg.lbPairs));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->count(), 2);
        EXPECT_EQ(list->item(1)->text(), "Auf,machen");
        EXPECT_EQ(dlg.lbPairs->Hint(), u"\u00d6ffnen");
        EXPECT_TRUE(dlg.btnAddAll->Visible());
        SaveScreenshot(form, "TdlgRepRefresh");
        // Selecting a row moves the list's hint to that pair's full text. Before this the hint
        // showed the first pair, so a row is already current when the dialog opens.
        list->setCurrentRow(1);
        EXPECT_EQ(dlg.lbPairs->Hint(), u"Auf\r\nmachen");
        ClickWidget(*dlg.btnUpdate);
    });
    int bookmark = -1;
    EXPECT_EQ(AskRepositoryRefresh(sixty, u"Neu\r\nZeile", pairs, false, bookmark, 1033, 1031),
              vcl::mrYes);
    // Update returns the object number of the chosen pair, 9, and not its row, 1.
    EXPECT_EQ(bookmark, 9);
}

TEST_F(RepDialogsGui, TranslateModeWithoutTheAllButtons) {
    WhenShown(u"TdlgRepRefresh", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgRepRefresh&>(form);
        EXPECT_EQ(dlg.Caption(), u"Translate with repository");
        EXPECT_FALSE(dlg.btnUpdate->Visible());
        EXPECT_FALSE(dlg.btnAddAll->Visible());
        EXPECT_FALSE(dlg.btnSkipAll->Visible());
        EXPECT_EQ(dlg.btnAdd->Caption(), u"&Replace");
        // With the other buttons hidden, the three that remain close up, from left to right
        // Replace, Skip and Cancel, with gaps of 5 pixels.
        EXPECT_EQ(dlg.btnSkip->Left() + dlg.btnSkip->Width() + 5, dlg.btnCancel->Left());
        EXPECT_EQ(dlg.btnAdd->Left() + dlg.btnAdd->Width() + 5, dlg.btnSkip->Left());
        SaveScreenshot(form, "TdlgRepRefresh_translate");
        qobject_cast<QListWidget*>(vcl::qt::WidgetOf(*dlg.lbPairs))->setCurrentRow(1);
        ClickWidget(*dlg.btnAdd);
    });
    int bookmark = -1;
    EXPECT_EQ(AskRepositoryTranslation(u"Open", u"Auf", pairs, true, bookmark, 1033, 1031),
              vcl::mrYes);
    // In this mode the bookmark is the index of the chosen row, 1, although that pair's object is
    // 9. Callers must not read it as a record number, as they do after Update.
    EXPECT_EQ(bookmark, 1);
}

TEST_F(RepDialogsGui, TheOtherButtonsAnswerTheirResults) {
    for (const auto& [button, result] :
         {std::pair{u"btnAddAll", vcl::mrYesToAll}, std::pair{u"btnSkip", vcl::mrNo},
          std::pair{u"btnSkipAll", vcl::mrNoToAll}, std::pair{u"btnCancel", vcl::mrCancel},
          std::pair{u"btnAdd", vcl::mrYes}}) {
        SCOPED_TRACE(rtl::UnicodeToUtf8(button));
        // A copy with a plain name, because a lambda cannot capture a structured binding before
        // C++20. It is captured by value, so the callback does not depend on the loop variable.
        const UnicodeString name = button;
        WhenShown(u"TdlgRepRefresh", [name](vcl::TCustomForm& form) {
            ClickWidget(*static_cast<vcl::TControl*>(form.FindComponent(name)));
        });
        int bookmark = -1;
        EXPECT_EQ(AskRepositoryRefresh(u"a", u"b", pairs, false, bookmark, 1033, 1031), result);
        // The bookmark goes from -1 to 0 for each of these buttons, even for Add, which shares
        // mrYes with Update. After mrYes a bookmark of 0 is thus what tells adding from updating a
        // record.
        EXPECT_EQ(bookmark, 0);
    }
}

// Adds a real repository in a temporary folder and makes it the active one, with the dialog under
// test created on top of it.
class RepRefreshLangGui : public RepDialogsGui {
  protected:
    // The base class goes first because it registers the forms and installs the screen that
    // CreateRepWindow relies on. The repository is active before the dialog is made.
    void SetUp() override {
        RepDialogsGui::SetUp();
        rep = std::make_unique<TVLangRepository>(rtl::Utf8ToUnicode(dir.Path("r.lr")));
        rep->CreateRepository();
        rep->Open();
        // The low ten bits of a locale number give its language: 1031 and 2055 both give 7, 1033
        // gives 9. The repository thus has two locales of one language for the dialog to choose
        // between.
        rep->AddLocales({1033, 1031, 2055});
        ActiveRepository = rep.get();
        dlg = CreateRepWindow<TdlgRepRefreshLang>();
    }
    // Undoes SetUp in reverse: the dialog goes while the screen and the repository still exist,
    // then the global pointer is cleared. The repository itself is freed later with the fixture,
    // so the pointer must not outlive this method.
    void TearDown() override {
        dlg.reset();
        ActiveRepository = nullptr;
        RepDialogsGui::TearDown();
    }
    // Declared before the repository so that it is destroyed after it, and the folder is still
    // there when the repository closes.
    testsupport::TTempDir dir;
    std::unique_ptr<TVLangRepository> rep;
    std::unique_ptr<TdlgRepRefreshLang> dlg;
};

TEST_F(RepRefreshLangGui, LocalesInTheRepositoryNeedNoDialog) {
    uint32_t loc1 = 1033, loc2 = 1031;
    // No WhenShown is set, so Execute has to answer true by itself. It leaves both locales as they
    // were, also for 1049, whose language number 25 matches none in the repository.
    EXPECT_TRUE(dlg->Execute(loc1, loc2, false));
    EXPECT_FALSE(dlg->Visible());
    EXPECT_EQ(loc2, 1031u);
    loc2 = 1049; // no Russian field, nothing of its language to choose from
    EXPECT_TRUE(dlg->Execute(loc1, loc2, false));
    EXPECT_EQ(loc2, 1049u);
}

TEST_F(RepRefreshLangGui, ChoosesAmongTheLocalesOfTheSameLanguage) {
    WhenShown(u"TdlgRepRefreshLang", [](vcl::TCustomForm& form) {
        auto& d = static_cast<TdlgRepRefreshLang&>(form);
        EXPECT_FALSE(d.cbNative->Enabled());
        EXPECT_TRUE(d.cbCurrent->Enabled());
        // 3079 is not in the repository, but its low ten bits are 7, like those of 1031 and 2055.
        // The list offers the wanted locale first and then these two, so index 2 chooses 2055. The
        // native box is disabled because 1033 is there already.
        ASSERT_EQ(d.cbCurrent->Items()->Count(), 3);
        EXPECT_EQ(d.cbCurrent->Items()->Strings(0), vprocs::LocaleLangName(3079));
        EXPECT_FALSE(d.chbDontAsk->Visible());
        SaveScreenshot(form, "TdlgRepRefreshLang");
        d.cbCurrent->SetItemIndex(2);
        ClickWidget(*static_cast<vcl::TControl*>(form.FindComponent(u"btnOK")));
    });
    uint32_t loc1 = 1033, loc2 = 3079;
    // Both locales are passed by reference and the choice comes back in them: loc2 goes in as 3079
    // and comes out as 2055. With true as the last argument the "don't ask" box is hidden, with
    // false, as below, it is shown.
    EXPECT_TRUE(dlg->Execute(loc1, loc2, true));
    EXPECT_EQ(loc1, 1033u);
    EXPECT_EQ(loc2, 2055u);
    EXPECT_FALSE(dlg->CancelPressed());

    WhenShown(u"TdlgRepRefreshLang", [](vcl::TCustomForm& form) {
        EXPECT_TRUE(static_cast<TdlgRepRefreshLang&>(form).chbDontAsk->Visible());
        ClickWidget(*static_cast<vcl::TControl*>(form.FindComponent(u"btnCancel")));
    });
    // The first run left 2055 in loc2, which would need no dialog, so it is set back to 3079
    // within the call. The assignment yields loc2 itself and can be passed by reference.
    EXPECT_FALSE(dlg->Execute(loc1, loc2 = 3079, false));
    EXPECT_TRUE(dlg->CancelPressed());
}

TEST_F(RepRefreshLangGui, TheExchangeAndLanguageDialogsOnTheScreen) {
    auto lang = CreateRepWindow<TdlgRepLangProp>();
    lang->Init(rep.get(), 1036, true);
    lang->Show();
    ASSERT_NE(vcl::qt::WidgetOf(*lang->tvLang), nullptr);
    // These windows are opened with Show, not modally, so the test must run the event loop itself
    // for a moment to let them paint before the picture is taken.
    QTest::qWait(30);
    SaveScreenshot(*lang, "TdlgRepLangProp");
    lang->Hide();

    auto exportDlg = CreateRepWindow<TdlgRepExport>();
    exportDlg->Prepare(false);
    exportDlg->Show();
    QTest::qWait(30);
    SaveScreenshot(*exportDlg, "TdlgRepExport");
    exportDlg->Hide();

    auto glossary = CreateRepWindow<TdlgRepImportMSGlossary>();
    glossary->Show();
    QTest::qWait(30);
    SaveScreenshot(*glossary, "TdlgRepImportMSGlossary");
    // No file and no second language have been chosen yet, so OK is disabled on the Qt widget too.
    EXPECT_FALSE(vcl::qt::WidgetOf(*glossary->btnOK)->isEnabled());
    glossary->Hide();
}

} // namespace

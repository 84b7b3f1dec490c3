// The language dialogs on Qt's offscreen platform: ticking files to open, creating a new
// language over the locale tree (a used abbreviation, a primary-language node, the English
// name kept to ASCII when typed and when pasted) and an open language's properties.
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "editor/app/DialogParts.h"
#include "editor/app/LPropDlg.h"
#include "editor/app/LangDlg.h"
#include "editor/app/RepLangPropDlg.h"
#include "editor/core/EditorCore_support.h"
#include "editor/core/Global.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/vcl/qt/QtScreen.h"
#include "vprocs/gui/VControlAdapters.h"
#include "vprocs/gui/vstrgrid.h"
#include "wizard/ide/WizardDlgGui.h"

using namespace lexibench;
using idiomatix::TLangFile;
using wizdlgtest::ClickWidget;
using wizdlgtest::SaveScreenshot;
using wizdlgtest::WhenShown;

namespace {

// The fixture registers the forms, installs the Qt screen and fills a list with a native English
// file at index 0 and a German one at index 1. Beeps and help requests are diverted into members
// that the tests read. For the modal dialogs a test first hands WhenShown a callback, then calls
// the function that opens the dialog. The callback works the controls and clicks OK, after which
// the function returns its result. The properties of an open language are tested on a dialog
// created and initialised directly.
class LanguageDialogs : public testing::Test {
  protected:
    void SetUp() override {
        vcl::RegisterStandardClasses();
        vcl::RegisterProgramForms(u"editor_app_gui_tests");
        vcl::qt::InstallScreen();
        vprocs::SetMessageBeep([this] { ++beeps; });
        SetRepositoryHelpHandler(
            [this](const UnicodeString& Topic) { helpTopics.push_back(Topic); });
        // EditorOptions is global and the tests change it, so TearDown puts this copy back.
        savedOptions = EditorOptions;
        AddFile(u"Demo.lng", 1033, u"English", true);
        AddFile(u"Demo.DEU.lng", 1031, u"German", false);
    }
    // The beep and help handlers capture the fixture, which is destroyed after each test, so they
    // must be removed here.
    void TearDown() override {
        EditorOptions = savedOptions;
        SetRepositoryHelpHandler(nullptr);
        vprocs::SetMessageBeep(nullptr);
        vcl::qt::UninstallScreen();
    }
    TLangFile& AddFile(const char16_t* Name, uint32_t Locale, const char16_t* EngName,
                       bool Native) {
        std::unique_ptr<TLangFile> file = TLangFile::CreateInMem();
        file->SetFileName(Name);
        file->SetLocale(Locale);
        file->SetLangEnglishName(EngName);
        // The asterisk makes the localized name differ from the English one, so mixing up the two
        // fields would be noticed.
        file->SetLangLocalizedName(UnicodeString(EngName) + u"*");
        file->SetIsNative(Native);
        // The reference is taken before release() empties the pointer. It stays usable because the
        // list receives the same object.
        TLangFile& added = *file;
        files.Add(file.release());
        return added;
    }
    // Returns the first node with the locale, or nullptr when the tree has none.
    static vcl::TTreeNode* NodeOf(vcl::TTreeView& Tree, uint32_t Locale) {
        for (int i = 0; i < Tree.Items()->Count(); ++i)
            if (vprocs::LocaleOfNode(*Tree.Items()->Item(i)) == Locale)
                return Tree.Items()->Item(i);
        return nullptr;
    }

    idiomatix::TLangFileList files;
    TEditorOptions savedOptions;
    int beeps = 0;
    std::vector<UnicodeString> helpTopics;
};

TEST_F(LanguageDialogs, OpenIsEnabledByATickAndTheTicksComeBack) {
    // Must come before ChooseLanguageFiles, which returns only after the callback has closed the
    // dialog.
    WhenShown(u"TdlgLanguages", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgLanguages&>(form);
        EXPECT_EQ(dlg.Caption(), u"Open language(s)");
        EXPECT_FALSE(dlg.btnOk->Enabled());
        auto* list = qobject_cast<QListWidget*>(vcl::qt::WidgetOf(*dlg.LangListBox()));
        ASSERT_NE(list, nullptr);
        // Ticks the second name through the Qt item, as a user would. It comes back as the true in
        // {false, true}.
        list->item(1)->setCheckState(Qt::Checked);
        EXPECT_TRUE(dlg.btnOk->Enabled());
        ClickWidget(Part<vcl::TButton>(form, u"btnHelp"));
        SaveScreenshot(form, "TdlgLanguages");
        ClickWidget(*dlg.btnOk);
    });
    rtl::TStringList names;
    names.Add(u"Demo.DEU.lng");
    names.Add(u"Demo.FRA.lng");
    std::vector<bool> ticked;
    EXPECT_TRUE(ChooseLanguageFiles(u"Demo.lep", names, ticked));
    EXPECT_EQ(ticked, (std::vector<bool>{false, true}));
    EXPECT_EQ(helpTopics, (std::vector<UnicodeString>{u"LangFilesWorking"}));
}

TEST_F(LanguageDialogs, ANewLanguageTakesItsNamesFromTheTreeAndAvoidsUsedAbbreviations) {
    EditorOptions.RepAutoTranslate = false;
    // A key has to be present for the auto-translate box to be offered. The box starts from
    // RepAutoTranslate, which is why the result is false at the end.
    EditorOptions.GoogleKey = u"key";
    WhenShown(u"TdlgLanguageProperties", [&](vcl::TCustomForm& form) {
        auto& dlg = static_cast<TdlgLanguageProperties&>(form);
        EXPECT_EQ(dlg.Caption(), u"Create new language");
        ASSERT_EQ(dlg.cbBasedOn->Items()->Count(), 2);
        EXPECT_EQ(dlg.cbBasedOn->Items()->Strings(0), u"Native");
        EXPECT_EQ(dlg.cbBasedOn->Items()->Strings(1), u"German");
        EXPECT_EQ(dlg.SelectedLocale(), 1033u); // the user's default language
        // ENU is free although 1033 is already open, because the native file Demo.lng carries no
        // abbreviation.
        EXPECT_EQ(dlg.edExt->Text(), u"ENU");
        EXPECT_TRUE(dlg.btnOK->Enabled());
        EXPECT_FALSE(dlg.lblVersion->Visible());
        EXPECT_TRUE(dlg.chbUntranslatedAsNative->Visible());
        EXPECT_TRUE(dlg.chbUntranslatedAsNative->Checked());
        EXPECT_TRUE(dlg.chbAutoTranslate->Visible());

        // German (Germany) is open already: its abbreviation keeps OK disabled.
        dlg.tvLang->SetSelected(NodeOf(*dlg.tvLang, 1031));
        EXPECT_EQ(dlg.edExt->Text(), u"DEU");
        EXPECT_EQ(dlg.lbLCIDvalue->Caption(), u"1031");
        EXPECT_FALSE(dlg.btnOK->Enabled());

        // The primary-language node: name cut before "(", two-letter abbreviation.
        vcl::TTreeNode* german = NodeOf(*dlg.tvLang, 7);
        ASSERT_NE(german, nullptr);
        ASSERT_TRUE(german->HasChildren());
        dlg.tvLang->SetSelected(german);
        EXPECT_EQ(dlg.edEngName->Text(), u"German");
        EXPECT_EQ(dlg.edExt->Text(), u"DE");
        EXPECT_EQ(dlg.lbLCIDvalue->Caption(), u"7");
        EXPECT_TRUE(dlg.btnOK->Enabled());

        auto* edit = qobject_cast<QLineEdit*>(vcl::qt::WidgetOf(*dlg.edEngName));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // Moves the caret to the end without selecting, so typed characters are appended to
        // "German" and do not replace it.
        edit->end(false);
        // The event is built by hand to carry the accented letter as its text. The letter is
        // dropped with one beep, while the x after it goes in silently.
        QKeyEvent accented(QEvent::KeyPress, Qt::Key_Eacute, Qt::NoModifier,
                           QString::fromUtf16(u"\u00e9"));
        QApplication::sendEvent(edit, &accented);
        QTest::keyClicks(edit, "x");
        EXPECT_EQ(dlg.edEngName->Text(), u"Germanx");
        EXPECT_EQ(beeps, 1);
        // A paste is filtered, not refused: "-" stays, the accented letter goes, and the whole
        // paste beeps once.
        QApplication::clipboard()->setText(QString::fromUtf16(u"-\u00fc"));
        edit->paste();
        EXPECT_EQ(dlg.edEngName->Text(), u"Germanx-");
        // The control and its Qt widget hold the text separately, so both are compared after the
        // filtering.
        EXPECT_EQ(edit->text(), QStringLiteral("Germanx-"));
        EXPECT_EQ(beeps, 2);
        edit->clear();
        // Typing one letter and deleting it empties the field by key strokes, so the check of OK
        // runs as it does for a user.
        QTest::keyClicks(edit, "a");
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_FALSE(dlg.btnOK->Enabled()); // an empty English name
        // The name has to be filled in again, or OK would stay disabled and the click below could
        // not close the dialog.
        QTest::keyClicks(edit, "German");
        // Entry 1 is German, which gives 1031 as the base locale in the result.
        dlg.cbBasedOn->SetItemIndex(1);
        SaveScreenshot(form, "TdlgLanguageProperties_new");
        ClickWidget(*dlg.btnOK);
    });
    TLanguageProperties result;
    // Index -1 asks for a new language. An index into the list opens the properties of that file.
    EXPECT_TRUE(EditLanguageProperties(files, -1, result));
    EXPECT_EQ(result.Locale, 7u);
    EXPECT_EQ(result.EngName, u"German");
    EXPECT_EQ(result.Ext, u"DE");
    EXPECT_EQ(result.BasedOnLocale, 1031u);
    EXPECT_TRUE(result.UntranslatedAsNative);
    EXPECT_FALSE(result.AutoTranslate);
}

TEST_F(LanguageDialogs, AnOpenLanguageKeepsItsLocaleAndTheNativeOneIsReadOnly) {
    TLangFile& german = *files.Items(1);
    german.SetVersion(3);
    german.SetBuild(12);
    german.SetBasedOnLangID(7);
    // The attribute is the negation of the check box: setting it leaves "untranslated as native"
    // unticked.
    german.SetAttribute(LangAttrUntranslatedNotNative, true);
    EditorOptions.GoogleKey = u"key";

    std::unique_ptr<TdlgLanguageProperties> dlg(TdlgLanguageProperties::Create(nullptr));
    dlg->Init(&files, 1);
    EXPECT_EQ(dlg->Caption(), u"Language properties");
    EXPECT_EQ(dlg->edEngName->Text(), u"German");
    EXPECT_EQ(dlg->edLocalName->Text(), u"German*");
    EXPECT_EQ(dlg->edExt->Text(), u"DEU");
    EXPECT_TRUE(dlg->edExt->ReadOnly());
    EXPECT_FALSE(dlg->edEngName->ReadOnly());
    EXPECT_EQ(dlg->lblVersion->Caption(), u"Version: 3.12");
    EXPECT_TRUE(dlg->lblVersion->Visible());
    EXPECT_FALSE(dlg->chbUntranslatedAsNative->Checked());
    // Hidden in spite of the key set above, since automatic translation is offered only while
    // creating a language.
    EXPECT_FALSE(dlg->chbAutoTranslate->Visible());
    ASSERT_EQ(dlg->cbBasedOn->Items()->Count(), 1);
    EXPECT_EQ(dlg->cbBasedOn->Items()->Strings(0), u"German");
    EXPECT_TRUE(dlg->cbBasedOn->Enabled());
    EXPECT_TRUE(dlg->btnOK->Enabled()); // its own abbreviation
    // Selecting another node must not change the locale of a file that is already open, so it
    // stays 1031.
    dlg->tvLang->SetSelected(NodeOf(*dlg->tvLang, 1036));
    EXPECT_EQ(dlg->SelectedLocale(), 1031u);
    dlg->Show();
    SaveScreenshot(*dlg, "TdlgLanguageProperties_open");
    dlg->Hide();

    // The same dialog is initialised again, so Init must also undo what it set for the German
    // file, such as the visible check box and the enabled base list.
    dlg->Init(&files, 0);
    EXPECT_EQ(dlg->Caption(), u"Language properties (read only)");
    EXPECT_TRUE(dlg->edEngName->ReadOnly());
    EXPECT_TRUE(dlg->edLocalName->ReadOnly());
    EXPECT_FALSE(dlg->chbUntranslatedAsNative->Visible());
    EXPECT_FALSE(dlg->cbBasedOn->Enabled());
    EXPECT_EQ(dlg->SelectedLocale(), 1033u);
    // The native file has no abbreviation, which would keep OK disabled for a new language, but
    // here it stays enabled.
    EXPECT_TRUE(dlg->btnOK->Enabled());

    try {
        // The count is one past the last valid index. FAIL catches the case where Init returns
        // without throwing.
        dlg->Init(&files, files.Count());
        FAIL() << "no exception";
    } catch (const rtl::Exception& e) {
        EXPECT_EQ(e.Message(), u"Invalid index");
    }
}

} // namespace

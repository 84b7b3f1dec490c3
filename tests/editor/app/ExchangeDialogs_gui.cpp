// The export and import dialogs on Qt's offscreen platform, over a small project written into
// a temporary folder: OK's enable rules, the overwrite and confirmation questions answered by
// script, the remembered control states, and the examination of the chosen file.
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "common/TestSupport.h"
#include "editor/app/ExportDlgForm.h"
#include "editor/app/ImportDlgForm.h"
#include "editor/app/RepLangPropDlg.h"
#include "editor/app/progress.h"
#include "editor/core/Exchange_support.h"
#include "editor/core/Global.h"
#include "editor/core/TextExport.h"
#include "editor/core/XmlExport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtScreen.h"
#include "platform/win/Registry.h"
#include "vprocs/VUtils.h"

using namespace lexibench;
using namespace vcl;
using edtest::TItemSpec;

namespace {

// The test support gives paths as std::string, while the dialogs and messages use UnicodeString;
// the bytes are read as UTF-8.
UnicodeString U(const std::string& s) {
    return rtl::Utf8ToUnicode(s);
}

// One form, one unit and one external group: that is why the check lists in the tests below hold
// exactly one entry each.
const std::vector<TItemSpec> ProjectItems = {
    {"form", "Form1.Label1.Caption", u"Hello", u"Hallo", true},
    {"unit", "Strings.SBye", u"Bye", u"Tschüss", true},
    {"group", "Extra.Title", u"Title", u"Titel", true},
};

// Creates the folder on first use. The result of save is not checked, so a picture that cannot be
// written does not fail the test.
void SaveScreenshot(TControl& form, const QString& name) {
    QDir().mkpath(VP_SCREENSHOTS);
    qt::WidgetOf(form)->grab().save(QStringLiteral(VP_SCREENSHOTS "/") + name + ".png");
}

// Sends a press and a release through Qt instead of calling the handler, so a disabled button does
// not react.
void Click(TControl& button) {
    QTest::mouseClick(qt::WidgetOf(button), Qt::LeftButton);
}

// The cast gives null both for a missing component and for one that is not a control; either way
// the test ends with an exception instead of using a null reference.
TControl& Named(TComponent& Form, std::u16string_view Name) {
    auto* control = dynamic_cast<TControl*>(Form.FindComponent(Name));
    if (!control)
        throw std::runtime_error("no such control");
    return *control;
}

// Runs Steps inside the modal loop of the dialog that is about to be shown.
void WhileShown(std::function<void()> Steps) {
    // A timer of zero fires once an event loop runs, which is the one inside Execute, so the call
    // has to come before Execute. Steps is moved into the timer because this function returns
    // first. The locals that Steps refers to must live until Execute returns.
    QTimer::singleShot(0, [Steps = std::move(Steps)] {
        // Delivers the pending show and layout events first, so the steps find the dialog on the
        // screen.
        QApplication::processEvents();
        Steps();
    });
}

// Supplies the state that both dialogs share: the registered forms, the screen, the progress
// window and an open project with a native column 0 and a German column 1. The dialogs reach the
// project through the global ActiveProject, so it has to be set before one is initialized.
class ExchangeDialogsTest : public testing::Test {
  protected:
    void SetUp() override {
        RegisterStandardClasses();
        RegisterProgramForms(u"editor_app_gui_tests");
        qt::InstallScreen();
        InstallProgressWindow();
        project = std::make_unique<edtest::TOpenProject>(dir, ProjectItems, false);
        ActiveProject = project->project.get();
    }
    void TearDown() override {
        // The global pointer is cleared before the project it points to is destroyed, so it never
        // refers to a dead object.
        ActiveProject = nullptr;
        project.reset();
        SetProgressViewFactory(nullptr);
        qt::UninstallScreen();
    }
    template <class T> static std::unique_ptr<T> Make() {
        // The class object returns a general component; the cast holds because it is T's own class
        // object. With a null owner the unique_ptr is the sole owner.
        return std::unique_ptr<T>(static_cast<T*>(T::StaticClass().CreateComponent(nullptr)));
    }
    // Different markers for a missing key and a missing value show in a failure which of the two
    // was absent.
    static UnicodeString RegValue(const char16_t* key, const char16_t* name) {
        win::TRegistry registry;
        if (!registry.OpenKeyReadOnly(EditorRegKey + key))
            return u"<no key>";
        return vprocs::ReadRegStr(registry, name, u"<none>");
    }

    // Returns -1 both when the key is missing and when the value is, so a caller can test for a
    // lower bound alone.
    static int RegInt(const char16_t* key, const char16_t* name) {
        win::TRegistry registry;
        if (!registry.OpenKeyReadOnly(EditorRegKey + key))
            return -1;
        return vprocs::ReadRegInt(registry, name, -1);
    }

    // Members are destroyed in reverse order: the project first, then the folder with its files,
    // and the registry last.
    edtest::TSealedRegistry registry;
    testsupport::TTempDir dir;
    std::unique_ptr<edtest::TOpenProject> project;
};

TEST_F(ExchangeDialogsTest, ExportOkNeedsAFileInAnExistingFolderAndIdsOrNames) {
    auto dialog = Make<TdlgExport>();
    dialog->Initialize(1, ExportToTextFile);
    EXPECT_EQ(dialog->Caption(), u"Export to text: German");
    // The proposed name is built from the project's stem, the column's language and the format's
    // extension: App, de and txt for column 1.
    EXPECT_EQ(dialog->edFileName().Text(), U(dir.Path("App.de.txt")));
    EXPECT_TRUE(dialog->btnOk().Enabled());
    EXPECT_EQ(dialog->rbExport().ItemIndex(), 2);
    EXPECT_EQ(dialog->clbForms().Items()->Count(), 1);

    // OK needs IDs or names, and a file whose folder exists. A bare out.txt passes since it names
    // no folder, no/out.txt fails because the folder no is missing, and an empty name fails as
    // well.
    struct {
        std::string File;
        bool Ids, Names, Ok;
    } const cases[] = {
        {dir.Path("out.txt"), true, true, true},
        {dir.Path("out.txt"), true, false, true},
        {dir.Path("out.txt"), false, true, true},
        {dir.Path("out.txt"), false, false, false},
        {dir.Path("no/out.txt"), true, true, false},
        {"", true, true, false},
        {"out.txt", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.File + (c.Ids ? " ids" : "") + (c.Names ? " names" : ""));
        dialog->edFileName().SetText(U(c.File));
        dialog->chbIncludeId().SetChecked(c.Ids);
        dialog->chbIncludeNames().SetChecked(c.Names);
        // The controls were set by code, so the rules are evaluated explicitly before the button
        // is read.
        dialog->UpdateControlState();
        EXPECT_EQ(dialog->btnOk().Enabled(), c.Ok);
    }
}

TEST_F(ExchangeDialogsTest, ExportToXmlFixesTheEncodingAndHidesTheDelimiter) {
    auto dialog = Make<TdlgExport>();
    dialog->Initialize(0, ExportToXmlFile);
    EXPECT_EQ(dialog->Caption(), u"Export to XML: Native / English");
    EXPECT_EQ(dialog->edFileName().Text(), U(dir.Path("App.EN.xml")));
    // The text format lets the user choose names, delimiter and encoding. For XML the first is
    // disabled, the second hidden and the third fixed to UTF-8.
    EXPECT_FALSE(dialog->chbIncludeNames().Enabled());
    EXPECT_FALSE(dialog->rbDelimiter().Visible());
    EXPECT_FALSE(dialog->cmbSaveAs().Enabled());
    EXPECT_EQ(dialog->cmbSaveAs().ItemIndex(), EncodingUtf8);
}

TEST_F(ExchangeDialogsTest, ExportAsksBeforeReplacingAFileAndKeepsItOnNo) {
    const std::string out = dir.Path("App.de.txt");
    // An existing file under the proposed name is what triggers the question.
    testsupport::WriteText(out, "old");
    auto dialog = Make<TdlgExport>();
    dialog->Initialize(1, ExportToTextFile);
    // The answers are used in order: No for the first click on OK, Yes for the second.
    TScriptedQuestionHandler answers({mrNo, mrYes});
    bool stayedOpen = false;
    WhileShown([&] {
        Click(dialog->btnOk());
        // Read between the two clicks, while the dialog is still modal; after Execute it would be
        // too late to see whether No had kept it open.
        stayedOpen = qt::WidgetOf(*dialog)->isVisible();
        Click(dialog->btnOk());
    });
    EXPECT_TRUE(dialog->Execute());
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(answers.Questions().size(), 2u);
    EXPECT_EQ(answers.Questions()[0].Text, u"File \"" + U(out) + u"\" already exists. Overwrite?");
    EXPECT_EQ(answers.Questions()[0].Buttons, mbYesNoCancel);
    const std::string written = testsupport::ReadText(out);
    // rfind with start position 0 can match just at the beginning, so this tests a prefix: the
    // UTF-8 byte order mark and then the line that describes the format.
    EXPECT_EQ(written.rfind("\xEF\xBB\xBF;Format:Numbers,PropNames;Delimiter:Comma\r\n", 0), 0u)
        << written;
    EXPECT_NE(written.find("Form1.Label1.Caption:\"Hallo\""), std::string::npos);
}

TEST_F(ExchangeDialogsTest, ExportOfAFileThatMayNotBeReplacedKeepsTheDialogOpen) {
    const std::string out = dir.Path("App.de.txt");
    testsupport::WriteText(out, "old");
    ASSERT_TRUE(rtl::SetFileReadOnly(U(out), true));
    auto dialog = Make<TdlgExport>();
    dialog->Initialize(1, ExportToTextFile);
    // Yes agrees to the overwriting, OK closes the error message that follows from the read-only
    // file.
    TScriptedQuestionHandler answers({mrYes, mrOk});
    WhileShown([&] {
        Click(dialog->btnOk());
        // The failed export leaves the dialog open, so the steps have to cancel it; that is why
        // Execute returns false.
        Click(Named(*dialog, u"btnCancel"));
    });
    EXPECT_FALSE(dialog->Execute());
    ASSERT_EQ(answers.Questions().size(), 2u);
    EXPECT_EQ(answers.Questions()[1].Text, u"Can not delete file \"" + U(out) + u"\"");
    EXPECT_EQ(answers.Questions()[1].DlgType, mtError);
    EXPECT_EQ(testsupport::ReadText(out), "old");
    // Takes back the read-only state set above before the folder is cleaned up.
    rtl::SetFileReadOnly(U(out), false);
}

TEST_F(ExchangeDialogsTest, ExportRemembersTheControlStatesAndTheHeight) {
    {
        // The inner block destroys this dialog before the registry is read and a second one is
        // created.
        auto dialog = Make<TdlgExport>();
        dialog->Initialize(1, ExportToTextFile);
        dialog->chbIncludeStrId().SetChecked(true);
        dialog->rbDelimiter().SetItemIndex(1);
        WhileShown([&] {
            // The button opens the additional panel and then disables itself, so it works once per
            // showing.
            Click(dialog->btnMore());
            EXPECT_TRUE(dialog->pnlMore().Visible());
            EXPECT_FALSE(dialog->btnMore().Enabled());
            SaveScreenshot(*dialog, "ExportDialog");
            Click(Named(*dialog, u"btnCancel"));
        });
        EXPECT_FALSE(dialog->Execute());
    }
    // The control states are stored although the dialog was cancelled, each under the control's
    // name and property, with the boolean written as the text True.
    EXPECT_EQ(RegValue(ExportDialogRegKey, u"chbIncludeStrId.Checked"), u"True");
    EXPECT_EQ(RegValue(ExportDialogRegKey, u"rbDelimiter.ItemIndex"), u"1");
    EXPECT_GE(RegInt(ExportDialogRegKey, u"FullHeight"), 453);
    // The states are back directly after creation, without a call to Initialize.
    auto again = Make<TdlgExport>();
    EXPECT_TRUE(again->chbIncludeStrId().Checked());
    EXPECT_EQ(again->rbDelimiter().ItemIndex(), 1);
}

// Adds an import dialog that is ready before each test. Its file names follow the project's, so a
// test that exports first finds its own file proposed by Initialize.
class ImportDialogTest : public ExchangeDialogsTest {
  protected:
    void SetUp() override {
        ExchangeDialogsTest::SetUp();
        dialog = Make<TdlgImport>();
        // Code that looks up the global dialog variable gets the instance under test.
        dlgImport = dialog.get();
    }
    void TearDown() override {
        // The dialog goes first, while the screen and the project that the base class removes are
        // still there.
        dialog.reset();
        ExchangeDialogsTest::TearDown();
    }
    // The German column exported as text with IDs and names as chosen.
    std::string ExportGerman(bool Ids, bool Names) {
        // The name equals the one that Initialize(1, isText) proposes for import, so the tests
        // need not enter it. A second call replaces the file.
        const std::string file = dir.Path("App.de.txt");
        TExportOptions options;
        options.IncludeID = Ids;
        options.IncludeNames = Names;
        const TLEProject& p = *ActiveProject;
        ExportToText(U(file), options, p.PropertyList(), p.ConstantList(), p.ExtItemsList(), {}, 1,
                     0x407, false);
        return file;
    }
    // Shows the dialog, waits for the examination, runs Steps and cancels.
    void Examine(std::function<void()> Steps) {
        // Steps is copied into the lambda; the rest is reached by reference, which holds because
        // Execute below does not return before the steps have run.
        WhileShown([&, Steps] {
            // The examination starts only after the dialog is shown. The wait keeps handling
            // events, so the examination can proceed, and gives up after 2000 milliseconds.
            EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->Preprocessed(); }, 2000));
            Steps();
            Click(Named(*dialog, u"btnCancel"));
        });
        EXPECT_FALSE(dialog->Execute());
    }
    std::unique_ptr<TdlgImport> dialog;
};

TEST_F(ExchangeDialogsTest, HelpOpensTheExchangeTopic) {
    std::vector<UnicodeString> topics;
    SetRepositoryHelpHandler([&](const UnicodeString& Topic) { topics.push_back(Topic); });
    auto exportDialog = Make<TdlgExport>();
    exportDialog->btnHelpClick(nullptr);
    auto importDialog = Make<TdlgImport>();
    importDialog->btnHelpClick(nullptr);
    // The handler refers to the local vector, so it is removed before the vector goes out of
    // scope.
    SetRepositoryHelpHandler(nullptr);
    EXPECT_EQ(topics, (std::vector<UnicodeString>{u"ExportImport", u"ExportImport"}));
}

TEST_F(ExchangeDialogsTest, TheProgramMakesTheImportDialogByItsClassName) {
    // This test uses the base fixture because the import fixture would already have set the
    // variable. Creating the dialog through its registered class sets dlgImport, and destroying it
    // clears the variable again.
    ASSERT_EQ(dlgImport, nullptr);
    const TClassInfo* cls = GetClass(u"TdlgImport");
    ASSERT_NE(cls, nullptr);
    std::unique_ptr<TComponent> made(cls->CreateComponent(nullptr));
    EXPECT_EQ(dlgImport, made.get());
    EXPECT_EQ(made->Name(), u"dlgImport");
    made.reset();
    EXPECT_EQ(dlgImport, nullptr);
    EXPECT_NE(GetClass(u"TdlgExport"), nullptr);
}

TEST_F(ImportDialogTest, AnExportedTextFileIsExaminedOnceShownAndImportedAfterConfirmation) {
    const std::string file = ExportGerman(true, true);
    // Changes the German value after the export, so that Hallo at the end can only come from the
    // imported file.
    ActiveProject->FindProperty(u"Form1", u"Label1", u"Caption")->Values().Items(1)->SetValue(u"x");
    dialog->Initialize(1, isText);
    EXPECT_EQ(dialog->Caption(), u"Import from text: German");
    EXPECT_EQ(dialog->edFileName().Text(), U(file));
    // Initialize proposes the file but does not examine it yet, so OK is still disabled at this
    // point.
    EXPECT_FALSE(dialog->Preprocessed());
    // Cancel answers the confirmation of the first click and keeps the dialog open; OK answers the
    // second and starts the import.
    TScriptedQuestionHandler answers({mrCancel, mrOk});
    bool okBeforeExamination = true, okAfter = false, stayedOpen = false;
    okBeforeExamination = dialog->btnOk().Enabled();
    WhileShown([&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->Preprocessed(); }, 2000));
        okAfter = dialog->btnOk().Enabled();
        EXPECT_TRUE(dialog->rbSync().Enabled());
        EXPECT_EQ(dialog->clbForms().Items()->Count(), 1);
        EXPECT_TRUE(dialog->clbForms().Checked(0));
        SaveScreenshot(*dialog, "ImportDialog");
        Click(dialog->btnOk());
        stayedOpen = qt::WidgetOf(*dialog)->isVisible();
        Click(dialog->btnOk());
    });
    EXPECT_TRUE(dialog->Execute());
    EXPECT_FALSE(okBeforeExamination);
    EXPECT_TRUE(okAfter);
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(answers.Questions().size(), 2u);
    EXPECT_EQ(answers.Questions()[0].Text,
              u"You are about to import the file\r\n\r\n\"" + U(file) +
                  u"\"\r\n\r\ninto language  \"German\"\r\n\r\nContinue?");
    EXPECT_EQ(answers.Questions()[0].Buttons, mbOKCancel);
    EXPECT_EQ(
        ActiveProject->FindProperty(u"Form1", u"Label1", u"Caption")->Values().Items(1)->Value(),
        u"Hallo");
}

TEST_F(ImportDialogTest, TheSynchronizationFollowsWhatTheTextFileCarries) {
    // Index 0 goes with IDs and index 1 with names. A file that carries both offers the choice;
    // with one of them the matching index is set and the group is disabled. With IDs alone the
    // button for more settings is disabled too.
    struct {
        bool Ids, Names;
        int Sync;
        bool SyncEnabled, More;
    } const cases[] = {
        {true, true, 0, true, true},
        {false, true, 1, false, true},
        {true, false, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Ids) + std::to_string(c.Names));
        ExportGerman(c.Ids, c.Names);
        // The same dialog serves all rows, so each Initialize has to drop what the previous
        // examination found.
        dialog->Initialize(1, isText);
        Examine([&] {
            EXPECT_TRUE(dialog->btnOk().Enabled());
            EXPECT_EQ(dialog->rbSync().ItemIndex(), c.Sync);
            EXPECT_EQ(dialog->rbSync().Enabled(), c.SyncEnabled);
            EXPECT_EQ(dialog->btnMore().Enabled(), c.More);
        });
    }
}

TEST_F(ImportDialogTest, MissingFilesOwnLanguageFilesAndNothingCheckedAreNotImportable) {
    dialog->Initialize(1, isText);
    Examine([&] {
        EXPECT_FALSE(dialog->btnOk().Enabled()); // App.de.txt does not exist
        EXPECT_FALSE(dialog->btnMore().Enabled());
        EXPECT_FALSE(dialog->rbSync().Enabled());
    });

    dialog->Initialize(1, isLangFile);
    // The proposed file is the one already open as the German column; importing it into itself is
    // refused, so OK stays disabled.
    EXPECT_EQ(dialog->edFileName().Text(), U(project->germanFile));
    Examine([&] {
        EXPECT_FALSE(dialog->btnOk().Enabled());
        EXPECT_TRUE(dialog->chbImportUntranslated().Enabled());
    });

    ExportGerman(true, true);
    dialog->Initialize(1, isText);
    Examine([&] {
        ASSERT_TRUE(dialog->btnOk().Enabled());
        // Each of the three lists holds an entry, so all three must be cleared before OK is
        // disabled. Checking the units alone is enough to enable it again.
        for (const char16_t* none : {u"btnFormsNone", u"btnUnitsNone", u"btnExtGroupsNone"})
            Click(Named(*dialog, none));
        EXPECT_FALSE(dialog->btnOk().Enabled());
        Click(Named(*dialog, u"btnUnitsAll"));
        EXPECT_TRUE(dialog->btnOk().Enabled());
    });
}

TEST_F(ImportDialogTest, TheNativeColumnShowsOnlyTheExternalGroups) {
    ExportGerman(true, true);
    const std::string native = dir.Path("App.EN.txt");
    // The text exported from the German column gets the name that Initialize proposes for column
    // 0, so the dialog finds it without input.
    std::rename(dir.Path("App.de.txt").c_str(), native.c_str());
    dialog->Initialize(0, isText);
    EXPECT_EQ(dialog->Caption(), u"Import from text: Native / English");
    Examine([&] {
        EXPECT_TRUE(dialog->btnOk().Enabled());
        // Forms and units are hidden for the native column, which leaves the external groups as
        // the only possible target.
        EXPECT_FALSE(dialog->clbForms().Visible());
        EXPECT_FALSE(dialog->clbUnits().Visible());
        EXPECT_TRUE(dialog->clbExtGroups().Visible());
        EXPECT_EQ(dialog->clbExtGroups().Items()->Count(), 1);
    });
}

// Records what the information window shows.
class TRecordedInfo : public vprocs::TVInfoWindow {
  public:
    explicit TRecordedInfo(std::vector<UnicodeString>& Shown) : FShown(Shown) {}
    // The window is hidden by destroying it, so the destructor records the end. The vector belongs
    // to the test and must outlive the window.
    ~TRecordedInfo() override { FShown.push_back(u"<hidden>"); }
    void SetText(const UnicodeString& Text) override { FShown.push_back(Text); }

  private:
    std::vector<UnicodeString>& FShown;
};

TEST_F(ImportDialogTest, AnXmlFileIsExaminedUnderTheInformationWindow) {
    const std::string file = dir.Path("App.de.xml");
    ExportToXml(U(file), TExportOptions{}, *ActiveProject, {}, 1, 46382, false);
    std::vector<UnicodeString> shown;
    // The factory has to be in place before the dialog examines the file. It refers to the local
    // vector and is therefore removed after Examine has returned.
    vprocs::SetInfoWindowFactory([&] { return std::make_unique<TRecordedInfo>(shown); });
    dialog->Initialize(1, isXml);
    EXPECT_EQ(dialog->Caption(), u"Import from XML: German");
    Examine([&] {
        EXPECT_TRUE(dialog->btnOk().Enabled());
        EXPECT_TRUE(dialog->rbSync().Enabled());
        EXPECT_EQ(dialog->clbUnits().Items()->Count(), 1);
    });
    vprocs::SetInfoWindowFactory(nullptr);
    // The order proves that the text was shown once and that the window was gone when the
    // examination had ended.
    EXPECT_EQ(shown, (std::vector<UnicodeString>{u"Preprocessing file...", u"<hidden>"}));
}

TEST_F(ImportDialogTest, AReaderThatFailsShowsTheErrorAndBringsTheDialogBack) {
    const std::string file = ExportGerman(true, true);
    dialog->Initialize(1, isText);
    // The first OK confirms the import, the second closes the error message.
    TScriptedQuestionHandler answers({mrOk, mrOk});
    bool shownAgain = false;
    WhileShown([&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->Preprocessed(); }, 2000));
        // The file is replaced after it passed the examination, so OK is enabled and the failure
        // comes from the reader itself.
        testsupport::WriteText(file, "not an exported file\r\n");
        Click(dialog->btnOk());
        // The dialog comes back once the error has been shown.
        QTimer::singleShot(0, [&] {
            shownAgain = qt::WidgetOf(*dialog)->isVisible();
            // Cancelling the dialog that came back ends the modal loop, which is why Execute
            // returns false although the import had been confirmed.
            Click(Named(*dialog, u"btnCancel"));
        });
    });
    EXPECT_FALSE(dialog->Execute());
    EXPECT_TRUE(shownAgain);
    ASSERT_EQ(answers.Questions().size(), 2u);
    EXPECT_EQ(answers.Questions()[1].Text,
              u"An error occured during importing. The file probably has wrong format.");
    EXPECT_EQ(answers.Questions()[1].DlgType, mtError);
}

TEST_F(ImportDialogTest, ATmxFileIsMatchedByNamesAndImported) {
    const std::string file = dir.Path("App.de.tmx");
    // The unit's identifier ends in TForm1.Label1.Caption and is matched to the project's
    // Form1.Label1.Caption. Servus differs from the project's Hallo, so the final check can tell
    // that the import took place.
    testsupport::WriteText(
        file,
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><tmx version=\"1.4\"><header/><body>"
        "<tu tuid=\"App.Forms.TForm1.Label1.Caption\"><tuv xml:lang=\"en-US\"><seg>Hello</seg>"
        "</tuv><tuv xml:lang=\"de-DE\"><seg>Servus</seg></tuv></tu></body></tmx>");
    dialog->Initialize(1, isTmx);
    EXPECT_EQ(dialog->Caption(), UnicodeString(SImportTmxCaption) + u": German");
    TScriptedQuestionHandler answers({mrOk});
    WhileShown([&] {
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->Preprocessed(); }, 2000));
        EXPECT_TRUE(dialog->btnOk().Enabled());
        // Index 1 is the setting for names, as with a text file that carries names alone; TMX
        // leaves no choice, so the group is disabled.
        EXPECT_EQ(dialog->rbSync().ItemIndex(), 1);
        EXPECT_FALSE(dialog->rbSync().Enabled());
        EXPECT_FALSE(dialog->chbImportUntranslated().Enabled());
        Click(dialog->btnOk());
    });
    EXPECT_TRUE(dialog->Execute());
    EXPECT_EQ(
        ActiveProject->FindProperty(u"Form1", u"Label1", u"Caption")->Values().Items(1)->Value(),
        u"Servus");
}

} // namespace

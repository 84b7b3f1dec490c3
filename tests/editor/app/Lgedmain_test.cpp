// The main window headless: settings from and to the registry, the repository path, the
// recent projects, closing with unsaved work, and the command-state table.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "editor/app/About.h"
#include "editor/app/EditorCmdLine.h"
#include "editor/app/EditorResStrings.h"
#include "editor/app/Lgedmain_support.h"
#include "editor/app/OptionsDlg.h"
#include "editor/core/Global.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"
#include "runtime/LocOnFly.h"
#include "vprocs/VUtils.h"
#include "vprocs/gui/vstrgrid.h"

namespace {

namespace fs = std::filesystem;
using namespace lexibench;
using rtl::UnicodeString;

UnicodeString RegString(const UnicodeString& Key, std::u16string_view Name) {
    win::TRegistry registry;
    return registry.OpenKeyReadOnly(Key) ? vprocs::ReadRegStr(registry, Name, u"<none>")
                                         : UnicodeString(u"<no key>");
}

// A missing key counts as a missing value, so a false answer does not tell the two apart.
bool RegHas(const UnicodeString& Key, std::u16string_view Name) {
    win::TRegistry registry;
    return registry.OpenKeyReadOnly(Key) && registry.ValueExists(Name);
}

// Needs a living TSealedEditor, whose constructor points the registry at the temporary folder, and
// has to come before Create, which reads the settings.
void SetRegString(std::u16string_view Name, const UnicodeString& Value) {
    win::TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(EditorRegKey, true));
    registry.WriteString(Name, Value);
}

TEST(MainWindow, AnEmptyRegistryGivesEveryDefaultAndTheDocumentsRepository) {
    lbtest::TSealedEditor editor;
    EditorOptions.HiddenColor = 1; // whatever was set before is replaced by the defaults
    TvdrLXMainForm& form = editor.Create();
    const TEditorOptions defaults;
    EXPECT_EQ(EditorOptions.MakeAutoTranslation, defaults.MakeAutoTranslation);
    EXPECT_EQ(EditorOptions.HiddenColor, 0xFEEBDA);
    EXPECT_EQ(EditorOptions.VerifiedColor, 0xEEDD80);
    EXPECT_EQ(EditorOptions.UntranslatableColor, 0xE0E0E0);
    EXPECT_EQ(EditorOptions.RepRefreshExisting, reAsk);
    EXPECT_TRUE(EditorOptions.ExpUntranslatable);
    // Compared as unsigned because the top bit is set: as a signed 32-bit number the same colour
    // is negative.
    EXPECT_EQ(uint32_t(form.FSettings.ActiveRowColor), 0xFF000018u);
    EXPECT_EQ(WorkDir, editor.UPath("app/"));
    EXPECT_EQ(form.Caption(), u"Lexibench");
    ASSERT_NE(ActiveRepository, nullptr);
    EXPECT_TRUE(rtl::FileExists(editor.DefaultRepository()));
    // The first start does not just use the default path but also writes it down, so the next
    // start finds it as a stored one.
    EXPECT_EQ(RegString(EditorRegKey, u"RepositoryPath"), editor.DefaultRepository());
    EXPECT_EQ(form.HelpFile, editor.UPath("app/Help/lexibench.chm"));
    EXPECT_EQ(&vcl::Application->HintWindowClass(), &TLXHintWindow::StaticClass());
    // No project: the project's views are hidden, project commands disabled.
    EXPECT_FALSE(form.FilterPanel()->Visible());
    EXPECT_FALSE(dynamic_cast<vcl::TMenuItem*>(form.FindComponent(u"miCloseProject"))->Enabled());
    EXPECT_FALSE(form.miReopen()->Visible());
}

// Covers two sources of the path. A value under the older name "Repository" is moved to
// "RepositoryPath", and a path from the command line goes before the stored one. Each block has
// its own sealed editor, so nothing stored in the first reaches the second.
TEST(MainWindow, TheRepositoryPathChain) {
    {
        lbtest::TSealedEditor editor;
        const UnicodeString old = editor.UPath("old/legacy.lr");
        SetRegString(u"Repository", old);
        editor.Create();
        ASSERT_NE(ActiveRepository, nullptr);
        EXPECT_EQ(ActiveRepository->FileName(), old);
        // The older value is removed once it is taken over, which leaves a single place that holds
        // the path.
        EXPECT_FALSE(RegHas(EditorRegKey, u"Repository"));
        EXPECT_EQ(RegString(EditorRegKey, u"RepositoryPath"), old);
    }
    {
        // The command line's path holds for the run and is not remembered.
        lbtest::TSealedEditor editor;
        SetRegString(u"RepositoryPath", editor.UPath("stored.lr"));
        // Must stand between the constructor, which resets the startup variables, and Create,
        // which uses them.
        ParseCommandLine({u"-repository:" + editor.UPath("given.lr")});
        editor.Create();
        ASSERT_NE(ActiveRepository, nullptr);
        EXPECT_EQ(ActiveRepository->FileName(), editor.UPath("given.lr"));
        EXPECT_EQ(RegString(EditorRegKey, u"RepositoryPath"), editor.UPath("stored.lr"));
    }
}

TEST(MainWindow, ARepositoryThatCannotBeMadeIsReportedAndTheWindowStartsWithout) {
    lbtest::TSealedEditor editor;
    // A plain file stands where the path needs a folder, so making "file/sub" fails whatever
    // rights the user has.
    testsupport::WriteText(editor.Path("file"), "x");
    SetRegString(u"RepositoryPath", editor.UPath("file/sub/r.lr"));
    // Has to be in place before Create, as the error is reported while the window is being made.
    // It records each question, which lets the test read the caption and the text.
    vcl::TScriptedQuestionHandler answers;
    editor.Create();
    EXPECT_EQ(ActiveRepository, nullptr);
    ASSERT_EQ(answers.Questions().size(), 1u);
    EXPECT_EQ(answers.Questions()[0].Caption, u"Error");
    EXPECT_EQ(answers.Questions()[0].Text,
              u"Can not create directory: " + editor.UPath("file/sub/r.lr"));
    // Without a repository there is no index to build, so the timer has nothing to wait for.
    EXPECT_FALSE(editor.Form().MemIndexTimer()->Enabled());
}

// Ticks the memory-index timer until the index is built; the build thread moves on its own.
TEST(MainWindow, TheIndexTimerStopsOnceTheIndexIsBuilt) {
    lbtest::TSealedEditor editor;
    TvdrLXMainForm& form = editor.Create();
    ASSERT_NE(ActiveRepository, nullptr);
    // The limit of 1000 rounds turns a timer that never stops into a failed check below instead of
    // a test that hangs.
    for (int i = 0; i < 1000 && form.MemIndexTimer()->Enabled(); ++i) {
        form.MemIndexTimer()->Tick();
        std::this_thread::yield();
    }
    EXPECT_FALSE(form.MemIndexTimer()->Enabled());
    EXPECT_FALSE(form.ProgressBar()->Visible());
}

// The smallest step is the number of records divided by the width in pixels: 10000 / 100 = 100.
// From position 0 a move to 50 is therefore skipped and one to 150 is drawn. With width 0 the
// divisor is taken as 1, which makes the step 10000.
TEST(IndexProgress, StepsAreSkippedBelowTheSmallestVisibleChange) {
    const struct {
        int Width, Records, BarPos, Pos;
        bool Updates;
        int MinStep;
    } cases[] = {
        {100, 10000, 0, 50, false, 100},     // less than a pixel
        {100, 10000, 0, 150, true, 100},     // more than one
        {100, 10000, 500, 0, true, 100},     // back to the start is always drawn
        {100, 10000, 9000, 9999, true, 100}, // the last record is always drawn
        {0, 10000, 0, 50, false, 10000},     // a bar of no width counts as one pixel
    };
    for (const auto& c : cases) {
        // The bar starts with a maximum of 100, which differs from the 10000 records, so the check
        // of Max shows that it is set even when the step itself is skipped.
        TIndexProgressBar bar{100, c.BarPos, c.Width};
        int minStep = 0;
        const bool updates = IndexProgressStep(bar, minStep, c.Records, c.Pos);
        EXPECT_EQ(updates, c.Updates) << c.Width << " " << c.Pos;
        EXPECT_EQ(minStep, c.MinStep);
        EXPECT_EQ(bar.Max, c.Records);
        EXPECT_EQ(bar.Position, c.Updates ? c.Pos : c.BarPos);
    }
}

TEST(MainWindow, OptionsOkWritesEveryValueAndNoKeyInClear) {
    lbtest::TSealedEditor editor;
    TvdrLXMainForm& form = editor.Create();
    // Plays the user in place of the modal loop. It changes the controls, presses OK itself and
    // returns the result which that click left in the dialog.
    form.RunOptionsDialog = [](TdlgOptions& dlg) {
        dlg.Check(u"chbAutoTranslate")->SetChecked(false);
        dlg.Check(u"chbRepSmart")->SetChecked(false);
        dlg.Check(u"chbDeeplPro")->SetChecked(true);
        // Both radio buttons are set outright, so the outcome does not depend on one of them
        // clearing the other.
        dlg.Control<vcl::TRadioButton>(u"rbSkip")->SetChecked(true);
        dlg.Control<vcl::TRadioButton>(u"rbAsk")->SetChecked(false);
        dlg.ColorPanel(u"pnlVerifiedColor")->SetColor(0x123456);
        dlg.Edit(u"edGoogleKey")->SetText(u"google-secret-4711");
        dlg.Edit(u"edDeeplKey")->SetText(u"deepl-secret-0815");
        dlg.btnOKClick(nullptr);
        return dlg.ModalResult();
    };
    form.miOptionsClick(nullptr);
    win::TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(EditorRegKey));
    // The fallback passed to each read differs from the value expected, so a value that was never
    // written fails the check instead of passing by its default.
    EXPECT_FALSE(vprocs::ReadRegBool(registry, u"AutoTransl", true));
    EXPECT_FALSE(vprocs::ReadRegBool(registry, u"RepSmart", true));
    EXPECT_TRUE(vprocs::ReadRegBool(registry, u"DeeplPro", false));
    EXPECT_EQ(vprocs::ReadRegInt(registry, u"RepRefreshExisting", -1), reSkip);
    EXPECT_EQ(vprocs::ReadRegInt(registry, u"VerifiedColor", -1), 0x123456);
    EXPECT_EQ(uint32_t(vprocs::ReadRegInt(registry, u"ActiveRowColor", -1)), 0xFF000018u);
    for (const char16_t* name :
         {u"UseReplaceTb", u"CellEditDialog", u"ShowUntranslatable", u"MoveCursorDown",
          u"RefreshOnClose", u"RightToLeft4ME", u"WarnFormatMismatch", u"RepTranslateAll",
          u"RepAutoTranslate", u"RepAutoRefreshByCell", u"RepAskTranslating", u"RepAddTheSame",
          u"RepIndicateInGrid", u"UntranslatableColor", u"HiddenColor", u"FullNameCompare",
          u"LibraryPath", u"GoogleAPIKey", u"DeeplAPIKey"})
        EXPECT_TRUE(registry.ValueExists(name)) << rtl::UnicodeToUtf8(name);
    // The keys are stored as binary data and not as text, so they are read with
    // ReadProtectedString and not with RegString.
    EXPECT_EQ(registry.GetDataType(u"GoogleAPIKey"), win::rdBinary);
    EXPECT_EQ(ReadProtectedString(registry, u"GoogleAPIKey"), u"google-secret-4711");
    EXPECT_EQ(ReadProtectedString(registry, u"DeeplAPIKey"), u"deepl-secret-0815");
    // Both keys contain the word "secret", so one search through the registry's files covers the
    // two of them.
    for (const auto& entry : fs::recursive_directory_iterator(editor.Path("reg"))) {
        if (!entry.is_regular_file())
            continue;
        const std::string text = testsupport::ReadText(entry.path().string());
        EXPECT_EQ(text.find("secret"), std::string::npos) << entry.path();
    }
    // Read again by the next start.
    editor.Free();
    // Puts the global options back to their defaults, so the values checked below can only have
    // come from the registry.
    EditorOptions = TEditorOptions();
    editor.Create();
    EXPECT_FALSE(EditorOptions.MakeAutoTranslation);
    EXPECT_EQ(EditorOptions.RepRefreshExisting, reSkip);
    EXPECT_EQ(EditorOptions.GoogleKey, u"google-secret-4711");
}

// Two keys are in play: "stored" in the registry and "for-this-run" from the command line. The
// second is used while the program runs, and pressing OK without touching the field must not write
// it over the first.
TEST(MainWindow, TheCommandLineKeyIsNotStoredUnlessTheUserChangesIt) {
    lbtest::TSealedEditor editor;
    {
        win::TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(EditorRegKey, true));
        // Written in the protected form before the window is made, so that Create finds a stored
        // key which the command line then overrides.
        WriteProtectedString(registry, u"GoogleAPIKey", u"stored");
    }
    ParseCommandLine({u"-gkey:for-this-run"});
    TvdrLXMainForm& form = editor.Create();
    EXPECT_EQ(EditorOptions.GoogleKey, u"for-this-run");
    form.RunOptionsDialog = [](TdlgOptions& dlg) {
        dlg.btnOKClick(nullptr);
        return dlg.ModalResult();
    };
    form.miOptionsClick(nullptr);
    win::TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(EditorRegKey));
    EXPECT_EQ(ReadProtectedString(registry, u"GoogleAPIKey"), u"stored");
}

TEST(MainWindow, APlainTextKeyIsReadAndCancelStoresNothing) {
    lbtest::TSealedEditor editor;
    // Written as an ordinary string and not as protected binary data, the other form in which a
    // key is accepted.
    SetRegString(u"DeeplAPIKey", u"plain-old");
    TvdrLXMainForm& form = editor.Create();
    EXPECT_EQ(EditorOptions.DeeplKey, u"plain-old");
    // Changes colours and a check box and then answers Cancel. The edits live in the dialog's
    // controls until OK, so neither the global options nor the registry may show them.
    form.RunOptionsDialog = [](TdlgOptions& dlg) {
        dlg.btnDefaultColorsClick(nullptr);
        dlg.Check(u"chbAutoTranslate")->SetChecked(false);
        return int(vcl::mrCancel);
    };
    form.miOptionsClick(nullptr); // the dialog ends with Cancel
    EXPECT_TRUE(EditorOptions.MakeAutoTranslation);
    // The value is absent altogether, which also shows that starting the window does not write the
    // options by itself.
    EXPECT_FALSE(RegHas(EditorRegKey, u"AutoTransl"));
    EXPECT_FALSE(RegHas(EditorRegKey, u"VerifiedColor"));
}

TEST(ReopenList, SevenProjectsKeepTheSixMostRecent) {
    lbtest::TSealedEditor editor;
    // Project1 is the oldest of the seven and drops out when Project7 arrives. Saving Project4
    // again then gives the order 4, 7, 6, 5, 3, 2. The match ignores case, and the entry takes the
    // spelling given last.
    for (int i = 1; i <= 7; ++i)
        SaveReopenList(u"/p/Project" + rtl::IntToStr(i) + u".ntv.lng", i == 3);
    // Closing an entry already listed moves it to the front without a duplicate.
    SaveReopenList(u"/P/PROJECT4.ntv.lng", false);
    // The argument names the project to leave out; an empty name matches none, so all six entries
    // come back with backslashes in their paths.
    const std::vector<TReopenEntry> entries = ReadReopenList(u"");
    std::vector<UnicodeString> files;
    for (const TReopenEntry& e : entries)
        files.push_back(e.File);
    EXPECT_EQ(files,
              (std::vector<UnicodeString>{u"\\P\\PROJECT4.ntv.lng", u"\\p\\Project7.ntv.lng",
                                          u"\\p\\Project6.ntv.lng", u"\\p\\Project5.ntv.lng",
                                          u"\\p\\Project3.ntv.lng", u"\\p\\Project2.ntv.lng"}));
    // Numbers follow the position in the list and start at 1, so they change when an entry moves
    // to the front.
    EXPECT_EQ(entries[0].Number, 1);
    EXPECT_EQ(entries[5].Number, 6);
    // Project3 was the one saved as a library; the mark stays with it as newer entries push it
    // down to index 4.
    EXPECT_TRUE(entries[4].Library);
    // The open project is not offered.
    EXPECT_EQ(ReadReopenList(u"/p/Project7.ntv.lng").size(), 5u);
}

TEST(ReopenList, TheWindowShowsTheEntriesAsMenuItems) {
    lbtest::TSealedEditor editor;
    // Saved before the window is made, since Create fills the menu. The newest comes first, so Two
    // is item 0 and One is item 1.
    SaveReopenList(u"/p/One.ntv.lng", false);
    SaveReopenList(u"/p/Lib/Two.ntv.lng", true);
    TvdrLXMainForm& form = editor.Create();
    ASSERT_EQ(form.miReopen()->Count(), 2);
    EXPECT_TRUE(form.miReopen()->Visible());
    EXPECT_EQ(form.miReopen()->Items(1)->Caption(), u"\\p\\One.ntv.lng");
    EXPECT_NE(form.miReopen()->Items(0)->Caption().find(u"\" library"), UnicodeString::npos);
    // The object slot carries the entry's number cast to a pointer. It is not the address of an
    // object and must not be followed.
    EXPECT_EQ(form.Reopens.Objects(0), reinterpret_cast<rtl::TObject*>(1));
}

TEST(MainWindow, LastWithoutEntriesOpensNothing) {
    lbtest::TSealedEditor editor;
    ParseCommandLine({u"-last"});
    TvdrLXMainForm& form = editor.Create();
    // Called by hand because the form is never shown here. This is the step that acts on the
    // startup request, and with an empty list it has to leave the window without a project.
    form.FormShow(nullptr);
    EXPECT_EQ(ActiveProject->LangFiles().Count(), 0);
    EXPECT_EQ(form.Caption(), u"Lexibench");
}

TEST(MainWindow, TheProjectOfTheCommandLineOpensWithItsLanguages) {
    lbtest::TSealedEditor editor;
    const UnicodeString native = editor.CopySample();
    ParseCommandLine({native});
    TvdrLXMainForm& form = editor.Create();
    form.FormShow(nullptr);
    ASSERT_GE(ActiveProject->LangFiles().Count(), 2);
    EXPECT_EQ(form.Caption(), u"Lexibench - " + ActiveProject->DisplayName());
    vprocs::TVStringGrid& grid = *form.sgStrings();
    // One column for the properties and one for each language file, the native one included: with
    // two files the grid has three columns.
    EXPECT_EQ(grid.Columns()->Count(), 1 + ActiveProject->LangFiles().Count());
    EXPECT_EQ(grid.Columns()->Columns(0)->Caption(), u"Properties");
    // A result of 0 from rfind with start 0 means that the caption begins with this text; what
    // follows it may vary.
    EXPECT_EQ(grid.Columns()->Columns(1)->Caption().rfind(u"Native / ", 0), 0u);
    EXPECT_GT(grid.RowCount(), 0);
    EXPECT_TRUE(form.FilterPanel()->Visible());
    // The request to open is used up once the project is open, so showing the form again does not
    // open it a second time.
    EXPECT_FALSE(CmdOpen);
}

TEST(MainWindow, CancelInTheCloseQuestionKeepsTheWindowAndAsksAgain) {
    lbtest::TSealedEditor editor;
    const UnicodeString native = editor.CopySample();
    ParseCommandLine({native});
    TvdrLXMainForm& form = editor.Create();
    form.FormShow(nullptr);
    ASSERT_GE(ActiveProject->LangFiles().Count(), 2);
    // Marks the first language after the native file, which is item 0, as changed. This is what
    // makes closing ask a question.
    ActiveProject->LangFiles().Items(1)->SetModified(true);
    // Answers are given in this order: Cancel to the first close, No to the second.
    vcl::TScriptedQuestionHandler answers{vcl::mrCancel, vcl::mrNo};
    // Starts with a value that neither close is expected to leave, so both caNone and caFree must
    // have been set by FormClose.
    vcl::TCloseAction action = vcl::caHide;
    form.FormClose(nullptr, action);
    EXPECT_EQ(action, vcl::caNone);
    // A cancelled close has to undo what it had begun: with IsClosing left on or the select events
    // left off, the window would stay open but not work as before.
    EXPECT_FALSE(form.IsClosing);
    EXPECT_TRUE(form.AllowSelectEvents);
    EXPECT_GE(ActiveProject->LangFiles().Count(), 2);
    form.FormClose(nullptr, action);
    EXPECT_EQ(action, vcl::caFree);
    EXPECT_EQ(answers.Questions().size(), 2u);
    // The closed project heads the recent list.
    EXPECT_EQ(RegString(EditorRegKey + u"\\Reopen\\1", u"File"), native);
}

// Visible and Enabled are optional values. The tables set the ones they decide and leave others
// empty, so a state may be read with * only where a rule is known to set it.
TEST(CommandStates, CaptionAndTheRulesWithoutAndWithAProject) {
    TControlsContext none;
    none.Title = u"Lexibench";
    EXPECT_EQ(MainWindowCaption(none), u"Lexibench");
    TCommandStates states = ControlStates(none);
    EXPECT_FALSE(*states[u"miCut"].Visible);
    EXPECT_TRUE(*states[u"miOptions"].Visible);
    EXPECT_FALSE(*states[u"miSearch"].Visible);
    EXPECT_FALSE(*states[u"miCloseProject"].Enabled);
    EXPECT_FALSE(*states[u"sbPaste"].Enabled);
    EXPECT_TRUE(*states[u"miRepairProject"].Enabled);
    EXPECT_FALSE(*states[u"miAddExternal"].Enabled);

    // Copied from the empty context, so any difference in the states comes from the three fields
    // set here.
    TControlsContext open = none;
    open.ProjectOpen = true;
    open.ProjectName = u"Greeter";
    open.NativeWritable = true;
    EXPECT_EQ(MainWindowCaption(open), u"Lexibench - Greeter");
    states = ControlStates(open);
    EXPECT_TRUE(*states[u"miCut"].Visible);
    EXPECT_FALSE(*states[u"miDelete"].Visible);
    EXPECT_TRUE(*states[u"GridPanel"].Visible);
    EXPECT_TRUE(*states[u"miCloseProject"].Enabled);
    EXPECT_FALSE(states[u"sbPaste"].Enabled.has_value()); // left to the cell rules
    // Repair is offered only while no project is open, the reverse of closing.
    EXPECT_FALSE(*states[u"miRepairProject"].Enabled);
    EXPECT_TRUE(*states[u"miAddExternal"].Enabled);
    // A library project may not add external files, even when its native file can be written.
    open.IsLibrary = true;
    EXPECT_FALSE(*ControlStates(open)[u"miAddExternal"].Enabled);

    TCellContext cell;
    EXPECT_FALSE(*CellCommandStates(cell)[u"miCopy"].Enabled);
    // Copy is off in a default context and on once there are value columns, rows and a current
    // row. Paste needs text on the clipboard as well, which is why it stays off until that is set.
    cell.HasValueColumns = cell.HasRows = cell.HasCurrentRow = true;
    EXPECT_TRUE(*CellCommandStates(cell)[u"miCopy"].Enabled);
    EXPECT_FALSE(*CellCommandStates(cell)[u"miPaste"].Enabled);
    cell.ClipboardHasText = true;
    EXPECT_TRUE(*CellCommandStates(cell)[u"miPaste"].Enabled);
}

// The label has three parts divided by a bare carriage return, without a line feed. An empty style
// still prints its brackets, and the charset number is turned into its constant's name: 204 into
// RUSSIAN_CHARSET, 1 into DEFAULT_CHARSET.
TEST(OptionsDialog, LabelByFont) {
    vcl::TFont font;
    font.SetName(u"Arial");
    font.SetSize(10);
    font.SetStyle({vcl::fsBold, vcl::fsItalic});
    font.SetCharset(204);
    EXPECT_EQ(TdlgOptions::LabelByFont(font),
              u"Arial; 10 pt.\rStyle: [Bold, Italic]\rCharset: RUSSIAN_CHARSET");
    font.SetStyle({});
    font.SetCharset(1);
    EXPECT_EQ(TdlgOptions::LabelByFont(font),
              u"Arial; 10 pt.\rStyle: []\rCharset: DEFAULT_CHARSET");
}

} // namespace

namespace {

// The editor's own native file as the build wrote it beside the programs.
std::string BuiltNativeFile() {
    return fs::read_symlink("/proc/self/exe").parent_path() / "Lexibench.ntv.lng";
}

// Goes the whole way of a translation. It makes a German file from the native one, translates two
// menu captions and one resource string, saves them, and then starts the window with that
// language.
TEST(InterfaceLanguage, AGermanFileMadeFromTheEditorsNativeFileShowsGermanMenus) {
    lbtest::TSealedEditor editor;
    ASSERT_TRUE(fs::exists(BuiltNativeFile()));
    // Copied into the sealed program folder because AppDir points there and the new German file is
    // made beside its native file.
    fs::copy_file(BuiltNativeFile(), editor.Path("app/Lexibench.ntv.lng"));
    const UnicodeString native = editor.UPath("app/Lexibench.ntv.lng");
    CreateLangFiles(native, u"deu");
    {
        TLEProject project;
        project.Open(native, false, true);
        project.OpenLanguage(editor.UPath("app/Lexibench.deu.lng"), false);
        for (const auto& [comp, text] : {std::pair{u"miFile", u"&Datei"}, {u"miHelp", u"&Hilfe"}}) {
            idiomatix::TLocProperty* item =
                project.FindProperty(u"vdrLXMainForm", comp, u"Caption");
            ASSERT_NE(item, nullptr) << rtl::UnicodeToUtf8(comp);
            idiomatix::TLocValue* value = item->Values().Items(1);
            value->SetValue(text);
            // The translation takes the version of the native value, so the two numbers agree when
            // the file is read again.
            value->SetValueVersion(item->MainValue()->ValueVersion());
        }
        // Index 1 is the German file just opened; index 0 is the native one.
        ASSERT_TRUE(project.SaveLanguage(1));
        // A resource string goes through the switcher too.
        idiomatix::TLocConstant* caption = project.FindConstant(u"Lgedmain", u"SPropertiesCaption");
        ASSERT_NE(caption, nullptr);
        caption->Values().Items(1)->SetValue(u"Eigenschaften");
        caption->Values().Items(1)->SetValueVersion(caption->MainValue()->ValueVersion());
        ASSERT_TRUE(project.SaveLanguage(1));
    }
    ParseCommandLine({u"-uilang:deu"});
    idiomatix::TVIdiomatixOnFly& onFly = *idiomatix::IdiomatixOnFly;
    // The name has no extension, as the language files share this base: Lexibench.ntv.lng and
    // Lexibench.deu.lng.
    onFly.SetAppFileName(AppDir + u"Lexibench");
    onFly.ErrorReaction = idiomatix::erException;
    onFly.SoftMode = true;
    onFly.Init(u"");
    onFly.SwitchToExt(CmdUILang);
    TvdrLXMainForm& form = editor.Create();
    // The language is switched before the form is made, but the form still has to be translated
    // after its creation. Resource strings do not need this step.
    TranslateNewForm(form);
    auto caption = [&](const char16_t* name) {
        return dynamic_cast<vcl::TMenuItem*>(form.FindComponent(name))->Caption();
    };
    EXPECT_EQ(caption(u"miFile"), u"&Datei");
    EXPECT_EQ(caption(u"miHelp"), u"&Hilfe");
    EXPECT_EQ(caption(u"miEdit"), u"&Edit"); // not translated: shown as it is
    EXPECT_EQ(ResStr(SPropertiesCaption), u"Eigenschaften");
    // The switcher is shared by the whole process. The window goes first, then the language
    // returns to the native one and SoftMode is turned off, so later tests see English texts
    // again.
    editor.Free();
    onFly.SwitchToExt(u"ntv");
    onFly.SoftMode = false;
}

} // namespace

namespace {

TEST(MainWindow, OpenProjectAndTheOptionsChoosersGoThroughTheChooserInterface) {
    lbtest::TSealedEditor editor;
    const UnicodeString native = editor.CopySample();
    TvdrLXMainForm& form = editor.Create();
    vcl::TScriptedChooserHandler choosers;
    choosers.AddFiles({native});
    form.miOpenProjectClick(nullptr);
    ASSERT_EQ(choosers.Shown().size(), 1u);
    EXPECT_EQ(choosers.Shown()[0].Title, u"Open project");
    EXPECT_EQ(choosers.Shown()[0].Filter, u"Native language files|*.ntv.lng");
    // The chooser starts in the working folder, which is the program's own until a project is
    // open. After that WorkDir follows the project's folder, as checked below.
    EXPECT_EQ(choosers.Shown()[0].InitialDir, editor.UPath("app/"));
    EXPECT_EQ(ActiveProject->NativeFileName(), native);
    EXPECT_EQ(WorkDir, rtl::ExtractFilePath(native));

    // The answers are queued in the order of the clicks below: font, colour, file. Nothing is
    // asked for until the dialog's handler runs.
    choosers.AddFont(u"Courier New", 12);
    choosers.AddColor(0x00FF00);
    choosers.AddFiles({editor.UPath("other.lr")});
    form.RunOptionsDialog = [](TdlgOptions& dlg) {
        dlg.btnChangeFontClick(nullptr);
        // The panel is passed as the sender, which tells the shared click handler which colour to
        // change.
        dlg.ColorPanelClick(dlg.ColorPanel(u"pnlHiddenColor"));
        dlg.btnBrowseRepClick(nullptr);
        dlg.btnOKClick(nullptr);
        return dlg.ModalResult();
    };
    form.miOptionsClick(nullptr);
    EXPECT_EQ(EditorOptions.HiddenColor, 0x00FF00);
    EXPECT_EQ(RegString(EditorRegKey + u"\\GridFont", u"Name"), u"Courier New");
    ASSERT_NE(ActiveRepository, nullptr);
    // The new path takes effect at once: OK opens the chosen repository in place of the old one
    // and also stores its path.
    EXPECT_EQ(ActiveRepository->FileName(), editor.UPath("other.lr"));
    EXPECT_EQ(RegString(EditorRegKey, u"RepositoryPath"), editor.UPath("other.lr"));
    EXPECT_EQ(choosers.Shown().back().Title, u"Browse for Repository");
}

} // namespace

namespace {

TEST(MainWindow, ContentsAndTheHomePageOpenWithTheShell) {
    lbtest::TSealedEditor editor;
    // The about box shows its address label only if this value is set, so it has to be written
    // first.
    SetRegString(u"HomePage", u"https://example.org/lexibench");
    std::vector<UnicodeString> opened;
    // The handler is global and holds a reference to the local list. It is therefore removed
    // before the test ends, or a later call would write to a list that no longer exists.
    win::SetShellOpenHandler([&](const UnicodeString& name) {
        opened.push_back(name);
        return true;
    });
    TvdrLXMainForm& form = editor.Create();
    form.miContentsClick(nullptr);
    std::unique_ptr<TAboutBox> about(TAboutBox::Create(&form));
    EXPECT_TRUE(about->Label(u"lblHomePage")->Visible());
    about->lblHomePageClick(nullptr);
    win::SetShellOpenHandler(nullptr);
    EXPECT_EQ(opened,
              (std::vector<UnicodeString>{form.HelpFile, u"https://example.org/lexibench"}));
}

} // namespace

// A hint takes over the font of its label when the label sits on the form named dlgRepRefresh. For
// a label on the main form the hint window's own font is used.
TEST(MainWindow, HintsOverTheRepositoryQuestionsLabelsTakeTheLabelsFont) {
    lbtest::TSealedEditor editor;
    TvdrLXMainForm& form = editor.Create();
    vcl::TForm question(nullptr);
    question.SetName(u"dlgRepRefresh");
    auto* label = new vcl::TLabel(&question);
    label->SetParent(&question);
    label->Font()->SetName(u"Tahoma");
    label->SetHint(u"Ouvrir");
    label->SetShowHint(true);
    auto* other = new vcl::TLabel(&form);
    other->SetParent(&form);
    other->SetHint(u"Open");
    other->SetShowHint(true);

    vcl::Application->ActivateHint(label, 10, 10);
    ASSERT_NE(ActiveHintWindow, nullptr);
    // This compares addresses: HintFont refers to the label's own font object and is not a copy of
    // it.
    EXPECT_EQ(HintFont, label->Font());
    EXPECT_EQ(ActiveHintWindow->Font()->Name(), u"Tahoma");
    vcl::Application->ActivateHint(other, 10, 10);
    EXPECT_EQ(HintFont, ActiveHintWindow->Font());
    // The hint is taken down and the global pointer cleared while the fonts still exist, so no
    // later test meets a pointer to a freed one.
    vcl::Application->CancelHint();
    HintFont = nullptr;
}

TEST(MainWindow, StatusPanelOneTakesTheWidthTheOthersLeave) {
    lbtest::TSealedEditor editor;
    TvdrLXMainForm& form = editor.Create();
    vcl::TCollection* panels = form.StatusBar()->Panels();
    ASSERT_GE(panels->Count(), 4);
    // Reads the widths afresh at each call, so the check uses the values after the resize. If
    // panels 0, 2 and 3 were 100, 80 and 120 wide, panel 1 would have to take 900 - 300 = 600.
    auto width = [&](int i) { return static_cast<vcl::TStatusPanel*>(panels->Items(i))->Width(); };
    form.SetWidth(900);
    ASSERT_TRUE(form.OnResize);
    // Called by hand, so the layout is brought up to date whether or not setting the width of a
    // form that is not shown raises the event.
    form.OnResize(&form);
    EXPECT_EQ(width(1), 900 - width(0) - width(2) - width(3));
}

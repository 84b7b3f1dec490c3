/*
 * Drives the editor's main window from restoring its saved state to releasing everything on
 * closing. FormCreate reads the settings, then builds the objects that depend on them; FormShow
 * acts on the command line the first time the window appears. The project lives in OwnedProject,
 * and ActiveProject is a plain pointer to it, so the two have to be cleared together.
 * UpdateControls and UpdateCellCommands gather the current state into a context, get command
 * states for it and pass them to ApplyCommandStates, which sets the menu items and controls by
 * name.
 */
#include "editor/app/Lgedmain.h"
#include "editor/app/EditorResStrings.h"

#include <filesystem>
#include <system_error>

#include "editor/app/About.h"
#include "editor/app/EditorStart.h"
#include "editor/app/Lgedmain_adapters.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "platform/win/Shell.h"
#include "runtime/LocOnFly.h"
#include "vprocs/VStrings.h"
#include "vprocs/VUtils.h"
#include "vprocs/gui/vstrgrid.h"

namespace lexibench {

// An owning plain pointer: FormClose and the destructor both delete it and set it to null, so the
// second of them has nothing left to delete.
TVLangRepository* ActiveRepository = nullptr;

namespace {

// The project the window owns; ActiveProject points at it while the window lives.
std::unique_ptr<TLEProject>& OwnedProject() {
    // The static outlives the window, so the project has to be reset explicitly; otherwise it
    // would last until the program ends.
    static std::unique_ptr<TLEProject> project;
    return project;
}

// FormCreate loads the placement from this key and FormClose saves it there, so both must use the
// same path.
UnicodeString MainFormKey() {
    return EditorRegKey + u"\\" + SMainFormKey;
}

// The working folder, or the current one when it is missing, with a trailing delimiter, made
// the current folder.
void EnterWorkDir() {
    std::error_code ec;
    if (WorkDir.empty() || !rtl::DirectoryExists(WorkDir))
        WorkDir = rtl::Utf8ToUnicode(std::filesystem::current_path(ec).string());
    WorkDir = rtl::IncludeTrailingPathDelimiter(WorkDir);
    // The overload with an error code does not throw: if the folder cannot be entered, the current
    // one stays and the start goes on.
    std::filesystem::current_path(rtl::SysPath(WorkDir), ec);
}

// Runs Action with the window's default keyboard layout active and restores the one before.
template <class F> void WithLayout(win::HKL Layout, F&& Action) {
    const win::HKL previous = win::ActivateKeyboardLayout(Layout);
    // The destructor puts the old layout back on leaving the scope, so this happens even when
    // Action throws.
    struct TRestore {
        win::HKL Layout;
        ~TRestore() { win::ActivateKeyboardLayout(Layout); }
    } restore{previous};
    Action();
}

} // namespace

const vcl::TClassInfo& TvdrLXMainForm::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TvdrLXMainForm>(SMainFormClass, &vcl::TForm::StaticClass())
            .Method(u"FormCreate", &TvdrLXMainForm::FormCreate)
            .Method(u"FormShow", &TvdrLXMainForm::FormShow)
            .Method(u"FormClose", &TvdrLXMainForm::FormClose)
            .Method(u"FormResize", &TvdrLXMainForm::FormResize)
            .Method(u"FormPaint", &TvdrLXMainForm::FormPaint)
            .Method(u"MemIndexTimerTimer", &TvdrLXMainForm::MemIndexTimerTimer)
            .Method(u"NewLangTimerTimer", &TvdrLXMainForm::NewLangTimerTimer)
            .Method(u"miOpenProjectClick", &TvdrLXMainForm::miOpenProjectClick)
            .Method(u"miCloseProjectClick", &TvdrLXMainForm::miCloseProjectClick)
            .Method(u"miReopenClick", &TvdrLXMainForm::miReopenClick)
            .Method(u"miOptionsClick", &TvdrLXMainForm::miOptionsClick)
            .Method(u"miContentsClick", &TvdrLXMainForm::miContentsClick)
            .Method(u"ShowAbout", &TvdrLXMainForm::ShowAbout)
            .Method(u"ExitProgram", &TvdrLXMainForm::ExitProgram)
            .Method(u"chbShowNativeClick", &TvdrLXMainForm::chbShowNativeClick);
    return info;
}

TvdrLXMainForm::TvdrLXMainForm(vcl::TComponent* Owner) : vcl::TForm(Owner) {}

TvdrLXMainForm::~TvdrLXMainForm() {
    // The hooks refer to this form, so they are removed before anything is released; a later
    // layout change or hint would otherwise call into a destroyed window.
    win::SetInputLangChangeRequestHandler(nullptr);
    vcl::Application->OnShowHint = nullptr;
    vcl::Application->SetHintWindowClass(vcl::THintWindow::StaticClass());
    if (idiomatix::IdiomatixOnFly)
        idiomatix::IdiomatixOnFly->OnLangSwitch = nullptr;
    // After FormClose both sides are null and the block changes nothing. If ActiveProject points
    // to some other project, it is left alone.
    if (ActiveProject == OwnedProject().get()) {
        ActiveProject = nullptr;
        OwnedProject().reset();
    }
    delete ActiveRepository;
    ActiveRepository = nullptr;
}

void TvdrLXMainForm::FormCreate(rtl::TObject*) {
    TControlPlacement placement(*this);
    vprocs::LoadFormPlacement(placement, MainFormKey(), u"Position");
    // The grid must exist before its font is copied below.
    CreateStringGrid();
    InstallMainWindowHooks(*this);
    vcl::Application->SetHintWindowClass(TLXHintWindow::StaticClass());
    FStatusFont = std::make_unique<vcl::TFont>();
    FSelRowsTranslated = FSelRowsUntranslatable = FSelRowsHidden = FSelRowsVerified = false;
    ShowFirstTime = AllowSelectEvents = FPEFileIsValid = true;
    IsClosing = FPEFileIsChecked = false;
    ReadSettings();
    // The grid's own font is the starting point; LoadFontFromRegistry then works on that copy
    // before ApplyGridFont runs.
    DefaultGridFont = std::make_unique<vcl::TFont>();
    DefaultGridFont->Assign(*FGrid->Font());
    TFontRegistryAdapter gridFont(*DefaultGridFont);
    LoadFontFromRegistry(EditorRegKey + u"\\" + SGridFontKey, gridFont);
    ApplyGridFont();
    // The layout active at the start is remembered, and ShowAbout returns to it while its box is
    // open.
    DefaultHKL = win::GetKeyboardLayout();
    // Needs the WorkDir that ReadSettings has just set.
    EnterWorkDir();
    ClearGrid();
    // From here on a project object exists even when nothing is open. That is why an open project
    // is recognized by its count of language files and not by the pointer alone.
    OwnedProject() = std::make_unique<TLEProject>();
    ActiveProject = OwnedProject().get();
    ActiveProject->Filter().SetShowUntranslatable(EditorOptions.ShowUntranslatable);
    LoadReopenList();
    UpdateControls();
    // Row 0 stands for no current row.
    UpdateCellCommands(0, 0);
    OpenRepository(FRepositoryPath);
    UpdateControls();
}

void TvdrLXMainForm::ReadSettings() {
    win::TRegistry machine;
    machine.SetRootKey(win::HKEY_LOCAL_MACHINE);
    // AppDir stands in both when the machine key cannot be opened and when it holds no root
    // folder. The key is opened for reading because ordinary users may not write below
    // HKEY_LOCAL_MACHINE.
    FRootDir = AppDir;
    if (machine.OpenKeyReadOnly(ProductRegKey))
        FRootDir = vprocs::ReadRegStr(machine, regval::RootDir, AppDir);
    WorkDir = AppDir;
    win::TRegistry registry;
    // The second argument lets the key be created if it is missing. If it cannot be opened,
    // WorkDir stays at AppDir and the options return to their defaults.
    if (registry.OpenKey(EditorRegKey, true)) {
        WorkDir = vprocs::ReadRegStr(registry, regval::WorkDir, AppDir);
        ReadEditorSettings(registry, EditorOptions, FSettings);
    } else
        EditorOptions = TEditorOptions();
    FRepositoryFromCommandLine = !CmdRepository.empty();
    FRepositoryPath = RepositoryPathFromSettings(registry);
    HelpFile = vprocs::ConcPath(FRootDir, SHelpFile);
}

void TvdrLXMainForm::FormShow(rtl::TObject*) {
    // A form can be shown repeatedly, but the command line is to be acted on once; the flag is
    // cleared at the end.
    if (!ShowFirstTime)
        return;
    OnFlyLangSwitch();
    if (!CmdNoParams) {
        // The request for the last project goes before a named file, and with an empty reopen list
        // it opens nothing.
        if (CmdLast) {
            if (Reopens.Count() > 0)
                DoOpenProject(Reopens[0], false, Reopens.Objects(0) != nullptr);
        } else if (!CmdProjectFile.empty()) {
            DoOpenProject(CmdProjectFile, false, CmdLibrary);
            if (!CmdPEFile.empty())
                ActiveProject->SetPEFileName(CmdPEFile);
            if (CmdNewLang)
                NewLangTimer()->SetEnabled(true);
        }
        CmdOpen = false;
        // The list is read with the open project's name, which may just have changed, so it is
        // loaded again. UpdateControls follows because it counts the menu's entries.
        LoadReopenList();
        UpdateControls();
    }
    ShowFirstTime = false;
}

void TvdrLXMainForm::FormClose(rtl::TObject*, vcl::TCloseAction& Action) {
    IsClosing = true;
    // If the project was not closed, caNone keeps the window open and both flags return to their
    // working values.
    if (!CloseCurrentProject()) {
        Action = vcl::caNone;
        AllowSelectEvents = true;
        IsClosing = false;
        return;
    }
    // With caFree the form is destroyed after closing, so the destructor still runs over what is
    // released here. The pointers are therefore set to null and not just deleted.
    Action = vcl::caFree;
    {
        // This value and the working folder are written in separate blocks that swallow
        // exceptions, so a registry failure costs one setting and does not stop the closing.
        win::TRegistry registry;
        try {
            if (registry.OpenKey(EditorRegKey, true))
                registry.WriteBool(regval::NativeValueForm, FSettings.NativeValueFormVisible);
        } catch (const std::exception&) {
        }
    }
    AllowSelectEvents = false;
    Reopens.Clear();
    DefaultGridFont.reset();
    {
        win::TRegistry registry;
        try {
            if (registry.OpenKey(EditorRegKey, true))
                registry.WriteString(regval::WorkDir, WorkDir);
        } catch (const std::exception&) {
        }
    }
    tapiErrors.Clear();
    FStatusFont.reset();
    // Cleared before the object goes, so that nothing reaches a destroyed project through the
    // global pointer.
    if (ActiveProject == OwnedProject().get())
        ActiveProject = nullptr;
    OwnedProject().reset();
    delete ActiveRepository;
    ActiveRepository = nullptr;
    ClearGrid();
    TControlPlacement placement(*this);
    try {
        vprocs::SaveFormPlacement(placement, MainFormKey(), u"Position");
    } catch (const std::exception&) {
    }
}

void TvdrLXMainForm::FormResize(rtl::TObject*) {
    vcl::TCollection* panels = StatusBar() ? StatusBar()->Panels() : nullptr;
    // The line below uses panels 0 to 3, so fewer than four means there is nothing to lay out.
    if (!panels || panels->Count() < 4)
        return;
    auto panel = [&](int i) { return static_cast<vcl::TStatusPanel*>(panels->Items(i)); };
    // Panel 1 takes what the other three leave: in a window 800 wide with panels of 100, 120 and
    // 80 it gets 500.
    panel(1)->SetWidth(Width() - panel(0)->Width() - panel(2)->Width() - panel(3)->Width());
}

void TvdrLXMainForm::FormPaint(rtl::TObject*) {
    if (vcl::TStatusBar* bar = StatusBar())
        bar->Changed();
}

// Picks the font for hints: a label owned by dlgRepRefresh lends its own, and otherwise the hint
// window's is used. For a control that is not a label the cast gives null, so owner is null too.
// HintFont is borrowed and must not be freed.
void TvdrLXMainForm::ApplicationShowHint(UnicodeString&, bool&, vcl::THintInfo& HintInfo) {
    auto* label = dynamic_cast<vcl::TLabel*>(HintInfo.HintControl);
    vcl::TComponent* owner = label ? label->Owner() : nullptr;
    if (owner && rtl::SameText(owner->Name(), u"dlgRepRefresh"))
        HintFont = label->Font();
    else if (vcl::THintWindow* window = vcl::Application->HintWindow())
        HintFont = window->Font();
    else
        HintFont = nullptr;
    if (ActiveHintWindow && HintFont)
        ActiveHintWindow->Font()->Assign(*HintFont);
}

void TvdrLXMainForm::NewLangTimerTimer(rtl::TObject*) {
    NewLangTimer()->SetEnabled(false);
    // The create-new-language command joins here with the language commands.
    CmdNewLang = false;
}

void TvdrLXMainForm::miContentsClick(rtl::TObject*) {
    win::ShellExecuteVerb(win::ShellOpenVerb, HelpFile);
}

void TvdrLXMainForm::ShowAbout(rtl::TObject*) {
    WithLayout(DefaultHKL, [&] {
        // The form owns the box as a component, but it is deleted right after use, so repeated
        // calls do not pile up boxes until the window closes.
        TAboutBox* about = TAboutBox::Create(this);
        about->ShowModal();
        delete about;
    });
}

void TvdrLXMainForm::ExitProgram(rtl::TObject*) {
    Close();
}

void TvdrLXMainForm::LoadReopenList() {
    vcl::TMenuItem* menu = miReopen();
    if (!menu)
        return;
    // The menu and Reopens are cleared and filled together, since miReopenClick uses an item's
    // menu position as the index into Reopens. Both must hold the same entries in the same order.
    menu->Clear();
    Reopens.Clear();
    const UnicodeString open = ActiveProject && ActiveProject->LangFiles().Count() > 0
                                   ? ActiveProject->NativeFileName()
                                   : UnicodeString();
    for (const TReopenEntry& entry : ReadReopenList(open)) {
        auto* item = new vcl::TMenuItem(this);
        item->SetCaption(entry.Library ? rtl::Format(ResStr(SLibraryReopen),
                                                     {idiomatix::GetLibDisplayName(entry.File)})
                                       : entry.File);
        item->SetTag(entry.Number);
        item->OnClick = [this](rtl::TObject* Sender) { miReopenClick(Sender); };
        menu->Add(item);
        // The object slot is a flag here: 1 marks a library and null a plain project. It may be
        // compared with null but not dereferenced.
        Reopens.AddObject(entry.File, entry.Library ? reinterpret_cast<rtl::TObject*>(1) : nullptr);
    }
    menu->SetVisible(menu->Count() > 0);
}

void TvdrLXMainForm::SaveReopenList() {
    if (!ActiveProject || ActiveProject->LangFiles().Count() == 0)
        return;
    // The namespace is needed to reach the free function; the bare name would find this method,
    // which takes no arguments.
    lexibench::SaveReopenList(ActiveProject->NativeFileName(), ActiveProject->IsLibrary());
}

void TvdrLXMainForm::miReopenClick(rtl::TObject* Sender) {
    auto* item = dynamic_cast<vcl::TMenuItem*>(Sender);
    // A sender that is no menu item gives -1 and is ignored.
    const int index = item ? item->MenuIndex() : -1;
    if (index < 0 || index >= Reopens.Count())
        return;
    // Both values are copied first, because opening a project may rebuild the list they come from.
    const UnicodeString file = Reopens[index];
    const bool library = Reopens.Objects(index) != nullptr;
    DoOpenProject(file, false, library);
}

void TvdrLXMainForm::UpdateControls() {
    TControlsContext context;
    context.Title = SApplicationTitle;
    context.ProjectOpen = ActiveProject && ActiveProject->LangFiles().Count() > 0;
    // Items(0), the native file, can be read just when the list has an entry, so the other context
    // fields keep their defaults without a project.
    if (context.ProjectOpen) {
        context.ProjectName = ActiveProject->DisplayName();
        context.NativeWritable = !ActiveProject->LangFiles().Items(0)->ReadOnly();
        context.IsLibrary = ActiveProject->IsLibrary();
    }
    // Counts the items in the menu, so LoadReopenList has to run before this method for the answer
    // to be current.
    context.HasReopenEntries = miReopen() && miReopen()->Count() > 0;
    SetCaption(MainWindowCaption(context));
    ApplyCommandStates(ControlStates(context));
    if (FGrid)
        FGrid->SetVisible(context.ProjectOpen);
}

void TvdrLXMainForm::UpdateCellCommands(int, int ARow) {
    TCellContext context;
    context.HasValueColumns = FGrid && FGrid->Columns()->Count() > 1;
    context.HasRows = FGrid && !FGrid->EmptyRows();
    // Data rows count from 1, so a row of 0 leaves the commands without a current row.
    context.HasCurrentRow = context.HasRows && ARow > 0;
    context.SingleCellSelected =
        FGrid && !FGrid->MultiColsSelected() && !FGrid->MultiRowsSelected();
    ApplyCommandStates(CellCommandStates(context));
}

void TvdrLXMainForm::ApplyCommandStates(const TCommandStates& States) {
    // Each field of a state is optional, and an empty one leaves that property as it is. A name
    // with no component gives null, fails both casts and is skipped.
    for (const auto& [name, state] : States) {
        vcl::TComponent* component = FindComponent(name);
        // In VCL a menu item is a component but not a control, so it needs its own branch; the
        // check mark is applied just here.
        if (auto* item = dynamic_cast<vcl::TMenuItem*>(component)) {
            if (state.Visible)
                item->SetVisible(*state.Visible);
            if (state.Enabled)
                item->SetEnabled(*state.Enabled);
            if (state.Checked)
                item->SetChecked(*state.Checked);
            if (state.Caption)
                item->SetCaption(*state.Caption);
        } else if (auto* control = dynamic_cast<vcl::TControl*>(component)) {
            if (state.Visible)
                control->SetVisible(*state.Visible);
            if (state.Enabled)
                control->SetEnabled(*state.Enabled);
            if (state.Caption)
                control->SetCaption(*state.Caption);
        }
    }
}

void TvdrLXMainForm::SetStatusPanelText(int Index, const UnicodeString& Text) {
    vcl::TCollection* panels = StatusBar() ? StatusBar()->Panels() : nullptr;
    // Text for a panel that does not exist is dropped. Index must not be negative.
    if (panels && Index < panels->Count())
        static_cast<vcl::TStatusPanel*>(panels->Items(Index))->SetText(Text);
}

void TvdrLXMainForm::InputLangChangeRequest(win::HKL Layout) {
    if (!FGrid || !FGrid->ActiveCol())
        return;
    // The column's Data points to the language file it shows, or is null. The layout is stored
    // with that file, so it is kept per language and not for the whole grid.
    if (auto* file = static_cast<idiomatix::TLangFile*>(FGrid->ActiveCol()->Data()))
        file->SetKeyboardLayout(Layout);
}

void TvdrLXMainForm::OnFlyLangSwitch() {
    if (!FGrid)
        return;
    // The grid's heading and fixed fonts are objects of their own, so the form's charset has to be
    // copied to each; a font that is null is passed over.
    const vcl::TFontCharset charset = Font()->Charset();
    for (vcl::TFont* font : {FGrid->ActiveHeaderFont(), FGrid->HeaderFont(),
                             FGrid->ActiveFixedFont(), FGrid->FixedFont()})
        if (font)
            font->SetCharset(charset);
}

// The lambdas hold Form by reference and do not keep it alive, which is why the destructor takes
// them out again. Without IdiomatixOnFly no language switch is reported, and the other two hooks
// still work.
void InstallMainWindowHooks(TvdrLXMainForm& Form) {
    if (idiomatix::IdiomatixOnFly)
        idiomatix::IdiomatixOnFly->OnLangSwitch = [&Form](rtl::TObject*, idiomatix::TLFInfo*) {
            Form.OnFlyLangSwitch();
        };
    win::SetInputLangChangeRequestHandler(
        [&Form](win::HKL Layout) { Form.InputLangChangeRequest(Layout); });
    vcl::Application->OnShowHint = [&Form](UnicodeString& HintStr, bool& CanShow,
                                           vcl::THintInfo& HintInfo) {
        Form.ApplicationShowHint(HintStr, CanShow, HintInfo);
    };
}

} // namespace lexibench

/*
 * Runs the localization commands of an IDE add-in: its menu, the refresh of a project's language
 * data and the refresh that follows an ordinary build. Commands that work on a project pass
 * through RunCommand, which lets one run at a time and shows its errors. A refresh goes through
 * RefreshSteps in this process or through ResweepSteps with an external tool; both build through
 * the IDE and can repeat LinkPass until the constants agree or the passes run out. The user's own
 * builds arrive as notifier events, which leave a project file name in FAutoRefreshProject for the
 * timer to pick up.
 */
#include "wizard/ide/LWMain.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/win/Process.h"
#include "platform/win/Registry.h"
#include "runtime/LocResProc.h"
#include "vprocs/VHtmlHlp.h"
#include "vprocs/VLocales.h"
#include "vprocs/VUtils.h"
#include "wizard/LWGlobal.h"
#include "wizard/LWLocPrjDialogs.h"
#include "wizard/ide/LWWizardDlgs.h"
#include "wizard/ide/LocAboutBox.h"

namespace wizlet {

// UpdateMenus picks the column of a row with the TVProjectState of the active project. A row with
// number 0 is found by its caption; separators share one caption, so they are found by their
// position in the top menu, 1 for the first and 2 for the second.
const std::array<TVMenuStateRow, 10> MenuStateTable = {{
    {SMenuSettings, 0, {msHidden, msHidden, msVisibleEnabled}},
    {SMenuStart, 0, {msVisible, msVisibleEnabled, msHidden}},
    {SMenuRefresh, 0, {msHidden, msHidden, msVisibleEnabled}},
    {SMenuPack, 0, {msHidden, msHidden, msVisibleEnabled}},
    {SMenuExtract, 0, {msHidden, msHidden, msVisibleEnabled}},
    {SMenuSwitchNative, 0, {msHidden, msHidden, msVisibleEnabled}},
    {SMenuSeparator, 1, {msHidden, msHidden, msVisibleEnabled}},
    {SMenuHelp, 0, {msVisibleEnabled, msVisibleEnabled, msVisibleEnabled}},
    {SMenuSeparator, 2, {msHidden, msHidden, msVisibleEnabled}},
    {SMenuRunLexibench, 0, {msHidden, msHidden, msVisibleEnabled}},
}};

namespace {

// Assigned after the constructor has returned, so code called from that constructor still gets
// null from LanguageWizard.
TVLanguageWizard* TheWizard = nullptr;
// Stays null when the form image cannot be loaded; the rest of the start-up goes on without it.
win::HMODULE TheModule = nullptr;

// Lets captions be compared whatever accelerator they carry: "&Help" and "He&lp" both give "Help".
// A doubled ampersand is dropped too, so the result suits comparisons and messages, not a new
// caption.
UnicodeString WithoutMnemonic(const UnicodeString& Caption) {
    UnicodeString out;
    for (char16_t c : Caption)
        if (c != u'&')
            out += c;
    return out;
}

// Sets a flag for as long as the object lives.
class TFlagScope {
  public:
    explicit TFlagScope(bool& Flag) : FFlag(Flag) { FFlag = true; }
    // Clears the flag instead of putting back its earlier value, so two scopes on one flag must
    // not nest: the inner one would end the outer one's protection. RunCommand keeps to this by
    // testing the flag first.
    ~TFlagScope() { FFlag = false; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

  private:
    bool& FFlag;
};

// An answer other than OK counts as a refusal, though OK is the default button.
bool AskOkCancel(const UnicodeString& Text, vcl::TMsgDlgType Type) {
    vcl::TQuestion q;
    q.Caption = SIdiomatixCaption;
    q.Text = Text;
    q.DlgType = Type;
    q.Buttons = vcl::mbOKCancel;
    q.DefaultButton = vcl::mbOK;
    return vcl::Ask(q) == vcl::mrOk;
}

void Inform(const UnicodeString& Caption, const UnicodeString& Text) {
    vcl::TQuestion q;
    q.Caption = Caption;
    q.Text = Text;
    q.DlgType = vcl::mtInformation;
    q.Buttons = vcl::TMsgDlgButtons{vcl::mbOK};
    q.DefaultButton = vcl::mbOK;
    vcl::Ask(q);
}

// The library's own exceptions carry a Unicode message; for others the bytes of what() are read as
// UTF-8.
UnicodeString ExceptionText(const std::exception& e) {
    if (const auto* re = dynamic_cast<const rtl::Exception*>(&e))
        return re->Message();
    return rtl::Utf8ToUnicode(e.what());
}

// The file's extension is lowered but Exts is not, so callers must pass lower-case entries with
// their dot: Main.PAS matches .pas but would not match .PAS.
bool HasExt(const UnicodeString& FileName, std::initializer_list<const char16_t*> Exts) {
    const UnicodeString ext = rtl::LowerCase(rtl::ExtractFileExt(FileName));
    for (const char16_t* e : Exts)
        if (ext == e)
            return true;
    return false;
}

// For example, src/Main.pas gives Main.
UnicodeString UnitNameOf(const UnicodeString& FileName) {
    return rtl::ChangeFileExt(rtl::ExtractFileName(FileName), u"");
}

// A missing key, a value that is not a string and a registry error all end as an empty string, for
// which HomePageClick opens nothing.
UnicodeString HomePageSetting() {
    try {
        win::TRegistry reg;
        reg.SetRootKey(win::HKEY_CURRENT_USER);
        if (reg.OpenKeyReadOnly(IdiomatixRegBaseKey) &&
            reg.GetDataType(HomePageValue) == win::rdString)
            return rtl::Trim(reg.ReadString(HomePageValue));
    } catch (const win::ERegistryException&) {
    }
    return {};
}

// The help viewer's command that opens the help file at its first topic.
constexpr uint32_t HelpDisplayTopic = 0;

// Opens a web address in the desktop's browser.
void OpenDocument(const UnicodeString& Target) {
    win::SpawnProcess(u"xdg-open", {Target}, u"", false);
}

} // namespace

win::HMODULE WizletModule() {
    return TheModule;
}

// Null until OtaInitializePackage has made the wizard and again after OtaFinalizePackage, so the
// result needs a check.
TVLanguageWizard* LanguageWizard() {
    return TheWizard;
}

// ---- life

TVLanguageWizard::TVLanguageWizard() {
    // The handlers capture this, so neither the notifier's events nor the timer may fire once the
    // wizard is gone; the destructor sees to both.
    FIDENotifier = std::make_unique<TVIDENotifier>();
    FIDENotifier->BeforeBuild = [this](rtl::TObject* s, ota::IOTAProject* p) {
        ProjectBeforeBuild(s, p);
    };
    FIDENotifier->AfterBuild = [this](rtl::TObject* s, ota::IOTAProject* p) {
        ProjectAfterBuild(s, p);
    };
    FIDENotifier->BuildFailed = [this](rtl::TObject* s, ota::IOTAProject* p) {
        ProjectBuildFailed(s, p);
    };
    FTimer = std::make_unique<vcl::TTimer>(nullptr);
    // Off until ProjectAfterBuild starts it.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(AutoRefreshInterval);
    FTimer->OnTimer = [this](rtl::TObject* s) { AutoRefreshOnTimer(s); };
    FHelpFile = HelpFileName;
    // UpdateMenus works on the items made here and asks the notifier for the active project, so it
    // has to follow both.
    AddMenuItems();
    ReloadIdiomatixOptions();
    UpdateMenus();
}

TVLanguageWizard::~TVLanguageWizard() {
    // Build events stop first, as a handler that ran later would use a half-destroyed wizard. The
    // timer goes next for the same reason, then the menu items, whose clicks also call into this
    // object.
    FIDENotifier->RemoveIDENotifier();
    FTimer.reset();
    DeleteMenuItems();
}

// Without IDE services the folder passed on is empty. The help path is put together after the
// options are loaded and replaces the bare file name set in the constructor.
void TVLanguageWizard::ReloadIdiomatixOptions() {
    UnicodeString ideDir;
    if (ota::IIDEServices* ide = ota::IDEServices())
        if (ota::IOTAServices* services = ide->Services())
            ideDir = rtl::ExtractFilePath(services->GetIDEFileName());
    LoadIdiomatixOptions(ideDir);
    FHelpFile = IdiomatixRootDir + HelpSubFolder + HelpFileName;
}

// ---- menu

vcl::TMenuItem* TVLanguageWizard::AddItem(vcl::TMenuItem* Parent, const char16_t* Caption,
                                          void (TVLanguageWizard::*Handler)(rtl::TObject*)) {
    // A null Handler is for separators and for items that only hold a submenu. The item has no
    // owner and is freed with its parent, so callers must not delete the returned pointer.
    auto* item = new vcl::TMenuItem(nullptr);
    item->SetCaption(Caption);
    if (Handler)
        item->OnClick = [this, Handler](rtl::TObject* s) { (this->*Handler)(s); };
    Parent->Add(item);
    return item;
}

// Without a main menu FTopMenu stays null, which FindItem and UpdateMenus take as nothing to do.
// The order of the two top-level separators matters, since MenuStateTable names them by number;
// the one inside Help is not counted.
void TVLanguageWizard::AddMenuItems() {
    vcl::TMainMenu* menu = GetNTAServices().MainMenu();
    if (!menu)
        return;
    FTopMenu = new vcl::TMenuItem(nullptr);
    FTopMenu->SetCaption(SMenuIdiomatix);
    FTopMenu->OnClick = [this](rtl::TObject* s) { MenuClick(s); };
    AddItem(FTopMenu, SMenuSettings, &TVLanguageWizard::SettingsClick);
    AddItem(FTopMenu, SMenuStart, &TVLanguageWizard::StartClick);
    AddItem(FTopMenu, SMenuRefresh, &TVLanguageWizard::RefreshClick);
    // Hidden from the start; UpdateMenus shows it only for a project that reports NeedPackMenu.
    AddItem(FTopMenu, SMenuPack, &TVLanguageWizard::PackClick)->SetVisible(false);
    AddItem(FTopMenu, SMenuExtract, &TVLanguageWizard::ExtractClick);
    AddItem(FTopMenu, SMenuSwitchNative, nullptr);
    AddItem(FTopMenu, SMenuSeparator, nullptr);
    vcl::TMenuItem* help = AddItem(FTopMenu, SMenuHelp, nullptr);
    AddItem(help, SMenuContents, &TVLanguageWizard::HelpContentsClick);
    AddItem(help, SMenuHomePage, &TVLanguageWizard::HomePageClick);
    AddItem(help, SMenuSeparator, nullptr);
    AddItem(help, SMenuAbout, &TVLanguageWizard::AboutClick);
    AddItem(FTopMenu, SMenuSeparator, nullptr);
    AddItem(FTopMenu, SMenuRunLexibench, &TVLanguageWizard::RunLexibenchClick);
    vcl::TMenuItem* items = menu->Items();
    // Clamped because a main menu can be shorter than MenuInsertIndex: with 3 items and an index
    // of 5, the new menu would go in at 3, the end.
    items->Insert(std::min(MenuInsertIndex, items->Count()), FTopMenu);
}

void TVLanguageWizard::DeleteMenuItems() {
    // Cleared first, so that UpdateMenus and FindItem no longer reach items about to be freed.
    FTopMenu = nullptr;
    ota::IIDEServices* ide = ota::IDEServices();
    ota::INTAServices* nta = ide ? ide->NTAServices() : nullptr;
    vcl::TMainMenu* menu = nta ? nta->MainMenu() : nullptr;
    if (!menu)
        return;
    vcl::TMenuItem* items = menu->Items();
    // The search goes by caption, not by pointer, so each top-level item with this caption is
    // deleted. Counting down keeps the indexes still to be visited valid, since a delete moves the
    // later items forward.
    for (int i = items->Count() - 1; i >= 0; --i)
        if (rtl::SameText(WithoutMnemonic(items->Items(i)->Caption()),
                          WithoutMnemonic(SMenuIdiomatix)))
            delete items->Items(i); // frees its submenu and leaves the menu
}

// With Separator 0 the first item of that caption is returned, ignoring case and accelerators.
// With 1 or more, Caption is ignored and separators are counted: 2 passes over the first and
// returns the second. Only direct children of the top menu are looked at, and null means not
// found.
vcl::TMenuItem* TVLanguageWizard::FindItem(const char16_t* Caption, int Separator) const {
    if (!FTopMenu)
        return nullptr;
    int separators = 0;
    for (int i = 0; i < FTopMenu->Count(); ++i) {
        vcl::TMenuItem* item = FTopMenu->Items(i);
        if (item->Caption() == SMenuSeparator) {
            if (++separators == Separator)
                return item;
        } else if (!Separator &&
                   rtl::SameText(WithoutMnemonic(item->Caption()), WithoutMnemonic(Caption))) {
            return item;
        }
    }
    return nullptr;
}

void TVLanguageWizard::UpdateMenus() {
    if (!FTopMenu)
        return;
    TVLocProject* project = FIDENotifier->GetActiveLocProject();
    const TVProjectState state = !project                ? psNoProject
                                 : project->LocEnabled() ? psLocalized
                                                         : psNotLocalized;
    for (const TVMenuStateRow& row : MenuStateTable) {
        vcl::TMenuItem* item = FindItem(row.Caption, row.Separator);
        if (!item)
            continue;
        TVMenuState s = row.States[state];
        // Pack needs more than a localized project: it is forced to hidden unless the project asks
        // for it.
        if (row.Caption == SMenuPack && !(project && project->NeedPackMenu()))
            s = msHidden;
        // Bit 0 of the state is visibility and bit 1 is enabling, so 1 shows the item greyed and 3
        // shows it ready for use.
        item->SetVisible(s & 1);
        item->SetEnabled(s & 2);
    }
    if (project)
        RebuildSwitchMenu(*project);
}

void TVLanguageWizard::RebuildSwitchMenu(TVLocProject& Project) {
    vcl::TMenuItem* switchMenu = FindItem(SMenuSwitchNative);
    if (!switchMenu)
        return;
    // Emptied before the check, so a project without localization does not show the languages of
    // the one before it.
    switchMenu->Clear();
    if (!Project.LocEnabled())
        return;
    rtl::TStringList languages;
    Project.GetLangList(languages, {lloIncludeNative});
    languages.Sort();
    for (int i = 0; i < languages.Count(); ++i) {
        auto* item = new vcl::TMenuItem(nullptr);
        item->SetCaption(languages.Strings(i));
        item->SetRadioItem(true);
        // One group for all languages, so that checking one radio item unchecks the others.
        item->SetGroupIndex(1);
        const uint32_t locale = vprocs::ObjectToLCID(languages.Objects(i));
        // The tag is how SwitchNativeClick learns which language was chosen.
        item->SetTag(locale);
        item->OnClick = [this](rtl::TObject* s) { SwitchNativeClick(s); };
        switchMenu->Add(item);
        item->SetChecked(locale == Project.NativeLocale());
    }
}

// The common frame of the project commands. An EAbort ends the command silently; another standard
// exception is shown after the progress window is hidden. While the flag is set,
// ProjectBeforeBuild and the refresh timer also hold back.
void TVLanguageWizard::RunCommand(const std::function<void()>& Command) {
    // A second command while one runs (a click during its build) would write the same files.
    if (FCommandRunning)
        return;
    TFlagScope running(FCommandRunning);
    try {
        Command();
    } catch (const rtl::EAbort&) {
    } catch (const std::exception& e) {
        vprocs::HideInfo();
        ShowError(ExceptionText(e));
    }
}

// States are worked out afresh on each click of the top menu, so a change of the active project
// shows without an event of its own.
void TVLanguageWizard::MenuClick(rtl::TObject* Sender) {
    UpdateMenus();
}

void TVLanguageWizard::SettingsClick(rtl::TObject* Sender) {
    RunCommand([&] {
        TVLocProject* project = FIDENotifier->GetActiveLocProject();
        if (!project)
            return;
        // May be null: ApplyProjectOptions then does nothing and CollectIDEProjectOptions works
        // from an empty value.
        ota::IOTAProject* ide = FIDENotifier->GetIOTAProjectByFileName(project->ProjectFileName());
        ApplyProjectOptions(*project, ide);
        FillFormUnitLists(*project, false);
        TIDEProjectOptions options;
        CollectIDEProjectOptions(ide, options);
        bool refreshOnSave = true;
        if (!EditSettings(*project, refreshOnSave, options))
            return;
        UpdateMenus();
        // Asked after the dialog, so if the settings have just switched localization off, no
        // refresh follows.
        if (project->LocEnabled() && refreshOnSave)
            RefreshLocInfo(*project, false, false);
    });
}

void TVLanguageWizard::StartClick(rtl::TObject* Sender) {
    RunCommand([&] {
        TVLocProject* project = FIDENotifier->GetActiveLocProject();
        if (!project || !StartLocalizationWizard(*project))
            return;
        UpdateMenus();
        // ForceLink is on here, so this refresh goes through the link step even when loLinkLangs
        // is not set.
        if (!RefreshLocInfo(*project, false, true))
            return;
        UpdateMenus();
        vcl::TQuestion q;
        q.Caption = SIdiomatixCaption;
        q.Text = SYepDone;
        q.DlgType = vcl::mtConfirmation;
        q.Buttons = vcl::mbYesNo;
        q.DefaultButton = vcl::mbYes;
        if (vcl::Ask(q) == vcl::mrYes)
            RunLexibench(*project, SNewLangParam);
    });
}

void TVLanguageWizard::RefreshClick(rtl::TObject* Sender) {
    RunCommand([&] {
        if (TVLocProject* project = FIDENotifier->GetActiveLocProject())
            RefreshLocInfo(*project, false, false);
    });
}

void TVLanguageWizard::PackClick(rtl::TObject* Sender) {
    RunCommand([&] {
        TVLocProject* project = FIDENotifier->GetActiveLocProject();
        if (!project || !AskOkCancel(SPackWarning, vcl::mtWarning))
            return;
        const bool hadProperties = project->HasOption(loAutoRemoveProperties);
        const bool hadResStrings = project->HasOption(loAutoRemoveResStrings);
        // Only the two bits go back: the refresh may change other options on its way.
        struct TRestore {
            TVLocProject& p;
            bool props, strings;
            // Runs on each way out, also when the refresh throws, so a removal option that was off
            // is on for this one refresh only.
            ~TRestore() {
                TVLocProjectOptions o = p.Options();
                props ? o.Include(loAutoRemoveProperties) : o.Exclude(loAutoRemoveProperties);
                strings ? o.Include(loAutoRemoveResStrings) : o.Exclude(loAutoRemoveResStrings);
                p.SetOptions(o);
            }
        } restore{*project, hadProperties, hadResStrings};
        TVLocProjectOptions packing = project->Options();
        packing.Include(loAutoRemoveProperties);
        packing.Include(loAutoRemoveResStrings);
        project->SetOptions(packing);
        RefreshLocInfo(*project, false, false);
    });
}

void TVLanguageWizard::ExtractClick(rtl::TObject* Sender) {
    RunCommand([&] {
        TVLocProject* project = FIDENotifier->GetActiveLocProject();
        if (!project)
            return;
        // Extraction gets full file names, unlike a refresh in this process, which gets unit and
        // form names; the IDE's project is saved before that.
        SaveCurrentProject();
        FillFormUnitLists(*project, true);
        if (ExtractHardcodedStrings(*project) == vcl::mrOk)
            Inform(SLanguageWizardCaption, SScanningComplete);
    });
}

void TVLanguageWizard::SwitchNativeClick(rtl::TObject* Sender) {
    auto* item = dynamic_cast<vcl::TMenuItem*>(Sender);
    if (!item)
        return;
    // Both values are taken before the question is asked, so nothing later depends on the menu
    // item. The tag holds the whole locale and its low 16 bits are the language: 0x00010407 gives
    // 0x0407.
    const uint16_t locale = uint16_t(item->Tag());
    const UnicodeString caption = WithoutMnemonic(item->Caption());
    RunCommand([&] {
        TVLocProject* project = FIDENotifier->GetActiveLocProject();
        if (!project || !AskOkCancel(rtl::Format(SSwitchNativeWarning, {caption}), vcl::mtWarning))
            return;
        SaveCurrentProject();
        FillFormUnitLists(*project, true);
        project->SwitchNativeLangTo(locale);
    });
    // The submenu shows the new native language when the menu is opened next; it is not made
    // again here, under the item whose click is running.
}

void TVLanguageWizard::HelpContentsClick(rtl::TObject* Sender) {
    vprocs::OpenHtmlHelp(FHelpFile, HelpDisplayTopic, 0);
}

void TVLanguageWizard::HomePageClick(rtl::TObject* Sender) {
    const UnicodeString address = HomePageSetting();
    // Only a web address is handed on, never a file or another kind of link.
    if (rtl::SameText(address.substr(0, 8), u"https://") ||
        rtl::SameText(address.substr(0, 7), u"http://"))
        OpenDocument(address);
}

void TVLanguageWizard::AboutClick(rtl::TObject* Sender) {
    // The form is made through its class info and without an owner, so this pointer is what frees
    // it.
    std::unique_ptr<TLocAboutBox> box(
        static_cast<TLocAboutBox*>(TLocAboutBox::StaticClass().CreateComponent(nullptr)));
    box->ShowModal();
}

void TVLanguageWizard::RunLexibenchClick(rtl::TObject* Sender) {
    RunCommand([&] {
        if (TVLocProject* project = FIDENotifier->GetActiveLocProject())
            RunLexibench(*project, u"");
    });
}

// ---- IDE project

ota::Variant TVLanguageWizard::GetProjectOption(ota::IOTAProject* IDEProject,
                                                const UnicodeString& Name) {
    // A null project or one without options gives an empty Variant, which spares callers a check
    // of their own.
    if (!IDEProject || !IDEProject->ProjectOptions())
        return {};
    return IDEProject->ProjectOptions()->GetOptionValue(Name);
}

bool TVLanguageWizard::GetProjectOptionAsBool(ota::IOTAProject* IDEProject,
                                              const UnicodeString& Name) {
    return ota::VariantAsBool(GetProjectOption(IDEProject, Name));
}

void TVLanguageWizard::CollectIDEProjectOptions(ota::IOTAProject* IDEProject,
                                                TIDEProjectOptions& Options) {
    Options.AutoIncBuildNum = GetProjectOptionAsBool(IDEProject, OptAutoIncBuildNum);
}

// Brings the IDE project and the localization project into line: map output is switched on in the
// IDE, while the output folder and the executable's name are read from it. Without services or
// options nothing changes.
void TVLanguageWizard::ApplyProjectOptions(TVLocProject& Project, ota::IOTAProject* IDEProject) {
    if (!ota::IDEServices() || !IDEProject || !IDEProject->ProjectOptions())
        return;
    ota::IOTAProjectOptions& options = *IDEProject->ProjectOptions();
    // One option of three is used: the detailed map file by default, OptGenDRC for a Delphi
    // project with loNoMapFile, and OptCppGenerateDRC for a project that is not Delphi, where
    // loNoMapFile is not looked at.
    UnicodeString mapOption = OptMapFile;
    ota::Variant mapValue = MapFileDetailed;
    if (!Project.IsDelphi()) {
        mapOption = OptCppGenerateDRC;
        mapValue = true;
    } else if (Project.HasOption(loNoMapFile)) {
        mapOption = OptGenDRC;
        mapValue = GenDRCValue;
    }
    const bool delphiPackage = Project.IsDelphi() && Project.IsPackage();
    Project.SetOutputDir(
        ota::VariantAsText(options.GetOptionValue(delphiPackage ? OptPkgDllDir : OptOutputDir)));
    // An empty target name leaves the executable's name as it was.
    const UnicodeString target = options.TargetName();
    if (!target.empty())
        Project.SetPEFileName(
            rtl::ExpandFileName(ResolveProjectFolder(Project.GetProjectDir(), target)));
    // Written without a comparison, so each call marks the project as modified; the map option
    // below is written only when it is null or differs.
    options.SetOptionValue(OptCodePage, UTF8CodePage);
    options.SetModifiedState(true);
    const ota::Variant current = options.GetOptionValue(mapOption);
    if (ota::VarIsNull(current) || !ota::SameVariant(current, mapValue)) {
        options.SetOptionValue(mapOption, mapValue);
        options.SetModifiedState(true);
    }
}

// False can mean no IDE project, no builder or a build that failed; callers stop in each case.
bool TVLanguageWizard::BuildProject(TVLocProject& Project) {
    ota::IOTAProject* ide = FIDENotifier->GetIOTAProjectByFileName(Project.ProjectFileName());
    if (!ide || !ide->ProjectBuilder())
        return false;
    ApplyProjectOptions(Project, ide);
    // A full build is done only when the project asks for it and the IDE does not raise the build
    // number by itself; otherwise a make has to do.
    const ota::TOTACompileMode mode =
        Project.RebuildOnRefresh() && !GetProjectOptionAsBool(ide, OptAutoIncBuildNum)
            ? ota::cmOTABuild
            : ota::cmOTAMake;
    // The wizard's own builds do not start the refresh after a build.
    struct TDetach {
        TVIDENotifier& n;
        TBuildEvent before, after, failed;
        explicit TDetach(TVIDENotifier& notifier)
            : n(notifier), before(std::move(notifier.BeforeBuild)),
              after(std::move(notifier.AfterBuild)), failed(std::move(notifier.BuildFailed)) {
            // Moving from a handler does not promise to leave it empty, hence the explicit nulls.
            n.BeforeBuild = nullptr;
            n.AfterBuild = nullptr;
            n.BuildFailed = nullptr;
        }
        // The handlers come back even when the build throws; without them later builds would no
        // longer start the automatic refresh.
        ~TDetach() {
            n.BeforeBuild = std::move(before);
            n.AfterBuild = std::move(after);
            n.BuildFailed = std::move(failed);
        }
    } detach(*FIDENotifier);
    return ide->ProjectBuilder()->BuildProject(mode, false, false);
}

// UseFileNames decides the form of the entries: for src/Main.pas with form MainForm, true gives
// src/Main.pas and src/Main.dfm, false gives Main and MainForm. Without an IDE project the lists
// stay as they were.
void TVLanguageWizard::FillFormUnitLists(TVLocProject& Project, bool UseFileNames) {
    ota::IOTAProject* ide = FIDENotifier->GetIOTAProjectByFileName(Project.ProjectFileName());
    if (!ide)
        ide = GetCurrentProject();
    if (!ide)
        return;
    std::vector<std::pair<UnicodeString, UnicodeString>> units; // file, form
    // The project source goes in with an empty form name, which keeps it out of the form list.
    if (HasExt(ide->FileName(), {u".dpr"}))
        units.emplace_back(ide->FileName(), u"");
    for (int i = 0; i < ide->GetModuleCount(); ++i) {
        ota::IOTAModuleInfo* info = ide->GetModule(i);
        if (HasExt(info->FileName(), {u".pas", u".dpr", u".cpp"}))
            units.emplace_back(info->FileName(), info->FormName());
    }
    rtl::TStringList unitList, formList;
    for (const auto& [file, form] : units) {
        unitList.Add(UseFileNames ? file : UnitNameOf(file));
        if (!form.empty())
            formList.Add(UseFileNames ? rtl::ChangeFileExt(file, u".dfm") : form);
    }
    Project.SetPrjUnits(unitList);
    Project.SetPrjForms(formList);
}

void TVLanguageWizard::SaveCurrentProject() {
    if (ota::IOTAProject* current = GetCurrentProject())
        current->Save(true, true);
}

void TVLanguageWizard::UpdateInfo(const UnicodeString& Text) {
    vprocs::UpdateInfo(Text);
}

void TVLanguageWizard::HideInfo() {
    vprocs::HideInfo();
}

// ---- builds

void TVLanguageWizard::ProjectBeforeBuild(rtl::TObject* Sender, ota::IOTAProject* IDEProject) {
    // Builds made by a command or by the automatic refresh itself must not ask for another
    // refresh.
    if (FRefreshAfterBuild || FCommandRunning)
        return;
    TVLocProject* project = FIDENotifier->GetLocProjectByIOTAProject(IDEProject);
    if (!project || !project->LocEnabled() || !project->HasOption(loAutoRefresh))
        return;
    try {
        UpdateInfo(SInfoRefreshInit);
        ApplyProjectOptions(*project, IDEProject);
        // The update stays open past this method, across the build; ProjectBuildFailed or
        // AutoRefreshOnTimer closes it.
        project->BeginUpdate(true);
        // Set after the steps that can throw, so a failed start does not record this project. The
        // file name is kept rather than the pointer, because the project is looked up again later
        // and may be gone by then.
        FAutoRefreshProject = project->ProjectFileName();
    } catch (const rtl::EAbort&) {
    } catch (const std::exception& e) {
        HideInfo();
        ShowError(ExceptionText(e));
    }
    HideInfo();
}

void TVLanguageWizard::ProjectAfterBuild(rtl::TObject* Sender, ota::IOTAProject* IDEProject) {
    // Left to the timer, so that the refresh starts after this notification has returned and not
    // inside it.
    if (!FAutoRefreshProject.empty())
        FTimer->SetEnabled(true);
}

// Drops the pending refresh and closes the update opened before the build without saving it.
void TVLanguageWizard::ProjectBuildFailed(rtl::TObject* Sender, ota::IOTAProject* IDEProject) {
    if (FAutoRefreshProject.empty())
        return;
    TVLocProject* project = FIDENotifier->GetLocProjectByFileName(FAutoRefreshProject);
    FAutoRefreshProject.clear();
    if (project && project->Updating())
        project->EndUpdate(false);
}

void TVLanguageWizard::AutoRefreshOnTimer(rtl::TObject* Sender) {
    // One shot: it takes another build to start the timer again.
    FTimer->SetEnabled(false);
    if (FCommandRunning || FAutoRefreshProject.empty())
        return;
    TVLocProject* project = FIDENotifier->GetLocProjectByFileName(FAutoRefreshProject);
    // Cleared before the refresh runs, so one build is not served twice.
    FAutoRefreshProject.clear();
    if (!project)
        return;
    TFlagScope refreshing(FRefreshAfterBuild);
    RunCommand([&] {
        // The storage opened before the build goes unsaved: the refresh reads it afresh.
        if (project->Updating())
            project->EndUpdate(false);
        RefreshLocInfo(*project, true, false);
    });
}

// ---- refresh

bool TVLanguageWizard::RefreshLocInfo(TVLocProject& Project, bool AlreadyBuilt, bool ForceLink) {
    // Both ways take the same flags: AlreadyBuilt skips deleting the executable and the first
    // build, and ForceLink demands the link step whatever the options say. They show their own
    // errors, so callers need only the result.
    return Project.UseResweep() ? RefreshLocInfoCmd(Project, AlreadyBuilt, ForceLink)
                                : RefreshLocInfoIDE(Project, AlreadyBuilt, ForceLink);
}

// Opening the file for reading and writing is the test. A missing file counts as free; a failure
// to open it, for lack of write permission too, counts as locked. The message is shown here, so
// callers just stop.
bool TVLanguageWizard::ExecutableLocked(const TVLocProject& Project) const {
    const UnicodeString exe = Project.GetPEFileName();
    if (!rtl::FileExists(exe))
        return false;
    try {
        rtl::TFileStream probe(exe, rtl::fmOpenReadWrite | rtl::fmShareDenyNone);
        return false;
    } catch (const std::exception&) {
        vprocs::HideInfo();
        ShowError(rtl::Format(SExecutableLocked, {exe}));
        return true;
    }
}

bool TVLanguageWizard::SyncLanguages(TVLocProject& Project, bool SyncLF, bool SyncDll) {
    // The answer is a text of what went wrong; an empty one means success.
    const UnicodeString report =
        idiomatix::SyncAllDLLs(Project.GetPEFileName(), Project.GetNativeLFName(), SyncLF, SyncDll);
    if (report.empty())
        return true;
    HideInfo();
    ShowError(report);
    return false;
}

// One round of the link loop: sync the language files, link them, build. The caller then asks
// SyncConstants whether the constants still agree with the new executable. A failed sync ends the
// round before anything is linked.
bool TVLanguageWizard::LinkPass(TVLocProject& Project, int Pass) {
    if (!SyncLanguages(Project, true, false))
        return false;
    Project.LinkLanguages();
    if (Project.HasOption(loDumpDRC)) {
        // Copied ahead of the build below, so the copy shows the map as it was before this pass:
        // for a map named app.drc, pass 0 leaves app.drc0 and pass 1 leaves app.drc1.
        const UnicodeString map = Project.GetDRCFileName(true);
        if (rtl::FileExists(map))
            rtl::CopyFileTo(map, map + rtl::IntToStr(Pass));
    }
    return BuildProject(Project);
}

bool TVLanguageWizard::RefreshLocInfoIDE(TVLocProject& Project, bool AlreadyBuilt, bool ForceLink) {
    bool result = false;
    try {
        ReloadIdiomatixOptions();
        ota::IOTAProject* ide = FIDENotifier->GetIOTAProjectByFileName(Project.ProjectFileName());
        if (!ide)
            throw ELocWizardError(SCantGetIOTAProject);
        // Has to come before the lock test, because it can set the executable's name that the test
        // reads.
        ApplyProjectOptions(Project, ide);
        if (ExecutableLocked(Project))
            return false;
        result = RefreshSteps(Project, ide, AlreadyBuilt, ForceLink);
    } catch (const rtl::EAbort&) {
        result = false;
    } catch (const std::exception& e) {
        HideInfo();
        ShowError(ExceptionText(e));
        result = false;
    }
    HideInfo();
    return result;
}

bool TVLanguageWizard::RefreshSteps(TVLocProject& Project, ota::IOTAProject* IDEProject,
                                    bool AlreadyBuilt, bool ForceLink) {
    // A refresh after a build reads the executable that build made.
    if (!AlreadyBuilt)
        rtl::DeleteFile(Project.GetPEFileName());
    Project.BeforeFormProcessing = [this](rtl::TObject* s, const UnicodeString& f, bool& a) {
        BeforeFormProcessing(s, f, a);
    };
    Project.AfterFormProcessing = [this](rtl::TObject* s, const UnicodeString& f) {
        AfterFormProcessing(s, f);
    };
    FillFormUnitLists(Project, false);
    Project.BeginUpdate(!AlreadyBuilt);
    // Tells the handler below how to close the update: an exception from the build closes it with
    // false, unsaved, and one from a later step with true.
    bool built = AlreadyBuilt;
    try {
        UpdateInfo(SInfoCompiling);
        if (!AlreadyBuilt && !BuildProject(Project)) {
            // A failed build stops the refresh; the IDE shows the compiler's messages.
            Project.EndUpdate(false);
            return false;
        }
        built = true;
        UpdateInfo(SInfoConstants);
        try {
            Project.RefreshConstants();
        } catch (const std::exception&) {
            // A map that cannot be read leaves the resource strings as they were.
        }
        UpdateInfo(SInfoResources);
        Project.RefreshResources();
        UpdateInfo(SInfoSaving);
        Project.DeleteUnusedItems();
    } catch (...) {
        Project.EndUpdate(built);
        throw;
    }
    Project.EndUpdate(built);

    const bool linking = Project.Edition() == lePro && Project.HasOption(loLinkLangs);
    if (linking || ForceLink) {
        UpdateInfo(SInfoLinking);
        bool agrees = false;
        // ForceLink without loLinkLangs makes one pass and leaves the loop. With loLinkLangs the
        // passes repeat until SyncConstants agrees, at most MaxLinkPasses times.
        for (int pass = 0; pass < MaxLinkPasses && !agrees; ++pass) {
            if (!LinkPass(Project, pass))
                return false;
            if (!Project.HasOption(loLinkLangs))
                break;
            agrees = Project.SyncConstants();
        }
        // Passes used up without agreement are an error, unless loIgnoreAsync accepts the
        // executable as it is.
        if (Project.HasOption(loLinkLangs) && !agrees && !Project.HasOption(loIgnoreAsync))
            throw ELocWizardError(SCanNotSyncExecutable);
    }
    Project.FinalizeRefresh();
    UpdateInfo(SInfoSyncDLLs);
    // The first flag limits the syncing of language files to the lePro edition; the DLLs are
    // synced in any edition.
    return SyncLanguages(Project, Project.Edition() == lePro, true);
}

bool TVLanguageWizard::RefreshLocInfoCmd(TVLocProject& Project, bool AlreadyBuilt, bool ForceLink) {
    bool result = false;
    try {
        // The tool works from the files on disk, so edits not yet saved would be missed.
        SaveCurrentProject();
        if (ExecutableLocked(Project))
            return false;
        result = ResweepSteps(Project, AlreadyBuilt, ForceLink);
    } catch (const rtl::EAbort&) {
        result = false;
    } catch (const std::exception& e) {
        HideInfo();
        ShowError(ExceptionText(e));
        result = false;
    }
    HideInfo();
    return result;
}

bool TVLanguageWizard::RunTool(TVLocProject& Project, const UnicodeString& Action) {
    // The tool opens the project from its files: it gets the settings as they are now, and
    // the native file without this process's lock on it; afterwards both are read again.
    if (Project.Modified())
        Project.SaveLocOptions();
    if (Project.NativeLF())
        Project.NativeLF()->Unlock();
    const bool ran = RunResweep(Project, Action);
    // Done after a failed run as well, so this process does not go on with settings older than the
    // files.
    Project.LoadLocOptions();
    Project.LoadNativeLF();
    return ran;
}

bool TVLanguageWizard::ResweepSteps(TVLocProject& Project, bool AlreadyBuilt, bool ForceLink) {
    // The tool is looked for (and a foreign one asked about) before anything is deleted.
    const UnicodeString path = ResweepPathOf(Project);
    const UnicodeString program = FindProgram(path);
    if (program.empty()) {
        HideInfo();
        ShowError(SCannotFindResweep + path);
        return false;
    }
    if (!ResweepAllowed(program))
        return false;
    if (!AlreadyBuilt)
        rtl::DeleteFile(Project.GetPEFileName());
    // The order is fixed: init before the build, perform on the executable that the build made,
    // then finalizing. A step that fails ends the refresh, and no later action runs.
    UpdateInfo(SInfoInitializing);
    if (!RunTool(Project, SActionInit))
        return false;
    UpdateInfo(SInfoCompiling);
    if (!AlreadyBuilt && !BuildProject(Project))
        return false;
    // Tested again, because a build may have written a new executable since the first test.
    if (ExecutableLocked(Project))
        return false;
    UpdateInfo(SInfoResources);
    if (!RunTool(Project, SActionPerform))
        return false;

    const bool linking = Project.Edition() == lePro && Project.HasOption(loLinkLangs);
    if (!(linking || ForceLink)) {
        // The perform action deleted the native image; finalizing makes it again.
        return RunTool(Project, SActionFinalize);
    }
    UpdateInfo(SInfoLinking);
    if (!BuildProject(Project))
        return false;
    // Checked once ahead of the loop, so constants that agree right after the build need no pass
    // at all.
    bool agrees = Project.SyncConstants();
    for (int pass = 0; pass < MaxLinkPasses && !agrees; ++pass) {
        if (!LinkPass(Project, pass))
            return false;
        // ForceLink alone is content with one pass and asks for no agreement.
        if (!Project.HasOption(loLinkLangs)) {
            agrees = true;
            break;
        }
        agrees = Project.SyncConstants();
    }
    if (Project.HasOption(loLinkLangs) && !agrees && !Project.HasOption(loIgnoreAsync))
        throw ELocWizardError(SCanNotSyncExecutable);
    // After linking, finalizing is done in this process and not by the tool.
    Project.FinalizeRefresh();
    UpdateInfo(SInfoLastSync);
    return SyncLanguages(Project, Project.Edition() == lePro, true);
}

} // namespace wizlet

// ---- package life

extern "C" void OtaInitializePackage() {
    using namespace wizlet;
    // A repeated call keeps the wizard that is already there.
    if (TheWizard)
        return;
    vcl::RegisterStandardClasses();
    TheModule =
        win::LoadModuleFromImage(u"wizlet", vcl::ProgramFormsImage, vcl::ProgramFormsImageSize);
    // Only a loaded module can be registered and tied to the About box class; the class itself is
    // registered either way.
    if (TheModule) {
        win::RegisterModule(TheModule);
        vcl::RegisterClassHInstance(TLocAboutBox::StaticClass(), TheModule);
    }
    vcl::RegisterClass(TLocAboutBox::StaticClass());
    // Dialogs are installed before the wizard exists, since its menu offers commands that open
    // them.
    InstallWizardDialogs();
    TheWizard = new TVLanguageWizard();
    TheWizard->ReloadIdiomatixOptions();
}

extern "C" void OtaFinalizePackage() {
    using namespace wizlet;
    // The wizard and its menu go first, so no command can start while dialogs and classes are
    // being removed. The module is freed last, after the About box class is no longer tied to it.
    delete TheWizard;
    TheWizard = nullptr;
    UninstallWizardDialogs();
    vcl::UnRegisterClass(TLocAboutBox::StaticClass());
    vcl::UnRegisterClassHInstance(TLocAboutBox::StaticClass());
    if (TheModule) {
        win::FreeLibrary(TheModule);
        TheModule = nullptr;
    }
}

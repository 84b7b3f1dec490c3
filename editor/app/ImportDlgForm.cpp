/*
 * Runs an import into one language column from a text, XML, language or TMX file, from choosing
 * the file to calling its reader. Initialize must come before Execute: it sets the target and
 * source kind and marks an examination as due. Once the form is shown, Preprocess fills FPreview
 * and the check lists, and UpdateControlState derives from these which controls are usable. OK
 * only closes the form after a confirmation; Execute then calls RunImport, which reads the choices
 * back from the controls.
 */
#include "editor/app/ImportDlgForm.h"

#include <QObject>
#include <QTimer>
#include <pugixml.hpp>

#include "editor/app/DialogParts.h"
#include "editor/app/ExportDlgForm.h"
#include "editor/app/RepLangPropDlg.h"
#include "editor/core/Global.h"
#include "editor/core/LangFileImport.h"
#include "editor/core/TextImport.h"
#include "editor/core/TmxImport.h"
#include "editor/core/XmlImport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/qt/QtScreen.h"
#include "vprocs/VLocales.h"
#include "vprocs/VUtils.h"
#include "vprocs/gui/VControlAdapters.h"

namespace lexibench {

using namespace vcl;

TdlgImport* dlgImport = nullptr;

namespace {

constexpr int ImportMinWidth = 449;
constexpr int ImportMinHeightMore = 380;
// The height with the lower panel shown when none is remembered.
constexpr int ImportDefaultFullHeight = 200;

constexpr int SyncChoiceIDs = 0;
constexpr int SyncChoiceNames = 1;

// Values kept in the registry under DialogKey: FormCreate restores them and FormCloseQuery saves
// them.
constexpr TRememberedProp RememberedProps[] = {
    {u"edFileName", u"Text"},
    {u"chbChangeTranslated", u"Checked"},
    {u"chbImportUntranslated", u"Checked"},
    {u"rbSync", u"ItemIndex"},
};

UnicodeString DialogKey() {
    return EditorRegKey + ImportDialogRegKey;
}
// The placement is shared with the export dialog.
UnicodeString PlacementKey() {
    return EditorRegKey + ExportDialogRegKey;
}

struct TSourceKind {
    const char16_t* Caption;
    const char16_t* DefExt;
    const char16_t* Filter;
};
const TSourceKind& SourceKind(int ImportFrom) {
    static const TSourceKind kinds[] = {
        {SImportTextCaption, u".txt", SImportTextFilter},
        {SImportXmlCaption, u".xml", SImportXmlFilter},
        {SImportLangFileCaption, u".lng", SImportLangFileFilter},
        {SImportTmxCaption, u".tmx", SImportTmxFilter},
    };
    // The table is indexed by ImportFrom - 1, so its rows must follow the order of the source
    // constants. A value outside isText to isTmx is treated as text, as the default branch of
    // RunImport does too.
    return kinds[(ImportFrom >= isText && ImportFrom <= isTmx ? ImportFrom : isText) - 1];
}

// The program makes its windows by class name.
[[maybe_unused]] const bool TdlgImportRegistered = (RegisterClass(TdlgImport::StaticClass()), true);

} // namespace

// FormCloseQuery is not among the named handlers, because Execute calls it directly after each
// closing.
const TClassInfo& TdlgImport::StaticClass() {
    static const TClassInfo info = TClassBuilder<TdlgImport>(u"TdlgImport", &TForm::StaticClass())
                                       .Method(u"FormCreate", &TdlgImport::FormCreate)
                                       .Method(u"FormShow", &TdlgImport::FormShow)
                                       .Method(u"edFileNameChange", &TdlgImport::edFileNameChange)
                                       .Method(u"btnFileNameClick", &TdlgImport::btnFileNameClick)
                                       .Method(u"btnMoreClick", &TdlgImport::btnMoreClick)
                                       .Method(u"btnOkClick", &TdlgImport::btnOkClick)
                                       .Method(u"btnHelpClick", &TdlgImport::btnHelpClick)
                                       .Method(u"btnAllClick", &TdlgImport::btnAllClick)
                                       .Method(u"btnNoneClick", &TdlgImport::btnNoneClick)
                                       .Method(u"clbClickCheck", &TdlgImport::clbClickCheck);
    return info;
}

// The first dialog made is the program's dlgImport.
TdlgImport::TdlgImport(TComponent* Owner)
    : TForm(Owner), FPreview(std::make_unique<TImportPreview>()) {
    if (!dlgImport)
        dlgImport = this;
}

TdlgImport::~TdlgImport() {
    FPending.reset();
    if (dlgImport == this)
        dlgImport = nullptr;
}

// The accessors look their control up by component name on each call, so renaming a control on the
// form means changing the string here.
TEdit& TdlgImport::edFileName() const {
    return Part<TEdit>(*this, u"edFileName");
}
TRadioGroup& TdlgImport::rbSync() const {
    return Part<TRadioGroup>(*this, u"rbSync");
}
TCheckBox& TdlgImport::chbChangeTranslated() const {
    return Part<TCheckBox>(*this, u"chbChangeTranslated");
}
TCheckBox& TdlgImport::chbImportUntranslated() const {
    return Part<TCheckBox>(*this, u"chbImportUntranslated");
}
TButton& TdlgImport::btnOk() const {
    return Part<TButton>(*this, u"btnOk");
}
TButton& TdlgImport::btnMore() const {
    return Part<TButton>(*this, u"btnMore");
}
TPanel& TdlgImport::pnlMore() const {
    return Part<TPanel>(*this, u"pnlMore");
}
TCheckListBox& TdlgImport::clbForms() const {
    return Part<TCheckListBox>(*this, u"clbForms");
}
TCheckListBox& TdlgImport::clbUnits() const {
    return Part<TCheckListBox>(*this, u"clbUnits");
}
TCheckListBox& TdlgImport::clbExtGroups() const {
    return Part<TCheckListBox>(*this, u"clbExtGroups");
}
TOpenDialog& TdlgImport::OpenDialog() const {
    return Part<TOpenDialog>(*this, u"OpenDialog");
}

void TdlgImport::FormCreate(rtl::TObject*) {
    vprocs::TVFormPlacement placement(*this);
    vprocs::LoadFormPlacement(placement, PlacementKey(), u"Position");
    // Restoring the text of edFileName triggers edFileNameChange; the flag keeps the restored name
    // from being taken for a choice of the user and stored in FFileName.
    FInitializing = true;
    LoadRememberedProps(*this, RememberedProps, DialogKey());
    FInitializing = false;
    // The form without its lower part is as high as the top panel; Execute goes back to this
    // height at each start.
    FHeightStd = Part<TControl>(*this, u"pnlTop").Height();
    FHeightMore = ImportMinHeightMore;
    pnlMore().SetVisible(false);
    Constraints()->SetMinWidth(ImportMinWidth);
}

void TdlgImport::Initialize(int LangIndex, int ImportFrom) {
    FLangIndex = LangIndex;
    // Kept for RunImport, which hands it to the encoding detection of a text file.
    FLangCodePage = vprocs::GetCodePageByLocale(ActiveProject->GetLocale(LangIndex));
    FImportFrom = ImportFrom;
    const TSourceKind& kind = SourceKind(ImportFrom);
    const idiomatix::TLangFile& langFile = *ActiveProject->LangFiles().Items(LangIndex);
    UnicodeString caption = UnicodeString(kind.Caption) + u": ";
    if (LangIndex == 0)
        caption += u"Native / ";
    SetCaption(caption + langFile.LangEnglishName());
    // The dialog takes the extension without its dot (".txt" gives "txt"), whereas ChangeFileExt
    // below needs the dot.
    OpenDialog().SetDefaultExt(UnicodeString(kind.DefExt).substr(1));
    OpenDialog().SetFilter(UnicodeString(kind.Filter) + u"|" + SImportAllFilesFilter);
    // The last file the user chose is proposed again, else the column's own language file, in both
    // cases with the extension of the source kind: "German.lng" becomes "German.tmx" for a TMX
    // import.
    const UnicodeString base = FFileName.empty() ? langFile.FileName() : FFileName;
    FInitializing = true;
    // Set before the edit's text, so that when the edit reports this same text again on showing,
    // edFileNameChange sees no change.
    FEditedName = rtl::ChangeFileExt(base, kind.DefExt);
    edFileName().SetText(FEditedName);
    FInitializing = false;
    // Whatever an earlier examination found belongs to another target or file. Clearing
    // FPreprocessed keeps OK disabled until Preprocess has run again.
    FNeedPreprocessing = true;
    FPreprocessed = false;
}

bool TdlgImport::Importable() const {
    const TImportPreview& preview = *FPreview;
    if (!FPreprocessed || !preview.Importable)
        return false;
    // A language file can't be imported into the column it already belongs to. The names are
    // compared without regard to case.
    if (FImportFrom == isLangFile &&
        rtl::SameText(edFileName().Text(),
                      ActiveProject->LangFiles().Items(FLangIndex)->FileName()))
        return false;
    // When the source carries names, at least one entry in one of the three lists must be checked.
    // Without names there is nothing to choose from, so empty lists don't block the import.
    if (preview.Names && !AnyChecked(clbForms()) && !AnyChecked(clbUnits()) &&
        !AnyChecked(clbExtGroups()))
        return false;
    return true;
}

void TdlgImport::UpdateControlState() {
    const TImportPreview& preview = *FPreview;
    chbImportUntranslated().SetEnabled(FImportFrom == isLangFile);
    TRadioGroup& sync = rbSync();
    switch (FImportFrom) {
    case isText:
        // What a text file contains decides how it can be matched: with both names and IDs the
        // user may choose, otherwise the one usable way is selected and locked.
        if (preview.Names && preview.Ids) {
            sync.SetItemIndex(SyncChoiceIDs);
            sync.SetEnabled(true);
        } else if (preview.Names) {
            sync.SetItemIndex(SyncChoiceNames);
            sync.SetEnabled(false);
        } else {
            sync.SetItemIndex(SyncChoiceIDs);
            sync.SetEnabled(false);
        }
        break;
    case isTmx:
        sync.SetItemIndex(SyncChoiceNames);
        sync.SetEnabled(false);
        break;
    default:
        sync.SetEnabled(true);
        break;
    }
    const bool importable = Importable();
    // "More" leads to the name lists, so it needs a source with names, and it stays disabled once
    // the lower panel is open.
    btnMore().SetEnabled(importable && preview.Names && !FMoreMode);
    btnOk().SetEnabled(importable);
    // Must follow the switch, since it overrides the enabling done there.
    if (!importable)
        sync.SetEnabled(false);
    // For the native column only the external groups can be chosen; the controls for forms and
    // units are hidden.
    const bool showFormsAndUnits = !IsNativeTarget();
    for (const char16_t* name : {u"lblForms", u"clbForms", u"btnFormsAll", u"btnFormsNone",
                                 u"lblUnits", u"clbUnits", u"btnUnitsAll", u"btnUnitsNone"})
        Part<TControl>(*this, name).SetVisible(showFormsAndUnits);
}

void TdlgImport::Preprocess() {
    // Cleared before the examination starts, so that a timer still queued by FormShow finds
    // nothing left to do.
    FNeedPreprocessing = false;
    clbForms().Items()->Clear();
    clbUnits().Items()->Clear();
    clbExtGroups().Items()->Clear();
    // A new object, so that nothing found in the previous file survives into the results of this
    // one.
    FPreview = std::make_unique<TImportPreview>();
    // The examination shows the information window (or the progress of a text file) itself.
    PreprocessImport(*ActiveProject, TImportSource(FImportFrom), edFileName().Text(), FLangIndex,
                     *FPreview);
    FillCheckedList(clbForms(), FPreview->Forms);
    FillCheckedList(clbUnits(), FPreview->Units);
    FillCheckedList(clbExtGroups(), FPreview->Groups);
    FPreprocessed = true;
    UpdateControlState();
}

// The examination waits for the shown dialog to be painted: a zero-delay timer runs once the
// pending events (the painting among them) have been handled.
void TdlgImport::FormShow(rtl::TObject*) {
    if (!FNeedPreprocessing)
        return;
    // The object is the timer's context: Qt drops the call when it is destroyed. Replacing it
    // therefore also cancels a call still waiting from an earlier showing.
    FPending = std::make_unique<QObject>();
    QTimer::singleShot(0, FPending.get(), [this] {
        qt::RunEvent([this] {
            // Tested again because a changed file name may have led to an examination between the
            // queuing and this call.
            if (FNeedPreprocessing)
                Preprocess();
        });
    });
}

void TdlgImport::edFileNameChange(rtl::TObject*) {
    // Showing the edit reports its text again; only a new name counts as a change.
    if (FInitializing || edFileName().Text() == FEditedName)
        return;
    FEditedName = edFileName().Text();
    FFileName = FEditedName;
    // A visible form examines the new file at once; a hidden one leaves the work to FormShow.
    if (Visible())
        Preprocess();
    else
        FNeedPreprocessing = true;
}

void TdlgImport::btnFileNameClick(rtl::TObject*) {
    TOpenDialog& dialog = OpenDialog();
    dialog.SetFileName(edFileName().Text());
    // Setting the text runs edFileNameChange, which starts the examination, so nothing more is
    // needed here. A cancelled dialog changes nothing.
    if (dialog.Execute())
        edFileName().SetText(dialog.FileName());
}

void TdlgImport::btnMoreClick(rtl::TObject*) {
    FMoreMode = true;
    pnlMore().SetVisible(true);
    win::TRegistry registry;
    int height = ImportDefaultFullHeight;
    if (registry.OpenKeyReadOnly(DialogKey()))
        height = vprocs::ReadRegInt(registry, u"FullHeight", ImportDefaultFullHeight);
    // A remembered height is raised to the minimum if it is smaller. With none remembered, the
    // default of 200 becomes 380.
    FHeightMore = std::max(height, ImportMinHeightMore);
    SetFormHeight(*this, FHeightMore, ImportMinHeightMore, 0);
    btnMore().SetEnabled(false);
    // The forms list is hidden for the native column, so the focus goes to the external groups
    // there.
    FocusControl(IsNativeTarget() ? clbExtGroups() : clbForms());
}

void TdlgImport::btnAllClick(rtl::TObject* Sender) {
    const UnicodeString name = static_cast<TComponent*>(Sender)->Name();
    // The list is found from the button's name by cutting "btn" and "All": "btnFormsAll" has 11
    // characters, so 5 are taken from position 3, giving "clbForms". New buttons must follow this
    // naming.
    CheckAll(Part<TCheckListBox>(*this, u"clb" + name.substr(3, name.size() - 6)), true);
    UpdateControlState();
}

void TdlgImport::btnNoneClick(rtl::TObject* Sender) {
    const UnicodeString name = static_cast<TComponent*>(Sender)->Name();
    // As in btnAllClick, but the ending "None" is one character longer: "btnFormsNone" has 12
    // characters, and 12 - 7 again leaves the 5 of "Forms".
    CheckAll(Part<TCheckListBox>(*this, u"clb" + name.substr(3, name.size() - 7)), false);
    UpdateControlState();
}

void TdlgImport::clbClickCheck(rtl::TObject*) {
    UpdateControlState();
}

// The editor's help topics go through the one handler the main window installs.
void TdlgImport::btnHelpClick(rtl::TObject*) {
    ShowRepositoryHelp(ExportImportHelpTopic);
}

void TdlgImport::btnOkClick(rtl::TObject*) {
    const UnicodeString question = rtl::Format(
        SImportConfirm,
        {edFileName().Text(), ActiveProject->LangFiles().Items(FLangIndex)->LangEnglishName()});
    // Declining leaves the dialog open with all choices intact; only the modal result set below
    // ends ShowModal.
    if (MessageDlg(question, mtConfirmation, mbOKCancel) != mrOk)
        return;
    SetModalResult(mrOk);
}

// Returns true also when the user cancelled the reader, because the dialog is finished then as
// well. A failure leaves as an exception, which Execute answers by showing the dialog again.
bool TdlgImport::RunImport() {
    rtl::TStringList forms, units, groups;
    CheckedNames(clbForms(), forms);
    CheckedNames(clbUnits(), units);
    CheckedNames(clbExtGroups(), groups);
    TImportNameLists names;
    // The checked names limit the import only if the source has names; otherwise the lists aren't
    // attached. The structure points at the local lists above, so it must not outlive this call.
    if (FPreview->Names) {
        names.Forms = &forms;
        names.Units = &units;
        names.Groups = &groups;
    }
    TImportOptions options;
    options.ChangeTranslated = chbChangeTranslated().Checked();
    // Any index other than that of names, including -1 for no selection, means matching by IDs.
    options.SyncBy = rbSync().ItemIndex() == SyncChoiceNames ? SyncByNames : SyncByIDs;
    const UnicodeString file = edFileName().Text();
    switch (FImportFrom) {
    case isXml: {
        pugi::xml_document doc;
        LoadImportXml(file, doc);
        const bool cancelled = ImportFromXml(*ActiveProject, doc, options, names, FLangIndex, true);
        if (cancelled)
            MessageDlg(SImportTerminated, mtInformation, {mbOK});
        return true;
    }
    case isLangFile: {
        TLangFileImportOptions langOptions;
        langOptions.ChangeTranslated = options.ChangeTranslated;
        langOptions.SyncBy = options.SyncBy;
        langOptions.ImportUntranslated = chbImportUntranslated().Checked();
        ImportFromLangFile(*ActiveProject, file, langOptions, names, FLangIndex);
        return true;
    }
    case isTmx: {
        pugi::xml_document doc;
        LoadImportXml(file, doc);
        ImportFromTmx(*ActiveProject, doc, options.ChangeTranslated, names, FLangIndex, true);
        return true;
    }
    default: {
        rtl::TStringList lines;
        int encoding = 0;
        // The loader reports failure by its result. Throwing here keeps an unreadable file from
        // being counted as a finished import.
        if (!LoadTextFileDetectEncoding(file, lines, FLangCodePage, encoding))
            throw EImportError(SImportWrongFormat);
        const bool cancelled =
            ImportFromText(*ActiveProject, lines, options, names, FLangIndex, true);
        if (cancelled)
            MessageDlg(SImportTerminated, mtInformation, {mbOK});
        return true;
    }
    }
}

// The reader runs once the modal dialog has closed with OK, so that the progress window's
// Cancel button can be clicked; a reader that fails shows the import error and brings the
// dialog back with the file name focused.
bool TdlgImport::Execute() {
    // The form is reused, so each run starts collapsed even if the last one ended with the lower
    // panel open.
    FMoreMode = false;
    pnlMore().SetVisible(false);
    SetFormHeight(*this, FHeightStd, FHeightStd, FHeightStd);
    for (;;) {
        // A round that follows a failed import still has mrOk from the last closing, so the result
        // is reset before the form is shown again.
        SetModalResult(mrNone);
        UpdateControlState();
        const int result = ShowModal();
        // Runs for OK and cancel alike, and before the import, so that the placement and the
        // choices are kept even when the reader fails.
        FormCloseQuery(this);
        if (result != mrOk)
            return false;
        try {
            return RunImport();
        } catch (const rtl::Exception&) {
            // One message serves every failure caught here. The loop then shows the dialog again,
            // and it is left only by a cancel or a finished import.
            MessageDlg(SImportWrongFormat, mtError, {mbOK});
        }
        FocusControl(edFileName());
    }
}

void TdlgImport::FormCloseQuery(rtl::TObject*) {
    {
        win::TRegistry registry;
        // The height is the one with the lower panel shown, so it is kept only from that state.
        if (FMoreMode && registry.OpenKey(DialogKey(), true))
            registry.WriteInteger(u"FullHeight", ClientHeight());
    }
    vprocs::TVFormPlacement placement(*this);
    vprocs::SaveFormPlacement(placement, PlacementKey(), u"Position");
    SaveRememberedProps(*this, RememberedProps, DialogKey());
}

} // namespace lexibench

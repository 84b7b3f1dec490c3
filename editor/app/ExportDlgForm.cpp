/*
 * Lets the user set up a text or XML export of one language and then runs it. Initialize must come
 * before Execute: it fixes the language index and format that other methods read, and fills the
 * lists. Execute shows the dialog, and OK only closes it; RunExport then gathers the options and
 * checked names from the controls and calls the writer. The controls themselves hold the user's
 * choices, so they are still needed after the dialog has closed. Their states are kept in the
 * registry between runs.
 */
#include "editor/app/ExportDlgForm.h"

#include <QObject>

#include "editor/app/DialogParts.h"
#include "editor/app/RepLangPropDlg.h"
#include "editor/core/ExchangeCommon.h"
#include "editor/core/Global.h"
#include "editor/core/LEProject.h"
#include "editor/core/ProgressCore.h"
#include "editor/core/TextExport.h"
#include "editor/core/XmlExport.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"
#include "vprocs/VUtils.h"
#include "vprocs/gui/VControlAdapters.h"

namespace lexibench {

using namespace vcl;

namespace {

constexpr int ExportHeightStd = 253;
constexpr int ExportHeightMore = 453;
constexpr int ExportMinWidth = 449;
constexpr int ExportMaxWidth = 1200;
constexpr int ExportMaxHeight = 1000;

// The "Export" choices of rbExport.
constexpr int ExportTranslated = 0;
constexpr int ExportUntranslated = 1;
constexpr int ExportBoth = 2;

// Loading and saving use this same list. Initialize sets the file name, chbUntranslatable and
// rbExport itself, so for these its values take the place of the restored ones.
constexpr TRememberedProp RememberedProps[] = {
    {u"edFileName", u"Text"},         {u"rbDelimiter", u"ItemIndex"},
    {u"chbIncludeId", u"Checked"},    {u"chbIncludeStrId", u"Checked"},
    {u"chbIncludeNames", u"Checked"}, {u"chbUntranslatable", u"Checked"},
    {u"rbExport", u"ItemIndex"},      {u"cmbSaveAs", u"ItemIndex"},
};

UnicodeString DialogKey() {
    return EditorRegKey + ExportDialogRegKey;
}

// The program makes its windows by class name.
[[maybe_unused]] const bool TdlgExportRegistered = (RegisterClass(TdlgExport::StaticClass()), true);

} // namespace

// The strings are the handler names through which the form file's events reach the methods.
// FormResize and FormCloseQuery are not among them; they run through direct calls in this code.
const TClassInfo& TdlgExport::StaticClass() {
    static const TClassInfo info = TClassBuilder<TdlgExport>(u"TdlgExport", &TForm::StaticClass())
                                       .Method(u"FormCreate", &TdlgExport::FormCreate)
                                       .Method(u"FormShow", &TdlgExport::FormShow)
                                       .Method(u"edFileNameChange", &TdlgExport::edFileNameChange)
                                       .Method(u"btnFileNameClick", &TdlgExport::btnFileNameClick)
                                       .Method(u"chbIncludeClick", &TdlgExport::chbIncludeClick)
                                       .Method(u"btnMoreClick", &TdlgExport::btnMoreClick)
                                       .Method(u"btnOkClick", &TdlgExport::btnOkClick)
                                       .Method(u"btnHelpClick", &TdlgExport::btnHelpClick)
                                       .Method(u"btnAllClick", &TdlgExport::btnAllClick)
                                       .Method(u"btnNoneClick", &TdlgExport::btnNoneClick);
    return info;
}

TdlgExport::TdlgExport(TComponent* Owner) : TForm(Owner) {}
TdlgExport::~TdlgExport() = default;

// This and the accessors below search the form by name on each call and throw when the control is
// of another type, so a rename in the form file must be repeated here.
TEdit& TdlgExport::edFileName() const {
    return Part<TEdit>(*this, u"edFileName");
}
TRadioGroup& TdlgExport::rbDelimiter() const {
    return Part<TRadioGroup>(*this, u"rbDelimiter");
}
TCheckBox& TdlgExport::chbIncludeId() const {
    return Part<TCheckBox>(*this, u"chbIncludeId");
}
TCheckBox& TdlgExport::chbIncludeStrId() const {
    return Part<TCheckBox>(*this, u"chbIncludeStrId");
}
TCheckBox& TdlgExport::chbIncludeNames() const {
    return Part<TCheckBox>(*this, u"chbIncludeNames");
}
TRadioGroup& TdlgExport::rbExport() const {
    return Part<TRadioGroup>(*this, u"rbExport");
}
TCheckBox& TdlgExport::chbUntranslatable() const {
    return Part<TCheckBox>(*this, u"chbUntranslatable");
}
TButton& TdlgExport::btnOk() const {
    return Part<TButton>(*this, u"btnOk");
}
TButton& TdlgExport::btnMore() const {
    return Part<TButton>(*this, u"btnMore");
}
TPanel& TdlgExport::pnlMore() const {
    return Part<TPanel>(*this, u"pnlMore");
}
TComboBox& TdlgExport::cmbSaveAs() const {
    return Part<TComboBox>(*this, u"cmbSaveAs");
}
TCheckListBox& TdlgExport::clbForms() const {
    return Part<TCheckListBox>(*this, u"clbForms");
}
TCheckListBox& TdlgExport::clbUnits() const {
    return Part<TCheckListBox>(*this, u"clbUnits");
}
TCheckListBox& TdlgExport::clbExtGroups() const {
    return Part<TCheckListBox>(*this, u"clbExtGroups");
}
TSaveDialog& TdlgExport::SaveDialog() const {
    return Part<TSaveDialog>(*this, u"SaveDialog");
}

void TdlgExport::FormCreate(rtl::TObject*) {
    vprocs::TVFormPlacement placement(*this);
    vprocs::LoadFormPlacement(placement, DialogKey(), u"Position");
    LoadRememberedProps(*this, RememberedProps, DialogKey());
    FHeightStd = ExportHeightStd;
    FHeightMore = ExportHeightMore;
    pnlMore().SetVisible(false);
    Constraints()->SetMinWidth(ExportMinWidth);
    Constraints()->SetMaxWidth(ExportMaxWidth);
    // Equal minimum and maximum pin the height while the lower panel is hidden; only the width can
    // be changed, from 449 to 1200.
    SetFormHeight(*this, FHeightStd, FHeightStd, FHeightStd);
}

void TdlgExport::Initialize(int LangIndex, int ExportTo) {
    // The format is stored before any control is touched, since UpdateControlState reads it, also
    // when a change event calls it.
    FLangIndex = LangIndex;
    FExportTo = ExportTo;
    const bool xml = ExportTo == ExportToXmlFile;
    FDefExt = xml ? u".xml" : u".txt";
    const idiomatix::TLangFile& langFile = *ActiveProject->LangFiles().Items(LangIndex);
    UnicodeString caption = xml ? SExportXmlCaption : SExportTextCaption;
    caption += u": ";
    if (LangIndex == 0)
        caption += u"Native / ";
    SetCaption(caption + langFile.LangEnglishName());
    // Only the last extension changes: Project1.deu.lng is offered as Project1.deu.xml or
    // Project1.deu.txt.
    edFileName().SetText(rtl::ChangeFileExt(langFile.FileName(), FDefExt));
    SaveDialog().SetDefaultExt(FDefExt.substr(1));
    SaveDialog().SetFilter(xml ? SExportXmlFilter : SExportTextFilter);
    chbIncludeNames().SetEnabled(!xml);
    rbDelimiter().SetVisible(!xml);
    chbUntranslatable().SetChecked(EditorOptions.ExpUntranslatable);
    rbExport().SetItemIndex(ExportBoth);
    rtl::TStringList names;
    for (int i = 0; i < ActiveProject->Forms().Count(); ++i)
        names.Add(ActiveProject->Forms().Items(i)->Name());
    FillCheckedList(clbForms(), names);
    // One list serves all three fills; without clearing it, the form names would show up among the
    // units.
    names.Clear();
    for (int i = 0; i < ActiveProject->Units().Count(); ++i)
        names.Add(ActiveProject->Units().Items(i)->Name());
    FillCheckedList(clbUnits(), names);
    names.Clear();
    for (int i = 0; i < ActiveProject->ExtGroups().Count(); ++i)
        names.Add(ActiveProject->ExtGroups().Items(i)->Name());
    FillCheckedList(clbExtGroups(), names);
    UpdateControlState();
}

void TdlgExport::UpdateControlState() {
    const UnicodeString name = edFileName().Text();
    const UnicodeString folder = rtl::ExtractFileDir(name);
    const bool fileOk = !name.empty() && (folder.empty() || rtl::DirectoryExists(folder));
    btnOk().SetEnabled(fileOk && (chbIncludeNames().Checked() || chbIncludeId().Checked()));
    if (FExportTo == ExportToXmlFile) {
        // For XML the encoding is not a choice: the combo box is forced to UTF-8 and locked, and
        // Options reads the value back from it.
        cmbSaveAs().SetItemIndex(EncodingUtf8);
        cmbSaveAs().SetEnabled(false);
    } else
        cmbSaveAs().SetEnabled(true);
}

TExportOptions TdlgExport::Options() const {
    TExportOptions options;
    options.Delimiter = rbDelimiter().ItemIndex() == 1 ? u"TAB" : u"Comma";
    options.IncludeID = chbIncludeId().Checked();
    options.IncludeStringID = chbIncludeStrId().Checked();
    // The XML format always carries the names.
    options.IncludeNames = FExportTo == ExportToXmlFile || chbIncludeNames().Checked();
    // Index 0 gives translated only, 1 untranslated only and 2 both; no selection (-1) also counts
    // as both, since it differs from 0 and 1.
    const int exported = rbExport().ItemIndex();
    options.Translated = exported != ExportUntranslated;
    options.Untranslated = exported != ExportTranslated;
    options.Untranslatable = chbUntranslatable().Checked();
    options.Encoding = cmbSaveAs().ItemIndex() < 0 ? EncodingUtf8 : cmbSaveAs().ItemIndex();
    return options;
}

void TdlgExport::edFileNameChange(rtl::TObject*) {
    UpdateControlState();
}

void TdlgExport::chbIncludeClick(rtl::TObject*) {
    UpdateControlState();
}

void TdlgExport::btnFileNameClick(rtl::TObject*) {
    TSaveDialog& dialog = SaveDialog();
    dialog.SetFileName(edFileName().Text());
    if (dialog.Execute())
        edFileName().SetText(dialog.FileName());
}

// The step goes one way: the button is disabled afterwards. FMoreShown is set before the height
// changes so that the resize watcher already lays out the lists; the direct FormResize call covers
// a height change that brings no resize event.
void TdlgExport::btnMoreClick(rtl::TObject*) {
    FMoreShown = true;
    pnlMore().SetVisible(true);
    btnMore().SetEnabled(false);
    SetFormHeight(*this, FHeightMore, FHeightMore, ExportMaxHeight);
    FormResize(this);
}

// The three lists side by side in equal widths, their buttons below them.
void TdlgExport::FormResize(rtl::TObject*) {
    constexpr int margin = 8, gap = 8, buttonHeight = 25, buttonWidth = 60;
    TCheckListBox* lists[] = {&clbForms(), &clbUnits(), &clbExtGroups()};
    const char16_t* prefixes[] = {u"Forms", u"Units", u"ExtGroups"};
    TPanel& panel = pnlMore();
    // Two margins and two gaps come off before dividing. A panel 449 wide gives (449 - 16 - 16) /
    // 3 = 139, so the lists start at 8, 155 and 302 and the last ends at 441, one margin from the
    // edge.
    const int width = (panel.Width() - 2 * margin - 2 * gap) / 3;
    const int listTop = lists[0]->Top();
    // Room is kept for the button row and two margins; on a very low panel the lists still get a
    // height of 20.
    const int listHeight = std::max(20, panel.Height() - listTop - buttonHeight - 2 * margin);
    for (int i = 0; i < 3; ++i) {
        const int left = margin + i * (width + gap);
        lists[i]->SetBounds(left, listTop, width, listHeight);
        Part<TControl>(*this, u"lbl" + UnicodeString(prefixes[i])).SetLeft(left);
        const int buttonTop = listTop + listHeight + margin / 2;
        Part<TControl>(*this, u"btn" + UnicodeString(prefixes[i]) + u"All")
            .SetBounds(left, buttonTop, buttonWidth, buttonHeight);
        Part<TControl>(*this, u"btn" + UnicodeString(prefixes[i]) + u"None")
            .SetBounds(left + buttonWidth + 4, buttonTop, buttonWidth, buttonHeight);
    }
}

void TdlgExport::btnAllClick(rtl::TObject* Sender) {
    const UnicodeString name = static_cast<TComponent*>(Sender)->Name();
    // Cuts "btn" and "All" off the name: btnFormsAll has 11 characters, so 5 from position 3 give
    // Forms and the list is clbForms. Buttons wired to this handler must follow that naming.
    CheckAll(Part<TCheckListBox>(*this, u"clb" + name.substr(3, name.size() - 6)), true);
}

void TdlgExport::btnNoneClick(rtl::TObject* Sender) {
    const UnicodeString name = static_cast<TComponent*>(Sender)->Name();
    // "None" is one letter longer, hence 7: btnUnitsNone has 12 characters and yields Units.
    CheckAll(Part<TCheckListBox>(*this, u"clb" + name.substr(3, name.size() - 7)), false);
}

// The editor's help topics go through the one handler the main window installs.
void TdlgExport::btnHelpClick(rtl::TObject*) {
    ShowRepositoryHelp(ExportImportHelpTopic);
}

// The file is replaced only by a complete new one (the writers replace it atomically), so
// nothing is deleted first; a file that may not be replaced keeps the dialog open.
void TdlgExport::btnOkClick(rtl::TObject*) {
    // Stored before the questions below, so the choice is kept even when the user declines to
    // overwrite the file.
    EditorOptions.ExpUntranslatable = chbUntranslatable().Checked();
    const UnicodeString name = edFileName().Text();
    if (rtl::FileExists(name)) {
        // No and Cancel do the same here: without a modal result the dialog stays open.
        if (MessageDlg(rtl::Format(SExportFileExists, {name}), mtConfirmation, mbYesNoCancel) !=
            mrYes)
            return;
        if (rtl::IsFileReadOnly(name)) {
            MessageDlg(rtl::Format(SCanNotDeleteFile, {name}), mtError, {mbOK});
            return;
        }
    }
    SetModalResult(mrOk);
}

// Answers false when the export was cancelled. The name lists are handed over as pointers to the
// three local lists, so those must outlive the writer's call.
bool TdlgExport::RunExport() {
    TExportNameLists names;
    rtl::TStringList forms, units, groups;
    CheckedNames(clbForms(), forms);
    CheckedNames(clbUnits(), units);
    CheckedNames(clbExtGroups(), groups);
    names.Forms = &forms;
    names.Units = &units;
    names.Groups = &groups;
    const TExportOptions options = Options();
    const UnicodeString name = edFileName().Text();
    // ExportToXml's answer is turned round, so true from it is treated as cancelled.
    if (FExportTo == ExportToXmlFile)
        return !ExportToXml(name, options, *ActiveProject, names, FLangIndex, CurrentDateTime(),
                            true);
    const TTextExportResult result =
        ExportToText(name, options, ActiveProject->PropertyList(), ActiveProject->ConstantList(),
                     ActiveProject->ExtItemsList(), names, FLangIndex,
                     ActiveProject->GetLocale(FLangIndex), true);
    if (result.LostValues > 0)
        MessageDlg(
            rtl::StringReplaceAll(SExportLostCharacters, u"%d", rtl::IntToStr(result.LostValues)),
            mtWarning, {mbOK});
    return !result.Cancelled;
}

// The writer runs once the modal dialog has closed with OK, so that the progress window's
// Cancel button can be clicked; an error shows its message and brings the dialog back with the
// file name focused.
bool TdlgExport::Execute() {
    for (;;) {
        UpdateControlState();
        const int result = ShowModal();
        // Called by hand after each showing, so the control states are saved on OK and Cancel
        // alike, and before the writer can fail.
        FormCloseQuery(this);
        if (result != mrOk)
            return false;
        try {
            if (!RunExport())
                MessageDlg(SExportTerminated, mtInformation, {mbOK});
            // A cancelled export also ends the loop with true; false means only that the dialog
            // was not confirmed.
            return true;
        } catch (const rtl::Exception& e) {
            Application->HandleException(e);
            FocusControl(edFileName());
        }
    }
}

void TdlgExport::FormShow(rtl::TObject*) {
    // WatchWindow needs an existing window, so the watcher is made on showing and not in
    // FormCreate. The test keeps it to one, however often Execute shows the dialog again.
    if (!FResizing)
        FResizing = WatchWindow(*this, weResize, [this] {
            if (FMoreShown)
                FormResize(this);
        });
}

void TdlgExport::FormCloseQuery(rtl::TObject*) {
    SaveState();
}

void TdlgExport::SaveState() const {
    win::TRegistry registry;
    // If the key cannot be opened or created, only the height is skipped; the control states are
    // still handed on.
    if (registry.OpenKey(DialogKey(), true))
        registry.WriteInteger(u"FullHeight", ClientHeight());
    SaveRememberedProps(*this, RememberedProps, DialogKey());
}

} // namespace lexibench

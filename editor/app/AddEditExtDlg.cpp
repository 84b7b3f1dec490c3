/*
 * Runs a modal dialog that either adds an external item to a group or changes the name and native
 * value of an existing one. AddEditExternalItem makes the dialog, Init picks the mode from whether
 * an item was passed and fills the controls, and OK leads to ApplyAdd or ApplyEdit. Init has to
 * come before the dialog is shown, since the handlers use the project and item it stores. Both
 * paths write straight into the project's objects, mark the native file modified if there is one,
 * and finish by rebuilding the flat and shown lists.
 */
#include "editor/app/AddEditExtDlg.h"

#include <QWidget>
#include <memory>

#include "editor/app/RepDialogs.h"
#include "editor/core/ExchangeCommon.h"
#include "editor/core/ImportDlg.h"
#include "platform/rtl/Format.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/qt/QtScreen.h"

namespace lexibench {

using idiomatix::TLangFile;
using idiomatix::TLocExtGroup;

const vcl::TClassInfo& TfrmAddEditExternal::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TfrmAddEditExternal>(u"TfrmAddEditExternal", &vcl::TForm::StaticClass())
            .Method(u"FormShow", &TfrmAddEditExternal::FormShow)
            .Method(u"btnOKClick", &TfrmAddEditExternal::btnOKClick)
            .Method(u"btnCancelClick", &TfrmAddEditExternal::btnCancelClick)
            .Method(u"EditChange", &TfrmAddEditExternal::EditChange)
            .Method(u"mmValueKeyPress", &TfrmAddEditExternal::mmValueKeyPress);
    return info;
}

TfrmAddEditExternal* TfrmAddEditExternal::Create(vcl::TComponent* Owner) {
    return static_cast<TfrmAddEditExternal*>(StaticClass().CreateComponent(Owner));
}

// Init and the handlers use these fields without checking them, so each name here has to match a
// control on the form.
void TfrmAddEditExternal::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    cbGroup = BindControl<vcl::TComboBox>(*this, u"cbGroup");
    edItem = BindControl<vcl::TEdit>(*this, u"edItem");
    mmValue = BindControl<vcl::TMemo>(*this, u"mmValue");
    btnOK = BindControl<vcl::TButton>(*this, u"btnOK");
    btnCancel = BindControl<vcl::TButton>(*this, u"btnCancel");
}

void TfrmAddEditExternal::Init(TLEProject* AProject, TLocExtItem* AExtItem) {
    FProject = AProject;
    FExtItem = AExtItem;
    FIsEditMode = AExtItem != nullptr;
    rtl::TStringList groups;
    for (int i = 0; i < AProject->ExtGroups().Count(); ++i)
        groups.Add(AProject->ExtGroups().Items(i)->Name());
    cbGroup->Items()->Assign(groups);
    mmValue->Lines()->Clear();
    if (FIsEditMode) {
        SetCaption(SEditExtItemCaption);
        // The old name and value are kept so that ApplyEdit can tell a real change from none.
        FOldItemName = AExtItem->Name();
        FOldNativeValue = AExtItem->MainValue()->Value();
        cbGroup->SetItemIndex(groups.IndexOf(AExtItem->Group()->Name()));
        edItem->SetText(FOldItemName);
        mmValue->Lines()->SetText(FOldNativeValue);
    } else {
        SetCaption(SAddExtItemCaption);
        // A new item starts in the first group; with no groups the index is -1 and the box stays
        // without a choice.
        cbGroup->SetItemIndex(groups.Count() > 0 ? 0 : -1);
        edItem->SetText(UnicodeString());
    }
    // SetEnable and ApplyAdd read the box's text, not its index, so the text is made to match the
    // chosen group.
    if (cbGroup->ItemIndex() >= 0)
        cbGroup->SetText(groups[cbGroup->ItemIndex()]);
    SetEnable();
}

void TfrmAddEditExternal::SetEnable() {
    const bool hasName = !edItem->Text().empty();
    // In edit mode the group is fixed and does not count. When adding, a name with an empty group
    // still leaves OK disabled.
    btnOK->SetEnabled(FIsEditMode ? hasName : hasName && !cbGroup->Text().empty());
    cbGroup->SetEnabled(!FIsEditMode);
}

void TfrmAddEditExternal::FormShow(rtl::TObject*) {
    // The group box is disabled in edit mode, so it gets the focus only when adding to a project
    // with no groups.
    vcl::TWinControl* target = FIsEditMode ? mmValue
                               : cbGroup->Items()->Count() > 0
                                   ? static_cast<vcl::TWinControl*>(edItem)
                                   : cbGroup;
    if (QWidget* widget = vcl::qt::WidgetOf(*target))
        widget->setFocus(Qt::OtherFocusReason);
}

void TfrmAddEditExternal::EditChange(rtl::TObject*) {
    SetEnable();
}

void TfrmAddEditExternal::mmValueKeyPress(rtl::TObject*, char16_t& Key) {
    // A Key of 0 swallows the character, so Enter starts no new line.
    if (Key == u'\r' || Key == u'\n')
        Key = 0;
}

// The native value has no line breaks: text pasted with some is joined.
UnicodeString TfrmAddEditExternal::TypedValue() const {
    // Lines are joined with nothing between them: "ab" and "cd" give "abcd", and an empty memo
    // gives an empty string.
    UnicodeString value;
    for (int i = 0; i < mmValue->Lines()->Count(); ++i)
        value += (*mmValue->Lines())[i];
    return value;
}

namespace {

// Items are kept sorted by name, so a new name means a new item in the same place of the
// group: same ID, the old item's values moved over.
TLocExtItem* RenameExtItem(TLocExtItem& Item, const UnicodeString& NewName) {
    TLocExtGroup& group = *Item.Group();
    auto& items = group.ExtItems();
    // The item leaves the list before its replacement is added, so the group does not hold two
    // items with one ID. The object itself lives on until the unique_ptr frees it on return, after
    // its values are copied. The caller's reference is dead from then on; it must go on with the
    // returned item.
    items.Delete(items.IndexOf(&Item));
    std::unique_ptr<TLocExtItem> old(&Item);
    TLocExtItem* renamed = group.AddItem(old->ID(), NewName, old->ValueType());
    // The shorter of the two value lists sets the limit: with 3 old values and 2 new ones, the
    // third is not copied.
    for (int i = 0; i < old->Values().Count() && i < renamed->Values().Count(); ++i) {
        const idiomatix::TLocValue& from = *old->Values().Items(i);
        idiomatix::TLocValue& to = *renamed->Values().Items(i);
        to.SetValue(from.Value());
        to.SetValueVersion(from.ValueVersion());
        to.SetModified(from.Modified());
        to.SetAttributes(from.Attributes());
        to.SetLangID(from.LangID());
    }
    return renamed;
}

// The flat list and the shown list again: a renamed item's old object is gone, and no list
// may keep it.
void RefreshExtLists(TLEProject& Project) {
    RebuildExtItemsList(Project);
    TLinearExternalList& shown = Project.ShownExtItemsList();
    // The shown list starts as a full copy; the filter then cuts it down, and the sort runs last
    // over what is left.
    shown.Assign(Project.ExtItemsList());
    Project.Filter().ExtItems().FilterList(shown);
    Project.Sorting().ApplyToConstList(shown);
}

bool WarnIfTaken(TLEProject& Project, const UnicodeString& Group, const UnicodeString& Name,
                 const TLocExtItem* Self) {
    const TLocExtItem* found = Project.FindExtItem(Group, Name);
    // Finding the edited item itself is no clash. An add passes null as Self, so whatever item is
    // found blocks it.
    if (!found || found == Self)
        return false;
    vcl::MessageDlg(rtl::Format(SExtItemExists, {Name, Group}), vcl::mtWarning, {vcl::mbOK});
    return true;
}

} // namespace

void TfrmAddEditExternal::ApplyEdit() {
    const UnicodeString name = edItem->Text();
    const UnicodeString value = TypedValue();
    // With nothing changed, the value's version and date and the file's modified flag stay as they
    // are.
    if (name == FOldItemName && value == FOldNativeValue)
        return;
    // The rename must come first: it frees the old item, and main below has to refer to the new
    // one's value.
    if (name != FOldItemName)
        FExtItem = RenameExtItem(*FExtItem, name);
    idiomatix::TLocValue& main = *FExtItem->MainValue();
    main.SetValue(value);
    main.SetModified(CurrentDateTime());
    // Raising the version, say from 3 to 4, leaves translations made for 3 behind it, so they no
    // longer count as current.
    main.SetValueVersion(main.ValueVersion() + 1);
    if (TLangFile* native = FProject->LangFiles().GetNativeItem())
        native->SetModified(true);
    RefreshExtLists(*FProject);
}

bool TfrmAddEditExternal::ApplyAdd() {
    const UnicodeString group = cbGroup->Text();
    const UnicodeString name = edItem->Text();
    // The check runs before anything is created, so a taken name leaves the project untouched.
    if (WarnIfTaken(*FProject, group, name, nullptr))
        return false;
    const UnicodeString value = TypedValue();
    FExtItem = CreateImportedExtItem(*FProject, group, name);
    idiomatix::TLocValue& main = *FExtItem->MainValue();
    main.SetValue(value);
    main.SetModified(CurrentDateTime());
    // Index 0 is the native value set above; the translation columns start out with the same text.
    for (int i = 1; i < FExtItem->Values().Count(); ++i)
        FExtItem->Values().Items(i)->SetValue(value);
    if (TLangFile* native = FProject->LangFiles().GetNativeItem()) {
        native->SetModified(true);
        // The version is only ever raised: 5 becomes 7, while 7 or 8 stays.
        if (native->FormatVersion() < ExtItemFormatVersion)
            native->SetFormatVersion(ExtItemFormatVersion);
    }
    RefreshExtLists(*FProject);
    return true;
}

void TfrmAddEditExternal::btnOKClick(rtl::TObject*) {
    if (FIsEditMode) {
        const UnicodeString name = edItem->Text();
        // An unchanged name skips the lookup. When a new name is taken, the modal result stays
        // unset, so the dialog remains open after the warning.
        FCanClose = name == FOldItemName ||
                    !WarnIfTaken(*FProject, FExtItem->Group()->Name(), name, FExtItem);
        if (FCanClose)
            ApplyEdit();
    } else {
        FCanClose = ApplyAdd();
    }
    if (FCanClose)
        SetModalResult(vcl::mrOk);
}

void TfrmAddEditExternal::btnCancelClick(rtl::TObject*) {
    FCanClose = true;
    SetModalResult(vcl::mrCancel);
}

bool AddEditExternalItem(TLEProject& Project, TLocExtItem* AExtItem) {
    // No owner is given, so the unique_ptr is what frees the dialog once Execute has returned.
    std::unique_ptr<TfrmAddEditExternal> dlg(TfrmAddEditExternal::Create(nullptr));
    dlg->Init(&Project, AExtItem);
    return dlg->Execute();
}

namespace {

// The program makes its windows by class name.
[[maybe_unused]] const bool TfrmAddEditExternalRegistered =
    (vcl::RegisterClass(TfrmAddEditExternal::StaticClass()), true);

} // namespace

} // namespace lexibench

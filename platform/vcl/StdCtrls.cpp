/*
 * Describes the standard controls to the streaming system and holds the behaviour too long for
 * their header. Each StaticClass builds its property table once, on first call, and links it to
 * the parent class's table. Constructors set the tab stop and window colour that the header's
 * default methods report, and route changes of an owned string list to the control's Changed.
 * Beyond that, a button passes its modal result up to its form, a radio button clears its
 * siblings, and check and radio buttons add Checked to the values shared with an action.
 */
#include "platform/vcl/StdCtrls.h"

#include "platform/vcl/Forms.h"

namespace vcl {

// Names stand in the order of the enum values: tlCenter is 1 and comes second. A name added or
// moved here needs the same change in the enum.
const TEnumInfo TextLayoutInfo{u"TTextLayout", {u"tlTop", u"tlCenter", u"tlBottom"}};
const TEnumInfo ScrollStyleInfo{u"TScrollStyle",
                                {u"ssNone", u"ssHorizontal", u"ssVertical", u"ssBoth"}};
const TEnumInfo CheckBoxStateInfo{u"TCheckBoxState", {u"cbUnchecked", u"cbChecked", u"cbGrayed"}};
const TEnumInfo ComboBoxStyleInfo{
    u"TComboBoxStyle",
    {u"csDropDown", u"csSimple", u"csDropDownList", u"csOwnerDrawFixed", u"csOwnerDrawVariable"}};

// Caption is not declared by TLabel itself; it comes from a base class and is published here. The
// defaults given match the initialisers of the label's fields.
const TClassInfo& TLabel::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TLabel>(u"TLabel", &TGraphicControl::StaticClass())
            .Enum(u"Alignment", AlignmentInfo, &TLabel::Alignment, &TLabel::SetAlignment,
                  taLeftJustify)
            .Boolean(u"AutoSize", &TLabel::AutoSize, &TLabel::SetAutoSize, true)
            .String(u"Caption", &TLabel::Caption, &TLabel::SetCaption)
            .Object(u"FocusControl", TWinControl::StaticClass(), &TLabel::FocusControl,
                    &TLabel::SetFocusControl)
            .Enum(u"Layout", TextLayoutInfo, &TLabel::Layout, &TLabel::SetLayout, tlTop)
            .Boolean(u"Transparent", &TLabel::Transparent, &TLabel::SetTransparent, false)
            .Boolean(u"WordWrap", &TLabel::WordWrap, &TLabel::SetWordWrap, false);
    return info;
}

// The label only refers to the control, so it asks to be told when that control is freed;
// Notification then clears the pointer. Passing nullptr simply drops the link.
void TLabel::SetFocusControl(TWinControl* v) {
    focusControl_ = v;
    if (v)
        v->FreeNotification(this);
}

// The comparison matters, because a component can be told of the removal of others than the one it
// points to.
void TLabel::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == focusControl_)
        focusControl_ = nullptr;
}

// Caption is filtered by ActionValueStored because a linked action can supply it; the button's own
// properties have no such source.
const TClassInfo& TButton::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TButton>(u"TButton", &TWinControl::StaticClass())
            .Boolean(u"Cancel", &TButton::Cancel, &TButton::SetCancel, false)
            .String(u"Caption", &TButton::Caption, &TButton::SetCaption)
            .Stored([](TButton& c) { return c.ActionValueStored(avCaption); })
            .Boolean(u"Default", &TButton::Default, &TButton::SetDefault, false)
            .Integer(u"ModalResult", &TButton::ModalResult, &TButton::SetModalResult, 0);
    return info;
}

// Set here and not left to DefaultTabStop alone: a virtual called while the base class is being
// constructed would not reach this class's override.
TButton::TButton(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
}

// The inherited Click comes first and modalResult_ is read afterwards, so a handler that changes
// ModalResult decides what the form gets. A result of 0 leaves the form alone.
void TButton::Click() {
    TWinControl::Click();
    if (modalResult_ == 0)
        return;
    // Looks for the nearest form above the button. For a button in a group box on a form, the
    // group box fails the cast and the form is found on the second step. Without a form above,
    // nothing happens.
    for (TWinControl* p = Parent(); p; p = p->Parent())
        if (auto* form = dynamic_cast<TCustomForm*>(p)) {
            form->SetModalResult(modalResult_);
            return;
        }
}

// PasswordChar is published as a string through the text accessors, so that no character set is
// written as an empty text.
const TClassInfo& TEdit::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TEdit>(u"TEdit", &TWinControl::StaticClass())
            .Integer(u"MaxLength", &TEdit::MaxLength, &TEdit::SetMaxLength, 0)
            .String(u"PasswordChar", &TEdit::PasswordCharText, &TEdit::SetPasswordCharText)
            .Boolean(u"ReadOnly", &TEdit::ReadOnly, &TEdit::SetReadOnly, false)
            .String(u"Text", &TEdit::Text, &TEdit::SetText)
            .String(u"TextHint", &TEdit::TextHint, &TEdit::SetTextHint)
            .Event(u"OnChange", &TEdit::OnChange);
    return info;
}

TEdit::TEdit(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
    SetColor(clWindow);
}

const TClassInfo& TMemo::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TMemo>(u"TMemo", &TWinControl::StaticClass())
            .Object(u"Lines", StringsClass(), &TMemo::Lines, &TMemo::SetLines)
            .Boolean(u"ReadOnly", &TMemo::ReadOnly, &TMemo::SetReadOnly, false)
            .Enum(u"ScrollBars", ScrollStyleInfo, &TMemo::ScrollBars, &TMemo::SetScrollBars, ssNone)
            .Boolean(u"WordWrap", &TMemo::WordWrap, &TMemo::SetWordWrap, true)
            .Event(u"OnChange", &TMemo::OnChange);
    return info;
}

TMemo::TMemo(TComponent* owner) : TWinControl(owner), lines_(std::make_unique<rtl::TStringList>()) {
    // Edits made straight on Lines, without a setter of the memo, are noticed through this
    // handler. Replacing it would cut the memo off from its text. The captured pointer holds
    // because the memo owns the list.
    lines_->OnChange = [this](rtl::TObject*) { Changed(); };
    SetTabStop(true);
    SetColor(clWindow);
}

// Checked and State are two views of one field. A grayed box reads as Checked false, so State is
// the one that can carry cbGrayed.
const TClassInfo& TCheckBox::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TCheckBox>(u"TCheckBox", &TWinControl::StaticClass())
            .Boolean(u"AllowGrayed", &TCheckBox::AllowGrayed, &TCheckBox::SetAllowGrayed, false)
            .String(u"Caption", &TCheckBox::Caption, &TCheckBox::SetCaption)
            .Stored([](TCheckBox& c) { return c.ActionValueStored(avCaption); })
            .Boolean(u"Checked", &TCheckBox::Checked, &TCheckBox::SetChecked, false)
            .Stored([](TCheckBox& c) { return c.ActionValueStored(avChecked); })
            .Enum(u"State", CheckBoxStateInfo, &TCheckBox::State, &TCheckBox::SetState,
                  cbUnchecked);
    return info;
}

TCheckBox::TCheckBox(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
}

// The base class fills in the common values first; Checked is added because only some controls
// have it.
void TCheckBox::GetActionValues(TActionValues& values) const {
    TWinControl::GetActionValues(values);
    values.Checked = Checked();
}

// The base gets the full mask and takes its own bits. With avChecked set, a grayed box ends up
// checked or unchecked, since the action's value is a bool.
void TCheckBox::SetActionValues(const TActionValues& values, uint32_t which) {
    TWinControl::SetActionValues(values, which);
    if (which & avChecked)
        SetChecked(values.Checked);
}

const TClassInfo& TRadioButton::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TRadioButton>(u"TRadioButton", &TWinControl::StaticClass())
            .String(u"Caption", &TRadioButton::Caption, &TRadioButton::SetCaption)
            .Stored([](TRadioButton& c) { return c.ActionValueStored(avCaption); })
            .Boolean(u"Checked", &TRadioButton::Checked, &TRadioButton::SetChecked, false)
            .Stored([](TRadioButton& c) { return c.ActionValueStored(avChecked); });
    return info;
}

TRadioButton::TRadioButton(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
}

// Works as in TCheckBox, with the plain checked_ flag in place of a three-way state.
void TRadioButton::GetActionValues(TActionValues& values) const {
    TWinControl::GetActionValues(values);
    values.Checked = checked_;
}

// Goes through SetChecked, so a button checked by its action also clears its siblings.
void TRadioButton::SetActionValues(const TActionValues& values, uint32_t which) {
    TWinControl::SetActionValues(values, which);
    if (which & avChecked)
        SetChecked(values.Checked);
}

// Unchecking touches just this button and may leave the group with none checked. A button without
// a parent has no siblings to clear.
void TRadioButton::SetChecked(bool v) {
    checked_ = v;
    Changed();
    if (!v || !Parent())
        return;
    // The buttons this one unchecks show it too.
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* other = dynamic_cast<TRadioButton*>(Parent()->Controls(i));
            other && other != this && other->checked_) {
            // The test on checked_ limits the Changed calls to buttons that really change. With A
            // checked, checking C clears A and reports it, while B, already clear, is skipped.
            // Buttons in another container have another parent and are not reached.
            other->checked_ = false;
            other->Changed();
        }
}

// ItemIndex is published ahead of Items; SetItemIndex does not compare the index with the list, so
// it can be set while the list is still empty.
const TClassInfo& TComboBox::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TComboBox>(u"TComboBox", &TWinControl::StaticClass())
            .Integer(u"ItemIndex", &TComboBox::ItemIndex, &TComboBox::SetItemIndex, -1)
            .Object(u"Items", StringsClass(), &TComboBox::Items, &TComboBox::SetItems)
            .Boolean(u"Sorted", &TComboBox::Sorted, &TComboBox::SetSorted, false)
            .Enum(u"Style", ComboBoxStyleInfo, &TComboBox::Style, &TComboBox::SetStyle, csDropDown)
            .String(u"Text", &TComboBox::Text, &TComboBox::SetText)
            .Event(u"OnChange", &TComboBox::OnChange);
    return info;
}

TComboBox::TComboBox(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<rtl::TStringList>()) {
    // The same link as in TMemo: a change made directly on Items reaches the combo box.
    items_->OnChange = [this](rtl::TObject*) { Changed(); };
    SetTabStop(true);
    SetColor(clWindow);
}

const TClassInfo& TListBox::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TListBox>(u"TListBox", &TWinControl::StaticClass())
            .Object(u"Items", StringsClass(), &TListBox::Items, &TListBox::SetItems)
            .Integer(u"ItemIndex", &TListBox::ItemIndex, &TListBox::SetItemIndex, -1)
            .Boolean(u"MultiSelect", &TListBox::MultiSelect, &TListBox::SetMultiSelect, false)
            .Boolean(u"Sorted", &TListBox::Sorted, &TListBox::SetSorted, false);
    return info;
}

// Hands a plain string list to the constructor below, so both ways of making a list box share one
// setup.
TListBox::TListBox(TComponent* owner) : TListBox(owner, std::make_unique<rtl::TStringList>()) {}

// Takes ownership of the list, which must not be null. Its OnChange is overwritten, so a handler
// set on it earlier is lost. The body uses items_, since the parameter is empty after the move.
TListBox::TListBox(TComponent* owner, std::unique_ptr<rtl::TStringList> items)
    : TWinControl(owner), items_(std::move(items)) {
    items_->OnChange = [this](rtl::TObject*) { Changed(); };
    SetTabStop(true);
    SetColor(clWindow);
}

// Adds no properties of its own; it gives group boxes a common class between TCustomControl and
// TGroupBox.
const TClassInfo& TCustomGroupBox::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TCustomGroupBox>(u"TCustomGroupBox", &TCustomControl::StaticClass());
    return info;
}

// Publishes the inherited Caption, which TCustomGroupBox leaves out of its table.
const TClassInfo& TGroupBox::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TGroupBox>(u"TGroupBox", &TCustomGroupBox::StaticClass())
            .String(u"Caption", &TGroupBox::Caption, &TGroupBox::SetCaption);
    return info;
}

} // namespace vcl

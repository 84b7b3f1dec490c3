#include "platform/vcl/Controls.h"

#include <algorithm>

#include "platform/rtl/Classes.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Menus.h"

namespace vcl {

const TEnumInfo AlignInfo{
    u"TAlign", {u"alNone", u"alTop", u"alBottom", u"alLeft", u"alRight", u"alClient", u"alCustom"}};
const TEnumInfo AnchorKindInfo{u"TAnchorKind", {u"akLeft", u"akTop", u"akRight", u"akBottom"}};
const TEnumInfo BiDiModeInfo{
    u"TBiDiMode",
    {u"bdLeftToRight", u"bdRightToLeft", u"bdRightToLeftNoAlign", u"bdRightToLeftReadingOnly"}};
const TEnumInfo AlignmentInfo{u"TAlignment", {u"taLeftJustify", u"taRightJustify", u"taCenter"}};

const TClassInfo& TControl::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TControl>(u"TControl", &TComponent::StaticClass())
            .Integer(u"Left", &TControl::Left, &TControl::SetLeft)
            .Stored([](TControl& c) { return c.BoundsStored(); })
            .Integer(u"Top", &TControl::Top, &TControl::SetTop)
            .Stored([](TControl& c) { return c.BoundsStored(); })
            .Integer(u"Width", &TControl::Width, &TControl::SetWidth)
            .Stored([](TControl& c) { return c.BoundsStored(); })
            .Integer(u"Height", &TControl::Height, &TControl::SetHeight)
            .Stored([](TControl& c) { return c.BoundsStored(); })
            .Object(u"Action", TBasicAction::StaticClass(), &TControl::Action, &TControl::SetAction)
            .Enum(u"Align", AlignInfo, &TControl::Align, &TControl::SetAlign)
            .Stored([](TControl& c) { return c.Align() != c.DefaultAlign(); })
            .Set(u"Anchors", AnchorKindInfo, &TControl::Anchors, &TControl::SetAnchors,
                 TAnchors{akLeft, akTop}.Mask())
            .Enum(u"BiDiMode", BiDiModeInfo, &TControl::BiDiMode, &TControl::SetBiDiMode)
            .Stored([](TControl& c) { return !c.ParentBiDiMode(); })
            .Integer(u"Color", &TControl::Color, &TControl::SetColor)
            .Idents(ColorIdents)
            .Stored([](TControl& c) { return c.Color() != c.DefaultColor(); })
            .Integer(u"Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault)
            .Idents(CursorIdents)
            .Boolean(u"Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
            .Object(u"Font", TFont::StaticClass(), &TControl::Font, &TControl::SetFont)
            .Stored([](TControl& c) { return !c.ParentFont(); })
            .Integer(u"HelpContext", &TControl::HelpContext, &TControl::SetHelpContext, 0)
            .String(u"Hint", &TControl::Hint, &TControl::SetHint)
            .Boolean(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode,
                     true)
            .Boolean(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor, false)
            .Boolean(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont)
            .Stored([](TControl& c) { return c.ParentFont() != c.DefaultParentFont(); })
            .Boolean(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint,
                     true)
            .Object(u"PopupMenu", TPopupMenu::StaticClass(), &TControl::PopupMenu,
                    &TControl::SetPopupMenu)
            .Boolean(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint, false)
            .Boolean(u"Visible", &TControl::Visible, &TControl::SetVisible)
            .Stored([](TControl& c) { return c.Visible() != c.DefaultVisible(); })
            .Event(u"OnClick", &TControl::OnClick)
            .Event(u"OnDblClick", &TControl::OnDblClick);
    return info;
}

TControl::TControl(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>()) {}

TControl::~TControl() {
    SetParent(nullptr);
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_)
        return;
    for (TWinControl* p = parent; p; p = p->Parent())
        if (p == this)
            throw EComponentError(SOwnerLoop);
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = parent;
    if (parent_)
        parent_->controls_.push_back(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
}

void TControl::SetPopupMenu(TPopupMenu* v) {
    popupMenu_ = v;
    if (v)
        v->FreeNotification(this);
}

void TControl::SetAction(TBasicAction* v) {
    action_ = v;
    if (v)
        v->FreeNotification(this);
}

void TControl::Click() {
    if (OnClick)
        OnClick(this);
    else if (action_)
        action_->Execute();
}

TComponent* TControl::GetParentComponent() const {
    return parent_;
}

void TControl::SetParentComponent(TComponent* parent) {
    if (auto* w = dynamic_cast<TWinControl*>(parent))
        SetParent(w);
}

void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == popupMenu_)
        popupMenu_ = nullptr;
    if (component == action_)
        action_ = nullptr;
}

// ---- TWinControl

const TClassInfo& TWinControl::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TWinControl>(u"TWinControl", &TControl::StaticClass())
            .Integer(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1)
            .Boolean(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop)
            .Stored([](TWinControl& c) { return c.TabStop() != c.DefaultTabStop(); })
            .Event(u"OnEnter", &TWinControl::OnEnter)
            .Event(u"OnExit", &TWinControl::OnExit);
    return info;
}

TWinControl::~TWinControl() {
    while (!controls_.empty())
        delete controls_.back(); // leaves this list and its owner
}

TControl* TWinControl::Controls(int index) const {
    if (index < 0 || index >= ControlCount())
        rtl::RaiseListIndexError(index);
    return controls_[size_t(index)];
}

int TWinControl::IndexOfControl(const TControl* control) const {
    auto it = std::find(controls_.begin(), controls_.end(), control);
    return it == controls_.end() ? -1 : int(it - controls_.begin());
}

void TWinControl::InsertControl(TControl* control) {
    if (control)
        control->SetParent(this);
}

void TWinControl::RemoveControl(TControl* control) {
    if (control && control->Parent() == this)
        control->SetParent(nullptr);
}

TControl* TWinControl::FindChildControl(std::u16string_view name) const {
    for (TControl* c : controls_)
        if (!name.empty() && rtl::SameText(c->Name(), name))
            return c;
    return nullptr;
}

void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    for (TControl* c : std::vector<TControl*>(controls_))
        if (c->Owner() == root)
            proc(c);
}

void TWinControl::SetChildOrder(TComponent* child, int order) {
    auto it = std::find(controls_.begin(), controls_.end(), child);
    if (it == controls_.end() || order < 0)
        return;
    TControl* c = *it;
    controls_.erase(it);
    controls_.insert(controls_.begin() + std::min<size_t>(size_t(order), controls_.size()), c);
}

const TClassInfo& TGraphicControl::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TGraphicControl>(u"TGraphicControl", &TControl::StaticClass());
    return info;
}

const TClassInfo& TCustomControl::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TCustomControl>(u"TCustomControl", &TWinControl::StaticClass());
    return info;
}

} // namespace vcl

#include "platform/vcl/Controls.h"

#include <algorithm>
#include <cmath>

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
const TEnumInfo ImeModeInfo{u"TImeMode",
                            {u"imDisable", u"imClose", u"imOpen", u"imDontCare", u"imSAlpha",
                             u"imAlpha", u"imHira", u"imSKata", u"imKata", u"imChinese",
                             u"imSHanguel", u"imHanguel"}};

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

namespace {

TControlWidgetFactory& WidgetFactory() {
    static TControlWidgetFactory factory;
    return factory;
}

} // namespace

void SetControlWidgetFactory(TControlWidgetFactory factory) {
    WidgetFactory() = std::move(factory);
}

bool HasControlWidgetFactory() {
    return bool(WidgetFactory());
}

TControl::TControl(TComponent* owner) : TComponent(owner), font_(std::make_unique<TFont>()) {
    // A control given a font of its own no longer follows its parent's.
    font_->OnChange = [this] {
        parentFont_ = false;
        Changed();
    };
}

TControl::~TControl() {
    // A windowed control's children (and their widgets) are gone by now.
    widget_.reset();
    SetParent(nullptr);
}

void TControl::CreateWidget() {
    if (!widget_ && WidgetFactory())
        widget_ = WidgetFactory()(*this);
}

void TControl::DestroyWidget() {
    widget_.reset();
}

void TControl::Changed() {
    if (widget_)
        widget_->Changed();
}

void TControl::SetParent(TWinControl* parent) {
    if (parent == parent_)
        return;
    for (TWinControl* p = parent; p; p = p->Parent())
        if (p == this)
            throw EComponentError(SOwnerLoop);
    // A widget lives inside its parent's widget, so it is made again under the new parent.
    DestroyWidget();
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        if (parent_->HasWidget())
            CreateWidget();
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed();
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

void TWinControl::CreateWidget() {
    TControl::CreateWidget();
    if (!HasWidget())
        return;
    for (TControl* c : std::vector<TControl*>(controls_))
        c->CreateWidget();
}

void TWinControl::DestroyWidget() {
    for (TControl* c : controls_)
        c->DestroyWidget();
    TControl::DestroyWidget();
}

namespace {

// One axis of an anchored child: its start and length when the client area grows by Delta.
void AnchorAxis(bool startAnchor, bool endAnchor, int delta, int oldClient, int& start,
                int& length) {
    if (startAnchor && endAnchor)
        length += delta;
    else if (endAnchor)
        start += delta;
    else if (!startAnchor && oldClient > 0)
        start = int(std::lround(double(start + length / 2) * (oldClient + delta) / oldClient)) -
                length / 2;
}

} // namespace

void TWinControl::ClientResized(int oldWidth, int oldHeight) {
    int dw = ClientAreaWidth() - oldWidth, dh = ClientAreaHeight() - oldHeight;
    if (dw || dh) {
        for (TControl* c : controls_) {
            if (c->Align() != alNone)
                continue;
            TAnchors a = c->Anchors();
            int left = c->Left(), top = c->Top(), width = c->Width(), height = c->Height();
            AnchorAxis(a.Contains(akLeft), a.Contains(akRight), dw, oldWidth, left, width);
            AnchorAxis(a.Contains(akTop), a.Contains(akBottom), dh, oldHeight, top, height);
            c->SetBounds(left, top, std::max(width, 0), std::max(height, 0));
        }
    }
    Realign();
}

void TWinControl::Realign() {
    if (aligning_)
        return;
    aligning_ = true;
    int inset = AlignInset();
    int left = inset, top = inset;
    int right = ClientAreaWidth() - inset, bottom = ClientAreaHeight() - inset;
    auto place = [&](TAlign align) {
        std::vector<TControl*> group;
        for (TControl* c : controls_)
            if (c->Align() == align && c->Visible())
                group.push_back(c);
        // Within a group the control nearer to its edge comes first.
        std::stable_sort(group.begin(), group.end(), [align](TControl* a, TControl* b) {
            switch (align) {
            case alTop:
                return a->Top() < b->Top();
            case alBottom:
                return a->Top() + a->Height() > b->Top() + b->Height();
            case alLeft:
                return a->Left() < b->Left();
            case alRight:
                return a->Left() + a->Width() > b->Left() + b->Width();
            default:
                return false;
            }
        });
        for (TControl* c : group) {
            int w = std::max(right - left, 0), h = std::max(bottom - top, 0);
            switch (align) {
            case alTop:
                c->SetBounds(left, top, w, c->Height());
                top += c->Height();
                break;
            case alBottom:
                bottom -= c->Height();
                c->SetBounds(left, bottom, w, c->Height());
                break;
            case alLeft:
                c->SetBounds(left, top, c->Width(), h);
                left += c->Width();
                break;
            case alRight:
                right -= c->Width();
                c->SetBounds(right, top, c->Width(), h);
                break;
            case alClient:
                c->SetBounds(left, top, w, h);
                break;
            default:
                break;
            }
        }
    };
    for (TAlign align : {alTop, alBottom, alLeft, alRight, alClient})
        place(align);
    aligning_ = false;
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

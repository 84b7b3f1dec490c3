/*
 * Implements the behaviour shared by visual controls: their published properties, place in the
 * parent/child tree, bounds and layout, links to actions and menus, tab order and key dispatch.
 * Setters store state in the control and call Changed, which reaches a widget only if one exists,
 * so a control also works with no widget at all. Widgets come from one process-wide factory and
 * are made parent first, since a child's widget lives inside its parent's. SetParent keeps a
 * parent's child list, the tab order and the widgets in step. While a form is being read,
 * constraints and tab renumbering are held back so that the streamed values survive.
 */
#include "platform/vcl/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/Classes.h"
#include "platform/rtl/UString.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"

namespace vcl {

// The form stream stores enumeration values by these identifiers and sets by their element names,
// so changing a name here changes what is written and what can be read back.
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

// The text before the first bar: "Save|Saves the file" gives "Save". Without a bar the whole hint
// serves as both the short and the long one.
UnicodeString GetShortHint(const UnicodeString& hint) {
    size_t bar = hint.find(u'|');
    return bar == UnicodeString::npos ? hint : hint.substr(0, bar);
}

// Only the first bar separates, so later ones stay in the text: "a|b|c" gives "b|c".
UnicodeString GetLongHint(const UnicodeString& hint) {
    size_t bar = hint.find(u'|');
    return bar == UnicodeString::npos ? hint : hint.substr(bar + 1);
}

const TClassInfo& TSizeConstraints::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TSizeConstraints>(u"TSizeConstraints", &TPersistent::StaticClass())
            .Integer(u"MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight, 0)
            .Integer(u"MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth, 0)
            .Integer(u"MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight, 0)
            .Integer(u"MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth, 0);
    return info;
}

void TSizeConstraints::Assign(const TPersistent& source) {
    const auto* c = dynamic_cast<const TSizeConstraints*>(&source);
    if (!c) {
        TPersistent::Assign(source);
        return;
    }
    maxHeight_ = c->maxHeight_;
    maxWidth_ = c->maxWidth_;
    minHeight_ = c->minHeight_;
    Set(minWidth_, c->minWidth_);
}

const TClassInfo& TControl::StaticClass() {
    // The table is built once, on the first call, and extends the one of TComponent. A Stored
    // predicate belongs to the property just before it and decides whether that property is
    // written; Font, for example, is left out while the control follows its parent's font.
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
            .Object(u"Constraints", TSizeConstraints::StaticClass(), &TControl::Constraints,
                    &TControl::SetConstraints)
            .Integer(u"Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault)
            .Idents(CursorIdents)
            .Boolean(u"Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
            .Stored([](TControl& c) { return c.ActionValueStored(avEnabled); })
            .Object(u"Font", TFont::StaticClass(), &TControl::Font, &TControl::SetFont)
            .Stored([](TControl& c) { return !c.ParentFont(); })
            .Integer(u"HelpContext", &TControl::HelpContext, &TControl::SetHelpContext, 0)
            .Stored([](TControl& c) { return c.ActionValueStored(avHelpContext); })
            .String(u"Hint", &TControl::Hint, &TControl::SetHint)
            .Stored([](TControl& c) { return c.ActionValueStored(avHint); })
            .Boolean(u"ParentBiDiMode", &TControl::ParentBiDiMode, &TControl::SetParentBiDiMode,
                     true)
            .Boolean(u"ParentColor", &TControl::ParentColor, &TControl::SetParentColor, false)
            .Boolean(u"ParentFont", &TControl::ParentFont, &TControl::SetParentFont)
            .Stored([](TControl& c) { return c.ParentFont() != c.DefaultParentFont(); })
            .Boolean(u"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint,
                     true)
            .Stored([](TControl& c) { return c.HasParentShowHint(); })
            .Object(u"PopupMenu", TPopupMenu::StaticClass(), &TControl::PopupMenu,
                    &TControl::SetPopupMenu)
            .Boolean(u"ShowHint", &TControl::ShowHint, &TControl::SetShowHint, false)
            .Boolean(u"Visible", &TControl::Visible, &TControl::SetVisible)
            .Stored([](TControl& c) {
                // Both conditions must hold: a value equal to the class default is left out
                // whatever the action says.
                return c.Visible() != c.DefaultVisible() && c.ActionValueStored(avVisible);
            })
            .Event(u"OnClick", &TControl::OnClick)
            .Event(u"OnDblClick", &TControl::OnDblClick);
    return info;
}

namespace {

// Being a local static, the factory is constructed on first use, so it can be installed even
// during static initialisation of another source file.
TControlWidgetFactory& WidgetFactory() {
    static TControlWidgetFactory factory;
    return factory;
}

} // namespace

// A new factory affects only widgets made afterwards; existing ones stay. With an empty factory
// CreateWidget does nothing.
void SetControlWidgetFactory(TControlWidgetFactory factory) {
    WidgetFactory() = std::move(factory);
}

bool HasControlWidgetFactory() {
    return bool(WidgetFactory());
}

TControl::TControl(TComponent* owner)
    : TComponent(owner), font_(std::make_unique<TFont>()),
      constraints_(std::make_unique<TSizeConstraints>()) {
    // A control given a font of its own no longer follows its parent's.
    font_->OnChange = [this] {
        parentFont_ = false;
        Changed();
    };
    constraints_->OnChange = [this] {
        // Setting the current bounds again applies the new limits to them. During loading this
        // waits for Loaded, because limits and bounds arrive one property at a time.
        if (!Loading())
            SetBounds(left_, top_, width_, height_);
    };
}

TControl::~TControl() {
    // A windowed control's children (and their widgets) are gone by now.
    widget_.reset();
    // The action holds this control as a client and must drop it before the control is gone.
    if (action_)
        action_->UnRegisterClient(this);
    // Takes the control out of its parent's list. The windowed part of the object is already
    // destroyed here, so the cast in SetParent yields null and the tab order is not touched;
    // ~TWinControl has seen to that.
    SetParent(nullptr);
}

// SetBounds stores sizes unconstrained while Loading() holds, so the bounds that were read go
// through it once more after the base class has finished its part.
void TControl::Loaded() {
    TComponent::Loaded();
    SetBounds(left_, top_, width_, height_);
}

// Climbs while the control defers to its parent; the first one with ParentShowHint off, or the
// topmost one, decides.
bool TControl::ShowsHints() const {
    const TControl* c = this;
    while (c->ParentShowHint() && c->Parent())
        c = c->Parent();
    return c->ShowHint();
}

// Calling this again is harmless: an existing widget is kept.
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
    // Walks from the new parent up to the top, refusing the control itself or one of its
    // descendants as parent. It runs before anything is changed, so a throw leaves the tree as it
    // was.
    for (TWinControl* p = parent; p; p = p->Parent())
        if (p == this)
            throw EComponentError(SOwnerLoop);
    // A widget lives inside its parent's widget, so it is made again under the new parent.
    DestroyWidget();
    if (parent_) {
        auto& list = parent_->controls_;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    TWinControl* old = parent_;
    parent_ = parent;
    auto* self = dynamic_cast<TWinControl*>(this);
    // The control has already left the old parent's list, so only the remaining siblings are
    // renumbered. A parent being destroyed is skipped, as its children are all going away.
    if (self && old && !old->destroying_)
        old->LeaveTabOrder(self);
    if (parent_) {
        parent_->controls_.push_back(this);
        // Entering the tab order would overwrite the TabOrder values being read. The owner is
        // checked too, since it may be loading when the control itself is not.
        bool reading = Loading() || (Owner() && Owner()->ComponentState().Contains(csLoading));
        if (self && !reading)
            parent_->EnterTabOrder(self);
        // If the parent has no widget yet, its own CreateWidget makes this one later.
        if (parent_->HasWidget())
            CreateWidget();
    }
}

void TControl::SetBounds(int left, int top, int width, int height) {
    // While loading, the size is kept exactly as given, because the constraints may not be
    // complete yet.
    if (!Loading()) {
        width = constraints_->ConstrainWidth(width);
        height = constraints_->ConstrainHeight(height);
    }
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    Changed();
}

// The free notification lets Notification clear the pointer when the menu is destroyed first.
void TControl::SetPopupMenu(TPopupMenu* v) {
    popupMenu_ = v;
    if (v)
        v->FreeNotification(this);
}

// Returns false when there is no menu or it does not pop up automatically. The popup component is
// set before Popup so that it is already known while the menu is showing.
bool TControl::ShowPopupMenu(int x, int y) {
    if (!popupMenu_ || !popupMenu_->AutoPopup())
        return false;
    popupMenu_->SetPopupComponent(this);
    popupMenu_->Popup(x, y);
    return true;
}

void TControl::SetAction(TBasicAction* v) {
    // Setting the same action again must not register the control twice.
    if (v == action_)
        return;
    if (action_)
        action_->UnRegisterClient(this);
    action_ = v;
    if (v) {
        v->FreeNotification(this);
        v->RegisterClient(this, Loading());
    }
}

void TControl::GetActionValues(TActionValues& values) const {
    values.Caption = text_;
    values.Enabled = enabled_;
    values.HelpContext = helpContext_;
    values.Hint = hint_;
    values.Visible = visible_;
}

// Which is a bit mask of av flags; values whose bit is clear are ignored. With avCaption | avHint
// only the caption and the hint change, through their ordinary setters.
void TControl::SetActionValues(const TActionValues& values, uint32_t which) {
    if (which & avCaption)
        SetCaption(values.Caption);
    if (which & avEnabled)
        SetEnabled(values.Enabled);
    if (which & avHelpContext)
        SetHelpContext(values.HelpContext);
    if (which & avHint)
        SetHint(values.Hint);
    if (which & avVisible)
        SetVisible(values.Visible);
}

bool TControl::ActionValueStored(uint32_t which) const {
    // The qualifier is needed: the member of the same name would otherwise hide the free function.
    return vcl::ActionValueStored(*this, action_, which);
}

// An OnClick handler takes the place of the action, which runs only when no handler is assigned.
void TControl::Click() {
    if (OnClick)
        OnClick(this);
    else if (action_)
        action_->Execute();
}

void TControl::DblClick() {
    if (OnDblClick)
        OnDblClick(this);
}

TComponent* TControl::GetParentComponent() const {
    return parent_;
}

// A parent that is null or not a windowed control is ignored and leaves the present parent in
// place.
void TControl::SetParentComponent(TComponent* parent) {
    if (auto* w = dynamic_cast<TWinControl*>(parent))
        SetParent(w);
}

// Drops pointers to components that are going away, so that neither ShowPopupMenu nor the
// destructor uses a freed object.
void TControl::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation != opRemove)
        return;
    if (component == popupMenu_)
        popupMenu_ = nullptr;
    if (component == action_) {
        action_->UnRegisterClient(this);
        action_ = nullptr;
    }
}

// ---- TWinControl

const TClassInfo& TWinControl::StaticClass() {
    // A TabOrder of -1 means no place yet and sorts last in TabList; children that have been
    // numbered hold 0 or more.
    static const TClassInfo info =
        TClassBuilder<TWinControl>(u"TWinControl", &TControl::StaticClass())
            .Integer(u"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1)
            .Boolean(u"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop)
            .Stored([](TWinControl& c) { return c.TabStop() != c.DefaultTabStop(); })
            .Event(u"OnEnter", &TWinControl::OnEnter)
            .Event(u"OnExit", &TWinControl::OnExit)
            .Event(u"OnKeyDown", &TWinControl::OnKeyDown)
            .Event(u"OnKeyPress", &TWinControl::OnKeyPress)
            .Event(u"OnKeyUp", &TWinControl::OnKeyUp);
    return info;
}

TWinControl::~TWinControl() {
    // Set before the children go, so that each of them skips renumbering siblings that are about
    // to be deleted as well.
    destroying_ = true;
    // Deletes the children whoever owns them. The loop ends because each destructor removes its
    // control from controls_ through SetParent(nullptr).
    while (!controls_.empty())
        delete controls_.back(); // leaves this list and its owner
    // The control leaves its parent's tab order here, while it is still a windowed control.
    if (Parent() && !Parent()->destroying_)
        Parent()->LeaveTabOrder(this);
}

// ---- Tab order

std::vector<TWinControl*> TWinControl::TabList() const {
    // Direct windowed children by TabOrder, negative values last: orders -1, 1, 0 come out as 0,
    // 1, -1. The sort is stable, so equal values, as a stream may contain, keep their order in
    // controls_.
    std::vector<TWinControl*> list;
    for (TControl* c : controls_)
        if (auto* w = dynamic_cast<TWinControl*>(c))
            list.push_back(w);
    std::stable_sort(list.begin(), list.end(), [](TWinControl* a, TWinControl* b) {
        auto key = [](TWinControl* w) { return w->tabOrder_ < 0 ? INT32_MAX : w->tabOrder_; };
        return key(a) < key(b);
    });
    return list;
}

// Depth first: each child is followed by its own descendants before the next sibling comes.
void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const {
    for (TWinControl* c : TabList()) {
        list.push_back(c);
        c->GetTabOrderList(list);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward,
                                          bool checkTabStop) const {
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    // A control counts only if it and every ancestor below this one are visible and enabled; the
    // state of this control itself is not looked at.
    auto reachable = [this](TWinControl* c) {
        for (const TControl* p = c; p && p != this; p = p->Parent())
            if (!p->Visible() || !p->Enabled())
                return false;
        return true;
    };
    int n = int(list.size());
    int at = int(std::find(list.begin(), list.end(), current) - list.begin());
    // When Current is null or not in the list, the start lies just outside it, so the first step
    // lands on the first control going forward or the last going back.
    if (at == n)
        at = goForward ? -1 : n;
    for (int step = 1; step <= n; ++step) {
        // Wraps at both ends. With three controls, going back from index 0 gives (-1 % 3 + 3) % 3
        // = 2.
        int i = ((goForward ? at + step : at - step) % n + n) % n;
        TWinControl* c = list[size_t(i)];
        // The last step may arrive at Current again; leaving it out makes the result nullptr when
        // no other control qualifies.
        if (c != current && reachable(c) && (!checkTabStop || c->TabStop()))
            return c;
    }
    return nullptr;
}

// Without a parent, or while loading, the number is stored as given. Otherwise the control moves
// among its siblings and all are renumbered from 0: with A, B, C, setting A to 1 gives B, A, C. A
// negative or too large order moves it to the end.
void TWinControl::SetTabOrder(int order) {
    TWinControl* parent = Parent();
    if (!parent || Loading()) {
        tabOrder_ = order;
        Changed();
        return;
    }
    std::vector<TWinControl*> list = parent->TabList();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    size_t at = order < 0 || size_t(order) > list.size() ? list.size() : size_t(order);
    list.insert(list.begin() + std::ptrdiff_t(at), this);
    Renumber(list);
}

// The child is already in controls_ and may carry a number from an earlier parent, so it is taken
// out of its sorted place and put last.
void TWinControl::EnterTabOrder(TWinControl* child) {
    std::vector<TWinControl*> list = TabList();
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
    list.push_back(child);
    Renumber(list);
}

// From SetParent the child has already left controls_, but from ~TWinControl it is still there,
// hence the explicit removal. The child's own number is not changed.
void TWinControl::LeaveTabOrder(TWinControl* child) {
    std::vector<TWinControl*> list = TabList();
    list.erase(std::remove(list.begin(), list.end(), child), list.end());
    Renumber(list);
}

// Only controls whose number really changes are notified.
void TWinControl::Renumber(std::vector<TWinControl*>& list) {
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i]->tabOrder_ != int(i)) {
            list[i]->tabOrder_ = int(i);
            list[i]->Changed();
        }
}

// ---- Keys

namespace {

// Looks only at the topmost control, so a form placed inside another parent is not found; nullptr
// when the topmost one is not a form.
TCustomForm* ParentFormOf(TControl* control) {
    TControl* top = control;
    while (top->Parent())
        top = top->Parent();
    return dynamic_cast<TCustomForm*>(top);
}

} // namespace

// The key is passed by reference, so a handler can replace it, or consume it by setting it to 0.
void TWinControl::KeyDown(uint16_t& key, TShiftState shift) {
    if (OnKeyDown)
        OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char16_t& key) {
    if (OnKeyPress)
        OnKeyPress(this, key);
}

void TWinControl::KeyUp(uint16_t& key, TShiftState shift) {
    if (OnKeyUp)
        OnKeyUp(this, key, shift);
}

// Gives the form the key first when its KeyPreview is on. The test against this stops the
// recursion: the form's own DoKeyDown comes back here, finds itself topmost and goes on to its
// handler.
bool TWinControl::PreviewKeyDown(uint16_t& key, TShiftState shift) {
    TCustomForm* form = ParentFormOf(this);
    return form && form != this && form->KeyPreview() && form->DoKeyDown(key, shift);
}

bool TWinControl::PreviewKeyPress(char16_t& key) {
    TCustomForm* form = ParentFormOf(this);
    return form && form != this && form->KeyPreview() && form->DoKeyPress(key);
}

bool TWinControl::PreviewKeyUp(uint16_t& key, TShiftState shift) {
    TCustomForm* form = ParentFormOf(this);
    return form && form != this && form->KeyPreview() && form->DoKeyUp(key, shift);
}

// Returns true when the key was consumed. If the form's handler sets it to 0, this control's
// KeyDown is not called; if it sets another key, this control receives that one. DoKeyPress and
// DoKeyUp work the same way.
bool TWinControl::DoKeyDown(uint16_t& key, TShiftState shift) {
    if (PreviewKeyDown(key, shift))
        return true;
    KeyDown(key, shift);
    return key == 0;
}

bool TWinControl::DoKeyPress(char16_t& key) {
    if (PreviewKeyPress(key))
        return true;
    KeyPress(key);
    return key == 0;
}

bool TWinControl::DoKeyUp(uint16_t& key, TShiftState shift) {
    if (PreviewKeyUp(key, shift))
        return true;
    KeyUp(key, shift);
    return key == 0;
}

void TWinControl::CreateWidget() {
    TControl::CreateWidget();
    if (!HasWidget())
        return;
    // Loops over a copy, so the list may change while widgets are being made.
    for (TControl* c : std::vector<TControl*>(controls_))
        c->CreateWidget();
}

void TWinControl::DestroyWidget() {
    // Children go first, because their widgets live inside this one.
    for (TControl* c : controls_)
        c->DestroyWidget();
    TControl::DestroyWidget();
}

namespace {

// One axis of an anchored child: its start and length when the client area grows by Delta.
void AnchorAxis(bool startAnchor, bool endAnchor, int delta, int oldClient, int& start,
                int& length) {
    // With both anchors the length takes up the change, with only the end anchor the start moves,
    // with only the start anchor nothing does. With neither, the centre keeps its relative place:
    // start 40, length 20 in a client of 100 growing to 200 has its centre go from 50 to 100, so
    // the start becomes 90. An old client size of 0 is left out to avoid dividing by it.
    if (startAnchor && endAnchor)
        length += delta;
    else if (endAnchor)
        start += delta;
    else if (!startAnchor && oldClient > 0)
        start = int(std::lround(double(start + length / 2) * (oldClient + delta) / oldClient)) -
                length / 2;
}

} // namespace

// The caller passes the client size from before the change; the new one is read from the control.
// Anchors move only alNone children, while Realign places the docked ones afterwards, even when
// the size is unchanged.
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
            // Shrinking can take off more than the child has: width 30 with a change of -50
            // becomes 0, not -20.
            c->SetBounds(left, top, std::max(width, 0), std::max(height, 0));
        }
    }
    Realign();
}

void TWinControl::Realign() {
    // A call that comes back here while children are being placed returns at once.
    if (aligning_)
        return;
    aligning_ = true;
    int inset = AlignInset();
    // These four edges bound the space still free; each docked control takes its strip off one of
    // them.
    int left = inset, top = inset;
    int right = ClientAreaWidth() - inset, bottom = ClientAreaHeight() - inset;
    auto place = [&](TAlign align) {
        // Invisible controls are not collected and so take up no space.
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
                // Reads the height back after SetBounds, since constraints may have changed it, so
                // the next control starts where this one really ends.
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
                // The edge moves in first, because the control's left side is the new edge.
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
    // The order decides who gets the corners: top and bottom span the full width, left and right
    // fill the height between them, alClient gets the rest. In 200 by 100 without inset, a top of
    // height 20 and a left of width 50 leave the client 150 by 80 at (50, 20). Several alClient
    // controls get the same rectangle, and alCustom ones are not placed.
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

// Going through SetParent also takes the control away from its former parent.
void TWinControl::InsertControl(TControl* control) {
    if (control)
        control->SetParent(this);
}

// A control with another parent is left alone. The removed control is not freed.
void TWinControl::RemoveControl(TControl* control) {
    if (control && control->Parent() == this)
        control->SetParent(nullptr);
}

// Searches direct children only. An empty name finds nothing, even if there are unnamed children.
TControl* TWinControl::FindChildControl(std::u16string_view name) const {
    for (TControl* c : controls_)
        if (!name.empty() && rtl::SameText(c->Name(), name))
            return c;
    return nullptr;
}

// Passes on only children owned by Root, so those belonging to another owner are left out. The
// copy lets proc reorder or reparent controls during the loop.
void TWinControl::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    for (TControl* c : std::vector<TControl*>(controls_))
        if (c->Owner() == root)
            proc(c);
}

// Moves the child within controls_, which sets the order of GetChildren and breaks ties in Realign
// and TabList; TabOrder itself is unchanged. With A, B, C, moving A to 1 gives B, A, C, and an
// order past the end puts it last.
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

/*
 * Keeps a menu's item tree consistent and passes its changes on to the screen layer. Each menu has
 * a root item of its own whose menu_ points back to the menu, and GetParentMenu finds the menu by
 * climbing parent_ to that root. An item's parent_ and its parent's items_ change together in
 * Insert and Delete, which the other tree methods go through. Changes end in Changed, which hands
 * the menu to the one hook set by SetMenuChangeHook; a second hook shows popup menus. Linked
 * actions read and write an item's values through GetActionValues and SetActionValues.
 */
#include "platform/vcl/Menus.h"

#include <algorithm>

#include "platform/rtl/Classes.h"
#include "platform/vcl/ActnList.h"

namespace vcl {

// Each Stored filter applies to the property just before it, and is given where an action can
// supply the value. The defaults repeat the field initialisers in the header, such as -1 for
// ImageIndex and true for Visible, so change both together.
const TClassInfo& TMenuItem::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TMenuItem>(u"TMenuItem", &TComponent::StaticClass())
            .Object(u"Action", TBasicAction::StaticClass(), &TMenuItem::Action,
                    &TMenuItem::SetAction)
            .Boolean(u"AutoCheck", &TMenuItem::AutoCheck, &TMenuItem::SetAutoCheck, false)
            .String(u"Caption", &TMenuItem::Caption, &TMenuItem::SetCaption)
            .Stored([](TMenuItem& m) { return m.ActionValueStored(avCaption); })
            .Boolean(u"Checked", &TMenuItem::Checked, &TMenuItem::SetChecked, false)
            .Stored([](TMenuItem& m) { return m.ActionValueStored(avChecked); })
            .Boolean(u"Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled, true)
            .Stored([](TMenuItem& m) { return m.ActionValueStored(avEnabled); })
            .Integer(u"GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex, 0)
            .Integer(u"HelpContext", &TMenuItem::HelpContext, &TMenuItem::SetHelpContext, 0)
            .Stored([](TMenuItem& m) { return m.ActionValueStored(avHelpContext); })
            .String(u"Hint", &TMenuItem::Hint, &TMenuItem::SetHint)
            .Stored([](TMenuItem& m) { return m.ActionValueStored(avHint); })
            .Integer(u"ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex, -1)
            .Stored([](TMenuItem& m) { return m.ActionValueStored(avImageIndex); })
            .Boolean(u"RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem, false)
            .Integer(u"ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut, 0)
            .Stored([](TMenuItem& m) { return m.ActionValueStored(avShortCut); })
            .Boolean(u"Visible", &TMenuItem::Visible, &TMenuItem::SetVisible, true)
            .Stored([](TMenuItem& m) { return m.ActionValueStored(avVisible); })
            .Event(u"OnClick", &TMenuItem::OnClick);
    return info;
}

// The item leaves its action first, so that the action is not left with a pointer to a freed
// client. The sub-items go next, while items_ still exists for them to remove themselves from, and
// last the item leaves its own parent.
TMenuItem::~TMenuItem() {
    if (action_)
        action_->UnRegisterClient(this);
    Clear();
    if (parent_)
        parent_->Remove(this);
}

void TMenuItem::SetChecked(bool v) {
    checked_ = v;
    Changed();
    if (!v || !radioItem_ || !parent_)
        return;
    // Siblings are cleared through the field, not the setter, so this makes no further Changed
    // calls. With radio items A and B in group 1 and C in group 2, checking B clears A and leaves
    // C alone.
    for (TMenuItem* sibling : parent_->items_)
        if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_)
            sibling->checked_ = false;
}

// Setting nullptr just detaches the item: nothing here resets the caption or the other values. The
// csLoading flag tells the new action whether the item is still being read from its form.
void TMenuItem::SetAction(TBasicAction* v) {
    if (v == action_)
        return;
    if (action_)
        action_->UnRegisterClient(this);
    action_ = v;
    if (v) {
        v->FreeNotification(this);
        v->RegisterClient(this, ComponentState().Contains(csLoading));
    }
}

void TMenuItem::GetActionValues(TActionValues& values) const {
    values.Caption = caption_;
    values.Checked = checked_;
    values.Enabled = enabled_;
    values.HelpContext = helpContext_;
    values.Hint = hint_;
    values.ImageIndex = imageIndex_;
    values.ShortCut = shortCut_;
    values.Visible = visible_;
}

// Takes over just the values whose bits are set in which: avCaption | avEnabled leaves the other
// six as they were. Going through the setters keeps their side effects, so a radio item checked by
// its action still unchecks its group.
void TMenuItem::SetActionValues(const TActionValues& values, uint32_t which) {
    if (which & avCaption)
        SetCaption(values.Caption);
    if (which & avChecked)
        SetChecked(values.Checked);
    if (which & avEnabled)
        SetEnabled(values.Enabled);
    if (which & avHelpContext)
        SetHelpContext(values.HelpContext);
    if (which & avHint)
        SetHint(values.Hint);
    if (which & avImageIndex)
        SetImageIndex(values.ImageIndex);
    if (which & avShortCut)
        SetShortCut(values.ShortCut);
    if (which & avVisible)
        SetVisible(values.Visible);
}

bool TMenuItem::ActionValueStored(uint32_t which) const {
    return vcl::ActionValueStored(*this, action_, which);
}

// The toggle comes before the handler, so OnClick already sees the new Checked value.
void TMenuItem::Click() {
    // An item linked to an action leaves toggling to the action's own AutoCheck.
    if (autoCheck_ && !action_)
        SetChecked(!checked_);
    if (OnClick)
        OnClick(this);
    else if (action_)
        action_->Execute();
}

TMenuItem* TMenuItem::Items(int index) const {
    if (index < 0 || index >= Count())
        rtl::RaiseListIndexError(index);
    return items_[size_t(index)];
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : int(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) {
    Insert(Count(), item);
}

// An item already under this parent stays where it is, so a move within one parent needs a Remove
// first, as SetChildOrder does.
void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item->parent_ == this)
        return;
    // Climbs from this item to the root: putting an item under itself or one of its own
    // descendants would close a loop, and GetParentMenu would never end.
    for (TMenuItem* p = this; p; p = p->parent_)
        if (p == item)
            throw EComponentError(SOwnerLoop);
    // Checked before the item leaves its old parent, so a bad index throws with both trees
    // unchanged. Count() itself is allowed and appends.
    if (index < 0 || index > Count())
        rtl::RaiseListIndexError(index);
    if (item->parent_)
        item->parent_->Remove(item);
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
    Changed();
}

// An item that is not in the list, nullptr included, is ignored.
void TMenuItem::Remove(TMenuItem* item) {
    int i = IndexOf(item);
    if (i >= 0)
        Delete(i);
}

void TMenuItem::Delete(int index) {
    if (index < 0 || index >= Count())
        rtl::RaiseListIndexError(index);
    // Cleared so that the item, which lives on, does not try to leave this parent again in its
    // destructor.
    items_[size_t(index)]->parent_ = nullptr;
    items_.erase(items_.begin() + index);
    Changed();
}

// The loop ends because each item's destructor calls Remove on its parent: three items leave the
// list at 2, 1, then 0.
void TMenuItem::Clear() {
    while (!items_.empty())
        delete items_.back(); // leaves this list and its owner
}

namespace {

// A static inside a function is made on first use, so the hook can be set at any point of program
// start.
std::function<void(const TMenu&)>& MenuChangeHook() {
    static std::function<void(const TMenu&)> hook;
    return hook;
}

} // namespace

void SetMenuChangeHook(std::function<void(const TMenu& menu)> hook) {
    MenuChangeHook() = std::move(hook);
}

void TMenuItem::Changed() const {
    if (!MenuChangeHook())
        return;
    if (const TMenu* menu = GetParentMenu())
        MenuChangeHook()(*menu);
}

TMenu* TMenuItem::GetParentMenu() const {
    const TMenuItem* root = this;
    while (root->parent_)
        root = root->parent_;
    return root->menu_;
}

// A top-level item answers with the menu, not with the root item that really holds it, since the
// root is not streamed. SetParentComponent makes the same translation the other way.
TComponent* TMenuItem::GetParentComponent() const {
    if (parent_ && parent_->menu_)
        return parent_->menu_;
    return parent_;
}

void TMenuItem::SetParentComponent(TComponent* parent) {
    if (auto* item = dynamic_cast<TMenuItem*>(parent))
        item->Add(this);
    else if (auto* menu = dynamic_cast<TMenu*>(parent))
        menu->Items()->Add(this);
}

// Walks a copy, so proc may move items in or out of the list without upsetting the loop. Items
// owned by something other than root are skipped.
void TMenuItem::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    for (TMenuItem* item : std::vector<TMenuItem*>(items_))
        if (item->Owner() == root)
            proc(item);
}

void TMenuItem::SetChildOrder(TComponent* child, int order) {
    auto* item = dynamic_cast<TMenuItem*>(child);
    if (!item || item->parent_ != this || order < 0)
        return;
    Remove(item);
    // Count() is taken after the removal, so the limit is the new end. For A, B, C, moving A to 2
    // gives B, C, A, and so does moving it to 9.
    Insert(std::min(order, Count()), item);
}

void TMenuItem::Notification(TComponent* component, TOperation operation) {
    TComponent::Notification(component, operation);
    if (operation == opRemove && component == action_) {
        action_->UnRegisterClient(this);
        action_ = nullptr;
    }
}

// ---- Menus

const TClassInfo& TMenu::StaticClass() {
    static const TClassInfo info = TClassBuilder<TMenu>(u"TMenu", &TComponent::StaticClass());
    return info;
}

// The root item has no owner component; the unique_ptr alone frees it. Its menu_ link is what
// GetParentMenu and GetParentComponent rely on.
TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(std::make_unique<TMenuItem>(nullptr)) {
    items_->menu_ = this;
}

// Freeing the root frees the items still in the tree, and each removal calls Changed, so the
// change hook can run during this.
TMenu::~TMenu() {
    items_.reset();
}

void TMenu::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    items_->GetChildren(proc, root);
}

void TMenu::SetChildOrder(TComponent* child, int order) {
    items_->SetChildOrder(child, order);
}

const TClassInfo& TMainMenu::StaticClass() {
    static const TClassInfo info = TClassBuilder<TMainMenu>(u"TMainMenu", &TMenu::StaticClass());
    return info;
}

const TClassInfo& TPopupMenu::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TPopupMenu>(u"TPopupMenu", &TMenu::StaticClass())
            .Boolean(u"AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup, true)
            .Event(u"OnPopup", &TPopupMenu::OnPopup);
    return info;
}

namespace {

std::function<void(TPopupMenu&, int, int)>& PopupMenuHook() {
    static std::function<void(TPopupMenu&, int, int)> hook;
    return hook;
}

} // namespace

void SetPopupMenuHook(std::function<void(TPopupMenu& menu, int x, int y)> hook) {
    PopupMenuHook() = std::move(hook);
}

// The position is stored before OnPopup runs, so the handler can read PopupX and PopupY. The free
// notification lets Notification drop popupComponent_ if that component is destroyed later.
void TPopupMenu::Popup(int x, int y) {
    popupX_ = x;
    popupY_ = y;
    if (popupComponent_)
        popupComponent_->FreeNotification(this);
    if (OnPopup)
        OnPopup(this);
    if (PopupMenuHook())
        PopupMenuHook()(*this, x, y);
}

void TPopupMenu::Notification(TComponent* component, TOperation operation) {
    TMenu::Notification(component, operation);
    if (operation == opRemove && component == popupComponent_)
        popupComponent_ = nullptr;
}

} // namespace vcl

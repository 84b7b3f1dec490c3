/*
 * Keeps actions, the clients that show their values and the lists that hold them in step. A setter
 * of TCustomAction stores a new value and calls Changed, which passes it to the clients still
 * showing the old one; a client that shows something else has its own value and keeps it. Actions,
 * clients and lists refer to each other by plain pointers without owning, so the destructors of
 * actions and lists undo the links. SetActionList changes both sides of the link between action
 * and list together.
 */
#include "platform/vcl/ActnList.h"

#include <algorithm>

#include "platform/rtl/Classes.h"

namespace vcl {

const TClassInfo& TBasicAction::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TBasicAction>(u"TBasicAction", &TComponent::StaticClass());
    return info;
}

uint32_t DifferingValues(const TActionValues& a, const TActionValues& b) {
    uint32_t bits = 0;
    auto differ = [&](bool d, uint32_t bit) {
        if (d)
            bits |= bit;
    };
    differ(a.Caption != b.Caption, avCaption);
    differ(a.Checked != b.Checked, avChecked);
    differ(a.Enabled != b.Enabled, avEnabled);
    differ(a.HelpContext != b.HelpContext, avHelpContext);
    differ(a.Hint != b.Hint, avHint);
    differ(a.ImageIndex != b.ImageIndex, avImageIndex);
    differ(a.ShortCut != b.ShortCut, avShortCut);
    differ(a.Visible != b.Visible, avVisible);
    return bits;
}

bool ActionValueStored(const TActionClient& client, const TBasicAction* action, uint32_t which) {
    if (!action)
        return true;
    TActionValues linked = action->Values();
    // Starts from the action's values, so what the client does not fill in compares equal and
    // counts as not stored.
    TActionValues shown = linked;
    client.GetActionValues(shown);
    return (DifferingValues(shown, linked) & which) != 0;
}

TBasicAction::~TBasicAction() {
    // Walks a copy because ActionFreed may lead back to UnRegisterClient, which erases from
    // clients_. The derived parts are already gone here, so Values() would give the defaults.
    for (TActionClient* client : std::vector<TActionClient*>(clients_))
        client->ActionFreed();
    clients_.clear();
}

bool TBasicAction::Execute() {
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
}

bool TBasicAction::Update() {
    if (!OnUpdate)
        return false;
    OnUpdate(this);
    return true;
}

void TBasicAction::RegisterClient(TActionClient* client, bool loading) {
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end())
        clients_.push_back(client);
    TActionValues values = Values();
    uint32_t which = avAll;
    if (loading) {
        // A value the stream gave the client wins over the action's.
        TActionValues shown;
        client->GetActionValues(shown);
        // A streamed caption differs from the empty default, so bit 1 goes and 254 remains. A
        // streamed value equal to its default cannot be told from an absent one, so the action's
        // replaces it.
        which &= ~DifferingValues(shown, TActionValues());
    }
    client->SetActionValues(values, which);
}

void TBasicAction::UnRegisterClient(TActionClient* client) {
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
}

// Must run after the new value is stored, since it reads Values(). On a change from A to B, a
// client showing A gets B and one showing X stays at X.
void TBasicAction::Changed(const TActionValues& old) {
    const TActionValues now = Values();
    const uint32_t changed = DifferingValues(old, now);
    if (!changed)
        return;
    for (TActionClient* client : std::vector<TActionClient*>(clients_)) {
        TActionValues shown = old;
        client->GetActionValues(shown);
        if (uint32_t linked = changed & ~DifferingValues(shown, old))
            client->SetActionValues(now, linked);
    }
}

const TClassInfo& TContainedAction::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TContainedAction>(u"TContainedAction", &TBasicAction::StaticClass())
            .String(u"Category", &TContainedAction::Category, &TContainedAction::SetCategory);
    return info;
}

TContainedAction::~TContainedAction() {
    SetActionList(nullptr);
}

void TContainedAction::SetActionList(TActionList* list) {
    if (list == actionList_)
        return;
    if (actionList_) {
        auto& v = actionList_->actions_;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
    }
    actionList_ = list;
    if (list)
        list->actions_.push_back(this);
}

int TContainedAction::Index() const {
    if (!actionList_)
        return -1;
    auto& v = actionList_->actions_;
    return int(std::find(v.begin(), v.end(), this) - v.begin());
}

TComponent* TContainedAction::GetParentComponent() const {
    return actionList_;
}

void TContainedAction::SetParentComponent(TComponent* parent) {
    if (auto* list = dynamic_cast<TActionList*>(parent))
        SetActionList(list);
}

const TClassInfo& TCustomAction::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TCustomAction>(u"TCustomAction", &TContainedAction::StaticClass());
    return info;
}

// Clients hear of this check before the others are cleared, so two actions of a group can briefly
// be checked. The nested calls pass false and return at the !v test, which ends the recursion.
void TCustomAction::SetChecked(bool v) {
    if (v == Checked())
        return;
    Change(&TActionValues::Checked, v);
    if (!v || groupIndex_ <= 0 || !ActionList())
        return;
    for (int i = 0; i < ActionList()->ActionCount(); ++i)
        if (auto* other = dynamic_cast<TCustomAction*>(ActionList()->Actions(i));
            other && other != this && other->groupIndex_ == groupIndex_)
            other->SetChecked(false);
}

void TCustomAction::SetGroupIndex(int v) {
    groupIndex_ = v;
    if (Checked() && v > 0) {
        // The group keeps one checked action: this one.
        SetChecked(false);
        // Off and on again, because SetChecked(true) on a checked action returns before the loop
        // that clears the others. Clients see both changes.
        SetChecked(true);
    }
}

bool TCustomAction::Execute() {
    // Comes first so that OnUpdate can set Enabled before it is tested.
    Update();
    if (!Enabled())
        return false;
    // Toggled before OnExecute, so the handler sees the new state. With group 0 each run toggles;
    // in a group an unchecked action becomes checked and a checked one stays so.
    if (autoCheck_ && (!Checked() || groupIndex_ == 0))
        SetChecked(!Checked());
    return TBasicAction::Execute();
}

// The defaults repeat the initial values of TActionValues and of TCustomAction's own fields, so
// the two must be changed together.
const TClassInfo& TAction::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TAction>(u"TAction", &TCustomAction::StaticClass())
            .Boolean(u"AutoCheck", &TAction::AutoCheck, &TAction::SetAutoCheck, false)
            .String(u"Caption", &TAction::Caption, &TAction::SetCaption)
            .Boolean(u"Checked", &TAction::Checked, &TAction::SetChecked, false)
            .Boolean(u"Enabled", &TAction::Enabled, &TAction::SetEnabled, true)
            .Integer(u"GroupIndex", &TAction::GroupIndex, &TAction::SetGroupIndex, 0)
            .Integer(u"HelpContext", &TAction::HelpContext, &TAction::SetHelpContext, 0)
            .String(u"Hint", &TAction::Hint, &TAction::SetHint)
            .Integer(u"ImageIndex", &TAction::ImageIndex, &TAction::SetImageIndex, -1)
            .Integer(u"ShortCut", &TAction::ShortCut, &TAction::SetShortCut, 0)
            .Boolean(u"Visible", &TAction::Visible, &TAction::SetVisible, true)
            .Event(u"OnExecute", &TAction::OnExecute)
            .Event(u"OnUpdate", &TAction::OnUpdate);
    return info;
}

const TClassInfo& TActionList::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TActionList>(u"TActionList", &TComponent::StaticClass());
    return info;
}

TActionList::~TActionList() {
    // SetActionList(nullptr) erases from actions_, hence the copy. The actions themselves live on
    // without a list.
    for (TContainedAction* a : std::vector<TContainedAction*>(actions_))
        a->SetActionList(nullptr);
}

TContainedAction* TActionList::Actions(int index) const {
    if (index < 0 || index >= ActionCount())
        rtl::RaiseListIndexError(index);
    return actions_[size_t(index)];
}

void TActionList::GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) {
    for (TContainedAction* a : std::vector<TContainedAction*>(actions_))
        if (a->Owner() == root)
            proc(a);
}

void TActionList::SetChildOrder(TComponent* child, int order) {
    auto it = std::find(actions_.begin(), actions_.end(), child);
    if (it == actions_.end() || order < 0)
        return;
    TContainedAction* a = *it;
    actions_.erase(it);
    // The position counts after the removal: moving A to 2 in A, B, C gives B, C, A. A larger
    // order is clipped to the end.
    actions_.insert(actions_.begin() + std::min<size_t>(size_t(order), actions_.size()), a);
}

} // namespace vcl

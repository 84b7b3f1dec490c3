#include "platform/vcl/ActnList.h"

#include <algorithm>

#include "platform/rtl/Classes.h"

namespace vcl {

const TClassInfo& TBasicAction::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TBasicAction>(u"TBasicAction", &TComponent::StaticClass());
    return info;
}

bool TBasicAction::Execute() {
    if (!OnExecute)
        return false;
    OnExecute(this);
    return true;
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

bool TCustomAction::Execute() {
    return enabled_ && TBasicAction::Execute();
}

const TClassInfo& TAction::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TAction>(u"TAction", &TCustomAction::StaticClass())
            .String(u"Caption", &TAction::Caption, &TAction::SetCaption)
            .Boolean(u"Checked", &TAction::Checked, &TAction::SetChecked, false)
            .Boolean(u"Enabled", &TAction::Enabled, &TAction::SetEnabled, true)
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
    actions_.insert(actions_.begin() + std::min<size_t>(size_t(order), actions_.size()), a);
}

} // namespace vcl

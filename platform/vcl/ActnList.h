#pragma once
// Actions: commands that controls and menu items carry out, kept in an action list. Each
// action is owned by the form and listed by its action list.
#include <vector>

#include "platform/vcl/Component.h"

namespace vcl {

class TActionList;

class TBasicAction : public TComponent {
    VCL_DECLARE_CLASS(TBasicAction)
  public:
    explicit TBasicAction(TComponent* owner) : TComponent(owner) {}
    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;
    // Runs OnExecute; false when the action has no handler.
    virtual bool Execute();
};

class TContainedAction : public TBasicAction {
    VCL_DECLARE_CLASS(TContainedAction)
  public:
    explicit TContainedAction(TComponent* owner) : TBasicAction(owner) {}
    ~TContainedAction() override;
    TActionList* ActionList() const { return actionList_; }
    void SetActionList(TActionList* list);
    const UnicodeString& Category() const { return category_; }
    void SetCategory(const UnicodeString& v) { category_ = v; }
    int Index() const;

    bool HasParent() const override { return actionList_ != nullptr; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;

  private:
    TActionList* actionList_ = nullptr;
    UnicodeString category_;
};

class TCustomAction : public TContainedAction {
    VCL_DECLARE_CLASS(TCustomAction)
  public:
    explicit TCustomAction(TComponent* owner) : TContainedAction(owner) {}
    const UnicodeString& Caption() const { return caption_; }
    void SetCaption(const UnicodeString& v) { caption_ = v; }
    bool Checked() const { return checked_; }
    void SetChecked(bool v) { checked_ = v; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    const UnicodeString& Hint() const { return hint_; }
    void SetHint(const UnicodeString& v) { hint_ = v; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    uint16_t ShortCut() const { return shortCut_; }
    void SetShortCut(uint16_t v) { shortCut_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool Execute() override;

  private:
    UnicodeString caption_;
    bool checked_ = false;
    bool enabled_ = true;
    UnicodeString hint_;
    int imageIndex_ = -1;
    uint16_t shortCut_ = 0;
    bool visible_ = true;
};

class TAction : public TCustomAction {
    VCL_DECLARE_CLASS(TAction)
  public:
    explicit TAction(TComponent* owner) : TCustomAction(owner) {}
};

class TActionList : public TComponent {
    VCL_DECLARE_CLASS(TActionList)
  public:
    explicit TActionList(TComponent* owner) : TComponent(owner) {}
    ~TActionList() override;
    int ActionCount() const { return int(actions_.size()); }
    TContainedAction* Actions(int index) const; // EListError out of range

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    TComponent* GetChildOwner() override { return nullptr; }
    void SetChildOrder(TComponent* child, int order) override;

  private:
    friend class TContainedAction;
    std::vector<TContainedAction*> actions_;
};

} // namespace vcl

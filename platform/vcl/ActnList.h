#pragma once
// Actions: commands that controls and menu items carry out, kept in an action list. Each
// action is owned by the form and listed by its action list. The controls and menu items
// linked to an action are its clients: they take its values when linked, and each later
// change of a value reaches the clients that still show the old one.
#include <cstdint>
#include <vector>

#include "platform/vcl/Component.h"

namespace vcl {

class TActionList;
class TBasicAction;

// The values an action gives its clients, and bits naming them.
inline constexpr uint32_t avCaption = 1;
inline constexpr uint32_t avChecked = 2;
inline constexpr uint32_t avEnabled = 4;
inline constexpr uint32_t avHelpContext = 8;
inline constexpr uint32_t avHint = 16;
inline constexpr uint32_t avImageIndex = 32;
inline constexpr uint32_t avShortCut = 64;
inline constexpr uint32_t avVisible = 128;
inline constexpr uint32_t avAll = 255;

struct TActionValues {
    UnicodeString Caption;
    bool Checked = false;
    bool Enabled = true;
    int HelpContext = 0;
    UnicodeString Hint;
    int ImageIndex = -1;
    uint16_t ShortCut = 0;
    bool Visible = true;
};
// The bits of the values in which A and B differ.
uint32_t DifferingValues(const TActionValues& a, const TActionValues& b);

// A control or menu item that an action can be linked to.
class TActionClient {
  public:
    virtual ~TActionClient() = default;
    // Fills in the values the client has; the others stay as Values holds them.
    virtual void GetActionValues(TActionValues& values) const = 0;
    // Takes the values named by Which (bits of av...) that the client has.
    virtual void SetActionValues(const TActionValues& values, uint32_t which) = 0;
    // The action goes: the client forgets it.
    virtual void ActionFreed() = 0;
};

class TBasicAction;
// Whether a client linked to Action stores the values named by Which: without an action
// always, else only those it shows differently from the action.
bool ActionValueStored(const TActionClient& client, const TBasicAction* action, uint32_t which);

class TBasicAction : public TComponent {
    VCL_DECLARE_CLASS(TBasicAction)
  public:
    explicit TBasicAction(TComponent* owner) : TComponent(owner) {}
    ~TBasicAction() override;
    TNotifyEvent OnExecute;
    TNotifyEvent OnUpdate;
    // Runs OnExecute; false when the action has no handler.
    virtual bool Execute();
    // Runs OnUpdate; false when the action has no handler.
    virtual bool Update();

    // The values the action gives its clients (a basic action gives the defaults).
    virtual TActionValues Values() const { return {}; }
    // Links Client: it takes every value, or while Loading only those it has at their defaults.
    void RegisterClient(TActionClient* client, bool loading);
    void UnRegisterClient(TActionClient* client);
    int ClientCount() const { return int(clients_.size()); }

  protected:
    // Tells the clients that still show a value of Old that it changed.
    void Changed(const TActionValues& old);

  private:
    std::vector<TActionClient*> clients_;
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
    // Executing toggles Checked (a checked action of a group stays checked).
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    const UnicodeString& Caption() const { return values_.Caption; }
    void SetCaption(const UnicodeString& v) { Change(&TActionValues::Caption, v); }
    bool Checked() const { return values_.Checked; }
    // Checking an action of a group (GroupIndex > 0) unchecks the others of its action list.
    void SetChecked(bool v);
    bool Enabled() const { return values_.Enabled; }
    void SetEnabled(bool v) { Change(&TActionValues::Enabled, v); }
    int GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(int v);
    int HelpContext() const { return values_.HelpContext; }
    void SetHelpContext(int v) { Change(&TActionValues::HelpContext, v); }
    const UnicodeString& Hint() const { return values_.Hint; }
    void SetHint(const UnicodeString& v) { Change(&TActionValues::Hint, v); }
    int ImageIndex() const { return values_.ImageIndex; }
    void SetImageIndex(int v) { Change(&TActionValues::ImageIndex, v); }
    uint16_t ShortCut() const { return values_.ShortCut; }
    void SetShortCut(uint16_t v) { Change(&TActionValues::ShortCut, v); }
    bool Visible() const { return values_.Visible; }
    void SetVisible(bool v) { Change(&TActionValues::Visible, v); }
    // Updates, then (when enabled) toggles an auto-check action and runs OnExecute.
    bool Execute() override;
    TActionValues Values() const override { return values_; }

  private:
    template <class T> void Change(T TActionValues::*field, const T& v) {
        if (values_.*field == v)
            return;
        TActionValues old = values_;
        values_.*field = v;
        Changed(old);
    }
    TActionValues values_;
    bool autoCheck_ = false;
    int groupIndex_ = 0;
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

#pragma once
// Menus: a main or popup menu holds a tree of menu items. Each item is owned by the form (its
// Owner) and held by its parent item; an item frees the sub-items still in it when it goes.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/vcl/ActnList.h"
#include "platform/vcl/Component.h"

namespace vcl {

class TMenu;

using TShortCut = uint16_t;

class TMenuItem : public TComponent, public TActionClient {
    VCL_DECLARE_CLASS(TMenuItem)
  public:
    explicit TMenuItem(TComponent* owner) : TComponent(owner) {}
    ~TMenuItem() override;

    // Choosing the item toggles Checked.
    bool AutoCheck() const { return autoCheck_; }
    void SetAutoCheck(bool v) { autoCheck_ = v; }
    const UnicodeString& Caption() const { return caption_; }
    void SetCaption(const UnicodeString& v) {
        caption_ = v;
        Changed();
    }
    bool Checked() const { return checked_; }
    // Checking a radio item unchecks the other radio items of its group under the same parent.
    void SetChecked(bool v);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) {
        enabled_ = v;
        Changed();
    }
    uint8_t GroupIndex() const { return groupIndex_; }
    void SetGroupIndex(uint8_t v) {
        groupIndex_ = v;
        Changed();
    }
    const UnicodeString& Hint() const { return hint_; }
    void SetHint(const UnicodeString& v) {
        hint_ = v;
        Changed();
    }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int v) { helpContext_ = v; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    bool RadioItem() const { return radioItem_; }
    void SetRadioItem(bool v) {
        radioItem_ = v;
        Changed();
    }
    TShortCut ShortCut() const { return shortCut_; }
    void SetShortCut(TShortCut v) {
        shortCut_ = v;
        Changed();
    }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) {
        visible_ = v;
        Changed();
    }
    TBasicAction* Action() const { return action_; }
    // The item takes the action's values as a control does (TControl::SetAction).
    void SetAction(TBasicAction* v);
    void GetActionValues(TActionValues& values) const override;
    void SetActionValues(const TActionValues& values, uint32_t which) override;
    void ActionFreed() override { action_ = nullptr; }
    // Whether a property the action sets is streamed: not while it shows the action's value.
    bool ActionValueStored(uint32_t which) const;

    TNotifyEvent OnClick;
    // What choosing the item does: an auto-check item toggles, then its OnClick handler runs,
    // else its action.
    virtual void Click();

    // The sub-items.
    int Count() const { return int(items_.size()); }
    TMenuItem* Items(int index) const; // EListError out of range
    int IndexOf(const TMenuItem* item) const;
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);
    // Removes the sub-item at Index without freeing it.
    void Delete(int index);
    void Clear(); // frees every sub-item
    TMenuItem* Parent() const { return parent_; }
    int MenuIndex() const { return parent_ ? parent_->IndexOf(this) : -1; }
    // The menu the item tree belongs to; nullptr for a loose item.
    TMenu* GetParentMenu() const;
    // Tells the screen that the item's menu changed.
    void Changed() const;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    TComponent* GetChildOwner() override { return nullptr; }
    void SetChildOrder(TComponent* child, int order) override;

  protected:
    void Notification(TComponent* component, TOperation operation) override;

  private:
    friend class TMenu;
    UnicodeString caption_;
    bool checked_ = false;
    bool enabled_ = true;
    bool autoCheck_ = false;
    uint8_t groupIndex_ = 0;
    int helpContext_ = 0;
    UnicodeString hint_;
    int imageIndex_ = -1;
    bool radioItem_ = false;
    TShortCut shortCut_ = 0;
    bool visible_ = true;
    TBasicAction* action_ = nullptr;
    TMenuItem* parent_ = nullptr;
    TMenu* menu_ = nullptr; // set on the root item of a menu
    std::vector<TMenuItem*> items_;
};

class TMenu : public TComponent {
    VCL_DECLARE_CLASS(TMenu)
  public:
    explicit TMenu(TComponent* owner);
    ~TMenu() override;
    // The root item, which is not streamed itself: its sub-items are the menu's children.
    TMenuItem* Items() const { return items_.get(); }

    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    TComponent* GetChildOwner() override { return nullptr; }
    void SetChildOrder(TComponent* child, int order) override;

  private:
    std::unique_ptr<TMenuItem> items_;
};

// Told about every change of a menu's items (the screen layer shows menus).
void SetMenuChangeHook(std::function<void(const TMenu& menu)> hook);

class TMainMenu : public TMenu {
    VCL_DECLARE_CLASS(TMainMenu)
  public:
    explicit TMainMenu(TComponent* owner) : TMenu(owner) {}
};

class TPopupMenu : public TMenu {
    VCL_DECLARE_CLASS(TPopupMenu)
  public:
    explicit TPopupMenu(TComponent* owner) : TMenu(owner) {}
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    // The component the menu was last shown for (the control right-clicked), and where.
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* v) { popupComponent_ = v; }
    int PopupX() const { return popupX_; }
    int PopupY() const { return popupY_; }
    TNotifyEvent OnPopup;
    // Shows the menu at the screen position X, Y: OnPopup first (it may change the items),
    // then the screen layer's menu, which runs the chosen item; headless only OnPopup runs.
    virtual void Popup(int x, int y);

  protected:
    void Notification(TComponent* component, TOperation operation) override;

  private:
    bool autoPopup_ = true;
    TComponent* popupComponent_ = nullptr;
    int popupX_ = 0, popupY_ = 0;
};

// Shows popup menus on the screen (installed by the screen layer).
void SetPopupMenuHook(std::function<void(TPopupMenu& menu, int x, int y)> hook);

} // namespace vcl

#pragma once
// A list box whose items carry a check box each: its state (unchecked, checked, grayed) and
// whether the item can be checked at all. The states travel with their items when items are
// inserted, deleted, moved or sorted.
#include <memory>

#include "platform/vcl/StdCtrls.h"

namespace vcl {

class TCheckListBox : public TListBox {
    VCL_DECLARE_CLASS(TCheckListBox)
  public:
    explicit TCheckListBox(TComponent* owner);
    ~TCheckListBox() override;

    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) {
        allowGrayed_ = v;
        Changed();
    }
    // The item accessors raise EListError for an index outside the items.
    bool Checked(int index) const { return State(index) == cbChecked; }
    void SetChecked(int index, bool v) { SetState(index, v ? cbChecked : cbUnchecked); }
    TCheckBoxState State(int index) const;
    void SetState(int index, TCheckBoxState v);
    bool ItemEnabled(int index) const;
    void SetItemEnabled(int index, bool v);
    // Checks or unchecks every item (grayed ones too when asked; disabled ones when asked).
    void CheckAll(TCheckBoxState state, bool allowGrayed = true, bool allowDisabled = true);

    // The user's click on the check box of item Index: an enabled item goes unchecked ->
    // checked (-> grayed when allowed) -> unchecked, then OnClickCheck runs.
    void ToggleClicked(int index);
    TNotifyEvent OnClickCheck;

  private:
    class TItems;
    TItems& CheckItems() const;
    bool allowGrayed_ = false;
};

} // namespace vcl

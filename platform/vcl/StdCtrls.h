/*
 * Declares the standard controls as holders of state: each keeps its settings in private fields,
 * and the setters store a value and, where they call Changed, report it. These setters do not
 * compare with the old value, so setting the same value reports again. Memo, combo box and list
 * box each own a string list, whose own change event leads to the same Changed. The defaults exist
 * in up to three places, the field initialiser, the constructor and the StaticClass table in
 * StdCtrls.cpp, and have to agree.
 */
#pragma once
// The standard controls: labels, buttons, edits, memos, check and radio buttons, combo and list
// boxes, group boxes.
#include <cstdint>
#include <memory>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Controls.h"

namespace vcl {

// The values run from 0 without gaps because each enum is paired with a list of names in
// StdCtrls.cpp, given in the same order. New values go at the end of both.
enum TTextLayout : uint8_t { tlTop = 0, tlCenter = 1, tlBottom = 2 };
enum TScrollStyle : uint8_t { ssNone = 0, ssHorizontal = 1, ssVertical = 2, ssBoth = 3 };
enum TCheckBoxState : uint8_t { cbUnchecked = 0, cbChecked = 1, cbGrayed = 2 };
enum TComboBoxStyle : uint8_t {
    csDropDown = 0,
    csSimple = 1,
    csDropDownList = 2,
    csOwnerDrawFixed = 3,
    csOwnerDrawVariable = 4
};
extern const TEnumInfo TextLayoutInfo;
extern const TEnumInfo ScrollStyleInfo;
extern const TEnumInfo CheckBoxStateInfo;
extern const TEnumInfo ComboBoxStyleInfo;

// Derives from TGraphicControl and not TWinControl, so it has no tab stop to set; focusControl_
// names the control it stands for instead.
class TLabel : public TGraphicControl {
    VCL_DECLARE_CLASS(TLabel)
  public:
    explicit TLabel(TComponent* owner) : TGraphicControl(owner) {}
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) {
        alignment_ = v;
        Changed();
    }
    bool AutoSize() const { return autoSize_; }
    // Stores the flag without calling Changed, unlike the setters for alignment, layout and word
    // wrap.
    void SetAutoSize(bool v) { autoSize_ = v; }
    TWinControl* FocusControl() const { return focusControl_; }
    void SetFocusControl(TWinControl* v);
    TTextLayout Layout() const { return layout_; }
    void SetLayout(TTextLayout v) {
        layout_ = v;
        Changed();
    }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) {
        wordWrap_ = v;
        Changed();
    }

  protected:
    void Notification(TComponent* component, TOperation operation) override;

  private:
    TAlignment alignment_ = taLeftJustify;
    bool autoSize_ = true;
    // Not owned. SetFocusControl asks for the free notification that lets Notification reset this
    // to nullptr, so assign it through the setter.
    TWinControl* focusControl_ = nullptr;
    TTextLayout layout_ = tlTop;
    bool transparent_ = false;
    bool wordWrap_ = false;
};

class TButton : public TWinControl {
    VCL_DECLARE_CLASS(TButton)
  public:
    explicit TButton(TComponent* owner);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v) {
        cancel_ = v;
        Changed();
    }
    bool Default() const { return default_; }
    void SetDefault(bool v) {
        default_ = v;
        Changed();
    }
    int ModalResult() const { return modalResult_; }
    // No Changed call here: the value is first used when Click runs.
    void SetModalResult(int v) { modalResult_ = v; }
    // Runs OnClick, then hands the button's modal result to its form.
    void Click() override;

  private:
    bool cancel_ = false;
    bool default_ = false;
    // 0 means that a click leaves the form's modal result as it is.
    int modalResult_ = 0;

  protected:
    // Has to agree with the SetTabStop(true) call in the constructor; the same pairing holds for
    // the other controls below that override this.
    bool DefaultTabStop() const override { return true; }
};

// The edit's text is kept by a base class; this class adds the settings around it. MaxLength and
// ReadOnly are only stored here, and no method of this class applies them to the text.
class TEdit : public TWinControl {
    VCL_DECLARE_CLASS(TEdit)
  public:
    explicit TEdit(TComponent* owner);
    int MaxLength() const { return maxLength_; }
    void SetMaxLength(int v) {
        maxLength_ = v;
        Changed();
    }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) {
        readOnly_ = v;
        Changed();
    }
    const UnicodeString& TextHint() const { return textHint_; }
    void SetTextHint(const UnicodeString& v) {
        textHint_ = v;
        Changed();
    }
    // The character shown for each one typed (a secret's edit); 0 shows the text.
    char16_t PasswordChar() const { return passwordChar_; }
    void SetPasswordChar(char16_t v) {
        passwordChar_ = v;
        Changed();
    }
    // The same as streamed: a text of one character, empty for none.
    UnicodeString PasswordCharText() const {
        // With passwordChar_ set to u'*' this gives the text "*"; with 0 it gives an empty text.
        return passwordChar_ ? UnicodeString(1, passwordChar_) : UnicodeString();
    }
    // Takes the first character and ignores the rest: "ab" sets 'a', and an empty text sets 0,
    // which turns masking off.
    void SetPasswordCharText(const UnicodeString& v) { SetPasswordChar(v.empty() ? 0 : v[0]); }
    TNotifyEvent OnChange;

  private:
    char16_t passwordChar_ = 0;
    int maxLength_ = 0;
    bool readOnly_ = false;
    UnicodeString textHint_;

  protected:
    bool DefaultTabStop() const override { return true; }
    // Pairs with SetColor(clWindow) in the constructor, so change the two together.
    TColor DefaultColor() const override { return clWindow; }
};

// Unlike the edit, the memo keeps its text as a list of lines that it owns.
class TMemo : public TWinControl {
    VCL_DECLARE_CLASS(TMemo)
  public:
    explicit TMemo(TComponent* owner);
    // The pointer belongs to the memo and is valid as long as the memo is.
    rtl::TStrings* Lines() const { return lines_.get(); }
    // Refills the memo's own list and leaves v with the caller, so pointers got from Lines() stay
    // valid. v is dereferenced and must not be null.
    void SetLines(rtl::TStrings* v) { lines_->Assign(*v); }
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) {
        readOnly_ = v;
        Changed();
    }
    TScrollStyle ScrollBars() const { return scrollBars_; }
    void SetScrollBars(TScrollStyle v) {
        scrollBars_ = v;
        Changed();
    }
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v) {
        wordWrap_ = v;
        Changed();
    }
    TNotifyEvent OnChange;

  private:
    // Made in the constructor and not replaced afterwards, so the accessors need no null check.
    std::unique_ptr<rtl::TStringList> lines_;
    bool readOnly_ = false;
    TScrollStyle scrollBars_ = ssNone;
    bool wordWrap_ = true;

  protected:
    bool DefaultTabStop() const override { return true; }
    TColor DefaultColor() const override { return clWindow; }
};

// One three-way state_ backs both Checked and State, so the two cannot disagree.
class TCheckBox : public TWinControl {
    VCL_DECLARE_CLASS(TCheckBox)
  public:
    explicit TCheckBox(TComponent* owner);
    void GetActionValues(TActionValues& values) const override;
    void SetActionValues(const TActionValues& values, uint32_t which) override;
    bool AllowGrayed() const { return allowGrayed_; }
    void SetAllowGrayed(bool v) {
        allowGrayed_ = v;
        Changed();
    }
    // True for cbChecked alone; a grayed box counts as not checked.
    bool Checked() const { return state_ == cbChecked; }
    // Always leaves the gray state: true gives cbChecked and false gives cbUnchecked.
    void SetChecked(bool v) {
        state_ = v ? cbChecked : cbUnchecked;
        Changed();
    }
    TCheckBoxState State() const { return state_; }
    // Accepts cbGrayed whatever allowGrayed_ says; that flag does not limit changes made from
    // code.
    void SetState(TCheckBoxState v) {
        state_ = v;
        Changed();
    }

  private:
    bool allowGrayed_ = false;
    TCheckBoxState state_ = cbUnchecked;

  protected:
    bool DefaultTabStop() const override { return true; }
};

class TRadioButton : public TWinControl {
    VCL_DECLARE_CLASS(TRadioButton)
  public:
    explicit TRadioButton(TComponent* owner);
    void GetActionValues(TActionValues& values) const override;
    void SetActionValues(const TActionValues& values, uint32_t which) override;
    bool Checked() const { return checked_; }
    // Checking a radio button unchecks the other radio buttons of its parent.
    void SetChecked(bool v);

  private:
    // Also written by sibling buttons: SetChecked on one clears this field in the others directly.
    // The buttons of one parent form the group, with no group number as menu items have.
    bool checked_ = false;

  protected:
    bool DefaultTabStop() const override { return true; }
};

// The chosen item and the text are separate: SetItemIndex stores the index and does not touch the
// text.
class TComboBox : public TWinControl {
    VCL_DECLARE_CLASS(TComboBox)
  public:
    explicit TComboBox(TComponent* owner);
    rtl::TStrings* Items() const { return items_.get(); }
    // Copies into the owned list as the memo does, so v must not be null; the list's change event
    // then reports the change.
    void SetItems(rtl::TStrings* v) { items_->Assign(*v); }
    int ItemIndex() const { return itemIndex_; }
    // Any value is stored without a range check, so code that uses it as an index has to compare
    // it with the list first.
    void SetItemIndex(int v) {
        itemIndex_ = v;
        Changed();
    }
    TComboBoxStyle Style() const { return style_; }
    void SetStyle(TComboBoxStyle v) {
        style_ = v;
        Changed();
    }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v) {
        sorted_ = v;
        Changed();
    }
    TNotifyEvent OnChange;

  private:
    std::unique_ptr<rtl::TStringList> items_;
    // -1 stands for no chosen item, as 0 is already the first one.
    int itemIndex_ = -1;
    TComboBoxStyle style_ = csDropDown;
    bool sorted_ = false;

  protected:
    bool DefaultTabStop() const override { return true; }
    TColor DefaultColor() const override { return clWindow; }
};

// Differs from the combo box in that the list object can be supplied from outside, which lets a
// derived class bring a list with behaviour of its own.
class TListBox : public TWinControl {
    VCL_DECLARE_CLASS(TListBox)
  public:
    explicit TListBox(TComponent* owner);
    // A list box over an items list of a class of its own.
    TListBox(TComponent* owner, std::unique_ptr<rtl::TStringList> items);
    rtl::TStrings* Items() const { return items_.get(); }
    void SetItems(rtl::TStrings* v) { items_->Assign(*v); }
    int ItemIndex() const { return itemIndex_; }
    void SetItemIndex(int v) {
        itemIndex_ = v;
        Changed();
    }
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool v) {
        multiSelect_ = v;
        Changed();
    }
    bool Sorted() const { return sorted_; }
    void SetSorted(bool v) {
        sorted_ = v;
        Changed();
    }

  private:
    // May point to a class derived from TStringList, passed to the second constructor; it is freed
    // through the base type.
    std::unique_ptr<rtl::TStringList> items_;
    int itemIndex_ = -1;
    bool multiSelect_ = false;
    bool sorted_ = false;

  protected:
    bool DefaultTabStop() const override { return true; }
    TColor DefaultColor() const override { return clWindow; }
};

// An intermediate class without state: group boxes with other published properties can derive from
// it and not from TGroupBox.
class TCustomGroupBox : public TCustomControl {
    VCL_DECLARE_CLASS(TCustomGroupBox)
  public:
    explicit TCustomGroupBox(TComponent* owner) : TCustomControl(owner) {}
};

// Adds just its own class table, which publishes Caption.
class TGroupBox : public TCustomGroupBox {
    VCL_DECLARE_CLASS(TGroupBox)
  public:
    explicit TGroupBox(TComponent* owner) : TCustomGroupBox(owner) {}
};

} // namespace vcl

#pragma once
// Controls without a display: the state of every control lives here, and the screen layer
// attaches one widget per control that reads and writes it. Parent (where a control sits on
// the screen) and Owner (who frees it and in whose names it is unique) are kept apart: a
// button on a panel of a form has the panel as parent and the form as owner.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/rtl/Set.h"
#include "platform/vcl/ActnList.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

enum TAlign : uint8_t {
    alNone = 0,
    alTop = 1,
    alBottom = 2,
    alLeft = 3,
    alRight = 4,
    alClient = 5,
    alCustom = 6
};
enum TAnchorKind : uint8_t { akLeft = 0, akTop = 1, akRight = 2, akBottom = 3 };
using TAnchors = rtl::TSet<TAnchorKind>;
enum TBiDiMode : uint8_t {
    bdLeftToRight = 0,
    bdRightToLeft = 1,
    bdRightToLeftNoAlign = 2,
    bdRightToLeftReadingOnly = 3
};
enum TAlignment : uint8_t { taLeftJustify = 0, taRightJustify = 1, taCenter = 2 };
// The input-method editor a control asks for: its name, and the mode it is switched to.
using TImeName = UnicodeString;
enum TImeMode : uint8_t {
    imDisable = 0,
    imClose = 1,
    imOpen = 2,
    imDontCare = 3,
    imSAlpha = 4,
    imAlpha = 5,
    imHira = 6,
    imSKata = 7,
    imKata = 8,
    imChinese = 9,
    imSHanguel = 10,
    imHanguel = 11
};
extern const TEnumInfo AlignInfo;
extern const TEnumInfo AnchorKindInfo;
extern const TEnumInfo BiDiModeInfo;
extern const TEnumInfo AlignmentInfo;
extern const TEnumInfo ImeModeInfo;

enum TMouseButton : uint8_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };
enum TShiftStateItem : uint8_t {
    ssShift = 0,
    ssAlt = 1,
    ssCtrl = 2,
    ssLeft = 3,
    ssRight = 4,
    ssMiddle = 5,
    ssDouble = 6
};
using TShiftState = rtl::TSet<TShiftStateItem>;
// A key handler may set Key to 0: the key is taken and goes no further.
using TKeyEvent = TEvent<void(rtl::TObject* sender, uint16_t& key, TShiftState shift)>;
using TKeyPressEvent = TEvent<void(rtl::TObject* sender, char16_t& key)>;

class TWinControl;
class TControl;
class TPopupMenu;

// A hint "short|long": the short part shows in the hint window, the long one goes to the
// application's OnHint (a status line). A hint without "|" is both.
UnicodeString GetShortHint(const UnicodeString& hint);
UnicodeString GetLongHint(const UnicodeString& hint);

// The smallest and largest size a control may take; 0 leaves that side free.
class TSizeConstraints : public TPersistent {
    VCL_DECLARE_CLASS(TSizeConstraints)
  public:
    int MaxHeight() const { return maxHeight_; }
    void SetMaxHeight(int v) { Set(maxHeight_, v); }
    int MaxWidth() const { return maxWidth_; }
    void SetMaxWidth(int v) { Set(maxWidth_, v); }
    int MinHeight() const { return minHeight_; }
    void SetMinHeight(int v) { Set(minHeight_, v); }
    int MinWidth() const { return minWidth_; }
    void SetMinWidth(int v) { Set(minWidth_, v); }
    // The width and height within the limits (a maximum below the minimum gives the minimum).
    int ConstrainWidth(int width) const { return Constrain(width, minWidth_, maxWidth_); }
    int ConstrainHeight(int height) const { return Constrain(height, minHeight_, maxHeight_); }
    void Assign(const TPersistent& source) override;
    std::function<void()> OnChange;

  private:
    static int Constrain(int value, int min, int max) {
        if (max > 0 && value > max)
            value = max;
        return min > 0 && value < min ? min : value;
    }
    void Set(int& field, int v) {
        field = v < 0 ? 0 : v;
        if (OnChange)
            OnChange();
    }
    int maxHeight_ = 0, maxWidth_ = 0, minHeight_ = 0, minWidth_ = 0;
};

// The on-screen side of a control, made by the screen layer when the control is shown. The
// control owns it and tells it about every change of its state; it must not reach back into
// the control from its destructor, which runs while the control is being destroyed.
class TControlWidget {
  public:
    virtual ~TControlWidget() = default;
    // The control's state changed: show it.
    virtual void Changed() = 0;
};
using TControlWidgetFactory = std::function<std::unique_ptr<TControlWidget>(TControl& control)>;
// Installed by the screen layer; nullptr leaves controls without widgets (headless).
void SetControlWidgetFactory(TControlWidgetFactory factory);
bool HasControlWidgetFactory();

class TControl : public TComponent, public TActionClient {
    VCL_DECLARE_CLASS(TControl)
  public:
    explicit TControl(TComponent* owner);
    ~TControl() override;

    TWinControl* Parent() const { return parent_; }
    // Moves the control into Parent's list of child controls (nullptr: out of any).
    virtual void SetParent(TWinControl* parent);

    int Left() const { return left_; }
    void SetLeft(int v) {
        left_ = v;
        Changed();
    }
    int Top() const { return top_; }
    void SetTop(int v) {
        top_ = v;
        Changed();
    }
    int Width() const { return width_; }
    void SetWidth(int v) { SetBounds(left_, top_, v, height_); }
    int Height() const { return height_; }
    void SetHeight(int v) { SetBounds(left_, top_, width_, v); }
    // Width and height are kept within the constraints, except while a stream is read (the
    // constraints apply once it is loaded).
    void SetBounds(int left, int top, int width, int height);
    TSizeConstraints* Constraints() const { return constraints_.get(); }
    void SetConstraints(TSizeConstraints* v) { constraints_->Assign(*v); }
    TAlign Align() const { return align_; }
    void SetAlign(TAlign v) {
        align_ = v;
        Changed();
    }
    TAnchors Anchors() const { return anchors_; }
    void SetAnchors(TAnchors v) {
        anchors_ = v;
        Changed();
    }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) {
        visible_ = v;
        Changed();
    }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) {
        enabled_ = v;
        Changed();
    }
    const UnicodeString& Hint() const { return hint_; }
    void SetHint(const UnicodeString& v) {
        hint_ = v;
        Changed();
    }
    // Whether the control shows hints: its own ShowHint, or its parent's while ParentShowHint.
    bool ShowsHints() const;
    // A control given ShowHint of its own no longer follows its parent's.
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v) {
        if (v != showHint_)
            parentShowHint_ = false;
        showHint_ = v;
        Changed();
    }
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v) {
        parentShowHint_ = v;
        Changed();
    }
    TColor Color() const { return color_; }
    void SetColor(TColor v) {
        color_ = v;
        Changed();
    }
    bool ParentColor() const { return parentColor_; }
    void SetParentColor(bool v) {
        parentColor_ = v;
        Changed();
    }
    TFont* Font() const { return font_.get(); }
    void SetFont(TFont* v) { font_->Assign(*v); }
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool v) {
        parentFont_ = v;
        Changed();
    }
    TBiDiMode BiDiMode() const { return biDiMode_; }
    void SetBiDiMode(TBiDiMode v) {
        biDiMode_ = v;
        Changed();
    }
    bool ParentBiDiMode() const { return parentBiDiMode_; }
    void SetParentBiDiMode(bool v) { parentBiDiMode_ = v; }
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor v) {
        cursor_ = v;
        Changed();
    }
    int HelpContext() const { return helpContext_; }
    void SetHelpContext(int v) { helpContext_ = v; }
    TPopupMenu* PopupMenu() const { return popupMenu_; }
    void SetPopupMenu(TPopupMenu* v);
    // A context-menu request on the control at the screen position X, Y: its popup menu, when
    // it pops up automatically, shows with the control as its popup component. False when the
    // control has no such menu.
    bool ShowPopupMenu(int x, int y);
    TBasicAction* Action() const { return action_; }
    // Linking an action takes its caption, enabled and visible state, hint, help context (and,
    // where the control has them, checked state, shortcut and image); while a stream is read
    // only the properties the stream left at their defaults. From then on each change of the
    // action reaches the properties that still show the action's value.
    void SetAction(TBasicAction* v);
    void GetActionValues(TActionValues& values) const override;
    void SetActionValues(const TActionValues& values, uint32_t which) override;
    void ActionFreed() override { action_ = nullptr; }
    // Whether a property the action sets is streamed: not while it shows the action's value.
    bool ActionValueStored(uint32_t which) const;
    // A stream is being read into the control.
    bool Loading() const { return ComponentState().Contains(csLoading); }
    // Caption and Text are one text in the framework; the classes that show it publish it.
    const UnicodeString& Caption() const { return text_; }
    void SetCaption(const UnicodeString& v) {
        text_ = v;
        Changed();
    }
    const UnicodeString& Text() const { return text_; }
    void SetText(const UnicodeString& v) {
        text_ = v;
        Changed();
    }

    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    // What a click on the control does: its OnClick handler, else its action's.
    virtual void Click();
    virtual void DblClick();

    void Loaded() override;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* parent) override;
    TComponent* GetChildOwner() override { return nullptr; }

    // The on-screen side: made for this control and its children by CreateWidget when a screen
    // layer is installed, freed children first by DestroyWidget and when the control goes.
    TControlWidget* Widget() const { return widget_.get(); }
    bool HasWidget() const { return bool(widget_); }
    virtual void CreateWidget();
    virtual void DestroyWidget();
    // Tells the widget that the control's state changed.
    void Changed();

  protected:
    void Notification(TComponent* component, TOperation operation) override;
    // What a class starts with, which its streams leave out.
    virtual TColor DefaultColor() const { return clBtnFace; }
    virtual bool DefaultParentFont() const { return true; }
    virtual TAlign DefaultAlign() const { return alNone; }
    virtual bool DefaultVisible() const { return true; }
    // Whether Left, Top, Width and Height are streamed (not for controls their parent places).
    virtual bool BoundsStored() const { return true; }
    // Whether the class publishes ParentShowHint (forms have no parent to follow).
    virtual bool HasParentShowHint() const { return true; }

  private:
    TWinControl* parent_ = nullptr;
    int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    TAlign align_ = alNone;
    TAnchors anchors_{akLeft, akTop};
    bool visible_ = true;
    bool enabled_ = true;
    UnicodeString hint_;
    bool showHint_ = false;
    bool parentShowHint_ = true;
    TColor color_ = clBtnFace;
    bool parentColor_ = false;
    std::unique_ptr<TFont> font_;
    bool parentFont_ = true;
    TBiDiMode biDiMode_ = bdLeftToRight;
    bool parentBiDiMode_ = true;
    TCursor cursor_ = crDefault;
    int helpContext_ = 0;
    TPopupMenu* popupMenu_ = nullptr;
    TBasicAction* action_ = nullptr;
    UnicodeString text_;
    std::unique_ptr<TSizeConstraints> constraints_;
    std::unique_ptr<TControlWidget> widget_;
};

// A control that holds child controls. It frees the children still on it when it goes.
class TWinControl : public TControl {
    VCL_DECLARE_CLASS(TWinControl)
  public:
    explicit TWinControl(TComponent* owner) : TControl(owner) {}
    ~TWinControl() override;

    int ControlCount() const { return int(controls_.size()); }
    TControl* Controls(int index) const; // EListError out of range
    int IndexOfControl(const TControl* control) const;
    void InsertControl(TControl* control);
    void RemoveControl(TControl* control);
    // The child control of that name among the children (not the grandchildren).
    TControl* FindChildControl(std::u16string_view name) const;

    // Widgets of the children are made after this control's and freed before it.
    void CreateWidget() override;
    void DestroyWidget() override;
    // The client area's size, which child controls are laid out in.
    virtual int ClientAreaWidth() const { return Width(); }
    virtual int ClientAreaHeight() const { return Height(); }
    // The margin inside the client area that aligned children keep free (borders, bevels).
    virtual int AlignInset() const { return 0; }
    // Lays the children out as the framework does when the client area changes from the old
    // size to the current one: anchored children keep their distances to the anchored edges
    // (a child anchored on neither side of an axis keeps its centre's proportion), then aligned
    // children fill the edges in the order top, bottom, left, right, client.
    void ClientResized(int oldWidth, int oldHeight);
    // Places the aligned children in the current client area.
    void Realign();

    // The control's place in its parent's tab order. While a stream is read the number is kept
    // as given; otherwise the control moves to that place (out of range: the last) and the
    // windowed controls on the parent are numbered 0, 1, 2 ... again. A control put on a
    // parent comes last.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order);
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v) {
        tabStop_ = v;
        Changed();
    }
    // The windowed children in tab order (by TabOrder; unnumbered ones last, in child order).
    std::vector<TWinControl*> TabList() const;
    // Every windowed control below this one in tab order, depth first.
    void GetTabOrderList(std::vector<TWinControl*>& list) const;
    // The control after (or before) Current in the tab order of this control's descendants
    // that is visible, enabled and, when asked, a tab stop; nullptr when there is none.
    TWinControl* FindNextControl(TWinControl* current, bool goForward, bool checkTabStop) const;

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyPressEvent OnKeyPress;
    TKeyEvent OnKeyUp;
    // The control's own key handling: its event handlers.
    virtual void KeyDown(uint16_t& key, TShiftState shift);
    virtual void KeyPress(char16_t& key);
    virtual void KeyUp(uint16_t& key, TShiftState shift);
    // A key the user typed on this control: the form first when it previews keys, then the
    // control. True when a handler took it (set it to 0).
    bool DoKeyDown(uint16_t& key, TShiftState shift);
    bool DoKeyPress(char16_t& key);
    bool DoKeyUp(uint16_t& key, TShiftState shift);
    // The form's part of that alone: true when the form previews keys and took this one (for a
    // control whose own key handling is called by its widget).
    bool PreviewKeyDown(uint16_t& key, TShiftState shift);
    bool PreviewKeyPress(char16_t& key);
    bool PreviewKeyUp(uint16_t& key, TShiftState shift);

    // Child controls that Root owns, in their order on this control.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void SetChildOrder(TComponent* child, int order) override;

  protected:
    virtual bool DefaultTabStop() const { return false; }

  private:
    friend class TControl;
    static void Renumber(std::vector<TWinControl*>& list);
    void EnterTabOrder(TWinControl* child);
    void LeaveTabOrder(TWinControl* child);
    std::vector<TControl*> controls_;
    bool aligning_ = false;
    bool destroying_ = false;
    bool tabStop_ = false;
    int tabOrder_ = -1;
};

// A control without a window of its own (labels, images, splitters).
class TGraphicControl : public TControl {
    VCL_DECLARE_CLASS(TGraphicControl)
  public:
    explicit TGraphicControl(TComponent* owner) : TControl(owner) {}
};

// A windowed control that draws itself.
class TCustomControl : public TWinControl {
    VCL_DECLARE_CLASS(TCustomControl)
  public:
    explicit TCustomControl(TComponent* owner) : TWinControl(owner) {}
};

} // namespace vcl

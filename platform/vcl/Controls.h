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

class TWinControl;
class TControl;
class TPopupMenu;
class TBasicAction;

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

class TControl : public TComponent {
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
    void SetWidth(int v) {
        width_ = v;
        Changed();
    }
    int Height() const { return height_; }
    void SetHeight(int v) {
        height_ = v;
        Changed();
    }
    void SetBounds(int left, int top, int width, int height);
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
    bool ShowHint() const { return showHint_; }
    void SetShowHint(bool v) {
        showHint_ = v;
        Changed();
    }
    bool ParentShowHint() const { return parentShowHint_; }
    void SetParentShowHint(bool v) { parentShowHint_ = v; }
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
    TBasicAction* Action() const { return action_; }
    void SetAction(TBasicAction* v);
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
    // What a click on the control does: its OnClick handler.
    virtual void Click();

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

    // The control's place in its parent's tab order, as streams give it.
    int TabOrder() const { return tabOrder_; }
    void SetTabOrder(int order) {
        tabOrder_ = order;
        Changed();
    }
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool v) { tabStop_ = v; }

    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;

    // Child controls that Root owns, in their order on this control.
    void GetChildren(const std::function<void(TComponent*)>& proc, TComponent* root) override;
    void SetChildOrder(TComponent* child, int order) override;

  protected:
    virtual bool DefaultTabStop() const { return false; }

  private:
    friend class TControl;
    std::vector<TControl*> controls_;
    bool aligning_ = false;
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

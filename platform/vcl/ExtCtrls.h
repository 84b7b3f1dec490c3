#pragma once
// Panels, splitters, images and timers.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"

namespace vcl {

enum TBevelCut : uint8_t { bvNone = 0, bvLowered = 1, bvRaised = 2, bvSpace = 3 };
extern const TEnumInfo BevelCutInfo;

class TPanel : public TCustomControl {
    VCL_DECLARE_CLASS(TPanel)
  public:
    explicit TPanel(TComponent* owner) : TCustomControl(owner) {}
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) {
        alignment_ = v;
        Changed();
    }
    TBevelCut BevelInner() const { return bevelInner_; }
    void SetBevelInner(TBevelCut v) {
        bevelInner_ = v;
        Changed();
    }
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut v) {
        bevelOuter_ = v;
        Changed();
    }
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int v) {
        bevelWidth_ = v;
        Changed();
    }
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int v) {
        borderWidth_ = v;
        Changed();
    }
    bool ParentBackground() const { return parentBackground_; }
    void SetParentBackground(bool v) { parentBackground_ = v; }
    // The border and each bevel take their width off every side.
    int AlignInset() const override {
        return borderWidth_ + (bevelOuter_ != bvNone ? bevelWidth_ : 0) +
               (bevelInner_ != bvNone ? bevelWidth_ : 0);
    }

  private:
    TAlignment alignment_ = taCenter;
    TBevelCut bevelInner_ = bvNone;
    TBevelCut bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    bool parentBackground_ = true;
};

// A group box of radio buttons, one per item, laid out in Columns columns (filled column by
// column). ItemIndex is the checked item (-1: none); a click on an item checks it and then
// runs OnClick.
class TRadioGroup : public TCustomGroupBox {
    VCL_DECLARE_CLASS(TRadioGroup)
  public:
    explicit TRadioGroup(TComponent* owner);
    int Columns() const { return columns_; }
    // 1 to 16, as the framework keeps it.
    void SetColumns(int v);
    rtl::TStrings* Items() const { return items_.get(); }
    void SetItems(rtl::TStrings* v) { items_->Assign(*v); }
    int ItemIndex() const { return itemIndex_; }
    // An index outside the items gives -1.
    void SetItemIndex(int v);
    // The user's click on item Index.
    void ItemClicked(int index);
    // Items in a column: the rows of the layout.
    int Rows() const;

  private:
    int columns_ = 1;
    std::unique_ptr<rtl::TStringList> items_;
    int itemIndex_ = -1;

  protected:
    bool DefaultTabStop() const override { return true; }
};

class TSplitter : public TGraphicControl {
    VCL_DECLARE_CLASS(TSplitter)
  public:
    explicit TSplitter(TComponent* owner);
    bool Beveled() const { return beveled_; }
    void SetBeveled(bool v) { beveled_ = v; }
    int MinSize() const { return minSize_; }
    void SetMinSize(int v) { minSize_ = v; }
    TNotifyEvent OnMoved;

  private:
    bool beveled_ = false;
    int minSize_ = 30;

  protected:
    TAlign DefaultAlign() const override { return alLeft; }
};

class TImage : public TGraphicControl {
    VCL_DECLARE_CLASS(TImage)
  public:
    explicit TImage(TComponent* owner)
        : TGraphicControl(owner), picture_(std::make_unique<TPicture>()) {}
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v) { autoSize_ = v; }
    bool Center() const { return center_; }
    void SetCenter(bool v) { center_ = v; }
    TPicture* Picture() const { return picture_.get(); }
    void SetPicture(TPicture* v) { picture_->Assign(*v); }
    bool Proportional() const { return proportional_; }
    void SetProportional(bool v) { proportional_ = v; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool v) { stretch_ = v; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; }

  private:
    bool autoSize_ = false;
    bool center_ = false;
    std::unique_ptr<TPicture> picture_;
    bool proportional_ = false;
    bool stretch_ = false;
    bool transparent_ = false;
};

class TTimer;

// What makes a timer tick on an event loop; the timer tells it about every change.
class TTimerDriver {
  public:
    virtual ~TTimerDriver() = default;
    virtual void Changed() = 0;
};
// Installed by the screen layer; timers made afterwards get a driver. Nullptr: headless.
void SetTimerDriverFactory(std::function<std::unique_ptr<TTimerDriver>(TTimer& timer)> factory);

// A timer: headless it fires only when told to (Tick), so the logic it drives can be tested;
// with a screen layer its driver ticks it every Interval milliseconds while it is enabled.
class TTimer : public TComponent {
    VCL_DECLARE_CLASS(TTimer)
  public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned v);
    TNotifyEvent OnTimer;
    // One period has passed: OnTimer fires when the timer is enabled.
    void Tick();

  private:
    bool enabled_ = true;
    unsigned interval_ = 1000;
    std::unique_ptr<TTimerDriver> driver_;
};

} // namespace vcl

/*
 * Describes panels, radio groups, splitters, images and timers to the class registry and
 * implements their less trivial behaviour. A radio group keeps its checked index in step with its
 * item list, both when the list changes and when the index is set, but suspends the check while it
 * is loading. A timer has no clock of its own: a factory installed beforehand may give it a
 * driver, its setters notify that driver, and Tick raises the event.
 */
#include "platform/vcl/ExtCtrls.h"

#include <algorithm>

namespace vcl {

const TEnumInfo BevelCutInfo{u"TBevelCut", {u"bvNone", u"bvLowered", u"bvRaised", u"bvSpace"}};

const TClassInfo& TPanel::StaticClass() {
    // The defaults repeat the member initialisers of the class. With them AlignInset() is 1: no
    // border, one raised outer bevel of width 1 and no inner bevel.
    static const TClassInfo info =
        TClassBuilder<TPanel>(u"TPanel", &TCustomControl::StaticClass())
            .Enum(u"Alignment", AlignmentInfo, &TPanel::Alignment, &TPanel::SetAlignment, taCenter)
            .Enum(u"BevelInner", BevelCutInfo, &TPanel::BevelInner, &TPanel::SetBevelInner, bvNone)
            .Enum(u"BevelOuter", BevelCutInfo, &TPanel::BevelOuter, &TPanel::SetBevelOuter,
                  bvRaised)
            .Integer(u"BevelWidth", &TPanel::BevelWidth, &TPanel::SetBevelWidth, 1)
            .Integer(u"BorderWidth", &TPanel::BorderWidth, &TPanel::SetBorderWidth, 0)
            .String(u"Caption", &TPanel::Caption, &TPanel::SetCaption)
            .Boolean(u"ParentBackground", &TPanel::ParentBackground, &TPanel::SetParentBackground,
                     true);
    return info;
}

const TClassInfo& TRadioGroup::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TRadioGroup>(u"TRadioGroup", &TCustomGroupBox::StaticClass())
            .String(u"Caption", &TRadioGroup::Caption, &TRadioGroup::SetCaption)
            .Stored([](TRadioGroup& g) { return g.ActionValueStored(avCaption); })
            .Integer(u"Columns", &TRadioGroup::Columns, &TRadioGroup::SetColumns, 1)
            .Integer(u"ItemIndex", &TRadioGroup::ItemIndex, &TRadioGroup::SetItemIndex, -1)
            .Object(u"Items", StringsClass(), &TRadioGroup::Items, &TRadioGroup::SetItems);
    return info;
}

TRadioGroup::TRadioGroup(TComponent* owner)
    : TCustomGroupBox(owner), items_(std::make_unique<rtl::TStringList>()) {
    items_->OnChange = [this](rtl::TObject*) {
        // Removing items can leave the index past the end: with item 2 of three checked, a list
        // cut to two items gives -1. While loading, the index may have arrived before its items,
        // so it is left alone.
        if (itemIndex_ >= items_->Count() && !Loading())
            itemIndex_ = -1;
        Changed();
    };
    SetTabStop(true);
}

void TRadioGroup::SetColumns(int v) {
    // 0 becomes 1 and 20 becomes 16. The lower bound also keeps Rows() from dividing by zero.
    columns_ = std::clamp(v, 1, 16);
    Changed();
}

void TRadioGroup::SetItemIndex(int v) {
    // A stream gives ItemIndex before the items it indexes.
    if (!Loading() && (v < -1 || v >= items_->Count()))
        v = -1;
    // During loading the value is stored unchecked. Setting the index from code does not call
    // Click(); only ItemClicked does that.
    itemIndex_ = v;
    Changed();
}

void TRadioGroup::ItemClicked(int index) {
    // A click on the item already checked does nothing, so Click() runs only when the selection
    // changes.
    if (index == itemIndex_ || index < 0 || index >= items_->Count())
        return;
    // Set before Click(), so that an OnClick handler reads the new ItemIndex.
    SetItemIndex(index);
    Click();
}

int TRadioGroup::Rows() const {
    // Division rounded up: 7 items in 3 columns give (7 + 2) / 3 = 3 rows, 6 items give 2, and an
    // empty list gives 0.
    return (items_->Count() + columns_ - 1) / columns_;
}

const TClassInfo& TSplitter::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TSplitter>(u"TSplitter", &TGraphicControl::StaticClass())
            .Boolean(u"Beveled", &TSplitter::Beveled, &TSplitter::SetBeveled, false)
            .Integer(u"MinSize", &TSplitter::MinSize, &TSplitter::SetMinSize, 30)
            .Event(u"OnMoved", &TSplitter::OnMoved);
    return info;
}

TSplitter::TSplitter(TComponent* owner) : TGraphicControl(owner) {
    // Must agree with DefaultAlign(), which also names alLeft.
    SetAlign(alLeft);
    SetWidth(3);
}

const TClassInfo& TImage::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TImage>(u"TImage", &TGraphicControl::StaticClass())
            .Boolean(u"AutoSize", &TImage::AutoSize, &TImage::SetAutoSize, false)
            .Boolean(u"Center", &TImage::Center, &TImage::SetCenter, false)
            .Object(u"Picture", TPicture::StaticClass(), &TImage::Picture, &TImage::SetPicture)
            .Boolean(u"Proportional", &TImage::Proportional, &TImage::SetProportional, false)
            .Boolean(u"Stretch", &TImage::Stretch, &TImage::SetStretch, false)
            .Boolean(u"Transparent", &TImage::Transparent, &TImage::SetTransparent, false);
    return info;
}

const TClassInfo& TTimer::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TTimer>(u"TTimer", &TComponent::StaticClass())
            .Boolean(u"Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true)
            .Integer(u"Interval", &TTimer::Interval, &TTimer::SetInterval, 1000)
            .Event(u"OnTimer", &TTimer::OnTimer);
    return info;
}

namespace {

// A static inside a function is created on first use, so a timer constructed during static
// initialisation finds it ready. The returned reference serves both for reading and for replacing
// the factory.
std::function<std::unique_ptr<TTimerDriver>(TTimer&)>& TimerDriverFactory() {
    static std::function<std::unique_ptr<TTimerDriver>(TTimer&)> factory;
    return factory;
}

} // namespace

void SetTimerDriverFactory(std::function<std::unique_ptr<TTimerDriver>(TTimer& timer)> factory) {
    TimerDriverFactory() = std::move(factory);
}

// The factory receives the timer while its constructor is still running, with the members at their
// initial values. Changed() is not called here, so a driver has to read the starting state itself.
// Without a factory, driver_ stays null.
TTimer::TTimer(TComponent* owner) : TComponent(owner) {
    if (TimerDriverFactory())
        driver_ = TimerDriverFactory()(*this);
}

// driver_ is declared last and so destroyed first, while the timer's other members still exist.
TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool v) {
    // Stored before the driver is told, so that Changed() reads the new value; SetInterval keeps
    // the same order.
    enabled_ = v;
    if (driver_)
        driver_->Changed();
}

void TTimer::SetInterval(unsigned v) {
    interval_ = v;
    if (driver_)
        driver_->Changed();
}

void TTimer::Tick() {
    // Checked on every tick, so one that arrives after the timer was disabled is dropped.
    if (enabled_ && OnTimer)
        OnTimer(this);
}

} // namespace vcl

/*
 * Registers the published properties of a speed button and keeps the rules of its group. No list
 * of group members is stored: ForGroup finds them anew by scanning the parent's controls, and
 * SetAllowAllUp, SetDown and SetGroupIndex use it to reach the others. User clicks and action
 * updates both end in SetDown, which decides whether the state may change.
 */
#include "platform/vcl/Buttons.h"

namespace vcl {

const TEnumInfo ButtonLayoutInfo{
    u"TButtonLayout", {u"blGlyphLeft", u"blGlyphRight", u"blGlyphTop", u"blGlyphBottom"}};

const TClassInfo& TSpeedButton::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TSpeedButton>(u"TSpeedButton", &TGraphicControl::StaticClass())
            .Boolean(u"AllowAllUp", &TSpeedButton::AllowAllUp, &TSpeedButton::SetAllowAllUp, false)
            .String(u"Caption", &TSpeedButton::Caption, &TSpeedButton::SetCaption)
            .Stored([](TSpeedButton& b) { return b.ActionValueStored(avCaption); })
            .Integer(u"GroupIndex", &TSpeedButton::GroupIndex, &TSpeedButton::SetGroupIndex, 0)
            .Boolean(u"Down", &TSpeedButton::Down, &TSpeedButton::SetDown, false)
            .Stored([](TSpeedButton& b) { return b.ActionValueStored(avChecked); })
            .Boolean(u"Flat", &TSpeedButton::Flat, &TSpeedButton::SetFlat, false)
            .Object(u"Glyph", TBitmap::StaticClass(), &TSpeedButton::Glyph, &TSpeedButton::SetGlyph)
            .Enum(u"Layout", ButtonLayoutInfo, &TSpeedButton::Layout, &TSpeedButton::SetLayout,
                  blGlyphLeft)
            .Integer(u"Margin", &TSpeedButton::Margin, &TSpeedButton::SetMargin, -1)
            .Integer(u"NumGlyphs", &TSpeedButton::NumGlyphs, &TSpeedButton::SetNumGlyphs, 1)
            .Integer(u"Spacing", &TSpeedButton::Spacing, &TSpeedButton::SetSpacing, 4)
            .Boolean(u"Transparent", &TSpeedButton::Transparent, &TSpeedButton::SetTransparent,
                     true);
    return info;
}

TSpeedButton::TSpeedButton(TComponent* owner)
    : TGraphicControl(owner), glyph_(std::make_unique<TBitmap>()) {
    SetBounds(0, 0, 23, 22);
}

// Calls f for the other buttons of the group, not for this one. Group 0 or a button without a
// parent has no others, so f does not run.
template <class F> void TSpeedButton::ForGroup(F f) {
    if (groupIndex_ == 0 || !Parent())
        return;
    for (int i = 0; i < Parent()->ControlCount(); ++i)
        if (auto* other = dynamic_cast<TSpeedButton*>(Parent()->Controls(i));
            other && other != this && other->groupIndex_ == groupIndex_)
            f(*other);
}

void TSpeedButton::SetAllowAllUp(bool v) {
    allowAllUp_ = v;
    ForGroup([v](TSpeedButton& other) { other.allowAllUp_ = v; });
}

void TSpeedButton::SetDown(bool v) {
    if (groupIndex_ == 0)
        v = false;
    // A down button of a group without all-up ignores SetDown(false), except while loading.
    if (v == down_ || (down_ && !allowAllUp_ && !Loading()))
        return;
    down_ = v;
    // The others are released by writing down_ directly, because SetDown(false) would be refused
    // for them when all-up is not allowed.
    if (v)
        ForGroup([](TSpeedButton& other) {
            if (other.down_) {
                other.down_ = false;
                other.Changed();
            }
        });
    Changed();
}

void TSpeedButton::SetGroupIndex(int v) {
    groupIndex_ = v;
    if (!down_ || Loading())
        return;
    // groupIndex_ already has the new value, so the scan covers the group being joined, not the
    // one being left.
    bool otherDown = false;
    ForGroup([&](TSpeedButton& other) { otherDown = otherDown || other.down_; });
    if (otherDown || v == 0) {
        down_ = false;
        Changed();
    }
}

void TSpeedButton::UserClick() {
    if (groupIndex_ != 0)
        SetDown(!down_);
    Click();
}

void TSpeedButton::GetActionValues(TActionValues& values) const {
    TGraphicControl::GetActionValues(values);
    values.Checked = down_;
}

void TSpeedButton::SetActionValues(const TActionValues& values, uint32_t which) {
    TGraphicControl::SetActionValues(values, which);
    if (which & avChecked) {
        // The action decides: the button follows even where a click could not release it.
        bool allowAllUp = allowAllUp_;
        // With all-up disallowed, SetDown(false) would return early. The field is set directly
        // because SetAllowAllUp would spread the temporary value to the whole group.
        allowAllUp_ = true;
        SetDown(values.Checked);
        allowAllUp_ = allowAllUp;
    }
}

} // namespace vcl

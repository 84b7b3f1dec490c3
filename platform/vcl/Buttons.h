#pragma once
// Speed buttons: flat tool buttons that stay down in a group. Buttons of one parent with the
// same GroupIndex (above 0) are a group: at most one of them is down, and unless the group
// allows all up, a button that is down stays down when clicked again.
#include <cstdint>
#include <memory>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

namespace vcl {

enum TButtonLayout : uint8_t {
    blGlyphLeft = 0,
    blGlyphRight = 1,
    blGlyphTop = 2,
    blGlyphBottom = 3
};
extern const TEnumInfo ButtonLayoutInfo;

class TSpeedButton : public TGraphicControl {
    VCL_DECLARE_CLASS(TSpeedButton)
  public:
    explicit TSpeedButton(TComponent* owner);

    // Shared by the group: setting it on one button sets it on all of them.
    bool AllowAllUp() const { return allowAllUp_; }
    void SetAllowAllUp(bool v);
    // A button outside a group (GroupIndex 0) is never down; a button going down releases the
    // others of its group; a down button of a group that does not allow all up stays down.
    bool Down() const { return down_; }
    void SetDown(bool v);
    bool Flat() const { return flat_; }
    void SetFlat(bool v) {
        flat_ = v;
        Changed();
    }
    TBitmap* Glyph() const { return glyph_.get(); }
    void SetGlyph(TBitmap* v) {
        glyph_->Assign(*v);
        Changed();
    }
    int GroupIndex() const { return groupIndex_; }
    // Joining a group with a button already down releases this one.
    void SetGroupIndex(int v);
    TButtonLayout Layout() const { return layout_; }
    void SetLayout(TButtonLayout v) {
        layout_ = v;
        Changed();
    }
    int Margin() const { return margin_; }
    void SetMargin(int v) { margin_ = v; }
    int NumGlyphs() const { return numGlyphs_; }
    void SetNumGlyphs(int v) { numGlyphs_ = v; }
    int Spacing() const { return spacing_; }
    void SetSpacing(int v) { spacing_ = v; }
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool v) { transparent_ = v; }

    // What the user's click does: a grouped button goes down (or, when it is down and the group
    // allows all up, up), then Click runs with the new state in place.
    void UserClick();

    // The action's Checked is the button's Down.
    void GetActionValues(TActionValues& values) const override;
    void SetActionValues(const TActionValues& values, uint32_t which) override;

  private:
    template <class F> void ForGroup(F f);
    bool allowAllUp_ = false;
    bool down_ = false;
    bool flat_ = false;
    std::unique_ptr<TBitmap> glyph_;
    int groupIndex_ = 0;
    TButtonLayout layout_ = blGlyphLeft;
    int margin_ = -1;
    int numGlyphs_ = 1;
    int spacing_ = 4;
    bool transparent_ = true;
};

} // namespace vcl

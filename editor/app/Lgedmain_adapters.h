/*
 * Two thin wrappers pass each call straight on to a live control or font, so helpers that know
 * only the abstract interfaces read and change the real object at once. Both hold a plain
 * reference and own nothing, so the wrapped object must outlive the adapter. The options command,
 * for one, builds the font wrapper on the stack just to save the grid font.
 */
#pragma once
// What the placement and font routines of the helpers need, over the framework's own objects.
#include "editor/core/Global.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"
#include "vprocs/VUtils.h"

namespace lexibench {

class TControlPlacement : public vprocs::TVPlacedForm {
  public:
    explicit TControlPlacement(vcl::TControl& Control) : control_(Control) {}
    int Left() const override { return control_.Left(); }
    int Top() const override { return control_.Top(); }
    int Width() const override { return control_.Width(); }
    int Height() const override { return control_.Height(); }
    void SetLeft(int Value) override { control_.SetLeft(Value); }
    void SetTop(int Value) override { control_.SetTop(Value); }
    void SetWidth(int Value) override { control_.SetWidth(Value); }
    void SetHeight(int Value) override { control_.SetHeight(Value); }

  private:
    vcl::TControl& control_;
};

class TFontRegistryAdapter : public TRegistryFont {
  public:
    explicit TFontRegistryAdapter(vcl::TFont& Font) : font_(Font) {}
    UnicodeString Name() const override { return font_.Name(); }
    void SetName(const UnicodeString& Value) override { font_.SetName(Value); }
    int Size() const override { return font_.Size(); }
    void SetSize(int Value) override { font_.SetSize(Value); }
    int Charset() const override { return font_.Charset(); }
    void SetCharset(int Value) override { font_.SetCharset(vcl::TFontCharset(Value)); }
    // Both style sets number bold, italic, underline and strike-out alike.
    vprocs::TFontStyles Style() const override {
        vprocs::TFontStyles styles;
        // The sets are distinct types, so members are carried over by ordinal: a font with styles
        // 0 and 2 gives a result with 0 and 2.
        for (int bit = 0; bit < 4; ++bit)
            if (font_.Style().Contains(vcl::TFontStyle(bit)))
                styles.Include(vprocs::TFontStyle(bit));
        return styles;
    }
    void SetStyle(vprocs::TFontStyles Value) override {
        vcl::TFontStyles styles;
        for (int bit = 0; bit < 4; ++bit)
            if (Value.Contains(vprocs::TFontStyle(bit)))
                styles.Include(vcl::TFontStyle(bit));
        // Assigned once as a complete set, so a style missing from Value is switched off.
        font_.SetStyle(styles);
    }

  private:
    vcl::TFont& font_;
};

} // namespace lexibench

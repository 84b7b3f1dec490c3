#pragma once
// Colours, fonts and pictures as the framework's controls publish them. Nothing here draws:
// the screen layer reads these values when it makes a widget.
#include <cstdint>
#include <functional>

#include "platform/rtl/Set.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/FormStream.h"

namespace vcl {

// A colour: an RGB value (red in the low byte), or a system colour (0xFF000000 + index).
using TColor = int32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clSystemColor = TColor(0xFF000000u);
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowText = clSystemColor | 8;

// Character sets of fonts.
using TFontCharset = uint8_t;
inline constexpr TFontCharset ANSI_CHARSET = 0;
inline constexpr TFontCharset DEFAULT_CHARSET = 1;

using TCursor = int16_t;
inline constexpr TCursor crDefault = 0;
inline constexpr TCursor crArrow = -2;
inline constexpr TCursor crIBeam = -4;
inline constexpr TCursor crHourGlass = -11;
inline constexpr TCursor crNo = -18;
inline constexpr TCursor crAppStart = -19;
inline constexpr TCursor crHandPoint = -21;

extern const TIdentMap ColorIdents;
extern const TIdentMap CharsetIdents;
extern const TIdentMap CursorIdents;

enum TFontStyle : uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };
using TFontStyles = rtl::TSet<TFontStyle>;
enum TFontPitch : uint8_t { fpDefault = 0, fpVariable = 1, fpFixed = 2 };
extern const TEnumInfo FontStyleInfo;
extern const TEnumInfo FontPitchInfo;

class TFont : public TPersistent {
    VCL_DECLARE_CLASS(TFont)
  public:
    TFontCharset Charset() const { return charset_; }
    void SetCharset(TFontCharset v) {
        charset_ = v;
        Changed();
    }
    TColor Color() const { return color_; }
    void SetColor(TColor v) {
        color_ = v;
        Changed();
    }
    // Negative: the character height in pixels; positive: the cell height.
    int Height() const { return height_; }
    void SetHeight(int v) {
        height_ = v;
        Changed();
    }
    const UnicodeString& Name() const { return name_; }
    void SetName(const UnicodeString& v) {
        name_ = v;
        Changed();
    }
    TFontPitch Pitch() const { return pitch_; }
    void SetPitch(TFontPitch v) {
        pitch_ = v;
        Changed();
    }
    // Points at the font's pixels per inch; derived from Height, so not streamed.
    int Size() const;
    void SetSize(int points);
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles v) {
        style_ = v;
        Changed();
    }
    int PixelsPerInch() const { return pixelsPerInch_; }
    void SetPixelsPerInch(int v) { pixelsPerInch_ = v > 0 ? v : 96; }
    void Assign(const TPersistent& source) override;
    // Told after every change (the control that shows the font redraws).
    std::function<void()> OnChange;

  private:
    void Changed() {
        if (OnChange)
            OnChange();
    }
    TFontCharset charset_ = DEFAULT_CHARSET;
    TColor color_ = clWindowText;
    int height_ = -11;
    UnicodeString name_ = u"Tahoma";
    TFontPitch pitch_ = fpDefault;
    TFontStyles style_;
    int pixelsPerInch_ = 96;
};

// A bitmap as controls publish it (a button's glyph). The stream entry "Data" (the bitmap's
// bytes) is kept as it was read and written back unchanged.
class TBitmap : public TPersistent {
    VCL_DECLARE_CLASS(TBitmap)
  public:
    const TBytes& Data() const { return data_; }
    void SetData(const TBytes& v) { data_ = v; }
    bool Empty() const { return data_.empty(); }
    void DefineProperties(TFiler& filer) override;
    void Assign(const TPersistent& source) override;

  private:
    TBytes data_;
};

// A picture of an image control. The stream entry "Data" (the graphic's class name and its
// bytes) is kept as it was read and written back unchanged.
class TPicture : public TPersistent {
    VCL_DECLARE_CLASS(TPicture)
  public:
    const TBytes& Data() const { return data_; }
    void SetData(const TBytes& v) { data_ = v; }
    // The class name at the start of the data ("TBitmap", "TPngImage"...); empty without one.
    UnicodeString GraphicClassName() const;
    void DefineProperties(TFiler& filer) override;
    void Assign(const TPersistent& source) override;

  private:
    TBytes data_;
};

} // namespace vcl

#pragma once
// Colours, fonts and pictures as the framework's controls publish them. Nothing here draws:
// the screen layer reads these values when it makes a widget.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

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

// ---- Owner drawing

// The system colours that cell drawing resolves.
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clSilver = 0xC0C0C0;
inline constexpr TColor clGray = 0x808080;

struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

// A rectangle whose right and bottom edges lie outside it, as the framework has it.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    bool Contains(TPoint p) const {
        return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom;
    }
    bool operator==(const TRect&) const = default;
};

inline TRect Rect(int left, int top, int right, int bottom) {
    return TRect{left, top, right, bottom};
}
TRect IntersectRect(const TRect& a, const TRect& b);

enum TBrushStyle : uint8_t { bsSolid = 0, bsClear = 1 };
enum TPenStyle : uint8_t {
    psSolid = 0,
    psDash = 1,
    psDot = 2,
    psDashDot = 3,
    psDashDotDot = 4,
    psClear = 5
};

class TBrush {
  public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

class TPen {
  public:
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};

// The RGB value of a colour; system colours take the system's default scheme.
TColor ColorToRGB(TColor color);

// Where a canvas draws: the screen layer gives one over its painter; without one (headless)
// drawing does nothing and text is measured by an estimate.
class TCanvasPainter {
  public:
    virtual ~TCanvasPainter() = default;
    virtual void FillRect(const TRect& rect, TColor color) = 0;
    virtual void Polyline(const std::vector<TPoint>& points, const TPen& pen) = 0;
    virtual void Polygon(const std::vector<TPoint>& points, const TPen& pen,
                         const TBrush& brush) = 0;
    // Text with its top left at X, Y, cut to Clip; right to left in reading order when asked.
    virtual void Text(const TRect& clip, int x, int y, const UnicodeString& text, const TFont& font,
                      bool rightToLeft) = 0;
    virtual int TextWidth(const TFont& font, const UnicodeString& text) = 0;
    virtual int TextHeight(const TFont& font, const UnicodeString& text) = 0;
    virtual void FocusRect(const TRect& rect) = 0;
    // Later drawing is cut to Rect; nullptr lifts the cut.
    virtual void SetClip(const TRect* rect) = 0;
    // The RGB value a colour is painted in (system colours as the screen shows them).
    virtual TColor ResolveColor(TColor color) { return ColorToRGB(color); }
};

// ExtTextOut's reading-order flag, the only one the canvas takes.
inline constexpr int ETO_RTLREADING = 0x80;

class TCanvas {
  public:
    TCanvas();
    explicit TCanvas(TCanvasPainter* painter);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBrush& Brush() { return brush_; }
    TPen& Pen() { return pen_; }
    TFont& Font() { return *font_; }
    TCanvasPainter* Painter() const { return painter_; }
    void SetPainter(TCanvasPainter* painter) { painter_ = painter; }
    // ETO_RTLREADING or 0; applies to TextOut and TextRect.
    int TextFlags() const { return textFlags_; }
    void SetTextFlags(int flags) { textFlags_ = flags; }

    void FillRect(const TRect& rect);
    void FrameRect(const TRect& rect);
    // Outline with the pen and fill with the brush, the right and bottom edges excluded.
    void Rectangle(const TRect& rect);
    void MoveTo(int x, int y) { penPos_ = {x, y}; }
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos_; }
    void Polyline(const std::vector<TPoint>& points);
    void Polygon(const std::vector<TPoint>& points);
    void TextOut(int x, int y, const UnicodeString& text);
    // Fills Rect with the brush (unless it is clear) and draws the text at X, Y cut to Rect.
    void TextRect(const TRect& rect, int x, int y, const UnicodeString& text);
    int TextWidth(const UnicodeString& text);
    int TextHeight(const UnicodeString& text);
    void DrawFocusRect(const TRect& rect);
    // The RGB value a colour is painted in on this canvas.
    TColor ColorToRGB(TColor color) const;
    // Later drawing is cut to Rect; ClearClip lifts the cut.
    void ClipTo(const TRect& rect);
    void ClearClip();

  private:
    TCanvasPainter* painter_ = nullptr;
    TBrush brush_;
    TPen pen_;
    std::unique_ptr<TFont> font_;
    TPoint penPos_;
    int textFlags_ = 0;
};

} // namespace vcl

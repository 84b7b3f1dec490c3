/*
 * Maps colour, charset, cursor and font enum values to their names, lets fonts, bitmaps and
 * pictures be streamed and copied, and gives a canvas its drawing calls. A font keeps its size
 * only as a height, from which points are worked out when asked for. Bitmaps and pictures carry
 * their bytes as one opaque block. The canvas holds a brush, a pen, a font and a pen position,
 * decides from them whether a call has anything to draw, and hands the rest to its painter.
 * Colours pass to the painter unresolved, so system colours can follow the screen.
 */
#include "platform/vcl/Graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>

#include "platform/vcl/ComponentStream.h"

namespace vcl {

namespace {
constexpr TColor Sys(int index) {
    // Works unsigned because clSystemColor is negative as an int32_t. Sys(5) gives 0xFF000005, the
    // same value as clWindow.
    return TColor(uint32_t(clSystemColor) | uint32_t(index));
}
} // namespace

// Red is the low byte, so clMaroon is 0x000080 and clNavy 0x800000. System index 25 has no name
// here.
const TIdentMap ColorIdents{
    {clBlack, u"clBlack"},
    {0x000080, u"clMaroon"},
    {0x008000, u"clGreen"},
    {0x008080, u"clOlive"},
    {0x800000, u"clNavy"},
    {0x800080, u"clPurple"},
    {0x808000, u"clTeal"},
    {0x808080, u"clGray"},
    {0xC0C0C0, u"clSilver"},
    {clRed, u"clRed"},
    {0x00FF00, u"clLime"},
    {0x00FFFF, u"clYellow"},
    {0xFF0000, u"clBlue"},
    {0xFF00FF, u"clFuchsia"},
    {0xFFFF00, u"clAqua"},
    {clWhite, u"clWhite"},
    {clNone, u"clNone"},
    {clDefault, u"clDefault"},
    {Sys(0), u"clScrollBar"},
    {Sys(1), u"clBackground"},
    {Sys(2), u"clActiveCaption"},
    {Sys(3), u"clInactiveCaption"},
    {Sys(4), u"clMenu"},
    {Sys(5), u"clWindow"},
    {Sys(6), u"clWindowFrame"},
    {Sys(7), u"clMenuText"},
    {Sys(8), u"clWindowText"},
    {Sys(9), u"clCaptionText"},
    {Sys(10), u"clActiveBorder"},
    {Sys(11), u"clInactiveBorder"},
    {Sys(12), u"clAppWorkSpace"},
    {Sys(13), u"clHighlight"},
    {Sys(14), u"clHighlightText"},
    {Sys(15), u"clBtnFace"},
    {Sys(16), u"clBtnShadow"},
    {Sys(17), u"clGrayText"},
    {Sys(18), u"clBtnText"},
    {Sys(19), u"clInactiveCaptionText"},
    {Sys(20), u"clBtnHighlight"},
    {Sys(21), u"cl3DDkShadow"},
    {Sys(22), u"cl3DLight"},
    {Sys(23), u"clInfoText"},
    {Sys(24), u"clInfoBk"},
    {Sys(26), u"clHotLight"},
    {Sys(27), u"clGradientActiveCaption"},
    {Sys(28), u"clGradientInactiveCaption"},
    {Sys(29), u"clMenuHighlight"},
    {Sys(30), u"clMenuBar"},
};

const TIdentMap CharsetIdents{
    {0, u"ANSI_CHARSET"},      {1, u"DEFAULT_CHARSET"},    {2, u"SYMBOL_CHARSET"},
    {77, u"MAC_CHARSET"},      {128, u"SHIFTJIS_CHARSET"}, {129, u"HANGEUL_CHARSET"},
    {130, u"JOHAB_CHARSET"},   {134, u"GB2312_CHARSET"},   {136, u"CHINESEBIG5_CHARSET"},
    {161, u"GREEK_CHARSET"},   {162, u"TURKISH_CHARSET"},  {163, u"VIETNAMESE_CHARSET"},
    {177, u"HEBREW_CHARSET"},  {178, u"ARABIC_CHARSET"},   {186, u"BALTIC_CHARSET"},
    {204, u"RUSSIAN_CHARSET"}, {222, u"THAI_CHARSET"},     {238, u"EASTEUROPE_CHARSET"},
    {255, u"OEM_CHARSET"},
};

// Keys are zero or negative and not contiguous: -5 has no entry.
const TIdentMap CursorIdents{
    {0, u"crDefault"},     {-1, u"crNone"},     {-2, u"crArrow"},      {-3, u"crCross"},
    {-4, u"crIBeam"},      {-6, u"crSizeNESW"}, {-7, u"crSizeNS"},     {-8, u"crSizeNWSE"},
    {-9, u"crSizeWE"},     {-10, u"crUpArrow"}, {-11, u"crHourGlass"}, {-12, u"crDrag"},
    {-13, u"crNoDrop"},    {-14, u"crHSplit"},  {-15, u"crVSplit"},    {-16, u"crMultiDrag"},
    {-17, u"crSQLWait"},   {-18, u"crNo"},      {-19, u"crAppStart"},  {-20, u"crHelp"},
    {-21, u"crHandPoint"}, {-22, u"crSizeAll"},
};

// No values are given, so a name's position is its link to TFontStyle: fsBold must stay first (0)
// and fsStrikeOut last (3).
const TEnumInfo FontStyleInfo{u"TFontStyle",
                              {u"fsBold", u"fsItalic", u"fsUnderline", u"fsStrikeOut"}};
const TEnumInfo FontPitchInfo{u"TFontPitch", {u"fpDefault", u"fpVariable", u"fpFixed"}};

// The table is built once, on the first call. Idents and Stored qualify the property declared just
// before them, so their place in the chain matters. Size is marked as not stored because Height
// already carries it.
const TClassInfo& TFont::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TFont>(u"TFont", &TPersistent::StaticClass())
            .Integer(u"Charset", &TFont::Charset, &TFont::SetCharset, DEFAULT_CHARSET)
            .Idents(CharsetIdents)
            .Integer(u"Color", &TFont::Color, &TFont::SetColor, clWindowText)
            .Idents(ColorIdents)
            .Integer(u"Height", &TFont::Height, &TFont::SetHeight)
            .String(u"Name", &TFont::Name, &TFont::SetName)
            .Enum(u"Pitch", FontPitchInfo, &TFont::Pitch, &TFont::SetPitch, fpDefault)
            .Integer(u"Size", &TFont::Size, &TFont::SetSize)
            .Stored([](TFont&) { return false; })
            .Set(u"Style", FontStyleInfo, &TFont::Style, &TFont::SetStyle, 0);
    return info;
}

// Inverts SetSize with rounding: height -11 at 96 pixels per inch is 11 * 72 / 96 = 8.25, so 8
// points. A positive (cell) height gives a negative size. The divisor stays above zero because
// SetPixelsPerInch replaces other values with 96.
int TFont::Size() const {
    return int(std::lround(-double(height_) * 72 / pixelsPerInch_));
}

void TFont::SetSize(int points) {
    // The minus sign marks a character height. 8 points at 96 pixels per inch is 10.67, stored as
    // -11.
    height_ = -int(std::lround(double(points) * pixelsPerInch_ / 72));
    Changed();
}

// Copies what the font looks like, while pixelsPerInch_ and OnChange stay the target's own. The
// same height can therefore read as another Size: -11 is 8 points at 96 but 7 at 120.
void TFont::Assign(const TPersistent& source) {
    const auto* f = dynamic_cast<const TFont*>(&source);
    if (!f) {
        TPersistent::Assign(source);
        return;
    }
    charset_ = f->charset_;
    color_ = f->color_;
    height_ = f->height_;
    name_ = f->name_;
    pitch_ = f->pitch_;
    style_ = f->style_;
    // One notification after all fields are set, so a listener doesn't see a half-copied font.
    Changed();
}

const TClassInfo& TBitmap::StaticClass() {
    static const TClassInfo info = TClassBuilder<TBitmap>(u"TBitmap", &TPersistent::StaticClass());
    return info;
}

void TBitmap::DefineProperties(TFiler& filer) {
    // The lambdas capture this, so the filer may use them only while the bitmap lives. The last
    // argument tells it whether there are bytes to write.
    filer.DefineBinaryProperty(
        u"Data", [this](const TBytes& b) { data_ = b; }, [this] { return data_; }, !data_.empty());
}

void TBitmap::Assign(const TPersistent& source) {
    const auto* b = dynamic_cast<const TBitmap*>(&source);
    if (!b) {
        TPersistent::Assign(source);
        return;
    }
    data_ = b->data_;
}

const TClassInfo& TPicture::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TPicture>(u"TPicture", &TPersistent::StaticClass());
    return info;
}

UnicodeString TPicture::GraphicClassName() const {
    // The first byte is the name's length and must be less than the total, or the name would run
    // past the end. "TBitmap" has length 7 and needs at least 8 bytes.
    if (data_.empty() || data_[0] >= data_.size())
        return {};
    return UnicodeString(data_.begin() + 1, data_.begin() + 1 + data_[0]);
}

void TPicture::DefineProperties(TFiler& filer) {
    filer.DefineBinaryProperty(
        u"Data", [this](const TBytes& b) { data_ = b; }, [this] { return data_; }, !data_.empty());
}

void TPicture::Assign(const TPersistent& source) {
    const auto* p = dynamic_cast<const TPicture*>(&source);
    if (!p) {
        TPersistent::Assign(source);
        return;
    }
    data_ = p->data_;
}

} // namespace vcl

// ---- TCanvas

namespace vcl {

// Every empty result becomes the all-zero rectangle, so callers can compare with TRect{}.
// Rectangles that only touch, such as 0..10 and 10..20 across, do not intersect.
TRect IntersectRect(const TRect& a, const TRect& b) {
    TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
            std::min(a.Bottom, b.Bottom)};
    if (r.IsEmpty())
        return TRect{};
    return r;
}

TColor ColorToRGB(TColor color) {
    // Anything without the system marker just loses its top byte, so clNone comes out white and
    // clDefault black.
    if ((uint32_t(color) & 0xFF000000u) != uint32_t(clSystemColor))
        return color & 0xFFFFFF;
    // The system's default colour scheme, by system colour index.
    static constexpr TColor scheme[] = {
        0xC8C8C8, 0x000000, 0xD1B499, 0xDBCDBF, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
        0x000000, 0x000000, 0xB4B4B4, 0xFCF7F4, 0xABABAB, 0xD77800, 0xFFFFFF, 0xF0F0F0,
        0xA0A0A0, 0x6D6D6D, 0x000000, 0x000000, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
        0xE1FFFF, 0x000000, 0xCC6600, 0xEAD1B9, 0xF2E4D7, 0xD77800, 0xF0F0F0};
    const uint32_t index = uint32_t(color) & 0xFF;
    // clBtnFace has index 15 and gives 0xF0F0F0; an index past the table gives black.
    return index < std::size(scheme) ? scheme[index] : clBlack;
}

TColor TCanvas::ColorToRGB(TColor color) const {
    // The vcl:: prefix is needed: the member hides the free function, and an unqualified call
    // would find the member again.
    return painter_ ? painter_->ResolveColor(color) : vcl::ColorToRGB(color);
}

TCanvas::TCanvas() : font_(std::make_unique<TFont>()) {}

// Delegates so that font_ is always set. The painter is not owned and must outlive its use here.
TCanvas::TCanvas(TCanvasPainter* painter) : TCanvas() {
    painter_ = painter;
}

void TCanvas::FillRect(const TRect& rect) {
    if (painter_ && brush_.Style != bsClear && !rect.IsEmpty())
        painter_->FillRect(rect, brush_.Color);
}

// The outline takes the brush's colour, even when the brush is clear, and a default pen one pixel
// wide. The canvas's own pen and pen position are left alone.
void TCanvas::FrameRect(const TRect& rect) {
    if (!painter_ || rect.IsEmpty())
        return;
    TPen pen;
    pen.Color = brush_.Color;
    // Right and bottom lie outside the rectangle, hence the - 1: for 0, 0, 10, 5 the far corner is
    // 9, 4. The fifth point closes the outline.
    painter_->Polyline({{rect.Left, rect.Top},
                        {rect.Right - 1, rect.Top},
                        {rect.Right - 1, rect.Bottom - 1},
                        {rect.Left, rect.Bottom - 1},
                        {rect.Left, rect.Top}},
                       pen);
}

void TCanvas::Rectangle(const TRect& rect) {
    if (!painter_ || rect.IsEmpty())
        return;
    // Filled first, so that the outline lies on top.
    FillRect(rect);
    if (pen_.Style != psClear)
        painter_->Polyline({{rect.Left, rect.Top},
                            {rect.Right - 1, rect.Top},
                            {rect.Right - 1, rect.Bottom - 1},
                            {rect.Left, rect.Bottom - 1},
                            {rect.Left, rect.Top}},
                           pen_);
}

void TCanvas::LineTo(int x, int y) {
    if (painter_ && pen_.Style != psClear)
        painter_->Polyline({penPos_, {x, y}}, pen_);
    // Moves even when nothing is drawn, so the next segment starts at the right place.
    penPos_ = {x, y};
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
    if (painter_ && pen_.Style != psClear && points.size() > 1)
        painter_->Polyline(points, pen_);
    if (!points.empty())
        penPos_ = points.back();
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
    // Fewer than three points enclose no area. The pen and brush styles are left to the painter,
    // and the pen position doesn't move.
    if (painter_ && points.size() > 2)
        painter_->Polygon(points, pen_, brush_);
}

void TCanvas::TextOut(int x, int y, const UnicodeString& text) {
    if (!painter_)
        return;
    // The measured text size bounds both the background and the clip.
    TRect area{x, y, x + TextWidth(text), y + TextHeight(text)};
    if (brush_.Style != bsClear)
        painter_->FillRect(area, brush_.Color);
    painter_->Text(area, x, y, text, *font_, (textFlags_ & ETO_RTLREADING) != 0);
    // The pen ends at the right edge of the text, at its top, so more text can follow on.
    penPos_ = {area.Right, y};
}

void TCanvas::TextRect(const TRect& rect, int x, int y, const UnicodeString& text) {
    if (!painter_ || rect.IsEmpty())
        return;
    if (brush_.Style != bsClear)
        painter_->FillRect(rect, brush_.Color);
    painter_->Text(rect, x, y, text, *font_, (textFlags_ & ETO_RTLREADING) != 0);
}

// Without a painter, text is measured at half the font's pixel height per character and one
// pixel height plus a quarter per line: close enough for layout decisions in headless runs.
int TCanvas::TextWidth(const UnicodeString& text) {
    if (painter_)
        return painter_->TextWidth(*font_, text);
    // Five characters at height -11 give 5 * 11 / 2 = 27. The absolute value serves both signs of
    // Height.
    return int(text.size()) * std::abs(font_->Height()) / 2;
}

int TCanvas::TextHeight(const UnicodeString& text) {
    if (painter_)
        return painter_->TextHeight(*font_, text);
    // Multiplying first keeps the quarter: 11 * 5 / 4 = 13.
    return std::abs(font_->Height()) * 5 / 4;
}

void TCanvas::DrawFocusRect(const TRect& rect) {
    if (painter_ && !rect.IsEmpty())
        painter_->FocusRect(rect);
}

void TCanvas::ClipTo(const TRect& rect) {
    // Passes the address of the caller's rectangle, so a painter that needs it after the call must
    // copy it.
    if (painter_)
        painter_->SetClip(&rect);
}

void TCanvas::ClearClip() {
    if (painter_)
        painter_->SetClip(nullptr);
}

} // namespace vcl

/*
 * Declares the small classes that the component tests stream, compare and destroy. A form owns
 * controls, and a control holds a font, a string list and a collection of columns as parts of
 * itself, while its buddy is only a reference to a component owned elsewhere. The published names
 * and defaults live in the class tables of the source file, so initial values here must agree with
 * the defaults there.
 */
#pragma once
// Small component classes for the component model tests: a form, controls with a font,
// a string list, a collection of columns and a reference to another component.
#include <memory>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Component.h"

namespace comptest {

using rtl::UnicodeString;

// The values index the names in AlignInfo, so both must change together.
enum TAlign : uint8_t { alNone = 0, alTop = 1, alBottom = 2, alClient = 3 };
// Each value is a bit position in a set: bold and underline together are 1 + 4 = 5, and the
// largest set of these four is 15.
enum TFontStyle : uint8_t { fsBold = 0, fsItalic = 1, fsUnderline = 2, fsStrikeOut = 3 };
using TFontStyles = rtl::TSet<TFontStyle>;
extern const vcl::TEnumInfo AlignInfo;
extern const vcl::TEnumInfo FontStyleInfo;

// A persistent part rather than a component: it has no owner or name and is streamed through the
// object that holds it, as in Font.Size.
class TFont : public vcl::TPersistent {
    VCL_DECLARE_CLASS(TFont)
  public:
    const UnicodeString& Name() const { return name_; }
    void SetName(const UnicodeString& v) { name_ = v; }
    int Size() const { return size_; }
    void SetSize(int v) { size_ = v; }
    TFontStyles Style() const { return style_; }
    void SetStyle(TFontStyles v) { style_ = v; }
    void Assign(const vcl::TPersistent& source) override;

  private:
    UnicodeString name_ = u"Tahoma";
    // Equals the default in the class table. If the two differed, a font at the table's default
    // would be left out of the stream and read back with another size.
    int size_ = 8;
    TFontStyles style_;
};

class TColumn : public vcl::TCollectionItem {
    VCL_DECLARE_CLASS(TColumn)
  public:
    using vcl::TCollectionItem::TCollectionItem;
    const UnicodeString& Title() const { return title_; }
    void SetTitle(const UnicodeString& v) { title_ = v; }
    int Width() const { return width_; }
    void SetWidth(int v) { width_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    // Points into the column itself, so it is valid only as long as the column is. The same goes
    // for PickList.
    TFont* Font() { return &font_; }
    rtl::TStringList* PickList() { return &pickList_; }

  private:
    UnicodeString title_;
    // Must stay equal to the default for Width in the class table, for the same reason as the font
    // size.
    int width_ = 64;
    bool visible_ = true;
    TFont font_;
    rtl::TStringList pickList_;
};

// A control with one property of every kind.
class TTestControl : public vcl::TComponent {
    VCL_DECLARE_CLASS(TTestControl)
  public:
    explicit TTestControl(vcl::TComponent* owner);
    ~TTestControl() override;

    const UnicodeString& Caption() const { return caption_; }
    void SetCaption(const UnicodeString& v) { caption_ = v; }
    int Width() const { return width_; }
    void SetWidth(int v) { width_ = v; }
    TAlign Align() const { return align_; }
    void SetAlign(TAlign v) { align_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    double Ratio() const { return ratio_; }
    void SetRatio(double v) { ratio_ = v; }
    float Scale() const { return scale_; }
    void SetScale(float v) { scale_ = v; }
    long double Price() const { return price_; }
    void SetPrice(long double v) { price_ = v; }
    int64_t Big() const { return big_; }
    void SetBig(int64_t v) { big_ = v; }
    TFont* Font() const { return font_.get(); }
    // Copies the contents, so the caller keeps v and pointers from Font() stay valid. It
    // dereferences v, which therefore must not be null.
    void SetFont(TFont* v) { font_->Assign(*v); }
    rtl::TStringList* Items() const { return items_.get(); }
    vcl::TCollection* Columns() const { return columns_.get(); }
    vcl::TComponent* Buddy() const { return buddy_; }
    void SetBuddy(vcl::TComponent* v);

    static int Alive; // instances not yet destroyed

  protected:
    void Notification(vcl::TComponent* component, vcl::TOperation operation) override;

  private:
    UnicodeString caption_;
    int width_ = 0;
    TAlign align_ = alNone;
    bool visible_ = true;
    double ratio_ = 0;
    float scale_ = 0;
    long double price_ = 0;
    int64_t big_ = 0;
    std::unique_ptr<TFont> font_ = std::make_unique<TFont>();
    std::unique_ptr<rtl::TStringList> items_ = std::make_unique<rtl::TStringList>();
    std::unique_ptr<vcl::TCollection> columns_;
    // Not owned. Notification clears it when the component it points to is destroyed first.
    vcl::TComponent* buddy_ = nullptr;
};

// Adds one property to an inherited set, which lets the tests check that base class properties are
// found and streamed too.
class TTestPanel : public TTestControl {
    VCL_DECLARE_CLASS(TTestPanel)
  public:
    using TTestControl::TTestControl;
    int Color() const { return color_; }
    void SetColor(int v) { color_ = v; }

  private:
    int color_ = 0xFFFFFF;
};

class TTestForm : public vcl::TComponent {
    VCL_DECLARE_CLASS(TTestForm)
  public:
    using vcl::TComponent::TComponent;
    const UnicodeString& Caption() const { return caption_; }
    void SetCaption(const UnicodeString& v) { caption_ = v; }
    // The round trip test expects exactly one call for a whole read, however many children the
    // stream holds.
    int LoadedCount = 0;
    void Loaded() override { ++LoadedCount; }

  private:
    UnicodeString caption_;
};

// Registers the classes above (once).
void RegisterTestClasses();

// A small form: Form1 "Main" owns Panel1 (owning Button1, which refers to Edit1) and Edit1
// with a font, items, columns, a set, floats and an int64.
std::unique_ptr<TTestForm> MakeSampleForm();

} // namespace comptest

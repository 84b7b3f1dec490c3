#pragma once
// Common controls: page controls with tab sheets, status bars with panels, tool bars with
// buttons.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vcl/Controls.h"

namespace vcl {

class TTabSheet;
class TPopupMenu;

class TPageControl : public TWinControl {
    VCL_DECLARE_CLASS(TPageControl)
  public:
    explicit TPageControl(TComponent* owner);
    ~TPageControl() override;
    int PageCount() const { return int(pages_.size()); }
    TTabSheet* Pages(int index) const; // EListError out of range
    TTabSheet* ActivePage() const { return activePage_; }
    void SetActivePage(TTabSheet* page);
    int ActivePageIndex() const;
    void SetActivePageIndex(int index);
    TNotifyEvent OnChange;

    void SetChildOrder(TComponent* child, int order) override;

  private:
    friend class TTabSheet;
    std::vector<TTabSheet*> pages_;
    TTabSheet* activePage_ = nullptr;

  protected:
    bool DefaultTabStop() const override { return true; }
};

class TTabSheet : public TWinControl {
    VCL_DECLARE_CLASS(TTabSheet)
  public:
    explicit TTabSheet(TComponent* owner) : TWinControl(owner) {}
    ~TTabSheet() override;
    TPageControl* PageControl() const { return pageControl_; }
    void SetPageControl(TPageControl* control);
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    int PageIndex() const;
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool v) { tabVisible_ = v; }
    // A tab sheet's parent is its page control.
    void SetParent(TWinControl* parent) override;

  private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    int imageIndex_ = -1;
    bool tabVisible_ = true;

  protected:
    bool BoundsStored() const override { return false; }
};

class TStatusPanel : public TCollectionItem {
    VCL_DECLARE_CLASS(TStatusPanel)
  public:
    using TCollectionItem::TCollectionItem;
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { alignment_ = v; }
    const UnicodeString& Text() const { return text_; }
    void SetText(const UnicodeString& v) { text_ = v; }
    int Width() const { return width_; }
    void SetWidth(int v) { width_ = v; }

  private:
    TAlignment alignment_ = taLeftJustify;
    UnicodeString text_;
    int width_ = 50;
};

class TStatusBar : public TWinControl {
    VCL_DECLARE_CLASS(TStatusBar)
  public:
    explicit TStatusBar(TComponent* owner);
    TCollection* Panels() const { return panels_.get(); }
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool v) { simplePanel_ = v; }
    const UnicodeString& SimpleText() const { return simpleText_; }
    void SetSimpleText(const UnicodeString& v) { simpleText_ = v; }

  private:
    std::unique_ptr<TCollection> panels_;
    bool simplePanel_ = false;
    UnicodeString simpleText_;

  protected:
    TAlign DefaultAlign() const override { return alBottom; }
};

class TToolBar : public TWinControl {
    VCL_DECLARE_CLASS(TToolBar)
  public:
    explicit TToolBar(TComponent* owner);
    int ButtonHeight() const { return buttonHeight_; }
    void SetButtonHeight(int v) { buttonHeight_ = v; }
    int ButtonWidth() const { return buttonWidth_; }
    void SetButtonWidth(int v) { buttonWidth_ = v; }
    bool Flat() const { return flat_; }
    void SetFlat(bool v) { flat_ = v; }
    bool ShowCaptions() const { return showCaptions_; }
    void SetShowCaptions(bool v) { showCaptions_ = v; }

  private:
    int buttonHeight_ = 22;
    int buttonWidth_ = 23;
    bool flat_ = true;
    bool showCaptions_ = false;

  protected:
    TAlign DefaultAlign() const override { return alTop; }
};

enum TToolButtonStyle : uint8_t {
    tbsButton = 0,
    tbsCheck = 1,
    tbsDropDown = 2,
    tbsSeparator = 3,
    tbsDivider = 4,
    tbsTextButton = 5
};
extern const TEnumInfo ToolButtonStyleInfo;

class TToolButton : public TGraphicControl {
    VCL_DECLARE_CLASS(TToolButton)
  public:
    explicit TToolButton(TComponent* owner) : TGraphicControl(owner) {}
    bool Down() const { return down_; }
    void SetDown(bool v) { down_ = v; }
    TPopupMenu* DropdownMenu() const { return dropdownMenu_; }
    void SetDropdownMenu(TPopupMenu* v);
    bool Grouped() const { return grouped_; }
    void SetGrouped(bool v) { grouped_ = v; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v) { imageIndex_ = v; }
    TToolButtonStyle Style() const { return style_; }
    void SetStyle(TToolButtonStyle v) { style_ = v; }

  protected:
    void Notification(TComponent* component, TOperation operation) override;

  private:
    bool down_ = false;
    TPopupMenu* dropdownMenu_ = nullptr;
    bool grouped_ = false;
    int imageIndex_ = -1;
    TToolButtonStyle style_ = tbsButton;
};

} // namespace vcl

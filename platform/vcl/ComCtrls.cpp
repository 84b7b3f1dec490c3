#include "platform/vcl/ComCtrls.h"

#include <algorithm>

#include "platform/rtl/Classes.h"
#include "platform/vcl/Menus.h"

namespace vcl {

const TEnumInfo ToolButtonStyleInfo{
    u"TToolButtonStyle",
    {u"tbsButton", u"tbsCheck", u"tbsDropDown", u"tbsSeparator", u"tbsDivider", u"tbsTextButton"}};

// ---- Page controls

const TClassInfo& TPageControl::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TPageControl>(u"TPageControl", &TWinControl::StaticClass())
            .Object(u"ActivePage", TTabSheet::StaticClass(), &TPageControl::ActivePage,
                    &TPageControl::SetActivePage)
            .Event(u"OnChange", &TPageControl::OnChange);
    return info;
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
}

TPageControl::~TPageControl() {
    for (TTabSheet* page : std::vector<TTabSheet*>(pages_))
        page->pageControl_ = nullptr;
    pages_.clear();
}

TTabSheet* TPageControl::Pages(int index) const {
    if (index < 0 || index >= PageCount())
        rtl::RaiseListIndexError(index);
    return pages_[size_t(index)];
}

void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->PageControl() != this)
        return;
    activePage_ = page;
}

int TPageControl::ActivePageIndex() const {
    auto it = std::find(pages_.begin(), pages_.end(), activePage_);
    return it == pages_.end() ? -1 : int(it - pages_.begin());
}

void TPageControl::SetActivePageIndex(int index) {
    SetActivePage(index >= 0 && index < PageCount() ? pages_[size_t(index)] : nullptr);
}

void TPageControl::SetChildOrder(TComponent* child, int order) {
    TWinControl::SetChildOrder(child, order);
    auto it = std::find(pages_.begin(), pages_.end(), child);
    if (it == pages_.end() || order < 0)
        return;
    TTabSheet* page = *it;
    pages_.erase(it);
    pages_.insert(pages_.begin() + std::min<size_t>(size_t(order), pages_.size()), page);
}

const TClassInfo& TTabSheet::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TTabSheet>(u"TTabSheet", &TWinControl::StaticClass())
            .String(u"Caption", &TTabSheet::Caption, &TTabSheet::SetCaption)
            .Integer(u"ImageIndex", &TTabSheet::ImageIndex, &TTabSheet::SetImageIndex, -1)
            .Boolean(u"TabVisible", &TTabSheet::TabVisible, &TTabSheet::SetTabVisible, true);
    return info;
}

TTabSheet::~TTabSheet() {
    SetPageControl(nullptr);
}

void TTabSheet::SetPageControl(TPageControl* control) {
    if (control == pageControl_)
        return;
    if (pageControl_) {
        auto& pages = pageControl_->pages_;
        pages.erase(std::remove(pages.begin(), pages.end(), this), pages.end());
        if (pageControl_->activePage_ == this)
            pageControl_->activePage_ = nullptr;
    }
    pageControl_ = control;
    if (control)
        control->pages_.push_back(this);
    TWinControl::SetParent(control);
}

void TTabSheet::SetParent(TWinControl* parent) {
    if (auto* pages = dynamic_cast<TPageControl*>(parent); pages || !parent)
        SetPageControl(pages);
    else
        TWinControl::SetParent(parent);
}

int TTabSheet::PageIndex() const {
    if (!pageControl_)
        return -1;
    auto& pages = pageControl_->pages_;
    return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// ---- Status bars

const TClassInfo& TStatusPanel::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TStatusPanel>(u"TStatusPanel", &TCollectionItem::StaticClass())
            .Enum(u"Alignment", AlignmentInfo, &TStatusPanel::Alignment,
                  &TStatusPanel::SetAlignment, taLeftJustify)
            .String(u"Text", &TStatusPanel::Text, &TStatusPanel::SetText)
            .Integer(u"Width", &TStatusPanel::Width, &TStatusPanel::SetWidth, 50);
    return info;
}

const TClassInfo& TStatusBar::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TStatusBar>(u"TStatusBar", &TWinControl::StaticClass())
            .Object(u"Panels", TCollection::StaticClass(), &TStatusBar::Panels)
            .Boolean(u"SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel, false)
            .String(u"SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText);
    return info;
}

TStatusBar::TStatusBar(TComponent* owner)
    : TWinControl(owner), panels_(std::make_unique<TCollection>(TStatusPanel::StaticClass())) {
    SetAlign(alBottom);
}

// ---- Tool bars

const TClassInfo& TToolBar::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TToolBar>(u"TToolBar", &TWinControl::StaticClass())
            .Integer(u"ButtonHeight", &TToolBar::ButtonHeight, &TToolBar::SetButtonHeight, 22)
            .Integer(u"ButtonWidth", &TToolBar::ButtonWidth, &TToolBar::SetButtonWidth, 23)
            .Boolean(u"Flat", &TToolBar::Flat, &TToolBar::SetFlat, true)
            .Boolean(u"ShowCaptions", &TToolBar::ShowCaptions, &TToolBar::SetShowCaptions, false);
    return info;
}

TToolBar::TToolBar(TComponent* owner) : TWinControl(owner) {
    SetAlign(alTop);
}

const TClassInfo& TToolButton::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TToolButton>(u"TToolButton", &TGraphicControl::StaticClass())
            .String(u"Caption", &TToolButton::Caption, &TToolButton::SetCaption)
            .Boolean(u"Down", &TToolButton::Down, &TToolButton::SetDown, false)
            .Object(u"DropdownMenu", TPopupMenu::StaticClass(), &TToolButton::DropdownMenu,
                    &TToolButton::SetDropdownMenu)
            .Boolean(u"Grouped", &TToolButton::Grouped, &TToolButton::SetGrouped, false)
            .Integer(u"ImageIndex", &TToolButton::ImageIndex, &TToolButton::SetImageIndex, -1)
            .Enum(u"Style", ToolButtonStyleInfo, &TToolButton::Style, &TToolButton::SetStyle,
                  tbsButton);
    return info;
}

void TToolButton::SetDropdownMenu(TPopupMenu* v) {
    dropdownMenu_ = v;
    if (v)
        v->FreeNotification(this);
}

void TToolButton::Notification(TComponent* component, TOperation operation) {
    TGraphicControl::Notification(component, operation);
    if (operation == opRemove && component == dropdownMenu_)
        dropdownMenu_ = nullptr;
}

} // namespace vcl

/*
 * Holds the state and rules of page controls, status bars, tool buttons, progress bars, page
 * scrollers and tree views; setters store a value, bring it into range where needed and call
 * Changed. Page controls and their sheets point at each other, and TTabSheet::SetPageControl keeps
 * both sides in step. In a tree, the view owns the node list, the list owns the top nodes and a
 * node owns its children. Node edits report to the list, which passes them on to the view or holds
 * them back between BeginUpdate and EndUpdate. Methods for user actions run the events that the
 * plain setters mostly leave out.
 */
#include "platform/vcl/ComCtrls.h"

#include <algorithm>
#include <functional>

#include "platform/rtl/Classes.h"
#include "platform/vcl/ComponentStream.h"
#include "platform/vcl/Menus.h"

namespace vcl {

const TEnumInfo StatusPanelStyleInfo{u"TStatusPanelStyle", {u"psText", u"psOwnerDraw"}};
const TEnumInfo StatusPanelBevelInfo{u"TStatusPanelBevel", {u"pbNone", u"pbLowered", u"pbRaised"}};
const TEnumInfo ProgressBarOrientationInfo{u"TProgressBarOrientation",
                                           {u"pbHorizontal", u"pbVertical"}};
const TEnumInfo PageScrollerOrientationInfo{u"TPageScrollerOrientation",
                                            {u"soHorizontal", u"soVertical"}};

const TEnumInfo ToolButtonStyleInfo{
    u"TToolButtonStyle",
    {u"tbsButton", u"tbsCheck", u"tbsDropDown", u"tbsSeparator", u"tbsDivider", u"tbsTextButton"}};

// ---- Page controls

const TClassInfo& TPageControl::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TPageControl>(u"TPageControl", &TWinControl::StaticClass())
            .Object(u"ActivePage", TTabSheet::StaticClass(), &TPageControl::ActivePage,
                    &TPageControl::SetActivePage)
            .Event(u"OnChange", &TPageControl::OnChange)
            .Event(u"OnChanging", &TPageControl::OnChanging);
    return info;
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
}

// Unlinks the sheets first. A sheet destroyed later then finds no page control and leaves
// SetPageControl at once, instead of reaching into the page list of a control that is gone.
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

// Ignores a page of another control; nullptr means no active page. No event runs here: OnChanging
// and OnChange belong to TabClicked.
void TPageControl::SetActivePage(TTabSheet* page) {
    if (page && page->PageControl() != this)
        return;
    activePage_ = page;
    Changed();
    // Each sheet is told too, after activePage_ is set, so that one reacting to the call sees the
    // new active page.
    for (TTabSheet* p : pages_)
        p->Changed();
}

// The path of a user's click: OnChanging may refuse by clearing allow, then the page changes, then
// OnChange runs. A click on the active tab or outside the tabs does nothing.
void TPageControl::TabClicked(int index) {
    if (index < 0 || index >= PageCount() || pages_[size_t(index)] == activePage_)
        return;
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    if (!allow)
        return;
    // The index is checked again inside. If the OnChanging handler removed pages and the index is
    // now past the end, the result is no active page rather than a read outside the list.
    SetActivePageIndex(index);
    if (OnChange)
        OnChange(this);
}

// Gives -1 when no page is active, since pages_ holds no null pointer to match.
int TPageControl::ActivePageIndex() const {
    auto it = std::find(pages_.begin(), pages_.end(), activePage_);
    return it == pages_.end() ? -1 : int(it - pages_.begin());
}

void TPageControl::SetActivePageIndex(int index) {
    SetActivePage(index >= 0 && index < PageCount() ? pages_[size_t(index)] : nullptr);
}

// Keeps the page order in step with the child order. A child that is not a page, or a negative
// order, leaves pages_ alone.
void TPageControl::SetChildOrder(TComponent* child, int order) {
    TWinControl::SetChildOrder(child, order);
    auto it = std::find(pages_.begin(), pages_.end(), child);
    if (it == pages_.end() || order < 0)
        return;
    TTabSheet* page = *it;
    pages_.erase(it);
    // The limit is taken after the erase. With pages A, B, C, moving A to 2 leaves B, C and
    // inserts at 2, giving B, C, A; an order of 9 is cut to 2 and gives the same.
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

// Leaving the page control here removes the sheet from its page list and from its active page, so
// neither keeps a pointer to a freed sheet.
TTabSheet::~TTabSheet() {
    SetPageControl(nullptr);
}

// Moves the sheet from its old page control to the end of the new one's pages; nullptr just takes
// it out. If it was the active page, the old control is left with none: no neighbour is chosen in
// its place.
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
    // The base version is called by name. The override in this class would come back to this
    // method, find the control unchanged and return before the parent was set.
    TWinControl::SetParent(control);
}

// A page control as parent, or no parent, goes through SetPageControl so that the page list
// follows the parent.
void TTabSheet::SetParent(TWinControl* parent) {
    if (auto* pages = dynamic_cast<TPageControl*>(parent); pages || !parent)
        SetPageControl(pages);
    else
        TWinControl::SetParent(parent);
}

int TTabSheet::PageIndex() const {
    if (!pageControl_)
        return -1;
    // The search finds the sheet, because SetPageControl sets pageControl_ and adds to pages_
    // together.
    auto& pages = pageControl_->pages_;
    return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

// ---- Status bars

const TClassInfo& TStatusPanel::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TStatusPanel>(u"TStatusPanel", &TCollectionItem::StaticClass())
            .Enum(u"Alignment", AlignmentInfo, &TStatusPanel::Alignment,
                  &TStatusPanel::SetAlignment, taLeftJustify)
            .Enum(u"Bevel", StatusPanelBevelInfo, &TStatusPanel::Bevel, &TStatusPanel::SetBevel,
                  pbLowered)
            .Enum(u"Style", StatusPanelStyleInfo, &TStatusPanel::Style, &TStatusPanel::SetStyle,
                  psText)
            .String(u"Text", &TStatusPanel::Text, &TStatusPanel::SetText)
            .Integer(u"Width", &TStatusPanel::Width, &TStatusPanel::SetWidth, 50);
    return info;
}

const TClassInfo& TStatusBar::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TStatusBar>(u"TStatusBar", &TWinControl::StaticClass())
            .Object(u"Panels", TCollection::StaticClass(), &TStatusBar::Panels)
            .Boolean(u"SimplePanel", &TStatusBar::SimplePanel, &TStatusBar::SetSimplePanel, false)
            .String(u"SimpleText", &TStatusBar::SimpleText, &TStatusBar::SetSimpleText)
            .Event(u"OnDrawPanel", &TStatusBar::OnDrawPanel);
    return info;
}

TStatusBar::TStatusBar(TComponent* owner)
    : TWinControl(owner), panels_(std::make_unique<TCollection>(TStatusPanel::StaticClass())),
      canvas_(std::make_unique<TCanvas>()) {
    // The collection reports changes to its panels through this hook, which captures the bar and
    // so must not outlive it.
    panels_->OnChange = [this] { Changed(); };
    SetAlign(alBottom);
}

// The panels are destroyed after this body has run. Without the reset, a change reported while
// they go would call into a bar that is already partly destroyed.
TStatusBar::~TStatusBar() {
    panels_->OnChange = nullptr;
}

void TStatusBar::DrawPanel(TStatusPanel* panel, const TRect& rect) {
    // The font is set again for each panel, so a handler that changes the canvas font for one
    // panel does not affect the next.
    canvas_->Font().Assign(*Font());
    if (OnDrawPanel)
        OnDrawPanel(this, panel, rect);
}

// Finds a panel's left edge by adding the widths before it. The last panel takes the rest of the
// bar: with widths 50, 80 and 50 in a bar of 300, panel 2 starts at 130 and is 170 wide. In a bar
// of 100 its width is 0, not negative.
void TStatusBar::PanelBounds(int index, int barWidth, int& left, int& width) const {
    left = 0;
    for (int i = 0; i < index; ++i)
        left += Panel(i)->Width();
    width = index == panels_->Count() - 1 ? std::max(barWidth - left, 0) : Panel(index)->Width();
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

// The menu is not owned. FreeNotification asks it to announce its removal, and Notification then
// clears the pointer.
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

// ---- Progress bars

const TClassInfo& TProgressBar::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TProgressBar>(u"TProgressBar", &TWinControl::StaticClass())
            .Integer(u"Max", &TProgressBar::Max, &TProgressBar::SetMax, 100)
            .Integer(u"Min", &TProgressBar::Min, &TProgressBar::SetMin, 0)
            .Enum(u"Orientation", ProgressBarOrientationInfo, &TProgressBar::Orientation,
                  &TProgressBar::SetOrientation, pbHorizontal)
            .Integer(u"Position", &TProgressBar::Position, &TProgressBar::SetPosition, 0)
            .Boolean(u"Smooth", &TProgressBar::Smooth, &TProgressBar::SetSmooth, false)
            .Integer(u"Step", &TProgressBar::Step, &TProgressBar::SetStep, 10);
    return info;
}

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
    SetBounds(0, 0, 150, 17);
}

// Brings the position into the new range, except while loading, when the other limit may not have
// been read yet.
void TProgressBar::SetMin(int v) {
    min_ = v;
    // std::clamp needs a low limit no greater than the high one, so a maximum below the minimum is
    // raised to it. With a minimum of 120 and a maximum of 100, the position becomes 120.
    if (!Loading())
        position_ = std::clamp(position_, min_, std::max(min_, max_));
    Changed();
}

void TProgressBar::SetMax(int v) {
    max_ = v;
    if (!Loading())
        position_ = std::clamp(position_, min_, std::max(min_, max_));
    Changed();
}

void TProgressBar::SetPosition(int v) {
    position_ = std::clamp(v, min_, std::max(min_, max_));
    Changed();
}

// Starts over at the minimum when a step leaves the range. From 0 to 100 with a step of 10,
// position 90 goes to 100, and the next step would be 110, so it goes to 0. A negative step that
// falls below the minimum also lands on the minimum.
void TProgressBar::StepIt() {
    // Added in 64 bits, as the sum of two large int values could overflow.
    int64_t next = int64_t(position_) + step_;
    SetPosition(next > max_ || next < min_ ? min_ : int(next));
}

// Stops at the limits instead of starting over: with a range of 0 to 100, 95 plus 10 gives 100.
void TProgressBar::StepBy(int delta) {
    int64_t next = int64_t(position_) + delta;
    SetPosition(int(std::clamp<int64_t>(next, min_, std::max(min_, max_))));
}

// ---- Page scrollers

const TClassInfo& TPageScroller::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TPageScroller>(u"TPageScroller", &TWinControl::StaticClass())
            .Boolean(u"AutoScroll", &TPageScroller::AutoScroll, &TPageScroller::SetAutoScroll,
                     false)
            .Integer(u"ButtonSize", &TPageScroller::ButtonSize, &TPageScroller::SetButtonSize, 12)
            .Object(u"Control", TWinControl::StaticClass(), &TPageScroller::Control,
                    &TPageScroller::SetControl)
            .Integer(u"Margin", &TPageScroller::Margin, &TPageScroller::SetMargin, 0)
            .Enum(u"Orientation", PageScrollerOrientationInfo, &TPageScroller::Orientation,
                  &TPageScroller::SetOrientation, soHorizontal)
            .Integer(u"Position", &TPageScroller::Position, &TPageScroller::SetPosition, 0);
    return info;
}

TPageScroller::TPageScroller(TComponent* owner) : TWinControl(owner) {
    SetTabStop(true);
    SetBounds(0, 0, 150, 45);
}

// Makes v a child of the scroller and the control it scrolls. The scroller itself is refused,
// since it cannot be its own parent.
void TPageScroller::SetControl(TWinControl* v) {
    if (v == this)
        return;
    control_ = v;
    if (v) {
        v->FreeNotification(this);
        if (v->Parent() != this)
            v->SetParent(this);
    }
    // The old position may lie beyond the reach of the new control, so it is limited again once
    // control_ is set.
    SetPosition(position_);
}

// The furthest scroll is the part of the control that does not fit. A control 400 wide in a
// scroller 150 wide gives 250; one that fits, or no control, gives 0.
int TPageScroller::MaxPosition() const {
    if (!control_)
        return 0;
    int reach =
        orientation_ == soHorizontal ? control_->Width() - Width() : control_->Height() - Height();
    return std::max(reach, 0);
}

void TPageScroller::SetPosition(int v) {
    // While loading the value is kept as it comes: as long as no control is set, MaxPosition is 0
    // and limiting would lose the stored position.
    position_ = Loading() ? v : std::clamp(v, 0, MaxPosition());
    Changed();
}

void TPageScroller::Notification(TComponent* component, TOperation operation) {
    TWinControl::Notification(component, operation);
    if (operation == opRemove && component == control_)
        control_ = nullptr;
}

// ---- Tree nodes

TTreeNode::~TTreeNode() {
    // Children go last child first, as the tree view lets them go.
    while (!children_.empty())
        children_.pop_back();
}

TTreeView* TTreeNode::TreeView() const {
    return owner_ ? owner_->Owner() : nullptr;
}

// Passes true, so a new text raises the list's version just as an added or deleted node does;
// image and expansion changes pass false.
void TTreeNode::SetText(const UnicodeString& v) {
    text_ = v;
    if (owner_)
        owner_->Changed(true);
}

void TTreeNode::SetImageIndex(int v) {
    imageIndex_ = v;
    if (owner_)
        owner_->Changed(false);
}

TTreeNode* TTreeNode::Item(int index) const {
    if (index < 0 || index >= Count())
        rtl::RaiseListIndexError(index);
    return children_[size_t(index)].get();
}

int TTreeNode::IndexOf(const TTreeNode* child) const {
    for (size_t i = 0; i < children_.size(); ++i)
        if (children_[i].get() == child)
            return int(i);
    return -1;
}

// Searches the parent's children or, for a top node, the list's top nodes, so the cost grows with
// the number of siblings. A node that is found in neither gives -1.
int TTreeNode::Index() const {
    if (parent_)
        return parent_->IndexOf(this);
    for (int i = 0; owner_ && i < owner_->TopCount(); ++i)
        if (owner_->TopItem(i) == this)
            return i;
    return -1;
}

int TTreeNode::Level() const {
    int level = 0;
    for (const TTreeNode* p = parent_; p; p = p->parent_)
        ++level;
    return level;
}

// The node's place in a walk through the whole tree, counted by stepping back to the start. For
// top nodes A and D, where A has children B and C, D steps back over C, B and A and gets 3.
// Collapsed nodes count too.
int TTreeNode::AbsoluteIndex() const {
    int index = 0;
    for (const TTreeNode* n = GetPrev(); n; n = n->GetPrev())
        ++index;
    return index;
}

TTreeNode* TTreeNode::getNextSibling() const {
    int i = Index();
    if (parent_)
        return i + 1 < parent_->Count() ? parent_->Item(i + 1) : nullptr;
    return owner_ && i + 1 < owner_->TopCount() ? owner_->TopItem(i + 1) : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const {
    int i = Index();
    if (i <= 0)
        return nullptr;
    // owner_ is not null here: a top node without an owner has index -1 and has already returned.
    return parent_ ? parent_->Item(i - 1) : owner_->TopItem(i - 1);
}

// The next node in tree order, whether expanded or not: the first child, else the next sibling of
// the node or of its nearest ancestor that has one. The last node of the tree gives nullptr.
// Count, Item and AbsoluteIndex rely on this order and on GetPrev being its exact reverse.
TTreeNode* TTreeNode::GetNext() const {
    if (TTreeNode* child = getFirstChild())
        return child;
    for (const TTreeNode* n = this; n; n = n->parent_)
        if (TTreeNode* next = n->getNextSibling())
            return next;
    return nullptr;
}

TTreeNode* TTreeNode::GetPrev() const {
    TTreeNode* prev = getPrevSibling();
    if (!prev)
        return parent_;
    // The node just before is the deepest last descendant of the previous sibling, not the sibling
    // itself.
    while (prev->HasChildren())
        prev = prev->GetLastChild();
    return prev;
}

// Like GetNext, but does not enter a collapsed node. It looks at this node's own expansion and not
// at its ancestors', so the walk has to start from a visible node.
TTreeNode* TTreeNode::GetNextVisible() const {
    if (expanded_ && HasChildren())
        return getFirstChild();
    for (const TTreeNode* n = this; n; n = n->parent_)
        if (TTreeNode* next = n->getNextSibling())
            return next;
    return nullptr;
}

// Runs no OnExpanded or OnCollapsed; NodeExpandedByUser does that. An unchanged value is not
// reported, which keeps repeated calls from causing updates.
void TTreeNode::SetExpanded(bool v) {
    if (v == expanded_)
        return;
    expanded_ = v;
    if (owner_)
        owner_->Changed(false);
}

void TTreeNode::Expand(bool recurse) {
    SetExpanded(true);
    if (recurse)
        for (auto& child : children_)
            child->Expand(true);
}

void TTreeNode::Collapse(bool recurse) {
    SetExpanded(false);
    if (recurse)
        for (auto& child : children_)
            child->Collapse(true);
}

// Asks whether all ancestors are expanded; the node's own expansion does not matter, and a top
// node is visible. It says nothing about the scroll position.
bool TTreeNode::IsVisible() const {
    for (const TTreeNode* p = parent_; p; p = p->parent_)
        if (!p->expanded_)
            return false;
    return true;
}

// Opens the ancestors but not the node itself, then may move the view's top item. A node below the
// top item does not move it.
void TTreeNode::MakeVisible() {
    for (TTreeNode* p = parent_; p; p = p->parent_)
        p->SetExpanded(true);
    TTreeView* view = TreeView();
    if (!view)
        return;
    // A node above the top of the view becomes the top item.
    if (!view->TopItem() || AbsoluteIndex() < view->TopItem()->AbsoluteIndex())
        view->SetTopItem(this);
}

bool TTreeNode::Selected() const {
    TTreeView* view = TreeView();
    return view && view->Selected() == this;
}

// Clearing works only on the node that is selected, so SetSelected(false) on another node leaves
// the selection as it is.
void TTreeNode::SetSelected(bool v) {
    TTreeView* view = TreeView();
    if (!view)
        return;
    if (v)
        view->SetSelected(this);
    else if (view->Selected() == this)
        view->SetSelected(nullptr);
}

void TTreeNode::Delete() {
    if (owner_)
        owner_->Delete(this);
}

void TTreeNode::DeleteChildren() {
    if (!owner_)
        return;
    // The update bracket turns one report per deleted child into a single one at the end.
    owner_->BeginUpdate();
    while (HasChildren())
        owner_->Delete(GetLastChild());
    owner_->EndUpdate();
}

// ---- Tree node lists

const TClassInfo& TTreeNodes::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TTreeNodes>(u"TTreeNodes", &TPersistent::StaticClass());
    return info;
}

TTreeNodes::TTreeNodes(TTreeView* owner) : owner_(owner) {}

TTreeNodes::~TTreeNodes() {
    // With the count raised, a Changed call made while the nodes are being freed could only set
    // pending_ and would not reach the view.
    ++updateCount_;
    roots_.clear();
}

// Walks the whole tree, as no total is stored. Item also walks from the first node, so a loop over
// all indexes costs far more than following GetNext.
int TTreeNodes::Count() const {
    int n = 0;
    for (const TTreeNode* node = GetFirstNode(); node; node = node->GetNext())
        ++n;
    return n;
}

TTreeNode* TTreeNodes::Item(int index) const {
    // A negative index starts with no node and so ends in the same list index error as one past
    // the end.
    TTreeNode* node = index >= 0 ? GetFirstNode() : nullptr;
    for (int i = 0; node && i < index; ++i)
        node = node->GetNext();
    if (!node)
        rtl::RaiseListIndexError(index);
    return node;
}

TTreeNode* TTreeNodes::TopItem(int index) const {
    if (index < 0 || index >= TopCount())
        rtl::RaiseListIndexError(index);
    return roots_[size_t(index)].get();
}

// Gives the vector that owns the nodes at this level, by reference, so that callers can insert and
// erase in it. No parent means the top nodes.
std::vector<std::unique_ptr<TTreeNode>>& TTreeNodes::SiblingsOf(TTreeNode* parent) {
    return parent ? parent->children_ : roots_;
}

// All adding methods end here. The index is limited to the number of siblings, and the raw pointer
// is taken before ownership moves into the vector. It stays valid when the vector grows, since
// only the owning pointers move, not the nodes.
TTreeNode* TTreeNodes::InsertAt(TTreeNode* parent, size_t index, const UnicodeString& text,
                                void* data) {
    auto node = std::make_unique<TTreeNode>(this, parent);
    node->text_ = text;
    node->data_ = data;
    TTreeNode* raw = node.get();
    auto& siblings = SiblingsOf(parent);
    siblings.insert(siblings.begin() + std::ptrdiff_t(std::min(index, siblings.size())),
                    std::move(node));
    Changed(true);
    return raw;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const UnicodeString& text) {
    return AddObject(sibling, text, nullptr);
}

// The sibling only selects the level: the new node goes to the end of that level, not next to the
// sibling. No sibling means the top level.
TTreeNode* TTreeNodes::AddObject(TTreeNode* sibling, const UnicodeString& text, void* data) {
    TTreeNode* parent = sibling ? sibling->parent_ : nullptr;
    return InsertAt(parent, SiblingsOf(parent).size(), text, data);
}

TTreeNode* TTreeNodes::AddFirst(TTreeNode* sibling, const UnicodeString& text) {
    return InsertAt(sibling ? sibling->parent_ : nullptr, 0, text, nullptr);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const UnicodeString& text) {
    return AddChildObject(parent, text, nullptr);
}

TTreeNode* TTreeNodes::AddChildObject(TTreeNode* parent, const UnicodeString& text, void* data) {
    return InsertAt(parent, SiblingsOf(parent).size(), text, data);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const UnicodeString& text) {
    return InsertAt(parent, 0, text, nullptr);
}

// Puts the new node just before the sibling, which moves up by one. Without a sibling it is added
// at the end of the top nodes.
TTreeNode* TTreeNodes::Insert(TTreeNode* sibling, const UnicodeString& text) {
    if (!sibling)
        return Add(nullptr, text);
    return InsertAt(sibling->parent_, size_t(sibling->Index()), text, nullptr);
}

void TTreeNodes::Forget(TTreeNode* node) {
    if (owner_)
        owner_->NodeDeleting(node);
}

// Deletes the node with everything below it. A null node or one of another list is ignored.
void TTreeNodes::Delete(TTreeNode* node) {
    if (!node || node->owner_ != this)
        return;
    // Comes first because the view follows parent links from its selection and top item, which may
    // lie below this node, and those links are gone once it is freed.
    Forget(node);
    auto& siblings = SiblingsOf(node->parent_);
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == node) {
            // Moved out first, so the node is freed after its slot has left the vector and the
            // destructor does not run in the middle of the erase.
            std::unique_ptr<TTreeNode> gone = std::move(*it);
            siblings.erase(it);
            break;
        }
    Changed(true);
}

void TTreeNodes::Clear() {
    // Reporting the top nodes is enough, as NodeDeleting also covers what lies below them.
    if (owner_)
        for (auto& root : roots_)
            owner_->NodeDeleting(root.get());
    roots_.clear();
    Changed(true);
}

// Only the outermost EndUpdate reports, once, and only if something changed meanwhile. A surplus
// call is ignored, so the count does not go below zero.
void TTreeNodes::EndUpdate() {
    if (updateCount_ > 0 && --updateCount_ == 0 && pending_) {
        pending_ = false;
        if (owner_)
            owner_->Changed();
    }
}

void TTreeNodes::Changed(bool structure) {
    // Raised even during an update, so a reader that compares versions notices the change before
    // the view is told.
    if (structure)
        ++version_;
    if (updateCount_ > 0) {
        pending_ = true;
        return;
    }
    if (owner_)
        owner_->Changed();
}

// Replaces the nodes with copies of the other list's tree, as one update. The data pointers are
// copied as they are, so both trees refer to the same data. A source of another class goes to the
// base version.
void TTreeNodes::Assign(const TPersistent& source) {
    const auto* other = dynamic_cast<const TTreeNodes*>(&source);
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    BeginUpdate();
    Clear();
    // A std::function is used because the lambda has to call itself for the children.
    std::function<void(const TTreeNode*, TTreeNode*)> copy = [&](const TTreeNode* from,
                                                                 TTreeNode* parent) {
        TTreeNode* to = AddChildObject(parent, from->Text(), from->Data());
        // Set directly in the fields; the setters would report a change for each value of each
        // node.
        to->imageIndex_ = from->imageIndex_;
        to->selectedIndex_ = from->selectedIndex_;
        to->stateIndex_ = from->stateIndex_;
        to->expanded_ = from->expanded_;
        for (int i = 0; i < from->Count(); ++i)
            copy(from->Item(i), to);
    };
    for (int i = 0; i < other->TopCount(); ++i)
        copy(other->TopItem(i), nullptr);
    streamData_ = other->streamData_;
    streamNodeData_ = other->streamNodeData_;
    EndUpdate();
}

void TTreeNodes::DefineProperties(TFiler& filer) {
    // Design-time nodes of a form file are kept as the stream holds them.
    filer.DefineBinaryProperty(
        u"Data",
        [this](const TBytes& b) {
            streamData_ = b;
            streamNodeData_ = false;
        },
        [this] { return streamData_; }, !streamData_.empty() && !streamNodeData_);
    filer.DefineBinaryProperty(
        u"NodeData",
        [this](const TBytes& b) {
            streamData_ = b;
            streamNodeData_ = true;
        },
        [this] { return streamData_; }, !streamData_.empty() && streamNodeData_);
}

// ---- Tree views

const TClassInfo& TTreeView::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TTreeView>(u"TTreeView", &TWinControl::StaticClass())
            .Boolean(u"AutoExpand", &TTreeView::AutoExpand, &TTreeView::SetAutoExpand, false)
            .Boolean(u"HideSelection", &TTreeView::HideSelection, &TTreeView::SetHideSelection,
                     true)
            .Integer(u"Indent", &TTreeView::Indent, &TTreeView::SetIndent, 19)
            .Boolean(u"ReadOnly", &TTreeView::ReadOnly, &TTreeView::SetReadOnly, false)
            .Boolean(u"RowSelect", &TTreeView::RowSelect, &TTreeView::SetRowSelect, false)
            .Boolean(u"ShowButtons", &TTreeView::ShowButtons, &TTreeView::SetShowButtons, true)
            .Boolean(u"ShowLines", &TTreeView::ShowLines, &TTreeView::SetShowLines, true)
            .Boolean(u"ShowRoot", &TTreeView::ShowRoot, &TTreeView::SetShowRoot, true)
            .Object(u"Items", TTreeNodes::StaticClass(), &TTreeView::Items, &TTreeView::SetItems)
            .Event(u"OnChange", &TTreeView::OnChange)
            .Event(u"OnChanging", &TTreeView::OnChanging)
            .Event(u"OnCollapsed", &TTreeView::OnCollapsed)
            .Event(u"OnEdited", &TTreeView::OnEdited)
            .Event(u"OnExpanded", &TTreeView::OnExpanded);
    return info;
}

TTreeView::TTreeView(TComponent* owner)
    : TWinControl(owner), items_(std::make_unique<TTreeNodes>(this)) {
    SetTabStop(true);
    SetColor(clWindow);
    SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView() {
    // Makes NodeDeleting return at once, and the nodes are freed in the next step while the rest
    // of the view still exists.
    destroying_ = true;
    items_.reset();
}

// Selects a node of this view, or nothing for nullptr. Unlike SetActivePage it runs its events for
// calls from code too: OnChanging may refuse, and OnChange runs once the new selection is in
// place. Selecting the same node again runs neither.
void TTreeView::SetSelected(TTreeNode* node) {
    if (node == selected_ || (node && node->Owner() != items_.get()))
        return;
    bool allow = true;
    if (OnChanging)
        OnChanging(this, node, allow);
    if (!allow)
        return;
    selected_ = node;
    if (node && autoExpand_)
        node->SetExpanded(true);
    Changed();
    if (OnChange)
        OnChange(this, node);
}

void TTreeView::SetTopItem(TTreeNode* node) {
    if (node && node->Owner() != items_.get())
        return;
    topItem_ = node;
    Changed();
}

void TTreeView::FullExpand() {
    // Without the bracket, each node that opens would update the view separately.
    items_->BeginUpdate();
    for (int i = 0; i < items_->TopCount(); ++i)
        items_->TopItem(i)->Expand(true);
    items_->EndUpdate();
}

void TTreeView::FullCollapse() {
    items_->BeginUpdate();
    for (int i = 0; i < items_->TopCount(); ++i)
        items_->TopItem(i)->Collapse(true);
    items_->EndUpdate();
}

// Runs the event after the state has changed, and not at all when the node is already in that
// state.
void TTreeView::NodeExpandedByUser(TTreeNode* node, bool expanded) {
    if (!node || node->Expanded() == expanded)
        return;
    node->SetExpanded(expanded);
    TTVExpandedEvent& event = expanded ? OnExpanded : OnCollapsed;
    if (event)
        event(this, node);
}

void TTreeView::NodeEdited(TTreeNode* node, UnicodeString text) {
    if (!node || readOnly_)
        return;
    // Runs before the text is stored, so a handler can still read the old text from the node.
    if (OnEdited)
        OnEdited(this, node, text);
    node->SetText(text);
}

// Called while the node is still linked into the tree.
void TTreeView::NodeDeleting(TTreeNode* node) {
    if (destroying_)
        return;
    // Climbs from n towards its top node, so deleting a node also clears a selection deep below
    // it. A null n gives false.
    auto within = [node](const TTreeNode* n) {
        for (; n; n = n->Parent())
            if (n == node)
                return true;
        return false;
    };
    // The selection and the top item do not outlive their node; no event runs for it.
    if (within(selected_))
        selected_ = nullptr;
    if (within(topItem_))
        topItem_ = nullptr;
}

} // namespace vcl

#pragma once
// Common controls: page controls with tab sheets, status bars with panels, tool bars with
// buttons, progress bars, page scrollers and tree views.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vcl/Controls.h"
#include "platform/vcl/FormStream.h"
#include "platform/vcl/Graphics.h"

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
    // The user's choice of a tab: OnChanging may refuse it; then OnChange runs on the new page.
    void TabClicked(int index);
    TNotifyEvent OnChange;
    TEvent<void(rtl::TObject* sender, bool& allowChange)> OnChanging;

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

enum TStatusPanelStyle : uint8_t { psText = 0, psOwnerDraw = 1 };
enum TStatusPanelBevel : uint8_t { pbNone = 0, pbLowered = 1, pbRaised = 2 };
extern const TEnumInfo StatusPanelStyleInfo;
extern const TEnumInfo StatusPanelBevelInfo;

// One panel of a status bar; the bar shows each change.
class TStatusPanel : public TCollectionItem {
    VCL_DECLARE_CLASS(TStatusPanel)
  public:
    using TCollectionItem::TCollectionItem;
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment v) { Set(alignment_, v); }
    TStatusPanelBevel Bevel() const { return bevel_; }
    void SetBevel(TStatusPanelBevel v) { Set(bevel_, v); }
    // An owner-drawn panel is painted by the bar's OnDrawPanel instead of showing its text.
    TStatusPanelStyle Style() const { return style_; }
    void SetStyle(TStatusPanelStyle v) { Set(style_, v); }
    const UnicodeString& Text() const { return text_; }
    void SetText(const UnicodeString& v) { Set(text_, v); }
    int Width() const { return width_; }
    void SetWidth(int v) { Set(width_, v); }

  private:
    template <class T> void Set(T& field, const T& v) {
        if (field == v)
            return;
        field = v;
        Changed();
    }
    TAlignment alignment_ = taLeftJustify;
    TStatusPanelBevel bevel_ = pbLowered;
    TStatusPanelStyle style_ = psText;
    UnicodeString text_;
    int width_ = 50;
};

class TStatusBar;
using TDrawPanelEvent = TEvent<void(TStatusBar* statusBar, TStatusPanel* panel, const TRect& rect)>;

class TStatusBar : public TWinControl {
    VCL_DECLARE_CLASS(TStatusBar)
  public:
    explicit TStatusBar(TComponent* owner);
    ~TStatusBar() override;
    // What owner-drawn panels are painted on (the screen layer gives it its painter).
    TCanvas& Canvas() const { return *canvas_; }
    // Paints an owner-drawn panel in Rect: OnDrawPanel, on the bar's canvas.
    void DrawPanel(TStatusPanel* panel, const TRect& rect);
    TDrawPanelEvent OnDrawPanel;
    TCollection* Panels() const { return panels_.get(); }
    TStatusPanel* Panel(int index) const {
        return static_cast<TStatusPanel*>(panels_->Items(index));
    }
    // One panel across the bar showing SimpleText instead of the panels.
    bool SimplePanel() const { return simplePanel_; }
    void SetSimplePanel(bool v) {
        simplePanel_ = v;
        Changed();
    }
    const UnicodeString& SimpleText() const { return simpleText_; }
    void SetSimpleText(const UnicodeString& v) {
        simpleText_ = v;
        Changed();
    }
    // The last panel takes the rest of the bar; the others their widths, left to right.
    // Answers the left edge and width of panel Index in a bar of the given width.
    void PanelBounds(int index, int barWidth, int& left, int& width) const;

  private:
    std::unique_ptr<TCollection> panels_;
    std::unique_ptr<TCanvas> canvas_;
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

enum TProgressBarOrientation : uint8_t { pbHorizontal = 0, pbVertical = 1 };
extern const TEnumInfo ProgressBarOrientationInfo;

// A progress bar: Position runs from Min to Max and is kept inside them.
class TProgressBar : public TWinControl {
    VCL_DECLARE_CLASS(TProgressBar)
  public:
    explicit TProgressBar(TComponent* owner);
    int Min() const { return min_; }
    void SetMin(int v);
    int Max() const { return max_; }
    void SetMax(int v);
    TProgressBarOrientation Orientation() const { return orientation_; }
    void SetOrientation(TProgressBarOrientation v) {
        orientation_ = v;
        Changed();
    }
    int Position() const { return position_; }
    void SetPosition(int v);
    bool Smooth() const { return smooth_; }
    void SetSmooth(bool v) {
        smooth_ = v;
        Changed();
    }
    int Step() const { return step_; }
    void SetStep(int v) { step_ = v; }
    // Advances by Step; beyond Max the bar starts over at Min.
    void StepIt();
    // Advances by Delta, kept inside Min and Max.
    void StepBy(int delta);

  private:
    int min_ = 0;
    int max_ = 100;
    TProgressBarOrientation orientation_ = pbHorizontal;
    int position_ = 0;
    bool smooth_ = false;
    int step_ = 10;
};

enum TPageScrollerOrientation : uint8_t { soHorizontal = 0, soVertical = 1 };
extern const TEnumInfo PageScrollerOrientationInfo;

// A strip that scrolls one control (a tool bar, a panel) wider than itself, with buttons at
// its ends. Position is how far the control is scrolled.
class TPageScroller : public TWinControl {
    VCL_DECLARE_CLASS(TPageScroller)
  public:
    explicit TPageScroller(TComponent* owner);
    bool AutoScroll() const { return autoScroll_; }
    void SetAutoScroll(bool v) { autoScroll_ = v; }
    int ButtonSize() const { return buttonSize_; }
    void SetButtonSize(int v) {
        buttonSize_ = v;
        Changed();
    }
    TWinControl* Control() const { return control_; }
    // The scrolled control becomes a child of the scroller.
    void SetControl(TWinControl* v);
    int Margin() const { return margin_; }
    void SetMargin(int v) { margin_ = v; }
    TPageScrollerOrientation Orientation() const { return orientation_; }
    void SetOrientation(TPageScrollerOrientation v) {
        orientation_ = v;
        Changed();
    }
    int Position() const { return position_; }
    // Kept between 0 and how far the control reaches beyond the scroller.
    void SetPosition(int v);
    int MaxPosition() const;

  protected:
    void Notification(TComponent* component, TOperation operation) override;

  private:
    bool autoScroll_ = false;
    int buttonSize_ = 12;
    TWinControl* control_ = nullptr;
    int margin_ = 0;
    TPageScrollerOrientation orientation_ = soHorizontal;
    int position_ = 0;

  protected:
    bool DefaultTabStop() const override { return true; }
};

class TTreeNodes;
class TTreeView;

// A node of a tree view: its text, a pointer of data that the program keeps with it, and its
// child nodes, which it owns.
class TTreeNode {
  public:
    TTreeNode(TTreeNodes* owner, TTreeNode* parent) : owner_(owner), parent_(parent) {}
    ~TTreeNode();
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;

    const UnicodeString& Text() const { return text_; }
    void SetText(const UnicodeString& v);
    void* Data() const { return data_; }
    void SetData(void* v) { data_ = v; }
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int v);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int v) { selectedIndex_ = v; }
    int StateIndex() const { return stateIndex_; }
    void SetStateIndex(int v) { stateIndex_ = v; }

    TTreeNodes* Owner() const { return owner_; }
    TTreeView* TreeView() const;
    TTreeNode* Parent() const { return parent_; }
    int Count() const { return int(children_.size()); }
    bool HasChildren() const { return !children_.empty(); }
    TTreeNode* Item(int index) const; // EListError out of range
    int IndexOf(const TTreeNode* child) const;
    // The place among the siblings, the depth (0 for a top node) and the place in the whole
    // tree in pre-order.
    int Index() const;
    int Level() const;
    int AbsoluteIndex() const;
    TTreeNode* getFirstChild() const { return children_.empty() ? nullptr : children_[0].get(); }
    TTreeNode* GetLastChild() const { return children_.empty() ? nullptr : children_.back().get(); }
    TTreeNode* getNextSibling() const;
    TTreeNode* getPrevSibling() const;
    // The next and previous node in pre-order; nullptr at the ends.
    TTreeNode* GetNext() const;
    TTreeNode* GetPrev() const;
    // The next node shown (its ancestors expanded).
    TTreeNode* GetNextVisible() const;

    bool Expanded() const { return expanded_; }
    void SetExpanded(bool v);
    void Expand(bool recurse);
    void Collapse(bool recurse);
    // All ancestors are expanded.
    bool IsVisible() const;
    // Expands the ancestors and scrolls the tree so that the node shows.
    void MakeVisible();
    bool Selected() const;
    void SetSelected(bool v);
    bool Focused() const { return Selected(); }

    // Frees the node (with its children) / its children.
    void Delete();
    void DeleteChildren();

  private:
    friend class TTreeNodes;
    TTreeNodes* owner_;
    TTreeNode* parent_;
    std::vector<std::unique_ptr<TTreeNode>> children_;
    UnicodeString text_;
    void* data_ = nullptr;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
    int stateIndex_ = -1;
    bool expanded_ = false;
};

// The nodes of a tree view. Item(Index) counts every node in pre-order. Node data that a form
// stream carries ("Data", "NodeData") is kept as read and written back unchanged.
class TTreeNodes : public TPersistent {
    VCL_DECLARE_CLASS(TTreeNodes)
  public:
    explicit TTreeNodes(TTreeView* owner = nullptr);
    ~TTreeNodes() override;
    TTreeView* Owner() const { return owner_; }

    int Count() const;
    TTreeNode* Item(int index) const; // EListError out of range
    TTreeNode* GetFirstNode() const { return roots_.empty() ? nullptr : roots_[0].get(); }
    int TopCount() const { return int(roots_.size()); }
    TTreeNode* TopItem(int index) const; // EListError out of range

    // A node after the last sibling of Sibling (a top node when Sibling is nullptr).
    TTreeNode* Add(TTreeNode* sibling, const UnicodeString& text);
    TTreeNode* AddObject(TTreeNode* sibling, const UnicodeString& text, void* data);
    // A node before the first sibling of Sibling.
    TTreeNode* AddFirst(TTreeNode* sibling, const UnicodeString& text);
    // A node after the last child of Parent (a top node when Parent is nullptr).
    TTreeNode* AddChild(TTreeNode* parent, const UnicodeString& text);
    TTreeNode* AddChildObject(TTreeNode* parent, const UnicodeString& text, void* data);
    TTreeNode* AddChildFirst(TTreeNode* parent, const UnicodeString& text);
    // A node right before Sibling.
    TTreeNode* Insert(TTreeNode* sibling, const UnicodeString& text);
    void Delete(TTreeNode* node);
    void Clear();
    // Changes between the two are shown once, at the last EndUpdate.
    void BeginUpdate() { ++updateCount_; }
    void EndUpdate();

    void Assign(const TPersistent& source) override;
    void DefineProperties(TFiler& filer) override;
    // Counts every change of the nodes' structure or texts (the screen rebuilds its tree).
    unsigned Version() const { return version_; }
    // A node changed: the tree view shows it.
    void Changed(bool structure);

  private:
    friend class TTreeNode;
    TTreeNode* InsertAt(TTreeNode* parent, size_t index, const UnicodeString& text, void* data);
    std::vector<std::unique_ptr<TTreeNode>>& SiblingsOf(TTreeNode* parent);
    void Forget(TTreeNode* node);
    TTreeView* owner_;
    std::vector<std::unique_ptr<TTreeNode>> roots_;
    int updateCount_ = 0;
    bool pending_ = false;
    unsigned version_ = 0;
    TBytes streamData_;
    bool streamNodeData_ = false;
};

using TTVChangedEvent = TEvent<void(rtl::TObject* sender, TTreeNode* node)>;
using TTVChangingEvent = TEvent<void(rtl::TObject* sender, TTreeNode* node, bool& allowChange)>;
using TTVExpandedEvent = TEvent<void(rtl::TObject* sender, TTreeNode* node)>;

class TTreeView : public TWinControl {
    VCL_DECLARE_CLASS(TTreeView)
  public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;

    TTreeNodes* Items() const { return items_.get(); }
    void SetItems(TTreeNodes* v) { items_->Assign(*v); }
    // Selecting a node runs OnChanging (which may refuse) and then OnChange.
    TTreeNode* Selected() const { return selected_; }
    void SetSelected(TTreeNode* node);
    // The first node shown at the top of the view.
    TTreeNode* TopItem() const { return topItem_; }
    void SetTopItem(TTreeNode* node);
    void FullExpand();
    void FullCollapse();

    bool AutoExpand() const { return autoExpand_; }
    void SetAutoExpand(bool v) { autoExpand_ = v; }
    bool HideSelection() const { return hideSelection_; }
    void SetHideSelection(bool v) {
        hideSelection_ = v;
        Changed();
    }
    int Indent() const { return indent_; }
    void SetIndent(int v) {
        indent_ = v;
        Changed();
    }
    // The user cannot edit the nodes' texts.
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) {
        readOnly_ = v;
        Changed();
    }
    bool RowSelect() const { return rowSelect_; }
    void SetRowSelect(bool v) { rowSelect_ = v; }
    bool ShowButtons() const { return showButtons_; }
    void SetShowButtons(bool v) {
        showButtons_ = v;
        Changed();
    }
    bool ShowLines() const { return showLines_; }
    void SetShowLines(bool v) {
        showLines_ = v;
        Changed();
    }
    bool ShowRoot() const { return showRoot_; }
    void SetShowRoot(bool v) {
        showRoot_ = v;
        Changed();
    }

    TTVChangedEvent OnChange;
    TTVChangingEvent OnChanging;
    TTVExpandedEvent OnExpanded;
    TTVExpandedEvent OnCollapsed;
    // The user edited a node's text: the handler may change the new text.
    TEvent<void(rtl::TObject* sender, TTreeNode* node, UnicodeString& text)> OnEdited;

    // The user expanded or collapsed Node (the event runs after the change).
    void NodeExpandedByUser(TTreeNode* node, bool expanded);
    // The user finished editing Node's text.
    void NodeEdited(TTreeNode* node, UnicodeString text);

  private:
    friend class TTreeNodes;
    // A node (with its children) goes: selection and top item forget it.
    void NodeDeleting(TTreeNode* node);
    std::unique_ptr<TTreeNodes> items_;
    TTreeNode* selected_ = nullptr;
    TTreeNode* topItem_ = nullptr;
    bool autoExpand_ = false;
    bool hideSelection_ = true;
    int indent_ = 19;
    bool readOnly_ = false;
    bool rowSelect_ = false;
    bool showButtons_ = true;
    bool showLines_ = true;
    bool showRoot_ = true;
    bool destroying_ = false;

  protected:
    bool DefaultTabStop() const override { return true; }
    TColor DefaultColor() const override { return clWindow; }
};

} // namespace vcl

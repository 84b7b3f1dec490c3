// Progress bars, tree views, status bars, page controls with their tab sheets and page
// scrollers on the screen.
#include "platform/vcl/qt/QtComCtrls.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QToolButton>
#include <QTreeWidget>
#include <map>
#include <vector>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/qt/QtCanvas.h"
#include "platform/vcl/qt/QtScreen.h"

namespace vcl::qt {

namespace {

class TQtProgressBar : public TQtControl {
  public:
    explicit TQtProgressBar(TProgressBar& bar) : TQtControl(bar), bar_(new QProgressBar) {
        bar_->setTextVisible(false);
        Init(bar_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TProgressBar&>(Control());
        bar_->setOrientation(c.Orientation() == pbVertical ? Qt::Vertical : Qt::Horizontal);
        // The range goes first because setValue ignores a value outside it. A Max below Min is
        // raised to Min: 10 and 5 give the range 10 to 10.
        bar_->setRange(c.Min(), std::max(c.Min(), c.Max()));
        bar_->setValue(c.Position());
    }

  private:
    QProgressBar* bar_;
};

// The tree's items mirror the nodes; they are made again when the nodes' structure or texts
// changed (TTreeNodes::Version), otherwise only expansion, selection and scrolling follow.
class TQtTreeView : public TQtControl {
  public:
    explicit TQtTreeView(TTreeView& tree) : TQtControl(tree), tree_(new QTreeWidget) {
        tree_->setHeaderHidden(true);
        tree_->setColumnCount(1);
        TTreeView* control = &tree;
        // The node is looked up before the control is told, since a handler may rebuild the tree
        // and delete the item. A null item finds no entry and so selects no node.
        QObject::connect(tree_, &QTreeWidget::currentItemChanged,
                         [this, control](QTreeWidgetItem* item) {
                             TTreeNode* node = NodeOf(item);
                             QPointer<QTreeWidget> alive = tree_;
                             Fire([control, node] { control->SetSelected(node); });
                             // A refused change shows the old selection again.
                             if (alive && control->Selected() != node)
                                 Apply();
                         });
        // Apply sets expansion with the tree's signals blocked, so changes made by the control do
        // not return here as the user's.
        QObject::connect(tree_, &QTreeWidget::itemExpanded, [this, control](QTreeWidgetItem* i) {
            TTreeNode* node = NodeOf(i);
            Fire([control, node] { control->NodeExpandedByUser(node, true); });
        });
        QObject::connect(tree_, &QTreeWidget::itemCollapsed, [this, control](QTreeWidgetItem* i) {
            TTreeNode* node = NodeOf(i);
            Fire([control, node] { control->NodeExpandedByUser(node, false); });
        });
        QObject::connect(tree_, &QTreeWidget::itemDoubleClicked,
                         [control] { Fire([control] { control->DblClick(); }); });
        QObject::connect(tree_, &QTreeWidget::itemChanged, [this, control](QTreeWidgetItem* item) {
            TTreeNode* node = NodeOf(item);
            // The text is copied out before firing, so the handler does not depend on the item
            // still existing.
            UnicodeString text = FromQString(item->text(0));
            Fire([control, node, text] { control->NodeEdited(node, text); });
        });
        Init(tree_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TTreeView&>(Control());
        QSignalBlocker block(tree_);
        // Rebuilding comes before everything else here, because the steps below look items up in
        // the maps it fills.
        if (!built_ || shownVersion_ != c.Items()->Version())
            Rebuild(c);
        tree_->setIndentation(c.Indent());
        tree_->setRootIsDecorated(c.ShowRoot() && c.ShowButtons());
        for (auto& [item, node] : nodes_)
            item->setExpanded(node->Expanded());
        QTreeWidgetItem* selected = ItemOf(c.Selected());
        tree_->setCurrentItem(selected);
        // Current item and selection are separate states in Qt, so having no selected node means
        // clearing the highlight too.
        if (!selected)
            tree_->clearSelection();
        // Scrolling comes last: expanding or collapsing items above would move the top row away
        // again.
        if (QTreeWidgetItem* top = ItemOf(c.TopItem()))
            tree_->scrollToItem(top, QAbstractItemView::PositionAtTop);
    }

  private:
    // Makes the items afresh, each parent before its children, and records the version they were
    // made from so that the next Apply can tell whether they still match.
    void Rebuild(TTreeView& c) {
        built_ = true;
        shownVersion_ = c.Items()->Version();
        // clear deletes the items, so both maps must be emptied with it or they would keep
        // pointers to deleted items.
        tree_->clear();
        nodes_.clear();
        items_.clear();
        Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        if (!c.ReadOnly())
            flags |= Qt::ItemIsEditable;
        // A std::function, because the lambda has to call itself by name for the children.
        std::function<void(TTreeNode*, QTreeWidgetItem*)> add = [&](TTreeNode* node,
                                                                    QTreeWidgetItem* parent) {
            // The constructor appends the item to its parent or to the tree, which then owns it;
            // making items in node order therefore keeps that order on screen.
            auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
            item->setText(0, ToQString(node->Text()));
            item->setFlags(flags);
            nodes_[item] = node;
            items_[node] = item;
            for (int i = 0; i < node->Count(); ++i)
                add(node->Item(i), item);
        };
        for (int i = 0; i < c.Items()->TopCount(); ++i)
            add(c.Items()->TopItem(i), nullptr);
    }
    // Gives null for an item without an entry, a null item included; ItemOf does the same for
    // nodes.
    TTreeNode* NodeOf(QTreeWidgetItem* item) const {
        auto it = nodes_.find(item);
        return it == nodes_.end() ? nullptr : it->second;
    }
    QTreeWidgetItem* ItemOf(TTreeNode* node) const {
        auto it = items_.find(node);
        return it == items_.end() ? nullptr : it->second;
    }
    QTreeWidget* tree_;
    // Makes the first Apply build the items even when the nodes' version equals the starting value
    // of shownVersion_.
    bool built_ = false;
    unsigned shownVersion_ = 0;
    // The two maps are inverses of each other and are filled and emptied together in Rebuild.
    std::map<QTreeWidgetItem*, TTreeNode*> nodes_;
    std::map<TTreeNode*, QTreeWidgetItem*> items_;
};

// One panel of a status bar; an owner-drawn one is painted by the bar's OnDrawPanel, in the
// bar's coordinates, on a canvas over the panel's painter.
class TPanelLabel : public QLabel {
  public:
    TPanelLabel(TStatusBar& bar, QWidget* parent) : QLabel(parent), bar_(bar) {}
    // The panel's position in the bar, or -1 for the simple panel, which is not owner drawn.
    int Index = -1;

  protected:
    void paintEvent(QPaintEvent* event) override {
        QLabel::paintEvent(event);
        // The label draws its frame first, then stops here unless its panel is owner drawn. The
        // index is checked against the current count because a repaint can come after panels were
        // removed but before Apply has dropped their labels.
        if (bar_.SimplePanel() || Index < 0 || Index >= bar_.Panels()->Count() ||
            bar_.Panel(Index)->Style() != psOwnerDraw)
            return;
        QPainter painter(this);
        // Moves the origin to the bar's corner: for a label at x 100, the bar's x 101 lands on the
        // label's column 1. The rectangle below leaves one pixel free on each side for the frame.
        painter.translate(-x(), -y());
        TQtCanvasPainter canvasPainter(painter);
        TRect rect = Rect(x() + 1, y() + 1, x() + width() - 1, y() + height() - 1);
        TStatusBar* bar = &bar_;
        TStatusPanel* panel = bar->Panel(Index);
        bar->Canvas().SetPainter(&canvasPainter);
        TQtControl::RunPaint([bar, panel, rect] { bar->DrawPanel(panel, rect); });
        // The canvas painter lives on this function's stack, so the bar's canvas must let go of it
        // before returning.
        bar->Canvas().SetPainter(nullptr);
    }

  private:
    TStatusBar& bar_;
};

// A status bar: its panels side by side, or the simple panel across the bar.
class TQtStatusBar : public TQtControl {
  public:
    explicit TQtStatusBar(TStatusBar& bar) : TQtControl(bar), bar_(new QFrame) { Init(bar_); }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TStatusBar&>(Control());
        int count = c.SimplePanel() ? 1 : c.Panels()->Count();
        // Labels are reused: going from three panels to the simple panel deletes two and keeps the
        // first. Deleting a label also takes it out of the bar.
        while (int(labels_.size()) > count) {
            delete labels_.back();
            labels_.pop_back();
        }
        while (int(labels_.size()) < count) {
            auto* label = new TPanelLabel(c, bar_);
            // A child added to a parent that is already visible stays hidden until it is shown.
            label->show();
            labels_.push_back(label);
        }
        for (int i = 0; i < count; ++i) {
            TPanelLabel* label = labels_[size_t(i)];
            label->Index = c.SimplePanel() ? -1 : i;
            // Asks for a repaint even if nothing set below differs, since an owner-drawn panel's
            // picture may have changed.
            label->update();
            // These values describe the simple panel: the full width of the bar, left aligned and
            // lowered. For ordinary panels the block below replaces them.
            int left = 0, width = c.Width();
            TAlignment alignment = taLeftJustify;
            TStatusPanelBevel bevel = pbLowered;
            QString text = ToQString(c.SimpleText());
            if (!c.SimplePanel()) {
                TStatusPanel* panel = c.Panel(i);
                c.PanelBounds(i, c.Width(), left, width);
                alignment = panel->Alignment();
                bevel = panel->Bevel();
                // An owner-drawn panel gets no text, or the label would draw it beneath the
                // handler's picture.
                text = panel->Style() == psOwnerDraw ? QString() : ToQString(panel->Text());
            }
            label->setGeometry(left, 0, width, c.Height());
            label->setText(text);
            label->setFrameShape(bevel == pbNone ? QFrame::NoFrame : QFrame::Panel);
            label->setFrameShadow(bevel == pbRaised ? QFrame::Raised : QFrame::Sunken);
            label->setAlignment(Qt::AlignVCenter | (alignment == taRightJustify ? Qt::AlignRight
                                                    : alignment == taCenter     ? Qt::AlignHCenter
                                                                                : Qt::AlignLeft));
            label->setIndent(2);
        }
    }

  private:
    QFrame* bar_;
    // The labels are children of bar_, in panel order; the simple panel uses the first.
    std::vector<TPanelLabel*> labels_;
};

// A page control: its tabs on top, the active tab sheet in the area below them.
class TQtPageControl : public TQtControl {
  public:
    explicit TQtPageControl(TPageControl& pages)
        : TQtControl(pages), frame_(new QFrame), tabs_(new QTabBar(frame_)),
          pageFrame_(new QFrame(frame_)) {
        frame_->setFrameShape(QFrame::NoFrame);
        pageFrame_->setFrameShape(QFrame::StyledPanel);
        // The page frame overlaps the tab bar by one pixel and goes behind it, so the tabs cover
        // its top edge.
        pageFrame_->lower();
        TPageControl* control = &pages;
        QObject::connect(tabs_, &QTabBar::currentChanged, [this, control](int tab) {
            // Tab numbers count visible tabs and page indexes count pages, so a tab is translated
            // through its page: when the second of three pages is hidden, tab 1 is the third page.
            TTabSheet* page = PageOfTab(tab);
            int index = page ? page->PageIndex() : -1;
            QPointer<QFrame> alive = frame_;
            Fire([control, index] { control->TabClicked(index); });
            if (alive && control->ActivePage() != page)
                Apply(); // refused: the old tab again
        });
        Init(frame_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TPageControl&>(Control());
        // Adding, removing and selecting tabs emits currentChanged, which would otherwise reach
        // the control as a click.
        QSignalBlocker block(tabs_);
        // Rebuilt before the tabs are touched, because both the tab count and the texts come from
        // it.
        shownPages_.clear();
        for (int i = 0; i < c.PageCount(); ++i)
            if (c.Pages(i)->TabVisible())
                shownPages_.push_back(c.Pages(i));
        while (tabs_->count() > int(shownPages_.size()))
            tabs_->removeTab(tabs_->count() - 1);
        while (tabs_->count() < int(shownPages_.size()))
            tabs_->addTab(QString());
        int current = -1;
        for (size_t i = 0; i < shownPages_.size(); ++i) {
            tabs_->setTabText(int(i), StripMnemonic(shownPages_[i]->Caption()));
            if (shownPages_[i] == c.ActivePage())
                current = int(i);
        }
        tabs_->setCurrentIndex(current);
        // Measured after the texts are set, as the tab bar's size hint depends on its tabs.
        int tabHeight = tabs_->sizeHint().height();
        tabs_->setGeometry(0, 0, c.Width(), tabHeight);
        // Starts on the last row of the tabs and ends at the control's bottom: height 200 with
        // 24-pixel tabs gives top 23 and height 177.
        pageFrame_->setGeometry(0, tabHeight - 1, c.Width(),
                                std::max(c.Height() - tabHeight + 1, 0));
        // The sheets fill the area below the tabs.
        for (int i = 0; i < c.PageCount(); ++i) {
            TTabSheet* page = c.Pages(i);
            // Leaves 4 pixels at the left, right and bottom: a control of 300 by 200 with 24-pixel
            // tabs gives a sheet of 292 by 170 at 4, 26. Very small controls give 0 rather than a
            // negative size.
            int width = std::max(c.Width() - 8, 0),
                height = std::max(c.Height() - tabHeight - 6, 0);
            // SetBounds is called just for a page whose bounds differ, so applying again at the
            // same size moves nothing. Pages with hidden tabs are laid out too.
            if (page->Left() != 4 || page->Top() != tabHeight + 2 || page->Width() != width ||
                page->Height() != height)
                page->SetBounds(4, tabHeight + 2, width, height);
        }
    }

  private:
    TTabSheet* PageOfTab(int tab) const {
        return tab >= 0 && tab < int(shownPages_.size()) ? shownPages_[size_t(tab)] : nullptr;
    }
    QFrame* frame_;
    QTabBar* tabs_;
    QFrame* pageFrame_;
    // Pages with a visible tab, indexed by tab number.
    std::vector<TTabSheet*> shownPages_;
};

// A tab sheet shows only while it is its page control's active page.
class TQtTabSheet : public TQtControl {
  public:
    explicit TQtTabSheet(TTabSheet& sheet) : TQtControl(sheet) { Init(new QWidget); }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TTabSheet&>(Control());
        TPageControl* pages = c.PageControl();
        // Set after the base class has applied its properties, so this decides last. A sheet
        // without a page control stays hidden.
        Widget()->setVisible(c.Visible() && pages && pages->ActivePage() == &c);
    }
};

// A page scroller: its control moved by the position, with a button at each end while the
// control reaches beyond the scroller.
class TQtPageScroller : public TQtControl {
  public:
    explicit TQtPageScroller(TPageScroller& scroller)
        : TQtControl(scroller), frame_(new QFrame), client_(new QWidget(frame_)),
          back_(new QToolButton(frame_)), forward_(new QToolButton(frame_)) {
        TPageScroller* control = &scroller;
        auto scroll = [control](int direction) {
            // One click moves by two button sizes, but at least 8 pixels: size 12 gives 24, size 3
            // gives 8.
            int step = std::max(control->ButtonSize() * 2, 8);
            Fire([control, direction, step] {
                control->SetPosition(control->Position() + direction * step);
            });
        };
        QObject::connect(back_, &QToolButton::clicked, [scroll] { scroll(-1); });
        QObject::connect(forward_, &QToolButton::clicked, [scroll] { scroll(1); });
        Init(frame_);
    }
    // Gives out the inner widget that moves, not the frame, so what is placed in it scrolls while
    // the buttons stay put.
    QWidget* ClientWidget() const override { return client_; }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TPageScroller&>(Control());
        bool horizontal = c.Orientation() == soHorizontal;
        bool scrolls = c.MaxPosition() > 0;
        int size = c.ButtonSize();
        back_->setArrowType(horizontal ? Qt::LeftArrow : Qt::UpArrow);
        forward_->setArrowType(horizontal ? Qt::RightArrow : Qt::DownArrow);
        back_->setVisible(scrolls);
        forward_->setVisible(scrolls);
        if (horizontal) {
            back_->setGeometry(0, 0, size, c.Height());
            forward_->setGeometry(c.Width() - size, 0, size, c.Height());
            // The client is longer than the scroller by the largest position. With width 100,
            // MaxPosition 60 and Position 20 it starts at -20 and is 160 wide; at position 60 its
            // right end meets the scroller's edge.
            client_->setGeometry(-c.Position(), 0, c.Width() + c.MaxPosition(), c.Height());
        } else {
            back_->setGeometry(0, 0, c.Width(), size);
            forward_->setGeometry(0, c.Height() - size, c.Width(), size);
            client_->setGeometry(0, -c.Position(), c.Width(), c.Height() + c.MaxPosition());
        }
        // Keeps the client behind the buttons, which would otherwise be covered where they
        // overlap.
        client_->lower();
    }

  private:
    QFrame* frame_;
    QWidget* client_;
    QToolButton* back_;
    QToolButton* forward_;
};

} // namespace

// Tries the other makers first, then the types of its own; the first match wins, so a class
// derived from one of these must be tested before its base to get a widget of its own. The result
// is null for a control none of them knows.
std::unique_ptr<TQtControl> MakeCommonControl(TControl& control) {
    for (auto make : {&MakeButtonControl, &MakeExtControl, &MakeCheckListControl, &MakeHintWindow})
        if (std::unique_ptr<TQtControl> made = make(control))
            return made;
    if (auto* c = dynamic_cast<TProgressBar*>(&control))
        return std::make_unique<TQtProgressBar>(*c);
    if (auto* c = dynamic_cast<TTreeView*>(&control))
        return std::make_unique<TQtTreeView>(*c);
    if (auto* c = dynamic_cast<TStatusBar*>(&control))
        return std::make_unique<TQtStatusBar>(*c);
    if (auto* c = dynamic_cast<TPageControl*>(&control))
        return std::make_unique<TQtPageControl>(*c);
    if (auto* c = dynamic_cast<TTabSheet*>(&control))
        return std::make_unique<TQtTabSheet>(*c);
    if (auto* c = dynamic_cast<TPageScroller*>(&control))
        return std::make_unique<TQtPageScroller>(*c);
    return nullptr;
}

} // namespace vcl::qt

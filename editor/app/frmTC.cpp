/*
 * Drops down a tree with three fixed groups and reports the node the user picks. The owner adds
 * nodes under the groups and sets the size limits; on showing, the tree restores the stored index,
 * folds the other groups and fits the window to the visible nodes. Return or a double click stores
 * the choice, while Escape or losing activation just hides the window. FSelectedIndex, an absolute
 * node index, carries the choice from one showing to the next.
 */
#include "editor/app/frmTC.h"

#include <QFontMetrics>
#include <QObject>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <algorithm>

#include "editor/app/DialogParts.h"
#include "editor/app/RepDialogs.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/qt/QtScreen.h"

namespace lexibench {

namespace {

// Added to the measured text extent to leave space around the nodes.
constexpr int WidthMargin = 40;
constexpr int HeightMargin = 20;
// Room the tree leaves around a node's text.
constexpr int TextPadding = 4;

// A node is shown when all its ancestors are expanded; its own state matters only to its children.
// Top nodes have no parent and are therefore shown.
bool IsShown(const vcl::TTreeNode& Node) {
    for (const vcl::TTreeNode* parent = Node.Parent(); parent; parent = parent->Parent())
        if (!parent->Expanded())
            return false;
    return true;
}

// The text rectangles of the shown nodes as the tree's widget lays them out. Its items are
// made in the nodes' order, so both are walked together.
std::vector<TTreeComboNodeRect> ShownNodeRects(vcl::TTreeView& Tree) {
    std::vector<TTreeComboNodeRect> rects;
    auto* widget = qobject_cast<QTreeWidget*>(vcl::qt::WidgetOf(Tree));
    // Without a Qt tree widget the list is empty, and TreeComboSize keeps the current height.
    if (!widget)
        return rects;
    const QFontMetrics metrics(widget->font());
    vcl::TTreeNode* node = Tree.Items()->GetFirstNode();
    // Hidden nodes are skipped inside the loop, not in the stepping, so that both walks stay on
    // the same node.
    for (QTreeWidgetItemIterator it(widget); *it && node; ++it, node = node->GetNext()) {
        if (!IsShown(*node))
            continue;
        const QRect row = widget->visualItemRect(*it);
        // QRect::bottom() is the last row inside the rectangle, so 1 is added to make Bottom
        // exclusive: a row of height 20 at top 0 gives 0 and 20.
        rects.push_back({row.top(), row.bottom() + 1,
                         row.left() + TextPadding + metrics.horizontalAdvance((*it)->text(0))});
    }
    return rects;
}

} // namespace

TTreeComboSize TreeComboSize(const std::vector<TTreeComboNodeRect>& Shown, int MinWidth,
                             int MaxWidth, int MaxHeight, int CurrentHeight) {
    if (Shown.empty())
        return {MinWidth, CurrentHeight};
    int right = 0;
    for (const TTreeComboNodeRect& rect : Shown)
        right = std::max(right, rect.Right);
    // The maximum is applied last and wins over the minimum. A right edge of 150 gives 190, which
    // a minimum of 200 raises to 200 and a maximum of 180 cuts to 180.
    const int width = std::min(std::max(right + WidthMargin, MinWidth), MaxWidth);
    // Spans from the first shown node to the last, so the rectangles must be in top-to-bottom
    // order. Three rows of 20 give 60 + 20 = 80.
    const int height = std::min(Shown.back().Bottom - Shown.front().Top + HeightMargin, MaxHeight);
    return {width, height};
}

const vcl::TClassInfo& TfrmTreeCombo::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TfrmTreeCombo>(u"TfrmTreeCombo", &vcl::TForm::StaticClass())
            .Method(u"FormShow", &TfrmTreeCombo::FormShow)
            .Method(u"FormHide", &TfrmTreeCombo::FormHide)
            .Method(u"FormKeyDown", &TfrmTreeCombo::FormKeyDown)
            .Method(u"tvComboDblClick", &TfrmTreeCombo::tvComboDblClick);
    return info;
}

TfrmTreeCombo::TfrmTreeCombo(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
TfrmTreeCombo::~TfrmTreeCombo() = default;

TfrmTreeCombo* TfrmTreeCombo::Create(vcl::TComponent* Owner) {
    return static_cast<TfrmTreeCombo*>(StaticClass().CreateComponent(Owner));
}

void TfrmTreeCombo::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    tvCombo = BindControl<vcl::TTreeView>(*this, u"tvCombo");
    Clear();
}

// Rebuilds the three groups, so node pointers obtained earlier must not be used afterwards. It
// runs at construction, because the Add methods need the group nodes as parents.
void TfrmTreeCombo::Clear() {
    vcl::TTreeNodes& nodes = *tvCombo->Items();
    nodes.Clear();
    FFormsNode = nodes.Add(nullptr, STreeComboForms);
    FUnitsNode = nodes.Add(nullptr, STreeComboUnits);
    FExternalNode = nodes.Add(nullptr, STreeComboExternal);
    tvCombo->SetSelected(FFormsNode);
    // The forms group is the first node, so index 0 matches the selection made above.
    FSelectedIndex = 0;
}

vcl::TTreeNode* TfrmTreeCombo::AddForm(const UnicodeString& AForm) {
    return tvCombo->Items()->AddChild(FFormsNode, AForm);
}

vcl::TTreeNode* TfrmTreeCombo::AddUnit(const UnicodeString& AUnit) {
    return tvCombo->Items()->AddChild(FUnitsNode, AUnit);
}

vcl::TTreeNode* TfrmTreeCombo::AddExternal(const UnicodeString& AExternal) {
    return tvCombo->Items()->AddChild(FExternalNode, AExternal);
}

void TfrmTreeCombo::SetSelectedIndex(int Value) {
    // Kept even if out of range, in which case the tree's selection doesn't change. An index can
    // thus be set before its node exists; FormShow applies it again.
    FSelectedIndex = Value;
    if (Value >= 0 && Value < tvCombo->Items()->Count())
        tvCombo->SetSelected(tvCombo->Items()->Item(Value));
}

void TfrmTreeCombo::FormShow(rtl::TObject*) {
    // Drops a selection that was moved but not confirmed before the last hide.
    SetSelectedIndex(FSelectedIndex);
    // Everything is expanded first and the other groups are then folded. Measuring must follow,
    // since it counts just the visible nodes.
    tvCombo->FullExpand();
    ShowOnlySelectedGroup();
    SizeToNodes();
    if (vcl::TTreeNode* selected = tvCombo->Selected())
        selected->MakeVisible();
    // Created at the first showing and kept for later ones, so repeated showings don't stack up
    // watchers.
    if (!FDeactivation)
        FDeactivation = WatchWindow(*this, weDeactivate, [this] {
            // A deactivation that arrives once the window is already hidden is ignored.
            if (Visible())
                Hide();
        });
    FocusControl(*tvCombo);
}

void TfrmTreeCombo::ShowOnlySelectedGroup() {
    const vcl::TTreeNode* selected = tvCombo->Selected();
    // The tree has two levels, so the parent of a selected child is its group; a selected group
    // stands for itself. With no selection, all three groups are folded.
    const vcl::TTreeNode* group = selected && selected->Parent() ? selected->Parent() : selected;
    for (vcl::TTreeNode* top : {FFormsNode, FUnitsNode, FExternalNode})
        if (top != group)
            top->Collapse(false);
}

void TfrmTreeCombo::SizeToNodes() {
    const TTreeComboSize size =
        TreeComboSize(ShownNodeRects(*tvCombo), FMinWidth, FMaxWidth, FMaxHeight, ClientHeight());
    SetClientWidth(size.Width);
    SetClientHeight(size.Height);
}

void TfrmTreeCombo::FormHide(rtl::TObject*) {
    if (OnFormHide)
        OnFormHide(this);
}

void TfrmTreeCombo::FormKeyDown(rtl::TObject*, uint16_t& Key, vcl::TShiftState) {
    if (Key == vcl::VK_RETURN) {
        // Cleared so that the key isn't processed further after it has been handled here.
        Key = 0;
        Choose();
    } else if (Key == vcl::VK_ESCAPE) {
        Key = 0;
        Hide();
    }
}

void TfrmTreeCombo::tvComboDblClick(rtl::TObject*) {
    Choose();
}

void TfrmTreeCombo::Choose() {
    vcl::TTreeNode* selected = tvCombo->Selected();
    if (selected)
        FSelectedIndex = selected->AbsoluteIndex();
    Hide();
    // Called after hiding, and also with a null node when nothing is selected, so the handler must
    // accept null.
    if (OnChange)
        OnChange(tvCombo, selected);
}

} // namespace lexibench

/*
 * Exercises the tree view, progress bar and status bar through their public calls, without a
 * parent. The tree tests share a fixture that builds five nodes afresh for each test, and cover
 * node order, selection events, deletion and copying. The progress bar cases run in order on one
 * bar, and the status bar test checks how panel widths turn into positions.
 */
#include "platform/vcl/ComCtrls.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

struct TreeTest : ::testing::Test {
    TTreeView tree{nullptr};
    TTreeNodes& nodes = *tree.Items();
    // Builds Europe (German (Swiss German), French) and Asia, which gives the pre-order indexes 0
    // to 4 used below. The members initialise in declaration order, so each parent must be
    // declared before its children.
    TTreeNode* europe = nodes.AddChild(nullptr, u"Europe");
    TTreeNode* german = nodes.AddChildObject(europe, u"German", reinterpret_cast<void*>(7));
    TTreeNode* swiss = nodes.AddChild(german, u"Swiss German");
    TTreeNode* french = nodes.AddChild(europe, u"French");
    // Add makes a sibling of the node it is given, where AddChild puts the new node below it.
    TTreeNode* asia = nodes.Add(europe, u"Asia");
};

TEST_F(TreeTest, NodesCountInPreOrderAndKnowTheirPlace) {
    std::vector<UnicodeString> order;
    for (int i = 0; i < nodes.Count(); ++i)
        order.push_back(nodes.Item(i)->Text());
    EXPECT_EQ(order, (std::vector<UnicodeString>{u"Europe", u"German", u"Swiss German", u"French",
                                                 u"Asia"}));
    EXPECT_EQ(swiss->Level(), 2);
    EXPECT_EQ(french->Index(), 1);
    EXPECT_EQ(asia->AbsoluteIndex(), 4);
    EXPECT_EQ(german->Data(), reinterpret_cast<void*>(7));
    EXPECT_EQ(french->GetPrev(), swiss);
    // Africa goes in just before Asia, so it is also what follows the collapsed Europe in the
    // visible order further down.
    EXPECT_EQ(nodes.Insert(asia, u"Africa")->getNextSibling(), asia);
    EXPECT_THROW(nodes.Item(9), rtl::EListError);
    // Only expanded nodes show their children.
    EXPECT_EQ(europe->GetNextVisible(), asia->getPrevSibling());
    europe->Expand(false);
    EXPECT_EQ(europe->GetNextVisible(), german);
}

TEST_F(TreeTest, SelectionRunsTheEventsAndForgetsDeletedNodes) {
    std::vector<TTreeNode*> changed;
    tree.OnChange = [&](rtl::TObject*, TTreeNode* node) { changed.push_back(node); };
    // Only Asia is refused. A refused change keeps the old selection and does not reach OnChange.
    tree.OnChanging = [&](rtl::TObject*, TTreeNode* node, bool& allow) { allow = node != asia; };
    swiss->SetSelected(true);
    asia->SetSelected(true); // refused
    EXPECT_EQ(tree.Selected(), swiss);
    EXPECT_TRUE(swiss->Selected());
    EXPECT_EQ(changed, (std::vector<TTreeNode*>{swiss}));

    // Expands both ancestors and brings the node to the top, so TopItem must be forgotten too when
    // the node is deleted.
    swiss->MakeVisible();
    EXPECT_TRUE(europe->Expanded());
    EXPECT_TRUE(german->Expanded());
    EXPECT_EQ(tree.TopItem(), swiss);

    german->Delete(); // takes the selected child with it
    EXPECT_EQ(tree.Selected(), nullptr);
    EXPECT_EQ(tree.TopItem(), nullptr);
    // Five nodes less German and its child leave Europe, French and Asia.
    EXPECT_EQ(nodes.Count(), 3);
    nodes.Clear();
    EXPECT_EQ(nodes.GetFirstNode(), nullptr);
}

TEST_F(TreeTest, UpdatesAreShownOnceAndCopiesKeepTheTree) {
    unsigned before = nodes.Version();
    nodes.BeginUpdate();
    nodes.AddChild(asia, u"Japanese");
    french->SetText(u"Français");
    nodes.EndUpdate();
    // Two edits inside one BeginUpdate and EndUpdate pair leave the version exactly two higher.
    EXPECT_EQ(nodes.Version(), before + 2);

    TTreeView copy(nullptr);
    copy.SetItems(&nodes);
    ASSERT_EQ(copy.Items()->Count(), nodes.Count());
    EXPECT_EQ(copy.Items()->Item(3)->Text(), u"Français");
    EXPECT_EQ(copy.Items()->Item(1)->Data(), reinterpret_cast<void*>(7));
}

TEST(ProgressBar, PositionStaysWithinItsRange) {
    TProgressBar bar(nullptr);
    bar.SetMax(50);
    struct Case {
        const char* what;
        std::function<void()> act;
        int want;
    } cases[] = {
        {"beyond Max", [&] { bar.SetPosition(70); }, 50},
        {"below Min", [&] { bar.SetPosition(-3); }, 0},
        {"a step", [&] { bar.StepIt(); }, 10},
        {"by a delta", [&] { bar.StepBy(35); }, 45},
        {"a step beyond Max starts over", [&] { bar.StepIt(); }, 0},
        {"a delta beyond Max stops there", [&] { bar.StepBy(99); }, 50},
        {"Max below the position", [&] { bar.SetMax(20); }, 20},
    };
    // Each case starts where the last one ended: 45 plus a step of 10 passes 50 and starts over at
    // 0, while 0 plus a delta of 99 stops at 50.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(bar.Position(), c.want);
    }
}

TEST(StatusBar, PanelsShareTheBar) {
    TStatusBar bar(nullptr);
    for (int width : {100, 300, 150})
        static_cast<TStatusPanel*>(bar.Panels()->Add())->SetWidth(width);
    int left = 0, width = 0;
    bar.PanelBounds(1, 700, left, width);
    EXPECT_EQ(left, 100);
    EXPECT_EQ(width, 300);
    bar.PanelBounds(2, 700, left, width); // the last takes the rest
    // Left is 100 + 300 = 400, and the width is 700 - 400 = 300 rather than the panel's own 150.
    EXPECT_EQ(left, 400);
    EXPECT_EQ(width, 300);
}

} // namespace

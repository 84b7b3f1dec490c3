// The tree combo's size for the nodes it shows, at both width bounds and the height bound.
#include <gtest/gtest.h>

#include "editor/app/frmTC.h"

using namespace lexibench;

namespace {

TEST(TreeComboSizing, WidthAndHeightFollowTheShownNodesWithinTheBounds) {
    struct {
        std::vector<TTreeComboNodeRect> Shown;
        int Width, Height;
    } const cases[] = {
        {{}, 80, 123},           // no nodes: the height stays
        {{{0, 16, 20}}, 80, 36}, // a short text: the least width
        {{{0, 16, 100}, {16, 32, 150}, {32, 48, 90}}, 190, 68},
        {{{0, 16, 900}}, 300, 36}, // a long text: the widest
        {{{0, 16, 260}}, 300, 36},
        {{{0, 16, 259}}, 299, 36},
        {{{-40, -24, 50}, {400, 416, 50}}, 90, 400}, // scrolled, and taller than allowed
    };
    for (const auto& c : cases) {
        const TTreeComboSize size = TreeComboSize(c.Shown, 80, 300, 400, 123);
        EXPECT_EQ(size.Width, c.Width) << c.Shown.size();
        EXPECT_EQ(size.Height, c.Height) << c.Shown.size();
    }
}

} // namespace

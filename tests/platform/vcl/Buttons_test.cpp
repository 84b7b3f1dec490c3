/*
 * A panel with speed buttons in different groups is taken through a series of clicks and property
 * changes, and after each step the down state of all four is compared. Buttons with the same
 * nonzero group index release one another, and AllowAllUp is shared within the group. The steps
 * build on each other, so their order matters.
 */
#include "platform/vcl/Buttons.h"

#include <gtest/gtest.h>

#include "platform/vcl/ExtCtrls.h"

using namespace vcl;

namespace {

TEST(SpeedButtons, AGroupKeepsAtMostOneButtonDown) {
    TPanel bar(nullptr);
    // The panel is both owner and parent: as owner it frees the buttons, so nothing here deletes
    // them.
    auto make = [&](int group) {
        auto* b = new TSpeedButton(&bar);
        b->SetParent(&bar);
        b->SetGroupIndex(group);
        return b;
    };
    TSpeedButton* left = make(1);
    TSpeedButton* right = make(1);
    TSpeedButton* other = make(2);
    TSpeedButton* loose = make(0);
    auto downs = [&] {
        return std::vector<bool>{left->Down(), right->Down(), other->Down(), loose->Down()};
    };
    std::vector<bool> downAtClick;
    // The handler reads the state during the click, which shows that Down has already changed when
    // OnClick runs.
    right->OnClick = [&](rtl::TObject*) { downAtClick.push_back(right->Down()); };

    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<bool> want;
    } steps[] = {
        {"a loose button never stays down", [&] { loose->SetDown(true); }, {0, 0, 0, 0}},
        {"down in group 1", [&] { left->SetDown(true); }, {1, 0, 0, 0}},
        {"group 2 is apart", [&] { other->UserClick(); }, {1, 0, 1, 0}},
        {"a click moves the group's button", [&] { right->UserClick(); }, {0, 1, 1, 0}},
        {"without AllowAllUp a down button stays down", [&] { right->UserClick(); }, {0, 1, 1, 0}},
        {"AllowAllUp is the group's", [&] { left->SetAllowAllUp(true); }, {0, 1, 1, 0}},
        {"with it a click releases", [&] { right->UserClick(); }, {0, 0, 1, 0}},
    };
    // The wanted states are in the order left, right, other, loose, and each step starts from the
    // state the last one left.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(downs(), s.want);
    }
    // The property was set on left, so reading it from right shows that it reached the rest of the
    // group.
    EXPECT_TRUE(right->AllowAllUp());
    // The click handler saw each new state.
    EXPECT_EQ(downAtClick, (std::vector<bool>{true, true, false}));

    // Joining a group whose button is down releases the newcomer.
    TSpeedButton* late = make(0);
    late->SetGroupIndex(2);
    late->SetAllowAllUp(true);
    // Pressing late releases other, which had been down since its click above.
    late->SetDown(true);
    EXPECT_FALSE(other->Down());
    // The button is already in group 2 and is up, so setting the same index again must not release
    // late.
    other->SetGroupIndex(2);
    EXPECT_TRUE(late->Down());
}

} // namespace

/*
 * Checks that each row of a check box list keeps its state and enabled flag while rows are
 * inserted, sorted and deleted, and that a click changes the state before the handler runs. Each
 * test drives one list step by step, so every expectation depends on the calls above it.
 */
#include "platform/vcl/CheckLst.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

TEST(CheckListBox, StatesTravelWithTheirItems) {
    TCheckListBox list(nullptr);
    rtl::TStrings& items = *list.Items();
    rtl::TObject tag;
    items.Add(u"Gamma");
    items.AddObject(u"Alpha", &tag);
    items.Add(u"Beta");
    list.SetChecked(0, true);
    list.SetState(1, cbGrayed);
    list.SetItemEnabled(2, false);

    items.Insert(0, u"Delta");
    EXPECT_EQ(list.State(0), cbUnchecked);
    EXPECT_TRUE(list.Checked(1));
    EXPECT_EQ(list.State(2), cbGrayed);
    EXPECT_EQ(items.GetObject(2), &tag); // the item's own object is untouched

    // The rows move from Delta, Gamma, Alpha, Beta, so grayed Alpha goes from 2 to 0 and checked
    // Gamma from 1 to 3.
    static_cast<rtl::TStringList&>(items).Sort(); // Alpha Beta Delta Gamma
    EXPECT_EQ(list.State(0), cbGrayed);
    EXPECT_FALSE(list.ItemEnabled(1));
    EXPECT_TRUE(list.Checked(3));
    items.Delete(0);
    EXPECT_FALSE(list.ItemEnabled(0));
    EXPECT_TRUE(list.Checked(2));

    EXPECT_THROW(list.State(3), rtl::EListError);
    EXPECT_THROW(list.SetChecked(-1, true), rtl::EListError);
}

TEST(CheckListBox, AClickCyclesTheStateAndThenRunsOnClickCheck) {
    TCheckListBox list(nullptr);
    list.Items()->Add(u"One");
    list.Items()->Add(u"Two");
    std::vector<TCheckBoxState> seen;
    list.OnClickCheck = [&](rtl::TObject*) { seen.push_back(list.State(0)); };
    list.ToggleClicked(0);
    list.ToggleClicked(0);
    // Grayed now comes between checked and unchecked, so a full cycle takes three clicks instead
    // of two.
    list.SetAllowGrayed(true);
    list.ToggleClicked(0);
    list.ToggleClicked(0);
    list.ToggleClicked(0);
    EXPECT_EQ(seen, (std::vector<TCheckBoxState>{cbChecked, cbUnchecked, cbChecked, cbGrayed,
                                                 cbUnchecked}));
    list.SetItemEnabled(1, false);
    // A disabled row and an index past the end are ignored without an exception or an event,
    // unlike State(3) in the test above.
    list.ToggleClicked(1);
    list.ToggleClicked(7);
    EXPECT_EQ(list.State(1), cbUnchecked);
    EXPECT_EQ(seen.size(), 5u);

    list.CheckAll(cbChecked, true, false);
    EXPECT_TRUE(list.Checked(0));
    EXPECT_FALSE(list.Checked(1));
}

} // namespace

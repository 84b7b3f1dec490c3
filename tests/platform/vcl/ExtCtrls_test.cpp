/*
 * Checks that a radio group's index names an existing item or is -1, and that clicks and rows
 * follow the items.
 */
#include "platform/vcl/ExtCtrls.h"

#include <gtest/gtest.h>

using namespace vcl;

namespace {

TEST(RadioGroup, ItemIndexNamesAnItemOrNone) {
    TRadioGroup group(nullptr);
    group.Items()->Add(u"Text");
    group.Items()->Add(u"XML");
    group.Items()->Add(u"TMX");
    std::vector<int> atClick;
    group.OnClick = [&](rtl::TObject*) { atClick.push_back(group.ItemIndex()); };

    group.SetItemIndex(5);
    EXPECT_EQ(group.ItemIndex(), -1);
    group.ItemClicked(2);
    group.ItemClicked(2); // no change, no click
    group.ItemClicked(1);
    EXPECT_EQ(atClick, (std::vector<int>{2, 1}));
    // Item 1 is checked by now, so removing item 2 first leaves the index alone.
    group.Items()->Delete(2);
    group.Items()->Delete(1); // the checked item went
    EXPECT_EQ(group.ItemIndex(), -1);

    group.SetColumns(2);
    group.Items()->Add(u"PO");
    group.Items()->Add(u"CSV");
    // Three items in two columns need two rows.
    EXPECT_EQ(group.Rows(), 2);
    group.SetColumns(40);
    EXPECT_EQ(group.Columns(), 16);
}

} // namespace

// The framework's forms, controls and tree views behind the utility library's helpers: a form's
// placement and a control's properties go to the registry and back, and the locale tree fills
// a real tree view.
#include "vprocs/gui/VControlAdapters.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "common/TestSupport.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/StdCtrls.h"

using namespace vprocs;

namespace {

// The fixture points the registry store at a fresh temporary folder before each test body. The
// variable is unset in TearDown, which runs before the members are destroyed, so it does not
// outlive the folder it names.
struct AdapterTest : ::testing::Test {
    testsupport::TTempDir folder;
    void SetUp() override { setenv("VP_REGISTRY_DIR", folder.Dir().c_str(), 1); }
    void TearDown() override { unsetenv("VP_REGISTRY_DIR"); }
};

TEST_F(AdapterTest, PlacementsAndControlStatesGoToTheRegistryAndBack) {
    vcl::TForm form(nullptr);
    form.SetBounds(10, 20, 300, 200);
    TVFormPlacement placed(form);
    SaveFormPlacement(placed, u"Software\\Test\\Dialog", u"Position");
    // The form is moved away from the saved bounds first; otherwise the checks below would pass
    // even if the load did nothing.
    form.SetBounds(0, 0, 1, 1);
    LoadFormPlacement(placed, u"Software\\Test\\Dialog", u"Position");
    EXPECT_EQ(form.Left(), 10);
    EXPECT_EQ(form.Height(), 200);

    // Both controls take the form as their owner, so the form frees them and the test must not.
    auto* box = new vcl::TComboBox(&form);
    box->SetName(u"cbFormat");
    box->SetItemIndex(2);
    box->SetText(u"TMX");
    auto* check = new vcl::TCheckBox(&form);
    check->SetName(u"cbVerified");
    check->SetChecked(true);
    TVControlProperties boxProps(*box), checkProps(*check);
    // PropKind tells the helpers how a property is stored. An object such as Items counts as
    // pkOther, and a name the control lacks gives pkNone instead of an error.
    EXPECT_EQ(boxProps.PropKind(u"ItemIndex"), pkInteger);
    EXPECT_EQ(boxProps.PropKind(u"Style"), pkEnumeration);
    EXPECT_EQ(boxProps.PropKind(u"Text"), pkString);
    EXPECT_EQ(boxProps.PropKind(u"Items"), pkOther);
    EXPECT_EQ(boxProps.PropKind(u"Nothing"), pkNone);
    // A name that is no value of the enumeration is refused by the return value. The check box
    // must stay ticked here, because its state is saved next and expected back as true.
    EXPECT_FALSE(checkProps.SetEnumProp(u"Checked", u"Maybe"));

    for (const char16_t* prop : {u"ItemIndex", u"Text"})
        SaveControlProp(boxProps, prop, u"Software\\Test\\Dialog");
    SaveControlProp(checkProps, u"Checked", u"Software\\Test\\Dialog");
    // All three properties are changed after saving, so the values checked at the end can come
    // only from the registry.
    box->SetItemIndex(-1);
    box->SetText(u"");
    check->SetChecked(false);
    for (const char16_t* prop : {u"ItemIndex", u"Text"})
        LoadControlProp(boxProps, prop, u"Software\\Test\\Dialog");
    LoadControlProp(checkProps, u"Checked", u"Software\\Test\\Dialog");
    EXPECT_EQ(box->ItemIndex(), 2);
    EXPECT_EQ(box->Text(), u"TMX");
    EXPECT_TRUE(check->Checked());
}

TEST(LocaleTreeView, FillsATreeViewWithTheLocaleTree) {
    vcl::TTreeView tree(nullptr);
    // A node left from earlier must be gone after the fill; if it stayed, TopCount would be one
    // more than the expected size.
    tree.Items()->AddChild(nullptr, u"left over");
    FillLocaleTreeView(tree);
    std::vector<TVLocaleTreeNode> expected = BuildLocaleTree();
    // An empty expected tree would let the loops below pass without comparing anything.
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(tree.Items()->TopCount(), int(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const vcl::TTreeNode* node = tree.Items()->TopItem(int(i));
        ASSERT_EQ(node->Text(), expected[i].Caption);
        EXPECT_EQ(LocaleOfNode(*node), expected[i].Data);
        // The child counts are asserted before the inner loop, since Item(j) is then asked for
        // indexes up to the expected size.
        ASSERT_EQ(node->Count(), int(expected[i].Children.size()));
        for (size_t j = 0; j < expected[i].Children.size(); ++j)
            EXPECT_EQ(LocaleOfNode(*node->Item(int(j))), expected[i].Children[j].Data);
    }
}

} // namespace

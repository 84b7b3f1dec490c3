// The tree combo on Qt's offscreen platform: showing opens only the selection's group and
// sizes the window, Enter chooses, Escape keeps the previous choice.
#include <QApplication>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

#include "editor/app/frmTC.h"
#include "platform/vcl/ProgramForms.h"
#include "platform/vcl/qt/QtScreen.h"
#include "wizard/ide/WizardDlgGui.h"

using namespace lexibench;
using wizdlgtest::SaveScreenshot;

namespace {

// Exercises a drop-down tree with three group nodes and five entries below them. Indexes count
// groups and entries together from top to bottom: Forms is 0, MainForm 1, Units 3, Messages 5 and
// External 6. The fixture fills the tree and records each OnChange and OnFormHide call, so the
// tests can tell a committed choice from a mere move of the selection.
class TreeCombo : public testing::Test {
  protected:
    void SetUp() override {
        vcl::RegisterStandardClasses();
        vcl::RegisterProgramForms(u"editor_app_gui_tests");
        vcl::qt::InstallScreen();
        combo.reset(TfrmTreeCombo::Create(nullptr));
        combo->AddForm(u"MainForm");
        combo->AddForm(u"AboutBox");
        combo->AddUnit(u"Strings");
        combo->AddUnit(u"Messages");
        combo->AddExternal(u"Registry");
        combo->OnChange = [this](rtl::TObject*, vcl::TTreeNode* Node) {
            chosen.push_back(Node ? Node->Text() : u"<none>");
        };
        combo->OnFormHide = [this](rtl::TObject*) { ++hides; };
    }
    void TearDown() override {
        combo.reset();
        vcl::qt::UninstallScreen();
    }
    // Activates the window and focuses the tree before sending the key, and stops here if the
    // focus was not gained, since the key would then prove nothing.
    void Press(Qt::Key Key) {
        QWidget* tree = vcl::qt::WidgetOf(*combo->tvCombo);
        QApplication::setActiveWindow(tree->window());
        tree->setFocus();
        ASSERT_TRUE(tree->hasFocus());
        QTest::keyClick(tree, Key);
    }

    std::unique_ptr<TfrmTreeCombo> combo;
    std::vector<UnicodeString> chosen;
    int hides = 0;
};

TEST_F(TreeCombo, ShowingOpensOnlyTheSelectionsGroupAndSizesTheWindow) {
    combo->SetSelectedIndex(5); // "Messages" under "Units"
    combo->Show();
    EXPECT_EQ(combo->tvCombo->Selected()->Text(), u"Messages");
    EXPECT_FALSE(combo->FormsNode()->Expanded());
    EXPECT_TRUE(combo->UnitsNode()->Expanded());
    EXPECT_FALSE(combo->ExternalNode()->Expanded());
    EXPECT_GE(combo->ClientWidth(), 80);
    EXPECT_LT(combo->ClientWidth(), 300);
    // Five rows are visible: the three groups and the two entries of the open Units group. This
    // height is the reference for the checks below, with six rows after an addition and three
    // after Clear.
    const int fiveRows = combo->ClientHeight();
    SaveScreenshot(*combo, "TfrmTreeCombo");
    combo->Hide();

    // A name of 200 wide letters pushes the width to its upper bound of 300.
    combo->AddUnit(UnicodeString(200, u'W'));
    combo->Show();
    EXPECT_EQ(combo->ClientWidth(), 300);
    EXPECT_GT(combo->ClientHeight(), fiveRows);
    combo->Hide();

    // Clear removes the entries but keeps the three group nodes, and the selection falls back to
    // the first of them.
    combo->Clear();
    combo->Show();
    EXPECT_EQ(combo->SelectedIndex(), 0);
    EXPECT_EQ(combo->tvCombo->Selected(), combo->FormsNode());
    EXPECT_EQ(combo->tvCombo->Items()->Count(), 3);
    EXPECT_LT(combo->ClientHeight(), fiveRows);
}

TEST_F(TreeCombo, EnterChoosesAndEscapeKeepsThePreviousChoice) {
    combo->SetSelectedIndex(1);
    combo->Show();
    // Moving the selection in the open tree chooses nothing yet. After Escape the index is still 1
    // and OnChange has not fired, but OnFormHide has.
    combo->tvCombo->SetSelected(combo->tvCombo->Items()->Item(4));
    Press(Qt::Key_Escape);
    EXPECT_FALSE(combo->Visible());
    EXPECT_EQ(combo->SelectedIndex(), 1);
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(hides, 1);

    // Showing again selects the last committed choice, MainForm, and not the node that was left
    // selected before Escape.
    combo->Show();
    EXPECT_EQ(combo->tvCombo->Selected()->Text(), u"MainForm");
    // Item 6 is a group node, so this also shows that a group itself can be chosen.
    combo->tvCombo->SetSelected(combo->tvCombo->Items()->Item(6));
    Press(Qt::Key_Return);
    EXPECT_FALSE(combo->Visible());
    EXPECT_EQ(combo->SelectedIndex(), 6);
    EXPECT_EQ(chosen, (std::vector<UnicodeString>{u"External"}));
    EXPECT_EQ(hides, 2);
}

} // namespace

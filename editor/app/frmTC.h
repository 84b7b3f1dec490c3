#pragma once
// The drop-down part of the main window's section selector: a borderless window with one
// tree of "Forms", "Units" and "External" and the project's forms, units and external groups
// under them. Like a combo box's list, a choice or a click elsewhere closes it.
#include <memory>
#include <vector>

#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"

class QObject;

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* STreeComboForms = u"Forms";
inline constexpr const char16_t* STreeComboUnits = u"Units";
inline constexpr const char16_t* STreeComboExternal = u"External";

// A shown node's text rectangle, in the tree's coordinates.
struct TTreeComboNodeRect {
    int Top = 0;
    int Bottom = 0;
    int Right = 0;
};
struct TTreeComboSize {
    int Width = 0;
    int Height = 0;
};

// The window's size for the shown nodes (top to bottom): the widest text's right edge plus
// 40 within MinWidth and MaxWidth, the rows' height plus 20 up to MaxHeight; without nodes
// MinWidth and CurrentHeight.
TTreeComboSize TreeComboSize(const std::vector<TTreeComboNodeRect>& Shown, int MinWidth,
                             int MaxWidth, int MaxHeight, int CurrentHeight);

class TfrmTreeCombo : public vcl::TForm {
    VCL_DECLARE_CLASS(TfrmTreeCombo)
  public:
    explicit TfrmTreeCombo(vcl::TComponent* Owner);
    ~TfrmTreeCombo() override;
    void AfterConstruction() override;

    static TfrmTreeCombo* Create(vcl::TComponent* Owner);

    // Only the three groups, "Forms" selected.
    void Clear();
    vcl::TTreeNode* AddForm(const UnicodeString& AForm);
    vcl::TTreeNode* AddUnit(const UnicodeString& AUnit);
    vcl::TTreeNode* AddExternal(const UnicodeString& AExternal);

    vcl::TTreeNode* FormsNode() const { return FFormsNode; }
    vcl::TTreeNode* UnitsNode() const { return FUnitsNode; }
    vcl::TTreeNode* ExternalNode() const { return FExternalNode; }

    // The absolute index of the chosen node; writing it selects that node.
    int SelectedIndex() const { return FSelectedIndex; }
    void SetSelectedIndex(int Value);

    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int Value) { FMaxWidth = Value; }
    int MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int Value) { FMaxHeight = Value; }
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int Value) { FMinWidth = Value; }

    // A choice: the tree and the chosen node.
    vcl::TTVChangedEvent OnChange;
    // The window was hidden, for whatever reason.
    vcl::TNotifyEvent OnFormHide;

    void FormShow(rtl::TObject* Sender);
    void FormHide(rtl::TObject* Sender);
    void FormKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift);
    void tvComboDblClick(rtl::TObject* Sender);

    vcl::TTreeView* tvCombo = nullptr;

  private:
    void ShowOnlySelectedGroup();
    void SizeToNodes();
    void Choose();

    vcl::TTreeNode* FFormsNode = nullptr;
    vcl::TTreeNode* FUnitsNode = nullptr;
    vcl::TTreeNode* FExternalNode = nullptr;
    int FSelectedIndex = 0;
    int FMaxWidth = 300;
    int FMaxHeight = 400;
    int FMinWidth = 80;
    std::unique_ptr<QObject> FDeactivation;
};

} // namespace lexibench

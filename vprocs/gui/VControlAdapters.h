#pragma once
// The framework's forms and controls as the utility library's helpers see them: a form's
// placement, a control's published properties by name, and a tree view that the locale tree
// fills.
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "vprocs/VLocales.h"
#include "vprocs/VUtils.h"

namespace vprocs {

// A form's position and size for SaveFormPlacement and LoadFormPlacement.
class TVFormPlacement : public TVPlacedForm {
  public:
    explicit TVFormPlacement(vcl::TCustomForm& form) : form_(form) {}
    int Left() const override { return form_.Left(); }
    int Top() const override { return form_.Top(); }
    int Width() const override { return form_.Width(); }
    int Height() const override { return form_.Height(); }
    void SetLeft(int value) override { form_.SetLeft(value); }
    void SetTop(int value) override { form_.SetTop(value); }
    void SetWidth(int value) override { form_.SetWidth(value); }
    void SetHeight(int value) override { form_.SetHeight(value); }

  private:
    vcl::TCustomForm& form_;
};

// A component's published properties for SaveControlProp and LoadControlProp.
class TVControlProperties : public TVPropertyControl {
  public:
    explicit TVControlProperties(vcl::TComponent& control) : control_(control) {}
    UnicodeString Name() const override { return control_.Name(); }
    TVPropKind PropKind(std::u16string_view propName) const override;
    int64_t GetOrdProp(std::u16string_view propName) const override;
    void SetOrdProp(std::u16string_view propName, int64_t value) override;
    UnicodeString GetEnumProp(std::u16string_view propName) const override;
    bool SetEnumProp(std::u16string_view propName, std::u16string_view value) override;
    UnicodeString GetStrProp(std::u16string_view propName) const override;
    void SetStrProp(std::u16string_view propName, const UnicodeString& value) override;

  private:
    vcl::TComponent& control_;
};

// A tree view for FillLocaleTree: each node's data is the locale identifier.
class TVTreeViewLocales : public TVLocaleTreeView {
  public:
    explicit TVTreeViewLocales(vcl::TTreeView& treeView) : treeView_(treeView) {}
    void Clear() override { treeView_.Items()->Clear(); }
    void* AddNode(void* parent, const UnicodeString& caption, uint32_t data) override;

  private:
    vcl::TTreeView& treeView_;
};

// The locale identifier a node of a filled tree holds.
uint32_t LocaleOfNode(const vcl::TTreeNode& node);
// Fills the tree view with the installed locales (shown once, when filled).
void FillLocaleTreeView(vcl::TTreeView& treeView);

} // namespace vprocs

#pragma once
// Adds an external item to a group of the project, or edits the name and native value of one.
#include "editor/core/LEProject.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* SAddExtItemCaption = u"Add external item";
inline constexpr const char16_t* SEditExtItemCaption = u"Edit external item";
inline constexpr const char16_t* SExtItemExists = u"The item \"%s\" already exists in group \"%s\"";

// The format version from which native files keep the highest external item ID.
inline constexpr uint16_t ExtItemFormatVersion = 7;

class TfrmAddEditExternal : public vcl::TForm {
    VCL_DECLARE_CLASS(TfrmAddEditExternal)
  public:
    explicit TfrmAddEditExternal(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    static TfrmAddEditExternal* Create(vcl::TComponent* Owner);

    // Edit mode for AExtItem, add mode when it is null.
    void Init(TLEProject* AProject, TLocExtItem* AExtItem);
    bool Execute() { return ShowModal() == vcl::mrOk; }
    // OK needs an item name, and in add mode a group; the group list only in add mode.
    void SetEnable();
    bool IsEditMode() const { return FIsEditMode; }
    // The item added or edited (an edited item that was renamed is a new object).
    TLocExtItem* ExtItem() const { return FExtItem; }

    // The focus goes to the value (edit), the item name (add with groups) or the group list.
    void FormShow(rtl::TObject* Sender);
    void FormCloseQuery(rtl::TObject* Sender, bool& CanClose);
    void btnOKClick(rtl::TObject* Sender);
    void btnCancelClick(rtl::TObject* Sender);
    void EditChange(rtl::TObject* Sender);
    void mmValueKeyPress(rtl::TObject* Sender, char16_t& Key);

    vcl::TComboBox* cbGroup = nullptr;
    vcl::TEdit* edItem = nullptr;
    vcl::TMemo* mmValue = nullptr;
    vcl::TButton* btnOK = nullptr;
    vcl::TButton* btnCancel = nullptr;

  private:
    UnicodeString TypedValue() const;
    void ApplyEdit();
    bool ApplyAdd();

    TLEProject* FProject = nullptr;
    TLocExtItem* FExtItem = nullptr;
    bool FCanClose = true;
    UnicodeString FOldItemName;
    UnicodeString FOldNativeValue;
    bool FIsEditMode = false;
};

// Runs the dialog on Project for AExtItem (null: a new item); true when the project changed
// or the item was added. The project's flat and shown external lists are rebuilt then.
bool AddEditExternalItem(TLEProject& Project, TLocExtItem* AExtItem);

} // namespace lexibench

#pragma once
// The multi-line cell editor: the native text above, read-only, and the cell's text below in
// a memo that knows the column's locale. One dialog is made at start and shared by the main
// window and the repository window; its placement lives in the editor key.
#include <cstdint>

#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "vprocs/gui/VImeCtrls.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* CellEditorSubKey = u"\\CellEditor";
inline constexpr const char16_t* CellEditorPositionValue = u"Position";
inline constexpr int CellEditorMinWidth = 250;
inline constexpr int CellEditorMinHeight = 150;

class TdlgCellEdit : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgCellEdit)
  public:
    explicit TdlgCellEdit(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    // The dialog made from its form file.
    static TdlgCellEdit* Create(vcl::TComponent* Owner);

    // Shows NativeText above and Value below for editing in the column's Locale; on OK
    // Value takes the edited text (lines joined by CR LF) and the result is true.
    bool Execute(const UnicodeString& NativeText, UnicodeString& Value, uint32_t Locale);

    void FormShow(rtl::TObject* Sender);
    void FormHide(rtl::TObject* Sender);
    void mmTextKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift);
    void mmTextKeyPress(rtl::TObject* Sender, char16_t& Key);

    vprocs::TVImeMemo* mmText = nullptr;
    vcl::TMemo* mmNative = nullptr;
    vcl::TPanel* pnlMemo = nullptr;
    vcl::TButton* btnOK = nullptr;
    vcl::TButton* btnCancel = nullptr;

  private:
    void CreateMemo();
};

} // namespace lexibench

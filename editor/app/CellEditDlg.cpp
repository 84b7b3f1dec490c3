/*
 * Lets the user edit one cell's text in a larger window, with the native text displayed for
 * reference. Controls from the form are bound first, then the editing memo is created in code
 * inside the panel and its key handlers are attached. Execute fills both memos, shows the dialog
 * and hands the text back only on OK. Ctrl+Enter and Escape act as the OK and Cancel buttons, and
 * the window's placement is loaded on construction and saved at each hide.
 */
#include "editor/app/CellEditDlg.h"

#include "editor/app/DialogParts.h"
#include "editor/app/RepDialogs.h"
#include "editor/core/Global.h"
#include "platform/vcl/Grids.h"

namespace lexibench {

namespace {

constexpr char16_t EscapeChar = 27;
// Ctrl+Enter types a line feed, where Enter alone types a carriage return.
constexpr char16_t CtrlEnterChar = 10;

UnicodeString CellEditorKey() {
    return EditorRegKey + CellEditorSubKey;
}

} // namespace

const vcl::TClassInfo& TdlgCellEdit::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgCellEdit>(u"TdlgCellEdit", &vcl::TForm::StaticClass())
            .Method(u"FormShow", &TdlgCellEdit::FormShow)
            .Method(u"FormHide", &TdlgCellEdit::FormHide);
    return info;
}

TdlgCellEdit* TdlgCellEdit::Create(vcl::TComponent* Owner) {
    return static_cast<TdlgCellEdit*>(StaticClass().CreateComponent(Owner));
}

void TdlgCellEdit::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    mmNative = BindControl<vcl::TMemo>(*this, u"mmNative");
    pnlMemo = BindControl<vcl::TPanel>(*this, u"pnlMemo");
    btnOK = BindControl<vcl::TButton>(*this, u"btnOK");
    btnCancel = BindControl<vcl::TButton>(*this, u"btnCancel");
    CreateMemo();
    Constraints()->SetMinWidth(CellEditorMinWidth);
    Constraints()->SetMinHeight(CellEditorMinHeight);
    // The key and value name must be the same as in FormHide, or the saved placement is not found
    // again.
    TPlacedControl placed(*this);
    vprocs::LoadFormPlacement(placed, CellEditorKey(), CellEditorPositionValue);
}

void TdlgCellEdit::CreateMemo() {
    // The form owns the memo and frees it. pnlMemo must already be bound, as it becomes the
    // parent.
    mmText = new vprocs::TVImeMemo(this);
    mmText->SetName(u"mmText");
    mmText->SetParent(pnlMemo);
    mmText->SetAlign(vcl::alClient);
    mmText->SetScrollBars(vcl::ssBoth);
    mmText->SetTabOrder(0);
    mmText->OnKeyDown = [this](rtl::TObject* s, uint16_t& k, vcl::TShiftState sh) {
        mmTextKeyDown(s, k, sh);
    };
    mmText->OnKeyPress = [this](rtl::TObject* s, char16_t& k) { mmTextKeyPress(s, k); };
}

bool TdlgCellEdit::Execute(const UnicodeString& NativeText, UnicodeString& Value, uint32_t Locale) {
    mmNative->Lines()->SetText(NativeText);
    mmText->SetLocale(Locale);
    mmText->Lines()->SetText(Value);
    if (ShowModal() != vcl::mrOk)
        return false;
    // Value is written only here, so a cancelled edit leaves the caller's text as it was.
    Value = mmText->MemoText();
    return true;
}

void TdlgCellEdit::FormShow(rtl::TObject*) {
    // Done at each showing, so a reused dialog also opens ready for typing.
    FocusControl(*mmText);
}

void TdlgCellEdit::FormHide(rtl::TObject*) {
    TPlacedControl placed(*this);
    vprocs::SaveFormPlacement(placed, CellEditorKey(), CellEditorPositionValue);
}

// The screen reports Ctrl+Enter as a key with the Ctrl shift rather than as a typed line
// feed; both are taken as the line feed.
void TdlgCellEdit::mmTextKeyDown(rtl::TObject* Sender, uint16_t& Key, vcl::TShiftState Shift) {
    // Plain Enter leaves here unchanged and stays an ordinary key for the memo.
    if (Key != vcl::VK_RETURN || !Shift.Contains(vcl::ssCtrl))
        return;
    char16_t typed = CtrlEnterChar;
    mmTextKeyPress(Sender, typed);
    // A Key of 0 marks the key as handled, so the memo does not act on it as well.
    Key = 0;
}

void TdlgCellEdit::mmTextKeyPress(rtl::TObject*, char16_t& Key) {
    if (Key == EscapeChar)
        btnCancel->Click();
    else if (Key == CtrlEnterChar)
        btnOK->Click();
    else
        return;
    // Reached only for Escape and the line feed; other characters have returned above and go on
    // into the memo.
    Key = 0;
}

} // namespace lexibench

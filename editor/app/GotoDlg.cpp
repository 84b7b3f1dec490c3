/*
 * Asks for a row number in a modal form whose OK button is enabled only while the typed text is an
 * acceptable line. AskGotoLine creates the form, Execute sets the limit and the starting text, and
 * each change of the text goes through GotoLineAccepted, which decides the state of OK and yields
 * the number that LineNumber returns afterwards.
 */
#include "editor/app/GotoDlg.h"

#include <algorithm>
#include <memory>

#include "editor/app/DialogParts.h"
#include "platform/rtl/NumText.h"
#include "platform/vcl/Dialogs.h"
#include "vprocs/VStrings.h"

namespace lexibench {

bool GotoLineKeyRefused(char16_t Key) {
    return vprocs::IsAlpha(Key) && !(Key >= u'0' && Key <= u'9');
}

bool GotoLineAccepted(const UnicodeString& Text, int MaxValue, int& Line) {
    // StrToInt is reached only with text that passed as an integer. Line is written only on
    // success, so a refused text leaves the caller's value alone.
    if (!vprocs::IsInteger(Text))
        return false;
    const int value = rtl::StrToInt(Text);
    if (value <= 0 || value > MaxValue)
        return false;
    Line = value;
    return true;
}

const vcl::TClassInfo& TdlgGotoLine::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgGotoLine>(u"TdlgGotoLine", &vcl::TForm::StaticClass())
            .Method(u"edLineChange", &TdlgGotoLine::edLineChange)
            .Method(u"edLineKeyPress", &TdlgGotoLine::edLineKeyPress);
    return info;
}

void TdlgGotoLine::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    edLine = &Part<vcl::TEdit>(*this, u"edLine");
    btnOK = &Part<vcl::TButton>(*this, u"btnOK");
}

bool TdlgGotoLine::Execute(int ALine, int AMaxLine) {
    if (ALine <= 0 || AMaxLine <= 0)
        return false;
    // The limit goes in before the text because edLineChange tests the text against it. A start of
    // 12 with a limit of 10 is shown as 10.
    FMaxValue = AMaxLine;
    edLine->SetText(rtl::IntToStr(std::min(ALine, AMaxLine)));
    // Called directly so that OK and FLineNumber are right for the new limit even if setting an
    // equal text reports no change.
    edLineChange(edLine);
    return ShowModal() == vcl::mrOk;
}

void TdlgGotoLine::edLineChange(rtl::TObject*) {
    int line = 0;
    const bool accepted = GotoLineAccepted(edLine->Text(), FMaxValue, line);
    btnOK->SetEnabled(accepted);
    // While the text is refused FLineNumber keeps the last accepted number; OK is disabled for
    // that time.
    if (accepted)
        FLineNumber = line;
}

void TdlgGotoLine::edLineKeyPress(rtl::TObject*, char16_t& Key) {
    if (GotoLineKeyRefused(Key))
        Key = 0;
}

void RegisterGotoLineWindow() {
    vcl::RegisterStandardClasses();
    vcl::RegisterClass(TdlgGotoLine::StaticClass());
}

bool AskGotoLine(int ALine, int AMaxLine, int& Line) {
    RegisterGotoLineWindow();
    std::unique_ptr<TdlgGotoLine> dlg(
        static_cast<TdlgGotoLine*>(TdlgGotoLine::StaticClass().CreateComponent(nullptr)));
    if (!dlg->Execute(ALine, AMaxLine))
        return false;
    Line = dlg->LineNumber();
    return true;
}

} // namespace lexibench

#pragma once
// The question for a row number of the main grid: the number typed must be a whole number from
// 1 to the grid's last row; letters are refused as they are typed.
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

using rtl::UnicodeString;

// A typed key the line edit refuses: a letter or the underscore (digits and the rest pass).
bool GotoLineKeyRefused(char16_t Key);
// Text names a line from 1 to MaxValue; Line then takes it.
bool GotoLineAccepted(const UnicodeString& Text, int MaxValue, int& Line);

class TdlgGotoLine : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgGotoLine)
  public:
    explicit TdlgGotoLine(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    // False at once when either value is 0 or less; else shows the dialog with the smaller of
    // the two and answers whether it was closed by OK.
    bool Execute(int ALine, int AMaxLine);
    int LineNumber() const { return FLineNumber; }
    int MaxValue() const { return FMaxValue; }

    void edLineChange(rtl::TObject* Sender);
    void edLineKeyPress(rtl::TObject* Sender, char16_t& Key);

    vcl::TEdit* edLine = nullptr;
    vcl::TButton* btnOK = nullptr;

  private:
    int FLineNumber = 0;
    int FMaxValue = 0;
};

void RegisterGotoLineWindow();
// The main window's entry: asks for a line of 1..AMaxLine starting at ALine; on OK Line takes
// the chosen one.
bool AskGotoLine(int ALine, int AMaxLine, int& Line);

} // namespace lexibench

#pragma once
// The editor's progress window on the screen: a borderless window with the caption of the
// running step, a bar and a Cancel button. The rules (the bar's smallest step, the position
// rule, the Cancel flag, the one shared window behind ShowProgress and HideProgress) are
// ProgressCore's; this unit is the window that shows them, made from its form file.
#include "editor/core/ProgressCore.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

class TProgressForm : public vcl::TForm {
    VCL_DECLARE_CLASS(TProgressForm)
  public:
    explicit TProgressForm(vcl::TComponent* Owner);

    vcl::TPanel* pnlMain() const;
    vcl::TLabel* InfoLabel() const;
    vcl::TProgressBar* ProgressBar() const;
    vcl::TButton* btCancel() const;

    int MaxValue() const { return FCore->MaxValue(); }
    void SetMaxValue(int Value) { FCore->SetMaxValue(Value); }
    int Position() const { return FCore->Position(); }
    void SetPosition(int Value) { FCore->SetPosition(Value); }
    bool CancelPressed() const { return FCore->CancelPressed(); }
    TProgressCore& Core() const { return *FCore; }

    void FormCreate(rtl::TObject* Sender);
    void FormShow(rtl::TObject* Sender);
    void FormDeactivate(rtl::TObject* Sender);
    void btCancelClick(rtl::TObject* Sender);

  private:
    friend class TProgressFormView;
    TProgressCore* FCore;
};

// The window shown now (the shared progress's), or null when none is or it has no window.
TProgressForm* SharedProgressWindow();

// Makes ShowProgress open the window while a Qt application runs (the headless progress
// otherwise). Done when the library loads; a caller that replaced the factory restores it so.
void InstallProgressWindow();

} // namespace lexibench

#pragma once
// The messages of a resource-DLL synchronisation: the caller fills the list, the user reads it
// and closes the window.
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* SyncHelpTopic = u"CreatingResDLLs";

class TdlgSynchronize : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgSynchronize)
  public:
    explicit TdlgSynchronize(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    static TdlgSynchronize* Create(vcl::TComponent* Owner);

    void btnHelpClick(rtl::TObject* Sender);

    vcl::TMemo* mmList = nullptr;
    vcl::TButton* btnOK = nullptr;
    vcl::TButton* btnHelp = nullptr;
};

// Shows Messages, one a line, in the synchronisation report and waits until it is closed.
void ShowSyncMessages(const rtl::TStrings& Messages);

} // namespace lexibench

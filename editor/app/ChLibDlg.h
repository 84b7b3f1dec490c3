#pragma once
// "Select Libraries": every installed library listed unticked; OK keeps in the caller's lists
// only the libraries the translator ticked.
#include "platform/rtl/Classes.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* SNoLibrariesInstalled =
    u"There are no external libraries installed";

// Fills the three lists with the installed libraries; when there are none the information box
// is shown and the answer is false.
bool ListInstalledLibraries(rtl::TStrings& Folders, rtl::TStrings& LibNames,
                            rtl::TStrings& NativeFiles);

class TdlgChooseLib : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgChooseLib)
  public:
    explicit TdlgChooseLib(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    // The dialog made from its form file.
    static TdlgChooseLib* Create(vcl::TComponent* Owner);

    // Lists the installed libraries into the three lists and shows them; on OK the lists keep
    // the ticked libraries only and the result is true.
    bool Execute(rtl::TStrings& AFolders, rtl::TStrings& ALibNames, rtl::TStrings& ANativeFiles);

    void lbLibClickCheck(rtl::TObject* Sender);
    void btnOKClick(rtl::TObject* Sender);
    void btnHelpClick(rtl::TObject* Sender);

    vcl::TCheckListBox* lbLib = nullptr;
    vcl::TButton* btnOK = nullptr;

  private:
    void UpdateOK();

    rtl::TStrings* FFolders = nullptr;
    rtl::TStrings* FLibNames = nullptr;
    rtl::TStrings* FNativeFiles = nullptr;
};

} // namespace lexibench

#pragma once
// "Open Library": the installed libraries, those without a native language file disabled; OK
// records the chosen library's native extension in its "lib.ini" so that it is found again.
#include <memory>

#include "platform/rtl/Classes.h"
#include "platform/vcl/CheckLst.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* OpenLibHelpTopic = u"Libraries";

// The language extension of a native file, dot included: ".EN" for "Rx.EN.lng".
UnicodeString NativeExtOf(const UnicodeString& NativeFile);
// Writes NativeExt of NativeFile into the "lib.ini" beside it; a failed write is ignored.
void WriteLibNativeExt(const UnicodeString& NativeFile);

class TdlgOpenLib : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgOpenLib)
  public:
    explicit TdlgOpenLib(vcl::TComponent* Owner);
    ~TdlgOpenLib() override;
    void AfterConstruction() override;

    // The dialog made from its form file.
    static TdlgOpenLib* Create(vcl::TComponent* Owner);

    // Lists the installed libraries; true on OK, with the chosen library in DirName, LibName
    // and NativeFile.
    bool Execute();

    const UnicodeString& NativeFile() const { return FNativeFile; }
    const UnicodeString& DirName() const { return FDirName; }
    const UnicodeString& LibName() const { return FLibName; }

    void lbLibClick(rtl::TObject* Sender);
    void lbLibClickCheck(rtl::TObject* Sender);
    void btnOKClick(rtl::TObject* Sender);
    void btnHelpClick(rtl::TObject* Sender);

    vcl::TCheckListBox* lbLib = nullptr;
    vcl::TButton* btnOK = nullptr;

  private:
    void TakeItem(int Index);
    void UpdateOK();

    std::unique_ptr<rtl::TStringList> FDirs;
    std::unique_ptr<rtl::TStringList> FNames;
    std::unique_ptr<rtl::TStringList> FNativeFiles;
    UnicodeString FNativeFile;
    UnicodeString FDirName;
    UnicodeString FLibName;
};

} // namespace lexibench

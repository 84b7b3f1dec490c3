/*
 * Lets the user tick which installed libraries to use and cuts the caller's three lists down to
 * those. Execute fills the lists, keeps pointers to them and shows the names; OK then deletes the
 * entries left unticked. Row i of the box stands for entry i in all three lists, so their order
 * must stay the same while the dialog is open.
 */
#include "editor/app/ChLibDlg.h"

#include "editor/app/ApplyDlg.h"
#include "editor/app/RepDialogs.h"
#include "editor/app/RepLangPropDlg.h"
#include "editor/core/Global.h"
#include "platform/vcl/Dialogs.h"

namespace lexibench {

bool ListInstalledLibraries(rtl::TStrings& Folders, rtl::TStrings& LibNames,
                            rtl::TStrings& NativeFiles) {
    NativeFiles.Clear();
    GetLibraries(Folders, LibNames, &NativeFiles);
    if (LibNames.Count() > 0)
        return true;
    vcl::MessageDlg(SNoLibrariesInstalled, vcl::mtInformation, {vcl::mbOK});
    return false;
}

const vcl::TClassInfo& TdlgChooseLib::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgChooseLib>(u"TdlgChooseLib", &vcl::TForm::StaticClass())
            .Method(u"lbLibClickCheck", &TdlgChooseLib::lbLibClickCheck)
            .Method(u"btnOKClick", &TdlgChooseLib::btnOKClick)
            .Method(u"btnHelpClick", &TdlgChooseLib::btnHelpClick);
    return info;
}

TdlgChooseLib* TdlgChooseLib::Create(vcl::TComponent* Owner) {
    return static_cast<TdlgChooseLib*>(StaticClass().CreateComponent(Owner));
}

void TdlgChooseLib::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    lbLib = BindControl<vcl::TCheckListBox>(*this, u"lbLib");
    btnOK = BindControl<vcl::TButton>(*this, u"btnOK");
}

bool TdlgChooseLib::Execute(rtl::TStrings& AFolders, rtl::TStrings& ALibNames,
                            rtl::TStrings& ANativeFiles) {
    if (!ListInstalledLibraries(AFolders, ALibNames, ANativeFiles))
        return false;
    // The lists are borrowed, not copied, and must outlive the modal run. After a cancel they
    // still hold all the installed libraries, so the caller must go by the result.
    FFolders = &AFolders;
    FLibNames = &ALibNames;
    FNativeFiles = &ANativeFiles;
    lbLib->Items()->Assign(ALibNames);
    // No tick event has come yet, so the button's first state is set by hand.
    UpdateOK();
    return ShowModal() == vcl::mrOk;
}

void TdlgChooseLib::UpdateOK() {
    bool anyTicked = false;
    // The loop stops at the first tick found; an empty box leaves OK disabled.
    for (int i = 0; i < lbLib->Items()->Count() && !anyTicked; ++i)
        anyTicked = lbLib->Checked(i);
    btnOK->SetEnabled(anyTicked);
}

void TdlgChooseLib::lbLibClickCheck(rtl::TObject*) {
    UpdateOK();
}

void TdlgChooseLib::btnOKClick(rtl::TObject*) {
    // Going from the end keeps the lower indexes valid after each deletion. With three rows and
    // only row 1 ticked, entries 2 and then 0 go, and the ticked one is left.
    for (int i = lbLib->Items()->Count() - 1; i >= 0; --i) {
        if (lbLib->Checked(i))
            continue;
        FFolders->Delete(i);
        FLibNames->Delete(i);
        FNativeFiles->Delete(i);
    }
}

void TdlgChooseLib::btnHelpClick(rtl::TObject*) {
    ShowRepositoryHelp(ApplyLibHelpTopic);
}

} // namespace lexibench

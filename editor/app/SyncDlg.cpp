/*
 * Shows a list of messages in a modal window with a help button. ShowSyncMessages creates the
 * form, copies the messages into its memo and destroys it after closing. The help click goes
 * through the shared repository help handler, so it does nothing until one is set.
 */
#include "editor/app/SyncDlg.h"

#include <memory>

#include "editor/app/RepDialogs.h"
#include "editor/app/RepLangPropDlg.h"

namespace lexibench {

const vcl::TClassInfo& TdlgSynchronize::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgSynchronize>(u"TdlgSynchronize", &vcl::TForm::StaticClass())
            .Method(u"btnHelpClick", &TdlgSynchronize::btnHelpClick);
    return info;
}

TdlgSynchronize* TdlgSynchronize::Create(vcl::TComponent* Owner) {
    return static_cast<TdlgSynchronize*>(StaticClass().CreateComponent(Owner));
}

void TdlgSynchronize::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    mmList = BindControl<vcl::TMemo>(*this, u"mmList");
    btnOK = BindControl<vcl::TButton>(*this, u"btnOK");
    btnHelp = BindControl<vcl::TButton>(*this, u"btnHelp");
}

void TdlgSynchronize::btnHelpClick(rtl::TObject*) {
    ShowRepositoryHelp(SyncHelpTopic);
}

void ShowSyncMessages(const rtl::TStrings& Messages) {
    std::unique_ptr<TdlgSynchronize> dlg(TdlgSynchronize::Create(nullptr));
    // Possible only after Create, since AfterConstruction binds mmList. Assign copies the lines,
    // so the caller keeps its own list.
    dlg->mmList->Lines()->Assign(Messages);
    dlg->ShowModal();
}

namespace {

// The program makes its windows by class name.
[[maybe_unused]] const bool TdlgSynchronizeRegistered =
    (vcl::RegisterClass(TdlgSynchronize::StaticClass()), true);

} // namespace

} // namespace lexibench

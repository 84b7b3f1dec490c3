/*
 * Shows language file names as a list with tick boxes and hands the ticks back.
 * ChooseLanguageFiles fills the list and calls Execute, which shows the form modally; each click
 * on a tick box then updates whether the OK button is enabled.
 */
#include "editor/app/LangDlg.h"

#include <memory>

#include "editor/app/DialogParts.h"
#include "editor/app/RepDialogs.h"
#include "editor/app/RepLangPropDlg.h"

namespace lexibench {

const vcl::TClassInfo& TdlgLanguages::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgLanguages>(u"TdlgLanguages", &vcl::TForm::StaticClass())
            .Method(u"lbLangClickCheck", &TdlgLanguages::lbLangClickCheck)
            .Method(u"btnHelpClick", &TdlgLanguages::btnHelpClick);
    return info;
}

TdlgLanguages* TdlgLanguages::Create(vcl::TComponent* Owner) {
    return static_cast<TdlgLanguages*>(StaticClass().CreateComponent(Owner));
}

void TdlgLanguages::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    lbLang = BindControl<vcl::TCheckListBox>(*this, u"lbLang");
    btnOk = BindControl<vcl::TButton>(*this, u"btnOk");
}

bool TdlgLanguages::Execute() {
    // Ticks set by code raise no click event, so the button is brought up to date here.
    UpdateOpen();
    return ShowModal() == vcl::mrOk;
}

void TdlgLanguages::UpdateOpen() {
    btnOk->SetEnabled(AnyChecked(*lbLang));
}

void TdlgLanguages::lbLangClickCheck(rtl::TObject*) {
    UpdateOpen();
}

void TdlgLanguages::btnHelpClick(rtl::TObject*) {
    ShowRepositoryHelp(LangFilesHelpTopic);
}

bool ChooseLanguageFiles(const UnicodeString& ProjectFile, const rtl::TStrings& Names,
                         std::vector<bool>& Ticked) {
    std::unique_ptr<TdlgLanguages> dialog(TdlgLanguages::Create(nullptr));
    dialog->SetProjectFile(ProjectFile);
    vcl::TCheckListBox& list = *dialog->LangListBox();
    list.Items()->Assign(Names);
    // Both loops index Ticked by name, so the lengths must agree: missing entries are added as
    // false and surplus ones cut off.
    Ticked.resize(size_t(Names.Count()));
    for (int i = 0; i < Names.Count(); ++i)
        list.SetChecked(i, Ticked[size_t(i)]);
    // After a cancel the ticks stay as passed in, apart from the resizing above.
    if (!dialog->Execute())
        return false;
    for (int i = 0; i < Names.Count(); ++i)
        Ticked[size_t(i)] = list.Checked(i);
    return true;
}

} // namespace lexibench

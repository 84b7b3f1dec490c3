/*
 * Builds the about form, fills it from the program's version data and the registry, and opens the
 * home page on a click. StaticClass ties the two handlers to their names, and Create makes the
 * form through it before translating it. The caption of the link is the shared state: FormCreate
 * puts the address there, and the click handler reads it back.
 */
#include "editor/app/About.h"
#include "editor/app/EditorResStrings.h"

#include "editor/core/Global.h"
#include "platform/rtl/Format.h"
#include "platform/win/Registry.h"
#include "platform/win/Shell.h"
#include "vprocs/VUtils.h"

namespace lexibench {

const vcl::TClassInfo& TAboutBox::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TAboutBox>(u"TAboutBox", &vcl::TForm::StaticClass())
            .Method(u"FormCreate", &TAboutBox::FormCreate)
            .Method(u"lblHomePageClick", &TAboutBox::lblHomePageClick);
    return info;
}

TAboutBox* TAboutBox::Create(vcl::TComponent* Owner) {
    auto* form = static_cast<TAboutBox*>(StaticClass().CreateComponent(Owner));
    TranslateNewForm(*form);
    return form;
}

void TAboutBox::FormCreate(rtl::TObject*) {
    const TVersionInfo& version = AppVersionInfo();
    Label(u"lblVersion")->SetCaption(rtl::Format(ResStr(SVersionText), {version.FileVersion}));
    Label(u"lblCopyright")->SetCaption(version.LegalCopyright);
    UnicodeString homePage;
    win::TRegistry registry;
    if (registry.OpenKeyReadOnly(EditorRegKey))
        homePage = vprocs::ReadRegStr(registry, SHomePageValue, u"");
    vcl::TLabel* link = Label(u"lblHomePage");
    link->SetCaption(homePage);
    // With no address in the registry the caption is empty and the link is hidden.
    link->SetVisible(!homePage.empty());
}

void TAboutBox::lblHomePageClick(rtl::TObject*) {
    const UnicodeString address = Label(u"lblHomePage")->Caption();
    if (!address.empty())
        win::ShellExecuteVerb(win::ShellOpenVerb, address);
}

} // namespace lexibench

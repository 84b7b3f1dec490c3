#include "editor/app/About.h"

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
    return static_cast<TAboutBox*>(StaticClass().CreateComponent(Owner));
}

void TAboutBox::FormCreate(rtl::TObject*) {
    const TVersionInfo& version = AppVersionInfo();
    Label(u"lblVersion")->SetCaption(rtl::Format(SVersionText, {version.FileVersion}));
    Label(u"lblCopyright")->SetCaption(version.LegalCopyright);
    UnicodeString homePage;
    win::TRegistry registry;
    if (registry.OpenKeyReadOnly(EditorRegKey))
        homePage = vprocs::ReadRegStr(registry, SHomePageValue, u"");
    vcl::TLabel* link = Label(u"lblHomePage");
    link->SetCaption(homePage);
    link->SetVisible(!homePage.empty());
}

void TAboutBox::lblHomePageClick(rtl::TObject*) {
    const UnicodeString address = Label(u"lblHomePage")->Caption();
    if (!address.empty())
        win::ShellExecuteVerb(win::ShellOpenVerb, address);
}

} // namespace lexibench

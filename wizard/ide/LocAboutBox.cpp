#include "wizard/ide/LocAboutBox.h"

#include <ctime>

#include "platform/rtl/Format.h"
#include "vprocs/VUtils.h"
#include "wizard/ide/LWMain.h"

namespace wizlet {

const vcl::TClassInfo& TLocAboutBox::StaticClass() {
    // Built on the first call and shared afterwards; FormCreate is registered by name so that the
    // form file can refer to it.
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TLocAboutBox>(u"TLocAboutBox", &vcl::TForm::StaticClass())
            .Method(u"FormCreate", &TLocAboutBox::FormCreate);
    return info;
}

rtl::UnicodeString AboutVersionText(win::HMODULE Module) {
    vprocs::TVVersionInfoRec info;
    vprocs::GetModuleVersionInfo(Module, info);
    return SVersionPrefix + info.FileVersion;
}

rtl::UnicodeString AboutCopyrightText(int Year) {
    // A Year of 2024 gives the range 2001-2024.
    return rtl::Format(SCopyrightFormat, {FirstCopyrightYear, Year});
}

namespace {

int CurrentYear() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900, so 2024 is held as 124.
    return local.tm_year + 1900;
}

} // namespace

vcl::TLabel* TLocAboutBox::VersionLabel() const {
    // Gives null when the component is absent or is not a label, which is why FormCreate tests it.
    return dynamic_cast<vcl::TLabel*>(FindComponent(u"VersionLabel"));
}

vcl::TLabel* TLocAboutBox::CopyrightLabel() const {
    return dynamic_cast<vcl::TLabel*>(FindComponent(u"CopyrightLabel"));
}

void TLocAboutBox::FormCreate(rtl::TObject* Sender) {
    if (vcl::TLabel* version = VersionLabel())
        version->SetCaption(AboutVersionText(WizletModule()));
    if (vcl::TLabel* copyright = CopyrightLabel())
        copyright->SetCaption(AboutCopyrightText(CurrentYear()));
}

} // namespace wizlet

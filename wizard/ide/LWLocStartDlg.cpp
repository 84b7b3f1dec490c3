/*
 * Asks for the settings with which localization starts: once the form is loaded, AfterConstruction
 * binds the controls and only then lets Init fill and preset the language list.
 */
#include "wizard/ide/LWLocStartDlg.h"

#include "wizard/LWLocPrjDialogs.h"
#include "wizard/ide/LWDlgSupport.h"

namespace wizlet {

const vcl::TClassInfo& TdlgLocStart::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgLocStart>(u"TdlgLocStart", &vcl::TForm::StaticClass());
    return info;
}

void TdlgLocStart::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    cbBaseLocale = Bind<vcl::TComboBox>(*this, u"cbBaseLocale");
    edLangFolder = Bind<vcl::TEdit>(*this, u"edLangFolder");
    cbAddAPI = Bind<vcl::TCheckBox>(*this, u"cbAddAPI");
    btnOK = Bind<vcl::TButton>(*this, u"btnOK");
    btnCancel = Bind<vcl::TButton>(*this, u"btnCancel");
    Init();
}

void TdlgLocStart::Init() {
    FillBaseLangCombo(*cbBaseLocale);
    SetBaseLangID(DefaultStartLocale);
}

uint16_t TdlgLocStart::BaseLangID() const {
    return GetBaseLangID(*cbBaseLocale);
}

void TdlgLocStart::SetBaseLangID(uint16_t Value) {
    // The qualified name picks the free function; unqualified, the call would find this
    // one-argument member and not compile.
    wizlet::SetBaseLangID(*cbBaseLocale, Value);
}

} // namespace wizlet

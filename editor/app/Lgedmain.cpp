#include "editor/app/Lgedmain.h"

namespace lexibench {

TVLangRepository* ActiveRepository = nullptr;

const vcl::TClassInfo& TvdrLXMainForm::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TvdrLXMainForm>(u"TvdrLXMainForm", &vcl::TForm::StaticClass())
            .Method(u"FormCreate", &TvdrLXMainForm::FormCreate)
            .Method(u"FormShow", &TvdrLXMainForm::FormShow)
            .Method(u"FormClose", &TvdrLXMainForm::FormClose)
            .Method(u"MemIndexTimerTimer", &TvdrLXMainForm::MemIndexTimerTimer)
            .Method(u"NewLangTimerTimer", &TvdrLXMainForm::NewLangTimerTimer)
            .Method(u"ExitProgram", &TvdrLXMainForm::ExitProgram);
    return info;
}

TvdrLXMainForm::TvdrLXMainForm(vcl::TComponent* Owner) : vcl::TForm(Owner) {}

TvdrLXMainForm::~TvdrLXMainForm() = default;

void TvdrLXMainForm::FormCreate(rtl::TObject*) {
    DefaultHKL = win::GetKeyboardLayout();
}

void TvdrLXMainForm::FormShow(rtl::TObject*) {
    ShowFirstTime = false;
}

void TvdrLXMainForm::FormClose(rtl::TObject*, vcl::TCloseAction& Action) {
    Action = vcl::caFree;
}

void TvdrLXMainForm::MemIndexTimerTimer(rtl::TObject*) {
    MemIndexTimer()->SetEnabled(false);
}

void TvdrLXMainForm::NewLangTimerTimer(rtl::TObject*) {
    NewLangTimer()->SetEnabled(false);
    CmdNewLang = false;
}

void TvdrLXMainForm::ExitProgram(rtl::TObject*) {
    Close();
}

} // namespace lexibench

/*
 * Builds the form's class description once, on first use, and publishes its four handlers under
 * the names by which the form file's events find them.
 */
#include "QtTestForm_support.h"

namespace qttest {

const TClassInfo& TQtTestForm::StaticClass() {
    static const TClassInfo info =
        TClassBuilder<TQtTestForm>(u"TQtTestForm", &TForm::StaticClass())
            .Method(u"OkButtonClick", &TQtTestForm::OkButtonClick)
            .Method(u"AgreeBoxClick", &TQtTestForm::AgreeBoxClick)
            .Method(u"ChoiceBoxChange", &TQtTestForm::ChoiceBoxChange)
            .Method(u"QuitActionExecute", &TQtTestForm::QuitActionExecute);
    return info;
}

} // namespace qttest

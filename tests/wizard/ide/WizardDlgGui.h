#pragma once
// Gui tests of the wizard's dialogs: a script that runs once a modal dialog is on the screen,
// screenshots, and clicks through the widgets. Only the gui test program includes it.
#include <QAbstractButton>
#include <QDir>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtScreen.h"

namespace wizdlgtest {

inline vcl::TCustomForm* VisibleForm(std::u16string_view className) {
    for (int i = 0; i < vcl::Screen->CustomFormCount(); ++i) {
        vcl::TCustomForm* form = vcl::Screen->CustomForms(i);
        if (form->Visible() && form->ClassName() == className && vcl::qt::WidgetOf(*form))
            return form;
    }
    return nullptr;
}

using TFormScript = std::function<void(vcl::TCustomForm& Form)>;

inline void PollForForm(std::u16string_view className, std::shared_ptr<TFormScript> script,
                        int triesLeft) {
    if (vcl::TCustomForm* form = VisibleForm(className)) {
        QTest::qWait(20);
        (*script)(*form);
        return;
    }
    if (triesLeft > 0)
        QTimer::singleShot(10, [=] { PollForForm(className, script, triesLeft - 1); });
}

// Runs Script on Qt's event loop as soon as a visible form of the class ClassName is on the
// screen (the modal dialog the caller is about to show).
inline void WhenShown(std::u16string_view ClassName, TFormScript Script) {
    auto script = std::make_shared<TFormScript>(std::move(Script));
    QTimer::singleShot(0, [=] { PollForForm(ClassName, script, 500); });
}

// Saves the control's window as drawn now under the build's screenshot folder.
inline void SaveScreenshot(const vcl::TControl& Control, const QString& Name) {
    QDir().mkpath(VP_SCREENSHOTS);
    vcl::qt::WidgetOf(Control)->grab().save(QStringLiteral(VP_SCREENSHOTS "/") + Name + ".png");
}

// Presses a button through its widget, as the user would.
inline void ClickWidget(const vcl::TControl& Control) {
    QWidget* widget = vcl::qt::WidgetOf(Control);
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->click();
    else
        QTest::mouseClick(widget, Qt::LeftButton);
}

} // namespace wizdlgtest

// A speed button as a tool button: checkable in a group, raised only under the mouse when flat.
#include <QSignalBlocker>
#include <QToolButton>

#include "platform/vcl/Buttons.h"
#include "platform/vcl/qt/QtComCtrls.h"
#include "platform/vcl/qt/QtScreen.h"

namespace vcl::qt {

namespace {

class TQtSpeedButton : public TQtControl {
  public:
    explicit TQtSpeedButton(TSpeedButton& button) : TQtControl(button), button_(new QToolButton) {
        TSpeedButton* control = &button;
        // The control decides the new Down (a group may keep it down); the widget follows.
        QObject::connect(button_, &QToolButton::clicked, [this, control] {
            QPointer<QToolButton> alive = button_;
            Fire([control] { control->UserClick(); });
            if (alive)
                Apply(); // a button the group keeps down shows down again
        });
        Init(button_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TSpeedButton&>(Control());
        QSignalBlocker block(button_);
        button_->setText(StripMnemonic(c.Caption()));
        button_->setAutoRaise(c.Flat());
        button_->setCheckable(c.GroupIndex() != 0);
        button_->setChecked(c.Down());
    }

  private:
    QToolButton* button_;
};

} // namespace

std::unique_ptr<TQtControl> MakeButtonControl(TControl& control) {
    if (auto* c = dynamic_cast<TSpeedButton*>(&control))
        return std::make_unique<TQtSpeedButton>(*c);
    return nullptr;
}

} // namespace vcl::qt

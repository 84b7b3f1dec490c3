// Timers on Qt's event loop: each enabled timer with a positive interval runs a QTimer that
// ticks it.
#include <QTimer>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/qt/QtScreen.h"

namespace vcl::qt {

namespace {

class TQtTimerDriver : public TTimerDriver {
  public:
    explicit TQtTimerDriver(TTimer& timer) : timer_(timer) {
        TTimer* target = &timer;
        QObject::connect(&clock_, &QTimer::timeout,
                         [target] { RunEvent([target] { target->Tick(); }); });
        Changed();
    }
    void Changed() override {
        if (timer_.Enabled() && timer_.Interval() > 0)
            clock_.start(int(std::min<unsigned>(timer_.Interval(), INT32_MAX)));
        else
            clock_.stop();
    }

  private:
    TTimer& timer_;
    QTimer clock_;
};

} // namespace

void InstallTimers() {
    SetTimerDriverFactory([](TTimer& timer) -> std::unique_ptr<TTimerDriver> {
        return std::make_unique<TQtTimerDriver>(timer);
    });
}

} // namespace vcl::qt

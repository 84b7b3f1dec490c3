// The hint window: a borderless tool-tip window with the hint's text, as large as the text.
#include <QLabel>

#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtComCtrls.h"
#include "platform/vcl/qt/QtScreen.h"

namespace vcl::qt {

namespace {

class TQtHintWindow : public TQtControl {
  public:
    explicit TQtHintWindow(THintWindow& window)
        : TQtControl(window), label_(new QLabel(nullptr, Qt::ToolTip)) {
        label_->setMargin(2);
        label_->setFrameShape(QFrame::Box);
        Init(label_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<THintWindow&>(Control());
        // The hint is drawn with the canvas's font (a program's window may have set its own).
        QFont font = FontToQt(c.Canvas().Font());
        if (label_->font() != font)
            label_->setFont(font);
        QString text = ToQString(c.Caption());
        if (label_->text() != text)
            label_->setText(text);
        // The window takes the size of its text.
        QSize size = label_->sizeHint();
        if (c.Width() != size.width() || c.Height() != size.height())
            WriteBack([&] { c.SetBounds(c.Left(), c.Top(), size.width(), size.height()); });
        label_->setGeometry(c.Left(), c.Top(), size.width(), size.height());
    }

  private:
    QLabel* label_;
};

} // namespace

std::unique_ptr<TQtControl> MakeHintWindow(TControl& control) {
    if (auto* c = dynamic_cast<THintWindow*>(&control))
        return std::make_unique<TQtHintWindow>(*c);
    return nullptr;
}

} // namespace vcl::qt

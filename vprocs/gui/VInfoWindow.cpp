#include "vprocs/gui/VInfoWindow.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QWidget>
#include <QWindow>

#include "platform/vcl/qt/QtScreen.h"

namespace vprocs {

namespace {

constexpr int InfoWindowHeight = 50;
constexpr int InfoTextMargin = 10;

int TextWidth(const vcl::TFont& font, const UnicodeString& text) {
    return QFontMetrics(vcl::qt::FontToQt(font)).horizontalAdvance(vcl::qt::ToQString(text));
}

// Qt paints a window only once the window system has exposed it, which it reports as an event:
// a new window takes that one report (and no user input) before it is painted.
void PaintNow(vcl::TControl& form) {
    QWidget* widget = vcl::qt::WidgetOf(form);
    if (!widget)
        return;
    QWindow* window = widget->windowHandle();
    if (window && !window->isExposed())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    widget->repaint();
}

} // namespace

TVFormInfoWindow::TVFormInfoWindow() : form_(std::make_unique<vcl::TForm>(nullptr)) {
    form_->SetFormStyle(vcl::fsStayOnTop);
    form_->SetBorderStyle(vcl::bsNone);
    form_->SetCaption(UnicodeString());
    form_->SetPosition(vcl::poScreenCenter);
    form_->SetClientHeight(InfoWindowHeight);
    form_->SetHeight(InfoWindowHeight);
    panel_ = new vcl::TPanel(form_.get());
    panel_->SetParent(form_.get());
    panel_->SetAlign(vcl::alClient);
}

TVFormInfoWindow::~TVFormInfoWindow() = default;

void TVFormInfoWindow::SetText(const UnicodeString& text) {
    int width = TextWidth(*form_->Font(), text) + InfoTextMargin;
    form_->SetClientWidth(width);
    form_->SetWidth(width);
    panel_->SetCaption(text);
    if (!form_->Visible())
        form_->Show(); // centred when first shown; later widths keep the left edge
    PaintNow(*form_);
}

void InstallInfoWindow() {
    SetInfoWindowFactory([] { return std::make_unique<TVFormInfoWindow>(); });
}

} // namespace vprocs

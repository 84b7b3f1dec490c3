/*
 * Connects the framework to Qt. InstallScreen registers Qt-backed handlers for widgets, the event
 * loop, questions, menus, choosers, timers and the clipboard, and UninstallScreen takes them out
 * again. The message loop, question handler and chooser handler are function-local statics, so the
 * pointers handed out stay valid until the program ends. Control goes from the framework into Qt
 * through these handlers and comes back from Qt signals through RunEvent, while the conversion
 * functions carry text, colours, fonts and cursors across.
 */
#include "platform/vcl/qt/QtScreen.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QPalette>

#include "platform/rtl/UString.h"
#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/qt/QtClipbrd.h"
#include "platform/vcl/qt/QtControls.h"
#include "platform/vcl/qt/QtDialogs.h"
#include "platform/vcl/qt/QtMenus.h"
#include "platform/vcl/qt/QtQuestion.h"

namespace vcl::qt {

namespace {

// The application's event loop is Qt's. Without a Qt application Initialize makes one.
class TQtMessageLoop : public TMessageLoop {
  public:
    void Initialize() override {
        if (QApplication::instance())
            return;
        // QApplication keeps references to argc and argv, so both have to live as long as it does;
        // locals would be gone once Initialize returns.
        static int argc = 1;
        static char name[] = "application";
        static char* argv[] = {name, nullptr};
        own_ = std::make_unique<QApplication>(argc, argv);
    }
    void Run() override {
        // A Quit before Run finds no loop to stop, so the terminated flag is checked here;
        // otherwise exec would wait for a quit that has already passed.
        if (!QApplication::instance() || (Application && Application->Terminated()))
            return;
        QEventLoop loop;
        // Quit reaches the loop only through this pointer, so it is set just while exec runs and
        // cleared before the loop object goes out of scope.
        running_ = &loop;
        loop.exec();
        running_ = nullptr;
    }
    void ProcessMessages() override {
        if (QApplication::instance())
            QApplication::processEvents();
    }
    void Quit() override {
        if (running_)
            running_->quit();
    }
    void RunModal(TCustomForm& form) override {
        if (TQtForm* widget = FormWidget(form); widget && QApplication::instance())
            widget->RunModal();
    }

  private:
    std::unique_ptr<QApplication> own_;
    QEventLoop* running_ = nullptr;
};

TQtMessageLoop& MessageLoopInstance() {
    static TQtMessageLoop loop;
    return loop;
}

TQtQuestionHandler& QuestionHandlerInstance() {
    static TQtQuestionHandler handler;
    return handler;
}

TQtChooserHandler& ChooserHandlerInstance() {
    static TQtChooserHandler handler;
    return handler;
}

// System colours by index, as palette roles of the application's palette.
QPalette::ColorRole SystemColorRole(int index) {
    // The index is the low byte of a system colour, cut out by ColorToQt: 15 gives the Button
    // role, and an index without a case gives Window.
    switch (index) {
    case 5:
        return QPalette::Base; // clWindow
    case 8:
        return QPalette::Text; // clWindowText
    case 13:
        return QPalette::Highlight; // clHighlight
    case 14:
        return QPalette::HighlightedText; // clHighlightText
    case 15:
        return QPalette::Button; // clBtnFace
    case 16:
        return QPalette::Dark; // clBtnShadow
    case 17:
        return QPalette::PlaceholderText; // clGrayText
    case 18:
        return QPalette::ButtonText; // clBtnText
    case 20:
        return QPalette::Light; // clBtnHighlight
    case 23:
        return QPalette::ToolTipText; // clInfoText
    case 24:
        return QPalette::ToolTipBase; // clInfoBk
    default:
        return QPalette::Window;
    }
}

// The screen's cursor is one override cursor of the application, none for crDefault.
void ShowScreenCursor(TCursor cursor) {
    if (!QApplication::instance())
        return;
    // Qt stacks override cursors, so the stack is emptied before a new one goes on; otherwise
    // older shapes would pile up beneath it and crDefault could not bring back the widgets' own
    // cursors.
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    if (cursor != crDefault)
        QApplication::setOverrideCursor(QCursor(CursorToQt(cursor)));
}

} // namespace

// Some framework cursors share a Qt shape: -12 and -16 both give DragMoveCursor. A number without
// a case becomes the arrow.
Qt::CursorShape CursorToQt(TCursor cursor) {
    switch (cursor) {
    case -1:
        return Qt::BlankCursor;
    case -3:
        return Qt::CrossCursor;
    case crIBeam:
        return Qt::IBeamCursor;
    case -6:
        return Qt::SizeBDiagCursor;
    case -7:
        return Qt::SizeVerCursor;
    case -8:
        return Qt::SizeFDiagCursor;
    case -9:
        return Qt::SizeHorCursor;
    case -10:
        return Qt::UpArrowCursor;
    case crHourGlass:
    case -17:
        return Qt::WaitCursor;
    case -12:
    case -16:
        return Qt::DragMoveCursor;
    case -13:
    case crNo:
        return Qt::ForbiddenCursor;
    case -14:
        return Qt::SplitHCursor;
    case -15:
        return Qt::SplitVCursor;
    case crAppStart:
        return Qt::BusyCursor;
    case -20:
        return Qt::WhatsThisCursor;
    case crHandPoint:
        return Qt::PointingHandCursor;
    case -22:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void InstallScreen() {
    SetControlWidgetFactory(&TQtControl::Make);
    SetMessageLoop(&MessageLoopInstance());
    SetQuestionHandler(&QuestionHandlerInstance());
    SetMenuChangeHook([](const TMenu& menu) { MenuChanged(menu); });
    SetPopupMenuHook([](TPopupMenu& menu, int x, int y) { PopupMenu(menu, QPoint(x, y)); });
    SetChooserHandler(&ChooserHandlerInstance());
    InstallTimers();
    InstallClipboard();
    // The hook is set only on an existing Screen, so Screen has to be created before InstallScreen
    // for its cursor changes to show.
    if (Screen)
        Screen->OnCursorChange = [](TCursor cursor) { ShowScreenCursor(cursor); };
}

void UninstallScreen() {
    SetControlWidgetFactory(nullptr);
    SetMessageLoop(nullptr);
    SetMenuChangeHook(nullptr);
    SetPopupMenuHook(nullptr);
    SetTimerDriverFactory(nullptr);
    // Only this layer's own handler is taken out; one that a caller has put in its place stays.
    // Comparing addresses works because the instance is a single static.
    if (&ChooserHandler() == &ChooserHandlerInstance())
        SetChooserHandler(nullptr);
    SetClipboardStore(nullptr);
    if (Screen) {
        // With the hook gone, crDefault empties Qt's override stack, so a wait cursor still
        // showing does not outlast the screen layer.
        Screen->OnCursorChange = nullptr;
        ShowScreenCursor(crDefault);
    }
    if (&QuestionHandler() == &QuestionHandlerInstance())
        SetQuestionHandler(nullptr);
}

// An rtl::Exception is passed on as it is, while another std::exception is wrapped so that
// HandleException gets its text. Without an Application the exception ends here.
void RunEvent(const std::function<void()>& event) {
    try {
        event();
    } catch (const rtl::Exception& e) {
        if (Application)
            Application->HandleException(e);
    } catch (const std::exception& e) {
        if (Application)
            Application->HandleException(rtl::Exception(e.what()));
    }
}

QString ToQString(const UnicodeString& text) {
    return QString::fromUtf16(text.data(), qsizetype(text.size()));
}

UnicodeString FromQString(const QString& text) {
    return UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

QString StripMnemonic(const UnicodeString& caption) {
    UnicodeString shown;
    // An ampersand is skipped and the character after it taken as it stands, which turns a double
    // one into one: "&Save && Exit" becomes "Save & Exit". A single one at the very end marks
    // nothing and is dropped.
    for (size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        else if (caption[i] == u'&')
            continue;
        shown += caption[i];
    }
    return ToQString(shown);
}

QColor ColorToQt(TColor color) {
    // This test comes before the split into bytes, which would take a system colour's index for an
    // amount of red.
    if ((color & clSystemColor) == clSystemColor)
        return QApplication::palette().color(SystemColorRole(color & 0xFF));
    if (color == clNone || color == clDefault)
        return QApplication::palette().color(QPalette::Window);
    // Red is the lowest byte: $00FF8000 gives red 0, green 128 and blue 255.
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QString MapFontName(const UnicodeString& name) {
    if (rtl::SameText(name, u"Arial") || rtl::SameText(name, u"MS Sans Serif"))
        return QStringLiteral("Liberation Sans");
    return ToQString(name);
}

QFont FontToQt(const TFont& font) {
    QFont f(MapFontName(font.Name()));
    // A negative height is the characters' height in pixels; a positive one the cell's, of
    // which the characters take about the first five sixths.
    int height = font.Height();
    // Height -13 gives 13 pixels, and 16 gives 16 * 5 / 6 = 13 in whole numbers. The lower bound
    // of 1 covers height 0, as Qt accepts only pixel sizes above zero.
    f.setPixelSize(std::max(1, height < 0 ? -height : height * 5 / 6));
    f.setBold(font.Style().Contains(fsBold));
    f.setItalic(font.Style().Contains(fsItalic));
    f.setUnderline(font.Style().Contains(fsUnderline));
    f.setStrikeOut(font.Style().Contains(fsStrikeOut));
    if (font.Pitch() == fpFixed)
        f.setFixedPitch(true);
    return f;
}

} // namespace vcl::qt

#pragma once
// The screen layer: Qt 6 widgets for the framework's controls, the application's event loop
// on Qt's, and the question interface shown as message dialogs. A program with a screen calls
// InstallScreen once before its first form is shown; everything below it stays headless.
#include <QColor>
#include <QFont>
#include <QString>
#include <functional>

#include "platform/vcl/Controls.h"
#include "platform/vcl/Graphics.h"

class QWidget;

namespace vcl::qt {

// Installs the widget factory, the event loop and the screen's question handler.
void InstallScreen();
// Timers made from now on tick on Qt's event loop (part of InstallScreen).
void InstallTimers();
// Restores the headless framework (widgets already made stay until their controls go).
void UninstallScreen();

// Runs a handler of the framework from a Qt signal: an exception goes to the application's
// HandleException, and the event loop goes on.
void RunEvent(const std::function<void()>& event);

QString ToQString(const UnicodeString& text);
UnicodeString FromQString(const QString& text);
// A caption's "&" marks the mnemonic and "&&" stands for "&"; the text as shown without it.
QString StripMnemonic(const UnicodeString& caption);

// $00BBGGRR and the system colours (resolved through the application's palette).
QColor ColorToQt(TColor color);
// "Arial" and "MS Sans Serif" become the metric-equal "Liberation Sans".
QString MapFontName(const UnicodeString& name);
QFont FontToQt(const TFont& font);

// The Qt cursor of a framework cursor (crDefault: the arrow).
Qt::CursorShape CursorToQt(TCursor cursor);

// The widget showing Control (the frame window for a form); nullptr when it has none.
QWidget* WidgetOf(const TControl& control);
// The widget that Control's children sit in (a form's client area).
QWidget* ClientWidgetOf(const TControl& control);

} // namespace vcl::qt

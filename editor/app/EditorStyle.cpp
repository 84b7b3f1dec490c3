/*
 * Looks up a style sheet by name in a fixed table and sets it on the whole application, so that
 * widgets made later take it on as well. The caller learns from the result whether a style was
 * found.
 */
#include "editor/app/EditorStyle.h"

#include <QApplication>
#include <cstdio>

#include "platform/rtl/UString.h"

namespace lexibench {

namespace {

// Name is what callers ask for; Sheet is Qt style sheet text in UTF-8. Both must be static
// strings, as only the pointers are kept.
struct TVisualStyle {
    const char16_t* Name;
    const char* Sheet;
};

// Cool greys and a pale ice blue: light panels, blue selections, flat buttons with a thin edge.
constexpr const char* IcebergClassicoSheet = R"(
QMainWindow, QDialog, QWidget#form { background-color: #eef3f7; }
QMenuBar { background-color: #e2eaf1; border-bottom: 1px solid #b9c8d6; }
QMenuBar::item:selected, QMenu::item:selected { background-color: #c5dcef; color: #10263b; }
QMenu { background-color: #f7fafc; border: 1px solid #9fb4c7; }
QPushButton, QToolButton {
  background-color: #f4f8fb; border: 1px solid #9fb4c7; border-radius: 3px; padding: 3px 8px;
}
QPushButton:hover, QToolButton:hover { background-color: #dcebf7; }
QPushButton:pressed, QToolButton:pressed { background-color: #c5dcef; }
QLineEdit, QComboBox, QSpinBox, QTextEdit, QPlainTextEdit, QListView, QTreeView, QTableView {
  background-color: #ffffff; border: 1px solid #a9bccd; selection-background-color: #9cc3e4;
  selection-color: #0b1d2e;
}
QGroupBox { border: 1px solid #b9c8d6; margin-top: 8px; }
QGroupBox::title { subcontrol-origin: margin; left: 6px; padding: 0 3px; }
QTabWidget::pane { border: 1px solid #b9c8d6; }
QTabBar::tab { background-color: #e2eaf1; border: 1px solid #b9c8d6; padding: 3px 10px; }
QTabBar::tab:selected { background-color: #f7fafc; }
QStatusBar { background-color: #e2eaf1; border-top: 1px solid #b9c8d6; }
QProgressBar { border: 1px solid #9fb4c7; background-color: #ffffff; text-align: center; }
QProgressBar::chunk { background-color: #8fbce0; }
)";

// A further style needs only its sheet and a row here, since the lookup walks the whole array.
constexpr TVisualStyle Styles[] = {{u"Iceberg Classico", IcebergClassicoSheet}};

} // namespace

bool ApplyVisualStyle(QApplication& App, std::u16string_view StyleName) {
    for (const TVisualStyle& style : Styles)
        if (rtl::SameText(StyleName, style.Name)) {
            // The sheet replaces one set earlier rather than adding to it. The name was compared
            // without regard to case, so "iceberg classico" gets here too.
            App.setStyleSheet(QString::fromUtf8(style.Sheet));
            return true;
        }
    std::fputs(
        ("Could not load the visual style \"" + rtl::UnicodeToUtf8(StyleName) + "\"\n").c_str(),
        stderr);
    return false;
}

} // namespace lexibench

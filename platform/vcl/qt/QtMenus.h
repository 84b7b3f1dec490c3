#pragma once
// Menus on the screen: a main menu's items as a menu bar, a popup menu as a context menu, and
// the framework's shortcuts as key sequences.
#include <QKeySequence>

#include "platform/vcl/Menus.h"

class QWidget;
class QPoint;

namespace vcl::qt {

// Low byte the virtual key; $2000 Shift, $4000 Ctrl, $8000 Alt.
QKeySequence ShortCutToQt(TShortCut shortCut);
// Adds Root's sub-items to Menu (a QMenuBar or a QMenu), sub-menus for items with sub-items.
void FillMenu(QWidget& menu, const TMenuItem& root);
// Shows Menu at the global position Where until the user chooses or leaves it.
void PopupMenu(const TPopupMenu& menu, const QPoint& where);

} // namespace vcl::qt

/*
 * Builds Qt menus from the framework's menu items and turns its shortcuts into key sequences.
 * FillMenu walks an item's children and AddItem adds each visible one, calling FillMenu again for
 * sub-menus, so nesting can go to any depth. Choosing an entry runs the item's Click through
 * RunEvent. The actions keep plain pointers to the items, which therefore have to outlive the
 * menu.
 */
#include "platform/vcl/qt/QtMenus.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QMenuBar>

#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtControls.h"
#include "platform/vcl/qt/QtScreen.h"

namespace vcl::qt {

namespace {

constexpr TShortCut scShift = 0x2000;
constexpr TShortCut scCtrl = 0x4000;
constexpr TShortCut scAlt = 0x8000;

// The Qt key of a Windows virtual key; 0 when there is none.
int VirtualKeyToQt(int vk) {
    if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z'))
        return vk;
    // Both sides number the function keys in sequence: 0x73 is 3 past F1, which gives F4.
    if (vk >= 0x70 && vk <= 0x87) // F1 .. F24
        return Qt::Key_F1 + (vk - 0x70);
    static const std::pair<int, int> keys[] = {
        {0x08, Qt::Key_Backspace}, {0x09, Qt::Key_Tab},    {0x0D, Qt::Key_Return},
        {0x1B, Qt::Key_Escape},    {0x20, Qt::Key_Space},  {0x21, Qt::Key_PageUp},
        {0x22, Qt::Key_PageDown},  {0x23, Qt::Key_End},    {0x24, Qt::Key_Home},
        {0x25, Qt::Key_Left},      {0x26, Qt::Key_Up},     {0x27, Qt::Key_Right},
        {0x28, Qt::Key_Down},      {0x2D, Qt::Key_Insert}, {0x2E, Qt::Key_Delete},
    };
    for (auto [from, to] : keys)
        if (from == vk)
            return to;
    return 0;
}

void AddItem(QWidget& menu, TMenuItem& item) {
    if (!item.Visible())
        return;
    if (item.Caption() == u"-") {
        // The menu is the parent of what is added to it, so separators, sub-menus and actions are
        // deleted along with it.
        auto* separator = new QAction(&menu);
        separator->setSeparator(true);
        menu.addAction(separator);
        return;
    }
    if (item.Count() > 0) {
        auto* sub = new QMenu(ToQString(item.Caption()), &menu);
        sub->setEnabled(item.Enabled());
        FillMenu(*sub, item);
        menu.addAction(sub->menuAction());
        return;
    }
    auto* action = new QAction(ToQString(item.Caption()), &menu);
    action->setEnabled(item.Enabled());
    action->setStatusTip(ToQString(item.Hint()));
    // Comes before setChecked, which has no effect on an action that is not checkable. A radio
    // item is checkable even while unchecked.
    action->setCheckable(item.Checked() || item.RadioItem());
    action->setChecked(item.Checked());
    action->setShortcut(ShortCutToQt(item.ShortCut()));
    TMenuItem* target = &item;
    QObject::connect(action, &QAction::triggered,
                     [target] { RunEvent([target] { target->Click(); }); });
    menu.addAction(action);
}

} // namespace

// 0x4053 has key 0x53, the letter S, and the Ctrl bit, giving Ctrl+S. Without a known key the
// result is empty, even if modifier bits are set.
QKeySequence ShortCutToQt(TShortCut shortCut) {
    int key = VirtualKeyToQt(shortCut & 0xFF);
    if (!key)
        return {};
    int modifiers = 0;
    if (shortCut & scShift)
        modifiers |= Qt::SHIFT;
    if (shortCut & scCtrl)
        modifiers |= Qt::CTRL;
    if (shortCut & scAlt)
        modifiers |= Qt::ALT;
    return QKeySequence(key | modifiers);
}

void FillMenu(QWidget& menu, const TMenuItem& root) {
    for (int i = 0; i < root.Count(); ++i)
        AddItem(menu, *root.Items(i));
}

void PopupMenu(const TPopupMenu& menu, const QPoint& where) {
    // The menu can live on the stack because exec() returns after it has closed.
    QMenu shown;
    FillMenu(shown, *menu.Items());
    shown.exec(where);
}

} // namespace vcl::qt

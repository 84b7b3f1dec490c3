/*
 * Shared helpers for the dialogs: finding controls by name, storing control properties, setting
 * focus and form height, handling checked lists, and watching a window for Qt events. The helpers
 * keep no state of their own; a watch lasts as long as the object WatchWindow returns.
 */
#include "editor/app/DialogParts.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include "platform/vcl/CheckLst.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/qt/QtScreen.h"
#include "vprocs/VUtils.h"
#include "vprocs/gui/VControlAdapters.h"

namespace lexibench {

using namespace vcl;

// A missing control raises an exception naming it, so callers get a reference and need no null
// check.
TComponent& FindPart(const TComponent& Form, std::u16string_view Name) {
    TComponent* part = Form.FindComponent(Name);
    if (!part)
        throw rtl::Exception(u"The window has no control " + rtl::UnicodeString(Name));
    return *part;
}

void LoadRememberedProps(const vcl::TComponent& Form, std::span<const TRememberedProp> Props,
                         const rtl::UnicodeString& Key) {
    for (const TRememberedProp& prop : Props) {
        vprocs::TVControlProperties control(Part<vcl::TControl>(Form, prop.Control));
        vprocs::LoadControlProp(control, prop.Property, Key);
    }
}

void SaveRememberedProps(const vcl::TComponent& Form, std::span<const TRememberedProp> Props,
                         const rtl::UnicodeString& Key) {
    for (const TRememberedProp& prop : Props) {
        vprocs::TVControlProperties control(Part<vcl::TControl>(Form, prop.Control));
        vprocs::SaveControlProp(control, prop.Property, Key);
    }
}

// Without a Qt widget behind the control, the call does nothing.
void FocusControl(TControl& Control) {
    if (QWidget* widget = qt::WidgetOf(Control))
        widget->setFocus(Qt::OtherFocusReason);
}

void SetFormHeight(TCustomForm& Form, int Height, int MinHeight, int MaxHeight) {
    TSizeConstraints& constraints = *Form.Constraints();
    // A limit of 0 means none. The old limits go first, because a form held to at least 300 could
    // not shrink to 200; the new ones are set once the height is in place.
    constraints.SetMinHeight(0);
    constraints.SetMaxHeight(0);
    Form.SetClientHeight(Height);
    Form.SetHeight(Height);
    constraints.SetMinHeight(MinHeight);
    constraints.SetMaxHeight(MaxHeight);
}

void FillCheckedList(TCheckListBox& List, const rtl::TStrings& Names) {
    // Sorting a copy leaves the caller's list alone. Row numbers may therefore differ from its
    // indexes, so read the choice back by name with CheckedNames.
    rtl::TStringList sorted;
    sorted.Assign(Names);
    sorted.Sort();
    List.Items()->Assign(sorted);
    CheckAll(List, true);
}

void CheckAll(TCheckListBox& List, bool Checked) {
    for (int i = 0; i < List.Items()->Count(); ++i)
        List.SetChecked(i, Checked);
}

void CheckedNames(const TCheckListBox& List, rtl::TStrings& Names) {
    // Names is emptied first, so it holds just the ticked rows, in the order of the box.
    Names.Clear();
    for (int i = 0; i < List.Items()->Count(); ++i)
        if (List.Checked(i))
            Names.Add((*List.Items())[i]);
}

bool AnyChecked(const TCheckListBox& List) {
    for (int i = 0; i < List.Items()->Count(); ++i)
        if (List.Checked(i))
            return true;
    return false;
}

namespace {

class TWindowWatcher : public QObject {
  public:
    TWindowWatcher(QEvent::Type Type, std::function<void()> Handler)
        : FType(Type), FHandler(std::move(Handler)) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override {
        // The handler runs before the window itself gets the event. The base result is returned,
        // so the event is not swallowed.
        if (Event->type() == FType)
            qt::RunEvent(FHandler);
        return QObject::eventFilter(Watched, Event);
    }

  private:
    QEvent::Type FType;
    std::function<void()> FHandler;
};

} // namespace

// The caller must keep the returned object: it has no Qt parent, and destroying it removes the
// filter and ends the watch. Null comes back when the form has no widget yet.
std::unique_ptr<QObject> WatchWindow(TCustomForm& Form, TWindowEvent Event,
                                     std::function<void()> Handler) {
    QWidget* widget = qt::WidgetOf(Form);
    if (!widget)
        return nullptr;
    // Events other than weResize are taken as the window losing activation, so a new kind needs
    // its own case here.
    auto watcher = std::make_unique<TWindowWatcher>(
        Event == weResize ? QEvent::Resize : QEvent::WindowDeactivate, std::move(Handler));
    widget->installEventFilter(watcher.get());
    return watcher;
}

} // namespace lexibench

#pragma once
// What the editor's dialogs share in their wiring: their controls found by name, the focus,
// the check lists of forms, units and groups, and window events that the framework's forms do
// not carry as events of their own.
#include <functional>
#include <memory>
#include <span>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/vcl/Component.h"
#include "platform/vcl/Controls.h"

namespace vcl {
class TCheckListBox;
class TCustomForm;
} // namespace vcl

class QObject;

namespace lexibench {

// The component Name of Form, which its form file must hold.
vcl::TComponent& FindPart(const vcl::TComponent& Form, std::u16string_view Name);
template <class T> T& Part(const vcl::TComponent& Form, std::u16string_view Name) {
    auto* part = dynamic_cast<T*>(&FindPart(Form, Name));
    if (!part)
        throw rtl::Exception(u"The window has no control " + rtl::UnicodeString(Name));
    return *part;
}

// A control state a dialog keeps between runs: the control's name and its property.
struct TRememberedProp {
    const char16_t* Control;
    const char16_t* Property;
};
// Reads or writes those states of Form's controls under the registry key Key.
void LoadRememberedProps(const vcl::TComponent& Form, std::span<const TRememberedProp> Props,
                         const rtl::UnicodeString& Key);
void SaveRememberedProps(const vcl::TComponent& Form, std::span<const TRememberedProp> Props,
                         const rtl::UnicodeString& Key);

// Gives Control the keyboard focus when it is on the screen.
void FocusControl(vcl::TControl& Control);

// Gives the form the height (its client area's, which the screen sizes the window by) and
// the bounds it may be resized within (0: no bound).
void SetFormHeight(vcl::TCustomForm& Form, int Height, int MinHeight, int MaxHeight);

// Fills List with Names (sorted), every entry checked.
void FillCheckedList(vcl::TCheckListBox& List, const rtl::TStrings& Names);
void CheckAll(vcl::TCheckListBox& List, bool Checked);
// The checked entries.
void CheckedNames(const vcl::TCheckListBox& List, rtl::TStrings& Names);
bool AnyChecked(const vcl::TCheckListBox& List);

// Runs Handler when the form's window is resized or loses the activation, for as long as the
// returned object lives (nothing when the form has no window yet).
enum TWindowEvent : uint8_t { weResize = 0, weDeactivate = 1 };
std::unique_ptr<QObject> WatchWindow(vcl::TCustomForm& Form, TWindowEvent Event,
                                     std::function<void()> Handler);

} // namespace lexibench

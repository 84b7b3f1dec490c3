#pragma once
// What the repository's windows share: finding the controls a form file made, making a window
// from its form resource, a form as the placement helpers see it, and the registration of the
// window classes (the program registers its form resources itself).
#include <memory>
#include <string_view>

#include "platform/rtl/Exception.h"
#include "platform/vcl/Forms.h"
#include "vprocs/VUtils.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* SRepControlMissing = u"Form %s has no control \"%s\"";

// The component Name of Form as a T; raises when the form file made none of that class.
vcl::TComponent& FindRepControl(vcl::TComponent& Form, std::u16string_view Name);
template <class T> T* BindControl(vcl::TComponent& Form, std::u16string_view Name) {
    auto* found = dynamic_cast<T*>(&FindRepControl(Form, Name));
    if (!found)
        throw rtl::Exception(UnicodeString(u"Control of the wrong class: ") + UnicodeString(Name));
    return found;
}

// A window made from its form resources, its controls bound.
template <class T> std::unique_ptr<T> CreateRepWindow(vcl::TComponent* Owner = nullptr) {
    return std::unique_ptr<T>(static_cast<T*>(T::StaticClass().CreateComponent(Owner)));
}

// A control's bounds as the placement helpers read and write them.
class TPlacedControl : public vprocs::TVPlacedForm {
  public:
    explicit TPlacedControl(vcl::TControl& Control) : FControl(Control) {}
    int Left() const override { return FControl.Left(); }
    int Top() const override { return FControl.Top(); }
    int Width() const override { return FControl.Width(); }
    int Height() const override { return FControl.Height(); }
    void SetLeft(int v) override { FControl.SetLeft(v); }
    void SetTop(int v) override { FControl.SetTop(v); }
    void SetWidth(int v) override { FControl.SetWidth(v); }
    void SetHeight(int v) override { FControl.SetHeight(v); }

  private:
    vcl::TControl& FControl;
};

// Registers the classes of the repository's windows and the standard controls.
void RegisterRepositoryWindows();

} // namespace lexibench

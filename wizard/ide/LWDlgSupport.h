#pragma once
// What the wizard's dialogs share: making a dialog from its form resources, finding the
// controls its form file made, the base-language combo boxes, and Help.
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/rtl/Exception.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace wizlet {

using rtl::UnicodeString;

inline constexpr const char16_t* SControlMissing = u"Form %s has no control \"%s\"";
inline constexpr const char16_t* SControlWrongClass =
    u"Control \"%s\" of form %s is not of the class the dialog expects";
// Help of the wizard: the file below the install folder and its topics.
inline constexpr const char16_t* WizardHelpFile = u"Help/idiomatix.chm";
inline constexpr uint32_t SettingsHelpContext = 7;
inline constexpr uint32_t ExtractHelpContext = 11;

// The component Name of Form, of type T; raises when the form file made none.
vcl::TComponent& FindDialogComponent(vcl::TComponent& Form, std::u16string_view Name);
[[noreturn]] void RaiseWrongClass(const vcl::TComponent& Form, std::u16string_view Name);
template <class T> T* Bind(vcl::TComponent& Form, std::u16string_view Name) {
    auto* found = dynamic_cast<T*>(&FindDialogComponent(Form, Name));
    if (!found)
        RaiseWrongClass(Form, Name);
    return found;
}

// A dialog made from its form resources (complete, its OnCreate run).
template <class T> std::unique_ptr<T> CreateDialog(vcl::TComponent* Owner = nullptr) {
    return std::unique_ptr<T>(static_cast<T*>(T::StaticClass().CreateComponent(Owner)));
}

// Fills Combo with the system's locales, a primary-language entry before each group, sorted;
// each item carries its locale.
void FillBaseLangCombo(vcl::TComboBox& Combo);
// The selected item's locale, or 0.
uint16_t GetBaseLangID(const vcl::TComboBox& Combo);
// 0 clears the selection; else the item of that locale, or of its primary language.
void SetBaseLangID(vcl::TComboBox& Combo, uint16_t LangID);

// Opens the wizard's help at the context.
void ShowWizardHelp(uint32_t Context);

} // namespace wizlet

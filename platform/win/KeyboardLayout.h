#pragma once
// Keyboard layouts as numbers (the layout's locale in the low word, as the system's default
// layouts are numbered) and the input-method mode of the focused control. The desktop keeps its
// own layouts; here a program activates a layout for its windows, every activation is recorded,
// and the screen layer reports the input method's locale changes as change requests. The input
// method mode goes through a replaceable handler, silent by default.
#include <cstdint>
#include <functional>
#include <vector>

namespace win {

using HKL = uintptr_t;

// The layout of a locale, as the system numbers its default layout for it.
HKL LayoutOfLocale(uint32_t lcid);

// The active layout; at start the layout of the system's locale.
HKL GetKeyboardLayout();
// Makes Layout the active one; answers the one active before (0 for layout 0, which is refused).
HKL ActivateKeyboardLayout(HKL layout);
// Every layout activated since the program started (or since the record was cleared), in order.
const std::vector<HKL>& KeyboardLayoutActivations();
void ClearKeyboardLayoutActivations();

// What is told of a change of the input language: the requested layout (the request's lParam).
using TInputLangChangeRequest = std::function<void(HKL layout)>;
// The screen layer calls this when the input method's locale changes.
void RequestInputLanguageChange(HKL layout);
// Who is told (the application's message hook); nullptr for no one.
void SetInputLangChangeRequestHandler(TInputLangChangeRequest handler);

// The input method's mode of a control (the framework's TImeMode ordinals).
using TImeModeHandler = std::function<void(int imeMode)>;
void SetImeModeHandler(TImeModeHandler handler);
void SetImeMode(int imeMode);

} // namespace win

/*
 * Holds the active layout, the list of activations and two replaceable handlers in one state
 * object, built on first use and shared by the functions below. Activating a layout records it but
 * does not call the change-request handler.
 */
#include "platform/win/KeyboardLayout.h"

#include "platform/win/Locale.h"

namespace win {

namespace {

struct TLayoutState {
    HKL Active = LayoutOfLocale(GetUserDefaultLCID());
    std::vector<HKL> Activations;
    TInputLangChangeRequest ChangeRequest;
    TImeModeHandler ImeMode;
};

TLayoutState& State() {
    static TLayoutState state;
    return state;
}

} // namespace

// The language goes into both words: 0x0409 gives 0x04090409. Bits of the LCID above the low 16
// are dropped.
HKL LayoutOfLocale(uint32_t lcid) {
    const HKL language = lcid & 0xFFFF;
    return language << 16 | language;
}

HKL GetKeyboardLayout() {
    return State().Active;
}

HKL ActivateKeyboardLayout(HKL layout) {
    if (layout == 0)
        return 0;
    TLayoutState& state = State();
    const HKL previous = state.Active;
    state.Active = layout;
    // Activating the layout that is already active is recorded again.
    state.Activations.push_back(layout);
    return previous;
}

const std::vector<HKL>& KeyboardLayoutActivations() {
    return State().Activations;
}

void ClearKeyboardLayoutActivations() {
    State().Activations.clear();
}

void RequestInputLanguageChange(HKL layout) {
    // Calling an empty std::function would throw, so without a handler the request is dropped.
    if (State().ChangeRequest)
        State().ChangeRequest(layout);
}

void SetInputLangChangeRequestHandler(TInputLangChangeRequest handler) {
    State().ChangeRequest = std::move(handler);
}

void SetImeModeHandler(TImeModeHandler handler) {
    State().ImeMode = std::move(handler);
}

void SetImeMode(int imeMode) {
    if (State().ImeMode)
        State().ImeMode(imeMode);
}

} // namespace win

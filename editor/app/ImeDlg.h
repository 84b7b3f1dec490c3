#pragma once
// Picks the input method and its mode for a language column. The screen here lists no input
// methods, so the name list holds "-- None --" unless a caller hands it the installed ones;
// a stored name is kept as the text either way.
#include "platform/vcl/Dialogs.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"

namespace lexibench {

using rtl::UnicodeString;

inline constexpr const char16_t* SImeNone = u"-- None --";
inline constexpr const char16_t* ImeHelpTopic = u"IDH_ImeDlg";

// The modes in the order of vcl::TImeMode.
inline constexpr const char16_t* ImeModeNames[] = {
    u"Disable",
    u"Close",
    u"Open",
    u"Don't Care",
    u"SAlpha - Single-width Roman alphabet",
    u"Alpha - Double-width Roman alphabet",
    u"Hira - Double-width Hiragana",
    u"SKata - Single-width Katakana (Hankaku Katakana)",
    u"Kata - Double-width Katakana (Zenkaku Katakana)",
    u"Chinese - Double-width Chinese",
    u"SHanguel - Single-width Hanguel",
    u"Hanguel - Double-width Hanguel",
};

class TdlgIME : public vcl::TForm {
    VCL_DECLARE_CLASS(TdlgIME)
  public:
    explicit TdlgIME(vcl::TComponent* Owner) : vcl::TForm(Owner) {}
    void AfterConstruction() override;

    static TdlgIME* Create(vcl::TComponent* Owner);

    // "-- None --" followed by Installed.
    void FillImeNames(const rtl::TStrings& Installed);
    // Selects the input method named Name (else "-- None --") with Name as the text, and the
    // mode Mode.
    void Init(const vcl::TImeName& Name, vcl::TImeMode Mode);
    bool Execute() { return ShowModal() == vcl::mrOk; }

    // The chosen name (empty for "-- None --") and mode.
    vcl::TImeName ChosenName() const;
    vcl::TImeMode ChosenMode() const;

    void btnHelpClick(rtl::TObject* Sender);

    vcl::TComboBox* cbImeName = nullptr;
    vcl::TComboBox* cbimeMode = nullptr;
};

// Runs the dialog on Name and Mode; after OK both take the choice and the result is true.
bool ChooseIme(vcl::TImeName& Name, vcl::TImeMode& Mode);

} // namespace lexibench

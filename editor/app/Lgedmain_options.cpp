/*
 * Runs the options command: the dialog is filled from the current options, and its values are
 * taken over only when it is answered with OK. They are gathered in a copy of EditorOptions that
 * replaces the global in one assignment, then passed to the filter, the grid and the registry. A
 * changed repository path, the interface language and the grid font follow, and the grid is
 * refreshed after all of them.
 */
#include "editor/app/Lgedmain.h"
#include "editor/app/Lgedmain_adapters.h"
#include "editor/app/OptionsDlg.h"
#include "platform/rtl/FileUtils.h"
#include "runtime/LocOnFly.h"
#include "vprocs/gui/vstrgrid.h"

namespace lexibench {

namespace {

// The check boxes of the dialog and the options they show.
struct TOptionCheck {
    const char16_t* Control;
    bool TEditorOptions::*Field;
};

// The table is walked once to fill the boxes and once to read them, so a row added here works in
// both directions.
constexpr TOptionCheck OptionChecks[] = {
    {u"chbAutoTranslate", &TEditorOptions::MakeAutoTranslation},
    {u"chbUseReplaceTb", &TEditorOptions::UseReplaceToolbar},
    {u"chbShowUntranslatable", &TEditorOptions::ShowUntranslatable},
    {u"chbMoveCursor", &TEditorOptions::MoveCursorDown},
    {u"chbCellEditDlg", &TEditorOptions::MultilineEditDialog},
    {u"chbRefreshOnClose", &TEditorOptions::RefreshOnClose},
    {u"chbRTL4ME", &TEditorOptions::RightToLeft4ME},
    {u"chbFullNameCompare", &TEditorOptions::FullNameCompare},
    {u"chbRepAutoTranslate", &TEditorOptions::RepAutoTranslate},
    {u"chbRepAutoRefresh", &TEditorOptions::RepAutoRefreshByCell},
    {u"chbRepAskTranslating", &TEditorOptions::RepAskTranslating},
    {u"chbRepAddTheSame", &TEditorOptions::RepAddTheSame},
    {u"chbRepSmart", &TEditorOptions::RepSmart},
    {u"chbRepIndicate", &TEditorOptions::RepIndicateInGrid},
    {u"chbDeeplPro", &TEditorOptions::DeeplPro},
};

// The position is the numeric value of RepRefreshExisting: value 1 checks rbSkip, and a checked
// rbSkip is read back as 1. The order must therefore follow the enumeration.
constexpr const char16_t* ExistingRadios[] = {u"rbAppend", u"rbSkip", u"rbAsk"};

vcl::TRadioButton* Radio(TdlgOptions& Dialog, std::u16string_view Name) {
    return Dialog.Control<vcl::TRadioButton>(Name);
}

} // namespace

void TvdrLXMainForm::miOptionsClick(rtl::TObject*) {
    // The default layout is active while the dialog is up. The restorer puts the previous one back
    // on every way out, including the early return and an exception.
    const win::HKL previous = win::ActivateKeyboardLayout(DefaultHKL);
    struct TRestoreLayout {
        win::HKL Layout;
        ~TRestoreLayout() { win::ActivateKeyboardLayout(Layout); }
    } restore{previous};
    std::unique_ptr<TdlgOptions> dialog(TdlgOptions::Create(this));
    TdlgOptions& dlg = *dialog;
    const TEditorOptions& options = EditorOptions;
    for (const TOptionCheck& check : OptionChecks)
        dlg.Check(check.Control)->SetChecked(options.*check.Field);
    dlg.chbAutoTranslateClick(nullptr);
    if (FGrid)
        dlg.GridFont()->Assign(*FGrid->FixedFont());
    dlg.UpdateFontLabel();
    // An open repository's own path wins over the stored one. The same value is compared with the
    // edit field after OK, so an untouched path does not reopen anything.
    const UnicodeString repository =
        ActiveRepository ? ActiveRepository->FileName() : FRepositoryPath;
    dlg.Edit(u"edRepPath")->SetText(repository);
    Radio(dlg, u"rbTranslateAll")->SetChecked(options.RepTranslateAll);
    Radio(dlg, u"rbTranslateUntranslated")->SetChecked(!options.RepTranslateAll);
    Radio(dlg, ExistingRadios[options.RepRefreshExisting])->SetChecked(true);
    dlg.ColorPanel(u"pnlActiveRowColor")->SetColor(FSettings.ActiveRowColor);
    dlg.ColorPanel(u"pnlUntranslatableColor")->SetColor(options.UntranslatableColor);
    dlg.ColorPanel(u"pnlVerifiedColor")->SetColor(options.VerifiedColor);
    dlg.ColorPanel(u"pnlHiddenColor")->SetColor(options.HiddenColor);
    dlg.Edit(u"edGoogleKey")->SetText(options.GoogleKey);
    dlg.Edit(u"edDeeplKey")->SetText(options.DeeplKey);
    // RunOptionsDialog, when set, answers in place of the modal dialog. Any result but mrOk leaves
    // before an option, a setting or a registry value is written.
    if ((RunOptionsDialog ? RunOptionsDialog(dlg) : dlg.ShowModal()) != vcl::mrOk)
        return;

    const UnicodeString newRepository = dlg.Edit(u"edRepPath")->Text();
    // Must be compared before EditorOptions is replaced: options refers to that same object, so
    // afterwards the two keys would be equal.
    const bool googleKeyChanged = dlg.Edit(u"edGoogleKey")->Text() != options.GoogleKey;
    // Starting from a copy keeps the options that have no control in the dialog, and the old
    // RepRefreshExisting if none of its radio buttons is checked.
    TEditorOptions chosen = options;
    for (const TOptionCheck& check : OptionChecks)
        chosen.*check.Field = dlg.Check(check.Control)->Checked();
    chosen.RepTranslateAll = Radio(dlg, u"rbTranslateAll")->Checked();
    for (int i = 0; i < 3; ++i)
        if (Radio(dlg, ExistingRadios[i])->Checked())
            chosen.RepRefreshExisting = TRepRefreshExisting(i);
    chosen.UntranslatableColor = dlg.ColorPanel(u"pnlUntranslatableColor")->Color();
    chosen.VerifiedColor = dlg.ColorPanel(u"pnlVerifiedColor")->Color();
    chosen.HiddenColor = dlg.ColorPanel(u"pnlHiddenColor")->Color();
    chosen.GoogleKey = dlg.Edit(u"edGoogleKey")->Text();
    chosen.DeeplKey = dlg.Edit(u"edDeeplKey")->Text();
    EditorOptions = chosen;
    FSettings.ActiveRowColor = dlg.ColorPanel(u"pnlActiveRowColor")->Color();
    if (ActiveProject)
        ActiveProject->Filter().SetShowUntranslatable(chosen.ShowUntranslatable);
    if (FGrid)
        FGrid->SetActiveRowColor(FSettings.ActiveRowColor);
    // The new options are already in force in memory, so a registry error does not stop the steps
    // that follow.
    try {
        win::TRegistry registry;
        if (registry.OpenKey(EditorRegKey, true))
            WriteEditorSettings(registry, EditorOptions, FSettings, googleKeyChanged);
    } catch (const std::exception&) {
    }
    if (newRepository != repository) {
        FRepositoryFromCommandLine = false;
        OpenRepository(newRepository);
    }
    SwitchInterfaceLanguageTo(dlg);
    DefaultGridFont->Assign(*dlg.GridFont());
    ApplyGridFont();
    RefreshGrid();
    TFontRegistryAdapter font(*DefaultGridFont);
    try {
        SaveFontToRegistry(EditorRegKey + u"\\" + SGridFontKey, font);
    } catch (const std::exception&) {
    }
}

// The combo box index is used for both InterfaceLocales and LangList, so the two must be in the
// same order. No selection (-1), an index past the locales or the current locale changes nothing.
// A failed switch is swallowed so that the caller can go on to the font and the grid.
void TvdrLXMainForm::SwitchInterfaceLanguageTo(TdlgOptions& Dialog) {
    idiomatix::TVIdiomatixOnFly* onFly = idiomatix::IdiomatixOnFly;
    auto* list = Dialog.Control<vcl::TComboBox>(u"cbInterfaceLanguage");
    const int index = list ? list->ItemIndex() : -1;
    if (!onFly || index < 0 || index >= int(Dialog.InterfaceLocales().size()))
        return;
    if (Dialog.InterfaceLocales()[index] == onFly->CurrentLocale)
        return;
    const idiomatix::TLFInfo* info = onFly->LangList().Items(index);
    try {
        onFly->SwitchToFile(info->FullFileName());
    } catch (const std::exception&) {
    }
}

} // namespace lexibench

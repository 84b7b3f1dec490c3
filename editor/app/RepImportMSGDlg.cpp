/*
 * Asks for a glossary file and its two languages before an import. AfterConstruction binds the
 * controls, restores the window position and fills both language lists, and the change handlers
 * pass through UpdateOK to enable the OK button. Locale1, Locale2 and FileName give the caller the
 * choices, so they must be read while the dialog still exists. FormClose saves the position for
 * the next time.
 */
#include "editor/app/RepImportMSGDlg.h"

#include "editor/app/RepDialogs.h"
#include "editor/app/RepLangPropDlg.h"
#include "editor/core/Global.h"
#include "editor/core/RepExportDlg.h"
#include "editor/core/RepImportMSGDlg.h"
#include "platform/rtl/FileUtils.h"
#include "vprocs/VLocales.h"

namespace lexibench {

namespace {

// Returns 0 for no selection. The cast keeps the low 16 bits, the language id of a locale: 0x0409
// stays 0x0409, while sort bits above it are dropped.
uint16_t ChosenLocale(const vcl::TComboBox& Combo) {
    const int index = Combo.ItemIndex();
    if (index < 0 || index >= Combo.Items()->Count())
        return 0;
    return uint16_t(vprocs::ObjectToLCID(Combo.Items()->Objects(index)));
}

} // namespace

const vcl::TClassInfo& TdlgRepImportMSGlossary::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgRepImportMSGlossary>(u"TdlgRepImportMSGlossary",
                                                    &vcl::TForm::StaticClass())
            .Method(u"FormClose", &TdlgRepImportMSGlossary::FormClose)
            .Method(u"btnFileNameClick", &TdlgRepImportMSGlossary::btnFileNameClick)
            .Method(u"edGlossaryFileChange", &TdlgRepImportMSGlossary::edGlossaryFileChange)
            .Method(u"cbLanguage2Change", &TdlgRepImportMSGlossary::cbLanguage2Change)
            .Method(u"btnHelpClick", &TdlgRepImportMSGlossary::btnHelpClick);
    return info;
}

void TdlgRepImportMSGlossary::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    edGlossaryFile = BindControl<vcl::TEdit>(*this, u"edGlossaryFile");
    OpenDialog = BindControl<vcl::TOpenDialog>(*this, u"OpenDialog");
    cbLanguage1 = BindControl<vcl::TComboBox>(*this, u"cbLanguage1");
    cbLanguage2 = BindControl<vcl::TComboBox>(*this, u"cbLanguage2");
    btnOK = BindControl<vcl::TButton>(*this, u"btnOK");
    TPlacedControl placed(*this);
    // The registry key and the value name must match those in FormClose, or the saved position is
    // not found again.
    vprocs::LoadFormPlacement(placed, EditorRegKey + RepImportMSGSubKey, u"Position");
    rtl::TStringList languages;
    FillGlossaryLanguages(languages);
    // Sorted before the lists are filled, so both show the same order. The locale objects move
    // with their names, which keeps each name paired with its id.
    languages.Sort();
    cbLanguage1->Items()->Assign(languages);
    cbLanguage2->Items()->Assign(languages);
    // Looks the default up by its locale object, since its position depends on the sorting. If it
    // is not in the list the index is -1 and nothing is selected.
    cbLanguage1->SetItemIndex(
        cbLanguage1->Items()->IndexOfObject(vprocs::LCIDToObject(GlossaryDefaultLanguage1)));
    UpdateOK();
}

uint16_t TdlgRepImportMSGlossary::Locale1() const {
    return ChosenLocale(*cbLanguage1);
}

uint16_t TdlgRepImportMSGlossary::Locale2() const {
    return ChosenLocale(*cbLanguage2);
}

// Tests the file name and the second language but not the first, which is why cbLanguage1 has no
// change handler among the bound methods.
void TdlgRepImportMSGlossary::UpdateOK() {
    btnOK->SetEnabled(GlossaryImportAllowed(edGlossaryFile->Text(), Locale2()));
}

void TdlgRepImportMSGlossary::FormClose(rtl::TObject*, vcl::TCloseAction&) {
    TPlacedControl placed(*this);
    vprocs::SaveFormPlacement(placed, EditorRegKey + RepImportMSGSubKey, u"Position");
}

void TdlgRepImportMSGlossary::btnFileNameClick(rtl::TObject*) {
    // The file dialog starts from the text in the edit, so a path typed by hand is taken up.
    // Cancelling leaves the edit as it was.
    OpenDialog->SetFileName(edGlossaryFile->Text());
    OpenDialog->SetInitialDir(rtl::ExtractFileDir(edGlossaryFile->Text()));
    if (OpenDialog->Execute())
        edGlossaryFile->SetText(OpenDialog->FileName());
    UpdateOK();
}

void TdlgRepImportMSGlossary::edGlossaryFileChange(rtl::TObject*) {
    UpdateOK();
}

void TdlgRepImportMSGlossary::cbLanguage2Change(rtl::TObject*) {
    UpdateOK();
}

void TdlgRepImportMSGlossary::btnHelpClick(rtl::TObject*) {
    ShowRepositoryHelp(RepExchangeHelpTopic);
}

} // namespace lexibench

/*
 * Collects the settings for a repository export and passes them to the writer of the chosen
 * format. Prepare fills the controls from ActiveRepository, the change handlers keep the base
 * language locked and the OK button current, and Options turns the controls into a settings
 * record. The export methods read the controls at the time of the call, so the dialog object must
 * still exist after ShowModal returns.
 */
#include "editor/app/RepExportDlg.h"

#include <filesystem>

#include "editor/app/Lgedmain.h"
#include "editor/app/RepDialogs.h"
#include "editor/app/RepLangPropDlg.h"
#include "editor/core/ExchangeCommon.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "vprocs/VLocales.h"

namespace lexibench {

const vcl::TClassInfo& TdlgRepExport::StaticClass() {
    static const vcl::TClassInfo info =
        vcl::TClassBuilder<TdlgRepExport>(u"TdlgRepExport", &vcl::TForm::StaticClass())
            .Method(u"cbBaseLocaleChange", &TdlgRepExport::cbBaseLocaleChange)
            .Method(u"lbLangClickCheck", &TdlgRepExport::lbLangClickCheck)
            .Method(u"edFileNameChange", &TdlgRepExport::edFileNameChange)
            .Method(u"btnFileNameClick", &TdlgRepExport::btnFileNameClick)
            .Method(u"btnOKClick", &TdlgRepExport::btnOKClick)
            .Method(u"btnHelpClick", &TdlgRepExport::btnHelpClick);
    return info;
}

void TdlgRepExport::AfterConstruction() {
    vcl::TForm::AfterConstruction();
    cbBaseLocale = BindControl<vcl::TComboBox>(*this, u"cbBaseLocale");
    lbLang = BindControl<vcl::TCheckListBox>(*this, u"lbLang");
    rgStrFormat = BindControl<vcl::TRadioGroup>(*this, u"rgStrFormat");
    edFileName = BindControl<vcl::TEdit>(*this, u"edFileName");
    SaveDialog = BindControl<vcl::TSaveDialog>(*this, u"SaveDialog");
    btnOK = BindControl<vcl::TButton>(*this, u"btnOK");
    // The overload with an error code reports a failure to get the current directory through error
    // instead of throwing during construction.
    std::error_code error;
    const UnicodeString folder = rtl::Utf8ToUnicode(std::filesystem::current_path(error).string());
    SaveDialog->SetFileName(rtl::IncludeTrailingPathDelimiter(folder) + RepExportDefaultFile);
}

// Both lists receive the same locales, each with its locale id in the object slot, which
// BaseLocale and CheckedLocales read back. Without an active repository both stay empty.
void TdlgRepExport::Prepare(bool isTMX) {
    rtl::TStringList locales;
    if (ActiveRepository)
        FillExportLocales(*ActiveRepository, locales);
    cbBaseLocale->Items()->Assign(locales);
    lbLang->Items()->Assign(locales);
    cbBaseLocale->SetItemIndex(locales.Count() > 0 ? 0 : -1);
    // Called directly so that the preselected base language is checked and locked in the list
    // before the dialog appears.
    cbBaseLocaleChange(cbBaseLocale);
    const UnicodeString file = ExportFileForMode(SaveDialog->FileName(), isTMX);
    SaveDialog->SetFileName(file);
    SaveDialog->SetInitialDir(rtl::ExtractFileDir(file));
    SaveDialog->SetDefaultExt(isTMX ? u"tmx" : u"xml");
    // Filter indexes count from 1, so 2 is the second filter entry.
    SaveDialog->SetFilterIndex(isTMX ? 2 : 1);
    // The string format is a setting of the XML table format, so the group is hidden for TMX.
    rgStrFormat->SetVisible(!isTMX);
    edFileName->SetText(file);
    UpdateOK();
}

bool TdlgRepExport::Execute(bool isTMX) {
    Prepare(isTMX);
    return ShowModal() == vcl::mrOk;
}

// Returns 0 when no base language is selected, as happens with an empty list.
uint32_t TdlgRepExport::BaseLocale() const {
    const int index = cbBaseLocale->ItemIndex();
    if (index < 0 || index >= cbBaseLocale->Items()->Count())
        return 0;
    return vprocs::ObjectToLCID(cbBaseLocale->Items()->Objects(index));
}

std::vector<uint32_t> TdlgRepExport::CheckedLocales() const {
    std::vector<uint32_t> checked;
    for (int i = 0; i < lbLang->Items()->Count(); ++i)
        if (lbLang->Checked(i))
            checked.push_back(vprocs::ObjectToLCID(lbLang->Items()->Objects(i)));
    return checked;
}

TRepExportOptions TdlgRepExport::Options() const {
    TRepExportOptions options;
    options.BaseLocale = BaseLocale();
    options.Languages = CheckedLocales();
    // Radio item 1 selects rsfDFN; every other index, including -1 for no selection, falls back to
    // rsfC.
    options.StrFormat = rgStrFormat->ItemIndex() == 1 ? rsfDFN : rsfC;
    options.FileName = edFileName->Text();
    return options;
}

// Must run after each change to the file name, the languages or the base locale, since
// RepExportAllowed judges all of them together.
void TdlgRepExport::UpdateOK() {
    btnOK->SetEnabled(
        RepExportAllowed(edFileName->Text(), cbBaseLocale->Items()->Count(), CheckedLocales()));
}

// The base language has to be part of the export, so its row is checked and disabled. When the
// base changes from English to German, German becomes checked and locked, while English can be
// edited again but keeps its check mark.
void TdlgRepExport::cbBaseLocaleChange(rtl::TObject*) {
    const uint32_t base = BaseLocale();
    for (int i = 0; i < lbLang->Items()->Count(); ++i) {
        const bool isBase = vprocs::ObjectToLCID(lbLang->Items()->Objects(i)) == base;
        if (isBase)
            lbLang->SetChecked(i, true);
        lbLang->SetItemEnabled(i, !isBase);
    }
    UpdateOK();
}

void TdlgRepExport::lbLangClickCheck(rtl::TObject*) {
    UpdateOK();
}

void TdlgRepExport::edFileNameChange(rtl::TObject*) {
    UpdateOK();
}

void TdlgRepExport::btnFileNameClick(rtl::TObject*) {
    // Starts from the folder of the dialog's own last file name, not from text typed into the
    // edit.
    SaveDialog->SetInitialDir(rtl::ExtractFileDir(SaveDialog->FileName()));
    if (SaveDialog->Execute())
        edFileName->SetText(SaveDialog->FileName());
    UpdateOK();
}

void TdlgRepExport::btnOKClick(rtl::TObject*) {
    // When the file is not confirmed the modal result stays unset, so the dialog remains open for
    // another name.
    if (ConfirmExportFile(edFileName->Text()))
        SetModalResult(vcl::mrOk);
}

void TdlgRepExport::btnHelpClick(rtl::TObject*) {
    ShowRepositoryHelp(RepExchangeHelpTopic);
}

// Returns a default result when there is no active repository. The lexibench:: prefix is needed
// because the member's own name hides the free function inside the class; the XML method below
// does the same.
TRepExportResult TdlgRepExport::ExportToTMX() {
    return ActiveRepository ? lexibench::ExportToTMX(*ActiveRepository, Options())
                            : TRepExportResult{};
}

TRepExportResult TdlgRepExport::ExportToXML() {
    return ActiveRepository
               ? lexibench::ExportToXML(*ActiveRepository, Options(), CurrentDateTime())
               : TRepExportResult{};
}

} // namespace lexibench

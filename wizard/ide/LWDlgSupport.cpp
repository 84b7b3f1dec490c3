/*
 * Backs the wizard's dialogs with control lookup by name that raises instead of returning null,
 * and with base-language combo boxes whose items carry their locale as the attached object, so a
 * selection is read and set by that object and not by the item's text.
 */
#include "wizard/ide/LWDlgSupport.h"

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"
#include "vprocs/VHtmlHlp.h"
#include "vprocs/VLocales.h"
#include "wizard/LWGlobal.h"

namespace wizlet {

vcl::TComponent& FindDialogComponent(vcl::TComponent& Form, std::u16string_view Name) {
    vcl::TComponent* found = Form.FindComponent(Name);
    if (!found)
        throw rtl::Exception(rtl::Format(SControlMissing, {Form.Name(), UnicodeString(Name)}));
    return *found;
}

void RaiseWrongClass(const vcl::TComponent& Form, std::u16string_view Name) {
    throw rtl::Exception(rtl::Format(SControlWrongClass, {UnicodeString(Name), Form.Name()}));
}

void FillBaseLangCombo(vcl::TComboBox& Combo) {
    rtl::TStringList locales;
    vprocs::GetLocaleList(locales, vprocs::llGrouped);
    locales.Sort();
    Combo.Items()->Assign(locales);
}

uint16_t GetBaseLangID(const vcl::TComboBox& Combo) {
    const int index = Combo.ItemIndex();
    if (index < 0 || index >= Combo.Items()->Count())
        return 0;
    return uint16_t(vprocs::ObjectToLCID(Combo.Items()->Objects(index)));
}

void SetBaseLangID(vcl::TComboBox& Combo, uint16_t LangID) {
    const rtl::TStrings& items = *Combo.Items();
    int index = -1;
    if (LangID != 0) {
        index = items.IndexOfObject(vprocs::LCIDToObject(LangID));
        // With no entry for the exact locale, the low byte alone looks for the primary language.
        // For 0x0C07, Austrian German, the second search is for 0x07, German; if that fails too,
        // index stays -1 and nothing is selected.
        if (index < 0)
            index = items.IndexOfObject(vprocs::LCIDToObject(LangID & 0xFF));
    }
    Combo.SetItemIndex(index);
}

void ShowWizardHelp(uint32_t Context) {
    vprocs::OpenHtmlHelp(rtl::IncludeTrailingPathDelimiter(IdiomatixRootDir) + WizardHelpFile,
                         vprocs::HelpShowContext, Context);
}

} // namespace wizlet

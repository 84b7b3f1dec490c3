/*
 * Gives the repository windows their common control lookup and registers their classes by name for
 * creation from form resources.
 */
#include "editor/app/RepDialogs.h"

#include "editor/app/RefreshRepDlg.h"
#include "editor/app/RepExportDlg.h"
#include "editor/app/RepImportMSGDlg.h"
#include "editor/app/RepLangPropDlg.h"
#include "editor/app/RepRefreshLangDlg.h"
#include "editor/app/repform.h"
#include "platform/rtl/Format.h"

namespace lexibench {

// Returns a reference, so a missing control shows up as an exception naming the form and the
// control. The class is checked afterwards by BindControl.
vcl::TComponent& FindRepControl(vcl::TComponent& Form, std::u16string_view Name) {
    vcl::TComponent* found = Form.FindComponent(Name);
    if (!found)
        throw rtl::Exception(rtl::Format(SRepControlMissing, {Form.Name(), UnicodeString(Name)}));
    return *found;
}

// A new repository window has to be added to this list; TdlgRegExp is absent because it registers
// itself in its own file.
void RegisterRepositoryWindows() {
    vcl::RegisterStandardClasses();
    for (const vcl::TClassInfo* cls :
         {&TdlgRepRefresh::StaticClass(), &TdlgRepRefreshLang::StaticClass(),
          &TRepositoryForm::StaticClass(), &TdlgRepLangProp::StaticClass(),
          &TMySpeedButton::StaticClass(), &TdlgRepExport::StaticClass(),
          &TdlgRepImportMSGlossary::StaticClass()})
        vcl::RegisterClass(*cls);
}

} // namespace lexibench

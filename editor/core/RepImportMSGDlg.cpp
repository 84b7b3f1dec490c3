/*
 * Gives the glossary import dialog its language list and accepts a choice only with a second
 * language and an existing file.
 */
#include "editor/core/RepImportMSGDlg.h"

#include "platform/rtl/FileUtils.h"
#include "vprocs/VLocales.h"

namespace lexibench {

void FillGlossaryLanguages(rtl::TStrings& List) {
    vprocs::GetLocaleList(List, vprocs::llGrouped);
}

bool GlossaryImportAllowed(const UnicodeString& FileName, uint32_t Language2) {
    return Language2 != 0 && !FileName.empty() && rtl::FileExists(FileName);
}

} // namespace lexibench

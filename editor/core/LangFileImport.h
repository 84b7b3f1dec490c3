#pragma once
// Takes translations from another language file of the same project into one column.
#include "editor/core/ImportDlg.h"

namespace lexibench {

struct TLangFileImportOptions {
    bool ChangeTranslated = true;
    int SyncBy = SyncByIDs;
    // Also take values whose version differs from the project's native version.
    bool ImportUntranslated = false;
};

// Imports FileName into column LangIndex with its own progress; returns whether the user
// cancelled (the message has been shown then). A file that cannot be loaded raises its error.
bool ImportFromLangFile(TLEProject& Project, const UnicodeString& FileName,
                        const TLangFileImportOptions& Options, const TImportNameLists& Names,
                        int LangIndex);

} // namespace lexibench

#pragma once
// What the import dialog learns about a file before it allows the import: whether the file
// can be imported, the forms, units and external groups it holds (for the check lists), and
// whether it carries names and IDs. Each source kind is examined as its reader reads it.
#include <pugixml.hpp>

#include "editor/core/ImportDlg.h"

namespace lexibench {

// The source kinds, as the main window's menu tags give them.
enum TImportSource : uint8_t { isText = 1, isXml = 2, isLangFile = 3, isTmx = 4 };

struct TImportPreview {
    bool Importable = false;
    bool Names = false;
    bool Ids = false;
    // The encoding of a text source (Global.h).
    int Encoding = 0;
    rtl::TStringList Forms;
    rtl::TStringList Units;
    rtl::TStringList Groups;
    // The TMX file's languages, with their locales as objects.
    rtl::TStringList Languages;
};

// Examines FileName for an import into column LangIndex of Project; a missing file, or one
// that cannot be read, is not importable. The lists come back sorted. A text source shows its
// own progress and may be cancelled, which makes it not importable.
void PreprocessImport(const TLEProject& Project, TImportSource Source,
                      const UnicodeString& FileName, int LangIndex, TImportPreview& Preview);

} // namespace lexibench

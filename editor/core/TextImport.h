#pragma once
// Reads the delimited text format that TextExport writes back into one column of the project.
#include "editor/core/ImportDlg.h"

namespace lexibench {

// One item line of the file, taken apart.
struct TTextImportLine {
    int ID = 0;
    UnicodeString Name;
    UnicodeString Value;
};

// Each step takes the text before or after the first ":" and trims it (a text without ":"
// is taken whole for both); the value's quoted pieces, split at Delimiter outside quotes, are
// joined by CR LF.
TTextImportLine ParseTextImportLine(const UnicodeString& Line, bool Ids, bool StringIds, bool Names,
                                    char16_t Delimiter);

// Imports the lines of a text file into column LangIndex; returns whether the user cancelled.
// A first line that is not a ";Format:" line with names or IDs raises EImportError
// (SImportWrongFormat), as does any line that cannot be read.
bool ImportFromText(TLEProject& Project, const rtl::TStrings& Lines, const TImportOptions& Options,
                    const TImportNameLists& Names, int LangIndex, bool OwnProgress);

} // namespace lexibench

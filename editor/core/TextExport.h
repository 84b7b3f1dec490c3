#pragma once
// The delimited text format of exported language files:
//   ;Format:Numbers,PropNames;Delimiter:Comma
//   17:Form1.Label1.Caption:"Hello","World"
//   ;Constants[:StringIDs]
//   5:65432:MyUnit.SHello:"Hello"
//   ;External
//   9:Group.Item:"Text"
// Each line ends with CR LF. An item line holds the ID, the string ID (constants only) and
// the full name when they are included, each followed by ":", then the value's lines, each a
// quoted string, joined by the delimiter.
#include "editor/core/ExportDlg.h"
#include "editor/core/LEProject.h"

namespace lexibench {

// What a text export did.
struct TTextExportResult {
    bool Cancelled = false;
    // ANSI only: the exported values that held characters the code page lacks.
    int LostValues = 0;
};

// The first line: ";Format:" with the included fields, then ";Delimiter:" and its name.
UnicodeString TextFormatLine(const TExportOptions& Options);
// One item line; StringID is written only when it is not negative and string IDs are included.
UnicodeString TextItemLine(const TExportOptions& Options, int ID, int StringID,
                           const UnicodeString& FullName, const UnicodeString& Value);

// Writes column LangIndex of the items of the three flat lists to FileName, replacing the file
// atomically. Locale chooses the ANSI code page. With OwnProgress it shows the progress
// window itself; otherwise it only reads the Cancel button of the one shown.
TTextExportResult ExportToText(const UnicodeString& FileName, const TExportOptions& Options,
                               const TLinearPropertyList& Props, const TLinearConstantList& Consts,
                               const TLinearExternalList& Exts, const TExportNameLists& Names,
                               int LangIndex, uint32_t Locale, bool OwnProgress);

} // namespace lexibench

#pragma once
// Reads the XML format that XmlExport writes back into one column of the project, and loads
// the XML documents the import reads (TMX files too).
#include <pugixml.hpp>

#include "editor/core/ImportDlg.h"

namespace lexibench {

// Loads FileName without processing a DTD or resolving an entity; whitespace-only text is kept.
// A file that cannot be read or parsed raises EImportError (SImportWrongFormat).
void LoadImportXml(const UnicodeString& FileName, pugi::xml_document& Doc);
// The element's whole text content (every text and CDATA piece below it, blanks kept).
UnicodeString ElementText(const pugi::xml_node& Node);
// An element's value as the export wrote it: a text that starts and ends with a double quote
// (two characters at least) loses them; C escapes are read ("\x" with at most two hex digits);
// lone CR and LF become CR LF.
UnicodeString DecodeXmlImportValue(std::u16string_view Text);

// Imports the document into column LangIndex; returns whether the user cancelled.
bool ImportFromXml(TLEProject& Project, const pugi::xml_document& Doc,
                   const TImportOptions& Options, const TImportNameLists& Names, int LangIndex,
                   bool OwnProgress);

} // namespace lexibench

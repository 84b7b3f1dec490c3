#pragma once
// Reads a TMX file whose translation units are named in the outside tool's manner: a tuid
// holding ".Forms.T<Form>.<property path>" or ".Strings.<Unit>_<Constant>" (or
// "<Unit>.<Constant>").
#include <pugixml.hpp>

#include "editor/core/ImportDlg.h"

namespace lexibench {

// The xml:lang values of the tuv elements of the file's tu elements that name a known locale,
// each once, with the locale as the object.
void CollectTmxLanguages(const pugi::xml_document& Doc, rtl::TStrings& Languages);

// Imports the entries of the target column's language (or its primary language) into column
// LangIndex; only forms and units are imported, and nothing into the native column. A file
// without that language or without a body raises EImportError (SImportWrongFormat); an error
// in the loop ends the import with an error box. Returns whether the user cancelled (the
// message has been shown then).
bool ImportFromTmx(TLEProject& Project, const pugi::xml_document& Doc, bool ChangeTranslated,
                   const TImportNameLists& Names, int LangIndex, bool OwnProgress);

} // namespace lexibench

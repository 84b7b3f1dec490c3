#pragma once
// The XML format of exported language files, written as one line after the UTF-8 byte-order
// mark and followed by CR LF:
//   <?xml version="1.0" encoding="utf-8"?><langfile>
//     <head><locale>1031</locale><version>1</version><date FMT="y.m.d">26.12.26</date>
//       <author>...</author><format><id/><name/><stringid/></format></head>
//     <properties><form name="Form1"><prop name="Caption" id="1">..</prop>
//       <component name="Label1"><prop .../></component></form></properties>
//     <constants><unit name="U"><const name="S" id="2" stringid="65432">..</const></unit>
//     </constants>
//     <external><extgroup name="G"><extitem name="I" id="3">..</extitem></extgroup></external>
//   </langfile>
// A value is C-escaped (control characters without a letter escape as "\x" and two upper-case
// hex digits, a leading double quote as \x22), then XML-escaped.
#include "editor/core/ExportDlg.h"
#include "runtime/LocLangFile.h"
#include "vprocs/VUtils.h"

namespace lexibench {

inline constexpr const char16_t* XmlExportAuthor = u"Lexibench";

// The C escaping of a value as this format writes it.
UnicodeString EscapeExportValue(std::u16string_view Value);
// "&", "<" and ">" replaced in that order; with Attribute also the double quote.
UnicodeString XmlEscape(std::u16string_view Text, bool Attribute);

// Writes column LangIndex of Project to FileName (replaced atomically); Date fills the date
// element. Returns whether the user cancelled.
bool ExportToXml(const UnicodeString& FileName, const TExportOptions& Options,
                 const idiomatix::TLangFileProject& Project, const TExportNameLists& Names,
                 int LangIndex, vprocs::TDateTime Date, bool OwnProgress);

} // namespace lexibench

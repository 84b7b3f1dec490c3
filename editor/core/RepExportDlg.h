#pragma once
// The repository's two export formats, TMX 1.4 and the table format with the root element
// TTABLE, and the rule that enables the export dialog's OK button. The dialog collects a
// TRepExportOptions and calls the writer of its format.
#include <cstdint>
#include <vector>

#include "editor/core/langrep.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Types.h"
#include "vprocs/VUtils.h"

namespace lexibench {

inline constexpr const char16_t* SExportingRepository = u"Exporting repository...";
inline constexpr const char16_t* SRepExportTerminated = u"Export has been terminated by user";
inline constexpr const char16_t* SRepExportLeftOut =
    u"%d record(s) were not exported: their texts hold characters that TMX files cannot carry.";

inline constexpr const char16_t* TmxDtdLocation = u"http://www.lisa.org/tmx/tmx14.dtd";
inline constexpr const char16_t* TmxCreationTool = u"Vadro Idiomatix - Lexibench";
inline constexpr const char16_t* TmxCreationToolVersion = u"1.0";
inline constexpr const char16_t* TmxOriginalFormat = u"Lexibench repository";
inline constexpr const char16_t* TmxAdminLang = u"en-US";

// Strings format of the TTABLE export (the dialog's radio group, in its order).
enum TRepStrFormat : uint8_t { rsfC = 0, rsfDFN = 1 };

struct TRepExportOptions {
    uint32_t BaseLocale = 0;
    // The checked languages in list order; the base locale among them is ignored.
    std::vector<uint32_t> Languages;
    TRepStrFormat StrFormat = rsfC;
    UnicodeString FileName;
};

inline constexpr const char16_t* SRepExportCaption = u"Repository Export";
inline constexpr const char16_t* SRepExportSaveTitle = u"Select file to export to";
inline constexpr const char16_t* SRepExportFilter =
    u"XML files (*.xml)|*.xml|TMX files (*.tmx)|*.tmx";
inline constexpr const char16_t* RepExportDefaultFile = u"LocRep.xml";
inline constexpr const char16_t* RepExchangeHelpTopic = u"RepExportImport";

// The languages the export offers: every locale field of the repository, its name
// (LocaleLangName) with the locale as the object, in field order.
void FillExportLocales(const TVLangRepository& Repository, rtl::TStrings& List);

// The export file for a mode: its extension becomes ".tmx" or ".xml".
UnicodeString ExportFileForMode(const UnicodeString& FileName, bool isTMX);

// The OK button's last step: a file that exists is deleted after the user agreed to overwrite
// it. False keeps the dialog open (the user declined, or the file could not be deleted, which
// has been shown).
bool ConfirmExportFile(const UnicodeString& FileName);

// The base locale first, then every other checked language.
std::vector<uint32_t> ExportLocales(const TRepExportOptions& Options);

// OK needs a file name whose folder (when it names one) exists, at least one locale, and
// checked languages with distinct ISO pairs.
bool RepExportAllowed(const UnicodeString& FileName, int LocaleCount,
                      const std::vector<uint32_t>& Checked);

struct TRepExportResult {
    bool Cancelled = false;
    int LeftOut = 0; // TMX only: records whose texts XML 1.0 cannot carry
};

// Both writers walk every record under the shared progress window, come back to the current
// record, and save the text as UTF-8 with a byte-order mark (replacing the file atomically;
// a cancelled export writes nothing). They tell the user about a Cancel, and the TMX writer
// about records it left out.
TRepExportResult ExportToTMX(TVLangRepository& Repository, const TRepExportOptions& Options);
TRepExportResult ExportToXML(TVLangRepository& Repository, const TRepExportOptions& Options,
                             vprocs::TDateTime Date);

// Whether every character of Text may stand in an XML 1.0 document.
bool IsXmlText(std::u16string_view Text);

} // namespace lexibench

#pragma once
// Report files of the report designer (".fr3", XML): each report becomes one group of external
// items of the storage, "FRFILE:" followed by its path below the report folder, and each text
// object of the report one item "<object name>.Text" whose native value is the object's text.
#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"
#include "runtime/LocStorage.h"

namespace wizlet {

using rtl::UnicodeString;

class TFastReportProcError : public rtl::Exception {
  public:
    using Exception::Exception;
};

inline constexpr const char16_t* FRGroupPrefix = u"FRFILE:";
inline constexpr const char16_t* SReportFormatWrong = u"Report file format is wrong: ";
inline constexpr const char16_t* SLangFileNotNative = u"Language file is not native";
// The XML layer's message for a report it cannot parse: file, offset, description.
inline constexpr const char16_t* SReportXMLError = u"XML error in \"%s\" at offset %d: %s";
// Between the errors of two files of one folder, and before the errors of a sub-folder.
inline constexpr const char16_t* FRFileErrorSeparator = u"\r\n---------------\r\n";
inline constexpr const char16_t* FRFolderErrorSeparator = u"\r\n----------------------\r\n";
// Deeper elements and folders than these are not searched.
inline constexpr int FRMaxElementDepth = 256;
inline constexpr int FRMaxFolderDepth = 64;

// Reads one report (FileName is relative to Folder) into the storage.
void RefreshFR3File(idiomatix::TLocStorage* ALocStorage, const UnicodeString& Folder,
                    const UnicodeString& FileName);
// Reads every ".fr3" of Folder and its sub-folders; the errors of all files that failed are
// raised together at the end, after everything readable was read.
void RefreshFR3Folder(idiomatix::TLocStorage* ALocStorage, const UnicodeString& Folder);
// Loads the native language file, reads the folder into it and saves it, also on error.
void RefreshFR3FolderLF(const UnicodeString& Folder, const UnicodeString& LangFileName);

} // namespace wizlet

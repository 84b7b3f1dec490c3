/*
 * Defines the messages as UTF-16 constants, each paired with a numeric ID that has the same name
 * plus "ID". The pairing is by spelling alone: the table behind LocConstStrings and LocConstText
 * joins the two by pasting names together, so renaming one constant means renaming its partner and
 * its table entry. Texts with %s are templates that need their arguments filled in before they are
 * shown, in the order in which the markers appear.
 */
#pragma once
// The run-time library's user-visible messages and their string-table IDs. Code uses the
// texts directly; the string table of the library's resources is built from LocConstStrings().
#include <cstdint>
#include <span>

namespace idiomatix {

// One row of the message table. It owns nothing: both pointers refer to string literals, which
// live as long as the program, so rows can be copied freely.
struct TLocConstString {
    uint16_t ID;
    // The constant's name as it is spelled in the source, without the "ID" ending.
    const char* Identifier;
    const char16_t* Text;
};

inline constexpr const char16_t* ErrLockLangFile = u"Can not open language file exclusively";
inline constexpr const char16_t* SLibrary = u"Library \"%s\"";
// The compact-string readers raise this when a length prefix announces more text than the stream
// still holds.
inline constexpr const char16_t* ErrInvalidFileFormat = u"Invalid file format";
inline constexpr const char16_t* ErrNewerFileFormat =
    u"The language file can not be read. You need to download the latest Lexibench";
inline constexpr const char16_t* ErrInvalidNativeDLL =
    u"Can't create DLL. The native DLL is invalid";
inline constexpr const char16_t* ErrInvalidLocStorage = u"Invalid LocStorage";
inline constexpr const char16_t* ErrSAVEDLL = u"Error saving language DLL";
inline constexpr const char16_t* ErFileOpenedExclusively =
    u"Can not open file. File is opened exclusively by another program";
// The quotation marks belong to the text, so the file name is passed without its own.
inline constexpr const char16_t* ErrSaveReadOnly = u"File \"%s\" was opened as read-only";
// The text stops at the colon and has no markers, so the two values are not part of this constant.
inline constexpr const char16_t* ErrNativeExeMismatch =
    u"Native language file is NOT synchronized with main EXE(DLL)\r\nThe following two values are "
    u"not equal:";
inline constexpr const char16_t* SMessage = u"Message";
inline constexpr const char16_t* ERRLocStorageNotSpecified =
    u"Language Storage object was not specified";
inline constexpr const char16_t* ERRLangFileNotSpecified = u"Language file was not specified";
inline constexpr const char16_t* ErrInvalidIndex = u"Invalid index";
inline constexpr const char16_t* SFileOverwrite = u"File \"%s\" already exists. Overwrite?";
inline constexpr const char16_t* SNoLibraries = u"There are no external libraries installed";
inline constexpr const char16_t* ErrUnrecognizedFormat = u"Unrecognized file format";
inline constexpr const char16_t* ErrNotPEFile = u"Not a PE (WIN32 Executable) file";
inline constexpr const char16_t* ErrNoResources = u"No resources in this file.";
inline constexpr const char16_t* ErrItemNotList = u"ResourceItem is not a list";
inline constexpr const char16_t* ErrAddLanguage = u"Could not add language";
inline constexpr const char16_t* ErrRemoveLanguage = u"Could not remove language";
inline constexpr const char16_t* ErrEmptyDictionary = u"Empty dictionary";
// Takes the language's name, unlike the native variant below, which has no marker and needs no
// argument.
inline constexpr const char16_t* SSaveLngQuest =
    u"The language \"%s\" has been modified.\r\nDo you want to save changes?";
inline constexpr const char16_t* SSaveNativeLngQuest =
    u"The native language has been modified.\r\nDo you want to save changes?";
inline constexpr const char16_t* ErrSaveLanguage = u"Could not save language file";
inline constexpr const char16_t* ErrOpenLanguage = u"Could not open language file";
inline constexpr const char16_t* ErrLoadLanguage = u"Could not load language file";
inline constexpr const char16_t* ErrOpenProject = u"Error opening project \"%s\"";
inline constexpr const char16_t* ErrFileNotExist = u"File does not exist";
inline constexpr const char16_t* ErrFileNotNative = u"Language file is not native";
// The marker is %s, so a numeric code page has to be turned into text before it is filled in.
inline constexpr const char16_t* ErrInvalidCP = u"Code page %s is not installed on your system";
inline constexpr const char16_t* ErrLangFileNotFound = u"Language file \"%s\" is not found";
inline constexpr const char16_t* ErrPathNotExist = u"Specified path \"%s\" does not exist";
// The spelling of this name is repeated in its ID and in the table entry, so a change to it has to
// be made in all three places.
inline constexpr const char16_t* ErrNotIntitialized = u"Idiomatix is not initialized";
inline constexpr const char16_t* ErrLanguageNotFound = u"Language \"%s\" is not found";
inline constexpr const char16_t* ErrFileDelete = u"Can not delete file \"%s\"";
inline constexpr const char16_t* ErrInvalidResource = u"Invalid VLANGS resource";
inline constexpr const char16_t* ErrWrongDRCFormat = u"Wrong DRC Format";
inline constexpr const char16_t* ErrWrongDFMFormat = u"Wrong DFM Format";
// Two arguments with a dot between them: "Form1" and "Caption" give "Can't find property
// Form1.Caption".
inline constexpr const char16_t* ErrCantFindProperty = u"Can't find property %s.%s";
inline constexpr const char16_t* ErrCantFindRCDATA = u"Can't find RCDATA block";
inline constexpr const char16_t* ErrCantFindFormRes = u"Can't find form resource: \"%s\"";
inline constexpr const char16_t* ErrNameTooLong = u"Component name is too long: \"%s\"";
// The first argument is the form's name, and the second fills a line of its own below it.
inline constexpr const char16_t* ErrProcessingForm = u"Error while processing form \"%s\"\r\n%s";
// Begins with a line break, so it can follow another message directly. Both arguments are texts,
// the line number included: "12" and "Form1" give "Line#: 12" and "Form: Form1" on separate lines.
inline constexpr const char16_t* ErrScanError = u"\r\nLine#: %s\r\nForm: %s";
inline constexpr const char16_t* ErrCanNotOpenFile = u"Couldn't open file: %s";
inline constexpr const char16_t* ErrMapViewFailed = u"MapViewOfFile failed";

// String-table IDs, named after the message with "ID" appended.
inline constexpr uint16_t ErrLockLangFileID = 65488;
// The IDs rise by one from 65488 to 65535 in the order of the texts above. That makes 48 entries,
// and since Windows string tables are stored in blocks of 16, with block number ID / 16 + 1, they
// fill blocks 4094 to 4096 exactly.
inline constexpr uint16_t SLibraryID = 65489;
inline constexpr uint16_t ErrInvalidFileFormatID = 65490;
inline constexpr uint16_t ErrNewerFileFormatID = 65491;
inline constexpr uint16_t ErrInvalidNativeDLLID = 65492;
inline constexpr uint16_t ErrInvalidLocStorageID = 65493;
inline constexpr uint16_t ErrSAVEDLLID = 65494;
inline constexpr uint16_t ErFileOpenedExclusivelyID = 65495;
inline constexpr uint16_t ErrSaveReadOnlyID = 65496;
inline constexpr uint16_t ErrNativeExeMismatchID = 65497;
inline constexpr uint16_t SMessageID = 65498;
inline constexpr uint16_t ERRLocStorageNotSpecifiedID = 65499;
inline constexpr uint16_t ERRLangFileNotSpecifiedID = 65500;
inline constexpr uint16_t ErrInvalidIndexID = 65501;
inline constexpr uint16_t SFileOverwriteID = 65502;
inline constexpr uint16_t SNoLibrariesID = 65503;
inline constexpr uint16_t ErrUnrecognizedFormatID = 65504;
inline constexpr uint16_t ErrNotPEFileID = 65505;
inline constexpr uint16_t ErrNoResourcesID = 65506;
inline constexpr uint16_t ErrItemNotListID = 65507;
inline constexpr uint16_t ErrAddLanguageID = 65508;
inline constexpr uint16_t ErrRemoveLanguageID = 65509;
inline constexpr uint16_t ErrEmptyDictionaryID = 65510;
inline constexpr uint16_t SSaveLngQuestID = 65511;
inline constexpr uint16_t SSaveNativeLngQuestID = 65512;
inline constexpr uint16_t ErrSaveLanguageID = 65513;
inline constexpr uint16_t ErrOpenLanguageID = 65514;
inline constexpr uint16_t ErrLoadLanguageID = 65515;
inline constexpr uint16_t ErrOpenProjectID = 65516;
inline constexpr uint16_t ErrFileNotExistID = 65517;
inline constexpr uint16_t ErrFileNotNativeID = 65518;
inline constexpr uint16_t ErrInvalidCPID = 65519;
inline constexpr uint16_t ErrLangFileNotFoundID = 65520;
inline constexpr uint16_t ErrPathNotExistID = 65521;
inline constexpr uint16_t ErrNotIntitializedID = 65522;
inline constexpr uint16_t ErrLanguageNotFoundID = 65523;
inline constexpr uint16_t ErrFileDeleteID = 65524;
inline constexpr uint16_t ErrInvalidResourceID = 65525;
inline constexpr uint16_t ErrWrongDRCFormatID = 65526;
inline constexpr uint16_t ErrWrongDFMFormatID = 65527;
inline constexpr uint16_t ErrCantFindPropertyID = 65528;
inline constexpr uint16_t ErrCantFindRCDATAID = 65529;
inline constexpr uint16_t ErrCantFindFormResID = 65530;
inline constexpr uint16_t ErrNameTooLongID = 65531;
inline constexpr uint16_t ErrProcessingFormID = 65532;
inline constexpr uint16_t ErrScanErrorID = 65533;
inline constexpr uint16_t ErrCanNotOpenFileID = 65534;
// This is the largest value a uint16_t can hold, so the range cannot grow upwards. A further
// message would need an unused ID below 65488, and its entry would then belong at the front of the
// table to keep the order that the lookup relies on.
inline constexpr uint16_t ErrMapViewFailedID = 65535;

// Every message with its ID and identifier, in ID order.
std::span<const TLocConstString> LocConstStrings();
// The text of string-table entry ID; nullptr when the library has no such entry.
const char16_t* LocConstText(uint16_t id);

} // namespace idiomatix

/*
 * Holds the table that ties each message constant of the header to its string-table ID and its
 * name. LocConstStrings exposes the whole table, and LocConstText finds one text by binary search,
 * so both depend on the same array and on its order.
 */
#include "runtime/LocConst.h"

#include <algorithm>

namespace idiomatix {

namespace {

// Builds an entry from one name: SMessage gives SMessageID, "SMessage" and the text itself. A
// message therefore needs both constants in the header, with matching spelling.
#define LOC_CONST_ENTRY(Name)                                                                      \
    TLocConstString {                                                                              \
        Name##ID, #Name, Name                                                                      \
    }

// Must stay in ascending ID order, or the binary search in LocConstText will miss entries.
constexpr TLocConstString kStrings[] = {
    LOC_CONST_ENTRY(ErrLockLangFile),
    LOC_CONST_ENTRY(SLibrary),
    LOC_CONST_ENTRY(ErrInvalidFileFormat),
    LOC_CONST_ENTRY(ErrNewerFileFormat),
    LOC_CONST_ENTRY(ErrInvalidNativeDLL),
    LOC_CONST_ENTRY(ErrInvalidLocStorage),
    LOC_CONST_ENTRY(ErrSAVEDLL),
    LOC_CONST_ENTRY(ErFileOpenedExclusively),
    LOC_CONST_ENTRY(ErrSaveReadOnly),
    LOC_CONST_ENTRY(ErrNativeExeMismatch),
    LOC_CONST_ENTRY(SMessage),
    LOC_CONST_ENTRY(ERRLocStorageNotSpecified),
    LOC_CONST_ENTRY(ERRLangFileNotSpecified),
    LOC_CONST_ENTRY(ErrInvalidIndex),
    LOC_CONST_ENTRY(SFileOverwrite),
    LOC_CONST_ENTRY(SNoLibraries),
    LOC_CONST_ENTRY(ErrUnrecognizedFormat),
    LOC_CONST_ENTRY(ErrNotPEFile),
    LOC_CONST_ENTRY(ErrNoResources),
    LOC_CONST_ENTRY(ErrItemNotList),
    LOC_CONST_ENTRY(ErrAddLanguage),
    LOC_CONST_ENTRY(ErrRemoveLanguage),
    LOC_CONST_ENTRY(ErrEmptyDictionary),
    LOC_CONST_ENTRY(SSaveLngQuest),
    LOC_CONST_ENTRY(SSaveNativeLngQuest),
    LOC_CONST_ENTRY(ErrSaveLanguage),
    LOC_CONST_ENTRY(ErrOpenLanguage),
    LOC_CONST_ENTRY(ErrLoadLanguage),
    LOC_CONST_ENTRY(ErrOpenProject),
    LOC_CONST_ENTRY(ErrFileNotExist),
    LOC_CONST_ENTRY(ErrFileNotNative),
    LOC_CONST_ENTRY(ErrInvalidCP),
    LOC_CONST_ENTRY(ErrLangFileNotFound),
    LOC_CONST_ENTRY(ErrPathNotExist),
    LOC_CONST_ENTRY(ErrNotIntitialized),
    LOC_CONST_ENTRY(ErrLanguageNotFound),
    LOC_CONST_ENTRY(ErrFileDelete),
    LOC_CONST_ENTRY(ErrInvalidResource),
    LOC_CONST_ENTRY(ErrWrongDRCFormat),
    LOC_CONST_ENTRY(ErrWrongDFMFormat),
    LOC_CONST_ENTRY(ErrCantFindProperty),
    LOC_CONST_ENTRY(ErrCantFindRCDATA),
    LOC_CONST_ENTRY(ErrCantFindFormRes),
    LOC_CONST_ENTRY(ErrNameTooLong),
    LOC_CONST_ENTRY(ErrProcessingForm),
    LOC_CONST_ENTRY(ErrScanError),
    LOC_CONST_ENTRY(ErrCanNotOpenFile),
    LOC_CONST_ENTRY(ErrMapViewFailed),
};

#undef LOC_CONST_ENTRY

} // namespace

std::span<const TLocConstString> LocConstStrings() {
    // The span refers to a static array, so it stays valid and callers need not copy it.
    return kStrings;
}

const char16_t* LocConstText(uint16_t id) {
    // Finds the first entry whose ID is not below id, which may be a different one. For 100 that
    // is the first entry, 65488, so the comparison below turns it into nullptr.
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const TLocConstString& s, uint16_t v) { return s.ID < v; });
    return it != std::end(kStrings) && it->ID == id ? it->Text : nullptr;
}

} // namespace idiomatix

/*
 * Gathers the PE record types under this namespace, numbers the standard resource types and lays
 * out the records of icon and cursor groups. The group records are packed to match their stored
 * bytes, so fields must not be reordered or widened.
 */
#pragma once
// PE records, standard resource types and the entries of icon and cursor groups.
#include <cstdint>

#include "platform/win/PEFormat.h"

namespace idiomatix {

using win::PV_IMAGE_DATA_DIRECTORY;
using win::PV_IMAGE_DOS_HEADER;
using win::PV_IMAGE_FILE_HEADER;
using win::PV_IMAGE_NT_HEADERS;
using win::PV_IMAGE_NT_HEADERS64;
using win::PV_IMAGE_OPTIONAL_HEADER;
using win::PV_IMAGE_OPTIONAL_HEADER64;
using win::PV_IMAGE_RESOURCE_DATA_ENTRY;
using win::PV_IMAGE_RESOURCE_DIR_STRING_U;
using win::PV_IMAGE_RESOURCE_DIRECTORY;
using win::PV_IMAGE_RESOURCE_DIRECTORY_ENTRY;
using win::PV_IMAGE_SECTION_HEADER;
using win::V_IMAGE_DATA_DIRECTORY;
using win::V_IMAGE_DOS_HEADER;
using win::V_IMAGE_FILE_HEADER;
using win::V_IMAGE_NT_HEADERS;
using win::V_IMAGE_NT_HEADERS64;
using win::V_IMAGE_OPTIONAL_HEADER;
using win::V_IMAGE_OPTIONAL_HEADER64;
using win::V_IMAGE_RESOURCE_DATA_ENTRY;
using win::V_IMAGE_RESOURCE_DIR_STRING_U;
using win::V_IMAGE_RESOURCE_DIRECTORY;
using win::V_IMAGE_RESOURCE_DIRECTORY_ENTRY;
using win::V_IMAGE_SECTION_HEADER;

// The values are the platform's resource type ids as stored in a root directory entry, and they
// also index the name table, so they must stay without gaps.
enum TVResourceType : uint8_t {
    rtUnknown0 = 0,
    rtCursorEntry = 1,
    rtBitmap = 2,
    rtIconEntry = 3,
    rtMenu = 4,
    rtDialog = 5,
    rtString = 6,
    rtFontDir = 7,
    rtFont = 8,
    rtAccelerators = 9,
    rtRCData = 10,
    rtMessageTable = 11,
    rtCursor = 12,
    rtUnknown13 = 13,
    rtIcon = 14,
    rtUnknown15 = 15,
    rtVersion = 16,
};
// Check a raw type number against this before casting it to the one-byte enum; 262 would otherwise
// become 6.
inline constexpr uint32_t HighestResourceType = rtVersion;

// The member name of a type without its "rt" prefix ("String", "RCData", "Unknown0"); empty
// for a type beyond the table.
const char16_t* ResourceTypeName(TVResourceType type);

#pragma pack(push, 1)

// wCount tells how many group entries follow this header.
struct TVIconHeader {
    uint16_t wReserved;
    uint16_t wType;
    uint16_t wCount;
};

// An entry in a group resource ends with the 16-bit id of the image's resource, where an icon file
// has a 32-bit file offset; hence 14 bytes and not 16. A width or height of 0 stands for 256.
struct TVIconResInfo {
    uint8_t bWidth;
    uint8_t bHeight;
    uint8_t bColorCount;
    uint8_t bReserved;
    uint16_t wPlanes;
    uint16_t wBitCount;
    uint32_t lBytesInRes;
    uint16_t wNameOrdinal;
};

// Same size as the icon entry, but with 16-bit dimensions and no colour count.
struct TVCursorResInfo {
    uint16_t wWidth;
    uint16_t wHeight;
    uint16_t wPlanes;
    uint16_t wBitCount;
    uint32_t lBytesInRes;
    uint16_t wNameOrdinal;
};

#pragma pack(pop)

static_assert(sizeof(TVIconHeader) == 6);
static_assert(sizeof(TVIconResInfo) == 14);
static_assert(sizeof(TVCursorResInfo) == 14);

using PVIconHeader = TVIconHeader*;
using PVIconResInfo = TVIconResInfo*;
using PVCursorResInfo = TVCursorResInfo*;

} // namespace idiomatix

/*
 * Lays out PE headers and resource directories byte for byte, so a reader can copy a record
 * straight out of a file. A reader goes from the DOS header through e_lfanew to the NT headers,
 * where Magic chooses the 32-bit or 64-bit optional header, and then to the section table behind
 * them. The resource records form a tree of directories and entries that ends in data entries.
 * Byte packing and the size assertions hold the layout to the format.
 */
#pragma once
// On-disk records of PE images and their resource directories (little-endian, packed) and
// the constants that readers and writers of them share.
#include <cstdint>

namespace win {

#pragma pack(push, 1)

struct V_IMAGE_DOS_HEADER {
    uint16_t e_magic;
    uint16_t e_cblp;
    uint16_t e_cp;
    uint16_t e_crlc;
    uint16_t e_cparhdr;
    uint16_t e_minalloc;
    uint16_t e_maxalloc;
    uint16_t e_ss;
    uint16_t e_sp;
    uint16_t e_csum;
    uint16_t e_ip;
    uint16_t e_cs;
    uint16_t e_lfarlc;
    uint16_t e_ovno;
    uint16_t e_res[4];
    uint16_t e_oemid;
    uint16_t e_oeminfo;
    uint16_t e_res2[10];
    // Offset of the NT headers from the start of the file. The field is signed, so a reader must
    // turn down a negative value before using it as an offset.
    int32_t e_lfanew;
};

struct V_IMAGE_FILE_HEADER {
    uint16_t Machine;
    uint16_t NumberOfSections;
    uint32_t TimeDateStamp;
    uint32_t PointerToSymbolTable;
    uint32_t NumberOfSymbols;
    // Bytes between the end of this header and the section table. The table is found with this
    // value and not with the size of the optional header record, since a file may declare another
    // length.
    uint16_t SizeOfOptionalHeader;
    uint16_t Characteristics;
};

struct V_IMAGE_DATA_DIRECTORY {
    uint32_t VirtualAddress;
    uint32_t Size;
};

inline constexpr int V_IMAGE_NUMBEROF_DIRECTORY_ENTRIES = 16;
inline constexpr int V_IMAGE_DIRECTORY_ENTRY_EXPORT = 0;
inline constexpr int V_IMAGE_DIRECTORY_ENTRY_RESOURCE = 2;

// The 32-bit form, used when Magic is 0x10B. Its fixed part is 96 bytes, and 16 directories of 8
// bytes bring it to 224.
struct V_IMAGE_OPTIONAL_HEADER {
    uint16_t Magic;
    uint8_t MajorLinkerVersion;
    uint8_t MinorLinkerVersion;
    uint32_t SizeOfCode;
    uint32_t SizeOfInitializedData;
    uint32_t SizeOfUninitializedData;
    uint32_t AddressOfEntryPoint;
    uint32_t BaseOfCode;
    uint32_t BaseOfData;
    uint32_t ImageBase;
    uint32_t SectionAlignment;
    uint32_t FileAlignment;
    uint16_t MajorOperatingSystemVersion;
    uint16_t MinorOperatingSystemVersion;
    uint16_t MajorImageVersion;
    uint16_t MinorImageVersion;
    uint16_t MajorSubsystemVersion;
    uint16_t MinorSubsystemVersion;
    uint32_t Win32VersionValue;
    uint32_t SizeOfImage;
    uint32_t SizeOfHeaders;
    uint32_t CheckSum;
    uint16_t Subsystem;
    uint16_t DllCharacteristics;
    uint32_t SizeOfStackReserve;
    uint32_t SizeOfStackCommit;
    uint32_t SizeOfHeapReserve;
    uint32_t SizeOfHeapCommit;
    uint32_t LoaderFlags;
    // Number of directories the file declares. It can differ from the array's 16, so check an
    // index against it first.
    uint32_t NumberOfRvaAndSizes;
    V_IMAGE_DATA_DIRECTORY DataDirectory[V_IMAGE_NUMBEROF_DIRECTORY_ENTRIES];
};

// The 64-bit form, used when Magic is 0x20B. It has no BaseOfData but an 8-byte ImageBase, so the
// fields from SectionAlignment to DllCharacteristics keep the offsets of the 32-bit form. The four
// 8-byte stack and heap sizes then move the directories from offset 96 to 112.
struct V_IMAGE_OPTIONAL_HEADER64 {
    uint16_t Magic;
    uint8_t MajorLinkerVersion;
    uint8_t MinorLinkerVersion;
    uint32_t SizeOfCode;
    uint32_t SizeOfInitializedData;
    uint32_t SizeOfUninitializedData;
    uint32_t AddressOfEntryPoint;
    uint32_t BaseOfCode;
    uint64_t ImageBase;
    uint32_t SectionAlignment;
    uint32_t FileAlignment;
    uint16_t MajorOperatingSystemVersion;
    uint16_t MinorOperatingSystemVersion;
    uint16_t MajorImageVersion;
    uint16_t MinorImageVersion;
    uint16_t MajorSubsystemVersion;
    uint16_t MinorSubsystemVersion;
    uint32_t Win32VersionValue;
    uint32_t SizeOfImage;
    uint32_t SizeOfHeaders;
    uint32_t CheckSum;
    uint16_t Subsystem;
    uint16_t DllCharacteristics;
    uint64_t SizeOfStackReserve;
    uint64_t SizeOfStackCommit;
    uint64_t SizeOfHeapReserve;
    uint64_t SizeOfHeapCommit;
    uint32_t LoaderFlags;
    uint32_t NumberOfRvaAndSizes;
    V_IMAGE_DATA_DIRECTORY DataDirectory[V_IMAGE_NUMBEROF_DIRECTORY_ENTRIES];
};

struct V_IMAGE_NT_HEADERS {
    uint32_t Signature;
    V_IMAGE_FILE_HEADER FileHeader;
    V_IMAGE_OPTIONAL_HEADER OptionalHeader;
};

struct V_IMAGE_NT_HEADERS64 {
    uint32_t Signature;
    V_IMAGE_FILE_HEADER FileHeader;
    V_IMAGE_OPTIONAL_HEADER64 OptionalHeader;
};

inline constexpr int V_IMAGE_SIZEOF_SHORT_NAME = 8;

struct V_IMAGE_SECTION_HEADER {
    // Padded with zeros when shorter than 8 bytes. A name of exactly 8 has no terminator, so it
    // can't be read as a C string.
    uint8_t Name[V_IMAGE_SIZEOF_SHORT_NAME];
    uint32_t VirtualSize; // the union with PhysicalAddress
    uint32_t VirtualAddress;
    uint32_t SizeOfRawData;
    uint32_t PointerToRawData;
    uint32_t PointerToRelocations;
    uint32_t PointerToLinenumbers;
    uint16_t NumberOfRelocations;
    uint16_t NumberOfLinenumbers;
    uint32_t Characteristics;
};

struct V_IMAGE_RESOURCE_DIRECTORY {
    uint32_t Characteristics;
    uint32_t TimeDateStamp;
    uint16_t MajorVersion;
    uint16_t MinorVersion;
    // The named entries come first behind this record and the ID entries follow, each group in
    // ascending order, which a binary search relies on.
    uint16_t NumberOfNamedEntries;
    uint16_t NumberOfIdEntries;
};

struct V_IMAGE_RESOURCE_DIRECTORY_ENTRY {
    // With bit 31 set, the other bits are the offset of a name string from the start of the root
    // directory; with it clear, this is a numeric ID.
    uint32_t Name;
    uint32_t OffsetToData;
};

struct V_IMAGE_RESOURCE_DATA_ENTRY {
    // Relative to the image base, unlike the offsets in directory entries, which count from the
    // root directory.
    uint32_t OffsetToData;
    uint32_t Size;
    uint32_t CodePage;
    uint32_t Reserved;
};

// Length-counted UTF-16 name of a resource directory; NameString holds Length units.
struct V_IMAGE_RESOURCE_DIR_STRING_U {
    uint16_t Length;
    // Declared with one unit, but the whole record takes 2 + 2 * Length bytes, so "ICON" needs 10.
    // Length alone marks the end of the name.
    char16_t NameString[1];
};

#pragma pack(pop)

static_assert(sizeof(V_IMAGE_DOS_HEADER) == 64);
static_assert(sizeof(V_IMAGE_FILE_HEADER) == 20);
static_assert(sizeof(V_IMAGE_DATA_DIRECTORY) == 8);
static_assert(sizeof(V_IMAGE_OPTIONAL_HEADER) == 224);
static_assert(sizeof(V_IMAGE_OPTIONAL_HEADER64) == 240);
static_assert(sizeof(V_IMAGE_NT_HEADERS) == 248);
static_assert(sizeof(V_IMAGE_NT_HEADERS64) == 264);
static_assert(sizeof(V_IMAGE_SECTION_HEADER) == 40);
static_assert(sizeof(V_IMAGE_RESOURCE_DIRECTORY) == 16);
static_assert(sizeof(V_IMAGE_RESOURCE_DIRECTORY_ENTRY) == 8);
static_assert(sizeof(V_IMAGE_RESOURCE_DATA_ENTRY) == 16);
static_assert(sizeof(V_IMAGE_RESOURCE_DIR_STRING_U) == 4);

using PV_IMAGE_DOS_HEADER = V_IMAGE_DOS_HEADER*;
using PV_IMAGE_FILE_HEADER = V_IMAGE_FILE_HEADER*;
using PV_IMAGE_DATA_DIRECTORY = V_IMAGE_DATA_DIRECTORY*;
using PV_IMAGE_OPTIONAL_HEADER = V_IMAGE_OPTIONAL_HEADER*;
using PV_IMAGE_OPTIONAL_HEADER64 = V_IMAGE_OPTIONAL_HEADER64*;
using PV_IMAGE_NT_HEADERS = V_IMAGE_NT_HEADERS*;
using PV_IMAGE_NT_HEADERS64 = V_IMAGE_NT_HEADERS64*;
using PV_IMAGE_SECTION_HEADER = V_IMAGE_SECTION_HEADER*;
using PV_IMAGE_RESOURCE_DIRECTORY = V_IMAGE_RESOURCE_DIRECTORY*;
using PV_IMAGE_RESOURCE_DIRECTORY_ENTRY = V_IMAGE_RESOURCE_DIRECTORY_ENTRY*;
using PV_IMAGE_RESOURCE_DATA_ENTRY = V_IMAGE_RESOURCE_DATA_ENTRY*;
using PV_IMAGE_RESOURCE_DIR_STRING_U = V_IMAGE_RESOURCE_DIR_STRING_U*;

inline constexpr uint16_t V_IMAGE_DOS_SIGNATURE = 0x5A4D;    // "MZ"
inline constexpr uint32_t V_IMAGE_NT_SIGNATURE = 0x00004550; // "PE\0\0"
inline constexpr uint16_t V_IMAGE_NT_OPTIONAL_HDR32_MAGIC = 0x10B;
inline constexpr uint16_t V_IMAGE_NT_OPTIONAL_HDR64_MAGIC = 0x20B;
// File header: the machine and the characteristics flags.
inline constexpr uint16_t V_IMAGE_FILE_MACHINE_I386 = 0x014C;
inline constexpr uint16_t V_IMAGE_FILE_EXECUTABLE_IMAGE = 0x0002;
inline constexpr uint16_t V_IMAGE_FILE_LINE_NUMS_STRIPPED = 0x0004;
inline constexpr uint16_t V_IMAGE_FILE_LOCAL_SYMS_STRIPPED = 0x0008;
inline constexpr uint16_t V_IMAGE_FILE_BYTES_REVERSED_LO = 0x0080;
inline constexpr uint16_t V_IMAGE_FILE_32BIT_MACHINE = 0x0100;
inline constexpr uint16_t V_IMAGE_FILE_DLL = 0x2000;
inline constexpr uint16_t V_IMAGE_FILE_BYTES_REVERSED_HI = 0x8000;
// Optional header: the graphical subsystem.
inline constexpr uint16_t V_IMAGE_SUBSYSTEM_WINDOWS_GUI = 2;
// Section header: the section can be read.
inline constexpr uint32_t V_IMAGE_SCN_MEM_READ = 0x40000000;
// Bit 31 of a directory entry's Name (a name string follows) or OffsetToData (a subdirectory).
inline constexpr uint32_t V_IMAGE_RESOURCE_HIGH_BIT = 0x80000000u;

// Standard resource types by number.
inline constexpr uint16_t V_RT_STRING_ORDINAL = 6;
inline constexpr uint16_t V_RT_RCDATA_ORDINAL = 10;
inline constexpr uint16_t V_RT_VERSION_ORDINAL = 16;

} // namespace win

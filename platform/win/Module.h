#pragma once
// Modules and their resources: PE files loaded as data, the program's own compiled-in
// resource image, the resource module that stands for each module, and the resource
// look-ups, all over the one resource walker (PEImage.h).
//
// A module is laid out in memory as the platform's loader maps an image: headers at the base,
// each section at its virtual address. The image pages are read-only; VirtualProtect changes
// that for pages of a module. Every module reserves address space above its image from which
// ModuleAlloc hands out memory, so that a resource directory can be extended by a patch whose
// offsets are relative to the directory.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Types.h"
#include "platform/win/PEImage.h"

namespace win {

struct HINSTANCE__;
using HMODULE = HINSTANCE__*; // the base address of the module's mapped image
using HINSTANCE = HMODULE;
struct HRSRC__;
using HRSRC = HRSRC__*;      // the address of the resource's data entry
using HGLOBAL = const void*; // the address of the resource's bytes

inline constexpr uint32_t LOAD_LIBRARY_AS_DATAFILE = 0x00000002;

// Error numbers reported by ModuleLastError.
inline constexpr uint32_t ERROR_SUCCESS = 0;
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr uint32_t ERROR_BAD_FORMAT = 11;
inline constexpr uint32_t ERROR_INVALID_PARAMETER = 87;
inline constexpr uint32_t ERROR_PROC_NOT_FOUND = 127;
inline constexpr uint32_t ERROR_INVALID_ADDRESS = 487;
inline constexpr uint32_t ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
inline constexpr uint32_t ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
inline constexpr uint32_t ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// Page protections that VirtualProtect accepts.
inline constexpr uint32_t PAGE_NOACCESS = 0x01;
inline constexpr uint32_t PAGE_READONLY = 0x02;
inline constexpr uint32_t PAGE_READWRITE = 0x04;

// Address space a module reserves above its image for ModuleAlloc.
inline constexpr size_t ModuleReserve = size_t(64) << 20;
// Largest image a module maps (SizeOfImage comes from the file).
inline constexpr size_t MaxModuleImage = size_t(1) << 30;

// The last error of this thread's module calls.
uint32_t ModuleLastError();

// Raised by callers that turn a module error into an exception (RaiseModuleError).
class EModuleError : public rtl::Exception {
  public:
    EModuleError(uint32_t code, UnicodeString message);
    uint32_t Code() const { return code_; }

  private:
    uint32_t code_;
};
inline constexpr const char16_t* SModuleError = u"System Error.  Code: %d.\r\n%s";
[[noreturn]] void RaiseModuleError(uint32_t code);

// Loads a PE file as data. Only LOAD_LIBRARY_AS_DATAFILE is supported; anything else fails
// with ERROR_INVALID_PARAMETER. Null on failure (see ModuleLastError).
HMODULE LoadLibraryEx(const UnicodeString& fileName, void* reserved, uint32_t flags);
// Maps a PE image that is in memory, laid out as its file, as a module named FileName.
HMODULE LoadModuleFromImage(const UnicodeString& fileName, const void* image, size_t size);
bool FreeLibrary(HMODULE module);

// The program's own resources: a PE image (for example a resource-only DLL image) that the
// program provides; it becomes the module of GetModuleHandle(nullptr). A second call replaces
// the image (the old module is freed). Raises EModuleError when the image is not one.
HMODULE RegisterProgramResources(const UnicodeString& fileName, const void* image, size_t size);
// The program's module (null before RegisterProgramResources), or a loaded module by file name
// (compared without case, with or without the folder).
HMODULE GetModuleHandle(const char16_t* moduleName);
UnicodeString GetModuleFileName(HMODULE module);
bool IsModule(HMODULE module);

// The module that holds the resources of a module: the one set by SetResourceModule, else the
// module itself. Setting null (or the module itself) goes back to the module's own resources.
void SetResourceModule(HMODULE module, HMODULE resourceModule);
HMODULE FindResourceHInstance(HMODULE module);

// The program's loaded modules (its executable and the packages it loads), each with its
// current resource module, in the order they were added; modules loaded as data (resource
// DLLs) are not among them. RegisterProgramResources adds the program's module; FreeLibrary
// takes a module out.
struct TLibModule {
    HMODULE Instance = nullptr;
    HMODULE ResInstance = nullptr;
};
std::vector<TLibModule> LibModuleList();
// Adds a loaded module to the list (again: no change); false when it is not a module.
bool RegisterModule(HMODULE module);
void UnregisterModule(HMODULE module);

// The program's resource strings: the hook when one is installed (the on-the-fly translation
// installs one), else the string of the module's resource module.
using TLoadResStringFunc = std::function<UnicodeString(HMODULE module, uint32_t id)>;
void SetLoadResStringFunc(TLoadResStringFunc func);
bool HasLoadResStringFunc();
UnicodeString LoadResString(HMODULE module, uint32_t id);

// Resource look-ups (the walker's binary searches). Names and types are TResId: an ordinal, a
// name, or "#123" for an ordinal.
HRSRC FindResource(HMODULE module, const TResId& name, const TResId& type);
HRSRC FindResourceEx(HMODULE module, const TResId& type, const TResId& name, uint16_t language);
HGLOBAL LoadResource(HMODULE module, HRSRC resource);
const void* LockResource(HGLOBAL data);
uint32_t SizeofResource(HMODULE module, HRSRC resource);
// Calls Fn with each name of the type in directory order until it answers false. False when
// the module is not one or the type is absent.
bool EnumResourceNames(
    HMODULE module, const TResId& type,
    const std::function<bool(HMODULE, const TResId& type, const TResId& name)>& fn);
// The string with the ID; empty when absent (ModuleLastError tells).
UnicodeString LoadStr(HMODULE module, uint32_t id);
// The platform's LoadString: copies at most BufferMax - 1 units and a terminator and answers
// the units copied (0 when absent or when BufferMax is below 1).
int LoadString(HMODULE module, uint32_t id, char16_t* buffer, int bufferMax);

// The mapped directory of the data-directory Index and its size; null when the module has none.
void* ImageDirectoryEntryToData(HMODULE module, bool mappedAsImage, int index, uint32_t& size);
// The address of the entry exported under Name, inside the mapped image (a module loaded as
// data runs no code, so the address is only an answer to "is it exported"); null when the
// module does not export it or its export table is damaged.
const void* GetProcAddress(HMODULE module, const char* name);
// Memory from the module's reserved space above its image (zeroed, read-write); null when the
// reserve is spent.
void* ModuleAlloc(HMODULE module, size_t size);
// Changes the protection of the pages of a module that hold [Address, Address + Size).
bool VirtualProtect(void* address, size_t size, uint32_t newProtect, uint32_t& oldProtect);

} // namespace win

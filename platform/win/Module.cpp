/*
 * Maps PE images as read-only data and answers resource, string and export look-ups on them.
 * MapImage checks an image and copies its sections to their RVAs, Register files it under its base
 * address, and that address is the module handle from then on. Public functions take registryLock,
 * resolve the handle with Lookup and read through a resource walker or a byte cursor that reports
 * malformed tables by exception. Failures become an error code kept per thread. Address space
 * reserved above each image lets ModuleAlloc add writable memory at offsets from the same base.
 */
#include "platform/win/Module.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include "platform/rtl/ByteCursor.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/UString.h"

namespace win {

namespace {

// One mapped image and the address space reserved behind it. It owns the mapping, so destroying it
// invalidates the handle and the pointers into the image.
struct TModule {
    UnicodeString fileName;
    uint8_t* base = nullptr;
    size_t reserved = 0;  // bytes of address space
    size_t imageSize = 0; // page-rounded SizeOfImage
    size_t used = 0;      // bytes handed out by ModuleAlloc above the image
    // The Windows protection constant of each page, kept here so that VirtualProtect can report
    // the old value.
    std::vector<uint32_t> pageProtect;
    V_IMAGE_DATA_DIRECTORY resources{};
    V_IMAGE_DATA_DIRECTORY exports{};
    // Null means that the module supplies its own resources.
    HMODULE resourceModule = nullptr;

    ~TModule() {
        if (base)
            munmap(base, reserved);
    }
    HMODULE Handle() const { return reinterpret_cast<HMODULE>(base); }
    size_t Extent() const { return imageSize + used; }
    // Subtracts instead of adding so that a huge n cannot wrap. With an extent of 0x3000 and p at
    // offset 0x2FF0, 16 bytes are left, so n = 0x20 is refused.
    bool Holds(const void* p, size_t n) const {
        auto at = reinterpret_cast<const uint8_t*>(p);
        return at >= base && size_t(at - base) <= Extent() && n <= Extent() - size_t(at - base);
    }
    // The sections lie at their RVAs from base, so no bias is needed. The size is the whole
    // extent, so resource data placed in memory from ModuleAlloc is also in range.
    TPEResourceWalker Walker() const {
        TPEResourceSpace space;
        space.Data = base;
        space.Size = Extent();
        space.DirOffset = resources.VirtualAddress;
        space.RvaBias = 0;
        return TPEResourceWalker(space);
    }
};

// Guards modules, programModule and libModules. It is not recursive: code that holds it must use
// Lookup and Register, not the public functions, which lock it themselves.
std::mutex registryLock;
std::map<const uint8_t*, std::unique_ptr<TModule>> modules;
HMODULE programModule = nullptr;
std::vector<HMODULE> libModules; // the program's own modules, in the order they came
thread_local uint32_t lastError = ERROR_SUCCESS;

size_t PageSize() {
    static const size_t size = size_t(sysconf(_SC_PAGESIZE));
    return size;
}
// With 4096-byte pages 5000 becomes 8192, while 4096 stays as it is.
size_t RoundToPage(size_t n) {
    return (n + PageSize() - 1) / PageSize() * PageSize();
}

// The failure value is -1 because PROT_NONE is itself 0 on the usual platforms; VirtualProtect
// tests for a negative result.
int ToProt(uint32_t protect) {
    switch (protect) {
    case PAGE_NOACCESS:
        return PROT_NONE;
    case PAGE_READONLY:
        return PROT_READ;
    case PAGE_READWRITE:
        return PROT_READ | PROT_WRITE;
    default:
        return -1;
    }
}

// Sets the error and passes the result through, so a failure fits in one return statement.
template <typename T> T Fail(uint32_t code, T result) {
    lastError = code;
    return result;
}

// Caller holds registryLock.
TModule* Lookup(HMODULE handle) {
    // A null handle stands for the program's module. If none is registered it stays null, and the
    // search finds nothing.
    if (!handle)
        handle = programModule;
    auto it = modules.find(reinterpret_cast<const uint8_t*>(handle));
    return it == modules.end() ? nullptr : it->second.get();
}

// Lays the file image out as the loader maps it. Null (and the error set) when it is not a
// PE image or its sections do not fit its SizeOfImage.
std::unique_ptr<TModule> MapImage(const UnicodeString& fileName, const uint8_t* data, size_t size) {
    std::unique_ptr<TPEImage> image;
    try {
        image = std::make_unique<TPEImage>(data, size);
    } catch (const EPEImage&) {
        return Fail(ERROR_BAD_FORMAT, nullptr);
    }
    size_t imageSize = RoundToPage(image->SizeOfImage());
    if (imageSize == 0 || imageSize > MaxModuleImage)
        return Fail(ERROR_BAD_FORMAT, nullptr);
    for (const auto& s : image->Sections()) {
        // Raw data is padded to the file alignment, so no more than VirtualSize is taken: raw
        // 0x600 with virtual 0x5A0 gives 0x5A0. A VirtualSize of 0 means that the raw size counts.
        size_t raw = s.VirtualSize ? std::min(s.SizeOfRawData, s.VirtualSize) : s.SizeOfRawData;
        size_t extent = std::max<size_t>(raw, s.VirtualSize);
        // The start is tested first, so that the subtraction cannot wrap.
        if (s.VirtualAddress > imageSize || extent > imageSize - s.VirtualAddress)
            return Fail(ERROR_BAD_FORMAT, nullptr);
    }
    V_IMAGE_DATA_DIRECTORY res = image->DataDirectory(V_IMAGE_DIRECTORY_ENTRY_RESOURCE);
    // A directory that starts outside the image is treated as absent; a zero VirtualAddress is
    // what the later look-ups test for.
    if (res.VirtualAddress == 0 || res.VirtualAddress >= imageSize)
        res = {};
    else // the directory's callers read Size bytes of the mapped image
        res.Size = uint32_t(std::min<size_t>(res.Size, imageSize - res.VirtualAddress));

    auto module = std::make_unique<TModule>();
    module->fileName = fileName;
    module->reserved = imageSize + ModuleReserve;
    // Reserves the image and the growth area in one piece, without access. Memory added later then
    // lies above the image and can be addressed by an RVA from the same base.
    void* base = mmap(nullptr, module->reserved, PROT_NONE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED)
        return Fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    // Set as soon as the mapping exists, so that the destructor unmaps it if a later step fails.
    module->base = static_cast<uint8_t*>(base);
    module->imageSize = imageSize;
    module->resources = res;
    module->exports = image->DataDirectory(V_IMAGE_DIRECTORY_ENTRY_EXPORT);
    if (mprotect(base, imageSize, PROT_READ | PROT_WRITE) != 0)
        return Fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    std::memcpy(module->base, data, std::min<size_t>({image->SizeOfHeaders(), size, imageSize}));
    for (const auto& s : image->Sections()) {
        // Uses the same rule as the check above, so the copy stays within the image. Where
        // VirtualSize exceeds the raw data, the rest keeps the zeros of the fresh anonymous
        // mapping.
        size_t raw = s.VirtualSize ? std::min(s.SizeOfRawData, s.VirtualSize) : s.SizeOfRawData;
        if (raw)
            std::memcpy(module->base + s.VirtualAddress, data + s.PointerToRawData, raw);
    }
    // The image is read-only from here; a caller that wants to patch it must go through
    // VirtualProtect.
    mprotect(base, imageSize, PROT_READ);
    module->pageProtect.assign(module->reserved / PageSize(), PAGE_NOACCESS);
    std::fill_n(module->pageProtect.begin(), imageSize / PageSize(), PAGE_READONLY);
    return module;
}

// The caller holds registryLock. The handle is taken first because the move leaves module empty.
HMODULE Register(std::unique_ptr<TModule> module) {
    HMODULE handle = module->Handle();
    modules[module->base] = std::move(module);
    lastError = ERROR_SUCCESS;
    return handle;
}

// Runs a look-up on a module, turning a malformed directory into a failure.
template <typename Fn>
auto WithWalker(TModule* m, uint32_t failCode, Fn fn) -> decltype(fn(m->Walker())) {
    using R = decltype(fn(m->Walker()));
    // Modules without resources fail here, before a walker is built.
    if (m->resources.VirtualAddress == 0)
        return Fail(ERROR_RESOURCE_DATA_NOT_FOUND, R{});
    try {
        // The callback sets its own error codes; failCode is for exceptions raised by a malformed
        // directory.
        return fn(m->Walker());
    } catch (const EPEImage&) {
        return Fail(failCode, R{});
    } catch (const rtl::EReadError&) {
        return Fail(failCode, R{});
    }
}

} // namespace

uint32_t ModuleLastError() {
    return lastError;
}

EModuleError::EModuleError(uint32_t code, UnicodeString message)
    : rtl::Exception(std::move(message)), code_(code) {}

void RaiseModuleError(uint32_t code) {
    throw EModuleError(code,
                       rtl::Format(SModuleError, {int(code), rtl::SysErrorMessage(int(code))}));
}

// The image is mapped before the lock is taken, so parsing and copying do not hold up other
// threads. The bytes are copied, and the caller may release them afterwards.
HMODULE LoadModuleFromImage(const UnicodeString& fileName, const void* image, size_t size) {
    auto module = MapImage(fileName, static_cast<const uint8_t*>(image), size);
    if (!module)
        return nullptr;
    std::lock_guard lock(registryLock);
    return Register(std::move(module));
}

HMODULE LoadLibraryEx(const UnicodeString& fileName, void* reserved, uint32_t flags) {
    // Modules are loaded as data only, so other flags are refused. Each successful call maps a new
    // copy, even for a file that is already loaded.
    if (flags != LOAD_LIBRARY_AS_DATAFILE || reserved)
        return Fail(ERROR_INVALID_PARAMETER, HMODULE{});
    rtl::TBytes bytes;
    try {
        bytes = rtl::ReadFileBytes(fileName);
    } catch (const rtl::Exception&) {
        return Fail(ERROR_FILE_NOT_FOUND, HMODULE{});
    }
    return LoadModuleFromImage(fileName, bytes.data(), bytes.size());
}

bool FreeLibrary(HMODULE handle) {
    std::lock_guard lock(registryLock);
    auto it = modules.find(reinterpret_cast<const uint8_t*>(handle));
    // Null is refused here, although Lookup would take it for the program's module.
    if (!handle || it == modules.end())
        return Fail(ERROR_INVALID_HANDLE, false);
    // References to the handle are cleared before the module goes, so that no list or resource
    // link keeps a dead address.
    if (handle == programModule)
        programModule = nullptr;
    libModules.erase(std::remove(libModules.begin(), libModules.end(), handle), libModules.end());
    for (auto& [base, m] : modules)
        if (m->resourceModule == handle)
            m->resourceModule = nullptr;
    // Unmaps the image at once, since loads are not counted. Resource handles, resource data and
    // ModuleAlloc memory of this module become invalid.
    modules.erase(it);
    lastError = ERROR_SUCCESS;
    return true;
}

// Replaces the program's module. The new image is mapped and registered before the old one is
// freed, so an image that cannot be mapped raises and leaves the old one in use.
HMODULE RegisterProgramResources(const UnicodeString& fileName, const void* image, size_t size) {
    auto module = MapImage(fileName, static_cast<const uint8_t*>(image), size);
    if (!module)
        RaiseModuleError(lastError);
    HMODULE old;
    {
        std::lock_guard lock(registryLock);
        old = programModule;
        programModule = Register(std::move(module));
        // The program's module goes to the front of the list, ahead of modules registered earlier.
        libModules.insert(libModules.begin(), programModule);
    }
    // FreeLibrary locks registryLock itself, so the block above has to end first. By now
    // programModule names the new module and is not cleared.
    if (old)
        FreeLibrary(old);
    std::lock_guard lock(registryLock);
    return programModule;
}

HMODULE GetModuleHandle(const char16_t* moduleName) {
    std::lock_guard lock(registryLock);
    if (!moduleName)
        return programModule;
    std::u16string_view wanted(moduleName);
    // Either the stored name or its file part may match. Modules are visited in address order, so
    // among equal names the lowest base wins, not the first loaded.
    for (auto& [base, m] : modules)
        if (rtl::SameText(m->fileName, wanted) ||
            rtl::SameText(rtl::ExtractFileName(m->fileName), wanted))
            return m->Handle();
    return Fail(ERROR_FILE_NOT_FOUND, HMODULE{});
}

UnicodeString GetModuleFileName(HMODULE handle) {
    std::lock_guard lock(registryLock);
    TModule* m = Lookup(handle);
    return m ? m->fileName : Fail(ERROR_INVALID_HANDLE, UnicodeString());
}

bool IsModule(HMODULE handle) {
    std::lock_guard lock(registryLock);
    // The null test keeps Lookup from answering for the program's module.
    return handle && Lookup(handle);
}

std::vector<TLibModule> LibModuleList() {
    std::lock_guard lock(registryLock);
    std::vector<TLibModule> out;
    for (HMODULE h : libModules)
        if (TModule* m = Lookup(h))
            out.push_back({h, m->resourceModule ? m->resourceModule : h});
    return out;
}

bool RegisterModule(HMODULE handle) {
    std::lock_guard lock(registryLock);
    if (!handle || !Lookup(handle))
        return Fail(ERROR_INVALID_HANDLE, false);
    // Registering twice keeps one entry at its first position.
    if (std::find(libModules.begin(), libModules.end(), handle) == libModules.end())
        libModules.push_back(handle);
    return true;
}

void UnregisterModule(HMODULE handle) {
    std::lock_guard lock(registryLock);
    libModules.erase(std::remove(libModules.begin(), libModules.end(), handle), libModules.end());
}

void SetResourceModule(HMODULE handle, HMODULE resourceModule) {
    std::lock_guard lock(registryLock);
    // Naming the module itself removes the redirection.
    if (TModule* m = Lookup(handle))
        m->resourceModule = resourceModule == handle ? nullptr : resourceModule;
}

HMODULE FindResourceHInstance(HMODULE handle) {
    std::lock_guard lock(registryLock);
    TModule* m = Lookup(handle);
    // An unknown handle is returned unchanged, so the look-up that follows reports the error.
    if (!m)
        return handle;
    return m->resourceModule ? m->resourceModule : m->Handle();
}

namespace {
std::mutex hookLock;
TLoadResStringFunc loadResStringHook;
} // namespace

void SetLoadResStringFunc(TLoadResStringFunc func) {
    std::lock_guard lock(hookLock);
    loadResStringHook = std::move(func);
}

bool HasLoadResStringFunc() {
    std::lock_guard lock(hookLock);
    return bool(loadResStringHook);
}

UnicodeString LoadResString(HMODULE module, uint32_t id) {
    // The hook is copied under the lock and called outside it, so it may call LoadResString or
    // replace itself without a deadlock.
    TLoadResStringFunc hook;
    {
        std::lock_guard lock(hookLock);
        hook = loadResStringHook;
    }
    if (hook)
        return hook(module, id);
    return LoadStr(FindResourceHInstance(module), id);
}

HRSRC FindResourceEx(HMODULE handle, const TResId& type, const TResId& name, uint16_t language) {
    std::lock_guard lock(registryLock);
    TModule* m = Lookup(handle);
    if (!m)
        return Fail(ERROR_INVALID_HANDLE, HRSRC{});
    return WithWalker(m, ERROR_RESOURCE_DATA_NOT_FOUND, [&](const TPEResourceWalker& w) {
        TPEResData data;
        if (!w.Find(type, name, language, data))
            return Fail(ERROR_RESOURCE_NAME_NOT_FOUND, HRSRC{});
        lastError = ERROR_SUCCESS;
        // The handle is the address of the data entry inside the mapping. With the directory at
        // 0x5000 and the entry at offset 0x120, it is base + 0x5120; ResourceData reverses this
        // sum.
        return reinterpret_cast<HRSRC>(m->base + w.Space().DirOffset + data.EntryOffset);
    });
}

HRSRC FindResource(HMODULE handle, const TResId& name, const TResId& type) {
    // The order of type and name is swapped between the two functions, and language 0 is passed
    // on.
    return FindResourceEx(handle, type, name, 0);
}

namespace {
// The data of a resource handle found in the module; false when it is not one of its entries.
bool ResourceData(TModule* m, HRSRC resource, TPEResData& data) {
    // Checks that a whole data entry fits at this address before the pointer is turned into an
    // offset.
    if (!resource || !m->Holds(resource, sizeof(V_IMAGE_RESOURCE_DATA_ENTRY)))
        return false;
    size_t at = size_t(reinterpret_cast<const uint8_t*>(resource) - m->base);
    // An address below the directory would make the subtraction below wrap.
    if (at < m->resources.VirtualAddress)
        return false;
    return WithWalker(m, ERROR_RESOURCE_DATA_NOT_FOUND, [&](const TPEResourceWalker& w) {
        // Offset 0x5120 in a module whose directory starts at 0x5000 gives entry 0x120 again. If
        // the walker raises, WithWalker turns that into false.
        data = w.DataAt(uint32_t(at - m->resources.VirtualAddress));
        return true;
    });
}
} // namespace

HGLOBAL LoadResource(HMODULE handle, HRSRC resource) {
    std::lock_guard lock(registryLock);
    TModule* m = Lookup(handle);
    if (!m)
        return Fail(ERROR_INVALID_HANDLE, HGLOBAL{});
    TPEResData data;
    if (!ResourceData(m, resource, data))
        return Fail(ERROR_RESOURCE_DATA_NOT_FOUND, HGLOBAL{});
    lastError = ERROR_SUCCESS;
    return data.Bytes;
}

const void* LockResource(HGLOBAL data) {
    // LoadResource already returns the address of the data, so there is nothing to lock or to
    // unlock.
    return data;
}

uint32_t SizeofResource(HMODULE handle, HRSRC resource) {
    std::lock_guard lock(registryLock);
    TModule* m = Lookup(handle);
    if (!m)
        return Fail(ERROR_INVALID_HANDLE, 0u);
    TPEResData data;
    if (!ResourceData(m, resource, data))
        return Fail(ERROR_RESOURCE_DATA_NOT_FOUND, 0u);
    lastError = ERROR_SUCCESS;
    return data.Entry.Size;
}

bool EnumResourceNames(HMODULE handle, const TResId& type,
                       const std::function<bool(HMODULE, const TResId&, const TResId&)>& fn) {
    // The names are collected first, so that the callback may call the look-ups.
    std::vector<TResId> names;
    HMODULE module;
    {
        std::lock_guard lock(registryLock);
        TModule* m = Lookup(handle);
        if (!m)
            return Fail(ERROR_INVALID_HANDLE, false);
        module = m->Handle();
        // The inner callback returns true to go on to the next name.
        bool found = WithWalker(m, ERROR_RESOURCE_DATA_NOT_FOUND, [&](const TPEResourceWalker& w) {
            return w.EnumNames(type, [&](const TResId& id) {
                names.push_back(id);
                return true;
            });
        });
        // Replaces the error set by WithWalker: a missing type, a missing directory and a
        // malformed one are all reported as type not found.
        if (!found)
            return Fail(ERROR_RESOURCE_TYPE_NOT_FOUND, false);
    }
    lastError = ERROR_SUCCESS;
    // Runs without the lock. A callback that returns false ends the loop, but the enumeration
    // still counts as successful.
    for (const auto& name : names)
        if (!fn(module, type, name))
            break;
    return true;
}

UnicodeString LoadStr(HMODULE handle, uint32_t id) {
    std::lock_guard lock(registryLock);
    TModule* m = Lookup(handle);
    if (!m)
        return Fail(ERROR_INVALID_HANDLE, UnicodeString());
    return WithWalker(m, ERROR_RESOURCE_DATA_NOT_FOUND, [&](const TPEResourceWalker& w) {
        UnicodeString text;
        if (!w.LoadString(id, text))
            return Fail(ERROR_RESOURCE_NAME_NOT_FOUND, UnicodeString());
        lastError = ERROR_SUCCESS;
        return text;
    });
}

int LoadString(HMODULE handle, uint32_t id, char16_t* buffer, int bufferMax) {
    if (!buffer || bufferMax < 1)
        return Fail(ERROR_INVALID_PARAMETER, 0);
    UnicodeString text = LoadStr(handle, id);
    // One place is kept for the NUL: ten characters into a buffer of 8 give 7 characters and the
    // result 7. A failed look-up gives an empty text, hence a lone NUL and 0.
    size_t n = std::min(text.size(), size_t(bufferMax - 1));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = 0;
    return int(n);
}

void* ImageDirectoryEntryToData(HMODULE handle, bool mappedAsImage, int index, uint32_t& size) {
    // Cleared first, so that the failing paths below leave 0.
    size = 0;
    std::lock_guard lock(registryLock);
    TModule* m = Lookup(handle);
    if (!m || !mappedAsImage)
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    if (index != V_IMAGE_DIRECTORY_ENTRY_RESOURCE) {
        // Only the resource directory is kept for a module loaded as data.
        return Fail(ERROR_INVALID_PARAMETER, nullptr);
    }
    if (m->resources.VirtualAddress == 0)
        return nullptr;
    // MapImage has limited this size to the end of the image.
    size = m->resources.Size;
    return m->base + m->resources.VirtualAddress;
}

namespace {

// The 20 bytes skipped in FindExportRva and the five 32-bit fields read after them make up these
// 40.
constexpr size_t ExportDirectorySize = 40;

// Fault handler of the cursors below: a bad read becomes an EPEImage, which GetProcAddress reports
// as a bad format.
[[noreturn]] void RaiseBadExportTable(const rtl::TReadFault& fault) {
    throw EPEImage(pfUnrecognized, fault);
}

// The RVA of the function exported under Name; 0 when the module does not export it.
uint32_t FindExportRva(const TModule& m, std::string_view name) {
    if (m.exports.VirtualAddress == 0 || m.exports.Size < ExportDirectorySize)
        return 0;
    // Covers the image alone, without the memory from ModuleAlloc.
    const rtl::TByteCursor image(m.base, m.imageSize, RaiseBadExportTable);
    rtl::TByteCursor dir = image.SubAt(m.exports.VirtualAddress, ExportDirectorySize);
    dir.Skip(20); // characteristics, time stamp, versions, name, ordinal base
    const uint32_t functionCount = dir.U32(), nameCount = dir.U32();
    const uint32_t functions = dir.U32(), names = dir.U32(), ordinals = dir.U32();
    rtl::TByteCursor nameRvas = image.SubAt(names, size_t(nameCount) * 4);
    const rtl::TByteCursor nameOrdinals = image.SubAt(ordinals, size_t(nameCount) * 2);
    const rtl::TByteCursor functionRvas = image.SubAt(functions, size_t(functionCount) * 4);
    for (uint32_t i = 0; i < nameCount; ++i) {
        const uint32_t rva = nameRvas.U32();
        // The name needs its length plus a NUL. Skipping here keeps a short tail of the image from
        // raising as a malformed table.
        if (rva >= m.imageSize || m.imageSize - rva < name.size() + 1)
            continue; // cannot hold this name
        rtl::TByteCursor exported = image.SubFrom(rva, "export name");
        // The byte after the match must be NUL, otherwise "Load" would match "LoadString".
        if (!exported.Match(name.data(), name.size()) || exported.U8("export name") != 0)
            continue;
        // Name i leads to entry i of the ordinal table, whose value indexes the function table.
        // For i = 3 the ordinal is read at byte 6; if it is 7, the RVA is read at byte 28. The
        // ordinal base is not added, as these values already count from zero.
        rtl::TByteCursor ordinal = nameOrdinals.SubAt(size_t(i) * 2, 2);
        const uint16_t index = ordinal.U16();
        rtl::TByteCursor function = functionRvas.SubAt(size_t(index) * 4, 4);
        return function.U32();
    }
    return 0;
}

} // namespace

const void* GetProcAddress(HMODULE handle, const char* name) {
    std::lock_guard lock(registryLock);
    TModule* m = Lookup(handle);
    if (!m || !name)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    try {
        const uint32_t rva = FindExportRva(*m, name);
        // Zero means not exported; an RVA beyond the image would give a pointer outside it. Pages
        // are not mapped executable, so the address is for reading, not for calling.
        if (rva == 0 || rva >= m->imageSize)
            return Fail(ERROR_PROC_NOT_FOUND, nullptr);
        return m->base + rva;
    } catch (const EPEImage&) {
        return Fail(ERROR_BAD_FORMAT, nullptr);
    }
}

void* ModuleAlloc(HMODULE handle, size_t size) {
    std::lock_guard lock(registryLock);
    TModule* m = Lookup(handle);
    if (!m)
        return Fail(ERROR_INVALID_HANDLE, nullptr);
    // Rounds up to 16 bytes, so 20 takes 32 and successive blocks keep the same alignment.
    size_t rounded = (size + 15) & ~size_t(15);
    if (size == 0 || rounded > ModuleReserve - m->used)
        return Fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
    size_t from = m->imageSize + m->used;
    // The page that holds from was opened by an earlier call unless from is on a page boundary.
    // With 4096-byte pages, from = 0x3020 and 0x1000 bytes, just 0x4000 to 0x5000 is opened.
    size_t firstNewPage = RoundToPage(from);
    size_t end = RoundToPage(from + rounded);
    if (end > firstNewPage) {
        if (mprotect(m->base + firstNewPage, end - firstNewPage, PROT_READ | PROT_WRITE) != 0)
            return Fail(ERROR_NOT_ENOUGH_MEMORY, nullptr);
        std::fill(m->pageProtect.begin() + ptrdiff_t(firstNewPage / PageSize()),
                  m->pageProtect.begin() + ptrdiff_t(end / PageSize()), PAGE_READWRITE);
    }
    // Counted only after the pages are open, so a failed call takes nothing. Blocks are not freed
    // singly; they go with the module.
    m->used += rounded;
    lastError = ERROR_SUCCESS;
    return m->base + from;
}

bool VirtualProtect(void* address, size_t size, uint32_t newProtect, uint32_t& oldProtect) {
    int prot = ToProt(newProtect);
    if (prot < 0 || size == 0)
        return Fail(ERROR_INVALID_PARAMETER, false);
    std::lock_guard lock(registryLock);
    // An address carries no module handle, so the module that holds the whole range is searched
    // for.
    for (auto& [base, m] : modules) {
        if (!m->Holds(address, size))
            continue;
        size_t at = size_t(static_cast<uint8_t*>(address) - m->base);
        // Protection works on whole pages: 0x200 bytes at offset 0x1F00 change 0x1000 to 0x3000,
        // two pages of 4096 bytes.
        size_t first = at / PageSize() * PageSize();
        size_t end = RoundToPage(at + size);
        if (mprotect(m->base + first, end - first, prot) != 0)
            return Fail(ERROR_INVALID_ADDRESS, false);
        // Reports the first page's protection, even when the pages of the range differ. It has to
        // be read before the fill below overwrites it.
        oldProtect = m->pageProtect[first / PageSize()];
        std::fill(m->pageProtect.begin() + ptrdiff_t(first / PageSize()),
                  m->pageProtect.begin() + ptrdiff_t(end / PageSize()), newProtect);
        lastError = ERROR_SUCCESS;
        return true;
    }
    return Fail(ERROR_INVALID_ADDRESS, false);
}

} // namespace win

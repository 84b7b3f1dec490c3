/*
 * Loads PE images as modules, from fixture files and from bytes built in memory, and checks what
 * resource look-ups, string loading, enumeration, page protection and the module list answer for
 * them. A look-up goes from a module handle to a found entry, and from there to its bytes and
 * size. Failed look-ups answer null or empty text and leave the reason in ModuleLastError, which
 * has to be read before another failure replaces it. The program's module, its resource module and
 * the module list are shared by the process, so the tests free what they load.
 */
#include "platform/win/Module.h"

#include <gtest/gtest.h>

#include "common/HexBytes.h"
#include "platform/rtl/FileUtils.h"
#include "runtime/PEBuilder_support.h"
#include "runtime/PEFixtures_support.h"

using namespace win;
using rtl::TBytes;

namespace {

const TResId RCData = TResId::Of(V_RT_RCDATA_ORDINAL);

std::string DataOf(HMODULE module, HRSRC found) {
    auto* bytes = static_cast<const char*>(LockResource(LoadResource(module, found)));
    return bytes ? std::string(bytes, SizeofResource(module, found)) : std::string("<none>");
}

// Loads an image as a module for the life of a test.
struct Loaded {
    // Null when the image was refused; the destructor then has nothing to free. The struct owns
    // the handle and is not to be copied, since both copies would free it.
    HMODULE module;
    explicit Loaded(const TBytes& image)
        : module(LoadModuleFromImage(u"test.dll", image.data(), image.size())) {}
    ~Loaded() {
        if (module)
            FreeLibrary(module);
    }
};

} // namespace

TEST(Module, LoadsAFileAsData) {
    for (const auto& fixture : pefix::Images()) {
        SCOPED_TRACE(fixture.file);
        HMODULE module =
            LoadLibraryEx(pefix::Path(fixture.file), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module, nullptr);
        EXPECT_TRUE(IsModule(module));
        EXPECT_EQ(GetModuleFileName(module), pefix::Path(fixture.file));
        EXPECT_EQ(GetModuleHandle(rtl::U(fixture.file).c_str()), module);
        for (const auto& [id, text] : pefix::Strings())
            EXPECT_EQ(LoadStr(module, uint32_t(id)), text) << id;
        // A string id lives in block id / 16 + 1, slot id % 16. Ids 0 and 3 are empty slots of
        // block 1, which also holds string 2, while 65534 would need block 4096. Each has to end
        // in empty text and the same error.
        for (uint32_t empty : {0u, 3u, 17u, 4000u, 65534u}) {
            EXPECT_EQ(LoadStr(module, empty), u"") << empty;
            EXPECT_EQ(ModuleLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
        }
        // The 6 units include the terminator, so the text is cut to 5 characters, and 5 is the
        // answer.
        char16_t buffer[6];
        EXPECT_EQ(LoadString(module, 2, buffer, 6), 5);
        EXPECT_EQ(std::u16string(buffer), u"Secon");
        for (const auto& item : pefix::RCDataItems()) {
            // A "#" before digits makes TResId take the text as a number, so item 7 is asked for
            // as "#7" and not as a resource named "7".
            std::u16string name = item.isNumber ? u"#" + item.name : item.name;
            HRSRC found = FindResource(module, TResId::Of(name), RCData);
            ASSERT_NE(found, nullptr) << rtl::UnicodeToUtf8(name);
            EXPECT_EQ(DataOf(module, found), std::string(item.data.begin(), item.data.end()));
        }
        // Names are looked up without case; a language can be asked for.
        EXPECT_EQ(DataOf(module, FindResource(module, TResId::Of(u"tform1"), RCData)).size(), 22u);
        EXPECT_EQ(DataOf(module, FindResourceEx(module, RCData, TResId::Of(u"MULTI"), 1033)),
                  "english");
        // A language asked for has to match exactly: MULTI has text for 1033, but a request for
        // 1049 does not fall back to it.
        EXPECT_EQ(FindResourceEx(module, RCData, TResId::Of(u"MULTI"), 1049), nullptr);
        EXPECT_EQ(FindResource(module, TResId::Of(u"ABSENT"), RCData), nullptr);
        EXPECT_EQ(ModuleLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
        EXPECT_NE(FindResource(module, TResId::Of(1), TResId::Of(V_RT_VERSION_ORDINAL)), nullptr);

        std::vector<std::u16string> names;
        EXPECT_TRUE(EnumResourceNames(module, RCData,
                                      [&](HMODULE m, const TResId& type, const TResId& name) {
                                          EXPECT_EQ(m, module);
                                          EXPECT_EQ(type.Ordinal, V_RT_RCDATA_ORDINAL);
                                          names.push_back(name.Text());
                                          return true;
                                      }));
        // Entries arrive in directory order, named ones first and then numbers ascending, and
        // Text() gives a number as its bare digits.
        EXPECT_EQ(names,
                  (std::vector<std::u16string>{u"MULTI", u"SETTINGS", u"TFORM1", u"7", u"300"}));
        // A type the module does not have makes the enumeration itself fail, with an error of its
        // own instead of the one for a missing name.
        EXPECT_FALSE(EnumResourceNames(module, TResId::Of(5),
                                       [](HMODULE, const TResId&, const TResId&) { return true; }));
        EXPECT_EQ(ModuleLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
        EXPECT_TRUE(FreeLibrary(module));
        EXPECT_FALSE(IsModule(module));
    }
}

TEST(Module, FailuresSetTheLastError) {
    // The flags are what is refused here: the same file loads elsewhere with
    // LOAD_LIBRARY_AS_DATAFILE.
    EXPECT_EQ(LoadLibraryEx(pefix::Path("lib64.dll"), nullptr, 0), nullptr);
    EXPECT_EQ(ModuleLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(LoadLibraryEx(u"/nonexistent/x.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
    EXPECT_EQ(ModuleLastError(), ERROR_FILE_NOT_FOUND);
    // The first byte fits the "MZ" signature and the second does not. With 600 bytes there is room
    // for headers, so the content is refused and not the length.
    TBytes junk(600, 'M');
    EXPECT_EQ(LoadModuleFromImage(u"junk", junk.data(), junk.size()), nullptr);
    EXPECT_EQ(ModuleLastError(), ERROR_BAD_FORMAT);
    EXPECT_FALSE(FreeLibrary(nullptr));
    // The address is readable but belongs to no loaded module, so the error is about the handle
    // and not about the resource.
    EXPECT_EQ(FindResource(reinterpret_cast<HMODULE>(junk.data()), TResId::Of(1), RCData), nullptr);
    EXPECT_EQ(ModuleLastError(), ERROR_INVALID_HANDLE);

    // An image whose sections do not fit its SizeOfImage is refused, as the loader refuses it.
    TBytes image = rtl::ReadFileBytes(pefix::Path("lib64.dll"));
    // The field at 0x3C gives the offset of the PE signature. The signature's 4 bytes and the file
    // header's 20 make 24, and SizeOfImage lies 56 bytes into the optional header.
    uint32_t nt = pebuild::Get32(image, 0x3C);
    pebuild::Put32(image, nt + 24 + 56, 0x1000);
    EXPECT_EQ(LoadModuleFromImage(u"small", image.data(), image.size()), nullptr);
    EXPECT_EQ(ModuleLastError(), ERROR_BAD_FORMAT);

    // An image without resources still loads; only the look-ups in it come back empty.
    HMODULE none = LoadLibraryEx(pefix::Path("nores64.exe"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(FindResource(none, TResId::Of(1), RCData), nullptr);
    EXPECT_EQ(LoadStr(none, 1), u"");
    // Starts at 1 so that the 0 checked below is known to have been written by the failed call.
    uint32_t size = 1;
    EXPECT_EQ(ImageDirectoryEntryToData(none, true, V_IMAGE_DIRECTORY_ENTRY_RESOURCE, size),
              nullptr);
    EXPECT_EQ(size, 0u);
    FreeLibrary(none);
}

TEST(Module, EveryTruncationIsRefused) {
    TBytes image = rtl::ReadFileBytes(pefix::Path("lib64.dll"));
    // Runs from no bytes at all to one byte short of the file, so even the loss of the last byte
    // has to be noticed. Each cut is a vector of its own, so a read past n leaves the allocation
    // instead of landing in the rest of the image.
    for (size_t n = 0; n < image.size(); ++n) {
        TBytes cut(image.begin(), image.begin() + ptrdiff_t(n));
        EXPECT_EQ(LoadModuleFromImage(u"cut", cut.data(), cut.size()), nullptr) << n;
    }
}

TEST(Module, LookUpsSearchSortedDirectories) {
    using namespace pebuild;
    // Type 6 holds the string blocks and type 10 the raw data. The types stay in ascending order
    // in both images, so that only the level below them is out of order.
    auto image = [](std::vector<Node> names, std::vector<Node> blocks) {
        return ResourceImage(Dir(0, {Dir(6, std::move(blocks)), Dir(10, std::move(names))}));
    };
    auto leaf = [](const char* text) { return std::vector<Node>{Leaf(0, Text(text))}; };
    Loaded sorted(
        image({Dir(u"ALPHA", leaf("a")), Dir(u"BETA", leaf("b")), Dir(u"GAMMA", leaf("g")),
               Dir(3, leaf("3")), Dir(9, leaf("9"))},
              {Dir(1, {Leaf(0, StringBlock({u"s0"}))}), Dir(2, {Leaf(0, StringBlock({u"s16"}))})}));
    // The same entries out of order: a binary search misses some of them.
    Loaded unsorted(
        image({Dir(u"GAMMA", leaf("g")), Dir(u"ALPHA", leaf("a")), Dir(u"BETA", leaf("b")),
               Dir(9, leaf("9")), Dir(3, leaf("3"))},
              {Dir(2, {Leaf(0, StringBlock({u"s16"}))}), Dir(1, {Leaf(0, StringBlock({u"s0"}))})}));
    ASSERT_NE(sorted.module, nullptr);
    ASSERT_NE(unsorted.module, nullptr);
    for (const char16_t* name : {u"ALPHA", u"BETA", u"GAMMA", u"#3", u"#9"})
        EXPECT_NE(FindResource(sorted.module, TResId::Of(name), RCData), nullptr)
            << rtl::UnicodeToUtf8(name);
    // Id 0 is slot 0 of block 1, and id 16 is slot 0 of block 2 (16 / 16 + 1).
    EXPECT_EQ(LoadStr(sorted.module, 0), u"s0");
    EXPECT_EQ(LoadStr(sorted.module, 16), u"s16");
    // Among GAMMA, ALPHA, BETA the search starts at ALPHA in the middle, goes right because GAMMA
    // sorts after it, and never sees the first entry. Of the numbers 9 and 3 it meets 9 first and
    // goes left, which misses 3. String block 1 behind block 2 is missed the same way.
    EXPECT_EQ(FindResource(unsorted.module, TResId::Of(u"GAMMA"), RCData), nullptr);
    EXPECT_EQ(FindResource(unsorted.module, TResId::Of(u"#3"), RCData), nullptr);
    EXPECT_EQ(LoadStr(unsorted.module, 0), u"");
    // Enumeration steps through the entries without searching, so it finds all five in whatever
    // order they stand. The limit of 100 ends a walk that would not stop by itself.
    int listed = 0;
    EnumResourceNames(unsorted.module, RCData,
                      [&](HMODULE, const TResId&, const TResId&) { return ++listed < 100; });
    EXPECT_EQ(listed, 5);
}

TEST(Module, MalformedResourcesFailWithoutCrashing) {
    using namespace pebuild;
    Bytes block = StringBlock({u"", u"ok", u"x"});
    // Slot 0 is empty and takes only its 2-byte length, so byte 2 is the low byte of slot 1's
    // length, which now claims 127 characters.
    block[2] = 0x7F; // slot 1 runs past the block
    Loaded overrun(ResourceImage(Dir(0, {Dir(6, {Dir(1, {Leaf(0, block)})})})));
    ASSERT_NE(overrun.module, nullptr);
    EXPECT_EQ(LoadStr(overrun.module, 0), u"");
    // Slot 2 held "x", but its start is known only by stepping over slot 1, so the broken slot
    // hides it too.
    EXPECT_EQ(LoadStr(overrun.module, 2), u"");
    TBytes loop = ResourceImage(Dir(0, {Dir(10, {Dir(u"A", {Leaf(0, Text("a"))})})}));
    // File offset of the resource section. The root's header takes 16 bytes and the target of an
    // entry is its second 4 bytes, so rsrc + 16 + 4 is where the type entry points.
    size_t rsrc = 0x200;
    // The high bit marks a subdirectory and the other 31 bits are its offset, here 0. The search
    // for A then runs over the root's own single entry, the number 10, and ends there instead of
    // going round.
    Put32(loop, rsrc + 16 + 4, 0x80000000u); // the type entry points back to the root
    Loaded looping(loop);
    ASSERT_NE(looping.module, nullptr);
    EXPECT_EQ(FindResource(looping.module, TResId::Of(u"A"), RCData), nullptr);
    TBytes wild = ResourceImage(Dir(0, {Dir(10, {Dir(u"A", {Leaf(0, Text("a"))})})}));
    // Again a subdirectory, but at offset 0xFFFFF0, far outside the section. The error names
    // missing data and not a missing name.
    Put32(wild, rsrc + 16 + 4, 0x80FFFFF0u);
    Loaded outside(wild);
    EXPECT_EQ(FindResource(outside.module, TResId::Of(u"A"), RCData), nullptr);
    EXPECT_EQ(ModuleLastError(), ERROR_RESOURCE_DATA_NOT_FOUND);
    // A handle that is not a data entry of the module is refused.
    HRSRC bogus = reinterpret_cast<HRSRC>(reinterpret_cast<uint8_t*>(overrun.module) + 3);
    EXPECT_EQ(LoadResource(overrun.module, bogus), nullptr);
    EXPECT_EQ(SizeofResource(overrun.module, nullptr), 0u);
}

TEST(Module, ProgramResourcesAndResourceModules) {
    TBytes own = rtl::ReadFileBytes(pefix::Path("app64.exe"));
    HMODULE program = RegisterProgramResources(u"/opt/app/app64", own.data(), own.size());
    own.assign(own.size(), 0); // the module keeps its own copy
    // Null stands for the program's module here, and so it does for LoadStr and
    // FindResourceHInstance below.
    EXPECT_EQ(GetModuleHandle(nullptr), program);
    EXPECT_EQ(LoadStr(nullptr, 1), u"First");
    EXPECT_EQ(FindResourceHInstance(program), program);

    HMODULE lang = LoadLibraryEx(pefix::Path("lib32.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    SetResourceModule(program, lang);
    EXPECT_EQ(FindResourceHInstance(program), lang);
    EXPECT_EQ(FindResourceHInstance(nullptr), lang);
    FreeLibrary(lang); // freeing the resource module falls back to the module itself
    EXPECT_EQ(FindResourceHInstance(program), program);

    TBytes junk(100, 0);
    // A refused program image throws, where LoadModuleFromImage answers null. The program
    // registered before stays in place, as the list below shows.
    EXPECT_THROW(RegisterProgramResources(u"bad", junk.data(), junk.size()), EModuleError);

    // The program's module heads the list of loaded modules, with its resource module.
    HMODULE package =
        LoadLibraryEx(pefix::Path("package64.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    HMODULE dll = LoadLibraryEx(pefix::Path("lib64.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    EXPECT_TRUE(RegisterModule(package));
    EXPECT_TRUE(RegisterModule(package)); // again: no second entry
    EXPECT_FALSE(RegisterModule(reinterpret_cast<HMODULE>(&junk)));
    SetResourceModule(package, dll);
    auto listed = [] {
        std::vector<std::pair<HMODULE, HMODULE>> out;
        for (const TLibModule& m : LibModuleList())
            out.emplace_back(m.Instance, m.ResInstance);
        return out;
    };
    using Entries = std::vector<std::pair<HMODULE, HMODULE>>;
    // lang was freed above, so the program is its own resource module again. dll is loaded but was
    // not registered, so it shows up only beside package.
    EXPECT_EQ(listed(), (Entries{{program, program}, {package, dll}}));
    FreeLibrary(package);
    EXPECT_EQ(listed(), (Entries{{program, program}}));
    FreeLibrary(dll);
    EXPECT_EQ(GetModuleHandle(nullptr), program);
    FreeLibrary(program);
    // With the program's module freed, null stands for nothing again, and later tests start
    // without a program.
    EXPECT_EQ(GetModuleHandle(nullptr), nullptr);
}

TEST(Module, ImagePagesAreReadOnlyUntilProtectionChanges) {
    HMODULE module = LoadLibraryEx(pefix::Path("lib64.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    uint32_t size = 0;
    auto* dir = static_cast<uint8_t*>(
        ImageDirectoryEntryToData(module, true, V_IMAGE_DIRECTORY_ENTRY_RESOURCE, size));
    ASSERT_NE(dir, nullptr);
    EXPECT_GT(size, 16u);
    // The write runs in a child process, so the fault ends the child and leaves this process and
    // its module as they were.
    EXPECT_DEATH(dir[0] = 1, "");
    uint32_t old = 0;
    ASSERT_TRUE(VirtualProtect(dir, 8, PAGE_READWRITE, old));
    EXPECT_EQ(old, PAGE_READONLY);
    dir[0] = 1;
    // old is both the protection to restore and the place for the one replaced: it goes in as
    // read-only and comes out as read-write.
    EXPECT_TRUE(VirtualProtect(dir, 8, old, old));
    EXPECT_EQ(old, PAGE_READWRITE);
    EXPECT_FALSE(VirtualProtect(&size, 4, PAGE_READWRITE, old)); // not a module's page
    EXPECT_EQ(ModuleLastError(), ERROR_INVALID_ADDRESS);

    auto* extra = static_cast<uint8_t*>(ModuleAlloc(module, 100));
    ASSERT_NE(extra, nullptr);
    EXPECT_GT(extra, dir);
    // Writes the last of the 100 bytes: the extra memory is writable to its end without a call to
    // VirtualProtect.
    extra[99] = 7;
    EXPECT_EQ(ModuleAlloc(module, ModuleReserve), nullptr);
    FreeLibrary(module);
}

// ---- inputs found by fuzzing, kept as regression cases ----

namespace {

// A 32-bit image of headers only (SizeOfImage 0x1000) whose resource directory at RVA 0x140
// claims 0xFFFFFFFF bytes and 4096 entries.
rtl::TBytes OversizedResourceDirectory() {
    // In the headers an RVA equals the file offset, so the directory at RVA 0x140 lies within
    // these 0x200 bytes. Its count of numbered entries is 14 bytes in, at 0x14E, and the bytes 00
    // 10 read as 0x1000, or 4096.
    return testhex::Patched(
        0x200,
        {
            {0x00, "4D5A"},
            {0x3C, "40000000"},
            {0x40,
             "50450000 4C01 0000 00000000 00000000 00000000 E000 0221"}, // signature, file header
            {0x58, "0B01"},                                              // optional header magic
            {0x90, "00100000 00020000"}, // SizeOfImage, SizeOfHeaders
            {0xB4, "10000000"},          // NumberOfRvaAndSizes
            {0xC8, "40010000 FFFFFFFF"}, // resource directory RVA and size
            {0x14E, "0010"},             // its NumberOfIdEntries
        });
}

} // namespace

// The directory's size came from the header unchecked, so a caller reading that many bytes
// ran off the mapped image. It is cut to the image now.
TEST(Module, ResourceDirectorySizeStaysInsideTheImage) {
    const rtl::TBytes image = OversizedResourceDirectory();
    HMODULE module = LoadModuleFromImage(u"oversized.dll", image.data(), image.size());
    ASSERT_NE(module, nullptr);
    uint32_t size = 0;
    const auto* dir = static_cast<const uint8_t*>(
        ImageDirectoryEntryToData(module, true, V_IMAGE_DIRECTORY_ENTRY_RESOURCE, size));
    ASSERT_NE(dir, nullptr);
    EXPECT_EQ(dir - reinterpret_cast<const uint8_t*>(module), 0x140);
    // From 0x140 to the end of the image there are 0xEC0 bytes. The 4096 claimed entries of 8
    // bytes each would need 0x8000.
    EXPECT_EQ(size, 0x1000u - 0x140u);
    // Look-ups over the directory whose entries run past the image fail quietly.
    EXPECT_EQ(FindResource(module, TResId::Of(1), TResId::Of(10)), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

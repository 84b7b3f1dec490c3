// The PE image reader and its resource walker, and the run-time library's image reader over
// them: an image either raises the reader's exception or gives headers and a resource tree
// that can be walked to its leaves, looked up and read without leaving the data.
#include "platform/win/PEImage.h"
#include "runtime/PEReader.h"
#include "tests/fuzz/FuzzSupport.h"

using namespace idiomatix;

namespace {

// The volatile store makes the reads in Touch count as used, so they are not optimised away.
volatile uint8_t sink;

void Touch(const uint8_t* bytes, size_t size) {
    if (size)
        sink = uint8_t(bytes[0] ^ bytes[size - 1]);
}

// Offsets come from the input, so a directory may point back to one above it. The depth, which
// starts at 1, stops that recursion: at MaxResourceDepth, subdirectories are no longer entered.
void WalkDirectory(const win::TPEResourceWalker& walker, uint32_t offset, int depth) {
    const win::TPEResDirectory dir = walker.Directory(offset);
    for (int i = 0; i < dir.Count(); ++i) {
        const win::TPEResEntry entry = walker.Entry(dir, i);
        (void)walker.EntryId(entry).Text();
        // The entry's kind decides how Target is read: as the offset of a data entry here, or of
        // another directory below.
        if (!entry.IsDirectory()) {
            const win::TPEResData data = walker.DataAt(entry.Target());
            Touch(data.Bytes, data.Entry.Size);
        } else if (depth < win::MaxResourceDepth) {
            WalkDirectory(walker, entry.Target(), depth + 1);
        }
    }
}

// Goes through the walker's own searches instead of visiting the tree by hand. data is reused
// between calls, so it is touched only after a Find that succeeded.
void LookUp(const win::TPEResourceWalker& walker) {
    win::TPEResData data;
    for (uint16_t type : {1, 3, 6, 10, 16, 24})
        if (walker.Find(win::TResId::Of(type), win::TResId::Of(1), 0, data))
            Touch(data.Bytes, data.Entry.Size);
    walker.Find(win::TResId::Of(u"TFORM"), win::TResId::Of(u"MAINFORM"), 0x409, data);
    walker.EnumNames(win::TResId::Of(10), [&](const win::TResId& name) {
        if (walker.Find(win::TResId::Of(10), name, 0, data))
            Touch(data.Bytes, data.Entry.Size);
        return true;
    });
    UnicodeString text;
    // The ids sit on block borders: with 16 strings a block, 15 ends the first block and 16 starts
    // the second.
    for (uint32_t id : {0u, 1u, 15u, 16u, 4096u, 65535u})
        walker.LoadString(id, text);
}

// Visits the reader's own item tree, calling itself for nested lists and touching the raw bytes of
// the leaves.
void WalkList(TPEResourceList* list) {
    for (int i = 0; i < list->Count(); ++i) {
        TPEResourceItem* item = list->GetResourceItem(i);
        (void)item->Name();
        (void)item->ResTypeStr();
        if (item->IsList())
            WalkList(item->List());
        else
            Touch(item->RawData(), item->Size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A rejected image does not end the input here, because the reader below must cope with the
    // same bytes.
    try {
        win::TPEImage image(data, size);
        (void)image.DataDirectory(win::V_IMAGE_DIRECTORY_ENTRY_RESOURCE);
        (void)image.FindSection(".rsrc");
        (void)image.SectionOfRva(0x1000);
    } catch (const win::EPEImage&) {
    }

    // Declared outside the try because both later stages use it; if creation fails, there is
    // nothing to walk.
    std::unique_ptr<TPEReader> reader;
    try {
        rtl::TMemoryStream stream(rtl::TBytes(data, data + size));
        reader = TPEReader::CreateFromStream(stream);
    } catch (const EExeError&) {
        return 0;
    }
    try {
        const win::TPEResourceWalker& walker = reader->Walker();
        // The inner try lets LookUp run even when the walk breaks off at a damaged directory.
        try {
            WalkDirectory(walker, 0, 1);
        } catch (const win::EPEImage&) {
        }
        LookUp(walker);
    } catch (const EExeError&) {
    } catch (const win::EPEImage&) {
    }
    // A separate try, so the resource list is still visited when the walker stage raised.
    try {
        WalkList(reader->Resources());
    } catch (const EExeError&) {
    }
    return 0;
}

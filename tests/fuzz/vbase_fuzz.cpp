// The table engine's readers: any table file with any memo file beside it opens, walks with
// every field of every record read, and closes, or raises the engine's error.
// Input: one settings byte (bit 0: open read-only, bit 1: build the memory index), two bytes giving
// the table file's length (little endian), the table file, then the memo file.
#include <stdlib.h>

#include <string>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "tests/fuzz/FuzzSupport.h"
#include "vprocs/vbase.h"

using namespace vprocs;

namespace {

std::string& Folder() {
    static std::string folder;
    return folder;
}

// Reads every value of the current record the way callers do.
void ReadRecord(TVTable& table) {
    for (int i = 0; i < table.Fields().Count(); ++i) {
        TVField* field = table.Fields().Items(i);
        (void)field->AsString();
        (void)field->AsWideString();
        (void)field->AsVariant();
        if (!field->IsMemoLike() && field->DataType() != dtString &&
            field->DataType() != dtWideString)
            (void)field->AsInteger();
    }
}

void Walk(TVTable& table) {
    ReadRecord(table);
    table.First();
    // A record chain longer than the slots in the file loops.
    const long limit = long(table.TotalRecCount()) + 2;
    long steps = 0;
    while (!table.IsEOF()) {
        FUZZ_CHECK(++steps <= limit);
        ReadRecord(table);
        table.Next();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/vbase-fuzz-XXXXXX";
    FUZZ_CHECK(mkdtemp(folder) != nullptr);
    Folder() = folder;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::TInput input(data, size);
    const uint8_t settings = input.Setting();
    size_t tableSize = input.Setting();
    tableSize |= size_t(input.Setting()) << 8;
    const rtl::TBytes rest = input.Rest();
    if (tableSize > rest.size())
        tableSize = rest.size();
    const rtl::TBytes tableBytes(rest.begin(), rest.begin() + long(tableSize));
    const rtl::TBytes memoBytes(rest.begin() + long(tableSize), rest.end());
    rtl::WriteFileAtomic(rtl::Utf8ToUnicode(Folder() + "/t.lr"), tableBytes.data(),
                         tableBytes.size());
    rtl::WriteFileAtomic(rtl::Utf8ToUnicode(Folder() + "/t.mem"), memoBytes.data(),
                         memoBytes.size());

    TVTable table;
    table.SetDatabaseName(rtl::Utf8ToUnicode(Folder()));
    table.SetTableName(u"t.lr");
    table.SetReadOnly(settings & 1);
    table.SetUseMemoryIndex(settings & 2);
    try {
        table.Open();
    } catch (const EVBaseError&) {
        return 0;
    }
    try {
        Walk(table);
    } catch (const EVBaseError&) {
    }
    try {
        table.Close();
    } catch (const EVBaseError&) {
    }
    return 0;
}

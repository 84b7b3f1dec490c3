// Table engine on damaged files found by fuzzing: each raises the engine's error.
#include <gtest/gtest.h>

#include "platform/rtl/UString.h"
#include "vbase_support.h"
#include "vprocs/vbase.h"

using namespace vprocs;
using namespace vbase_test;

namespace {

constexpr size_t PriorOffset = 10; // within a record slot's header
constexpr size_t NextOffset = 14;

// Walks the record chain from its head to its end and returns the number of records.
int WalkToEnd(TVTable& t) {
    int count = 0;
    for (t.First(); !t.IsEOF(); t.Next())
        ++count;
    return count;
}

// The same from the last record back to the first.
int WalkToStart(TVTable& t) {
    int count = 0;
    for (t.Last(); !t.IsBOF(); t.Prior())
        ++count;
    return count;
}

} // namespace

TEST(VBaseRobustness, ARecordChainThatGoesRoundRaisesInsteadOfWalkingForEver) {
    struct {
        const char* what;
        int slot;
        size_t offset;
        int32_t value;
        int (*walk)(TVTable&);
    } cases[] = {
        {"next link back to the head", 2, NextOffset, 1, WalkToEnd},
        {"next link to itself", 2, NextOffset, 2, WalkToEnd},
        {"next link whose record does not link back", 3, PriorOffset, 1, WalkToEnd},
        {"prior link back to the last record", 2, PriorOffset, 3, WalkToStart},
        {"prior link to itself", 2, PriorOffset, 2, WalkToStart},
        {"prior link whose record does not link forward", 1, NextOffset, 3, WalkToStart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TScratch dir;
        int dataStart = 0, recSize = 0;
        {
            TVTable t;
            t.SetDatabaseName(dir.Dir());
            t.SetTableName(u"t.lr");
            t.Fields().NewField("Name", dtString, 10);
            t.CreateTable(1);
            t.Open();
            for (const char* name : {"a", "b", "c"}) {
                t.Append();
                t.FieldByName("Name")->SetAsString(name);
                t.Post();
            }
            EXPECT_EQ(c.walk(t), 3);
            dataStart = t.DataPosStart();
            recSize = t.Header().RecSize;
            t.Close();
        }
        TBytes bytes = ReadAll(dir.File("t.lr"));
        PutI32(bytes, size_t(dataStart + recSize * c.slot) + c.offset, c.value);
        WriteAll(dir.File("t.lr"), bytes);

        TVTable t;
        t.SetDatabaseName(dir.Dir());
        t.SetTableName(u"t.lr");
        t.Open();
        EXPECT_EQ(ExpectVBaseError([&] { c.walk(t); }), "Record chain of table \"t.lr\" is broken");
        t.Close();
    }
}

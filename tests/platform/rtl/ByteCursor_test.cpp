/*
 * Reads fixed byte strings through a cursor and checks both the values and what a failed read
 * reports. A cursor is given a hook that gets a TReadFault and must throw; OwnFail throws an error
 * built from the fault, and RecordingFail first keeps a copy in lastFault. Tests that need kind,
 * offset and name go through FaultOf, while those that need the wanted and remaining byte counts
 * look at lastFault. Offsets in faults count from the start of the whole data, even for nested
 * cursors.
 */
#include "platform/rtl/ByteCursor.h"

#include <gtest/gtest.h>

#include <string>

#include "common/HexBytes.h"
#include "platform/rtl/Exception.h"

using namespace rtl;
using testhex::Hex;

namespace {

// The unit's own error, as a reader's hook raises it.
struct EOwn : EFormatError {
    using EFormatError::EFormatError;
};
// The hook must not return: the cursor has no value to give after a failed read.
[[noreturn]] void OwnFail(const TReadFault& fault) {
    throw EOwn(u"own message", fault);
}

// What is copied into a string, so it can still be read after the exception is gone.
struct TSeen {
    TReadFaultKind Kind = rfShort;
    uint64_t Offset = 0;
    std::string What;
};

// Runs a read that must fail and gives what its error carries.
template <class F> TSeen FaultOf(F&& read) {
    try {
        read();
    } catch (const EOwn& e) {
        return TSeen{e.Kind(), e.Offset(), e.What()};
    }
    // Reached when the read returns normally. The test is marked as failed and goes on with a
    // default TSeen; exceptions other than EOwn pass through.
    ADD_FAILURE() << "the read did not fail";
    return {};
}

// The hook sees wanted and left as well; this one records them before raising.
TReadFault lastFault;
// lastFault is shared by the tests, so it has to be read right after the failing call, before
// another one overwrites it.
[[noreturn]] void RecordingFail(const TReadFault& fault) {
    lastFault = fault;
    throw EOwn(u"own message", fault);
}

} // namespace

TEST(ByteCursor, ReadsLittleEndianValuesAndText) {
    // In order: 01 00 is 1, 02 00 00 00 is 2, 61 00 is "a", and FF is 255 unsigned or -1 signed.
    const TBytes data = Hex("01 00 02 00 00 00 61 00 FF");
    TByteCursor c(data, OwnFail);
    EXPECT_EQ(c.U16(), 1);
    EXPECT_EQ(c.U32(), 2u);
    EXPECT_EQ(c.Utf16(1), u"a");
    EXPECT_EQ(c.PeekU8(), 0xFF);
    EXPECT_EQ(c.Pos(), 8u) << "a peek does not move";
    EXPECT_EQ(c.I8(), -1);
    EXPECT_TRUE(c.AtEnd());
}

TEST(ByteCursor, AReadPastTheEndTellsTheHookWhatWhereWantedAndLeft) {
    const TBytes data = Hex("01 02 03");
    TByteCursor c(data, RecordingFail);
    c.Skip(1);
    EXPECT_THROW(c.U32("header"), EOwn);
    EXPECT_EQ(lastFault.Kind, rfShort);
    EXPECT_STREQ(lastFault.What, "header");
    EXPECT_EQ(lastFault.Offset, 1u);
    EXPECT_EQ(lastFault.Wanted, 4u);
    EXPECT_EQ(lastFault.Left, 2u);
    EXPECT_EQ(c.Pos(), 1u) << "a failed read does not move";
}

TEST(ByteCursor, SubCursorsReportOffsetsOfTheWholeData) {
    const TBytes data = Hex("00 00 00 00 AA BB CC DD 11");
    TByteCursor c(data, OwnFail);
    c.Skip(2);
    TByteCursor sub = c.Sub(6);           // bytes 2..7
    TByteCursor nested = sub.SubAt(2, 4); // bytes 4..7
    EXPECT_EQ(nested.Base(), 4u);
    EXPECT_EQ(nested.U16(), 0xBBAA);
    // The nested range covers bytes 4 to 7 and U16 took two of them, so a four-byte read fails at
    // offset 6 of the whole data.
    TSeen f = FaultOf([&] { nested.U32("entry"); });
    EXPECT_EQ(f.Offset, 6u);
    EXPECT_EQ(f.What, "entry");
    // Sub moved c from 2 to 8 past the range it handed out; SubAt and SubFrom take positions from
    // the start instead.
    EXPECT_EQ(c.Pos(), 8u);

    TByteCursor tail = c.SubFrom(4, "tail"); // from the start of the range
    EXPECT_EQ(tail.Base(), 4u);
    EXPECT_EQ(tail.Remaining(), 5u);
    // Bytes 7 to 9 would need ten bytes and there are nine. The fault names the start of the range
    // asked for, not the end of the data.
    EXPECT_EQ(FaultOf([&] { c.SubAt(7, 3, "table"); }).Offset, 7u);
    EXPECT_EQ(FaultOf([&] { c.SubFrom(10, "table"); }).Offset, 10u);
}

TEST(ByteCursor, WithHookKeepsRangeAndPositionAndReportsToTheNewHook) {
    const TBytes data = Hex("00 11 22 33");
    TByteCursor c(data, RecordingFail);
    TByteCursor sub = c.SubAt(1, 3);
    sub.Skip(1);
    TByteCursor own = sub.WithHook(OwnFail);
    EXPECT_EQ(own.Offset(), 2u);
    EXPECT_EQ(own.U8(), 0x22);
    // Cleared so that a call to the old hook would show up as a non-empty What.
    lastFault = TReadFault{};
    const TSeen f = FaultOf([&] { own.U16("tail"); });
    EXPECT_EQ(f.Offset, 3u);
    EXPECT_EQ(lastFault.What, std::string_view("")) << "the old hook was not called";
}

TEST(ByteCursor, MatchMovesOnlyPastEqualBytes) {
    const TBytes data = Hex("4C 46 07 00");
    TByteCursor c(data, OwnFail);
    EXPECT_FALSE(c.Match("LG", 2));
    // A pattern longer than the rest is a plain false and does not go to the hook.
    EXPECT_FALSE(c.Match("LF\x07\x00\x00", 5)) << "more than is left";
    EXPECT_EQ(c.Pos(), 0u);
    EXPECT_TRUE(c.Match("LF", 2));
    EXPECT_EQ(c.Pos(), 2u);
}

TEST(ByteCursor, ExpectTellsAMismatchFromAShortRange) {
    const TBytes data = Hex("00 00 4D 5A");
    TByteCursor c(data, OwnFail);
    c.Skip(2);
    TSeen mismatch = FaultOf([&] { c.Expect("PE", 2, "signature"); });
    EXPECT_EQ(mismatch.Kind, rfMismatch);
    EXPECT_EQ(mismatch.Offset, 2u);
    EXPECT_EQ(mismatch.What, "signature");
    // Two bytes are left and three are wanted, so this counts as short although "MZ" itself
    // agrees. Neither failure moved the cursor, so the next Expect still finds "MZ".
    EXPECT_EQ(FaultOf([&] { c.Expect("MZ!", 3, "signature"); }).Kind, rfShort);
    c.Expect("MZ", 2, "signature");
    EXPECT_TRUE(c.AtEnd());
}

TEST(ByteCursor, RejectReportsARefusedValueAtItsPlace) {
    const TBytes data = Hex("00 00 00 00 00 00");
    TByteCursor c(data, OwnFail);
    TByteCursor sub = c.SubAt(2, 4);
    sub.Skip(1);
    // The range starts at byte 2 and one byte was skipped, giving offset 3. RejectAt counts from
    // the start of the range, so 0 gives 2.
    TSeen here = FaultOf([&] { sub.Reject("count"); });
    EXPECT_EQ(here.Kind, rfInvalid);
    EXPECT_EQ(here.Offset, 3u);
    EXPECT_EQ(FaultOf([&] { sub.RejectAt(0, "magic"); }).Offset, 2u);
}

TEST(ByteCursor, CountsAreCheckedBeforeAnythingIsAllocated) {
    const TBytes data = Hex("FF FF FF 7F 41 00");
    TByteCursor c(data, RecordingFail);
    const uint32_t count = c.U32();
    EXPECT_THROW(c.Utf16(count, "name"), EOwn);
    // The count is 0x7FFFFFFF, so the byte size is 4294967294. It is worked out in 64 bits, as a
    // signed 32-bit product would overflow.
    EXPECT_EQ(lastFault.Wanted, uint64_t(count) * 2);
    EXPECT_EQ(lastFault.Left, 2u);
    // 2^62 records of 8 bytes are 2^65 bytes, which wraps to 0 in 64 bits; a check on the bare
    // product would let it through.
    EXPECT_THROW(c.RequireCount(uint64_t(1) << 62, 8, "records"), EOwn);
    EXPECT_THROW(c.Seek(7, "offset"), EOwn);
}

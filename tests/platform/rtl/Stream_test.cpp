/*
 * The tests cover streams in memory and on disk, the sharing rules between several openings of one
 * file, and the file helpers for atomic writes, read-only bits and path parts. An opening names
 * the access it wants and the access it denies to others, and it fails if either clashes with a
 * stream already open. The sharing tests therefore depend on lifetimes: a stream takes part in the
 * check until it is destroyed, which is why many of them sit in blocks of their own.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/TestSupport.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Stream.h"
#include "platform/rtl/UString.h"

using namespace rtl;

namespace {

UnicodeString TempFile(const char* name) {
    return Utf8ToUnicode(testsupport::ProgramDir().Path(name));
}

} // namespace

TEST(TMemoryStream, ReadWriteSeekAndBounds) {
    TMemoryStream m;
    m.WriteU32(0x01020304);
    m.WriteU16(0xABCD);
    EXPECT_EQ(m.Size(), 6);
    m.SetPosition(0);
    EXPECT_EQ(m.ReadU32(), 0x01020304u);
    EXPECT_EQ(m.ReadU16(), 0xABCD);
    // At the end of the data Read reports 0 bytes, while ReadBuffer throws because it must deliver
    // the full count.
    uint8_t b;
    EXPECT_EQ(m.Read(&b, 1), 0);
    EXPECT_THROW(m.ReadBuffer(&b, 1), EReadError);
    // Two bytes before the end is offset 4, where 0xABCD starts. Its low byte comes first, so CD
    // is read.
    m.Seek(-2, soEnd);
    EXPECT_EQ(m.ReadU8(), 0xCD);
}

TEST(TFileStream, ShareModesFollowTheFrameworkRules) {
    const UnicodeString name = TempFile("share.bin");
    {
        // The block closes the creating stream, so that the openings below meet only the reader.
        TFileStream create(name, fmCreate);
        create.WriteU32(7);
    }
    {
        // The streams opened in the checks below are temporaries that close at the end of their
        // statement, so each one is tested against this reader alone.
        TFileStream reader(name, fmOpenRead | fmShareDenyNone);
        // A second reader that lets others write may open; a writer may open too.
        EXPECT_NO_THROW(TFileStream(name, fmOpenRead | fmShareDenyNone));
        EXPECT_NO_THROW(TFileStream(name, fmOpenReadWrite | fmShareDenyNone));
        // An exclusive open conflicts with the reader.
        EXPECT_THROW(TFileStream(name, fmOpenReadWrite | fmShareExclusive), EFOpenError);
    }
    {
        // This stream denies writing, so a second writer fails, while a reader that denies nothing
        // gets in.
        TFileStream writer(name, fmOpenReadWrite | fmShareDenyWrite);
        EXPECT_THROW(TFileStream(name, fmOpenWrite | fmShareDenyNone), EFOpenError);
        EXPECT_NO_THROW(TFileStream(name, fmOpenRead | fmShareDenyNone));
        // Opening with fmCreate must not truncate a file it may not share.
        EXPECT_THROW(TFileStream(name, fmCreate), EFCreateError);
    }
    // The four bytes of the first WriteU32 are still there, so the refused fmCreate did not empty
    // the file.
    EXPECT_EQ(FileSizeOf(name), 4);
    EXPECT_THROW(TFileStream(TempFile("missing.bin"), fmOpenRead), EFOpenError);
}

TEST(FileUtils, AtomicWriteReplacesAndKeepsReadOnlyBits) {
    const UnicodeString name = TempFile("atomic.txt");
    WriteFileAtomic(name, "one", 3);
    // The second text is longer, and the size of 6 shows that it replaced the first and was not
    // added to it.
    WriteFileAtomic(name, "second", 6);
    EXPECT_EQ(ReadFileBytes(name).size(), 6u);
    EXPECT_FALSE(IsFileReadOnly(name));
    ASSERT_TRUE(SetFileReadOnly(name, true));
    EXPECT_TRUE(IsFileReadOnly(name));
    SetFileReadOnly(name, false);
    // A missing folder is not created; the write fails with the same exception as a file that
    // cannot be created.
    EXPECT_THROW(WriteFileAtomic(TempFile("no/such/dir/x"), "x", 1), EFCreateError);
}

// Both "/" and "\\" end a folder, even mixed in one path, and ExtractFilePath keeps the last one.
// The extension starts at the last dot of the name, so .ntv.lng gives .lng. In x.d/y the dot
// belongs to the folder, and .txt is appended.
TEST(FileUtils, PathsAcceptBothSeparators) {
    EXPECT_EQ(ExtractFileName(u"C:\\dir\\name.ntv.lng"), u"name.ntv.lng");
    EXPECT_EQ(ExtractFileExt(u"/a.b/name.ntv.lng"), u".lng");
    EXPECT_EQ(ExtractFilePath(u"dir/sub\\file"), u"dir/sub\\");
    EXPECT_EQ(ChangeFileExt(u"x/y.exe", u".DEU"), u"x/y.DEU");
    EXPECT_EQ(ChangeFileExt(u"x.d/y", u".txt"), u"x.d/y.txt");
}

TEST(TFileStream, AnOpenIsRefusedBothWaysAsTheFrameworkRefusesIt) {
    const UnicodeString name = TempFile("share-table.bin");
    WriteFileAtomic(name, TBytes{1, 2, 3});
    // held is the mode of the stream already open, wanted that of the newcomer, and opens tells
    // whether the newcomer gets in.
    struct TCase {
        uint16_t held, wanted;
        bool opens;
    };
    const TCase cases[] = {
        // The access wanted is one the holder denies.
        {fmOpenRead | fmShareDenyWrite, fmOpenReadWrite | fmShareDenyNone, false},
        {fmOpenWrite | fmShareDenyRead, fmOpenRead | fmShareDenyNone, false},
        // The access denied is one the holder has.
        {fmOpenReadWrite | fmShareDenyNone, fmOpenRead | fmShareDenyWrite, false},
        {fmOpenRead | fmShareDenyNone, fmOpenWrite | fmShareDenyRead, false},
        {fmOpenWrite | fmShareDenyNone, fmOpenRead | fmShareExclusive, false},
        // Neither way conflicts.
        {fmOpenRead | fmShareDenyWrite, fmOpenRead | fmShareDenyWrite, true},
        {fmOpenWrite | fmShareDenyRead, fmOpenWrite | fmShareDenyRead, true},
        {fmOpenRead | fmShareDenyNone, fmOpenWrite | fmShareDenyWrite, true},
    };
    // The check runs both ways. With a reader that denies nothing, a writer that denies reading is
    // refused although the holder would allow it, because the holder itself is reading.
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "held " << c.held << ", wanted " << c.wanted);
        // Destroyed at the end of each round, so a case meets only its own holder.
        TFileStream holder(name, c.held);
        bool opened = true;
        try {
            TFileStream second(name, c.wanted);
        } catch (const EFOpenError&) {
            opened = false;
        }
        EXPECT_EQ(opened, c.opens);
    }
}

TEST(TFileStream, AHolderThatGaveUpWritingLetsDenyWriteReadersIn) {
    const UnicodeString name = TempFile("share-release.bin");
    WriteFileAtomic(name, TBytes{1});
    TFileStream holder(name, fmOpenReadWrite | fmShareDenyWrite);
    // The holder would let a reader in, but this reader denies writing and the holder can write.
    EXPECT_THROW(TFileStream(name, fmOpenRead | fmShareDenyWrite), EFOpenError);
    // The holder does not count itself when it asks whether it may rewrite the file.
    EXPECT_TRUE(holder.OthersAllow(fmOpenReadWrite | fmShareDenyWrite));
    // From here on the holder can no longer write, yet it goes on denying that to others.
    holder.ReleaseWriteAccess();
    {
        TFileStream reader(name, fmOpenRead | fmShareDenyWrite);
        // The new reader denies writing, so the holder could not take its write access back now.
        EXPECT_FALSE(holder.OthersAllow(fmOpenReadWrite | fmShareDenyWrite));
    }
    // The reader is closed by now, so this refusal comes from the holder's own deny mode.
    EXPECT_THROW(TFileStream(name, fmOpenReadWrite | fmShareDenyNone), EFOpenError);
    // Writing after the release stores nothing and reports 0 bytes, without an exception.
    EXPECT_EQ(holder.Write("x", 1), 0);
}

// In each round both processes try to open the file for writing while denying that to others, then
// close it. Exactly one must succeed: a sum of 2 means both got in, and 0 means they shut each
// other out.
TEST(TFileStream, TwoProcessesOpeningDenyWriteAtOnceNeverBothGetIn) {
    const UnicodeString name = TempFile("share-race.bin");
    WriteFileAtomic(name, TBytes{1});
    std::unique_ptr<TFileStream> held;
    const testsupport::TRaceStep open = [&](int, int) {
        try {
            held = std::make_unique<TFileStream>(name, fmOpenReadWrite | fmShareDenyWrite);
            return 1;
        } catch (const EFOpenError&) {
            return 0;
        }
    };
    // The file must be free before the next round. For the process that was refused, held is empty
    // and reset() does nothing.
    const testsupport::TRaceStep close = [&](int, int) {
        held.reset();
        return 0;
    };
    const auto results = testsupport::RaceTwoProcesses(3000, {open, close});
    int notOne = 0;
    for (const auto& round : results)
        notOne += round[0][0] + round[0][1] != 1;
    EXPECT_EQ(notOne, 0);
}

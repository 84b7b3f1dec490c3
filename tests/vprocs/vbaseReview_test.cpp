// Table engine: old info texts across header writes, cursor flags after jumps, number and
// date-time texts, field sizes without a layout, memo lines, restructure names, and writes
// that meet damaged chains.
#include <gtest/gtest.h>

#include <functional>

#include "platform/rtl/Classes.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/UString.h"
#include "vbase_support.h"
#include "vprocs/vbase.h"

using namespace vprocs;
using namespace vbase_test;

namespace {

std::unique_ptr<TVTable> NewTable(const TScratch& dir, const char16_t* name,
                                  std::initializer_list<std::pair<const char*, TVDataType>> fields,
                                  int size = 0) {
    auto t = std::make_unique<TVTable>();
    t->SetDatabaseName(dir.Dir());
    t->SetTableName(name);
    for (const auto& [fieldName, type] : fields)
        t->Fields().NewField(fieldName, type, size);
    return t;
}

} // namespace

// A file of version 5 keeps its info text as ANSI; whatever first writes its header (which
// then says version 6) must leave the text readable.
TEST(VBaseReview, OldInfoTextSurvivesTheFirstHeaderWrite) {
    const struct {
        const char* name;
        std::function<void(TVTable&)> write;
    } writes[] = {
        {"post",
         [](TVTable& t) {
             t.Append();
             t.Post();
         }},
        {"title", [](TVTable& t) { t.SetTitle("t"); }},
        {"structure version", [](TVTable& t) { t.SetDBVersion(3); }},
        {"delete", [](TVTable& t) { t.Delete(); }},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.name);
        TScratch dir;
        auto t = NewTable(dir, u"old", {{"N", dtInteger}});
        t->CreateTable(1);
        t->Open();
        t->Append();
        t->Post();
        t->SetInfoText(u"x");
        t->MemoFile().SaveMemoAsString(t->Header().InfoBlock, "caf\xe9");
        t->Close();
        TBytes raw = ReadAll(dir.File("old.vdb"));
        PutU16(raw, 3, 5);
        WriteAll(dir.File("old.vdb"), raw);
        t->SetOldInfoLocale(0x0409);
        t->Open();
        w.write(*t);
        t->Close();
        t->Open();
        EXPECT_EQ(t->InfoText(), u"caf\u00e9");
        t->Close();
        const auto report = Checked(dir.File("old.vdb"));
        EXPECT_EQ(report["version"], 6);
        EXPECT_EQ(report["infoText"], "caf\u00e9");
    }
}

// Next sets EOF from the record it leaves, Prior sets BOF, whatever the flags said before a
// jump by bookmark.
TEST(VBaseReview, MovesSetTheCursorFlagsAfterAJump) {
    TScratch dir;
    auto t = NewTable(dir, u"nav", {{"N", dtInteger}});
    t->CreateTable(1);
    t->Open();
    for (int i = 0; i < 3; ++i) {
        t->Append();
        t->Post();
    }
    const struct {
        const char* name;
        std::function<void(TVTable&)> before, move;
        int slot;
        bool bof, eof;
    } cases[] = {
        {"next after EOF and a jump",
         [](TVTable& x) {
             x.Last();
             x.Next();
             x.SetBookmark(1);
         },
         [](TVTable& x) { x.Next(); }, 2, false, false},
        {"prior after BOF and a jump",
         [](TVTable& x) {
             x.First();
             x.Prior();
             x.SetBookmark(3);
         },
         [](TVTable& x) { x.Prior(); }, 2, false, false},
        {"next at the end", [](TVTable& x) { x.SetBookmark(2); }, [](TVTable& x) { x.MoveBy(2); },
         3, false, true},
        {"prior at the start", [](TVTable& x) { x.SetBookmark(2); },
         [](TVTable& x) { x.MoveBy(-2); }, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.before(*t);
        c.move(*t);
        EXPECT_EQ(t->Bookmark(), c.slot);
        EXPECT_EQ(t->IsBOF(), c.bof);
        EXPECT_EQ(t->IsEOF(), c.eof);
    }
}

// A number text beyond 32 bits is a conversion error rather than its low bits in the record;
// narrower fields keep their low bits of a 32-bit number.
TEST(VBaseReview, NumberTextsBeyondThirtyTwoBitsRaise) {
    TScratch dir;
    auto t = NewTable(dir, u"num", {{"I", dtInteger}, {"W", dtWord}, {"B", dtBoolean}});
    t->CreateTable(1);
    t->Open();
    t->Append();
    const struct {
        const char* field;
        TVariant value;
        bool raises;
        int64_t stored;
    } cases[] = {
        {"I", TVariant("4294967297"), true, 0},
        {"I", TVariant(u" -2147483648 "), false, INT32_MIN},
        {"I", TVariant("2147483648"), true, 0},
        {"W", TVariant("65537"), false, 1},
        {"W", TVariant(u"4294967296"), true, 0},
        {"B", TVariant("257"), false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + VariantToAnsi(c.value, 0));
        TVField* f = t->FieldByName(c.field);
        f->SetAsInteger(0);
        bool raised = false;
        try {
            if (c.value.IsAnsi())
                f->SetAsString(c.value.Ansi());
            else
                f->SetAsVariant(c.value);
        } catch (const rtl::EConvertError&) {
            raised = true;
        }
        EXPECT_EQ(raised, c.raises);
        EXPECT_EQ(f->AsInteger(), c.stored);
    }
    t->Cancel();
}

// A declared size that the descriptor cannot hold is refused before anything is written.
TEST(VBaseReview, FieldSizesWithoutALayoutAreRefused) {
    for (int size : {-5, -1, 0x10000}) {
        SCOPED_TRACE(size);
        TScratch dir;
        auto t = NewTable(dir, u"size", {{"S", dtString}}, size);
        t->Fields().NewField("T", dtString, 20);
        EXPECT_EQ(ExpectVBaseError([&] { t->CreateTable(1); }),
                  "Record size exceeds the file format's limit");
        EXPECT_FALSE(rtl::FileExists(t->FileName()));
        EXPECT_FALSE(rtl::FileExists(t->MemoFileName()));
    }
}

// Lines given to a memo-like field come back as they went in, in the field's own text form.
TEST(VBaseReview, LinesRoundTripThroughMemoFields) {
    TScratch dir;
    auto t = NewTable(dir, u"lines", {{"M", dtMemo}, {"WM", dtWideMemo}, {"BL", dtBlob}});
    t->Fields()[0]->SetLocale(0x0419);
    t->CreateTable(1);
    t->Open();
    rtl::TStringList lines;
    lines.Add(u"\u043f\u0435\u0440\u0432\u0430\u044f");
    lines.Add(u"second");
    for (const char* field : {"M", "WM", "BL"}) {
        SCOPED_TRACE(field);
        t->Append();
        t->FieldByName(field)->LoadFromStrings(lines);
        t->Post();
        rtl::TStringList back;
        t->FieldByName(field)->SaveToStrings(back);
        EXPECT_EQ(back.Text(), lines.Text());
    }
    t->Close();
    // The ANSI memo holds code page 1251 bytes with their terminating NUL.
    const auto report = Checked(dir.File("lines.vdb"));
    EXPECT_EQ(report["records"][0]["values"]["M"],
              "\u00ef\u00e5\u00f0\u00e2\u00e0\u00ff\r\nsecond\r\n"); // the bytes read as Latin-1
}

// Date-time texts: the whole part counts days from 1899-12-30 (negative before it), the
// fraction's absolute value is the time of day; text and number convert both ways.
TEST(VBaseReview, DateTimeTextsConvertBothWays) {
    const struct {
        double value;
        const char16_t* text;
    } cases[] = {
        {0.0, u"1899-12-30"},          {0.25, u"06:00:00"},
        {1.5, u"1899-12-31 12:00:00"}, {-1.25, u"1899-12-29 06:00:00"},
        {-2.0, u"1899-12-28"},         {45351.75, u"2024-02-29 18:00:00"},
        {-693593.0, u"0001-01-01"},    {-657434.0, u"0100-01-01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(DateTimeToStr(c.value), c.text);
        EXPECT_DOUBLE_EQ(StrToDateTime(c.text), c.value);
    }
    // A time that rounds up to midnight belongs to the next day away from the epoch.
    EXPECT_EQ(DateTimeToStr(-1.9999999), u"1899-12-28");
    EXPECT_EQ(DateTimeToStr(1.9999999), u"1900-01-01");
}

// A table whose files share the names of the restructure's temporary table is refused rather
// than overwritten by it.
TEST(VBaseReview, RestructureKeepsATableNamedLikeItsTemporaryTable) {
    for (const char16_t* name : {u"__Temp", u"__Temp.lr"}) {
        SCOPED_TRACE(rtl::UnicodeToUtf8(name));
        TScratch dir;
        auto t = NewTable(dir, name, {{"M", dtMemo}});
        t->CreateTable(1);
        t->Open();
        t->Append();
        t->FieldByName("M")->SetAsString("kept");
        t->Post();
        TVFieldList schema;
        schema.NewField("M", dtMemo, 0);
        schema.NewField("N", dtInteger, 0);
        EXPECT_EQ(ExpectVBaseError([&] { t->Restructure(schema, 1); }),
                  "Can't rename table \"" + rtl::UnicodeToUtf8(name) + "\"");
        EXPECT_TRUE(t->Active());
        t->Close();
        const auto report = Checked(rtl::UnicodeToUtf8(t->FileName()));
        ASSERT_EQ(report["records"].size(), 1u);
        EXPECT_EQ(report["records"][0]["values"]["M"], "kept");
    }
}

// A memo chain whose link was damaged to run into another record's value: writing or
// deleting the damaged value leaves the other value as it was.
TEST(VBaseReview, ADamagedChainNeverHandsOverAnotherValuesBlocks) {
    const struct {
        const char* name;
        std::function<void(TVTable&)> act;
    } acts[] = {
        {"rewrite longer",
         [](TVTable& t) {
             t.SetBookmark(1);
             t.Edit();
             t.FieldByName("M")->SetAsString(AnsiString(100, 'n'));
             t.Post();
         }},
        {"rewrite shorter",
         [](TVTable& t) {
             t.SetBookmark(1);
             t.Edit();
             t.FieldByName("M")->SetAsString("n");
             t.Post();
         }},
        {"delete",
         [](TVTable& t) {
             t.SetBookmark(1);
             t.Delete();
         }},
    };
    const AnsiString other(50, 'b');
    for (const auto& a : acts) {
        SCOPED_TRACE(a.name);
        TScratch dir;
        auto t = NewTable(dir, u"cross", {{"M", dtMemo}});
        t->SetMemoBlockSize(40);
        t->CreateTable(1);
        t->Open();
        for (const AnsiString& text : {AnsiString(50, 'a'), other}) {
            t->Append();
            t->FieldByName("M")->SetAsString(text);
            t->Post();
        }
        t->Close();
        // Blocks 1-2 hold the first value, 3-4 the second; block 1 now leads into block 3.
        TBytes memo = ReadAll(dir.File("cross.mem"));
        PutI32(memo, 61 + 10, 3);
        WriteAll(dir.File("cross.mem"), memo);
        t->Open();
        try {
            a.act(*t);
        } catch (const EVBaseError&) {
            t->Cancel();
        }
        // New values take blocks from the free chain: none of them may be the other value's.
        for (int i = 0; i < 3; ++i) {
            t->Append();
            t->FieldByName("M")->SetAsString(AnsiString(60, char('x' + i)));
            t->Post();
        }
        t->SetBookmark(2);
        EXPECT_EQ(t->FieldByName("M")->AsString(), other);
    }
}

// A header whose free-chain end names a live record: deleting another record keeps the
// record chain whole.
TEST(VBaseReview, DeleteNeverLinksALiveRecordIntoTheFreeChain) {
    TScratch dir;
    auto t = NewTable(dir, u"free", {{"N", dtInteger}});
    t->CreateTable(1);
    t->Open();
    for (int n = 1; n <= 4; ++n) {
        t->Append();
        t->FieldByName("N")->SetAsInteger(n);
        t->Post();
    }
    t->SetBookmark(4);
    t->Delete();
    t->Close();
    TBytes raw = ReadAll(dir.File("free.vdb"));
    PutI32(raw, 98, 1); // LastEmpty: record 1
    WriteAll(dir.File("free.vdb"), raw);
    t->Open();
    t->SetBookmark(2);
    t->Delete();
    std::vector<int64_t> values;
    for (t->First(); !t->IsEOF(); t->Next())
        values.push_back(t->FieldByName("N")->AsInteger());
    EXPECT_EQ(values, (std::vector<int64_t>{1, 3}));
    t->Append();
    t->FieldByName("N")->SetAsInteger(5);
    t->Post();
    EXPECT_EQ(t->Bookmark(), 2); // the slot freed last starts the free chain
    t->Close();
    // Slot 4 is left out of both chains until a repair; nothing else is amiss.
    const TCheck check = RunChecker(dir.File("free.vdb"));
    EXPECT_EQ(check.errors, "vbase_check: slot 4 belongs to no chain\n");
    EXPECT_EQ(RecordSlots(check.report), (std::vector<int>{1, 3, 2}));
}

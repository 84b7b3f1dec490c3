// Memory index: key order, candidates, failures of the build, and lookups while the build
// thread reads the table that the owner changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "platform/rtl/Classes.h"
#include "platform/rtl/NumText.h"
#include "platform/rtl/UString.h"
#include "vbase_support.h"
#include "vprocs/vbase.h"

using namespace vprocs;
using namespace vbase_test;
using rtl::U;

namespace {

// Returns an open, empty table with index use still off. Tests add rows first and then call
// SetUseMemoryIndex(true), so the build meets existing records. Rows appended to this new table
// take slots 1, 2, 3 and so on, which is why the tests can name slots by number.
std::unique_ptr<TVTable> MakeIndexed(const TScratch& dir, TVDataType keyType, int keySize = 40) {
    auto t = std::make_unique<TVTable>();
    t->SetDatabaseName(dir.Dir());
    t->SetTableName(u"idx");
    t->Fields().NewField("ID", dtAutoInc, 0);
    t->Fields().NewField("Key", keyType, keySize)->SetMemoryIndex(true);
    t->Fields().NewField("Text", dtWideMemo, 0)->SetMemoryIndex(true);
    t->CreateTable(1);
    t->Open();
    return t;
}

// ID is left unset because it is an auto-increment field. Key goes in as an AnsiString even when
// the column is dtWideString.
void AddRow(TVTable& t, const AnsiString& key, const UnicodeString& text) {
    t.Append();
    t.FieldByName("Key")->SetAsString(key);
    t.FieldByName("Text")->SetAsWideString(text);
    t.Post();
}

// Waits for the build; the owner polls as the editor does.
void WaitBuilt(TVTable& t) {
    // The ASSERT below leaves only this helper, not the calling test. A build that failed also
    // counts as built, so callers must still check MemIndexActive() afterwards.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!t.IsMemoryIndexBuilt()) {
        ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "index build did not end";
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// Runs the engine's own lookup and keeps the order it returns. The list carries each slot number
// as an integer in the object pointer, so those pointers must not be dereferenced.
std::vector<int> Locations(TVTable& t, const char* field, const TVariant& value,
                           TVLocateOptions options = {}) {
    rtl::TStringList list;
    t.GetValueLocations(field, value, options, list);
    std::vector<int> slots;
    for (int i = 0; i < list.Count(); ++i)
        slots.push_back(int(reinterpret_cast<intptr_t>(list.Objects(i))));
    return slots;
}

// The reference: a walk over the record chain with the plain value comparison.
std::vector<int> Scan(TVTable& t, const char* field, const TVariant& value) {
    std::vector<int> slots;
    // The walk moves the cursor, so the position is put back at the end and a comparison does not
    // disturb the test's current record. The value comparison uses empty options, so the result is
    // a reference only for lookups without options.
    const int saved = t.Bookmark();
    TVField* f = t.FieldByName(field);
    if (t.RecordCount() > 0)
        for (t.First(); !t.IsEOF(); t.Next())
            if (CompareValues(f->DataType(), f->Locale(), f->AsVariant(), {}, 0, value) == 0)
                slots.push_back(t.Bookmark());
    t.SetBookmark(saved);
    return slots;
}

// Index order and chain order differ, so both sides are sorted before they are compared.
// Duplicates stay in, and a slot listed twice still fails the test.
std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

} // namespace

// The prefix has exactly 20 characters, so the keys of slots 1 and 2 differ only at the 21st. The
// index offers both as candidates for either key, and LocateByValue must settle on the one whose
// full value matches.
TEST(VBaseIndex, CandidatesShareTheirFirstTwentyCharacters) {
    TScratch dir;
    auto t = MakeIndexed(dir, dtString);
    const AnsiString prefix = "abcdefghijklmnopqrst";
    AddRow(*t, prefix + "X", u"x");
    AddRow(*t, prefix + "Y", u"y");
    AddRow(*t, "other", u"z");
    t->SetUseMemoryIndex(true);
    WaitBuilt(*t);
    ASSERT_TRUE(t->MemIndexActive());
    TVIndexSearchParams sp;
    std::set<int> candidates;
    // FindFirst fills sp and FindNext continues from it, so both calls need the same object. Slot
    // 0 ends the search.
    for (int s = t->MemoryIndex()->FindFirst("Key", TVariant(prefix + "Y"), {}, sp); s != 0;
         s = t->MemoryIndex()->FindNext(sp))
        candidates.insert(s);
    EXPECT_EQ(candidates, (std::set<int>{1, 2}));
    ASSERT_TRUE(t->LocateByValue("Key", TVariant(prefix + "Y"), {}));
    EXPECT_EQ(t->Bookmark(), 2);
    // The key ending in Z has the same candidates 1 and 2 but equals neither. The lookup must fail
    // and leave the cursor on slot 3, where it was put beforehand.
    t->SetBookmark(3);
    EXPECT_FALSE(t->LocateByValue("Key", TVariant(prefix + "Z"), {}));
    EXPECT_EQ(t->Bookmark(), 3);
    EXPECT_EQ(ExpectVBaseError([&] { t->LocateByValue("Nope", TVariant(1), {}); }),
              "Can not find field \"Nope\"");
}

// Ordered with the ampersand rule, the index finds what a scan with the rule finds: the rule
// prepares the record's value, never the value searched for.
TEST(VBaseIndex, TheAmpersandRuleAppliesToTheRecordsValue) {
    TScratch dir;
    auto t = MakeIndexed(dir, dtString);
    // The option is set before the index is turned on, so that the build already orders the keys
    // by it.
    t->SetDefaultLocateOptions({vloIgnoreAmpersand});
    for (const char* key : {"&File", "A&&B", "Save&", "&Edit", "Zoo", "&&x"})
        AddRow(*t, key, u"t");
    t->SetUseMemoryIndex(true);
    WaitBuilt(*t);
    ASSERT_TRUE(t->MemIndexActive());
    const TVLocateOptions amp{vloIgnoreAmpersand};
    const struct {
        const char* searched;
        std::vector<int> slots;
    } cases[] = {
        {"File", {1}}, {"A&B", {2}}, {"Save&", {3}}, {"Save", {}},
        {"Edit", {4}}, {"&x", {6}},  {"&File", {}},
    };
    // For a record, "&File" counts as "File" and "A&&B" as "A&B", while the trailing ampersand of
    // "Save&" stays, so "Save" finds nothing. Searching for "&File" also finds nothing, because
    // the searched text is taken as written and slot 1 counts as "File".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.searched);
        EXPECT_EQ(Locations(*t, "Key", TVariant(c.searched), amp), c.slots);
        EXPECT_EQ(t->LocateByValue("Key", TVariant(c.searched), amp), !c.slots.empty());
    }
}

TEST(VBaseIndex, EqualKeysAreListedMostRecentFirstAndKeysMove) {
    TScratch dir;
    auto t = MakeIndexed(dir, dtWideString, 30);
    for (int i = 0; i < 3; ++i)
        AddRow(*t, "same", u"t");
    t->SetUseMemoryIndex(true);
    WaitBuilt(*t);
    EXPECT_EQ(Locations(*t, "Key", TVariant(u"same")), (std::vector<int>{3, 2, 1}));
    // Keys that move through the list on edits keep every lookup right.
    const char* keys[] = {"a", "c", "e", "g", "i", "k"};
    // These rows take slots 4 to 9, after the three rows with the key "same".
    for (const char* k : keys)
        AddRow(*t, k, u"t");
    t->SetBookmark(4); // key "a", first in the list
    t->Edit();
    t->FieldByName("Key")->SetAsString("f");
    t->Post();
    t->SetBookmark(9); // key "k", last in the list
    t->Edit();
    t->FieldByName("Key")->SetAsString("b");
    t->Post();
    // Slot 4 now holds "f" and slot 9 holds "b". The old keys "a" and "k" are looked up as well,
    // and must give an empty list on both sides.
    for (const char* k : {"a", "b", "c", "e", "f", "g", "i", "k", "same"})
        EXPECT_EQ(Sorted(Locations(*t, "Key", TVariant(U(k)))),
                  Sorted(Scan(*t, "Key", TVariant(U(k)))))
            << k;
    // Slot 5 holds "c", the only row with that key. Nine rows less this one leave the 8 entries
    // checked below.
    t->SetBookmark(5);
    t->Delete();
    EXPECT_TRUE(Locations(*t, "Key", TVariant(u"c")).empty());
    EXPECT_EQ(t->MemoryIndex()->Fields().FindByName("Key")->Count(), 8);
}

TEST(VBaseIndex, AFailedBuildLeavesTheIndexInactiveWithItsError) {
    TScratch dir;
    TVTable t;
    t.SetDatabaseName(dir.Dir());
    t.SetTableName(u"float");
    t.Fields().NewField("F", dtFloat, 0)->SetMemoryIndex(true);
    t.CreateTable(1);
    t.SetUseMemoryIndex(true);
    t.Open();
    t.Append();
    t.FieldByName("F")->SetAsString("1.5");
    t.Post();
    // No wait is needed here: the build has already ended, with an error. Built means that no
    // build is pending, not that the index can be used; MemIndexActive() tells that. The lookup of
    // 1.5 below still succeeds without an index.
    EXPECT_TRUE(t.IsMemoryIndexBuilt());
    EXPECT_FALSE(t.MemIndexActive());
    EXPECT_EQ(t.MemoryIndexError(), u"Type 6 is not allowed for index field");
    EXPECT_TRUE(t.LocateByValue("F", TVariant(1.5), {}));

    // A build whose reader meets a damaged value ends the same way.
    auto m = MakeIndexed(dir, dtString);
    AddRow(*m, "k", u"a wide memo");
    // The table is closed while its file is patched. Index use is then turned on before Open, so
    // that opening starts the build and its reader meets the damaged value.
    m->Close();
    TBytes memo = ReadAll(dir.File("idx.mem"));
    PutI32(memo, 61 + 6, 1 << 28); // the value claims more bytes than the file holds
    WriteAll(dir.File("idx.mem"), memo);
    m->SetUseMemoryIndex(true);
    m->Open();
    WaitBuilt(*m);
    EXPECT_FALSE(m->MemIndexActive());
    // After a failed build there is no index object, but the error text remains available from the
    // table.
    EXPECT_EQ(m->MemoryIndex(), nullptr);
    EXPECT_NE(m->MemoryIndexError().find(u"broken"), UnicodeString::npos);

    // A record chain that loops back ends the build and the scans instead of spinning.
    m->Close();
    // Index use is off while the table is emptied and refilled, so no build runs until the chain
    // has been damaged.
    m->SetUseMemoryIndex(false);
    m->EmptyTable();
    m->Open();
    for (const char* k : {"a", "b", "c"})
        AddRow(*m, k, u"");
    m->Close();
    TBytes table = ReadAll(dir.File("idx.vdb"));
    // The start is 462 and the record size 66, so the write lands at 462 + 3 * 66 + 14 = 674, the
    // next link of slot 3. Pointing it at slot 1 makes the chain run a, b, c, a without an end.
    const size_t start = 135 + 3 * 109, recSize = 18 + 4 + 40 + 4;
    PutI32(table, start + 3 * recSize + 14, 1);
    WriteAll(dir.File("idx.vdb"), table);
    m->SetUseMemoryIndex(true);
    m->Open();
    WaitBuilt(*m);
    EXPECT_FALSE(m->MemIndexActive());
    EXPECT_EQ(m->MemoryIndexError(), u"Record chain of table \"idx\" is broken");
    // No record has the key "zz", so the scan cannot stop early at a match and has to follow the
    // chain until the loop shows.
    EXPECT_EQ(ExpectVBaseError([&] { m->LocateByValue("Key", TVariant("zz"), {}); }),
              "Record chain of table \"idx\" is broken");
}

TEST(VBaseIndex, ClosingDuringTheBuildEndsIt) {
    TScratch dir;
    auto t = MakeIndexed(dir, dtString);
    // The rows are many so that the build is still running when the checks after Open are made;
    // with few rows it could finish first and the index would be active.
    for (int i = 0; i < 3000; ++i)
        AddRow(*t, "k" + std::to_string(i % 97), u"w");
    t->Close();
    t->SetUseMemoryIndex(true);
    for (int round = 0; round < 3; ++round) {
        t->Open();
        EXPECT_FALSE(t->MemIndexActive());
        t->Close();
        EXPECT_FALSE(t->MemIndexActive());
        EXPECT_EQ(t->MemoryIndex(), nullptr);
    }
    // Turning index use off on the open table must end a running build just as Close does, leaving
    // no index and nothing to wait for.
    t->Open();
    t->SetUseMemoryIndex(false);
    EXPECT_TRUE(t->IsMemoryIndexBuilt());
    EXPECT_EQ(t->MemoryIndex(), nullptr);
}

// Runs under ThreadSanitizer too (tools/tsan.sh).
TEST(VBaseIndexConcurrency, LookupsMatchScansWhileRecordsChangeDuringTheBuild) {
    TScratch dir;
    auto t = MakeIndexed(dir, dtString);
    // The seed is fixed, but the number of changes made during the build depends on timing, so the
    // final rows vary between runs. Expected results therefore come from scans, not from literal
    // slots.
    std::mt19937 rng(12345);
    auto keyOf = [](int n) { return "key" + std::to_string(n); };
    constexpr int kRecords = 20000, kValues = 400;
    for (int i = 0; i < kRecords; ++i)
        AddRow(*t, keyOf(int(rng() % kValues)), u"w" + rtl::IntToStr(i % 50));
    t->Close();
    t->SetUseMemoryIndex(true);
    t->Open();
    int changesDuringBuild = 0;
    // One random change by the owner: action 0 adds a row, 1 edits one, 2 and 3 delete one. Below
    // 100 records it adds a row whatever the action, so that deletions cannot use up the table.
    // Keys are drawn from 450 values, 50 more than the first fill uses, so some keys exist only
    // through changes.
    auto change = [&]() {
        const int action = int(rng() % 4);
        if (action == 0 || t->RecordCount() < 100) {
            AddRow(*t, keyOf(int(rng() % (kValues + 50))), u"new");
            return;
        }
        // Action 3 aims just behind the reader, which stands on the slot after those indexed.
        int slot = 1 + int(rng() % uint32_t(t->TotalRecCount()));
        // With 500 slots indexed the reader is on 501, and the deletion hits 502, the slot it
        // comes to next. The minimum keeps the number inside the table near its end.
        if (action == 3)
            slot = std::min(t->TotalRecCount(), t->IndexBuildPosition() + 2);
        t->SetBookmark(slot);
        // The slot may belong to a deleted record. Such a call changes nothing, though the loop
        // below still counts it.
        if (!t->CurrentIsLive())
            return;
        if (action == 1) {
            t->Edit();
            t->FieldByName("Key")->SetAsString(keyOf(int(rng() % (kValues + 50))));
            t->FieldByName("Text")->SetAsWideString(u"edited");
            t->Post();
        } else {
            t->Delete();
        }
    };
    while (!t->IsMemoryIndexBuilt()) {
        change();
        ++changesDuringBuild;
    }
    // If the build had ended before the first change, the test would have shown nothing about
    // concurrent access.
    EXPECT_GT(changesDuringBuild, 0);
    RecordProperty("changesDuringBuild", changesDuringBuild);
    ASSERT_TRUE(t->MemIndexActive()) << rtl::UnicodeToUtf8(t->MemoryIndexError());
    // These further changes go to the finished index, so the checks below cover updates made both
    // during and after the build.
    for (int i = 0; i < 300; ++i)
        change();
    // Steps of 7 sample 65 keys from 0 to 448, including some above 399 that only the changes can
    // have written.
    for (int v = 0; v < kValues + 50; v += 7) {
        const TVariant key(keyOf(v));
        EXPECT_EQ(Sorted(Locations(*t, "Key", key)), Sorted(Scan(*t, "Key", key))) << keyOf(v);
    }
    for (const UnicodeString& text :
         {UnicodeString(u"new"), UnicodeString(u"edited"), UnicodeString(u"w7")})
        EXPECT_EQ(Sorted(Locations(*t, "Text", TVariant(text))),
                  Sorted(Scan(*t, "Text", TVariant(text))));
    // Every slot is listed once per column, and only live ones.
    const TVMemoryIndexField* column = t->MemoryIndex()->Fields().FindByName("Key");
    // Equal counts rule out entries left behind by deleted records, as well as rows that the
    // reader and the owner both added or both missed.
    EXPECT_EQ(column->Count(), t->RecordCount());
    // The checker reads the file from disk, so the table is closed first.
    t->Close();
    EXPECT_EQ(RunChecker(dir.File("idx.vdb")).exitCode, 0);
}

// Keys that only the collator orders (case, accents, long shared beginnings, keys past the key
// size, the empty key) are found as a scan finds them, with and without case, after the build
// and after edits that move them through the list.
TEST(VBaseIndex, CollatedKeysAreFoundAsAScanFindsThem) {
    // The keys ending in X and Y differ at character 20, the last one that fits the field size of
    // 20. Those ending in UVW and XYZ differ only from character 21 on, past that size. No slots
    // are written down as expected; the scan decides what matches.
    const std::vector<UnicodeString> keys = {u"apple",
                                             u"Apple",
                                             u"APPLE",
                                             u"resume",
                                             u"r\u00e9sum\u00e9",
                                             u"R\u00e9sum\u00e9",
                                             u"abcdefghijklmnopqrsX",
                                             u"abcdefghijklmnopqrsY",
                                             u"abcdefghijklmnopqrstUVW",
                                             u"abcdefghijklmnopqrstXYZ",
                                             u"",
                                             u"co-op",
                                             u"coop",
                                             u"10",
                                             u"9",
                                             u"zebra"};
    for (const bool ignoreCase : {false, true}) {
        SCOPED_TRACE(ignoreCase ? "without case" : "with case");
        TScratch dir;
        auto t = MakeIndexed(dir, dtWideString, 20);
        const TVLocateOptions options =
            ignoreCase ? TVLocateOptions{vloCaseInsensitive} : TVLocateOptions{};
        // The same options order the index, go into each lookup and drive the scan's comparison.
        // If one of them differed, the two results could not be compared.
        t->SetDefaultLocateOptions(options);
        for (const UnicodeString& k : keys) {
            t->Append();
            t->FieldByName("Key")->SetAsWideString(k);
            t->Post();
        }
        t->SetUseMemoryIndex(true);
        WaitBuilt(*t);
        ASSERT_TRUE(t->MemIndexActive());
        // Scan() compares with empty options and would miss the matches that ignore case, so the
        // walk is repeated here with the options of this round.
        auto expectAsScan = [&](const char* when) {
            SCOPED_TRACE(when);
            TVField* f = t->FieldByName("Key");
            for (const UnicodeString& k : keys) {
                std::vector<int> scanned;
                const int saved = t->Bookmark();
                for (t->First(); !t->IsEOF(); t->Next())
                    if (CompareValues(f->DataType(), f->Locale(), f->AsVariant(), options, 0,
                                      TVariant(k)) == 0)
                        scanned.push_back(t->Bookmark());
                t->SetBookmark(saved);
                EXPECT_EQ(Sorted(Locations(*t, "Key", TVariant(k), options)), Sorted(scanned))
                    << rtl::UnicodeToUtf8(k);
            }
        };
        expectAsScan("after the build");
        // The edit moves slot 1 away from the "apple" keys to the "resume" keys. Without case it
        // must now be found under "resume", and with case it must not.
        t->SetBookmark(1); // "apple" becomes "Resume"
        t->Edit();
        t->FieldByName("Key")->SetAsWideString(u"Resume");
        t->Post();
        t->SetBookmark(16); // "zebra"
        t->Delete();
        // This key is already in slot 7, so its lookup must now return two slots.
        t->Append();
        t->FieldByName("Key")->SetAsWideString(u"abcdefghijklmnopqrsX");
        t->Post();
        expectAsScan("after edits");
    }
}

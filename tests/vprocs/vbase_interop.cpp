// The table engine under killed processes and racing openers: a child edits a table in a loop
// and is killed at random moments; after each kill the table opens in the state before or
// after the operation that was running, checked against a model and by the independent
// checker, with no journal or scratch file left. Two processes that open one table at the same
// moment never both get it for writing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "common/TestSupport.h"
#include "platform/rtl/UString.h"
#include "vbase_support.h"
#include "vprocs/vbase.h"

using namespace vprocs;
using namespace vbase_test;

namespace {

// What the table holds after a number of operations, as a plain model.
struct TModel {
    std::string name = "k1.lr";
    bool extra = false; // the schema with the field "Extra"
    std::vector<std::pair<int, UnicodeString>> rows;
    bool operator==(const TModel& o) const { return name == o.name && rows == o.rows; }
};

std::string MemoOf(const std::string& name) {
    return name.substr(0, name.rfind('.')) + ".mem";
}

enum TOpKind { okAppend, okEdit, okDelete, okRestructure, okRename, okEmpty };

struct TOp {
    TOpKind kind;
    int index = 0; // record position in walk order
    int id = 0;
    UnicodeString text;
};

// The next operation, drawn from the generator and the model alone, so that the child that
// runs it and the parent that replays it agree.
TOp NextOp(std::mt19937& rng, const TModel& m, int serial) {
    const unsigned roll = rng() % 100;
    TOp op;
    op.kind = roll < 45   ? okAppend
              : roll < 70 ? okEdit
              : roll < 90 ? okDelete
              : roll < 94 ? okRestructure
              : roll < 98 ? okRename
                          : okEmpty;
    if ((op.kind == okEdit || op.kind == okDelete) && m.rows.empty())
        op.kind = okAppend;
    op.index = m.rows.empty() ? 0 : int(rng() % m.rows.size());
    op.id = serial;
    const size_t len = rng() % 150;
    for (size_t i = 0; i < len; ++i)
        op.text.push_back(char16_t(u'a' + rng() % 26 + (i % 7 == 0 ? 0x3F0 : 0)));
    return op;
}

void ApplyToModel(const TOp& op, TModel& m) {
    switch (op.kind) {
    case okAppend:
        m.rows.emplace_back(op.id, op.text);
        break;
    case okEdit:
        m.rows[size_t(op.index)].second = op.text;
        break;
    case okDelete:
        m.rows.erase(m.rows.begin() + op.index);
        break;
    case okRestructure:
        m.extra = !m.extra;
        break;
    case okRename:
        m.name = m.name == "k1.lr" ? "k2.lr" : "k1.lr";
        break;
    case okEmpty:
        m.rows.clear();
        break;
    }
}

void FillSchema(TVFieldList& schema, bool extra) {
    schema.NewField("ID", dtInteger, 0);
    schema.NewField("Text", dtWideMemo, 0);
    if (extra)
        schema.NewField("Extra", dtInteger, 0);
}

void ApplyToTable(const TOp& op, const TModel& before, TVTable& t) {
    auto moveTo = [&](int index) {
        t.First();
        t.MoveBy(index);
    };
    switch (op.kind) {
    case okAppend:
        t.Append();
        t.FieldByName("ID")->SetAsInteger(op.id);
        t.FieldByName("Text")->SetAsWideString(op.text);
        t.Post();
        break;
    case okEdit:
        moveTo(op.index);
        t.Edit();
        t.FieldByName("Text")->SetAsWideString(op.text);
        t.Post();
        break;
    case okDelete:
        moveTo(op.index);
        t.Delete();
        break;
    case okRestructure: {
        TVFieldList schema;
        FillSchema(schema, !before.extra);
        t.Restructure(schema, 1);
        break;
    }
    case okRename:
        t.RenameTable(rtl::Utf8ToUnicode(before.name == "k1.lr" ? "k2.lr" : "k1.lr"));
        break;
    case okEmpty:
        t.EmptyTable();
        break;
    }
}

// The child: runs operations until it is killed, counting the completed ones in the log.
[[noreturn]] void EditForEver(const TScratch& dir, TModel model, unsigned seed, int* done) {
    try {
        TVTable t;
        t.SetDatabaseName(dir.Dir());
        t.SetTableName(rtl::Utf8ToUnicode(model.name));
        t.SetMemoBlockSize(40);
        t.Open();
        std::mt19937 rng(seed);
        for (int k = 0;; ++k) {
            const TOp op = NextOp(rng, model, int(seed) * 10000 + k);
            ApplyToTable(op, model, t);
            ApplyToModel(op, model);
            __atomic_store_n(done, k + 1, __ATOMIC_SEQ_CST);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "child failed: %s\n", e.what());
        ::_exit(3);
    }
}

// The table as it opens now, as a model; empty name when it does not open under Name.
bool ReadTable(const TScratch& dir, const std::string& name, TModel& out, std::string& error) {
    try {
        TVTable t;
        t.SetDatabaseName(dir.Dir());
        t.SetTableName(rtl::Utf8ToUnicode(name));
        t.Open();
        out.name = name;
        out.extra = t.Fields().FindByName("Extra") != nullptr;
        out.rows.clear();
        for (t.First(); !t.IsEOF(); t.Next())
            out.rows.emplace_back(int(t.FieldByName("ID")->AsInteger()),
                                  t.FieldByName("Text")->AsWideString());
        EXPECT_EQ(t.RecordCount(), int(out.rows.size()));
        return true;
    } catch (const EVBaseError& e) {
        error = e.what();
        return false;
    }
}

std::set<std::string> FilesIn(const TScratch& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.insert(e.path().filename().string());
    return names;
}

} // namespace

TEST(VBaseInterop, AKilledWriterLeavesTheTableBeforeOrAfterItsOperation) {
    if (!testsupport::HasTool("python3"))
        GTEST_SKIP() << "python3 is not installed";
    TScratch dir;
    TModel model;
    {
        TVTable t;
        t.SetDatabaseName(dir.Dir());
        t.SetTableName(u"k1.lr");
        t.SetMemoBlockSize(40);
        FillSchema(t.Fields(), false);
        t.CreateTable(1);
    }
    int* done = static_cast<int*>(
        ::mmap(nullptr, sizeof(int), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(done, MAP_FAILED);
    std::mt19937 timing(2024);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(50);
    int kills = 0, mid = 0;
    for (unsigned round = 1; round <= 300 && std::chrono::steady_clock::now() < deadline; ++round) {
        SCOPED_TRACE(round);
        *done = 0;
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0)
            EditForEver(dir, model, round, done);
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + timing() % 20000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended on its own: " << status;
        ++kills;

        // The states before and after the operation the child was in.
        const int completed = __atomic_load_n(done, __ATOMIC_SEQ_CST);
        std::mt19937 rng(round);
        TModel before = model;
        for (int k = 0; k < completed; ++k)
            ApplyToModel(NextOp(rng, before, int(round) * 10000 + k), before);
        TModel after = before;
        ApplyToModel(NextOp(rng, after, int(round) * 10000 + completed), after);

        TModel found;
        std::string error;
        const bool opened = ReadTable(dir, before.name, found, error) ||
                            (after.name != before.name && ReadTable(dir, after.name, found, error));
        ASSERT_TRUE(opened) << error;
        const bool isBefore = found == before, isAfter = found == after;
        ASSERT_TRUE(isBefore || isAfter) << "records found " << found.rows.size() << ", before "
                                         << before.rows.size() << ", after " << after.rows.size();
        mid += isAfter && !isBefore;
        model = isBefore ? before : after;
        model.extra = found.extra;
        EXPECT_EQ(FilesIn(dir), (std::set<std::string>{model.name, MemoOf(model.name)}));
        if (round % 25 == 0)
            Checked(dir.File(model.name));
    }
    ::munmap(done, sizeof(int));
    EXPECT_GE(kills, 100);
    RecordProperty("kills", kills);
    RecordProperty("killsAfterCommit", mid);
}

// Two processes open the table for writing at one moment, round after round: one gets it,
// the other the open error of the table engine.
TEST(VBaseInterop, TwoWritersOpeningAtOnceNeverBothGetTheTable) {
    TScratch dir;
    {
        TVTable t;
        t.SetDatabaseName(dir.Dir());
        t.SetTableName(u"race.lr");
        t.Fields().NewField("N", dtInteger, 0);
        t.CreateTable(1);
    }
    constexpr int kRounds = 2000;
    struct TShared {
        std::atomic<int> arrived[kRounds][2];
        std::atomic<int> closed[kRounds];
        int result[kRounds][2]; // 1 opened, 2 the open error, 3 anything else
    };
    auto* shared = static_cast<TShared*>(::mmap(nullptr, sizeof(TShared), PROT_READ | PROT_WRITE,
                                                MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    ASSERT_NE(shared, MAP_FAILED);
    const std::string expected = "Can not open file \"" + dir.Path() + "/race.lr\"";
    pid_t pids[2];
    for (int who = 0; who < 2; ++who) {
        pids[who] = ::fork();
        ASSERT_GE(pids[who], 0);
        if (pids[who] != 0)
            continue;
        for (int r = 0; r < kRounds; ++r) {
            // Both arrive, then both open.
            shared->arrived[r][who].store(1);
            while (shared->arrived[r][1 - who].load() == 0) {
            }
            TVTable t;
            t.SetDatabaseName(dir.Dir());
            t.SetTableName(u"race.lr");
            int result = 3;
            try {
                t.Open();
                result = 1;
            } catch (const EVBaseError& e) {
                result = e.what() == expected ? 2 : 3;
            }
            shared->result[r][who] = result;
            // The winner holds the table until the loser has tried.
            shared->closed[r].fetch_add(1);
            while (shared->closed[r].load() < 2) {
            }
            t.Close();
        }
        ::_exit(0);
    }
    for (pid_t pid : pids) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    int bothWritable = 0, neither = 0, otherErrors = 0;
    for (int r = 0; r < kRounds; ++r) {
        const int a = shared->result[r][0], b = shared->result[r][1];
        bothWritable += a == 1 && b == 1;
        neither += a != 1 && b != 1;
        otherErrors += a == 3 || b == 3;
    }
    EXPECT_EQ(bothWritable, 0);
    EXPECT_EQ(neither, 0);
    EXPECT_EQ(otherErrors, 0);
    ::munmap(shared, sizeof(TShared));
}

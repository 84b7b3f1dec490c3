// Table engine: appends, memory-index build and look-ups by value on a table of a million
// records (a 20-character key and a wide memo), against SQLite holding the same data, used as
// its users use it for bulk work: one transaction, prepared statements, the same columns read.
// The loads are measured once, in the setup, and reported as manual times; the look-ups are
// ordinary benchmarks and take --benchmark_repetitions.
// Goal: memory-index look-ups at least 3 times SQLite's.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Verdict.h"
#include "platform/rtl/UString.h"
#include "vprocs/vbase.h"

using namespace vprocs;

namespace {

// The environment variable replaces the default of a million records. Text that is not a number
// reads as 0 and anything small is raised to 1000: "abc" gives 1000, "250000" gives 250000.
int RecordCount() {
    const char* env = std::getenv("VBASE_BENCH_RECORDS");
    return env ? std::max(1000, std::atoi(env)) : 1000000;
}

// A 20-character key, distinct for every record number.
std::string KeyOf(int n) {
    // The first 14 places hold the scrambled number in base 26, lowest digit first. Since 26^14 is
    // larger than 2^64, they keep the whole of x, and the odd multiplier maps different n to
    // different x, so the letters alone make a key distinct. KeyOf(0) starts from x = 0x1234567
    // and gives "lubupb", eight times 'a', then "000000".
    std::string key(20, 'a');
    uint64_t x = uint64_t(n) * 0x9E3779B97F4A7C15ull + 0x1234567ull;
    for (int i = 0; i < 14; ++i) {
        key[size_t(i)] = char('a' + x % 26);
        x /= 26;
    }
    // The last six places take the decimal digits of n from the right, padded with zeros: 42 gives
    // "000042". From a million on they repeat (1234567 gives "234567"), which is harmless because
    // the letters still differ.
    for (int i = 19; i >= 14; --i, n /= 10)
        key[size_t(i)] = char('0' + n % 10);
    return key;
}

// Cyrillic and accented letters make the memo real wide text, and the number makes it different
// for each record. Both engines are loaded with the same result.
UnicodeString MemoOf(int n) {
    return u"\u0422\u0435\u043a\u0441\u0442 " + rtl::Utf8ToUnicode(std::to_string(n)) +
           u": a wide memo long enough to take a few blocks of the memo file, \u00e9\u00e8\u00ea";
}

// What the benchmarks share: both loaded databases, the times of the loads in seconds and the keys
// to look up. Setup fills it once; a null table means that no benchmark has called Setup yet,
// which main also checks before it reports and cleans up.
struct TBench {
    std::filesystem::path dir;
    int records = 0;
    double appendSeconds = 0, buildSeconds = 0;
    double sqliteInsertSeconds = 0, sqliteIndexSeconds = 0;
    std::unique_ptr<TVTable> table;
    sqlite3* db = nullptr;
    std::vector<std::string> probes;
};

TBench& Bench() {
    static TBench b;
    return b;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Polls once a millisecond, so a measured build can come out slightly too long. Being built does
// not mean being usable: a failed build also ends the wait, and the process then stops, because
// the look-ups after it would not measure the index.
void WaitForMemoryIndex(TVTable& t) {
    while (!t.IsMemoryIndexBuilt())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!t.MemIndexActive()) {
        std::fprintf(stderr, "index build failed: %s\n",
                     rtl::UnicodeToUtf8(t.MemoryIndexError()).c_str());
        std::exit(1);
    }
}

// Loads both databases on the first call and returns at once on later ones. Every benchmark here
// calls it before its timed loop, so a filter may pick any of them, and the library may call a
// benchmark function several times without loading again.
void Setup() {
    TBench& b = Bench();
    if (b.table)
        return;
    b.records = RecordCount();
    b.dir = std::filesystem::temp_directory_path() / ("vbase_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(b.dir);
    b.table = std::make_unique<TVTable>();
    TVTable& t = *b.table;
    t.SetDatabaseName(rtl::Utf8ToUnicode(b.dir.string()));
    t.SetTableName(u"bench");
    t.Fields().NewField("ID", dtAutoInc, 0);
    t.Fields().NewField("Key", dtString, 21)->SetMemoryIndex(true);
    t.Fields().NewField("Text", dtWideMemo, 0);
    t.CreateTable(1);
    t.Open();
    TVField* key = t.FieldByName("Key");
    TVField* text = t.FieldByName("Text");
    // The clock starts after the table is created. Making the key and the memo is part of the
    // timed loop, here and in the SQLite load below, so both sides carry that cost.
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < b.records; ++i) {
        t.Append();
        key->SetAsString(KeyOf(i));
        text->SetAsWideString(MemoOf(i));
        t.Post();
    }
    b.appendSeconds = Seconds(start);
    t.Close();

    // The index is switched on between closing and reopening, apart from the timed appends. The
    // build time covers the reopening as well as the wait for the index.
    t.SetUseMemoryIndex(true);
    start = std::chrono::steady_clock::now();
    t.Open();
    WaitForMemoryIndex(t);
    b.buildSeconds = Seconds(start);

    // A fixed seed gives the same keys in each run with the same record count. The remainder stays
    // below that count, so the keys sought were all loaded; some may occur twice.
    std::mt19937 rng(7);
    for (int i = 0; i < 4096; ++i)
        b.probes.push_back(KeyOf(int(rng() % uint32_t(b.records))));

    const std::string dbPath = (b.dir / "bench.sqlite").string();
    sqlite3_open(dbPath.c_str(), &b.db);
    // No rollback journal and no waiting for the disk, which spares SQLite the cost of durability
    // during the load. The id is left out of the insert, so SQLite numbers the rows itself, as the
    // dtAutoInc field does on the other side.
    sqlite3_exec(b.db,
                 "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;"
                 "CREATE TABLE t(id INTEGER PRIMARY KEY, key TEXT, text TEXT);",
                 nullptr, nullptr, nullptr);
    start = std::chrono::steady_clock::now();
    sqlite3_exec(b.db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(b.db, "INSERT INTO t(key, text) VALUES(?, ?)", -1, &ins, nullptr);
    for (int i = 0; i < b.records; ++i) {
        const std::string k = KeyOf(i);
        const UnicodeString m = MemoOf(i);
        sqlite3_bind_text(ins, 1, k.data(), int(k.size()), SQLITE_TRANSIENT);
        // The length is in bytes, two per UTF-16 unit: 100 units are passed as 200.
        sqlite3_bind_text16(ins, 2, m.data(), int(m.size() * 2), SQLITE_TRANSIENT);
        sqlite3_step(ins);
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    sqlite3_exec(b.db, "COMMIT", nullptr, nullptr, nullptr);
    b.sqliteInsertSeconds = Seconds(start);
    start = std::chrono::steady_clock::now();
    // Built after the load and timed apart from it, to stand against the memory index build.
    sqlite3_exec(b.db, "CREATE INDEX t_key ON t(key)", nullptr, nullptr, nullptr);
    b.sqliteIndexSeconds = Seconds(start);
    // Bulk look-ups run inside one read transaction, as an application doing them would.
    sqlite3_exec(b.db, "BEGIN", nullptr, nullptr, nullptr);
}

// The loads were timed once in the setup; each reports its time as its own.
void ReportSetupTime(benchmark::State& state, double seconds) {
    // The time given here replaces the measured one, as these benchmarks are registered with
    // manual time. A load of 1,000,000 records in 2 s is thus reported as 500,000 items per
    // second.
    for (auto _ : state)
        state.SetIterationTime(seconds);
    state.SetItemsProcessed(Bench().records);
}

void BM_Append(benchmark::State& state) {
    Setup();
    ReportSetupTime(state, Bench().appendSeconds);
}

void BM_SqliteInsert(benchmark::State& state) {
    Setup();
    ReportSetupTime(state, Bench().sqliteInsertSeconds);
}

void BM_IndexBuild(benchmark::State& state) {
    Setup();
    ReportSetupTime(state, Bench().buildSeconds);
}

void BM_SqliteCreateIndex(benchmark::State& state) {
    Setup();
    ReportSetupTime(state, Bench().sqliteIndexSeconds);
}

void BM_LookupIndexed(benchmark::State& state) {
    Setup();
    TVTable& t = *Bench().table;
    TVField* id = t.FieldByName("ID");
    TVField* text = t.FieldByName("Text");
    size_t i = 0;
    for (auto _ : state) {
        const std::string& k = Bench().probes[i++ % Bench().probes.size()];
        if (!t.LocateByValue("Key", TVariant(k), {}))
            state.SkipWithError("key not found");
        // A successful search leaves the table on the record found, so the two fields fetched
        // before the loop now read its values. Reading both matches the two columns the SQLite
        // query returns.
        benchmark::DoNotOptimize(id->AsInteger());
        benchmark::DoNotOptimize(text->AsWideString());
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_LookupScan(benchmark::State& state) {
    Setup();
    TVTable& t = *Bench().table;
    // Turns the index off on the table that the other benchmarks share, so the same call has to
    // scan. It must be turned on again before leaving.
    t.SetUseMemoryIndex(false);
    size_t i = 0;
    for (auto _ : state) {
        const std::string& k = Bench().probes[i++ % Bench().probes.size()];
        if (!t.LocateByValue("Key", TVariant(k), {}))
            state.SkipWithError("key not found");
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
    // The benchmarks after this one (and further repetitions) look up through the index again;
    // the loop has ended, so the rebuild is not timed.
    t.SetUseMemoryIndex(true);
    // Without this wait the next benchmark could start its look-ups while the index is still being
    // built.
    WaitForMemoryIndex(t);
}

void BM_LookupSqlite(benchmark::State& state) {
    Setup();
    sqlite3_stmt* q = nullptr;
    sqlite3_prepare_v2(Bench().db, "SELECT id, text FROM t WHERE key = ?", -1, &q, nullptr);
    size_t i = 0;
    for (auto _ : state) {
        const std::string& k = Bench().probes[i++ % Bench().probes.size()];
        // SQLite need not copy the key: it lives in the probe list, which stays unchanged while
        // the statement uses it.
        sqlite3_bind_text(q, 1, k.data(), int(k.size()), SQLITE_STATIC);
        if (sqlite3_step(q) != SQLITE_ROW)
            state.SkipWithError("key not found");
        benchmark::DoNotOptimize(sqlite3_column_int(q, 0));
        const auto* chars = static_cast<const char16_t*>(sqlite3_column_text16(q, 1));
        // The size is asked for after the text, so it refers to the UTF-16 form just fetched. The
        // string is built before the reset, because the reset ends the life of the pointer.
        const int bytes = sqlite3_column_bytes16(q, 1);
        benchmark::DoNotOptimize(UnicodeString(chars, size_t(bytes) / 2));
        sqlite3_reset(q);
    }
    sqlite3_finalize(q);
    state.SetItemsProcessed(int64_t(state.iterations()));
}

} // namespace

BENCHMARK(BM_Append)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteInsert)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndexBuild)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteCreateIndex)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
// With no fixed iteration count the library adds nothing to the name, so main finds these two
// under their plain function names.
BENCHMARK(BM_LookupSqlite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LookupIndexed)->Unit(benchmark::kMicrosecond);
// A full scan per look-up: a small sample is enough.
BENCHMARK(BM_LookupScan)->Iterations(5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchverdict::TVerdictReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    TBench& b = Bench();
    if (b.table) {
        auto perSecond = [&](const char* name) {
            const double s = reporter.Seconds(name);
            // A time of zero gives a rate of 0 instead of a division by zero.
            return s > 0 ? 1 / s : 0.0;
        };
        std::printf("\nrecords: %d\n", b.records);
        std::printf("append %.0f records/s, SQLite insert %.0f rows/s\n",
                    b.records / b.appendSeconds, b.records / b.sqliteInsertSeconds);
        std::printf("memory index build %.2f s, SQLite index %.2f s\n", b.buildSeconds,
                    b.sqliteIndexSeconds);
        // The library appends the fixed iteration count to the name, so this text must follow the
        // number given at the registration.
        std::printf("full-scan look-ups: %.2f per second\n",
                    perSecond("BM_LookupScan/iterations:5"));
        benchverdict::PrintVerdicts(
            "vbase", {{"look-ups memory index / SQLite", perSecond("BM_LookupIndexed"),
                       perSecond("BM_LookupSqlite"), "per s", 3.0}});
        // Both databases are closed before their folder goes. The error code keeps a failed
        // removal from throwing.
        b.table->Close();
        sqlite3_close(b.db);
        std::error_code ec;
        std::filesystem::remove_all(b.dir, ec);
    }
    benchmark::Shutdown();
    return 0;
}

// Compound index speed on the sign table: building its fifteen tags (in a process of its
// own, for its peak resident memory, next to pgdbf reading the same table), seeks on
// sign_id (exclusive and shared), shared updates that move keys of five tags.
// For one core: taskset -c 0 bench_cdx_bench
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "bench_size.h"
#include "xbase/compound_index.h"

using namespace tb::xbase;
namespace fs = std::filesystem;

namespace {

// Order and names both matter here: appendBase cuts the list to its first fourteen and so drops
// gps1, and BM_SeekSignId opens sign_id by name. STR(log_point,8,4) gives each log point the same
// width, so text order is number order: "  5.0000" sorts before " 12.5000".
const std::vector<std::pair<const char*, const char*>> kSignTags = {
    {"slog", "route_no+road_name+STR(log_point,8,4)"},
    {"sunit", "TRIM(unit+sign_no)"},
    {"slog2", "route_no+road_name+STR(log_point,8,4)+legend+side+dirface"},
    {"sign_id", "sign_id"},
    {"sign_no", "sign_no"},
    {"roadname", "road_name+route_no+STR(log_point,8,4)+legend+side+dirface"},
    {"sunit2", "unit+route_no+road_name+STR(log_point,8,4)"},
    {"dorva", "road_name+roaddir+inter_rout+offset"},
    {"route", "route_no+STR(log_point,8,4)"},
    {"legend", "legend+route_no+road_name+STR(log_point,8,4)"},
    {"stype", "type+route_no+road_name+STR(log_point,8,4)+legend+side+dirface"},
    {"drive", "road_name+side+STR(log_point,8,4)"},
    {"log", "road_name+STR(log_point,8,4)"},
    {"loccode", "loccode+STR(log_point,8,4)"},
    {"gps1", "DTOS(date)+gpstime"},
};

// signTable and the update and append benchmarks set fields by position in this list, 0 for
// SIGN_ID up to 15 for GPSTIME, so a field moved or inserted here shifts them all. DESC and NOTES
// are never filled, but their 109 bytes still count in the size of each record.
std::vector<FieldDef> signFields() {
    return {field("SIGN_ID", 'C', 20), field("SIGN_NO", 'C', 20),   field("LEGEND", 'C', 12),
            field("TYPE", 'C', 30),    field("ROUTE_NO", 'C', 7),   field("ROAD_NAME", 'C', 32),
            field("UNIT", 'C', 3),     field("LOCCODE", 'C', 15),   field("LOG_POINT", 'N', 8, 4),
            field("OFFSET", 'C', 5),   field("INTER_ROUT", 'C', 7), field("SIDE", 'C', 1),
            field("DIRFACE", 'C', 2),  field("ROADDIR", 'C', 2),    field("DATE", 'D', 8),
            field("GPSTIME", 'C', 8),  field("DESC", 'C', 60),      field("NOTES", 'C', 49)};
}

// Right-justifies the number in the 20 characters of SIGN_ID, so 42 becomes 18 spaces and "42" and
// IDs sort as text in number order. A uint32_t has at most ten digits, so the subtraction cannot
// wrap.
std::string idText(uint32_t n) {
    std::string s = std::to_string(n);
    return std::string(20 - s.size(), ' ') + s;
}

// The list must not be empty: the index is taken modulo its size.
std::string pick(std::mt19937& rng, const std::vector<std::string>& from) {
    return from[rng() % from.size()];
}

// TB_BENCH_KEEP keeps the sign tables of a run for the next (a closer look at one
// benchmark without making its table again).
bool keepTables() { return std::getenv("TB_BENCH_KEEP") != nullptr; }

// Scratch folders of the run, removed at exit.
struct Scratch {
    // Row count to table file. signTable looks here first, so benchmarks of the same size share
    // one table.
    std::map<uint32_t, fs::path> made;
    // Runs when the static in signTable is destroyed at exit. Each table's whole folder goes, with
    // its index and the append_base folder that appendBase puts inside it. The error code keeps a
    // failed removal from throwing out of the destructor.
    ~Scratch() {
        std::error_code ec;
        if (!keepTables())
            for (auto& [n, file] : made) fs::remove_all(file.parent_path(), ec);
    }
};

// A sign table of n records in its own folder, made once per size.
fs::path signTable(uint32_t n) {
    static Scratch scratch;
    auto& made = scratch.made;
    if (auto it = made.find(n); it != made.end()) return it->second;
    fs::path dir = fs::temp_directory_path() / ("tb_cdx_bench_" + std::to_string(n));
    if (keepTables() && fs::exists(dir / "sign.dbf")) return made[n] = dir / "sign.dbf";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path file = dir / "sign.dbf";
    // Seeded with the row count, so a size gets the same random sequence on each run, and a table
    // kept from an earlier run can stand in for a new one.
    std::mt19937 rng(n);
    std::vector<std::string> roads, routes, legends, types;
    for (int i = 0; i < 500; ++i) roads.push_back("ROAD " + std::to_string(rng() % 100000));
    for (int i = 0; i < 80; ++i) routes.push_back("R" + std::to_string(100 + i));
    // The running number makes all 300 legends distinct, as in "R57-12", whatever the random part
    // repeats.
    for (int i = 0; i < 300; ++i)
        legends.push_back("R" + std::to_string(rng() % 90) + "-" + std::to_string(i));
    for (int i = 0; i < 20; ++i) types.push_back("TYPE " + std::to_string(i));
    auto table = Table::create(file, signFields());
    // The IDs 1 to n, each once, in shuffled order: the sign_id tag is then built from unsorted
    // keys, and a seek for any number from 1 to n must find a record.
    std::vector<uint32_t> ids(n);
    for (uint32_t i = 0; i < n; ++i) ids[i] = i + 1;
    std::shuffle(ids.begin(), ids.end(), rng);
    Record r = table->blankRecord();
    // One record serves for all rows. Fields 0 to 15 are set anew each time, so nothing of the row
    // before is left in them.
    for (uint32_t i = 0; i < n; ++i) {
        table->set(r, 0, Value::text(idText(ids[i])));
        table->set(r, 1, Value::text(std::to_string(rng() % 200000)));
        table->set(r, 2, Value::text(pick(rng, legends)));
        table->set(r, 3, Value::text(pick(rng, types)));
        table->set(r, 4, Value::text(pick(rng, routes)));
        table->set(r, 5, Value::text(pick(rng, roads)));
        table->set(r, 6, Value::text(std::to_string(rng() % 40)));
        table->set(r, 7, Value::text("S" + std::to_string(rng() % 5000)));
        // The largest value, 999.9999, takes exactly the eight characters of LOG_POINT.
        table->set(r, 8, Value::number(Decimal{int64_t(rng() % 10000000), 4}));
        table->set(r, 9, Value::text(std::to_string(rng() % 999)));
        table->set(r, 10, Value::text(pick(rng, routes)));
        table->set(r, 11, Value::text(rng() % 2 ? "L" : "R"));
        table->set(r, 12, Value::text(rng() % 2 ? "N" : "SE"));
        table->set(r, 13, Value::text(rng() % 2 ? "E" : "W"));
        table->set(r, 14, Value::date(Date{int32_t(2459000 + rng() % 2000)}));
        // Hours run from 10 to 23, always two digits, so the text fills the eight characters of
        // GPSTIME.
        table->set(r, 15, Value::text(std::to_string(10 + rng() % 14) + ":00:00"));
        table->append(r);
    }
    // The table object goes before the file is opened a second time for the sync.
    table.reset();
    // On disk before any build is timed, so no build shares the machine with its writeback.
    OsFile::open(file, FileAccess::ReadWrite).sync();
    made[n] = file;
    return file;
}

// Turns kSignTags into the specs createTags takes, in the same order; appendBase relies on that
// order when it shortens the result.
std::vector<TagSpec> signSpecs() {
    std::vector<TagSpec> out;
    for (auto& [name, key] : kSignTags) {
        TagSpec s;
        s.name = name;
        s.keyExpr = key;
        out.push_back(s);
    }
    return out;
}

// The reindex: drop the index, build the fifteen tags.
fs::path indexedSignTable(uint32_t n) {
    // Remembers sizes indexed by this process only. An index left by a build benchmark or by a
    // kept run is dropped and built again on the first call, so the seeks and updates start from a
    // fresh one.
    static std::map<uint32_t, bool> built;
    fs::path file = signTable(n);
    if (!built[n]) {
        remCdx(file);
        // The exclusive open ends with this block, before the caller opens the same file in its
        // own mode.
        IndexedTable t = openTable(file, OpenMode::Exclusive);
        t.ensureIndex().createTags(signSpecs());
        built[n] = true;
    }
    return file;
}

// The work the build benchmarks time. Unlike indexedSignTable it remembers nothing: each call
// drops the index and builds all the tags again. On Windows buildOnce calls it directly, elsewhere
// main does so in the child process.
void buildSignTags(const fs::path& file) {
    remCdx(file);
    IndexedTable t = openTable(file, OpenMode::Exclusive);
    t.ensureIndex().createTags(signSpecs());
}

// Negative seconds mean no run or a failed one; the ratios in main test for that. The peak stays 0
// on Windows, where the build runs inside the benchmark's own process.
struct Run {
    double seconds = -1;
    double peakMb = 0;
};
// Results by row count, filled while the benchmarks run and read by main for the closing table.
// buildOnce writes through a reference to a map element, which stays valid when further sizes are
// added.
std::map<int64_t, Run> gOurs, gWhole, gPeer;

#ifndef _WIN32
// Runs argv as a child process: its wall time and its peak resident memory.
Run runChild(std::vector<std::string> argv, bool quiet) {
    // execvp wants writable, null-terminated pointers. They point into argv, which was taken by
    // value and so lives until the call.
    std::vector<char*> args;
    for (std::string& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    // Started before the fork, so the time covers the child's start and exit as well as its work.
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        // Both failure paths leave with _exit, not exit: the child is a copy of this process, and
        // a normal exit would run the Scratch destructor and delete the tables the parent still
        // uses. The non-zero codes tell the parent that the program never ran.
        if (quiet && !std::freopen("/dev/null", "w", stdout)) _exit(126);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    // wait4 also hands back the resource use of this one child, which is where the peak memory
    // comes from. A failed fork or wait returns the default Run, with its negative seconds.
    if (pid < 0 || wait4(pid, &status, 0, &ru) != pid) return {};
    Run r;
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Linux gives ru_maxrss in kilobytes, so 2,048,000 becomes 2000 MB.
    r.peakMb = double(ru.ru_maxrss) / 1024.0;
    // A child that was killed or returned non-zero keeps its peak but loses its time, so it enters
    // no ratio.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "child failed (%d): %s\n", status, argv[0].c_str());
        r.seconds = -1;
    }
    return r;
}
#endif

// whole: every key in memory at once (the build's memory set past the keys' size).
void buildOnce(benchmark::State& state, bool whole, Run& into) {
    const uint32_t n = uint32_t(state.range(0));
    // Made before the loop, so generating the table is not part of the timed build.
    fs::path file = signTable(n);
    for (auto _ : state) {
#ifdef _WIN32
        auto start = std::chrono::steady_clock::now();
        // The setting belongs to the whole process, so the earlier value is kept and put back
        // after the build; otherwise later builds would run with the raised limit too.
        const size_t before = whole ? CompoundIndex::setBuildMemory(size_t(1) << 40) : 0;
        buildSignTags(file);
        if (whole) CompoundIndex::setBuildMemory(before);
        into.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
#else
        // Starts this same program again; main sees --build-tags and only builds the index of the
        // file named. The extra "whole" makes argc 4, which is how main knows to raise the build
        // memory.
        std::vector<std::string> argv = {"/proc/self/exe", "--build-tags", file.string()};
        if (whole) argv.push_back("whole");
        into = runChild(argv, false);
        if (into.seconds < 0) state.SkipWithError("the build failed");
        state.counters["peak_MB"] = into.peakMb;
#endif
    }
    // One key per record and tag: 100,000 signs and fifteen tags count as 1,500,000 items per
    // iteration.
    state.SetItemsProcessed(int64_t(state.iterations()) * n * int64_t(kSignTags.size()));
    state.counters["keys/s"] = benchmark::Counter(
        double(state.iterations()) * n * double(kSignTags.size()), benchmark::Counter::kIsRate);
}

void BM_BuildSignTags(benchmark::State& state) {
    buildOnce(state, false, gOurs[state.range(0)]);
}
// Wall time is needed because the work is done in a child process, whose processor time does not
// count as this one's.
BENCHMARK(BM_BuildSignTags)
    ->Arg(benchsupport::sized(100000, 1000))
    ->Arg(benchsupport::sized(1000000, 3000))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_BuildSignTagsWholeInMemory(benchmark::State& state) {
    buildOnce(state, true, gWhole[state.range(0)]);
}
BENCHMARK(BM_BuildSignTagsWholeInMemory)
    ->Arg(benchsupport::sized(100000, 1000))
    ->Arg(benchsupport::sized(1000000, 3000))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

#ifndef _WIN32
// The peer reads the same table through once (every field of every record).
void BM_PeerReadsSignTable(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    fs::path file = signTable(n);
    for (auto _ : state) {
        Run r = runChild({"pgdbf", file.string()}, true);
        // Without pgdbf on the path the child exits with 127 and no entry is made; main then
        // prints the default Run and a ratio of 0 for this size.
        if (r.seconds >= 0) gPeer[n] = r;
        state.counters["peak_MB"] = r.peakMb;
    }
}
BENCHMARK(BM_PeerReadsSignTable)
    ->Arg(benchsupport::sized(100000, 1000))
    ->Arg(benchsupport::sized(1000000, 3000))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
#endif

void BM_SeekSignId(benchmark::State& state) {
    const auto n = uint32_t(benchsupport::sized(100000, 1000));
    fs::path file = indexedSignTable(n);
    IndexedTable t = openTable(file, state.range(0) ? OpenMode::Shared : OpenMode::Exclusive);
    TagCursor c(*t.index, "sign_id");
    // The fixed seed makes the shared and the exclusive run look up the same IDs in the same
    // order.
    std::mt19937 rng(3);
    const int seeks = int(benchsupport::sized(100000, 1000));
    for (auto _ : state) {
        for (int i = 0; i < seeks; ++i) {
            // Every ID from 1 to n is in the table, so a miss means a broken index or seek, not
            // bad luck.
            if (!c.seek(Value::text(idText(1 + rng() % n)))) state.SkipWithError("not found");
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * seeks);
    state.counters["seeks/s"] =
        benchmark::Counter(double(state.iterations()) * seeks, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SeekSignId)
    ->ArgName("shared")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Record lock, read, change sign_no, gpstime, loccode and offset, write, unlock.
void BM_SharedUpdates(benchmark::State& state) {
    const auto n = uint32_t(benchsupport::sized(100000, 1000));
    fs::path file = indexedSignTable(n);
    IndexedTable t = openTable(file, OpenMode::Shared);
    Table& tb = *t.table;
    std::mt19937 rng(9);
    const int updates = int(benchsupport::sized(10000, 200));
    for (auto _ : state) {
        for (int i = 0; i < updates; ++i) {
            // Record numbers start at 1, so this covers 1 to n.
            uint32_t recno = 1 + rng() % n;
            if (!tb.lockRecord(recno)) state.SkipWithError("record lock failed");
            // Read only after the lock is held, so the write below is based on the record as it
            // stands and overwrites no other user's change.
            Record r = tb.read(recno);
            // The four fields changed touch five tags: sign_no is in sunit and sign_no, gpstime in
            // gps1, loccode in loccode and offset in dorva. The keys of the other ten stay as they
            // are.
            tb.set(r, 1, Value::text(std::to_string(rng() % 200000)));
            tb.set(r, 15, Value::text(std::to_string(10 + rng() % 14) + ":30:00"));
            tb.set(r, 7, Value::text("S" + std::to_string(rng() % 5000)));
            tb.set(r, 9, Value::text(std::to_string(rng() % 999)));
            tb.write(recno, r);
            tb.unlockRecord(recno);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * updates);
    state.counters["updates/s"] =
        benchmark::Counter(double(state.iterations()) * updates, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SharedUpdates)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Index size after building the fifteen tags on 20,000 signs and after 300 appends of
// copies of random signs (each lands in a random leaf of most tags).
void BM_AppendsAfterBuild(benchmark::State& state) {
    const auto n = uint32_t(benchsupport::sized(20000, 1500));  // a table of its own
    fs::path src = signTable(n);
    fs::path dir = fs::temp_directory_path() / "tb_cdx_bench_appends";
    double built = 0, grown = 0;
    for (auto _ : state) {
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Only the table is copied. No other benchmark builds tags on this size, so unlike
        // appendBase this needs no remCdx.
        fs::copy_file(src, dir / "sign.dbf");
        IndexedTable t = openTable(dir / "sign.dbf", OpenMode::Exclusive);
        t.ensureIndex().createTags(signSpecs());
        built = double(fs::file_size(dir / "sign.cdx"));
        std::mt19937 rng(5);
        for (uint32_t i = 0; i < 300; ++i) {
            Record r = t.table->read(1 + rng() % n);
            // IDs go on from n + 1, so they stay unique while the other fields repeat an existing
            // sign and its keys land beside that sign's.
            t.table->set(r, 0, Value::text(idText(n + 1 + i)));
            t.table->append(r);
        }
        t.table->close();
        grown = double(fs::file_size(dir / "sign.cdx"));
    }
    fs::remove_all(dir);
    state.counters["built_MB"] = built / 1e6;
    state.counters["after300_MB"] = grown / 1e6;
}
BENCHMARK(BM_AppendsAfterBuild)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// Appends through fourteen of the sign tags, shared and exclusive, onto tables of 10k, 100k
// and 1M signs: copies of random signs under new IDs, each landing in a random leaf of most
// tags. Each pair runs on fresh copies of one base, exclusive then shared, five times; the
// medians are kept.
struct AppendRun {
    double exclusiveUs = 0, sharedUs = 0;  // per append
};
// By row count; the ascending order of the map lets main compare each size with the one before.
std::map<int64_t, AppendRun> gAppends;

fs::path appendBase(uint32_t n) {
    fs::path src = signTable(n);
    fs::path dir = src.parent_path() / "append_base";
    // A base already indexed is used again; appendsOnce puts it back to this state after each run.
    if (fs::exists(dir / "sign.cdx")) return dir / "sign.dbf";
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy_file(src, dir / "sign.dbf");
    remCdx(dir / "sign.dbf");  // the copy of a table whose tags another benchmark built
    std::vector<TagSpec> specs = signSpecs();
    // Leaves out the last tag, gps1.
    specs.resize(14);
    IndexedTable t = openTable(dir / "sign.dbf", OpenMode::Exclusive);
    t.ensureIndex().createTags(specs);
    t.table->close();
    return dir / "sign.dbf";
}

// The table gets its records and header back after each run (appends change nothing
// else of it), so only the index is copied for the next.
double appendsOnce(const fs::path& base, const std::vector<Record>& recs, OpenMode mode) {
    const fs::path cdx = base.parent_path() / "sign.cdx";
    const fs::path keep = base.parent_path() / "sign.cdx.base";
    // The first call saves the untouched index; every call then starts from a copy of it, so no
    // run meets leaves already split by the run before.
    if (!fs::exists(keep)) fs::copy_file(cdx, keep);
    fs::remove(cdx);
    fs::copy_file(keep, cdx);
    // Size and header must be taken before the append: together they are what restores the table
    // afterwards. The first 32 bytes of a DBF file hold its record count.
    const uint64_t size = fs::file_size(base);
    char header[32];
    OsFile::open(base, FileAccess::Read).readAt(0, header, sizeof header);
    double s = 0;
    {
        IndexedTable t = openTable(base, mode);
        // Only the appends are timed, not the opening or the closing of the table.
        auto start = std::chrono::steady_clock::now();
        for (const Record& r : recs) t.table->append(r);
        s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Closed before the restore below, so that nothing the table still writes can land on top
        // of it.
        t.table->close();
    }
    OsFile f = OsFile::open(base, FileAccess::ReadWrite);
    // Cuts off the appended records, and the old header brings back the matching count: 300 rows
    // and 50 appends are 300 rows again. One without the other would leave count and file size at
    // odds.
    f.truncate(size);
    f.writeAt(0, header, sizeof header);
    return s;
}

void BM_AppendsThroughTags(benchmark::State& state) {
    const auto n = uint32_t(state.range(0));
    const fs::path base = appendBase(n);
    const size_t appends = size_t(benchsupport::sized(2857, 50));
    // Prepared before any timing, so the reads cost the appends nothing and both modes append the
    // very same records.
    std::vector<Record> recs;
    {
        // The block closes this handle before appendsOnce opens the table exclusively.
        IndexedTable t = openTable(base, OpenMode::ReadOnly);
        std::mt19937 rng(11);
        for (size_t i = 0; i < appends; ++i) {
            Record r = t.table->read(1 + rng() % n);
            t.table->set(r, 0, Value::text(idText(n + 1 + uint32_t(i))));
            recs.push_back(std::move(r));
        }
    }
    std::vector<double> excl, shared;
    for (auto _ : state) {
        // The modes take turns, so a slow spell of the machine falls on both and not on one alone.
        for (int k = 0; k < 5; ++k) {
            excl.push_back(appendsOnce(base, recs, OpenMode::Exclusive));
            shared.push_back(appendsOnce(base, recs, OpenMode::Shared));
        }
    }
    auto median = [](std::vector<double> v) {
        // Sorts its own copy. With five runs the element at index 2 is the median, which one slow
        // outlier does not move.
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    AppendRun& r = gAppends[n];
    // Seconds for the run to microseconds per append: 0.05714 s over 2,857 appends is 20 us.
    r.exclusiveUs = median(excl) / double(appends) * 1e6;
    r.sharedUs = median(shared) / double(appends) * 1e6;
    state.counters["excl_us"] = r.exclusiveUs;
    state.counters["shared_us"] = r.sharedUs;
    state.counters["ratio"] = r.exclusiveUs > 0 ? r.sharedUs / r.exclusiveUs : 0;
}
BENCHMARK(BM_AppendsThroughTags)
    ->ArgName("rows")
    ->Arg(benchsupport::sized(10000, 300))
    ->Arg(benchsupport::sized(100000, 1000))
    ->Arg(benchsupport::sized(1000000, 3000))
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Tested before the benchmark library sees the arguments. A child started by runChild builds
    // its index and returns here, so its time and peak hold no benchmark run and it prints no
    // tables.
    if (argc >= 3 && std::strcmp(argv[1], "--build-tags") == 0) {
        if (argc > 3) CompoundIndex::setBuildMemory(size_t(1) << 40);  // whole
        buildSignTags(argv[2]);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The ratios: the peer's time over ours, the whole build's over ours.
    std::printf("\nfifteen sign tags  rows  ours s  peak MB  whole s  peak MB  ratio  "
                "peer s  peak MB  ratio\n");
    // The union of the sizes in the three maps, since a benchmark filter or a failed peer can
    // leave a size in only some of them.
    std::map<int64_t, bool> sizes;
    for (auto* runs : {&gOurs, &gWhole, &gPeer})
        for (const auto& [n, r] : *runs) sizes[n] = true;
    for (const auto& [n, any] : sizes) {
        // The count test avoids adding an entry by operator[]; a size that did not run shows the
        // default Run.
        const Run ours = gOurs.count(n) ? gOurs[n] : Run{};
        const Run whole = gWhole.count(n) ? gWhole[n] : Run{};
        const Run peer = gPeer.count(n) ? gPeer[n] : Run{};
        auto ratio = [&](const Run& r) {
            // 0 stands for no ratio, when either time is missing. Otherwise 3.0 s against our 2.0
            // s prints as 1.5x.
            return r.seconds > 0 && ours.seconds > 0 ? r.seconds / ours.seconds : 0;
        };
        std::printf("          %12lld  %6.3f  %7.1f  %7.3f  %7.1f  %4.1fx  %6.3f  %7.1f  %4.1fx\n",
                    static_cast<long long>(n), ours.seconds, ours.peakMb, whole.seconds,
                    whole.peakMb, ratio(whole), peer.seconds, peer.peakMb, ratio(peer));
    }
    // Empty when a filter left the append benchmark out.
    if (!gAppends.empty()) {
        std::printf("\nappends through 14 tags (median of 5)  rows  exclusive us  shared us  "
                    "shared/exclusive\n");
        double prev = 0;
        for (const auto& [n, a] : gAppends) {
            std::printf("                          %12lld  %12.1f  %9.1f  %5.2fx", 
                        static_cast<long long>(n), a.exclusiveUs, a.sharedUs,
                        a.exclusiveUs > 0 ? a.sharedUs / a.exclusiveUs : 0);
            // How the cost of a shared append grows with the table: 20 us at one size and 25 us at
            // the next prints 1.25x. The first size has nothing to compare with.
            if (prev > 0) std::printf("  (shared %.2fx the size before)", a.sharedUs / prev);
            std::printf("\n");
            prev = a.sharedUs;
        }
    }
    return 0;
}

// Table engine throughput on the sign table's shape: appends (exclusive and shared) and a
// full scan decoding every field, next to pgdbf and dbfread scanning the same file.
// Each scan reads the file once to warm the cache, runs three times and keeps its best rate,
// so a loaded machine disturbs all three alike.
// Run: bench_table_bench [--records=N]  (default 1,000,000; a few minutes in all)
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_size.h"
#include "xbase/table.h"

using namespace tb::xbase;
namespace fs = std::filesystem;

namespace {

// The default; main() passes it through sized() and then lets --records replace it, before any
// benchmark runs.
uint32_t gRecords = 1000000;
fs::path gDir;
// A rate stays 0 when its benchmark did not run or its child program failed; main() leaves out the
// peer lines on that sign.
double gOurScan = 0, gOurAppend = 0, gOurShared = 0, gPgdbf = 0, gDbfread = 0;  // records/s

// The order of the calls is the order of the fields in the record; the comma operator runs them
// left to right. The width of sign_id, 20, is also relied on by fillTable().
std::vector<FieldDef> signFields() {
    std::vector<FieldDef> f;
    auto c = [&](const char* n, uint16_t w) { f.push_back(field(n, 'C', w)); };
    auto n = [&](const char* nm, uint16_t w, uint8_t d = 0) { f.push_back(field(nm, 'N', w, d)); };
    auto dt = [&](const char* nm) { f.push_back(field(nm, 'D')); };
    auto m = [&](const char* nm) { f.push_back(field(nm, 'M')); };
    c("sign_id", 20), c("sign_no", 20), c("activity", 1), c("legend", 12), c("desc", 60);
    c("mutcd2", 12), c("mutcd3", 12), c("desc2", 60), c("desc3", 60), c("type", 30);
    c("size", 20), c("back_color", 15), c("leg_color", 15), c("manuf", 40), c("mattype", 40);
    c("support", 40), c("sign_class", 40), c("owner", 40), c("height", 5);
    n("numpost", 3), n("numsign", 3), c("break", 1), dt("dateer"), c("adddesc", 30);
    c("route_no", 7), c("road_name", 32), c("unit", 3), c("loccode", 15);
    n("log_point", 8, 4), n("log_feet", 7), c("offset", 5), c("inter_rout", 7);
    c("inter_road", 32), c("side", 1), c("dirface", 2), c("roaddir", 2), c("fromloc", 30);
    c("subdiv", 40), c("lot", 15), c("tourrt", 7), c("beginpt", 30), c("city", 15);
    c("state", 2), c("zip", 10), m("address"), n("latitude", 20, 8), n("longitude", 20, 8);
    c("gisiden", 15), c("station_pt", 4), c("station_d", 3), dt("date"), c("gpstime", 8);
    m("gpspic"), m("picfile"), m("picfile2"), m("picfile3"), m("picfile4");
    c("pic1cap", 40), c("pic2cap", 40), c("pic3cap", 40), c("pic4cap", 40), c("mutcdpic", 60);
    c("tagnum", 18), c("cond", 9), c("cond_pole", 9), c("visi", 9), c("reflect", 9);
    n("reflect2", 6, 2), dt("rdate"), dt("mantdate"), dt("replace"), n("times", 3);
    n("cost", 8, 2), m("notes"), c("comments", 49), c("comments2", 49), c("comments3", 49);
    dt("editdate"), n("noffset", 7), c("nintr", 32);
    return f;
}

// A few hundred distinct records to cycle through.
std::vector<Record> sampleRecords(Table& t, int n) {
    std::vector<Record> out;
    const auto& fs = t.fields();
    for (int i = 0; i < n; ++i) {
        Record r = t.blankRecord();
        for (size_t k = 0; k < fs.size(); ++k) {
            const FieldDef& f = fs[k];
            int idx = static_cast<int>(k);
            switch (f.type) {
                case 'C':
                    t.set(r, idx,
                          Value::text(f.name + " " + std::to_string(i * 31 + static_cast<int>(k))));
                    break;
                case 'N':
                    // At most 998, so it fits the narrowest number fields, 3 wide, and fills those
                    // with decimals exactly at worst: 998.0000 takes the 8 characters of
                    // log_point.
                    t.set(r, idx, Value::number(Decimal{(i * 7 + static_cast<int>(k)) % 999, 0}));
                    break;
                case 'D':
                    // Days stop at 28 to suit any month: sample 100 gives 2000-05-17.
                    t.set(r, idx,
                          Value::date(Date::fromYmd(2000 + i % 25, 1 + i % 12, 1 + i % 28)));
                    break;
                default:
                    break;  // memos stay empty
            }
        }
        out.push_back(std::move(r));
    }
    return out;
}

// Makes the table afresh, then times only the appends and the close. Creating the file, opening it
// in the mode under test and building the samples all happen before the clock starts.
fs::path fillTable(const fs::path& p, OpenMode mode, double* rate) {
    fs::remove(p);
    fs::remove(fs::path(p).replace_extension(".fpt"));
    // Closed at once so that the open below, which may be exclusive, finds the file free.
    Table::create(p, signFields())->close();
    auto t = Table::open(p, mode);
    auto recs = sampleRecords(*t, 256);
    int id = t->fieldIndex("sign_id");
    auto start = std::chrono::steady_clock::now();
    for (uint32_t i = 0; i < gRecords; ++i) {
        // The mask works as a remainder because there are 256 samples, a power of two: row 256
        // takes sample 0 again. It is a reference, so the new id is written over the old one
        // without copying the record.
        Record& r = recs[i & 255];
        char buf[24];
        std::snprintf(buf, sizeof buf, "%20u", i + 1);
        // Puts the id straight into the record's bytes. A 32-bit number has at most 10 digits, so
        // the text is exactly 20 characters; the closing zero is not copied, as it would land in
        // the next field.
        std::memcpy(r.bytes.data() + t->fields()[static_cast<size_t>(id)].offset, buf, 20);
        t->append(r);
    }
    // Inside the timed part, so work left until the close counts towards the rate.
    t->close();
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    *rate = gRecords / s;
    return p;
}

// Leaves sign.dbf behind for the scans and for the record length in main(), so it has to run
// before them.
void BM_AppendExclusive(benchmark::State& st) {
    for (auto _ : st) fillTable(gDir / "sign.dbf", OpenMode::Exclusive, &gOurAppend);
    st.counters["rec/s"] = gOurAppend;
}

// Writes a file of its own and removes it, leaving the table the scans read untouched.
void BM_AppendShared(benchmark::State& st) {
    for (auto _ : st) fillTable(gDir / "shared.dbf", OpenMode::Shared, &gOurShared);
    st.counters["rec/s"] = gOurShared;
    fs::remove(gDir / "shared.dbf");
    fs::remove(gDir / "shared.fpt");
}

// Reads the table file through once so every scan starts from the page cache.
void warmCache() {
    std::ifstream in(gDir / "sign.dbf", std::ios::binary);
    std::vector<char> buf(1 << 20);
    // The last read comes up short and ends the loop, but its bytes have been read by then, so the
    // whole file is covered.
    while (in.read(buf.data(), static_cast<std::streamsize>(buf.size()))) {
    }
}

void BM_ScanOurs(benchmark::State& st) {
    warmCache();
    for (auto _ : st) {
        auto t = Table::open(gDir / "sign.dbf", OpenMode::Shared);
        const size_t nf = t->fields().size();
        uint64_t sum = 0;
        // Made once and refilled by getAll() for each record.
        std::vector<Value> vals(nf);
        auto start = std::chrono::steady_clock::now();
        // Record numbers start at 1 and the last one is included.
        t->scan(1, t->recordCount(), [&](uint32_t, const Record& rec) {
            t->getAll(rec, vals);
            uint64_t s = 0;  // local, so the loop does not store to sum for every value
            for (const Value& v : vals)
                s += v.isText() ? v.asText().size() : static_cast<uint64_t>(v.kind());
            sum += s;
        });
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        gOurScan = std::max(gOurScan, t->recordCount() / s);
        // Keeps the sum in use; without it the compiler could drop the decoding being measured.
        benchmark::DoNotOptimize(sum);
    }
    st.counters["rec/s"] = gOurScan;
}

#ifndef _WIN32  // the peer readers are Linux programs
// Runs the command through the shell and waits for it, so the time includes starting the program.
// A failure gives -1, which the callers skip.
double timeChild(const std::string& cmd) {
    auto start = std::chrono::steady_clock::now();
    int rc = std::system(cmd.c_str());
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (rc != 0) std::fprintf(stderr, "child failed (%d): %s\n", rc, cmd.c_str());
    return rc == 0 ? s : -1;
}

void BM_ScanPgdbf(benchmark::State& st) {
    warmCache();
    for (auto _ : st) {
        double s = timeChild("pgdbf -m '" + (gDir / "sign.fpt").string() + "' '" +
                             (gDir / "sign.dbf").string() + "' > /dev/null");
        if (s > 0) gPgdbf = std::max(gPgdbf, gRecords / s);
    }
    st.counters["rec/s"] = gPgdbf;
}

// dbfread is slow: it scans the first 100,000 records of the same file; rates compare.
void BM_ScanDbfread(benchmark::State& st) {
    uint32_t n = std::min<uint32_t>(gRecords, 100000);
    fs::path script = gDir / "scan.py";
    // The stream is a temporary, closed at the end of this statement, so the script is fully on
    // disk before Python starts.
    std::ofstream(script) << "import sys\nfrom dbfread import DBF\nn = int(sys.argv[2])\n"
                             "t = DBF(sys.argv[1], load=False)\nc = 0\n"
                             "for i, r in enumerate(t):\n    c += len(r)\n"
                             "    if i + 1 >= n: break\nprint(c)\n";
    warmCache();
    for (auto _ : st) {
        double s =
            timeChild("/usr/bin/python3 '" + script.string() + "' '" +
                      (gDir / "sign.dbf").string() + "' " + std::to_string(n) + " > /dev/null");
        // Divides by the n records read, not by gRecords, which makes the rate comparable with the
        // full scans.
        if (s > 0) gDbfread = std::max(gDbfread, n / s);
    }
    st.counters["rec/s"] = gDbfread;
}

#endif

}  // namespace

// Benchmarks run in the order registered here, so the table exists before the scans.
BENCHMARK(BM_AppendExclusive)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_AppendShared)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanOurs)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
#ifndef _WIN32
// Real time matters here because the work is done in a child process, outside this one's CPU time.
BENCHMARK(BM_ScanPgdbf)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScanDbfread)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

int main(int argc, char** argv) {
    gRecords = static_cast<uint32_t>(benchsupport::sized(gRecords, 2000));
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--records=", 10) == 0) {
            gRecords = static_cast<uint32_t>(std::strtoul(argv[i] + 10, nullptr, 10));
            // Closes the gap so the benchmark library does not see the option. Stepping i back
            // makes the loop look at the argument that moved into this place.
            for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
            --argc;
            --i;
        }
    }
    // TB_BENCH_DIR keeps the generated files in a folder of your choice for a closer look.
    const char* keep = std::getenv("TB_BENCH_DIR");
    if (keep) {
        gDir = keep;
        fs::create_directories(gDir);
    } else {
        std::random_device rd;
        // create_directory returns false for a folder already there, so another number is tried;
        // the folder removed at the end is thus one this run made.
        do {
            gDir = fs::temp_directory_path() / ("tbbench-" + std::to_string(rd()));
        } while (!fs::create_directory(gDir));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // With no sign.dbf, as when a filter leaves out the exclusive append, the length is 0 and the
    // GB/s figures print as 0.
    const unsigned rl = fs::exists(gDir / "sign.dbf")
                            ? Table::open(gDir / "sign.dbf", OpenMode::ReadOnly)->recordLength()
                            : 0;
    std::printf("\nrecords: %u, record length %u\n", gRecords, rl);
    std::printf("append exclusive  %12.0f rec/s  %5.2f GB/s  (target >= 700000 rec/s)\n",
                gOurAppend, gOurAppend * rl / 1e9);
    std::printf("append shared     %12.0f rec/s\n", gOurShared);
    std::printf("scan ours         %12.0f rec/s  %5.2f GB/s  (target >= 3 GB/s)\n", gOurScan,
                gOurScan * rl / 1e9);
    // The check also keeps the ratio from dividing by zero.
    if (gPgdbf > 0)
        std::printf("scan pgdbf        %12.0f rec/s  ratio %.1fx (target >= 10x)\n", gPgdbf,
                    gOurScan / gPgdbf);
    if (gDbfread > 0)
        std::printf("scan dbfread      %12.0f rec/s  ratio %.1fx (target >= 100x)\n", gDbfread,
                    gOurScan / gDbfread);
    if (!keep) fs::remove_all(gDir);
    return 0;
}

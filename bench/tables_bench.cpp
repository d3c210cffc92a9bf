// The program's own tables at size: the fifteen sign tags of the table registry built over
// 100,000 full sign records, and Index Data Files over a demo folder scaled to 100,000
// signs, 200,000 maintenance jobs and 100,000 usage lines.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>

#include "bench_size.h"
#include "data/paths.h"
#include "data/variables.h"
#include "frame/installation.h"
#include "frame/nqxbidx.h"
#include "frame/reindex.h"
#include "frame/table_registry.h"
#include "scratch.h"
#include "ui/scripted_prompter.h"
#include "wiring/wiring.h"
#include "xbase/compound_index.h"

namespace {

namespace fs = std::filesystem;
using namespace tb;

using benchsupport::right;

// The folder comes into being on the first call and is shared by both benchmarks, which stay apart
// by subfolder: one writes to `tags` plus the row count, the other to `demo`.
benchsupport::Scratch& scratch() {
    static benchsupport::Scratch f("tb_tables_bench_");
    return f;
}

// Appends n signs to a table that must already exist with these sixteen columns, since the indexes
// are used without a check. Seeding with n makes one build produce the same rows for the same size
// on each run, so timings compare like with like.
void fillSigns(const fs::path& file, uint32_t n) {
    std::mt19937 rng(n);
    auto t = xbase::Table::open(file, xbase::OpenMode::Exclusive);
    auto col = [&](const char* name) { return t->fieldIndex(name); };
    // Looked up once by name, so the loop below sets values by index and spends no time on names.
    const int id = col("sign_id"), no = col("sign_no"), legend = col("legend"), type = col("type"),
              route = col("route_no"), road = col("road_name"), unit = col("unit"),
              loc = col("loccode"), lp = col("log_point"), off = col("offset"),
              inter = col("inter_rout"), side = col("side"), face = col("dirface"),
              dir = col("roaddir"), date = col("date"), time = col("gpstime");
    // One record serves for all rows. The loop overwrites the same columns every time, so nothing
    // carries over, and columns it does not name stay as the blank record had them.
    xbase::Record r = t->blankRecord();
    for (uint32_t i = 0; i < n; ++i) {
        // Ids run from 1 to n without repeats; `fillDetail` draws its sign ids from the same
        // range.
        t->set(r, id, xbase::Value::text(right(i + 1)));
        t->set(r, no, xbase::Value::text(std::to_string(rng() % 200000)));
        t->set(
            r, legend,
            xbase::Value::text("R" + std::to_string(rng() % 90) + "-" + std::to_string(rng() % 9)));
        t->set(r, type, xbase::Value::text("TYPE " + std::to_string(rng() % 20)));
        t->set(r, route, xbase::Value::text("R" + std::to_string(100 + rng() % 80)));
        t->set(r, road, xbase::Value::text("ROAD " + std::to_string(rng() % 500)));
        t->set(r, unit, xbase::Value::text(std::to_string(rng() % 40)));
        t->set(r, loc, xbase::Value::text("S" + std::to_string(rng() % 5000)));
        // Units and decimal places: 1234567 units with 4 places is 123.4567, and the largest draw
        // gives 999.9999.
        t->set(r, lp, xbase::Value::number(xbase::Decimal{int64_t(rng() % 10000000), 4}));
        t->set(r, off, xbase::Value::text(std::to_string(rng() % 999)));
        t->set(r, inter, xbase::Value::text("R" + std::to_string(100 + rng() % 80)));
        t->set(r, side, xbase::Value::text(rng() % 2 ? "L" : "R"));
        t->set(r, face, xbase::Value::text(rng() % 2 ? "N" : "SE"));
        t->set(r, dir, xbase::Value::text(rng() % 2 ? "E" : "W"));
        // About one row in five gets day number 0, the others 2459000 to 2460999, so the date
        // column holds many equal values.
        t->set(r, date,
               xbase::Value::date(xbase::Date{int32_t(rng() % 5 ? 2459000 + rng() % 2000 : 0)}));
        t->set(r, time, xbase::Value::text(std::to_string(10 + rng() % 14) + ":00:00"));
        t->append(r);
    }
}

// Rows of a dated detail table pointing at signs: ids, dates, items.
void fillDetail(const fs::path& file, uint32_t n, uint32_t signs) {
    // The seed is one off from that of `fillSigns`, so a detail table of n rows does not replay
    // the draws of the n signs.
    std::mt19937 rng(n + 1);
    auto t = xbase::Table::open(file, xbase::OpenMode::Exclusive);
    xbase::Record r = t->blankRecord();
    // The detail tables name the same column differently, so the second name is tried when the
    // first gives a negative index. Sign, date and employee are written unchecked and need one of
    // their two names; the other columns are skipped when absent.
    const int sign =
        t->fieldIndex("sign_id") >= 0 ? t->fieldIndex("sign_id") : t->fieldIndex("signnum");
    const int mid = t->fieldIndex("maint_id");
    const int date = t->fieldIndex("date") >= 0 ? t->fieldIndex("date") : t->fieldIndex("rcvdate");
    const int emp =
        t->fieldIndex("employee") >= 0 ? t->fieldIndex("employee") : t->fieldIndex("empid");
    const int tag = t->fieldIndex("tagnum"), loc = t->fieldIndex("loc");
    for (uint32_t i = 0; i < n; ++i) {
        // Both fills format ids with `right`, so each row points at a sign that exists, provided
        // `signs` is the count given to `fillSigns`. It must not be 0, because it is the divisor.
        t->set(r, sign, xbase::Value::text(right(1 + rng() % signs)));
        if (mid >= 0) t->set(r, mid, xbase::Value::text(right(i + 1)));
        t->set(r, date, xbase::Value::date(xbase::Date{int32_t(2459000 + rng() % 2000)}));
        t->set(r, emp, xbase::Value::text("E" + std::to_string(rng() % 60)));
        if (tag >= 0) t->set(r, tag, xbase::Value::text("ITEM" + std::to_string(rng() % 3000)));
        if (loc >= 0) t->set(r, loc, xbase::Value::text(rng() % 3 ? "MAIN" : "NORTH"));
        t->append(r);
    }
}

void BM_SignTagsFromRegistry(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    scratch();
    const frame::TableDef& sign = *frame::findTable("sign");
    const fs::path dir = scratch().root / ("tags" + std::to_string(n));
    fs::create_directories(dir);
    // A copy, so that clearing the tags leaves the registry's row whole: the rows go in before
    // there is any tag, and the timed loop still builds from `sign.tags`.
    frame::TableDef bare = sign;
    bare.tags.clear();
    frame::createShippedTable(bare, dir);
    const fs::path file = dir / "sign.dbf";
    fillSigns(file, n);
    for (auto _ : state) {
        // The index of the previous pass goes first, while the table is closed, so each pass
        // builds from nothing. This step, the opening and the closing are all part of the measured
        // time.
        xbase::remCdx(file);
        auto t = xbase::Table::open(file, xbase::OpenMode::Exclusive);
        frame::buildTags(*t, sign.tags);
        t->close();
    }
    // Three passes over 100,000 signs with fifteen tags make 4,500,000 keys. Starting from a
    // double keeps the product from wrapping in 32 bits.
    const double keys = double(state.iterations()) * n * double(sign.tags.size());
    state.counters["keys/s"] = benchmark::Counter(keys, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SignTagsFromRegistry)
    ->Arg(benchsupport::sized(100000, 2000))
    ->Iterations(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_IndexDataFilesScaledDemo(benchmark::State& state) {
    const fs::path folder = scratch().root / "demo";
    data::Variables vars;
    vars.setText("cfsysdrv", folder.string() + "/");
    for (const char* v : {"cfi", "cfv", "cfs", "cfz", "cfm", "cft"}) vars.setText(v, "DATA/");
    data::Paths paths(vars, folder);
    const frame::ReindexEnv env{vars, paths};
    // The tables have to be written before the fills, which only open existing files.
    frame::writeShippedTables(vars, paths);
    const fs::path data = paths.dataFolder();
    const auto n = uint32_t(benchsupport::sized(100000, 2000));
    fillSigns(data / "sign.dbf", n);
    fillDetail(data / "maint2.dbf", 2 * n, n);
    fillDetail(data / "rsal.dbf", n, n);
    ui::ScriptedPrompter quiet;
    for (auto _ : state) {
        auto refused = frame::runIndexSteps(env);
        // A refused table turns the result into an error; otherwise the skipped work would show up
        // as a faster time.
        if (!refused.empty()) state.SkipWithError(("refused: " + refused.front().table).c_str());
    }
    // n signs, 2n maintenance jobs and n usage rows: 400,000 when n is 100,000.
    state.counters["rows"] = 4.0 * n;
}
// The tables are filled once ahead of the loop, so a single pass times the first indexing of fresh
// rows and does not average in repeats.
BENCHMARK(BM_IndexDataFilesScaledDemo)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

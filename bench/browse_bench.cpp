// The browse windows' first screen of rows: the sign browse over 10,000 and 100,000 signs
// and the maintenance browse over 200,000 jobs of 100,000 signs, with a narrow filter (a
// range on the order's leading key) and a wide one (every row passes). The first screen
// is what the window reads before it shows: one chunk of rows, no count.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>

#include "bench_size.h"
#include "data/session.h"
#include "frame/installation.h"
#include "frame/reindex.h"
#include "frame/table_registry.h"
#include "scratch.h"
#include "signs/brssign.h"
#include "ui/grid.h"
#include "upkeep/brsjobs.h"
#include "wiring/wiring.h"
#include "xbase/compound_index.h"

namespace {

namespace fs = std::filesystem;
using namespace tb;

using benchsupport::right;

benchsupport::Scratch& scratch() {
    static benchsupport::Scratch f("tb_browse_bench_");
    return f;
}

// A registry table with n rows from fill, its tags built after.
template <class Fill>
fs::path table(const char* name, uint32_t n, Fill fill) {
    return benchsupport::registryTable(scratch().root, name, n, fill);
}

fs::path signs(uint32_t n) {
    return table("sign", n, [n](xbase::Table& t, xbase::Record& r, uint32_t i, std::mt19937& rng) {
        t.set(r, t.fieldIndex("sign_id"), xbase::Value::text(right(i + 1)));
        t.set(r, t.fieldIndex("road_name"),
              xbase::Value::text("ROAD " + std::to_string(1000 + rng() % (n / 20))));
        t.set(r, t.fieldIndex("route_no"), xbase::Value::text("R" + std::to_string(rng() % 80)));
        t.set(r, t.fieldIndex("unit"), xbase::Value::text(std::to_string(rng() % 40)));
        t.set(r, t.fieldIndex("log_point"),
              xbase::Value::number(xbase::Decimal{int64_t(rng() % 10000000), 4}));
        t.set(r, t.fieldIndex("cost"),
              xbase::Value::number(xbase::Decimal{int64_t(rng() % 9000), 2}));
    });
}

fs::path jobs(uint32_t n, uint32_t signCount) {
    return table(
        "maint2", n, [signCount](xbase::Table& t, xbase::Record& r, uint32_t i, std::mt19937& rng) {
            t.set(r, t.fieldIndex("maint_id"), xbase::Value::text(right(i + 1)));
            t.set(r, t.fieldIndex("sign_id"), xbase::Value::text(right(1 + rng() % signCount)));
            t.set(r, t.fieldIndex("date"),
                  xbase::Value::date(xbase::Date{int32_t(2459000 + rng() % 3000)}));
        });
}

// The rows the window reads before it shows.
int firstScreen(data::Cursor& rows, const ui::GridPairing& pairing) {
    rows.goTop();
    ui::CursorModel m(rows, {{.controlSource = "sign_id", .header = {}}}, nullptr, pairing);
    return m.rowCount();
}

void BM_SignBrowseFirstScreen(benchmark::State& state) {
    const uint32_t n = uint32_t(state.range(0));
    const bool narrow = state.range(1) != 0;
    data::Session session("bench");
    data::Cursor& sign = session.open("sign", signs(n));
    const ui::BrowseSelection sel = signs::brssignSelection();
    data::Variables vars;
    if (narrow) {  // one road of about twenty signs
        vars.setText("s1roadnameb6", "ROAD 1250");
        vars.setText("s1roadnamee6", "ROAD 1250");
    }
    const ui::BrowseOrder log = sel.orders[6];  // "Road Name/Log Point"
    sign.setOrder(log.tag);
    sign.setFilter(ui::selectionFilter(sel, vars, log));
    int shown = 0;
    for (auto _ : state) shown = firstScreen(sign, {});
    state.counters["rows"] = shown;
}
BENCHMARK(BM_SignBrowseFirstScreen)
    ->ArgsProduct({{benchsupport::sized(10000, 500), benchsupport::sized(100000, 2000)}, {1, 0}})
    ->ArgNames({"signs", "narrow"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The maintenance browse: 0 rows driven by the signs (road-name order), 1 by the jobs
// (date order); narrow is one road or one week.
void BM_JobBrowseFirstScreen(benchmark::State& state) {
    const bool byJobs = state.range(0) != 0;
    const bool narrow = state.range(1) != 0;
    data::Session session("bench");
    const auto nSigns = uint32_t(benchsupport::sized(100000, 2000));
    data::Cursor& sign = session.open("sign", signs(nSigns));
    data::Cursor& job = session.open("maint2", jobs(2 * nSigns, nSigns));
    const ui::BrowseSelection sel = upkeep::brsmaintSelection();
    data::Variables vars;
    for (const ui::SelectionRange& r : sel.ranges) {
        vars.set(ui::fromQ(r.from), ui::rangeDefault(r, false));
        vars.set(ui::fromQ(r.to), ui::rangeDefault(r, true));
    }
    for (const ui::BrowseList& l : sel.lists) vars.setText(ui::fromQ(l.choice.name), "All");
    if (narrow && byJobs) {
        vars.setDate("dateb8", xbase::Date{2460000});
        vars.setDate("datee8", xbase::Date{2460006});
    } else if (narrow) {
        vars.setText("roadnameb8", "ROAD 3250");
        vars.setText("roadnamee8", "ROAD 3250");
    }
    const ui::BrowseOrder order = byJobs ? sel.orders[5] : sel.orders[0];
    job.setOrder("sign_id");
    sign.setFilter(ui::browseFilter(ui::rangeConditions(sel.ranges, vars, true, "sign"),
                                    byJobs ? std::string() : order.tag, order.lead));
    job.setFilter(ui::selectionFilter(sel, vars, order));
    ui::GridPairing pairing;
    data::Cursor* rows = nullptr;
    if (byJobs) {
        sign.setOrder("sign_id");
        job.setOrder(order.tag);
        pairing = {&sign, "sign_id", "sign_id", false};
        rows = &job;
    } else {
        sign.setOrder(order.tag);
        pairing = {&job, "sign_id", "sign_id", true};
        rows = &sign;
    }
    int shown = 0;
    for (auto _ : state) shown = firstScreen(*rows, pairing);
    state.counters["rows"] = shown;
}
BENCHMARK(BM_JobBrowseFirstScreen)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"byJobs", "narrow"})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// The Inventory Master File reports over 5,000 items, 100,000 receipts and 100,000 usage
// lines: the ledger with its FIFO valuation from the selection to the layout's data (time
// and the peak memory of the run), the form's whole run of the FIFO ledger summary to a
// PDF through its work table, and on one busy item the layered FIFO draw against the walk
// as written (the quadratic one) on the same layers.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <random>
#include <string>
#include <unistd.h>

#include "../tests/invreports/fifo_oracle.h"
#include "../tests/support/recording_host.h"
#include "bench_size.h"
#include "sign_form_install.h"
#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/reindex.h"
#include "frame/table_registry.h"
#include "invreports/raw_fifo.h"
#include "invreports/selraw.h"
#include "invreports/selraw_select.h"
#include "wiring/wiring.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using namespace tb;
namespace inv = tb::invreports;

const uint32_t kItems = uint32_t(benchsupport::sized(5000, 50));
const uint32_t kReceipts = uint32_t(benchsupport::sized(100000, 1000));
const uint32_t kUsage = uint32_t(benchsupport::sized(100000, 1000));

std::string item(uint32_t i) { return "ITEM-" + std::to_string(i); }

// Resident memory of the process in kB: its peak since the last reset, or now.
long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0) return std::stol(line.substr(6));
    return 0;
}
long peakKb() { return statusKb("VmHWM:"); }
long nowKb() { return statusKb("VmRSS:"); }
// What the set-up freed goes back first, so the peak is the run's own.
void resetPeak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

struct Folder {
    fs::path root = fs::temp_directory_path() / ("tb_invreports_bench_" + std::to_string(getpid()));
    Folder() {
        fs::remove_all(root);
        fs::create_directories(root);
        wiring::registerAll();
        for (const char* t : {"raw", "rrcp", "rsal", "radj", "rord", "rtrans"}) {
            const frame::TableDef& def = *frame::findTable(t);
            frame::TableDef bare = def;
            bare.tags.clear();
            bare.rows.clear();
            frame::createShippedTable(bare, root);
        }
        for (const char* t : {"rquo", "rawrpts"})
            frame::createShippedTable(*frame::findTable(t), root);
        std::mt19937 rng(7);
        auto fill = [&](const char* name, uint32_t n, auto row) {
            auto t = xbase::Table::open(root / (std::string(name) + ".dbf"),
                                        xbase::OpenMode::Exclusive);
            xbase::Record r = t->blankRecord();
            for (uint32_t i = 0; i < n; ++i) {
                row(*t, r, i);
                t->append(r);
            }
            frame::buildTags(*t, frame::findTable(name)->tags);
            t->close();
        };
        auto set = [](xbase::Table& t, xbase::Record& r, const char* f, xbase::Value v) {
            t.set(r, t.fieldIndex(f), std::move(v));
        };
        const xbase::Date start = xbase::Date::fromYmd(2020, 1, 1);
        fill("raw", kItems, [&](xbase::Table& t, xbase::Record& r, uint32_t i) {
            set(t, r, "tagnum", xbase::Value::text(item(i)));
            set(t, r, "loc", xbase::Value::text("MAIN"));
            set(t, r, "acode", xbase::Value::text("Y"));
            set(t, r, "acost", xbase::Value::number({2500, 3}));
            set(t, r, "qtyhand", xbase::Value::number({int64_t(rng() % 50000), 3}));
        });
        auto line = [&](xbase::Table& t, xbase::Record& r, uint32_t) {
            set(t, r, "tagnum", xbase::Value::text(item(rng() % kItems)));
            set(t, r, "loc", xbase::Value::text("MAIN"));
            set(t, r, "rcvdate", xbase::Value::date(xbase::Date{start.jdn + int32_t(rng() % 1800)}));
            set(t, r, "rcvqty", xbase::Value::number({int64_t(1000 + rng() % 20000), 3}));
            set(t, r, "cost", xbase::Value::number({int64_t(500 + rng() % 5000), 3}));
        };
        fill("rrcp", kReceipts, line);
        fill("rsal", kUsage, line);
        fill("radj", 0, line);
        fill("rord", 0, line);
    }
    ~Folder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};
Folder& folder() {
    static Folder f;
    return f;
}

void BM_SelrawFifoLedger(benchmark::State& state) {
    Folder& f = folder();
    data::Session s("bench");
    for (const char* t : {"raw", "rrcp", "rsal", "radj", "rord", "rtrans"})
        s.open(t, f.root / (std::string(t) + ".dbf"), xbase::OpenMode::ReadOnly);
    data::Variables v;
    v.setText("whatform1", state.range(0) ? "FIFO Detail Usage Report"
                                          : "Ledger Report (based on FIFO)");
    v.setDate("btdate", xbase::Date::fromYmd(2022, 1, 1));
    v.setDate("etdate", xbase::Date::fromYmd(2023, 12, 31));
    long peak = 0, before = 0;
    size_t lines = 0;
    for (auto _ : state) {
        resetPeak();
        before = nowKb();
        auto run = inv::prepareSelraw(s, v, {});
        peak = std::max(peak, peakKb() - before);
        lines = run && run->ledger ? run->ledger->count() : 0;
        benchmark::DoNotOptimize(run);
    }
    // What the run added to the process at its peak, and what the process held before.
    state.counters["runPeakMB"] = double(peak) / 1024.0;
    state.counters["beforeMB"] = double(before) / 1024.0;
    state.counters["ledgerLines"] = double(lines);
}
BENCHMARK(BM_SelrawFifoLedger)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("usageReport")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The form's run: Ledger Summary (FIFO) to a PDF, the items selected into its work table
// in the data folder, the ledger and FIFO values computed there, one line per item.
void BM_SelrawFormToPdf(benchmark::State& state) {
    Folder& f = folder();
    data::Variables vars;
    vars.setText("cfsysdrv", f.root.parent_path().string() + "/");
    vars.setText("cfi", f.root.filename().string() + "/");
    data::Paths paths(vars, f.root);
    data::Session session("bench");
    ui::DataContext ctx{&session, &vars, &paths};
    ui::setProgramContext(ctx);
    tbtest::RecordingHost host;
    long peak = 0;
    {
        ui::ReportSelectionForm form(inv::selrawScreen(), ctx, nullptr);
        if (!form.ok()) {
            state.SkipWithError("the form did not open");
            return;
        }
        form.host = &host;
        // The layouts of the source tree, beside the build folder.
        std::error_code ec;
        form.layoutFolder = fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() /
                            "reports";
        vars.setText("whatform1", "Ledger Summary (FIFO)");
        vars.setDate("btdate", xbase::Date::fromYmd(2022, 1, 1));
        vars.setDate("etdate", xbase::Date::fromYmd(2023, 12, 31));
        form.pdffilename->setText(QString::fromStdString((f.root / "ledger.pdf").string()));
        for (auto _ : state) {
            resetPeak();
            const long before = nowKb();
            form.clickOutput(QStringLiteral("PDF"));
            peak = std::max(peak, peakKb() - before);
        }
    }
    state.counters["runPeakMB"] = double(peak) / 1024.0;
    std::error_code ec;
    state.counters["pdfKB"] = double(fs::file_size(f.root / "ledger.pdf", ec)) / 1024.0;
}
BENCHMARK(BM_SelrawFormToPdf)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// One item with n receipts and n usage lines: the period's consumptions drawn newest first
// from the used-up parts, by the layered draw (0) or the walk as written (1).
void BM_FifoBusyItem(benchmark::State& state) {
    const int n = int(state.range(0));
    std::mt19937 rng(11);
    inv::Layers base;
    for (int i = 0; i < n; ++i) {
        const data::Decimal q{int64_t(1000 + rng() % 9000), 3};
        base.list.push_back({xbase::Date{2459000 - i}, uint32_t(n - i), q,
                             data::Decimal{int64_t(500 + rng() % 5000), 3}, q, q});
    }
    std::vector<data::Decimal> draws;
    for (int i = 0; i < n; ++i) draws.push_back({int64_t(500 + rng() % 9000), 3});
    const inv::Drawer drawer = state.range(1) ? &fifotest::drawAsWritten : &inv::draw;
    data::Decimal total;
    for (auto _ : state) {
        inv::Layers l = base;
        total = data::Decimal{0, 3};
        for (const data::Decimal& q : draws) total = total + drawer(l, inv::Work::Left2, q);
        benchmark::DoNotOptimize(total);
    }
    state.counters["value"] = total.toDouble();
}
BENCHMARK(BM_FifoBusyItem)
    ->ArgsProduct({{benchsupport::sized(1000, 20), benchsupport::sized(10000, 200)}, {0, 1}})
    ->ArgNames({"receipts", "asWritten"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runQtBenchmarks(argc, argv, [] {});
}

// The all-signs map window over 50,000 signs: the point list read once in `drive` order,
// and the window with its list filled and the first page written (the browser's drawing is
// not timed). Peak resident memory of the run is reported with each.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QDir>
#include <filesystem>
#include <random>
#include <string>

#include "bench_size.h"
#include "data/session.h"
#include "frame/installation.h"
#include "frame/reindex.h"
#include "frame/table_registry.h"
#include "maps/map_window.h"
#include "pictures/map_views.h"
#include "scratch.h"
#include "wiring/wiring.h"

namespace {

namespace fs = std::filesystem;
using namespace tb;

// Built on the first call and then shared by both benchmarks, so their tables and the working
// folder stay under one root until the program's statics are destroyed.
benchsupport::Scratch& scratch() {
    static benchsupport::Scratch f("tb_map_bench_");
    return f;
}

// Row i, counted from zero, becomes sign number i + 1. The fields draw from the one generator in
// turn, so adding, dropping or moving a draw changes the values of the fields and rows after it.
fs::path signs(uint32_t n) {
    return benchsupport::registryTable(
        scratch().root, "sign", n,
        [](xbase::Table& t, xbase::Record& r, uint32_t i, std::mt19937& rng) {
            auto num = [](int64_t v, int dec) {
                return xbase::Value::number(xbase::Decimal{v, dec});
            };
            t.set(r, t.fieldIndex("sign_no"), xbase::Value::text(std::to_string(i + 1)));
            t.set(r, t.fieldIndex("legend"),
                  xbase::Value::text("R" + std::to_string(rng() % 40) + "-1"));
            // Names run from ROAD 1000 to ROAD 3499. With 50,000 signs that is about 20 signs to a
            // road, so the ordered read meets many equal names.
            t.set(r, t.fieldIndex("road_name"),
                  xbase::Value::text("ROAD " + std::to_string(1000 + rng() % 2500)));
            t.set(r, t.fieldIndex("side"), xbase::Value::text(rng() % 2 ? "N" : "S"));
            t.set(r, t.fieldIndex("log_point"), num(int64_t(rng() % 10000000), 4));
            // The integers are scaled by 8 decimals: 4000000000 is 40.00000000, so latitudes fall
            // from 40 up to just under 41.
            t.set(r, t.fieldIndex("latitude"), num(int64_t(4000000000 + rng() % 100000000), 8));
            // The cast to a signed type comes before the minus, so the result is a true negative,
            // between -83 and -84.
            t.set(r, t.fieldIndex("longitude"), num(-int64_t(8300000000 + rng() % 100000000), 8));
        });
}

// Linux gives ru_maxrss in kB, hence the division. It is a high-water mark of the whole process
// and doesn't fall between benchmarks.
double peakMb() {
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    return double(ru.ru_maxrss) / 1024.0;
}

void BM_AllSignPoints(benchmark::State& state) {
    const fs::path file = signs(uint32_t(state.range(0)));
    size_t n = 0;
    for (auto _ : state) {
        // A new session for each pass puts the opening of the table inside the measured time.
        data::Session session("bench");
        data::Cursor& sign = session.open("sign", file, xbase::OpenMode::Shared);
        n = pictures::driveOrderPoints(sign).size();
    }
    state.counters["points"] = double(n);
    state.counters["peak_MB"] = peakMb();
}
BENCHMARK(BM_AllSignPoints)
    ->Arg(benchsupport::sized(50000, 500))
    ->ArgName("signs")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void BM_AllSignsWindowFirstPage(benchmark::State& state) {
    const fs::path file = signs(uint32_t(state.range(0)));
    QDir::setCurrent(QString::fromStdString(scratch().root.string()));
    for (auto _ : state) {
        data::Session session("bench");
        data::Cursor& sign = session.open("sign", file, xbase::OpenMode::Shared);
        maps::MapWindowSetup setup;
        setup.type = maps::MapType::Hybrid;
        maps::MapWindow* w = maps::MapWindow::open(setup, pictures::driveOrderPoints(sign));
        w->showMap();
        state.PauseTiming();
        // The window is deleted with the clock stopped, while the session it was filled from is
        // still open.
        delete w;
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMb();
}
BENCHMARK(BM_AllSignsWindowFirstPage)
    ->Arg(benchsupport::sized(50000, 500))
    ->ArgName("signs")
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// The application object lives inside main, so the browser is gone before the program's
// static objects are.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    tb::maps::prepareWebEngine();
    // Qt is shown only the program name; the real argc goes to the benchmark library, which takes
    // out the flags it knows before the leftovers are rejected.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The sign report over 50,000 signs: the selection into its work table with the due dates
// computed, then the first page of the preview, and the whole report to a PDF; time per
// run and the process's peak resident memory (which the number of pages does not move:
// rows come from the work table and pages are written as they are made).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>

#include "bench_size.h"
#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/reindex.h"
#include "frame/table_registry.h"
#include "report/cursor_source.h"
#include "report/layout.h"
#include "report/report.h"
#include "signreports/selsign.h"
#include "ui/scripted_prompter.h"
#include "wiring/wiring.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using namespace tb;
using xbase::Value;

double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// A preview that paints nothing: the benchmark paints the first page itself.
class NoPreview : public report::OutputHost {
  public:
    bool choosePrinter(QPrinter&) override { return false; }
    void showPreview(const std::string&, const std::function<void(QPrinter&)>&) override {}
    void openDocument(const fs::path&) override {}
};

struct Install {
    fs::path root;
    data::Variables vars;
    std::unique_ptr<data::Paths> paths;
    data::Session session{"bench"};
    ui::DataContext ctx;

    explicit Install(int count) {
        root = fs::temp_directory_path() / ("tb_selsign_bench_" + std::to_string(count));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        fs::create_directories(root / "pdffiles");
        vars.setText("cfsysdrv", root.string() + "/");
        for (const char* v : {"cfi", "cfv", "cfs"}) vars.setText(v, "data/");
        paths = std::make_unique<data::Paths>(vars, root);
        for (const char* t : {"sign", "tabmanuf", "town", "rdmast"})
            frame::createShippedTable(*frame::findTable(t), root / "data");
        {
            auto t = xbase::Table::open(root / "data" / "sign.dbf", xbase::OpenMode::Exclusive);
            char buf[40];
            const char* roads[] = {"MAIN ST", "OAK AVE", "MILL CREEK ROAD", "CR 5", "ELM"};
            for (int i = 1; i <= count; ++i) {
                xbase::Record rec = t->blankRecord();
                std::snprintf(buf, sizeof buf, "%20d", i);
                t->set(rec, t->fieldIndex("sign_id"), Value::text(buf));
                std::snprintf(buf, sizeof buf, "N%06d", (i * 7919) % count);
                t->set(rec, t->fieldIndex("sign_no"), Value::text(buf));
                t->set(rec, t->fieldIndex("legend"), Value::text(i % 2 ? "R1-1" : "W1-2"));
                t->set(rec, t->fieldIndex("desc"), Value::text(i % 2 ? "STOP" : "CURVE"));
                t->set(rec, t->fieldIndex("road_name"), Value::text(roads[i % 5]));
                t->set(rec, t->fieldIndex("route_no"), Value::text(i % 3 ? "CR 12" : "M-43"));
                t->set(rec, t->fieldIndex("unit"), Value::text(i % 4 ? "01" : "02"));
                t->set(rec, t->fieldIndex("log_point"),
                       Value::number(xbase::Decimal{(i * 37) % 9999999, 4}));
                t->set(rec, t->fieldIndex("manuf"),
                       Value::text(i % 3 ? "HIGH INTENSITY" : "ENGINEER GRADE"));
                t->set(rec, t->fieldIndex("dateer"),
                       Value::date(xbase::Date::fromYmd(2000 + i % 20, 1 + i % 12, 1 + i % 28)));
                t->append(rec);
            }
        }
        {
            auto t = xbase::Table::open(root / "data" / "tabmanuf.dbf", xbase::OpenMode::Exclusive);
            for (auto [m, life] : {std::pair{"HIGH INTENSITY", 10}, {"ENGINEER GRADE", 7}}) {
                xbase::Record rec = t->blankRecord();
                t->set(rec, t->fieldIndex("manuf"), Value::text(m));
                t->set(rec, t->fieldIndex("lifeyears"), Value::number(xbase::Decimal{life, 0}));
                t->append(rec);
            }
        }
        for (const char* t : {"sign", "tabmanuf"})
            frame::reindexTable(*frame::findTable(t), {vars, *paths});
        ctx = {&session, &vars, paths.get()};
        ui::setProgramContext(ctx);
    }
    ~Install() {
        session.closeAll();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Install& installation(int count) {
    static std::map<int, std::unique_ptr<Install>> made;
    auto& slot = made[count];
    if (!slot) slot = std::make_unique<Install>(count);
    return *slot;
}

// The form as a user runs it: every sign, the due dates computed (a To date before the
// default), in road-name order, "One Line Format".
std::unique_ptr<signreports::Selsign> openForm(Install& in, report::OutputHost& host) {
    auto form = std::make_unique<signreports::Selsign>(in.ctx);
    form->host = &host;
    form->layoutFolder = TB_SOURCE_DIR "/reports";
    in.vars.set("datede2", Value::date(xbase::Date::fromYmd(9999, 1, 1)));
    return form;
}

void BM_SelsignFirstPreviewPage(benchmark::State& state) {
    Install& in = installation(int(state.range(0)));
    NoPreview host;
    auto form = openForm(in, host);
    int64_t rows = 0;
    form->beforeOutput = [&](ui::SelectionRun& r) {
        const report::Layout layout =
            report::loadLayout(report::findLayout(form->layoutFolder, "signb"));
        report::CursorSource src(r.result);
        report::Report report(layout, src);
        QImage page(612 * 2, 792 * 2, QImage::Format_RGB32);
        QPainter painter(&page);
        benchmark::DoNotOptimize(report.paintPage(1, painter, {}));
        rows = int64_t(r.result.recordCount());
    };
    for (auto _ : state) form->clickOutput(QStringLiteral("Screen"));
    state.counters["signs"] = double(rows);
    state.counters["MB_peak_rss"] = peakRssMb();
}

void BM_SelsignWholePdf(benchmark::State& state) {
    Install& in = installation(int(state.range(0)));
    NoPreview host;
    auto form = openForm(in, host);
    const fs::path pdf = in.root / "pdffiles" / "SIGNMAST.pdf";
    form->pdffilename->setText(QString::fromStdString(pdf.string()));
    for (auto _ : state) form->clickOutput(QStringLiteral("PDF"));
    state.counters["MB_pdf"] = double(fs::file_size(pdf)) / (1024.0 * 1024.0);
    state.counters["MB_peak_rss"] = peakRssMb();
}

BENCHMARK(BM_SelsignFirstPreviewPage)
    ->Arg(benchsupport::sized(50000, 300))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_SelsignWholePdf)
    ->Arg(benchsupport::sized(5000, 100))
    ->Arg(benchsupport::sized(50000, 300))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    wiring::registerAll();
    ui::ScriptedPrompter prompter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

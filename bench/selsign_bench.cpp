// The sign report over 50,000 signs: the selection into its work table with the due dates
// computed, then the first page of the preview, and the whole report to a PDF; time per
// run and the process's peak resident memory (which the number of pages does not move:
// rows come from the work table and pages are written as they are made).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <filesystem>
#include <map>
#include <memory>

#include "bench_size.h"
#include "install.h"
#include "report/cursor_source.h"
#include "report/layout.h"
#include "report/report.h"
#include "signreports/selsign.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using namespace tb;
using xbase::Value;
using namespace benchsupport;

// count signs with their descriptions, sheeting and erection dates, two sheetings' lives.
std::unique_ptr<Install> install(int count) {
    auto fill = [count](const fs::path& data) {
        appendSigns(data, count, [](xbase::Table& t, xbase::Record& rec, int i) {
            t.set(rec, t.fieldIndex("desc"), Value::text(i % 2 ? "STOP" : "CURVE"));
            t.set(rec, t.fieldIndex("manuf"),
                  Value::text(i % 3 ? "HIGH INTENSITY" : "ENGINEER GRADE"));
            t.set(rec, t.fieldIndex("dateer"),
                  Value::date(xbase::Date::fromYmd(2000 + i % 20, 1 + i % 12, 1 + i % 28)));
        });
        auto t = xbase::Table::open(data / "tabmanuf.dbf", xbase::OpenMode::Exclusive);
        for (auto [m, life] : {std::pair{"HIGH INTENSITY", 10}, {"ENGINEER GRADE", 7}}) {
            xbase::Record rec = t->blankRecord();
            t->set(rec, t->fieldIndex("manuf"), Value::text(m));
            t->set(rec, t->fieldIndex("lifeyears"), Value::number(xbase::Decimal{life, 0}));
            t->append(rec);
        }
    };
    return std::make_unique<Install>(
        "tb_selsign_bench_" + std::to_string(count),
        std::initializer_list<const char*>{"sign", "tabmanuf", "town", "rdmast"}, fill,
        std::initializer_list<const char*>{"sign", "tabmanuf"});
}

Install& installation(int count) {
    static std::map<int, std::unique_ptr<Install>> made;
    auto& slot = made[count];
    if (!slot) slot = install(count);
    return *slot;
}

// The form as a user runs it: every sign, the due dates computed (a To date before the
// default), in road-name order, "One Line Format".
std::unique_ptr<ui::ReportSelectionForm> openForm(Install& in, report::OutputHost& host) {
    auto form = openReport(in, host, signreports::selsignScreen());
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
    return benchsupport::runQtBenchmarks(argc, argv, [] {});
}

// The maintenance and labour reports over 50,000 signs and 200,000 jobs with a material
// line for every other job: the complete maintenance report with its materials (the jobs
// read once and grouped by sign, then the first page of the preview; and a narrow date
// range walked on the date tag, to a PDF), and the labour report (the join into its work
// table, then Summary to a PDF); time per run and the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "bench_size.h"
#include "install.h"
#include "report/layout.h"
#include "report/report.h"
#include "signreports/sellabor.h"
#include "signreports/selmaint.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using namespace tb;
using xbase::Value;
using namespace benchsupport;

// signs signs and jobs jobs spread over them, a material line for every other job.
std::unique_ptr<Install> install(int signs, int jobs) {
    auto fill = [&](const fs::path& data) {
        appendSigns(data, signs);
        auto m = xbase::Table::open(data / "maint2.dbf", xbase::OpenMode::Exclusive);
        auto r = xbase::Table::open(data / "rsal.dbf", xbase::OpenMode::Exclusive);
        const char* emps[] = {"JDS", "MKR", "ABC", "XYZ"};
        const char* works[] = {"STRAIGHTEN SIGN", "REPLACE SIGN", "CLEAN SIGN"};
        char buf[40];
        for (int j = 1; j <= jobs; ++j) {
            xbase::Record rec = m->blankRecord();
            std::snprintf(buf, sizeof buf, "%20d", j);
            const std::string id = buf;
            m->set(rec, m->fieldIndex("maint_id"), Value::text(id));
            std::snprintf(buf, sizeof buf, "%20d", 1 + (j * 7) % signs);
            m->set(rec, m->fieldIndex("sign_id"), Value::text(buf));
            m->set(rec, m->fieldIndex("date"),
                   Value::date(xbase::Date::fromYmd(2015 + j % 10, 1 + j % 12, 1 + j % 28)));
            m->set(rec, m->fieldIndex("employee"), Value::text(emps[j % 4]));
            m->set(rec, m->fieldIndex("rep_work1"), Value::text(works[j % 3]));
            m->set(rec, m->fieldIndex("hours"), Value::number(xbase::Decimal{150, 2}));
            m->set(rec, m->fieldIndex("labor"), Value::number(xbase::Decimal{3675, 2}));
            m->set(rec, m->fieldIndex("complete"), Value::text("Y"));
            m->append(rec);
            if (j % 2) continue;
            xbase::Record line = r->blankRecord();
            r->set(line, r->fieldIndex("maint_id"), Value::text(id));
            r->set(line, r->fieldIndex("tagnum"), Value::text("POST-U-10"));
            r->set(line, r->fieldIndex("desc1"), Value::text("U-CHANNEL POST 10 FT"));
            r->set(line, r->fieldIndex("rcvqty"), Value::number(xbase::Decimal{1000, 3}));
            r->append(line);
        }
    };
    return std::make_unique<Install>(
        "tb_maint_bench_" + std::to_string(signs),
        std::initializer_list<const char*>{"sign", "town", "maint2", "rsal", "dwsfmast", "tabpwork",
                                           "tabswork", "tabcause"},
        fill, std::initializer_list<const char*>{"sign", "maint2", "rsal"});
}

Install& installation() {
    static std::unique_ptr<Install> made;
    if (!made)
        made =
            install(int(benchsupport::sized(50000, 300)), int(benchsupport::sized(200000, 1200)));
    return *made;
}

void complete(Install& in) {
    in.vars.setText("rpt_type2", "Complete");
    in.vars.setText("prtmat", "Yes");
    in.vars.setText("prtmemo", "No");
}

// Every job of every sign in road-name order: the rows stepped, the first page painted.
void BM_MaintenanceFirstPreviewPage(benchmark::State& state) {
    Install& in = installation();
    NoPreview host;
    auto form = openReport(in, host, signreports::selmaintScreen());
    complete(in);
    int64_t rows = 0;
    form->beforeOutputRows = [&](report::ReportSource& src) {
        const report::Layout layout =
            report::loadLayout(report::findLayout(form->layoutFolder, "maint2nm"));
        report::Report report(layout, src);
        QImage page(612 * 2, 792 * 2, QImage::Format_RGB32);
        QPainter painter(&page);
        benchmark::DoNotOptimize(report.paintPage(1, painter, {}));
        rows = 0;
        for (bool ok = src.first(); ok; ok = src.next()) ++rows;
    };
    for (auto _ : state) form->clickOutput(QStringLiteral("Screen"));
    state.counters["jobs"] = double(rows);
    state.counters["MB_peak_rss"] = peakRssMb();
}

// A month of jobs, found on the date tag, to a whole PDF.
void BM_MaintenanceMonthPdf(benchmark::State& state) {
    Install& in = installation();
    NoPreview host;
    auto form = openReport(in, host, signreports::selmaintScreen());
    complete(in);
    in.vars.set("dateb2", Value::date(xbase::Date::fromYmd(2020, 3, 1)));
    in.vars.set("datee2", Value::date(xbase::Date::fromYmd(2020, 3, 31)));
    const fs::path pdf = in.root / "pdffiles" / "SIGNMNT.pdf";
    form->pdffilename->setText(QString::fromStdString(pdf.string()));
    for (auto _ : state) form->clickOutput(QStringLiteral("PDF"));
    state.counters["MB_pdf"] = double(fs::file_size(pdf)) / (1024.0 * 1024.0);
    state.counters["MB_peak_rss"] = peakRssMb();
}

// Every job joined to its sign into the work table, in sign-work order, Summary to a PDF.
void BM_LabourSummaryPdf(benchmark::State& state) {
    Install& in = installation();
    NoPreview host;
    auto form = openReport(in, host, signreports::sellaborScreen());
    in.vars.setText("rpt_type2", "Summary");
    in.vars.setText("rpt_srt2", "Sign Work");
    const fs::path pdf = in.root / "pdffiles" / "signlab.pdf";
    form->pdffilename->setText(QString::fromStdString(pdf.string()));
    int64_t rows = 0;
    form->beforeOutput = [&](ui::SelectionRun& r) { rows = int64_t(r.result.recordCount()); };
    for (auto _ : state) form->clickOutput(QStringLiteral("PDF"));
    state.counters["jobs"] = double(rows);
    state.counters["MB_peak_rss"] = peakRssMb();
}

BENCHMARK(BM_MaintenanceFirstPreviewPage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MaintenanceMonthPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LabourSummaryPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
    return benchsupport::runQtBenchmarks(argc, argv, [] {});
}

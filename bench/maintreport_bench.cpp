// The maintenance and labour reports over 50,000 signs and 200,000 jobs with a material
// line for every other job: the complete maintenance report with its materials (the jobs
// read once and grouped by sign, then the first page of the preview; and a narrow date
// range walked on the date tag, to a PDF), and the labour report (the join into its work
// table, then Summary to a PDF); time per run and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <filesystem>
#include <map>

#include "bench_size.h"
#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/reindex.h"
#include "frame/table_registry.h"
#include "report/layout.h"
#include "report/report.h"
#include "signreports/sellabor.h"
#include "signreports/selmaint.h"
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

    Install(int signs, int jobs) {
        root = fs::temp_directory_path() / ("tb_maint_bench_" + std::to_string(signs));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        fs::create_directories(root / "pdffiles");
        vars.setText("cfsysdrv", root.string() + "/");
        for (const char* v : {"cfi", "cfv", "cfs"}) vars.setText(v, "data/");
        paths = std::make_unique<data::Paths>(vars, root);
        for (const char* t : {"sign", "town", "maint2", "rsal", "dwsfmast", "tabpwork",
                              "tabswork", "tabcause"})
            frame::createShippedTable(*frame::findTable(t), root / "data");
        char buf[40];
        {
            auto t = xbase::Table::open(root / "data" / "sign.dbf", xbase::OpenMode::Exclusive);
            const char* roads[] = {"MAIN ST", "OAK AVE", "MILL CREEK ROAD", "CR 5", "ELM"};
            for (int i = 1; i <= signs; ++i) {
                xbase::Record rec = t->blankRecord();
                std::snprintf(buf, sizeof buf, "%20d", i);
                t->set(rec, t->fieldIndex("sign_id"), Value::text(buf));
                std::snprintf(buf, sizeof buf, "N%06d", (i * 7919) % signs);
                t->set(rec, t->fieldIndex("sign_no"), Value::text(buf));
                t->set(rec, t->fieldIndex("legend"), Value::text(i % 2 ? "R1-1" : "W1-2"));
                t->set(rec, t->fieldIndex("road_name"), Value::text(roads[i % 5]));
                t->set(rec, t->fieldIndex("route_no"), Value::text(i % 3 ? "CR 12" : "M-43"));
                t->set(rec, t->fieldIndex("unit"), Value::text(i % 4 ? "01" : "02"));
                t->set(rec, t->fieldIndex("log_point"),
                       Value::number(xbase::Decimal{(i * 37) % 9999999, 4}));
                t->append(rec);
            }
        }
        {
            auto m = xbase::Table::open(root / "data" / "maint2.dbf", xbase::OpenMode::Exclusive);
            auto r = xbase::Table::open(root / "data" / "rsal.dbf", xbase::OpenMode::Exclusive);
            const char* emps[] = {"JDS", "MKR", "ABC", "XYZ"};
            const char* works[] = {"STRAIGHTEN SIGN", "REPLACE SIGN", "CLEAN SIGN"};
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
        }
        for (const char* t : {"sign", "maint2", "rsal"})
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

Install& installation() {
    static std::unique_ptr<Install> made;
    if (!made)
        made = std::make_unique<Install>(int(benchsupport::sized(50000, 300)),
                                         int(benchsupport::sized(200000, 1200)));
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
    signreports::Selmaint form(in.ctx);
    form.host = &host;
    form.layoutFolder = TB_SOURCE_DIR "/reports";
    complete(in);
    int64_t rows = 0;
    form.beforeOutputRows = [&](report::ReportSource& src) {
        const report::Layout layout =
            report::loadLayout(report::findLayout(form.layoutFolder, "maint2nm"));
        report::Report report(layout, src);
        QImage page(612 * 2, 792 * 2, QImage::Format_RGB32);
        QPainter painter(&page);
        benchmark::DoNotOptimize(report.paintPage(1, painter, {}));
        rows = 0;
        for (bool ok = src.first(); ok; ok = src.next()) ++rows;
    };
    for (auto _ : state) form.clickOutput(QStringLiteral("Screen"));
    state.counters["jobs"] = double(rows);
    state.counters["MB_peak_rss"] = peakRssMb();
}

// A month of jobs, found on the date tag, to a whole PDF.
void BM_MaintenanceMonthPdf(benchmark::State& state) {
    Install& in = installation();
    NoPreview host;
    signreports::Selmaint form(in.ctx);
    form.host = &host;
    form.layoutFolder = TB_SOURCE_DIR "/reports";
    complete(in);
    in.vars.set("dateb2", Value::date(xbase::Date::fromYmd(2020, 3, 1)));
    in.vars.set("datee2", Value::date(xbase::Date::fromYmd(2020, 3, 31)));
    const fs::path pdf = in.root / "pdffiles" / "SIGNMNT.pdf";
    form.pdffilename->setText(QString::fromStdString(pdf.string()));
    for (auto _ : state) form.clickOutput(QStringLiteral("PDF"));
    state.counters["MB_pdf"] = double(fs::file_size(pdf)) / (1024.0 * 1024.0);
    state.counters["MB_peak_rss"] = peakRssMb();
}

// Every job joined to its sign into the work table, in sign-work order, Summary to a PDF.
void BM_LabourSummaryPdf(benchmark::State& state) {
    Install& in = installation();
    NoPreview host;
    signreports::Sellabor form(in.ctx);
    form.host = &host;
    form.layoutFolder = TB_SOURCE_DIR "/reports";
    in.vars.setText("rpt_type2", "Summary");
    in.vars.setText("rpt_srt2", "Sign Work");
    const fs::path pdf = in.root / "pdffiles" / "signlab.pdf";
    form.pdffilename->setText(QString::fromStdString(pdf.string()));
    int64_t rows = 0;
    form.beforeOutput = [&](ui::SelectionRun& r) { rows = int64_t(r.result.recordCount()); };
    for (auto _ : state) form.clickOutput(QStringLiteral("PDF"));
    state.counters["jobs"] = double(rows);
    state.counters["MB_peak_rss"] = peakRssMb();
}

BENCHMARK(BM_MaintenanceFirstPreviewPage)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MaintenanceMonthPdf)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LabourSummaryPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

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

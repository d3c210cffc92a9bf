// What the benchmarks over a whole installation share: a throw-away installation with the
// registry's tables, rows written by the benchmark, the program context pointed at it; a
// sign table of generated rows; a report host that shows nothing; the process's peak
// resident memory; and the Qt benchmark main.
#pragma once

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/reindex.h"
#include "frame/table_registry.h"
#include "report/output.h"
#include "ui/data_context.h"
#include "ui/report_selection.h"
#include "ui/scripted_prompter.h"
#include "wiring/wiring.h"
#include "xbase/table.h"

namespace benchsupport {

struct Install {
    std::filesystem::path root;
    tb::data::Variables vars;
    std::unique_ptr<tb::data::Paths> paths;
    tb::data::Session session{"bench"};
    tb::ui::DataContext ctx;

    // The tables named are made empty in the data folder, fill writes their rows, and the
    // tables named last are reindexed. A PDF folder stands beside the data folder.
    Install(const std::string& name, std::initializer_list<const char*> tables,
            const std::function<void(const std::filesystem::path& data)>& fill,
            std::initializer_list<const char*> reindexed) {
        namespace fs = std::filesystem;
        root = fs::temp_directory_path() / name;
        fs::remove_all(root);
        fs::create_directories(root / "data");
        fs::create_directories(root / "pdffiles");
        vars.setText("cfsysdrv", root.string() + "/");
        for (const char* v : {"cfi", "cfv", "cfs"}) vars.setText(v, "data/");
        paths = std::make_unique<tb::data::Paths>(vars, root);
        for (const char* t : tables)
            tb::frame::createShippedTable(*tb::frame::findTable(t), root / "data");
        fill(root / "data");
        for (const char* t : reindexed)
            tb::frame::reindexTable(*tb::frame::findTable(t), {vars, *paths});
        ctx = {&session, &vars, paths.get()};
        tb::ui::setProgramContext(ctx);
    }
    ~Install() {
        session.closeAll();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
    Install(const Install&) = delete;
    Install& operator=(const Install&) = delete;
};

// Appends count signs to the sign table of the data folder: IDs 1 to count, sign numbers
// in a scattered order, two legends, five roads, two routes, two units and a log point;
// more sets further fields of sign i.
inline void appendSigns(
    const std::filesystem::path& data, int count,
    const std::function<void(tb::xbase::Table&, tb::xbase::Record&, int i)>& more = {}) {
    using tb::xbase::Value;
    auto t = tb::xbase::Table::open(data / "sign.dbf", tb::xbase::OpenMode::Exclusive);
    char buf[40];
    const char* roads[] = {"MAIN ST", "OAK AVE", "MILL CREEK ROAD", "CR 5", "ELM"};
    for (int i = 1; i <= count; ++i) {
        tb::xbase::Record rec = t->blankRecord();
        std::snprintf(buf, sizeof buf, "%20d", i);
        t->set(rec, t->fieldIndex("sign_id"), Value::text(buf));
        std::snprintf(buf, sizeof buf, "N%06d", (i * 7919) % count);
        t->set(rec, t->fieldIndex("sign_no"), Value::text(buf));
        t->set(rec, t->fieldIndex("legend"), Value::text(i % 2 ? "R1-1" : "W1-2"));
        t->set(rec, t->fieldIndex("road_name"), Value::text(roads[i % 5]));
        t->set(rec, t->fieldIndex("route_no"), Value::text(i % 3 ? "CR 12" : "M-43"));
        t->set(rec, t->fieldIndex("unit"), Value::text(i % 4 ? "01" : "02"));
        t->set(rec, t->fieldIndex("log_point"),
               Value::number(tb::xbase::Decimal{(i * 37) % 9999999, 4}));
        if (more) more(*t, rec, i);
        t->append(rec);
    }
}

// A preview that paints nothing: a benchmark paints what it times itself.
class NoPreview : public tb::report::OutputHost {
  public:
    bool choosePrinter(QPrinter&) override { return false; }
    void showPreview(const std::string&, const std::function<void(QPrinter&)>&) override {}
    void openDocument(const std::filesystem::path&) override {}
};

// A report-selection form over the installation, its output to host, the source tree's
// layouts.
inline std::unique_ptr<tb::ui::ReportSelectionForm> openReport(Install& in,
                                                               tb::report::OutputHost& host,
                                                               tb::ui::ReportSelection screen) {
    auto form = std::make_unique<tb::ui::ReportSelectionForm>(std::move(screen), in.ctx, nullptr);
    form->host = &host;
    form->layoutFolder = TB_SOURCE_DIR "/reports";
    return form;
}

inline double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_maxrss) / 1024.0;
}

// Runs the registered benchmarks under an offscreen application; done runs before the
// application goes (the forms must go while it is still there).
inline int runQtBenchmarks(int argc, char** argv, const std::function<void()>& done) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tb::wiring::registerAll();
    tb::ui::ScriptedPrompter prompter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    done();
    return 0;
}

}  // namespace benchsupport

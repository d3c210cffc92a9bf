// The sign form's Materials, Inspections and Maintenance pages on a sign with 2,000
// material lines, inspections and jobs, between two signs with as many: the time to go to
// the sign and show each page's first screen of rows, and how many rows each grid read
// (a screenful, not the sign's 2,000 nor the other signs').
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/reindex.h"
#include "frame/table_registry.h"
#include "purchasing/material_grid.h"
#include "signs/sign_form.h"
#include "ui/bound_widgets.h"
#include "ui/data_context.h"
#include "ui/scripted_prompter.h"
#include "ui/txtbtns.h"
#include "wiring/wiring.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using namespace tb;

constexpr int kPerSign = 2000;

std::string id(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%20d", i);
    return buf;
}

struct Installation {
    fs::path root;
    data::Variables vars;
    std::unique_ptr<data::Paths> paths;
    data::Session session{"bench"};
    ui::DataContext ctx;
    std::unique_ptr<signs::SignForm> form;

    Installation() {
        root = fs::temp_directory_path() / "tb_sign_grids_bench";
        fs::remove_all(root);
        fs::create_directories(root / "data");
        vars.setText("cfsysdrv", root.string() + "/");
        for (const char* v : {"cfi", "cfv", "cfs"}) vars.setText(v, "data/");
        paths = std::make_unique<data::Paths>(vars, root);
        for (const char* t :
             {"signnum", "sign", "sleg", "tabmanuf", "town", "rdmast", "rsal", "insp2", "maint2",
              "maintnum", "raw", "dwsfmast", "tabcause", "tabpwork", "tabswork"})
            frame::createShippedTable(*frame::findTable(t), root / "data");
        auto fill = [&](const char* table, const char* link) {
            auto t = xbase::Table::open(root / "data" / (std::string(table) + ".dbf"),
                                        xbase::OpenMode::Exclusive);
            for (int s = 1; s <= 3; ++s)
                for (int i = 0; i < kPerSign; ++i) {
                    xbase::Record rec = t->blankRecord();
                    t->set(rec, t->fieldIndex(link), xbase::Value::text(id(s)));
                    t->append(rec);
                }
        };
        {
            auto t = xbase::Table::open(root / "data" / "sign.dbf", xbase::OpenMode::Exclusive);
            for (int s = 1; s <= 3; ++s) {
                xbase::Record rec = t->blankRecord();
                t->set(rec, t->fieldIndex("sign_id"), xbase::Value::text(id(s)));
                t->append(rec);
            }
        }
        fill("rsal", "signnum");
        fill("insp2", "sign_id");
        fill("maint2", "sign_id");
        for (const char* t : {"sign", "rsal", "insp2", "maint2"})
            frame::reindexTable(*frame::findTable(t), {vars, *paths});
        ctx = {&session, &vars, paths.get()};
        ui::setProgramContext(ctx);
        form = std::make_unique<signs::SignForm>(nullptr, ctx);
        form->open();
    }
    ~Installation() {
        form.reset();
        session.closeAll();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

std::unique_ptr<Installation> made;

void BM_SignGridPages(benchmark::State& state) {
    if (!made) made = std::make_unique<Installation>();
    signs::SignForm& f = *made->form;
    ui::TxtBtns& b = *f.txtbtns1;
    int read = 0;
    for (auto _ : state) {
        b.Navigate(QStringLiteral("TOP"));
        b.Navigate(QStringLiteral("NEXT"));  // the middle sign
        read = 0;
        for (int page : {3, 4, 5}) {
            f.flframe1->setCurrentIndex(page);
            read = std::max(read, f.grid(page)->model()->rowCount());
        }
        f.flframe1->setCurrentIndex(0);
    }
    state.counters["rows_per_sign"] = kPerSign;
    state.counters["rows_read_by_a_grid"] = read;
}
BENCHMARK(BM_SignGridPages)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tb::wiring::registerAll();
    tb::ui::ScriptedPrompter prompter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    made.reset();  // the form goes while the application object is still there
    return 0;
}

// The Sign Master File form over 1,000, 10,000 and 100,000 signs: the time to move
// Next, Previous, Bottom and Top and show the record, which stays the same however many
// signs the table holds.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/reindex.h"
#include "frame/table_registry.h"
#include "signs/sign_form.h"
#include "ui/data_context.h"
#include "ui/scripted_prompter.h"
#include "ui/txtbtns.h"
#include "wiring/wiring.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using namespace tb;

struct Installation {
    fs::path root;
    data::Variables vars;
    std::unique_ptr<data::Paths> paths;
    data::Session session{"bench"};
    ui::DataContext ctx;
    std::unique_ptr<signs::SignForm> form;

    explicit Installation(int count) {
        root = fs::temp_directory_path() / ("tb_sign_bench_" + std::to_string(count));
        fs::remove_all(root);
        fs::create_directories(root / "data");
        vars.setText("cfsysdrv", root.string() + "/");
        for (const char* v : {"cfi", "cfv", "cfs"}) vars.setText(v, "data/");
        paths = std::make_unique<data::Paths>(vars, root);
        for (const char* t : {"signnum", "sign", "sleg", "tabmanuf", "town", "rdmast"})
            frame::createShippedTable(*frame::findTable(t), root / "data");
        {
            auto t = xbase::Table::open(root / "data" / "sign.dbf", xbase::OpenMode::Exclusive);
            char buf[32];
            for (int i = 1; i <= count; ++i) {
                xbase::Record rec = t->blankRecord();
                std::snprintf(buf, sizeof buf, "%20d", i);
                t->set(rec, t->fieldIndex("sign_id"), xbase::Value::text(buf));
                std::snprintf(buf, sizeof buf, "N%06d", i);
                t->set(rec, t->fieldIndex("sign_no"), xbase::Value::text(buf));
                t->set(rec, t->fieldIndex("legend"), xbase::Value::text(i % 2 ? "R1-1" : "W1-2"));
                t->set(rec, t->fieldIndex("manuf"), xbase::Value::text("HIGH INTENSITY"));
                t->append(rec);
            }
        }
        frame::reindexTable(*frame::findTable("sign"), {vars, *paths});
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

std::map<int, std::unique_ptr<Installation>> made;

Installation& installation(int count) {
    auto& slot = made[count];
    if (!slot) slot = std::make_unique<Installation>(count);
    return *slot;
}

void BM_SignFormMoves(benchmark::State& state) {
    Installation& in = installation(int(state.range(0)));
    ui::TxtBtns& b = *in.form->txtbtns1;
    const char* moves[] = {"NEXT", "NEXT", "PREV", "END", "PREV", "TOP"};
    for (auto _ : state) {
        for (const char* m : moves) b.Navigate(QString::fromLatin1(m));
        benchmark::DoNotOptimize(in.form->replacementDue->text());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(std::size(moves)));
    state.counters["signs"] = double(state.range(0));
}
BENCHMARK(BM_SignFormMoves)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tb::wiring::registerAll();
    tb::ui::ScriptedPrompter prompter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    made.clear();  // the forms go while the application object is still there
    return 0;
}

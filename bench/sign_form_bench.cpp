// The Sign Master File form over 1,000, 10,000 and 100,000 signs: the time to move
// Next, Previous, Bottom and Top and show the record, which stays the same however many
// signs the table holds, and the time to open the form (made, its tables opened, the
// first sign shown and laid out on the screen).
#include <benchmark/benchmark.h>

#include <QApplication>

#include "bench_size.h"
#include "sign_form_install.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>

#include "signs/sign_form.h"
#include "ui/txtbtns.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using namespace tb;

using Installation = benchsupport::SignFormInstall;

std::unique_ptr<Installation> install(int count) {
    auto fill = [count](const fs::path& data) {
        auto t = xbase::Table::open(data / "sign.dbf", xbase::OpenMode::Exclusive);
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
    };
    return std::make_unique<Installation>("tb_sign_bench_" + std::to_string(count), fill,
                                          std::initializer_list<const char*>{"sign"});
}

std::map<int, std::unique_ptr<Installation>> made;

Installation& installation(int count) {
    auto& slot = made[count];
    if (!slot) slot = install(count);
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
BENCHMARK(BM_SignFormMoves)
    ->Arg(benchsupport::sized(1000, 20))
    ->Arg(benchsupport::sized(10000, 50))
    ->Arg(benchsupport::sized(100000, 200))
   ->Unit(benchmark::kMicrosecond);

void BM_SignFormOpens(benchmark::State& state) {
    Installation& in = installation(int(state.range(0)));
    for (auto _ : state) {
        auto form = std::make_unique<signs::SignForm>(nullptr, in.ctx);
        if (!form->open()) {
            state.SkipWithError("the form did not open");
            break;
        }
        form->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(form->size());
        state.PauseTiming();
        form.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["signs"] = double(state.range(0));
}
BENCHMARK(BM_SignFormOpens)
    ->Arg(benchsupport::sized(1000, 20))
    ->Arg(benchsupport::sized(100000, 200))
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // The forms go while the application object is still there.
    return benchsupport::runQtBenchmarks(argc, argv, [] { made.clear(); });
}

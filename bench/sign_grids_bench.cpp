// The sign form's Materials, Inspections and Maintenance pages on a sign with 2,000
// material lines, inspections and jobs, between two signs with as many: the time to go to
// the sign and show each page's first screen of rows, and how many rows each grid read
// (a screenful, not the sign's 2,000 nor the other signs').
#include <benchmark/benchmark.h>

#include "bench_size.h"
#include "sign_form_install.h"

#include <cstdio>
#include <filesystem>
#include <memory>

#include "purchasing/material_grid.h"
#include "signs/sign_form.h"
#include "ui/bound_widgets.h"
#include "ui/txtbtns.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using namespace tb;

const int kPerSign = int(benchsupport::sized(2000, 50));

std::string id(int i) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%20d", i);
    return buf;
}

using Installation = benchsupport::SignFormInstall;

std::unique_ptr<Installation> install() {
    auto fill = [](const fs::path& data) {
        auto add = [&](const char* table, const char* link, int perSign) {
            auto t = xbase::Table::open(data / (std::string(table) + ".dbf"),
                                        xbase::OpenMode::Exclusive);
            for (int s = 1; s <= 3; ++s)
                for (int i = 0; i < perSign; ++i) {
                    xbase::Record rec = t->blankRecord();
                    t->set(rec, t->fieldIndex(link), xbase::Value::text(id(s)));
                    t->append(rec);
                }
        };
        add("sign", "sign_id", 1);
        add("rsal", "signnum", kPerSign);
        add("insp2", "sign_id", kPerSign);
        add("maint2", "sign_id", kPerSign);
    };
    return std::make_unique<Installation>(
        "tb_sign_grids_bench", fill,
        std::initializer_list<const char*>{"sign", "rsal", "insp2", "maint2"});
}

std::unique_ptr<Installation> made;

void BM_SignGridPages(benchmark::State& state) {
    if (!made) made = install();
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
    // The form goes while the application object is still there.
    return benchsupport::runQtBenchmarks(argc, argv, [] { made.reset(); });
}

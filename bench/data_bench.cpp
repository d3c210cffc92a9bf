// Runtime throughput: range selections over 100,000 signs in tag order and in record
// order, and the commit of 1,000 changed records.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "bench_size.h"
#include "data/commit.h"
#include "data/query.h"
#include "data/session.h"
#include "xbase/compound_index.h"

namespace {

namespace fs = std::filesystem;
using namespace tb;

const int kSigns = int(benchsupport::sized(100000, 2000));

// Answers yes to each question and shows nothing, so a commit in the benchmark can't stop to wait
// for a user.
class NoPrompts : public data::Prompts {
  public:
    bool question(std::string_view) override { return true; }
    void message(std::string_view) override {}
    void wait(std::string_view) override {}
};

// Zero-padded so text order is number order: pad(42, 5) is 00042. The number must not be negative
// or have more than width digits, or the count of zeros would wrap to a huge value.
std::string pad(int n, int width) {
    std::string s = std::to_string(n);
    return std::string(width - s.size(), '0') + s;
}

// The run's folder, removed at exit.
struct Scratch {
    // The process ID keeps two runs at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("tb_data_bench_" + std::to_string(getpid()));
    Scratch() {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// 100,000 signs on 1,000 routes; routes R00000 to R00099 hold a tenth of them.
const fs::path& signTable() {
    // Must stand before file, whose initializer already uses the folder.
    static Scratch scratch;
    // Made at the first call and shared by the three benchmarks. The commit benchmark changes just
    // COST, so the route selections find the same rows in whatever order they run.
    static fs::path file = [] {
        fs::path f = scratch.dir / "sign.dbf";
        {
            // The inner block lets go of the new table before it's opened exclusively for the
            // index.
            auto t = xbase::Table::create(
                f, {xbase::field("SIGN_ID", 'C', 20), xbase::field("ROUTE_NO", 'C', 7),
                    xbase::field("ROAD_NAME", 'C', 30), xbase::field("COST", 'N', 10, 2),
                    xbase::field("RDATE", 'D', 8)});
            for (int i = 0; i < kSigns; ++i) {
                xbase::Record r = t->blankRecord();
                t->set(r, 0, data::Value::text(std::string(14, ' ') + pad(i + 1, 6)));
                // 7919 has no factor in common with 1000, so each run of 1,000 records meets every
                // route once, in scattered order: 0, 919, 838. The product stays below 800 million
                // and fits an int.
                t->set(r, 1, data::Value::text("R" + pad((i * 7919) % 1000, 5)));
                t->set(r, 2, data::Value::text("ROAD " + pad(i % 313, 4)));
                t->set(r, 3, data::Value::number(data::Decimal{i, 2}));
                t->set(r, 4, data::Value::date(data::Date::fromYmd(2020, 1 + i % 12, 1)));
                t->append(r);
            }
            t->flush();
        }
        auto it = xbase::openTable(f, xbase::OpenMode::Exclusive);
        xbase::TagSpec tag;
        tag.name = "route_no";
        tag.keyExpr = "ROUTE_NO";
        it.ensureIndex().createTags({tag});
        return f;
    }();
    return file;
}

data::Range routeRange() {
    return {"route_no", data::Value::text("R00000"), data::Value::text("R00099")};
}

void BM_SelectRangeInTagOrder(benchmark::State& state) {
    data::Session s;
    data::Cursor& c = s.open("sign", signTable());
    // The range in orderRange is on this tag's key, so the order must be set first.
    c.setOrder("route_no");
    size_t selected = 0;
    for (auto _ : state) {
        data::SelectSpec q;
        q.source = &c;
        q.orderRange = routeRange();
        selected = q.source ? data::selectRows(q)->count() : 0;
        benchmark::DoNotOptimize(selected);
    }
    state.counters["selected"] = static_cast<double>(selected);
    // Counts the selected records, 10,000 on a full run, not the whole table as the record-order
    // benchmark does.
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(selected) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SelectRangeInTagOrder)->Unit(benchmark::kMillisecond);

void BM_SelectRangeInRecordOrder(benchmark::State& state) {
    data::Session s;
    data::Cursor& c = s.open("sign", signTable());
    size_t selected = 0;
    for (auto _ : state) {
        data::SelectSpec q;
        q.source = &c;
        q.where.range(routeRange());
        // Asks for the same row order the tag gives, so both benchmarks deliver the same result.
        q.orderBy = {{"route_no"}};
        selected = data::selectRows(q)->count();
        benchmark::DoNotOptimize(selected);
    }
    state.counters["selected"] = static_cast<double>(selected);
    // Every record of the table is read once per run.
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(kSigns) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SelectRangeInRecordOrder)->Unit(benchmark::kMillisecond);

void BM_Commit1000ChangedRecords(benchmark::State& state) {
    data::Session s;
    data::Cursor& c = s.open("sign", signTable());
    // Set before the changes, so they stay in the buffer until UpdateRows writes them.
    c.setBuffering(data::Buffering::Table);
    NoPrompts prompts;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ++round;
        for (int r = 1; r <= 1000; ++r) {
            // Steps of 97 spread the changes over the table: records 97, 194, up to 97000. None
            // repeats, even with the 2,000 signs of a smoke run, so 1,000 different records are
            // changed.
            c.go(1 + (r * 97 - 1) % kSigns);
            // The round is part of the value, so each round's cost differs from the last by 1.00
            // and there's a real change to commit.
            c.replace("cost", data::Value::number(data::Decimal{round * 100 + r, 2}));
        }
        // Making the changes is left out of the time; just the commit is measured.
        state.ResumeTiming();
        if (!data::UpdateRows(s, &prompts)) state.SkipWithError("commit failed");
    }
    state.counters["records/s"] = benchmark::Counter(
        1000.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Commit1000ChangedRecords)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

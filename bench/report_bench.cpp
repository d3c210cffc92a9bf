// A 10,000-row report with two group levels to PDF and to .xlsx: time per run and the
// process's peak resident memory, which stays flat because rows and pages stream.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cctype>
#include <cstdio>
#include <filesystem>

#include "bench_size.h"
#include "report/layout.h"
#include "report/pdf_output.h"
#include "report/report.h"
#include "report/xlsx_output.h"

namespace {

using namespace tb;
using xbase::Value;
using Kind = xbase::Value::Kind;

// Rows made up as they are read, so the source itself holds nothing.
class GeneratedRows : public report::ReportSource, xbase::Binder, xbase::Row {
  public:
    explicit GeneratedRows(int count) : count(count) {}
    // One object is source, binder and row at once, so the row handed out is a view of the current
    // i and changes with next().
    const xbase::Binder& binder() const override { return *this; }
    // Sets the position back, so the same object can serve one report run after another; with no
    // rows it returns false.
    bool first() override {
        i = 0;
        return count > 0;
    }
    // With a count of 3 this is true for rows 1 and 2 and false once i reaches 3; row 0 comes from
    // first().
    bool next() override { return ++i < count; }
    const xbase::Row& row() const override { return *this; }

    // Matches the name in any letter case and ignores the first argument. The first number of each
    // binding is the slot value() switches on, so the two must be changed together; an unknown
    // name gives nullopt.
    std::optional<xbase::Binding> bind(std::string_view, std::string_view name) const override {
        static const std::pair<const char*, xbase::Binding> cols[] = {
            {"road_name", {0, Kind::Text, 20, 0}}, {"employee", {1, Kind::Text, 5, 0}},
            {"job", {2, Kind::Text, 10, 0}},       {"date", {3, Kind::Date, 8, 0}},
            {"hours", {4, Kind::Number, 5, 2}},    {"notes", {5, Kind::Text, 10, 0}}};
        std::string lower(name);
        // The cast is needed because tolower is undefined for negative char values.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        for (const auto& [n, b] : cols)
            if (lower == n) return b;
        return std::nullopt;
    }
    // Works out each value from i alone, so repeated runs see the same rows.
    Value value(int slot) const override {
        char buf[64];
        switch (slot) {
            case 0:
                std::snprintf(buf, sizeof buf, "ROAD %03d", i / 500);
                return Value::text(buf);
            case 1:
                // Fifty rows to an employee and ten employees fill the 500 rows of a road, so both
                // groups break together: row 499 is E09 on ROAD 000, row 500 is E00 on ROAD 001.
                // 10,000 rows give 20 roads and 200 employee groups.
                std::snprintf(buf, sizeof buf, "E%02d", (i / 50) % 10);
                return Value::text(buf);
            case 2:
                std::snprintf(buf, sizeof buf, "J%06d", i);
                return Value::text(buf);
            case 3:
                // Days stop at 28, which is valid in any month: row 30 gives July 3.
                return Value::date(xbase::Date::fromYmd(2026, 1 + i % 12, 1 + i % 28));
            case 4:
                return Value::number(xbase::Decimal{25 + i % 400, 2});
            default:
                return Value::text(i % 25 == 0 ? "Replaced post after a collision; the "
                                                 "sign face was bent and the sheeting worn."
                                               : "");
        }
    }

  private:
    int count;
    int i = 0;
};

// The variables reset on the group names; all_hours names none and runs on to the summary. Column
// names used here must be ones bind() knows. The js delimiter is needed because the page footer's
// expression has a parenthesis right before a quote, which would end a plain raw string.
const char* kLayout = R"js({
  "name": "bench",
  "font": {"family": "DejaVu Sans", "size": 8},
  "variables": [
    {"name": "emp_hours", "expr": "hours", "reset": "employee"},
    {"name": "road_hours", "expr": "hours", "reset": "road"},
    {"name": "all_hours", "expr": "hours"}],
  "groups": [
    {"name": "road", "expr": "road_name",
     "header": {"height": 14, "items": [{"type": "field", "expr": "road_name", "w": 200, "h": 12}]},
     "footer": {"height": 14, "items": [{"type": "field", "x": 300, "w": 80, "h": 12,
                "expr": "road_hours", "picture": "99,999.99", "align": "right"}]}},
    {"name": "employee", "expr": "employee",
     "header": {"height": 12, "items": [{"type": "field", "x": 12, "expr": "employee", "w": 80}]},
     "footer": {"height": 12, "items": [{"type": "field", "x": 300, "w": 80, "h": 12,
                "expr": "emp_hours", "picture": "9,999.99", "align": "right"}]}}],
  "pageHeader": {"height": 14, "items": [{"type": "text", "text": "Labor", "w": 100, "h": 12}]},
  "detail": {"height": 12, "items": [
    {"type": "field", "x": 24, "w": 80, "h": 11, "expr": "job"},
    {"type": "field", "x": 110, "w": 70, "h": 11, "expr": "date"},
    {"type": "field", "x": 300, "w": 80, "h": 11, "expr": "hours", "picture": "99.99",
     "align": "right"},
    {"type": "memo", "x": 390, "w": 150, "h": 11, "expr": "notes"}]},
  "summary": {"height": 14, "items": [{"type": "field", "x": 300, "w": 80, "h": 12,
              "expr": "all_hours", "picture": "999,999.99", "align": "right"}]},
  "pageFooter": {"height": 14, "items": [
    {"type": "field", "expr": "'Page ' + LTRIM(STR(_pageno))", "w": 540, "align": "center"}]}
})js";

// The high-water mark of the whole process, which Linux gives in kilobytes. It cannot fall, so the
// figure of a later benchmark includes the peak of those run before it.
double peakRssMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
}

void BM_GroupedReportToPdf(benchmark::State& state) {
    QTemporaryDir dir;
    GeneratedRows rows(static_cast<int>(state.range(0)));
    report::Report r(report::parseLayout(kLayout, "bench"), rows);
    std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "bench.pdf";
    int pages = 0;
    for (auto _ : state) pages = report::writePdf(r, file, {"Bench", "Pdf Output"});
    state.counters["pages"] = pages;
    // Has to be read while dir exists, since its destructor removes the folder with the file.
    state.counters["MB_file"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["MB_peak_rss"] = peakRssMb();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GroupedReportToPdf)
    ->Arg(benchsupport::sized(1000, 50))
    ->Arg(benchsupport::sized(10000, 200))
   ->Unit(benchmark::kMillisecond);

void BM_GroupedReportToXlsx(benchmark::State& state) {
    QTemporaryDir dir;
    GeneratedRows rows(static_cast<int>(state.range(0)));
    report::Report r(report::parseLayout(kLayout, "bench"), rows);
    std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "bench.xlsx";
    for (auto _ : state) report::writeXlsx(r, file);
    state.counters["MB_file"] = static_cast<double>(std::filesystem::file_size(file)) / 1e6;
    state.counters["MB_peak_rss"] = peakRssMb();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GroupedReportToXlsx)
    ->Arg(benchsupport::sized(1000, 50))
    ->Arg(benchsupport::sized(10000, 200))
   ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Fonts and the PDF writer need an application, not a display.
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Reads the platform variable, so that is set first, and takes Qt's own options out of argv
    // before the benchmark library checks for arguments it does not know.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

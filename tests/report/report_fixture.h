// Shared pieces of the report tests: the application object, the labour fixture rows,
// and the outside readers (pdftotext, pdfinfo, openpyxl).
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "report/memory_source.h"

namespace tb::report::testing {

// QPdfWriter and fonts need an application object; the test main does not make one.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        if (!QCoreApplication::instance()) {
            static int argc = 1;
            static char name[] = "test_report";
            static char* argv[] = {name, nullptr};
            app = std::make_unique<QGuiApplication>(argc, argv);
        }
    }
    // Before static destruction: Qt must not outlive the process's globals.
    void TearDown() override { app.reset(); }

  private:
    std::unique_ptr<QGuiApplication> app;
};

inline std::filesystem::path fixtureDir() {
    return std::filesystem::path(TB_SOURCE_DIR) / "tests" / "fixtures" / "report";
}

inline std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

inline std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

inline std::string pdfText(const std::filesystem::path& pdf) {
    return run("pdftotext -layout " + quoted(pdf) + " - 2>/dev/null");
}

inline std::string pdfInfo(const std::filesystem::path& pdf) {
    return run("pdfinfo " + quoted(pdf) + " 2>/dev/null");
}

// Labour rows over two roads and three employee groups; J4 carries a memo long
// enough to run onto the next page, J1 two material lines.
inline std::unique_ptr<MemorySource> laborRows() {
    using xbase::Value;
    using K = xbase::Value::Kind;
    auto src =
        std::make_unique<MemorySource>("signlab", std::vector<Column>{{"road_name", K::Text, 20, 0},
                                                                      {"employee", K::Text, 5, 0},
                                                                      {"job", K::Text, 10, 0},
                                                                      {"date", K::Date, 8, 0},
                                                                      {"hours", K::Number, 5, 2},
                                                                      {"notes", K::Text, 10, 0}});
    auto hours = [](int64_t cents) { return Value::number(xbase::Decimal{cents, 2}); };
    auto date = [](int d) { return Value::date(xbase::Date::fromYmd(2026, 3, d)); };
    std::string memo;
    for (int i = 1; i <= 90; ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "note line %02d\n", i);
        memo += line;
    }
    auto add = [&](const char* road, const char* emp, const char* job, int day, int64_t h,
                   std::string notes) {
        src->add({Value::text(road), Value::text(emp), Value::text(job), date(day), hours(h),
                  Value::text(std::move(notes))});
    };
    add("ELM", "AB", "J1", 1, 150, "short note");
    MemorySource& mat = src->child("rsal", {{"item", K::Text, 10, 0}, {"qty", K::Number, 8, 3}});
    mat.add({Value::text("POST"), Value::number({2000, 3})});
    mat.add({Value::text("SIGN"), Value::number({1500, 3})});
    add("ELM", "AB", "J2", 2, 225, "");
    add("ELM", "CD", "J3", 3, 300, "");
    add("OAK", "AB", "J4", 4, 75, memo);
    add("OAK", "AB", "J5", 5, 100, "");
    return src;
}

// Whether the parts occur in `text` in this order; names the first one out of place.
inline ::testing::AssertionResult inOrder(const std::string& text,
                                          const std::vector<std::string>& parts) {
    size_t at = 0;
    for (const auto& p : parts) {
        size_t f = text.find(p, at);
        if (f == std::string::npos)
            return ::testing::AssertionFailure()
                   << "\"" << p << "\" missing after offset " << at << " in:\n"
                   << text;
        at = f + p.size();
    }
    return ::testing::AssertionSuccess();
}

}  // namespace tb::report::testing

#include "report/layout.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>

#include "data/session.h"
#include "report/cursor_source.h"
#include "report/format.h"
#include "report/pdf_output.h"
#include "report/report.h"
#include "report/report_fixture.h"
#include "report/variables_source.h"

namespace tb::report {
namespace {

namespace fs = std::filesystem;
using xbase::Decimal;
using xbase::Value;

TEST(LayoutFile, BadLayoutsAreRefusedWithTheirName) {
    struct Case {
        const char* json;
        const char* says;
    };
    const Case cases[] = {
        {"{", "not a layout"},
        {R"({"detail": {"items": [{"type": "blob"}]}})", "unknown item type \"blob\""},
        {R"({"detail": {"items": [{"type": "field"}]}})", "field item without \"expr\""},
        {R"({"variables": [{"name": "t", "expr": "x", "reset": "road"}]})",
         "resets on unknown \"road\""},
        {R"({"page": {"paper": "Tabloid"}})", "unknown paper"},
        {R"({"detail": {"height": -4}})", "must not be negative"},
        {R"({"childDetail": [{"height": 4}]})", "childDetail without \"source\""},
    };
    for (const Case& c : cases) {
        try {
            parseLayout(c.json, "reports/x.json");
            ADD_FAILURE() << c.json;
        } catch (const xbase::Error& e) {
            std::string what = e.what();
            EXPECT_EQ(what.rfind("reports/x.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

TEST(LayoutFile, NamesAreFoundWithoutRegardToCaseOrFrxEnding) {
    QTemporaryDir dir;
    fs::path root = dir.path().toStdString();
    std::ofstream(root / "Maint2np.json") << "{}";
    std::ofstream(root / "other.txt") << "{}";
    EXPECT_EQ(findLayout(root, "maint2NP"), root / "Maint2np.json");
    EXPECT_EQ(findLayout(root, " MAINT2NP.FRX "), root / "Maint2np.json");
    EXPECT_TRUE(findLayout(root, "other").empty());
    EXPECT_TRUE(findLayout(root, "").empty());
    EXPECT_TRUE(findLayout(root / "missing", "maint2np").empty());
}

TEST(ValueFormat, PicturesDatesAndKinds) {
    struct Case {
        Value v;
        const char* picture;
        int decimals;
        const char* shown;
    };
    const Case cases[] = {
        {Value::number(Decimal{123456789, 2}), "9,999,999.99", 2, "1,234,567.89"},
        {Value::number(Decimal{-1250, 3}), "999.99", 2, "-1.25"},
        {Value::number(Decimal{5, 3}), "999.99", 2, "0.01"},  // half away from zero
        {Value::number(Decimal{123456, 0}), "9999", 0, "****"},
        {Value::number(Decimal{0, 2}), "@Z 999.99", 2, ""},
        {Value::number(Decimal{1250, 2}), "", 2, "12.50"},
        {Value::integer(42), "", 0, "42"},
        {Value::currency({123400}), "", 4, "12.34"},
        {Value::dbl(2.5), "99.999", 3, "2.500"},
        {Value::text("oak st   "), "@!", 0, "OAK ST"},
        {Value::date(xbase::Date::fromYmd(2026, 3, 7)), "", 0, "03/07/2026"},
        {Value::date(xbase::Date{}), "", 0, ""},
        {Value::logical(true), "", 0, ".T."},
        {Value(), "", 0, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatValue(c.v, c.picture, c.decimals), c.shown) << c.picture << "|" << c.shown;
    EXPECT_EQ(displayText("Caf\xe9 \x80").toStdString(), "Caf\xc3\xa9 \xe2\x82\xac");
}

TEST(ReportCompile, UnknownNamesAndNonNumericSumsNameTheLayout) {
    MemorySource src("t", {{"name", Value::Kind::Text, 10, 0}});
    Layout bad =
        parseLayout(R"({"detail": {"items": [{"type": "field", "expr": "nosuch"}]}})", "x");
    bad.name = "signb";
    EXPECT_THROW(
        {
            try {
                Report r(bad, src);
            } catch (const xbase::Error& e) {
                EXPECT_NE(std::string(e.what()).find("layout signb: \"nosuch\""), std::string::npos)
                    << e.what();
                throw;
            }
        },
        xbase::Error);
    Layout sum = parseLayout(R"({"variables": [{"name": "s", "expr": "name"}]})", "x");
    EXPECT_THROW(Report(sum, src), xbase::Error);
    Layout child = parseLayout(R"({"childDetail": [{"source": "rsal"}]})", "x");
    EXPECT_THROW(Report(child, src), xbase::Error);
}

// A session's cursors: jobs with their material lines by seek, a related cursor by alias,
// page totals, deleted records hidden.
TEST(CursorReport, ReadsTheCursorItsRelationsAndChildRows) {
    using xbase::FieldDef;
    data::Session session;
    auto jobs = std::make_shared<data::MemoryStore>(
        "maint2", std::vector<FieldDef>{{"MAINT_ID", 'C', 5, 0}, {"HOURS", 'N', 5, 2}});
    jobs->append({Value::text("M1"), Value::number({150, 2})});
    jobs->append({Value::text("M2"), Value::number({200, 2})});
    jobs->append({Value::text("M3"), Value::number({999, 2})}, true);
    jobs->append({Value::text("M4"), Value::number({25, 2})});
    auto lines = std::make_shared<data::MemoryStore>(
        "rsal", std::vector<FieldDef>{{"MAINT_ID", 'C', 5, 0}, {"ITEM", 'C', 10, 0}});
    lines->append({Value::text("M4"), Value::text("BOLT")});
    lines->append({Value::text("M1"), Value::text("POST")});
    lines->append({Value::text("M1"), Value::text("PLATE")});
    auto town =
        std::make_shared<data::MemoryStore>("town", std::vector<FieldDef>{{"NAME", 'C', 12, 0}});
    town->append({Value::text("HILLSDALE")});
    data::Cursor& m = session.open("maint2", jobs);
    data::Cursor& r = session.open("rsal", lines);
    session.open("town", town);
    r.setOrder("maint_id",
               [](data::RecordStore& s, const data::StoredRow& row) { return s.value(row, 0); });
    CursorSource src(m);
    src.addChildren(
        "rsal", r, [](const data::Cursor& c) { return c.get("maint_id"); },
        [](const data::Cursor& c) { return c.get("maint_id"); });

    Layout l = parseLayout(R"js({
      "variables": [{"name": "tot", "expr": "hours"}],
      "pageHeader": {"height": 14, "items": [{"type": "field", "expr": "town.name"}]},
      "detail": {"height": 14, "items": [{"type": "field", "expr": "'Job ' + maint_id"}]},
      "childDetail": [{"source": "rsal", "height": 14,
                       "items": [{"type": "field", "expr": "'Line ' + rsal.item"}]}],
      "summary": {"height": 14, "items": [{"type": "field", "expr": "'Total ' + STR(tot, 6, 2)"}]}
    })js",
                           "cursor");
    QTemporaryDir dir;
    fs::path file = fs::path(dir.path().toStdString()) / "c.pdf";
    Report report(l, src);
    writePdf(report, file, {});
    std::string text = testing::pdfText(file);
    EXPECT_TRUE(testing::inOrder(text, {"HILLSDALE", "Job M1", "Line POST", "Line PLATE", "Job M2",
                                        "Job M4", "Line BOLT", "Total", "3.75"}));
    EXPECT_EQ(text.find("M3"), std::string::npos);
    EXPECT_EQ(text.find("Line", text.find("Job M2")), text.find("Line BOLT"));
}

TEST(VariablesReport, ProgramWideVariablesByNameAndAsM) {
    data::Variables program;
    program.setText("cfcompany", "Tollbrook County Roads");
    data::Variables form(&program);
    form.setText("rpt_type2", "Summary");
    VariablesScope vars(form);
    MemorySource src("t", {{"job", Value::Kind::Text, 5, 0}});
    src.add({Value::text("J1")});
    Layout l = parseLayout(R"({
      "title": {"height": 14, "items": [{"type": "field", "expr": "m.cfcompany"}]},
      "detail": {"height": 14, "items": [{"type": "field", "expr": "job + ' ' + rpt_type2"}]}
    })",
                           "vars");
    QTemporaryDir dir;
    fs::path file = fs::path(dir.path().toStdString()) / "v.pdf";
    Report report(l, src, vars.globals());
    form.setText("rpt_type2", "Detail");  // read when printed, not when compiled
    writePdf(report, file, {});
    EXPECT_TRUE(testing::inOrder(testing::pdfText(file), {"Tollbrook County Roads", "J1 Detail"}));
}

}  // namespace
}  // namespace tb::report

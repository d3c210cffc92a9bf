/*
 * Follows layout JSON on its way to print. Text goes through parseLayout, or with its bases
 * through loadLayout; the Report constructor then looks up names and types in a source, and
 * writePdf prints the rows. Some tests stop at the step where an error is due, others write a PDF
 * into a temporary folder and look for words in order in its text. Files, cursors and variables
 * are made inside the test that uses them, except the layouts read from the source tree at the
 * end.
 */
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

// Checks both halves of the message: the file name in front and the faulty spot behind it. A table
// row holds a small piece of JSON with a single fault.
TEST(LayoutFile, BadLayoutsAreRefusedWithTheirName) {
    struct Case {
        const char* json;
        const char* says;
    };
    const Case cases[] = {
        {"{", "not a layout"},
        {R"({"detail": {"items": [{"type": "blob"}]}})", "unknown item type \"blob\""},
        {R"({"detail": {"items": [{"type": "field"}]}})", "field item without \"expr\""},
        {R"({"detail": {"items": [{"type": "text", "overflow": "clip"}]}})",
         "unknown overflow \"clip\""},
        {R"({"variables": [{"name": "t", "expr": "x", "reset": "road"}]})",
         "resets on unknown \"road\""},
        {R"({"page": {"paper": "Tabloid"}})", "unknown paper"},
        {R"({"detail": {"height": -4}})", "must not be negative"},
        {R"({"childDetail": [{"height": 4}]})", "childDetail without \"source\""},
        // Keys nothing reads, at each kind of object: a typo is named, not passed over.
        {R"({"detail": {"heigth": 4}})", "unknown key \"heigth\" in band"},
        {R"({"detail": {"items": [{"type": "text", "algin": "right"}]}})",
         "unknown key \"algin\" in item"},
        {R"({"page": {"margins": {"lft": 10}}})", "unknown key \"lft\" in margins"},
        {R"({"font": {"family": "Arial", "bolt": true}})", "unknown key \"bolt\" in font"},
        {R"({"groups": [{"name": "g", "expr": "x", "fotter": {}}]})",
         "unknown key \"fotter\" in group"},
        {R"({"columns": [{"expr": "x", "heding": "X"}]})", "unknown key \"heding\" in column"},
        {R"({"titel": {}})", "unknown key \"titel\" in layout"},
        {R"({"detail": {"items+": [{"type": "text"}]}})", "unknown key \"items+\" in band"},
    };
    for (const Case& c : cases) {
        try {
            parseLayout(c.json, "reports/x.json");
            ADD_FAILURE() << c.json;
        } catch (const xbase::Error& e) {
            std::string what = e.what();
            // rfind with start 0 can only match at the very beginning, so this demands the name as
            // a prefix and not somewhere in the text.
            EXPECT_EQ(what.rfind("reports/x.json: ", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

// Blanks and a .FRX ending are ignored along with case, so " MAINT2NP.FRX " meets Maint2np.json,
// and the returned path keeps the spelling on disk. No match, an empty name and a missing folder
// give an empty path, not an exception.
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
    // Decimal holds an integer and its decimal places, so {123456789, 2} is 1234567.89. {5, 3} is
    // 0.005, which two places round to 0.01. 123456 does not fit four digits and becomes asterisks
    // instead of losing digits. Currency counts ten-thousandths: 123400 is 12.34. An empty date
    // and an empty Value print as nothing, as does zero under @Z.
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
    // displayText reads bytes as Windows-1252, where e9 is an accented e and 80 the euro sign; the
    // expected side is the same text in UTF-8.
    EXPECT_EQ(displayText("Caf\xe9 \x80").toStdString(), "Caf\xc3\xa9 \xe2\x82\xac");
}

// parseLayout accepts these three layouts, since it does not know the source; names and types are
// checked when Report is built against one.
TEST(ReportCompile, UnknownNamesAndNonNumericSumsNameTheLayout) {
    MemorySource src("t", {{"name", Value::Kind::Text, 10, 0}});
    Layout bad =
        parseLayout(R"({"detail": {"items": [{"type": "field", "expr": "nosuch"}]}})", "x");
    // Set after parsing, so the name in the message must come from the Layout and not from the "x"
    // given to parseLayout.
    bad.name = "signb";
    EXPECT_THROW(
        {
            try {
                Report r(bad, src);
            } catch (const xbase::Error& e) {
                EXPECT_NE(std::string(e.what()).find("layout signb: \"nosuch\""), std::string::npos)
                    << e.what();
                // Rethrown so that EXPECT_THROW still sees it; the inner catch is there only to
                // read the message.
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
    // The jobs that are not deleted have 1.50, 2.00 and 0.25 hours, 3.75 together.
    jobs->append({Value::text("M1"), Value::number({150, 2})});
    jobs->append({Value::text("M2"), Value::number({200, 2})});
    // The last argument marks the record deleted. Its 9.99 hours would raise the total to 13.74 if
    // it were counted.
    jobs->append({Value::text("M3"), Value::number({999, 2})}, true);
    jobs->append({Value::text("M4"), Value::number({25, 2})});
    auto lines = std::make_shared<data::MemoryStore>(
        "rsal", std::vector<FieldDef>{{"MAINT_ID", 'C', 5, 0}, {"ITEM", 'C', 10, 0}});
    // M4's line is stored first, so reading in file order would not give the expected pages. POST
    // stands before PLATE and keeps that place under M1.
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
    // The two functions give the keys that tie a line to its job. town is not added here: the
    // layout reaches it by alias.
    src.addChildren(
        "rsal", r, [](const data::Cursor& c) { return c.get("maint_id"); },
        [](const data::Cursor& c) { return c.get("maint_id"); });

    // The js delimiter is needed because the text contains )" after STR(tot, 6, 2), which would
    // end a plain raw string. STR pads 3.75 to six characters, so Total and 3.75 are looked for
    // separately.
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
    // The first Line after Job M2 must be the one of M4: M2 has no lines, and none left over from
    // M1 may print under it.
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
    // What globals() hands over must go on reading form after the change below, so form has to
    // stay alive until the report is printed.
    Report report(l, src, vars.globals());
    form.setText("rpt_type2", "Detail");  // read when printed, not when compiled
    writePdf(report, file, {});
    EXPECT_TRUE(testing::inOrder(testing::pdfText(file), {"Tollbrook County Roads", "J1 Detail"}));
}

}  // namespace
}  // namespace tb::report

namespace tb::report {
namespace {

// A base a layout extends: bands and keys merged, lists replaced or appended, styles and
// columns made into items; bad chains refused with the file's name.
TEST(LayoutSharing, BasesStylesAndColumns) {
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    fs::create_directories(root / "base");
    std::ofstream(root / "base" / "page.json") << R"({
        "page": {"orientation": "landscape", "margins": {"left": 20}},
        "font": {"family": "Arial", "size": 9},
        "styles": {"heading": {"type": "text", "y": 2, "h": 11, "font": {"bold": true}},
                   "cell": {"type": "field", "y": 1, "h": 11}},
        "title": {"height": 20, "items": [{"type": "text", "text": "Base title"}]},
        "pageHeader": {"height": 18, "items": [{"type": "line", "y": 15, "w": 720}]},
        "pageFooter": {"height": 16, "items": [{"type": "field", "expr": "_pageno"}]}})";
    // Several merge rules at once: font changes its size alone, null drops the title band, items+
    // appends to the base's items, and the cell style changes h but keeps the base's type.
    std::ofstream(root / "list.json") << R"({
        "name": "list", "extends": "base/page",
        "font": {"size": 8},
        "title": null,
        "styles": {"cell": {"h": 10}},
        "pageFooter": {"items+": [{"style": "cell", "x": 100, "expr": "'x'"}]},
        "columns": [{"heading": "Route", "expr": "route", "x": 10, "w": 40},
                    {"heading": "Log", "expr": "log_point", "x": 60, "w": 30, "align": "right",
                     "picture": "999.9999", "head": {"font": {"italic": true}}}]})";
    std::ofstream(root / "listm.json") << R"({"extends": "list",
        "detail": {"height": 26, "items+": [{"type": "memo", "y": 13, "expr": "notes"}]}})";

    const Layout l = loadLayout(root / "list.json");
    EXPECT_TRUE(l.page.landscape);
    EXPECT_EQ(l.page.left, 20);
    EXPECT_EQ(l.page.top, 36);  // the default where neither says
    EXPECT_EQ(l.font.size, 8);
    EXPECT_FALSE(l.title.present);
    EXPECT_EQ(reportTitle(l), "list");  // no title band: the layout's name
    EXPECT_EQ(reportTitle(loadLayout(root / "base" / "page.json")), "Base title");
    // One line from the base plus two headings. ASSERT stops here if the count is wrong, as the
    // indexes below could then run past the end.
    ASSERT_EQ(l.pageHeader.items.size(), 3u);  // the base's rule, then the headings
    EXPECT_EQ(l.pageHeader.items[0].type, ItemType::Line);
    const Item& head = l.pageHeader.items[2];
    EXPECT_EQ(head.text, "Log");
    EXPECT_EQ(head.y, 2);
    EXPECT_EQ(head.align, Align::Right);
    ASSERT_TRUE(head.font);
    // Bold comes from the style and italic from the column's head, so font objects are merged key
    // by key.
    EXPECT_TRUE(head.font->bold && head.font->italic);
    ASSERT_EQ(l.detail.items.size(), 2u);
    const Item& cell = l.detail.items[1];
    EXPECT_EQ(cell.type, ItemType::Field);
    EXPECT_EQ(cell.expr, "log_point");
    EXPECT_EQ(cell.picture, "999.9999");
    EXPECT_EQ(cell.caption, "Log");  // the heading heads the sheet's column too
    EXPECT_EQ(cell.h, 10);           // the layout's style over the base's
    EXPECT_EQ(cell.x, 60);
    ASSERT_EQ(l.pageFooter.items.size(), 2u);  // the base's item, then the added one
    // The added item names the cell style and has no h, so it gets 10, the overriding value, and
    // not the base's 11.
    EXPECT_EQ(l.pageFooter.items[1].h, 10);

    const Layout m = loadLayout(root / "listm.json");
    EXPECT_EQ(m.name, "listm");
    EXPECT_EQ(m.detail.height, 26);
    ASSERT_EQ(m.detail.items.size(), 3u);  // its memo, then the columns of list
    EXPECT_EQ(m.detail.items[0].type, ItemType::Memo);

    struct Bad {
        const char* json;
        const char* says;
    };
    const Bad bad[] = {
        {R"({"extends": "nosuch"})", "base layout \"nosuch\" not found"},
        {R"({"extends": "loop"})", "goes round in a circle"},
        {R"({"detail": {"items": [{"style": "nosuch"}]}})", "unknown style \"nosuch\""},
        {R"({"columns": [{"heading": "X"}]})", "column without \"expr\""},
    };
    // loop.json names itself as its base and has to exist before the second case reads it.
    // bad.json is written anew for every case.
    std::ofstream(root / "loop.json") << R"({"extends": "loop"})";
    for (const Bad& b : bad) {
        std::ofstream(root / "bad.json") << b.json;
        try {
            loadLayout(root / "bad.json");
            ADD_FAILURE() << b.json;
        } catch (const xbase::Error& e) {
            EXPECT_NE(std::string(e.what()).find(b.says), std::string::npos) << e.what();
        }
    }
    EXPECT_THROW(parseLayout(R"({"extends": "list"})", "x"), xbase::Error);  // no folder
}

// Every shipped layout reads, with its bases, and names a detail band.
TEST(LayoutSharing, EveryShippedLayoutLoads) {
    int n = 0;
    for (const auto& e : fs::directory_iterator(fs::path(TB_SOURCE_DIR) / "reports")) {
        // The iterator does not enter subfolders, so a layout kept in one is read here only when
        // another extends it.
        if (e.path().extension() != ".json") continue;
        SCOPED_TRACE(e.path().string());
        Layout l;
        ASSERT_NO_THROW(l = loadLayout(e.path()));
        EXPECT_TRUE(l.detail.present);
        ++n;
    }
    // Without a lower bound an empty folder would pass, as the loop would check nothing.
    EXPECT_GE(n, 49);
}

}  // namespace
}  // namespace tb::report

/*
 * Runs the labour report from in-memory rows through a layout and writeXlsx into a temporary
 * workbook, then has an outside Python reader turn the file back into JSON to check. One test
 * covers the detail sheet with its types, number formats and print setup, the next the summary
 * sheets and a report without rows. Expected and actual rows are compared as compact JSON text, so
 * a mismatch prints both. The last test calls the creation stamp and column letter helpers
 * directly, without a workbook.
 */
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "report/memory_source.h"
#include "report/report.h"
#include "report/report_fixture.h"
#include "report/xlsx_output.h"

namespace tb::report {
namespace {

// Standard error is merged into the output, so a Python traceback appears in the failure message
// when the text is not a JSON object. The function still returns then, with an empty object, and
// the callers' row count assertions stop the test.
QJsonObject readBack(const std::filesystem::path& file) {
    std::string out =
        testing::run("/usr/bin/python3 " + testing::quoted(testing::fixtureDir() / "read_xlsx.py") +
                     " " + testing::quoted(file) + " 2>&1");
    auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(out));
    EXPECT_TRUE(doc.isObject()) << out;
    return doc.object();
}

// An array as JSON text, for comparisons that show what differs.
std::string js(const QJsonValue& v) {
    // A value that is not an array turns into an empty one here and prints as [].
    return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact).toStdString();
}
std::string js(const QJsonArray& a) { return js(QJsonValue(a)); }

TEST(XlsxReport, DetailRowsWithTheirChildLinesReadBackWithTheirTypesAndPageSetup) {
    QTemporaryDir dir;
    auto src = testing::laborRows();
    Report report(loadLayout(testing::fixtureDir() / "labor.json"), *src);
    std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "LABOR.xlsx";
    // Five detail rows plus J1's two material lines make 7. The heading row is not in the count,
    // so the sheet below has 8 rows.
    EXPECT_EQ(writeXlsx(report, file), 7);
    QJsonObject sheet = readBack(file);

    // The detail rows, J1's two material lines under it in a column of their own; no
    // group band, subtotal or total among them.
    QJsonArray rows = sheet["rows"].toArray();
    ASSERT_EQ(rows.size(), 8);
    // A default QJsonValue is null, which is how the reader reports an empty cell.
    const QJsonValue none;
    // The material column carries its own expression text as its heading.
    EXPECT_EQ(js(rows[0]), js(QJsonArray{"Job", "Date", "Hours", "Notes",
                                             "'Material ' + item + ' qty ' + LTRIM(STR(qty, 8, 3))"}));
    // 150 hundredths of an hour come back as the number 1.5, not as text.
    EXPECT_EQ(js(rows[1]), js(QJsonArray{"J1", "2026-03-01", 1.5, "short note", none}));
    // Quantity 2000 at scale 3 is 2.000; LTRIM removes the blanks STR pads it with.
    EXPECT_EQ(js(rows[2]), js(QJsonArray{none, none, none, none, "Material POST qty 2.000"}));
    EXPECT_EQ(js(rows[3]), js(QJsonArray{none, none, none, none, "Material SIGN qty 1.500"}));
    EXPECT_EQ(js(rows[5]), js(QJsonArray{"J3", "2026-03-03", 3.0, none, none}));
    EXPECT_EQ(js(rows[7]), js(QJsonArray{"J5", "2026-03-05", 1.0, none, none}));
    // Row 6 is J4: the heading, J1, its two material lines, J2 and J3 come before it. The memo
    // keeps its line breaks inside one cell.
    EXPECT_TRUE(rows[6].toArray()[3].toString().startsWith("note line 01\nnote line 02"));

    QJsonArray formats = sheet["formats"].toArray();  // of row 2, which has no material line
    // The last entry belongs to the empty material cell, so just the four detail columns are
    // compared.
    formats.removeLast();
    EXPECT_EQ(js(formats), js(QJsonArray{"@", "yyyy/mm/dd;@", "0.00", "@"}));
    EXPECT_EQ(sheet["bold"].toArray(), (QJsonArray{true, true, true, true, true}));
    // Five columns by eight rows, the heading row included.
    EXPECT_EQ(sheet["print_area"].toString(), "$A$1:$E$8");
    EXPECT_EQ(sheet["title_rows"].toString(), "$1:$1");
    EXPECT_EQ(sheet["footer_right"].toString(), "Page &P of &N");
    EXPECT_TRUE(sheet["footer_left"].toString().startsWith("Created on "));
}

// A summary holds one row per group with the group's totals: the innermost group band
// that prints a field, its headings from the page header above its fields. The sums of
// its columns are the report's totals.
TEST(XlsxReport, ASummaryHoldsOneRowPerGroupWithItsTotals) {
    QTemporaryDir dir;
    const std::filesystem::path folder = dir.path().toStdString();
    struct Case {
        const char* name;
        bool summaryOnly;
        std::vector<QJsonArray> rows;
    };
    const QJsonArray heads{"Job", "Hours",
                           "'material ' + LTRIM(STR(emp_mat, 8, 3))"};
    // AB on ELM has 1.50 + 2.25 = 3.75 hours and 2.000 + 1.500 = 3.500 material. AB comes again
    // with 0.75 + 1.00 = 1.75 because the road changes to OAK, which starts a new group.
    const Case cases[] = {
        // The labour layout run without its detail band: the employee groups.
        {"labor", true,
         {heads,
          {"Employee total AB", 3.75, "material 3.500"},
          {"Employee total CD", 3.0, "material 0.000"},
          {"Employee total AB", 1.75, "material 0.000"}}},
        // A layout whose detail band prints nothing.
        {"summary", false, {}},
    };
    // The second case gets its summary from the layout alone: with the detail items and child
    // lines removed, summaryOnly stays false.
    Layout plain = loadLayout(testing::fixtureDir() / "labor.json");
    Layout summary = plain;
    summary.detail.items.clear();
    summary.children.clear();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto src = testing::laborRows();
        Report report(c.summaryOnly ? plain : summary, *src);
        const auto file = folder / (std::string(c.name) + ".xlsx");
        RunOptions o;
        o.summaryOnly = c.summaryOnly;
        EXPECT_EQ(writeXlsx(report, file, o), 3);
        QJsonArray rows = readBack(file)["rows"].toArray();
        ASSERT_EQ(rows.size(), 4);
        EXPECT_EQ(js(rows[0]), js(heads));
        // Row 0 holds the headings, so the sum starts at row 1: 3.75 + 3.0 + 1.75 = 8.5.
        double hours = 0;
        for (qsizetype r = 1; r < rows.size(); ++r) hours += rows[r].toArray()[1].toDouble();
        EXPECT_DOUBLE_EQ(hours, 8.5);  // the grand total
        for (size_t r = 0; r < c.rows.size(); ++r) EXPECT_EQ(js(rows[qsizetype(r)]), js(c.rows[r]));
    }
    // Headings also over no rows at all.
    MemorySource empty("signlab", {{"employee", xbase::Value::Kind::Text, 5, 0},
                                    {"hours", xbase::Value::Kind::Number, 5, 2}});
    // The Hours heading starts at 310 while its field covers 300 to 380, so the two belong
    // together without sharing the same x.
    Report none(parseLayout(R"({"name": "none",
        "variables": [{"name": "h", "expr": "hours", "reset": "employee"}],
        "groups": [{"name": "employee", "expr": "employee", "footer": {"height": 12, "items": [
            {"type": "field", "x": 0, "w": 100, "expr": "employee"},
            {"type": "field", "x": 300, "w": 80, "expr": "h"}]}}],
        "pageHeader": {"height": 12, "items": [
            {"type": "text", "x": 0, "w": 60, "text": "Employee"},
            {"type": "text", "x": 310, "w": 60, "text": "Hours"}]}})",
                            "none"),
                empty);
    EXPECT_EQ(writeXlsx(none, folder / "none.xlsx"), 0);
    QJsonArray rows = readBack(folder / "none.xlsx")["rows"].toArray();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(js(rows[0]), js(QJsonArray{"Employee", "Hours"}));
}

TEST(XlsxReport, CreationStampAndColumnLetters) {
    struct Case {
        int h, m;
        const char* time;
    };
    for (const Case& c : {Case{14, 5, "2:05pm"}, Case{9, 5, "09:05am"}, Case{12, 30, "12:30pm"},
                          Case{0, 15, "00:15am"}}) {
        // Afternoon hours go to the 12-hour clock without a leading zero, 14:05 to 2:05pm. Morning
        // hours keep two digits, and a quarter past midnight stays 00:15am.
        QDateTime when(QDate(2026, 12, 27), QTime(c.h, c.m));
        EXPECT_EQ(cStamp(when), std::string("Created on Sunday, December 27, 2026 @ ") + c.time);
    }
    // The letters count from 1 with no zero digit: 52 is 1*26 + 26, AZ; 53 is 2*26 + 1, BA; 255 is
    // 9*26 + 21, IU.
    std::vector<std::pair<int, const char*>> letters = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {80, "CB"}, {255, "IU"}};
    for (auto [n, s] : letters) EXPECT_EQ(ColumnLetter(n), s) << n;
}

}  // namespace
}  // namespace tb::report

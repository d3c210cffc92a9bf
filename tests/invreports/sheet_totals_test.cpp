// Every report a screen writes as a spreadsheet, over the demo and over the demo with more
// transactions: the sheet holds what the PDF prints, with headings, in rows that add up to
// the PDF's totals; the ledgers' lines stand under their items and read right on their
// face; the usage and receipt summaries hold one row per order key, item and location.
#include <gtest/gtest.h>

#include <cctype>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <cmath>
#include <filesystem>
#include <map>
#include <regex>
#include <set>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/config.h"
#include "invreports/selraw_select.h"
#include "invreports/selrsal_select.h"
#include "support/command_output.h"
#include "support/demo.h"
#include "support/recording_host.h"
#include "support/tables.h"
#include "ui/input_format.h"
#include "ui/report_screens.h"
#include "ui/report_selection.h"
#include "ui/rptform.h"
#include "ui/scripted_prompter.h"

namespace fs = std::filesystem;
using namespace tb;

namespace {

// A sheet read back: the headings and the rows, a cell as JSON (null where empty).
struct Sheet {
    std::vector<std::string> heads;
    std::vector<std::string> formats;  // of the first row
    std::vector<std::vector<QJsonValue>> rows;

    int col(const std::string& heading) const {
        for (size_t i = 0; i < heads.size(); ++i)
            if (heads[i] == heading) return int(i);
        ADD_FAILURE() << "no column " << heading;
        return -1;
    }
    double num(size_t row, int c) const {
        return c >= 0 && size_t(c) < rows[row].size() ? rows[row][size_t(c)].toDouble() : 0;
    }
    std::string text(size_t row, int c) const {
        if (c < 0 || size_t(c) >= rows[row].size()) return {};
        const QJsonValue& v = rows[row][size_t(c)];
        return v.isString() ? v.toString().toStdString() : std::string();
    }
    bool has(size_t row, int c) const {
        return c >= 0 && size_t(c) < rows[row].size() && !rows[row][size_t(c)].isNull();
    }
    double sum(const std::string& heading) const {
        const int c = col(heading);
        double s = 0;
        for (size_t r = 0; r < rows.size(); ++r) s += num(r, c);
        return s;
    }
};

Sheet readSheet(const fs::path& file) {
    const std::string out = tbtest::commandOutput(
        "/usr/bin/python3 '" TB_SOURCE_DIR "/tests/fixtures/report/read_xlsx.py' '" +
        file.string() + "' 2>&1");
    const auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(out));
    EXPECT_TRUE(doc.isObject()) << file << ": " << out;
    Sheet s;
    for (const QJsonValue& f : doc.object()["formats"].toArray())
        s.formats.push_back(f.toString().toStdString());
    const QJsonArray rows = doc.object()["rows"].toArray();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QJsonArray r = rows[i].toArray();
        if (i == 0) {
            for (const QJsonValue& c : r) s.heads.push_back(c.toString().toStdString());
            continue;
        }
        std::vector<QJsonValue> row;
        for (const QJsonValue& c : r) row.push_back(c);
        s.rows.push_back(std::move(row));
    }
    return s;
}

// The numbers printed after a label on the PDF's last line that holds it.
std::vector<std::string> numbersAfter(const std::string& pdf, const std::string& label) {
    const size_t at = pdf.rfind(label);
    if (at == std::string::npos) return {};
    const size_t end = pdf.find('\n', at);
    const std::string rest = pdf.substr(at + label.size(), end - at - label.size());
    std::vector<std::string> out;
    static const std::regex number(R"(-?[0-9][0-9,]*(\.[0-9]+)?)");
    for (std::sregex_iterator it(rest.begin(), rest.end(), number), e; it != e; ++it)
        out.push_back(it->str());
    return out;
}

double parsed(std::string s) {
    std::erase(s, ',');
    return std::stod(s);
}
int decimalsOf(const std::string& s) {
    const size_t dot = s.find('.');
    return dot == std::string::npos ? 0 : int(s.size() - dot - 1);
}

// The PDF's total line of a sheet layout and the sheet columns whose sums it prints.
struct Totals {
    const char* label;
    std::vector<std::string> columns;
};
const std::map<std::string, Totals>& totalsByLayout() {
    static const std::map<std::string, Totals> t = {
        {"rawxls2", {"", {}}},
        {"rmmain2", {"Total Value:", {"Value"}}},
        {"rmmain3", {"", {}}},
        {"rmmain4", {"", {}}},
        {"rmmain5", {"", {}}},
        {"rmmain6", {"", {}}},
        {"rmspot", {"", {}}},
        {"rmpir", {"", {}}},
        {"rmyrend", {"Total Value:", {"Value"}}},
        {"rtrans", {"", {}}},
        {"rtrans2", {"Beginning / Ending:", {"Beg. Value", "End. Value"}}},
        {"rtrans3x", {"Beginning / Ending:", {"Beg. Value", "End. Value"}}},
        {"rtrans3l", {"Beginning / Ending:", {"Beg. Value", "End. Value"}}},
        {"rtrans5x", {"Beginning / Ending:", {"Beg. Value", "End. Value"}}},
        {"rtrans4", {"Total Value:", {"FIFO Value"}}},
        {"rtrans4s", {"Total Value:", {"FIFO Value"}}},
        {"rsalxls", {"Report Totals", {"Qty. Used", "Amount"}}},
        {"rsalone", {"Report Totals", {"Qty. Used", "Amount"}}},
        {"rsalsum", {"Report Totals", {"Qty. Used", "Amount"}}},
        {"rsalone2", {"Report Totals", {"Qty. Used", "Amount"}}},
        {"rsalone3", {"Report Totals", {"Qty. Used", "Amount"}}},
        {"rrcp", {"Report Totals", {"Qty.", "Total"}}},
        {"rrcpsum", {"Report Totals", {"Qty.", "Total"}}},
        {"rrcpsum2", {"Report Totals", {"Qty.", "Total"}}},
        {"town", {"", {}}},
        {"townc", {"", {}}},
        {"rdmast", {"Total Length:", {"Length"}}},
        {"rdmastc", {"Total Length:", {"Length"}}},
        {"rdmastc2", {"Total Length:", {"Length"}}},
        {"rdmasts", {"Total Length:", {"Length"}}},
        {"rdmsti2", {"Total Length:", {"Length"}}},
        {"rdmstit2", {"Total Length:", {"Length"}}},
        {"rdmasti", {"", {}}},
        {"rdmastit", {"", {}}},
        {"rdmastde", {"", {}}},
        {"rdmsti3", {"", {}}},
        {"rdmstit3", {"", {}}},
        {"rdclass", {"", {}}},
        {"rdtype", {"", {}}},
        {"dwsfmast", {"", {}}},
        {"rm3crew", {"", {}}},
        {"filestat", {"", {}}},
        {"filest1", {"", {}}},
    };
    return t;
}

// Counts the PDFs print: the sheet's rows with a value in their first columns (a ledger's
// lines have none there).
const char* const kCountLabels[] = {"Items Listed:",   "Lines Listed:", "Total Sections:",
                                    "Total Townships:", "Employees:",    "Tables listed:"};

// Wider than the ledgers' Comments column prints it.
const char* const kLongComment = "POSTS FOR THE NORTH SHOULDER GUIDE RAIL SIGNS MP 4";

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The demo, and the demo with more lines: an older receipt layer of the post, which its
// largest usage line draws on with the next, the post used on three days for two signs
// and at the other location, the speed limit sign used for two signs on one day.
class SheetTotals : public ::testing::Test {
  protected:
    void SetUp() override {
        root = tbtest::freshDemo("tb_sheets_");
        frame::restoreControl(vars, root / frame::kControlFile, data::Date::today());
        paths = std::make_unique<data::Paths>(vars, root);
        ctx = {&session, &vars, paths.get()};
    }
    void TearDown() override {
        session.closeAll();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    void addLines() {
        const fs::path data = paths->dataFolder();
        const std::string sign1 = tbtest::right("1"), sign2 = tbtest::right("2");
        auto receipt = [](const char* item, const char* loc, const char* date, const char* qty,
                          const char* cost) {
            return tbtest::Row{{"tagnum", item},  {"loc", loc},         {"rcvdate", date},
                               {"rcvqty", qty},   {"cost", cost},       {"trantype", "RECEIPT"},
                               {"desc", "LAYER"}, {"supname", "COUNTY STEEL"}};
        };
        tbtest::addRows(data / "rrcp.dbf", {receipt("POST-U-10", "MAIN", "20240801", "20", "19.9"),
                                            receipt("R2-1 24", "MAIN", "20250320", "10", "33.1")});
        auto usage = [](const char* item, const char* loc, const char* date, const char* qty,
                        const char* cost, const std::string& sign, const char* route,
                        const char* comments = "") {
            return tbtest::Row{{"tagnum", item},     {"loc", loc},
                               {"rcvdate", date},    {"rcvqty", qty},
                               {"cost", cost},       {"signnum", sign},
                               {"route_no", route},  {"roadname", "MILL CREEK ROAD"},
                               {"comments", comments}};
        };
        tbtest::addRows(data / "rsal.dbf",
                        {usage("POST-U-10", "MAIN", "20250402", "30", "21.75", sign1, "CR 12",
                               kLongComment),
                         usage("POST-U-10", "MAIN", "20250610", "3", "21.75", sign2, "CR 12"),
                         usage("POST-U-10", "NORTH", "20250402", "2", "21.75", "", "CR 9"),
                         usage("R2-1 24", "MAIN", "20250405", "2", "31.25", sign1, "CR 12"),
                         usage("R2-1 24", "MAIN", "20250405", "3", "31.25", sign2, "CR 12")});
        // The stored quantities follow the lines, as the demo's do.
        data::Session s("stock");
        data::Cursor& raw = s.open("raw", data / "raw.dbf");
        for (bool more = raw.goTop(); more; more = raw.skip(1)) {
            const std::string item = data::trimRight(raw.text("tagnum"));
            const std::string loc = data::trimRight(raw.text("loc"));
            data::Decimal d{0, 3};
            if (item == "POST-U-10" && loc == "MAIN") d = data::Decimal{20000 - 33000, 3};
            if (item == "POST-U-10" && loc == "NORTH") d = data::Decimal{-2000, 3};
            if (item == "R2-1 24") d = data::Decimal{10000 - 5000, 3};
            raw.replace("qtyhand", data::Value::number(raw.number("qtyhand") + d));
        }
        s.closeAll();
    }

    // Runs the screen at the values to a PDF and to a sheet; the PDF's text and the sheet.
    std::pair<std::string, fs::path> run(const ui::ReportScreen& screen,
                                         const std::vector<std::pair<std::string, std::string>>& values,
                                         const std::string& tag) {
        tbtest::RecordingHost host;
        ui::ReportSelectionForm form(screen.make(), ctx, nullptr);
        form.host = &host;
        form.layoutFolder = root / "reports";
        for (const auto& [name, value] : values) form.context().vars->setText(name, value);
        const fs::path pdf = root / "pdffiles" / (tag + ".pdf");
        form.pdffilename->setText(QString::fromStdString(pdf.string()));
        form.button(QStringLiteral("Command3"))->click();
        form.button(form.selection().xlsButton)->click();
        EXPECT_EQ(host.opened.size(), 2u) << tag << ": " << ui::fromQ(prompter.texts().join(" | "));
        prompter.clear();
        if (host.opened.size() != 2) return {};
        const fs::path sheet = root / "pdffiles" / (tag + ".xlsx");
        fs::rename(host.opened.back(), sheet);
        return {tbtest::pdfText(pdf), sheet};
    }

    fs::path root;
    data::Variables vars;
    std::unique_ptr<data::Paths> paths;
    data::Session session{"sheets"};
    ui::DataContext ctx;
    ui::ScriptedPrompter prompter;
};

// The values a choice names, with every usage line and every item in.
std::vector<std::pair<std::string, std::string>> valuesOf(const ui::LayoutChoice& c) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const QString& kv : c.values.split(QStringLiteral(", "))) {
        const std::string name = ui::fromQ(kv.section(u'=', 0, 0));
        if (name != "prtwhere") out.emplace_back(name, ui::fromQ(kv.section(u'=', 1)));
    }
    out.emplace_back("incpart", invreports::usage::kAllParts);
    out.emplace_back("mdirect1", "ALL");
    return out;
}

// A ledger sheet: each item's lines under it add up to its ending quantity, and each line
// reads right: quantity x unit cost = value (a FIFO usage line to its unit cost's rounding).
void expectLedgerReadsRight(const Sheet& s, bool fifo) {
    const int item = s.col("Inv. Item"), begin = s.col("Beginning"), end = s.col("Ending"),
              qty = s.col("Quantity"), unit = s.col("Unit Cost"), value = s.col("Value"),
              type = s.col("Type");
    const int begValue = fifo ? s.col("Beg. Value") : -1, endValue = fifo ? s.col("End. Value") : -1;
    ASSERT_GT(s.rows.size(), 0u);
    ASSERT_TRUE(s.has(0, item)) << "the sheet begins with an item";
    size_t r = 0;
    while (r < s.rows.size()) {
        const std::string name = s.text(r, item);
        SCOPED_TRACE(name);
        double q = s.num(r, begin), v = s.num(r, begValue);
        const double ending = s.num(r, end), endingValue = s.num(r, endValue);
        for (++r; r < s.rows.size() && !s.has(r, item); ++r) {
            const bool used = s.text(r, type) == "S";
            const double lineQty = s.num(r, qty), lineValue = s.num(r, value);
            q += used ? -lineQty : lineQty;
            v += used ? -lineValue : lineValue;
            const double slack = used && fifo ? std::abs(lineQty) * 0.0005 + 1e-9 : 0.0005;
            EXPECT_NEAR(lineQty * s.num(r, unit), lineValue, slack) << "line " << r + 2;
        }
        EXPECT_NEAR(q, ending, 1e-9);
        if (fifo) {
            EXPECT_NEAR(v, endingValue, 0.0005);
        }
    }
}

TEST_F(SheetTotals, EverySheetHoldsThePdfsRowsAndAddsUpToItsTotals) {
    for (const bool more : {false, true}) {
        SCOPED_TRACE(more ? "the demo with more lines" : "the demo");
        if (more) addLines();
        std::set<std::string> seen;
        bool fifoLayers = false;
        for (const ui::ReportScreen& screen : ui::reportScreens()) {
            ui::ReportSelection sel = screen.make();
            if (!sel.xls) continue;
            for (const ui::LayoutChoice& c : ui::layoutChoices(sel, screen.more)) {
                auto values = valuesOf(c);
                data::Variables v;
                for (const auto& [name, value] : values) v.setText(name, value);
                v.setText("prtwhere", "XLS");
                const std::string layout = lower(ui::fromQ(sel.layout(v)));
                const std::string tag = screen.name + "_" + lower(ui::fromQ(c.layout));
                SCOPED_TRACE(tag + " (" + ui::fromQ(c.values) + ") sheet " + layout);
                auto found = totalsByLayout().find(layout);
                ASSERT_NE(found, totalsByLayout().end()) << "a sheet layout this table lacks";
                seen.insert(layout);
                const auto [pdf, file] = run(screen, values, tag);
                ASSERT_FALSE(file.empty());
                const Sheet s = readSheet(file);
                ASSERT_FALSE(s.heads.empty()) << "headings";
                for (const std::string& h : s.heads) EXPECT_FALSE(h.empty());
                EXPECT_FALSE(s.rows.empty()) << pdf;
                // Every row is printed: its first value is in the PDF.
                for (size_t r = 0; r < s.rows.size(); ++r)
                    if (std::string t = data::trim(s.text(r, 0)); !t.empty()) {
                        EXPECT_NE(pdf.find(t.substr(0, 8)), std::string::npos) << t;
                    }
                const Totals& totals = found->second;
                if (*totals.label) {
                    const auto printed = numbersAfter(pdf, totals.label);
                    ASSERT_EQ(printed.size(), totals.columns.size()) << pdf;
                    for (size_t i = 0; i < printed.size(); ++i) {
                        const double sum = s.sum(totals.columns[i]);
                        EXPECT_NEAR(sum, parsed(printed[i]),
                                    0.5 * std::pow(10.0, -decimalsOf(printed[i])) + 1e-9)
                            << totals.columns[i] << " adds up to " << sum << ", the PDF prints "
                            << printed[i];
                    }
                }
                for (const char* label : kCountLabels) {
                    const auto printed = numbersAfter(pdf, label);
                    if (printed.empty()) continue;
                    size_t rows = 0;
                    for (size_t r = 0; r < s.rows.size(); ++r)
                        rows += s.has(r, 0) || s.has(r, 1) || s.has(r, 2) ? 1 : 0;
                    EXPECT_EQ(double(rows), parsed(printed.front())) << label;
                }
                if (layout == "rtrans" || layout == "rtrans2") {
                    expectLedgerReadsRight(s, layout == "rtrans2");
                    // A comment wider than its column in the PDF, whole.
                    bool whole = false;
                    for (size_t r = 0; r < s.rows.size(); ++r)
                        whole = whole || s.text(r, s.col("Comments")) == kLongComment;
                    EXPECT_EQ(whole, more);
                    // A usage line drawn from two layers: its own unit cost, not the posted.
                    if (layout == "rtrans2")
                        for (size_t r = 0; r < s.rows.size(); ++r)
                            fifoLayers = fifoLayers ||
                                         (s.text(r, s.col("Type")) == "S" &&
                                          std::abs(s.num(r, s.col("Unit Cost")) - 21.75) > 0.01 &&
                                          std::abs(s.num(r, s.col("Unit Cost")) - 31.25) > 0.01);
                }
            }
        }
        for (const auto& [layout, t] : totalsByLayout())
            EXPECT_TRUE(seen.count(layout)) << layout << " is no screen's sheet";
        EXPECT_EQ(fifoLayers, more);
    }
}

// The FIFO usage summary in every order: one row per sort key, adding up to the PDF's
// total value.
TEST_F(SheetTotals, TheFifoSummaryHoldsOneRowPerSortKeyInEveryOrder) {
    addLines();
    const ui::ReportScreen* screen = ui::findReportScreen("selraw");
    ASSERT_TRUE(screen);
    for (const QString& order : invreports::selrawOrders()) {
        SCOPED_TRACE(ui::fromQ(order));
        const auto [pdf, file] = run(*screen,
                                     {{"whichsrtp", ui::fromQ(order)},
                                      {"whatform1", invreports::rawtype::kFifoSummary},
                                      {"mdirect1", "ALL"}},
                                     "fifo_" + ui::fromQ(order).substr(0, 4));
        ASSERT_FALSE(file.empty());
        const Sheet s = readSheet(file);
        ASSERT_FALSE(s.rows.empty());
        std::set<std::string> keys;
        for (size_t r = 0; r < s.rows.size(); ++r)
            EXPECT_TRUE(keys.insert(s.text(r, s.col("Sort"))).second) << s.text(r, 0);
        const auto printed = numbersAfter(pdf, "Total Value:");
        ASSERT_EQ(printed.size(), 1u) << pdf;
        EXPECT_NEAR(s.sum("FIFO Value"), parsed(printed[0]), 0.0005) << pdf;
        EXPECT_NEAR(s.sum("Quantity"), 42, 1e-9);  // every usage line once
    }
}

// The usage summary in every order, and the receipt summary in every order: one row per
// order key, item and location, the key shown, the rows adding up to the PDF's totals.
TEST_F(SheetTotals, SummariesGroupByTheOrderTheyPrintIn) {
    addLines();
    struct Screen {
        const char* name;
        const char* orderVar;
        const char* typeVar;
        const char* item;
        const char* qty;
    };
    for (const Screen& sc : {Screen{"selrsal", "whichsrt", "whatforms", "Inv. Item", "Qty. Used"},
                             Screen{"selrrcp", "whichsrt", "whatform", "Inventory Item", "Qty."}}) {
        const ui::ReportScreen* screen = ui::findReportScreen(sc.name);
        ASSERT_TRUE(screen) << sc.name;
        const ui::ReportSelection sel = screen->make();
        for (const ui::SelectionChoice& choice : sel.choices) {
            if (ui::fromQ(choice.name) != sc.orderVar) continue;
            for (const QString& order : choice.values) {
                // The MUTCD order runs the sign usage report.
                if (order == QLatin1String(invreports::usage::kMutcd)) continue;
                std::string tag = std::string(sc.name) + "_" + ui::fromQ(order);
                for (char& c : tag)  // a file name of it: "Vehicle/Equipment #"
                    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                SCOPED_TRACE(tag);
                const auto [pdf, file] =
                    run(*screen,
                        {{sc.orderVar, ui::fromQ(order)},
                         {sc.typeVar, "Summary"},
                         {"incpart", invreports::usage::kAllParts}},
                        tag);
                ASSERT_FALSE(file.empty());
                const Sheet s = readSheet(file);
                const int key = s.col("Order"), item = s.col(sc.item), loc = s.col("Location");
                std::set<std::string> groups;
                std::map<std::string, int> rowsOfItem;
                for (size_t r = 0; r < s.rows.size(); ++r) {
                    const std::string g = s.text(r, key) + "|" + s.text(r, item) + "|" +
                                          s.text(r, loc);
                    EXPECT_TRUE(groups.insert(g).second) << "twice: " << g;
                    ++rowsOfItem[s.text(r, item) + "|" + s.text(r, loc)];
                }
                const auto printed = numbersAfter(pdf, "Report Totals");
                ASSERT_EQ(printed.size(), 2u) << pdf;
                EXPECT_NEAR(s.sum(sc.qty), parsed(printed[0]), 0.0005);
                // The amounts shown with the cents the PDF prints, held in full.
                ASSERT_EQ(s.formats.size(), s.heads.size());
                EXPECT_EQ(s.formats.back(), "0.00");
                // By sign the speed limit sign's lines for signs 1 and 2 are two rows; by
                // item each item and location is one.
                if (std::string(sc.name) == "selrsal" && order == QLatin1String("Sign")) {
                    EXPECT_EQ(rowsOfItem["R2-1 24|MAIN"], 2);  // signs 1 and 2
                }
                if (order == QLatin1String("Inventory Item")) {
                    for (const auto& [i, n] : rowsOfItem) EXPECT_EQ(n, 1) << i;
                }
            }
        }
    }
}

}  // namespace

// The usage and receipt reports: the include choice (in the master, not in it, at another
// location only, All with a blank category), the sort keys, the sign usage rows (no blank
// sign IDs, a sign not found, "Sign Master File Not Found"), the MUTCD order tied to the
// sign usage report, the receipt types, and every layout run to a PDF.
#include <QPushButton>

#include "invreports/selrrcp_select.h"
#include "invreports/selrsal.h"
#include "invreports/selrsal_select.h"
#include "support/recording_host.h"
#include "support/tables.h"
#include "ui/bound_widgets.h"
#include "ui/field_controller.h"

using namespace tb;
using namespace tb::invreports;

namespace {

// Pads on the left to the 20 characters that the tests expect of a sign ID, so "7" becomes 19
// blanks and a 7. The text must not be longer than 20, because the subtraction is unsigned and
// would wrap.
std::string right20(const std::string& s) { return std::string(20 - s.size(), ' ') + s; }

// Fixture of three master items and five usage lines chosen to cover each way a line can match the
// master. A test that needs the vehicle or sign table opens it itself and stores the cursor here
// before calling run(), which passes on whatever the four pointers hold.
class UsageReports : public tbtest::InstallFixture {
  protected:
    UsageReports() : InstallFixture("tb_usage_", {"cfi"}) {}
    void SetUp() override {
        InstallFixture::SetUp();
        // The sign table is left out on purpose: one test depends on its absence, and those that
        // need it make it themselves.
        make({"rsal", "raw", "rrcp", "vehicle"});
        addRows("raw", {{{"tagnum", "A1"},
                         {"loc", "MAIN"},
                         {"desc", "POST"},
                         {"catagory", "PST"},
                         {"type", "POST"}},
                        {{"tagnum", "B2"},
                         {"loc", "NORTH"},
                         {"desc", "BOLT"},
                         {"catagory", ""},
                         {"type", "HDW"}},
                        {{"tagnum", "C3"},
                         {"loc", "MAIN"},
                         {"desc", "SIGN"},
                         {"catagory", "SGN"},
                         {"type", "SIGN"}}});
        // Builds a usage line of quantity 1 at cost 2. A sign ID is right-justified to match the
        // sign table's key, while an empty one stays empty, which is what marks a line as having
        // no sign.
        auto line = [](const char* item, const char* loc, const char* date, const char* sign,
                       const char* vnum = "", const char* bridge = "0") {
            return tbtest::Row{
                {"tagnum", item},  {"loc", loc},
                {"rcvdate", date}, {"rcvqty", "1"},
                {"cost", "2"},     {"signnum", *sign ? right20(sign) : std::string()},
                {"vnum", vnum},    {"bridge", bridge}};
        };
        // Entered out of item and date order, so that the expected strings prove the sort. A1
        // appears twice, Z9 has no master row at all, and only one line carries a vehicle and a
        // bridge.
        addRows("rsal", {line("C3", "MAIN", "20250611", "7"),
                         line("A1", "MAIN", "20250301", "", "T-9", "42"),
                         line("B2", "MAIN", "20250102", "9"),  // B2 is at NORTH only
                         line("Z9", "MAIN", "20250401", ""), line("A1", "MAIN", "20250101", "7")});
        addRows("vehicle", {{{"inv_no", "T-9"}, {"make", "FORD"}, {"model", "F150"}}});
        rsal = &session.open("rsal", dataFile("rsal.dbf"));
        raw = &session.open("raw", dataFile("raw.dbf"));
    }
    // The rows of a run: "item@loc:desc" joined by "|".
    std::string run(const char* include, const char* order = "Inventory Item",
                    const char* type = usage::kComplete, const char* field = "desc") {
        // The members go in as order, type, include, which is not the order of run()'s own
        // parameters. All three are plain strings here, so a swap would still compile.
        UsageOptions o{order, type, include};
        auto rows = selectUsage({rsal, raw, vehicle, sign}, vars, o);
        data::Cursor c(&session, "rows", rows);
        std::string out;
        for (bool ok = c.goTop(); ok; ok = c.skip(1)) {
            // Null is written as "null" to tell it from a blank, which leaves nothing after the
            // colon. Values are trimmed on both sides, so a key's padding has to be checked
            // without run().
            const data::Value v = c.get(field);
            out += (out.empty() ? "" : "|") + data::trimRight(c.text("tagnum")) + ":" +
                   (v.isNull() ? "null"
                               : data::trim(v.isText() ? v.asText() : v.asDecimal().toString()));
        }
        return out;
    }
    // Not owned: these point at cursors opened through the session. SetUp fills rsal and raw;
    // vehicle and sign stay null until a test sets them.
    data::Cursor* rsal = nullptr;
    data::Cursor* raw = nullptr;
    data::Cursor* vehicle = nullptr;
    data::Cursor* sign = nullptr;
};

// With a lower category bound of "Q", A1 (PST) falls out and C3 (SGN) stays. B2 is in the master
// at NORTH but used at MAIN, so it counts as not in the master, just like Z9.
TEST_F(UsageReports, IncludeChoiceJoinsOnItemAndLocation) {
    struct Case {
        const char* include;
        // Empty for the cases without a category, so it is tested before the call; calling an
        // empty std::function throws.
        std::function<void()> set;
        const char* rows;
    } cases[] = {
        {usage::kAllParts, {}, "A1:POST|A1:POST|B2:|C3:SIGN|Z9:"},
        {usage::kInMaster, {}, "A1:POST|A1:POST|C3:SIGN"},
        {usage::kNotInMaster, {}, "B2:NOT IN INVENTORY|Z9:NOT IN INVENTORY"},
        // A category range passes the lines not in the master (blank category) under All.
        {usage::kAllParts, [this] { vars.setText("bcat", "Q"); }, "B2:|C3:SIGN|Z9:"},
        {usage::kInMaster, [this] { vars.setText("bcat", "Q"); }, "C3:SIGN"},
        {usage::kNotInMaster, [this] { vars.setText("bcat", "Q"); },
         "B2:NOT IN INVENTORY|Z9:NOT IN INVENTORY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.include) + (c.set ? " with a category" : ""));
        // The variables outlive a case, so the bound is blanked first or a "Q" set by one case
        // would filter the next.
        vars.setText("bcat", "   ");
        if (c.set) c.set();
        EXPECT_EQ(run(c.include), c.rows);
    }
    // The master fields of a line not in the master stay null, its anotheri too.
    vars.setText("bcat", "   ");
    // A1 and C3 have a master row whose field is blank, while B2 and Z9 have no row and give null.
    // The description differs: under All it comes back blank for those two, as the first case
    // above shows.
    EXPECT_EQ(run(usage::kAllParts, "Inventory Item", usage::kComplete, "anotheri"),
              "A1:|A1:|B2:null|C3:|Z9:null");
}

// Lines with equal keys come out by item: in the vehicle and bridge orders the four lines without
// a value are A1, B2, C3, Z9, and the A1 line that has one follows them.
TEST_F(UsageReports, SortKeys) {
    vehicle = &session.open("vehicle", dataFile("vehicle.dbf"));
    // The vehicle number fills 10 characters and a blank follows, hence 8 blanks after "T-9". With
    // "FORD F150" the key is exactly 20 long.
    const std::string t9 = "A1:T-9" + std::string(8, ' ') + "FORD F150";
    struct Case {
        const char* order;
        std::string keys;
    } cases[] = {
        {"Inventory Item", "A1:A1 MAINPOST|A1:A1 MAINPOST|B2:B2 MAIN|C3:C3 MAINSIGN|Z9:Z9 MAIN"},
        {"Date Of Usage",
         "A1:20250101 January 1,|B2:20250102 January 2,|A1:20250301 March 1, 20|"
         "Z9:20250401 April 1, 20|C3:20250611 June 11, 20"},
        {"Vehicle", "A1:|B2:|C3:|Z9:|" + t9},
        {"Bridge", "A1:0|B2:0|C3:0|Z9:0|A1:42"},
    };
    // A date key starts with year, month and day as digits, so sorting it as text is
    // chronological. The written date after it is cut at 20 characters: "20250611 June 11, 2025"
    // ends at "June 11, 20".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        EXPECT_EQ(run(usage::kAllParts, c.order, usage::kComplete, "sort1"), c.keys);
    }
    // Keys as stored, not trimmed: a vehicle not in the table, the bridge right-aligned.
    auto rows = selectUsage({rsal, raw, vehicle, nullptr}, vars,
                            {"Vehicle", usage::kComplete, usage::kAllParts});
    data::Cursor c(&session, "rows", rows);
    ASSERT_TRUE(c.goTop());
    // The first row has no vehicle number, so its key is 10 + 3 + 7 blanks, the same 20 characters
    // as a filled one.
    EXPECT_EQ(c.text("sort1"), std::string(10, ' ') + "   " + std::string(7, ' '));
    rows = selectUsage({rsal, raw, vehicle, nullptr}, vars,
                       {"Bridge", usage::kComplete, usage::kAllParts});
    data::Cursor b(&session, "rows2", rows);
    // The only line with a bridge sorts last. Its number is right-aligned in 7 characters, so that
    // text order agrees with numeric order, and 13 blanks fill the key to 20.
    ASSERT_TRUE(b.goBottom());
    EXPECT_EQ(b.text("sort1"), "     42" + std::string(13, ' '));
    // The function itself returns the whole date; the cut to 20 characters shows only in the sort
    // key.
    EXPECT_EQ(writtenDate(data::Date::fromYmd(2025, 6, 11)), "20250611 June 11, 2025");
}

// Three of the five lines have a sign ID: C3 and the January A1 line for sign 7, and B2 for sign
// 9. B2 is listed even under the in-master choice, so that choice does not filter this report.
TEST_F(UsageReports, SignUsageRowsHaveASignIdAndTheirSignsData) {
    make({"sign"});
    addRows(
        "sign",
        {{{"sign_id", right20("7")}, {"desc", "STOP"}, {"legend", "R1-1"}, {"log_point", "1.5"}}});
    sign = &session.open("sign", dataFile("sign.dbf"));
    EXPECT_EQ(run(usage::kInMaster, "Inventory Item", usage::kSignUsage, "sdesc"),
              "B2:null|A1:STOP|C3:STOP");  // every line with a sign ID; sign 9 is not there,
                                           // and B2, not shown, keeps its blank key
    EXPECT_EQ(run(usage::kAllParts, "MUTCD Code", usage::kSignUsage, "legend"),
              "B2:null|A1:R1-1|C3:R1-1");  // by code, then date
}

// Setting a variable does not by itself run a control's handler, so the test sets the value and
// then calls lostFocus() on the control, as leaving the field would.
TEST_F(UsageReports, MutcdOrderTiesTheTypeAndAMissingSignTableStopsTheRun) {
    tbtest::RecordingHost host;
    ui::ReportSelectionForm form(selrsalScreen(), ctx, nullptr);
    data::Variables& formVars = *form.context().vars;
    form.host = &host;
    form.layoutFolder = TB_SOURCE_DIR "/reports";
    ASSERT_TRUE(form.ok());
    EXPECT_TRUE(form.pdffilename->text().endsWith("KVTUSE2.pdf"));
    formVars.setText("whichsrt", "MUTCD Code");
    auto* order = form.findChild<ui::DropDown*>(QStringLiteral("whichsrt"));
    auto* type = form.findChild<ui::DropDown*>(QStringLiteral("whatforms"));
    ASSERT_TRUE(order && type);
    order->ctl->lostFocus();
    EXPECT_EQ(formVars.text("whatforms"), usage::kSignUsage);
    // While the order is MUTCD Code, another type is put back to sign usage on leaving the type
    // field. Under Route, below, the chosen summary stays.
    formVars.setText("whatforms", usage::kSummary);
    type->ctl->lostFocus();
    EXPECT_EQ(formVars.text("whatforms"), usage::kSignUsage);
    formVars.setText("whichsrt", "Route");
    formVars.setText("whatforms", usage::kSummary);
    type->ctl->lostFocus();
    EXPECT_EQ(formVars.text("whatforms"), usage::kSummary);
    // Without the sign table the sign usage report runs nothing.
    formVars.setText("whatforms", usage::kSignUsage);
    form.button("cmdscreen")->click();
    EXPECT_TRUE(prompter.showed(kSignFileNotFound));
    // The run has to stop before any output, so the message alone is not enough: no preview may
    // have reached the host.
    EXPECT_TRUE(host.previews.empty());
    // A sign ID bound is right-justified on leaving, marker or not.
    formVars.setText("bsignnum", "12");
    form.findChild<ui::TextBox*>(QStringLiteral("bsignnum"))->ctl->lostFocus();
    EXPECT_EQ(formVars.text("bsignnum"), right20("12"));
}

TEST_F(UsageReports, EveryLayoutRunsToAPdf) {
    // Both tables must exist before the runs, because a sign usage report without the sign table
    // stops with a message and writes no PDF.
    make({"sign", "sleg"});
    tbtest::RecordingHost host;
    // This local does not hide the usage:: constants below, since a name before :: is looked up
    // only among namespaces and types.
    ui::ReportSelectionForm usage(selrsalScreen(), ctx, nullptr);
    data::Variables& formVars = *usage.context().vars;
    usage.host = &host;
    usage.layoutFolder = TB_SOURCE_DIR "/reports";
    ASSERT_TRUE(usage.ok());
    struct Case {
        const char* order;
        const char* type;
        const char* layout;
    } cases[] = {
        {"Inventory Item", usage::kComplete, "rsal"},  {"Route", usage::kOneLine, "rsalone"},
        {"Vehicle", usage::kSummary, "rsalsum"},       {"Sign", usage::kSignUsage, "rsalone2"},
        {"MUTCD Code", usage::kSignUsage, "rsalone3"},
    };
    // One form serves all five runs, so each must leave its work file closed for the next. Order,
    // type and file name are set before the click that prints.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        formVars.setText("whichsrt", c.order);
        formVars.setText("whatforms", c.type);
        const auto pdf = root / (std::string(c.layout) + ".pdf");
        usage.pdffilename->setText(QString::fromStdString(pdf.string()));
        usage.button("Command3")->click();
        EXPECT_EQ(usage.out.ReportFileName, c.layout);
        EXPECT_TRUE(std::filesystem::exists(pdf));
        EXPECT_FALSE(usage.context().session->isOpen("workfile"));
    }
    EXPECT_TRUE(prompter.showed(kSignFileFound));
    EXPECT_FALSE(usage.context().session->isOpen("sign"));
    // The spreadsheet of the complete report has its own layout and closes the form.
    formVars.setText("whichsrt", "Inventory Item");
    formVars.setText("whatforms", usage::kComplete);
    // Shown first so that the final check means something: a form that was never shown would be
    // invisible anyway.
    usage.show();
    usage.button("XLSBUTTON")->click();
    EXPECT_EQ(usage.frx2xls1().rdata, "Workfile");
    EXPECT_EQ(usage.out.ReportFileName, "rsalxls");
    EXPECT_FALSE(usage.isVisible());

    ui::ReportSelectionForm receipts(selrrcpScreen(), ctx, nullptr);
    data::Variables& receiptVars = *receipts.context().vars;
    receipts.host = &host;
    receipts.layoutFolder = TB_SOURCE_DIR "/reports";
    ASSERT_TRUE(receipts.ok());
    EXPECT_TRUE(receipts.pdffilename->text().endsWith("KVTRCP.pdf"));
    for (const QString& type : selrrcpTypes()) {
        receiptVars.setText("whatform", ui::fromQ(type));
        const auto pdf = root / (ui::fromQ(type) + ".pdf");
        receipts.pdffilename->setText(QString::fromStdString(pdf.string()));
        receipts.button("Command3")->click();
        EXPECT_TRUE(std::filesystem::exists(pdf))
            << ui::fromQ(type) << ui::fromQ(prompter.texts().join("|"));
    }
    // No order was set on this form, so the title is that of the order it starts with.
    EXPECT_EQ(receiptVars.text("rname"), "R e p o r t   B y   I n v e n t o r y   I t e m");
}

// A transaction type of adjustment or transfer decides by itself, so an ADJUSTMENT of type NO
// STOCK shows as an adjustment and not as non-stock. Otherwise NO STOCK separates non-stock from
// stock.
TEST_F(UsageReports, ReceiptTypes) {
    struct Case {
        const char* trantype;
        const char* type;
        std::vector<const char*> shows;
    } cases[] = {
        {"", "NO STOCK", {receipts::kNonStock, "ALL", receipts::kAll}},
        {"RECEIPT", "SIGN", {receipts::kStock, "ALL"}},
        {"", "", {receipts::kStock, "ALL"}},
        {"ADJUSTMENT", "NO STOCK", {receipts::kAdjustment, "ALL"}},
        {"TRANSFER", "", {receipts::kTransfer, "ALL"}},
    };
    const std::vector<const char*> all = {receipts::kStock, receipts::kNonStock,
                                          receipts::kAdjustment, receipts::kTransfer, "ALL"};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.trantype) + "/" + c.type);
        for (const char* t : all) {
            // The names are compared as std::string, because == on two const char* would compare
            // addresses.
            const bool expected = std::find_if(c.shows.begin(), c.shows.end(), [&](const char* s) {
                                      return std::string(s) == t;
                                  }) != c.shows.end();
            EXPECT_EQ(receiptTypeShows(t, c.trantype, c.type), expected) << t;
        }
    }
    // The rows of a run, in the order's sort, with the key and the vendor range as numbers.
    addRows("rrcp", {{{"tagnum", "R2"}, {"rcvdate", "20250301"}, {"supnum", "10"}, {"pono", "P2"}},
                     {{"tagnum", "R1"}, {"rcvdate", "20250201"}, {"supnum", "4"}, {"pono", "P9"}},
                     {{"tagnum", "R3"},
                      {"rcvdate", "20250101"},
                      {"supnum", "12"},
                      {"pono", "P2"},
                      {"trantype", "ADJUSTMENT"}}});
    data::Cursor& rrcp = session.open("rrcp", dataFile("rrcp.dbf"));
    // The vendor range 5 to 12 keeps 10 and 12 and drops R1's 4. Compared as text, "10" would sort
    // below "5" and be lost.
    vars.setNumber("bsupnum", data::Decimal{5, 0});
    vars.setNumber("esupnum", data::Decimal{12, 0});
    auto rows = selectReceipts(rrcp, vars, {"Purchase Order Number", "Complete Report", "ALL"});
    data::Cursor c(&session, "rows", rows);
    std::string got;
    for (bool ok = c.goTop(); ok; ok = c.skip(1))
        got += data::trimRight(c.text("tagnum")) + "=" + data::trimRight(c.text("sort1")) + " ";
    EXPECT_EQ(got, "R2=P2 R3=P2 ");
    // The vendor range still applies, so R1 stays out, and R3 is an adjustment. Only R2 is left,
    // which the failing skip confirms.
    rows = selectReceipts(rrcp, vars, {"Date Of Receipt", "Complete Report", receipts::kStock});
    data::Cursor d(&session, "rows2", rows);
    ASSERT_TRUE(d.goTop());
    EXPECT_EQ(d.text("sort1"), "20250301 March 1, 20");
    EXPECT_FALSE(d.skip(1));
}

}  // namespace

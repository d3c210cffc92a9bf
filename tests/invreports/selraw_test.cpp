// The Inventory Master File reports: the report names, orders and titles, the layout of
// each report type, the filters, the refused period, and runs of the form over a small
// data folder, which leave the receipts as they were.
#include "invreports/selraw.h"

#include <QPushButton>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "invreports/rawrpts.h"
#include "invreports/selraw_select.h"
#include "report/output.h"
#include "support/command_output.h"
#include "support/recording_host.h"
#include "support/tables.h"
#include "support/values.h"
#include "ui/dispatcher.h"
#include "ui/field_controller.h"
#include "ui/flform.h"
#include "ui/ui_fixture.h"

using namespace tb;
namespace inv = tb::invreports;

namespace {

using tbtest::day;
data::Value txt(const char* s) { return data::Value::text(s); }
data::Value num(double v) { return data::Value::dbl(v); }

using tbtest::pdfText;

// Binary mode keeps line-end translation out of the comparison, so two results are equal only if
// the files match byte for byte. A file that does not open gives an empty string.
std::string bytesOf(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Gives each test its own small data folder with three items, two receipts and one usage line. The
// quantities are chosen so that each filter and each ledger figure below separates the items, so a
// changed number here moves the expected lists of several tests.
class InventoryReports : public tbtest::InstallFixture {
  protected:
    InventoryReports() : InstallFixture("tb_selraw_", {"cfi", "cfv"}) {}

    void SetUp() override {
        InstallFixture::SetUp();
        // The system date is fixed, so nothing a test derives from it changes with the day of the
        // run.
        vars.setDate("cfsysdate", data::Date::fromYmd(2025, 6, 30));
        make({"raw", "rrcp", "rsal", "radj", "rord", "rquo", "rtrans", "rawrpts"});
        // On-hand values are A-100 10 x 2 = 20, B-200 4 x 6 = 24 and C-300 3 x 1 = 3. A-100 is
        // below its reorder quantity and B-200 above; B-200 alone has an original quantity that
        // differs from what is on hand. Only C-300 is inactive, and B-200 has its active code in
        // lower case.
        addRows("raw", {{{"tagnum", txt("A-100")},
                         {"loc", txt("MAIN")},
                         {"desc", txt("STOP SIGN")},
                         {"supnum", num(42)},
                         {"supname", txt("ACME")},
                         {"acost", num(2)},
                         {"qtyhand", num(10)},
                         {"origqty", num(10)},
                         {"reoqty", num(12)},
                         {"acode", txt("Y")},
                         {"rcvdate", day(2025, 3, 5)}},
                        {{"tagnum", txt("B-200")},
                         {"loc", txt("NORTH")},
                         {"desc", txt("POST")},
                         {"supnum", num(7)},
                         {"supname", txt("ZED STEEL")},
                         {"acost", num(6)},
                         {"qtyhand", num(4)},
                         {"origqty", num(1)},
                         {"reoqty", num(2)},
                         {"acode", txt("y")}},
                        {{"tagnum", txt("C-300")},
                         {"loc", txt("MAIN")},
                         {"desc", txt("BOLT")},
                         {"acost", num(1)},
                         {"qtyhand", num(3)},
                         {"origqty", num(3)},
                         {"acode", txt("N")}}});
        // The stored leftqty of 77 is more than the 6 received, so a working quantity written back
        // to this file would change its bytes. The January receipt lies before the March periods
        // used below and supplies the beginning quantity's cost.
        addRows("rrcp", {{{"tagnum", txt("A-100")},
                          {"loc", txt("MAIN")},
                          {"rcvdate", day(2025, 1, 5)},
                          {"rcvqty", num(6)},
                          {"cost", num(1.5)},
                          {"leftqty", num(77)}},
                         {{"tagnum", txt("A-100")},
                          {"loc", txt("MAIN")},
                          {"rcvdate", day(2025, 3, 5)},
                          {"rcvqty", num(8)},
                          {"cost", num(2)},
                          {"pono", txt("PO-9")}}});
        // The one usage line. Its route and road name are what the ledger joins into the text of
        // what the usage was for.
        addRows("rsal", {{{"tagnum", txt("A-100")},
                          {"loc", txt("MAIN")},
                          {"rcvdate", day(2025, 3, 9)},
                          {"rcvqty", num(4)},
                          {"project", txt("WO-17")},
                          {"route_no", txt("CR 12")},
                          {"roadname", txt("MILL CREEK ROAD")}}});
    }
};

}  // namespace

// Each order sorts by its own column first and then by item and location, so that equal vendors or
// costs still come out in a fixed sequence. The order by location has the shelf as its last key,
// since location already leads.
TEST(SelrawTables, OrdersTitlesAndSorts) {
    struct Case {
        const char* order;
        const char* type;
        const char* title;
        const char* sort;
    };
    const Case cases[] = {
        {"Inventory Item", "Complete Report", "R e p o r t   B y   I n v e n t o r y   I t e m",
         "tagnum loc"},
        {"Item Description", "Complete Report",
         "R e p o r t   B y   I t e m   D e s c r i p t i o n", "desc tagnum loc"},
        {"Vendor", "Complete Report", "R e p o r t   B y   V e n d o r", "supnum tagnum loc"},
        {"Item Type", "Complete Report", "R e p o r t   B y   I t e m   T y p e",
         "type tagnum loc"},
        {"Item Category", "Complete Report", "R e p o r t   B y   I t e m   C a t e g o r y",
         "catagory tagnum loc"},
        {"Shelf/Bin Location", "Complete Report",
         "R e p o r t   B y   S h e l f / B i n   L o c a t i o n", "loc2 tagnum loc"},
        {"Actual Cost", "Complete Report", "R e p o r t   B y   A c t u a l   C o s t",
         "acost tagnum loc"},
        {"Budget Account", "Complete Report", "R e p o r t   B y   B u d g e t   A c c o u n t",
         "code tagnum loc"},
        {"Location", "Complete Report", "R e p o r t   B y   I n v e n t o r y   I t e m",
         "loc tagnum loc2"},
        // The location summary sorts by location whatever order is chosen.
        {"Vendor", "Location Summary Ledger (FIFO)",
         "R e p o r t   B y   I n v e n t o r y   I t e m", "loc tagnum loc2"},
    };
    // The first nine rows below name nine different orders, so an order added to the list fails
    // here until the table has a row for it.
    ASSERT_EQ(inv::selrawOrders().size(), 9);
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.order) + " / " + k.type);
        // The title needs the type as well as the order: the location summary chosen by vendor
        // still carries the inventory item title.
        EXPECT_EQ(inv::selrawTitle(k.type, k.order), k.title);
        std::string sort;
        // The sort keys are joined with blanks into one string, so both the columns and their
        // sequence are compared; the last blank is trimmed off.
        for (const data::SortKey& s : inv::selrawSort(k.type, k.order)) sort += s.column + " ";
        EXPECT_EQ(data::trimRight(sort), k.sort);
    }
    // Either the type or the order can put the location first: the location summary does so under
    // any order tried here, the plain FIFO ledger only when ordered by location.
    EXPECT_TRUE(inv::locationFirst("Location Summary Ledger (FIFO)", "Vendor"));
    EXPECT_TRUE(inv::locationFirst("Ledger Report (based on FIFO)", "Location"));
    EXPECT_FALSE(inv::locationFirst("Ledger Report (based on FIFO)", "Vendor"));
}

// A report type has one layout for print and one for the sheet, and the two differ for just a few
// types. The order matters for the FIFO ledger summary, where Location selects RTRANS3L for both
// outputs, and the P.O. option matters only where the condensed layouts are used.
TEST(SelrawTables, LayoutOfEachReportType) {
    struct Case {
        const char* type;
        const char* order;
        bool po;
        const char* print;
        const char* sheet;
    };
    const Case cases[] = {
        {"Complete Report", "Vendor", false, "RAW", "Rawxls2"},
        {"One Line Format", "Vendor", false, "RMMAIN2", "RMMAIN2"},
        {"Two Line Format", "Vendor", false, "RMMAIN5", "RMMAIN5"},
        {"Spot Check Report", "Vendor", false, "RMSPOT", "RMSPOT"},
        {"Physical Inventory Report", "Vendor", false, "RMPIR", "RMPIR"},
        {"Year End Report", "Vendor", false, "RMYREND", "RMYREND"},
        {"Reconciliation Report", "Vendor", false, "RMMAIN6", "RMMAIN6"},
        {"Ledger Report (based on Posted Cost)", "Vendor", false, "RTRANS", "RTRANS"},
        {"Ledger Report (based on FIFO)", "Vendor", false, "RTRANS2", "RTRANS2"},
        {"Ledger Summary (FIFO)", "Location", false, "RTRANS3L", "RTRANS3L"},
        {"Ledger Summary (FIFO)", "Vendor", false, "RTRANS3", "RTRANS3X"},
        {"Location Summary Ledger (FIFO)", "Vendor", false, "RTRANS5", "RTRANS5X"},
        {"FIFO Detail Usage Report", "Vendor", false, "RTRANS4", "RTRANS4"},
        {"FIFO Summary Usage Report", "Vendor", false, "RTRANS4S", "RTRANS4S"},
        {"Condensed Format", "Vendor", false, "RMMAIN3", "RMMAIN3"},
        {"Condensed Format", "Vendor", true, "RMMAIN4", "RMMAIN4"},
        // A name the reports do not know runs the condensed layouts, by the P.O. option.
        {"Monthly Special", "Vendor", false, "RMMAIN3", "RMMAIN3"},
        {"Complete Report", "Vendor", true, "RAW", "Rawxls2"},
        {"Monthly Special", "Vendor", true, "RMMAIN4", "RMMAIN4"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.type) + " / " + k.order);
        // The last argument selects the output: false for the printed layout, true for the
        // sheet's.
        EXPECT_EQ(inv::selrawLayout(k.type, k.order, k.po, false), k.print);
        EXPECT_EQ(inv::selrawLayout(k.type, k.order, k.po, true), k.sheet);
    }
}

// Each case sets a few form variables, prepares the work table and lists the items that pass the
// filter, or the text of the refusal. The list is in table order, so sorting is checked together
// with filtering.
TEST_F(InventoryReports, FiltersOfTheWorkTable) {
    struct Case {
        const char* name;
        // Only the variables named here are set; whatever a case leaves out falls to the defaults
        // of the options.
        std::vector<std::pair<const char*, data::Value>> set;
        const char* items;
    };
    // A-100 is worth 20, so a threshold of 20 keeps it and 20.01 drops it. For low quantity A-100
    // has 10 against a reorder of 12 and passes, while B-200 has 4 against 2. The reconciliation
    // difference is 0 for A-100 and (4 - 1) x 6 = 18 for B-200, which passes 15; B-200 is not low,
    // so its presence shows the low filter is ignored there.
    const Case cases[] = {
        {"defaults: the active items, acode in any case", {}, "A-100 B-200"},
        {"inactive", {{"incactj", txt("Inactive")}}, "C-300"},
        {"all", {{"incactj", txt("All")}}, "A-100 B-200 C-300"},
        {"threshold on the on-hand value, at the value itself",
         {{"minamount1", num(20)}},
         "A-100 B-200"},
        {"threshold above one value", {{"minamount1", num(20.01)}}, "B-200"},
        {"low quantity: on hand + on order at or below reorder", {{"mlow1", txt("Yes")}}, "A-100"},
        {"reconciliation: the difference's value, low quantity not applied",
         {{"whatform1", txt("Reconciliation Report")},
          {"mlow1", txt("Yes")},
          {"minamount1", num(15)}},
         "B-200"},
        {"reconciliation at the default threshold lists every active item",
         {{"whatform1", txt("Reconciliation Report")}},
         "A-100 B-200"},
        {"ranges: vendor number", {{"bsupnum", num(10)}}, "A-100"},
        {"vendor order", {{"whichsrtp", txt("Vendor")}}, "B-200 A-100"},
        // Ledger types filter on the beginning quantity: 10 - 8 + 4 = 6, value 12.
        {"ledger types read B",
         {{"whatform1", txt("Ledger Report (based on Posted Cost)")},
          {"btdate", day(2025, 3, 1)},
          {"minamount1", num(12.01)}},
         "B-200"},
        // The date boxes are locked then: the refusal says how to change the period.
        {"a From date after the To date is refused for a ledger",
         {{"whatform1", txt("Ledger Report (based on FIFO)")},
          {"btdate", day(2025, 3, 1)},
          {"etdate", day(2025, 2, 1)}},
         "refused: The From date is after the To date\n"
         "Set \"Recalculate Totals?\" to \"Yes\" to change the period"},
        {"and for recalculated totals",
         {{"recalc1", txt("Yes")}, {"btdate", day(2025, 3, 1)}, {"etdate", day(2025, 2, 1)}},
         "refused: The From date is after the To date"},
        {"but not when the period is not used",
         {{"btdate", day(2025, 3, 1)}, {"etdate", day(2025, 2, 1)}},
         "A-100 B-200"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // A new session for each case, so that the alias workfile, which is not closed below, is
        // free again for the next one.
        data::Session own("t");
        for (const char* t : {"raw", "rrcp", "rsal", "radj", "rord", "rtrans"})
            own.open(t, dataFile(std::string(t) + ".dbf"));
        data::Variables v;
        for (const auto& [n, val] : k.set) v.set(n, val);
        std::string refused;
        // A refused period comes back as an empty result with the reason in the string; no work
        // table may be read then.
        auto run = inv::prepareSelraw(own, v, {}, &refused);
        std::string got;
        if (!run) {
            got = "refused: " + refused;
        } else {
            // Filtering is a separate step after the preparation: the options are read from the
            // same variables and each row is tested as the cursor passes it. Reading the work
            // table without passesFilter would list items the report leaves out.
            const inv::SelrawOptions o = inv::selrawOptions(v);
            data::Cursor& w = own.open("workfile", run->work);
            for (bool more = w.goTop(); more; more = w.skip(1))
                if (inv::passesFilter(o, w)) got += data::trimRight(w.text("tagnum")) + " ";
            got = data::trimRight(got);
        }
        EXPECT_EQ(got, k.items);
    }
}

// One form runs the types one after another, so anything a run leaves open or changed meets the
// next run. The receipts and their index are compared only after the last run.
TEST_F(InventoryReports, FormListsTheReportNamesAndRunsEveryTypeLeavingTheReceiptsAsTheyWere) {
    const std::string before = bytesOf(dataFile("rrcp.dbf"));
    const std::string beforeIndex = bytesOf(dataFile("rrcp.cdx"));
    // Declared before the form, which keeps a pointer to it, so that it is destroyed after the
    // form.
    tbtest::RecordingHost host;
    ui::ReportSelectionForm form(inv::selrawScreen(), ctx, nullptr);
    data::Variables& formVars = *form.context().vars;
    form.host = &host;
    // The layouts are taken from the source tree, because the data folder made for the test holds
    // only tables.
    form.layoutFolder = TB_SOURCE_DIR "/reports";
    ASSERT_TRUE(form.ok());
    QStringList shipped;
    for (const std::string& n : inv::shippedReportNames()) shipped << QString::fromStdString(n);
    // The list is expected in sorted order, so the shipped names are sorted before the two are
    // compared entry by entry.
    shipped.sort();
    auto* typeList = form.findChild<ui::DropDown*>("whatform1");
    ASSERT_NE(typeList, nullptr);
    QStringList types;
    for (int i = 0; i < typeList->count(); ++i) types << typeList->itemText(i);
    EXPECT_EQ(types, shipped);
    EXPECT_EQ(data::trim(formVars.text("whatform1")), "Complete Report");
    EXPECT_TRUE(form.pdffilename->text().endsWith("KVTMAST.pdf"));
    ASSERT_TRUE(tbtest::activate(&form));
    // Only From is set; To keeps the value the form gave it. With From on March 1 the January
    // receipt falls before the period, as the beginning value checked below requires.
    formVars.setDate("btdate", data::Date::fromYmd(2025, 3, 1));
    for (const QString& type : types) {
        SCOPED_TRACE(type.toStdString());
        // The type is set in the variable and not through the list, so the run reads it from
        // there.
        formVars.setText("whatform1", ui::fromQ(type));
        const auto pdf = root / (type.toStdString() + ".pdf");
        form.pdffilename->setText(QString::fromStdString(pdf.string()));
        // The file is looked for right after the click, so the run must be finished when the click
        // returns.
        form.button("Command3")->click();
        EXPECT_TRUE(prompter.showed(ui::kFileCreated + '\n' + QString::fromStdString(pdf.string())))
            << prompter.texts().join(" | ").toStdString();
        EXPECT_TRUE(std::filesystem::exists(pdf));
        // Cleared so that the messages shown on a failure belong to one type only.
        prompter.clear();
    }
    // The FIFO ledger prints the usage line and the beginning value of B = 10 - 8 + 4 = 6
    // from the receipt before the period: 6 x 1.5.
    const std::string fifo = pdfText(root / "Ledger Report (based on FIFO).pdf");
    EXPECT_NE(fifo.find("WO-17"), std::string::npos) << fifo;
    EXPECT_NE(fifo.find("9.00"), std::string::npos) << fifo;
    // The aliases of the work table and of the usage lines must be gone from the session after the
    // last run.
    EXPECT_EQ(form.context().session->find("workfile"), nullptr);
    EXPECT_EQ(form.context().session->find("rtranst"), nullptr);
    // Every run's work table is gone from the data folder.
    for (const auto& e : std::filesystem::directory_iterator(root / "data"))
        EXPECT_NE(e.path().filename().string().front(), '_') << e.path();
    // The form is closed before the files are read again, so a write made on closing would show up
    // as well.
    form.reject();
    EXPECT_EQ(bytesOf(dataFile("rrcp.dbf")), before);
    EXPECT_EQ(bytesOf(dataFile("rrcp.cdx")), beforeIndex);
}

// The refusal must come before any output: one message, no preview, and the form still open so
// that the dates can be corrected.
TEST_F(InventoryReports, ARefusedPeriodSaysSoAndRunsNothing) {
    tbtest::RecordingHost host;
    ui::ReportSelectionForm form(inv::selrawScreen(), ctx, nullptr);
    data::Variables& formVars = *form.context().vars;
    form.host = &host;
    form.layoutFolder = TB_SOURCE_DIR "/reports";
    ASSERT_TRUE(tbtest::activate(&form));
    formVars.setText("whatform1", "Ledger Summary (FIFO)");
    formVars.setDate("btdate", data::Date::fromYmd(2025, 3, 1));
    formVars.setDate("etdate", data::Date::fromYmd(2025, 2, 1));
    // The date boxes take input only while the totals are recalculated: locked, the
    // refusal says how to change the period.
    const QString refused = QString::fromLatin1(inv::kPeriodRefused);
    // The same bad period is tried with the date boxes locked and open. Only the locked case gets
    // the second sentence, since with \"Yes\" the user can already correct the dates.
    for (auto [recalc, says] :
         {std::pair{"No",
                    refused + "\nSet \"Recalculate Totals?\" to \"Yes\" to change the period"},
          std::pair{"Yes", refused}}) {
        SCOPED_TRACE(recalc);
        formVars.setText("recalc1", recalc);
        // Cleared before the click because the full list of messages is compared, and the first
        // pass has left one.
        prompter.clear();
        form.button("cmdscreen")->click();
        EXPECT_EQ(prompter.texts(), QStringList{says});
        EXPECT_TRUE(host.previews.empty());
        EXPECT_TRUE(form.isVisible());
    }
    form.reject();
}

// First an entry of each list is chosen as a user would do it, then the lists and the date box are
// asked whether they can be entered under different types.
TEST_F(InventoryReports, OptionsEnteredOnlyUnderTheirReportTypes) {
    ui::ReportSelectionForm form(inv::selrawScreen(), ctx, nullptr);
    data::Variables& formVars = *form.context().vars;
    ASSERT_TRUE(form.ok());
    // Every entry of a list fits its value, the longest too.
    for (const auto& [list, entry] :
         {std::pair{"whatform1", "Ledger Report (based on Posted Cost)"},
          std::pair{"whichsrtp", "Shelf/Bin Location"}, std::pair{"incactj", "Inactive"},
          std::pair{"recalc1", "Yes"}, std::pair{"mlow1", "Yes"}}) {
        SCOPED_TRACE(list);
        auto* d = form.findChild<ui::DropDown*>(list);
        ASSERT_NE(d, nullptr);
        const int i = d->findText(entry);
        // findText gives -1 for an entry that is not in the list, and the index is used right
        // below.
        ASSERT_GE(i, 0);
        // Setting the index from code does not emit activated in Qt, so the signal is sent by
        // hand. Leaving the control then ends the entry, after which the variable must hold the
        // whole text, not one cut to a shorter width.
        d->setCurrentIndex(i);
        emit d->activated(i);
        d->ctl->leave();
        EXPECT_EQ(data::trim(formVars.text(list)), entry);
    }
    // The loop has left a ledger type and recalculation switched on, so both are set back before
    // the locked state is checked.
    formVars.setText("whatform1", "Complete Report");
    formVars.setText("recalc1", "No");
    auto* po = form.findChild<ui::DropDown*>("mpoopt1");
    auto* direct = form.findChild<ui::DropDown*>("mdirect1");
    auto* from = form.findChild<ui::TextBox*>("btdate");
    ASSERT_TRUE(po && direct && from);
    // Under the complete report without recalculation all three are locked: the P.O. option, the
    // direct charge option and the From date.
    EXPECT_FALSE(po->ctl->when());
    EXPECT_FALSE(direct->ctl->when());
    EXPECT_FALSE(from->ctl->when());
    // Two separate conditions are lifted here: the condensed format opens the P.O. option, and
    // recalculation opens the From date.
    formVars.setText("whatform1", "Condensed Format");
    formVars.setText("recalc1", "Yes");
    EXPECT_TRUE(po->ctl->when());
    EXPECT_TRUE(from->ctl->when());
    // The usage report opens the direct charge option and locks the P.O. option again, although
    // recalculation is still on.
    formVars.setText("whatform1", "FIFO Summary Usage Report");
    EXPECT_TRUE(direct->ctl->when());
    EXPECT_FALSE(po->ctl->when());
}

// Both ledger types are expected to give the same lines; they differ in how they value them, not
// in which transactions they list.
TEST_F(InventoryReports, LedgerLinesAreTheTransactionsWithWhatTheUsageWasFor) {
    data::Session own("t");
    for (const char* t : {"raw", "rrcp", "rsal", "radj", "rord", "rtrans"})
        own.open(t, dataFile(std::string(t) + ".dbf"));
    for (const char* type :
         {"Ledger Report (based on Posted Cost)", "Ledger Report (based on FIFO)"}) {
        SCOPED_TRACE(type);
        data::Variables v;
        v.setText("whatform1", type);
        // The January receipt lies before this date, so it may only count in the beginning
        // quantity and must not appear as a line.
        v.set("btdate", day(2025, 3, 1));
        v.set("etdate", day(2025, 12, 31));
        auto run = inv::prepareSelraw(own, v, {});
        ASSERT_TRUE(run);
        ASSERT_TRUE(run->ledger);
        // No item's own placeholder line: the receipt of March 5 and the usage line.
        std::string got;
        data::Cursor& l = own.open("lines", run->ledger);
        for (bool more = l.goTop(); more; more = l.skip(1))
            got += data::trimRight(l.text("tagnum")) + " " + data::trimRight(l.text("type")) + " " +
                   data::trimRight(l.text("project")) + " [" + data::trimRight(l.text("usedfor")) +
                   "] ";
        // The route and the road name are joined with one blank. A receipt has neither, so its
        // brackets stay empty, and its project column holds the word Receipt.
        EXPECT_EQ(got, "A-100 R Receipt [] A-100 S WO-17 [CR 12 MILL CREEK ROAD] ");
        // Both passes share one session, so the alias has to be given up before the next pass
        // opens it on another table.
        own.close("lines");
    }
}

// The year end report does not use the P.O. layouts, yet the option still fills the comments of
// its work table.
TEST_F(InventoryReports, PoNumbersReplaceTheCommentsUnderAnyType) {
    data::Session own("t");
    for (const char* t : {"raw", "rrcp", "rsal", "radj", "rord", "rtrans"})
        own.open(t, dataFile(std::string(t) + ".dbf"));
    data::Variables v;
    v.setText("mpoopt1", "Yes");
    v.setText("whatform1", "Year End Report");
    auto run = inv::prepareSelraw(own, v, {});
    ASSERT_TRUE(run);
    data::Cursor& w = own.open("workfile", run->work);
    ASSERT_TRUE(w.goTop());
    // A-100 was last received on March 5, and the receipt of that date carries PO-9. The January
    // receipt has no number and is not the one looked up.
    EXPECT_EQ(data::trimRight(w.text("comments")), "PO-9");
    ASSERT_TRUE(w.skip(1));
    // B-200 has no last-received date and no receipt, so its comments are blank.
    EXPECT_EQ(data::trimRight(w.text("comments")), "");
}

// fifoUsageLines keeps only the usage lines, drops those that do not fit the charge option and
// sorts the rest by the chosen order, all from lines in memory without a data folder.
TEST(SelrawTables, FifoUsageLinesByChargeAndSortKey) {
    auto line = [](char type, const char* tag, const char* cost, const char* supname,
                   const char* chg) {
        inv::LedgerLine l;
        l.type = type;
        l.tagnum = tag;
        l.loc = "MAIN";
        l.supname = supname;
        l.chgDir = chg;
        // The costs come as text and are all brought to three decimals, so that 3 and 12 enter the
        // sort on the same scale.
        data::Decimal::parse(cost, l.cost);
        l.cost = l.cost.rescaled(3);
        return l;
    };
    // Four usage lines are mixed with a receipt and an adjustment that must drop out. The usage
    // lines stand as B C A E, which none of the expected lists under ALL repeats, so a missing
    // sort cannot pass.
    const std::vector<inv::LedgerLine> lines = {
        line('R', "A", "1", "ZED", ""),  line('S', "B", "3", "ACME", "Y"),
        line('S', "C", "12", "MID", ""), line('A', "D", "1", "ZED", ""),
        line('S', "A", "2", "ZED", "N"), line('S', "E", "4", "LOW", "y"),
    };
    const tb::frame::TableDef* rtrans = tb::frame::findTable("rtrans");
    ASSERT_NE(rtrans, nullptr);
    struct Case {
        const char* direct;
        const char* order;
        const char* items;
    };
    // Only an upper-case Y counts as charged directly, so a blank, an N and the y of E all fall
    // under not charged. The vendors run ACME, LOW, MID, ZED, which gives B E C A. Costs compare
    // as numbers, 2 3 4 12; as plain text 12 would come first.
    const Case cases[] = {
        {"Not Charged Directly", "Inventory Item", "A C E"},  // a lower-case y is not "Y"
        {"Charged Directly", "Inventory Item", "B"},
        {"ALL", "Inventory Item", "A B C E"},
        {"ALL", "Vendor", "B E C A"},       // by vendor name
        {"ALL", "Actual Cost", "A B E C"},  // lowest cost first, 12 after 4
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.direct) + " / " + k.order);
        inv::SelrawOptions o;
        o.direct = k.direct;
        o.order = k.order;
        // The table takes its columns from the definition of rtrans, so the lines can be read back
        // by the field names used there.
        auto t = inv::fifoUsageLines(lines, rtrans->fields, o);
        std::string got;
        for (uint32_t r = 1; r <= t->count(); ++r) {
            const data::StoredRow row = t->read(r);
            EXPECT_EQ(t->value(row, t->fieldIndex("type")).asText(), "S");
            got += data::trimRight(t->value(row, t->fieldIndex("tagnum")).asText()) + " ";
        }
        EXPECT_EQ(data::trimRight(got), k.items);
    }
}

// Two behaviours of the open form: how an item bound is aligned when its box is left, and what F5
// does when the focus is on a button.
TEST_F(InventoryReports, ItemBoundsRightJustifiedUnderTheMarkerAndF5FromAnyControl) {
    ui::ReportSelectionForm form(inv::selrawScreen(), ctx, nullptr);
    data::Variables& formVars = *form.context().vars;
    ASSERT_TRUE(tbtest::activate(&form));
    auto* from = form.findChild<ui::TextBox*>("btagnum");
    ASSERT_NE(from, nullptr);
    // Without the marker first: the file stays in the folder once made, so the opposite order
    // would test the same state twice.
    for (bool marker : {false, true}) {
        SCOPED_TRACE(marker);
        // The file is empty, so its presence alone switches the alignment. It is made while the
        // form is open, which means the form must notice it without being opened again.
        if (marker) std::ofstream(root / "data" / "rightj") << "";
        formVars.setText("btagnum", data::padRight("12", 18));
        // The variable was set from code, so the box has to take it over before it is left;
        // leaving it writes the aligned text back. The field is 18 wide, so 12 gets 16 blanks, in
        // front with the marker and behind without it.
        from->ctl->refresh();
        from->ctl->leave();
        EXPECT_EQ(formVars.text("btagnum"),
                  marker ? std::string(16, ' ') + "12" : "12" + std::string(16, ' '));
    }
    // F5 on a button passes an empty name; the dispatcher has nothing for it.
    form.button("cmdprint")->setFocus();
    // No field name is passed on, so popfield1 stays empty and the message is that there is no
    // popup, not the request to place the cursor.
    form.popupKey(Qt::Key_F5);
    EXPECT_EQ(formVars.text("popfield1"), "");
    EXPECT_TRUE(prompter.showed(ui::kNoPopup)) << prompter.texts().join(" | ").toStdString();
    EXPECT_FALSE(prompter.showed(ui::kPlaceCursor));
    form.reject();
}

// The sheet export must be given the right table and layout, open one file through the host and
// then close the form.
TEST_F(InventoryReports, SheetsOfTheLedgerAndOfTheUsageLinesThenTheFormCloses) {
    struct Case {
        const char* type;
        const char* order;
        // The usage report exports its own usage lines; the other types here export the work
        // table.
        const char* alias;
        const char* layout;
    };
    const Case cases[] = {
        {"Ledger Summary (FIFO)", "Vendor", "Workfile", "RTRANS3X.FRX"},
        {"Ledger Summary (FIFO)", "Location", "Workfile", "RTRANS3L.FRX"},
        {"FIFO Detail Usage Report", "Vendor", "Rtranst", "RTRANS4.FRX"},
        {"Complete Report", "Vendor", "Workfile", "RAWXLS2.FRX"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.type + std::string(" / ") + k.order);
        tbtest::RecordingHost host;
        // A new form for each case, since a successful export closes it.
        ui::ReportSelectionForm form(inv::selrawScreen(), ctx, nullptr);
        data::Variables& formVars = *form.context().vars;
        form.host = &host;
        form.layoutFolder = TB_SOURCE_DIR "/reports";
        ASSERT_TRUE(tbtest::activate(&form));
        formVars.setText("whatform1", k.type);
        formVars.setText("whichsrtp", k.order);
        form.button("XLSBUTTON")->click();
        // The form object lives on the stack, so the table and layout it passed to the export can
        // still be read after the window has closed.
        EXPECT_EQ(form.frx2xls1().rdata, k.alias);
        EXPECT_EQ(form.frx2xls1().frxname, k.layout);
        EXPECT_EQ(host.opened.size(), 1u) << prompter.texts().join(" | ").toStdString();
        EXPECT_FALSE(form.isVisible());
        prompter.clear();
    }
}

// Tab from the first range box walks the form's own controls in the order they stand, then
// the output buttons, and back to the first box; the period and "Print P.O. Number?" are
// entered under a recalculated condensed listing.
TEST_F(InventoryReports, TabWalksTheFormsControlsInTheirOrderBeforeTheButtons) {
    ui::ReportSelectionForm form(inv::selrawScreen(), ctx, nullptr);
    data::Variables& formVars = *form.context().vars;
    ASSERT_TRUE(tbtest::activate(&form));
    formVars.setText("whatform1", "Condensed Format");
    formVars.setText("recalc1", "Yes");
    // The variables were set from code, so the controls are brought up to date before the walk;
    // otherwise the boxes just unlocked might still refuse the focus.
    form.refreshForm();
    QWidget* first = form.findChild<ui::TextBox*>("btagnum");
    ASSERT_NE(first, nullptr);
    first->setFocus();
    QStringList walk;
    // The walk ends when the focus is back on the control it began with. With a single entry the
    // first and last name are the same, hence the check on the size. The limit of 60 ends the loop
    // if the focus never returns.
    for (int i = 0; i < 60 && (walk.size() < 2 || walk.back() != walk.front()); ++i) {
        walk << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();  // a control not entered now passes the focus on
    }
    QStringList expected;
    // The range boxes come first, From and To of each range in the order the screen declares them,
    // so a range added to the screen is expected here without a change.
    for (const ui::SelectionRange& r : inv::selrawScreen().ranges) expected << r.from << r.to;
    // The direct charge option mdirect1 is absent because the condensed format does not let it be
    // entered. The closing btagnum is the first box reached again.
    expected += QStringList{"whichsrtp", "incactj",     "mlow1",    "recalc1",    "mpoopt1",
                            "whatform1", "btdate",      "etdate",   "minamount1", "prtdept",
                            "prtfund",   "prtyear",     "cmdprint", "cmdscreen",  "cmdexit",
                            "cmdGetDir", "pdffilename", "Command3", "XLSBUTTON",  "btagnum"};
    EXPECT_EQ(walk.join(" ").toStdString(), expected.join(" ").toStdString());
    form.reject();
}

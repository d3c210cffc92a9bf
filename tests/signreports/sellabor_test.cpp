// The labour reports: the join of jobs and inspections to their signs (orphans and blank
// sign IDs left out), the group keys and orders, the inspector rows, and Summary without
// the detail band on the printer, the preview and a PDF.
#include "signreports/sellabor.h"

#include <QLineEdit>
#include <QPushButton>

#include "report/output.h"
#include "report_support.h"
#include "support/recording_host.h"
#include "support/tables.h"
#include "ui/ui_fixture.h"

using namespace tb;
using tbtest::day;
using tbtest::num;
using tbtest::txt;

namespace {

namespace fs = std::filesystem;
using Set = std::vector<std::pair<const char*, data::Value>>;

// The template helpers open and run take the screen function as their argument, so the maintenance
// and the inspection labour report share one way of opening a form and reading its rows. Tests add
// their own jobs or inspections on top of the signs entered in SetUp.
class LabourReports : public tbtest::InstallFixture {
  protected:
    LabourReports() : InstallFixture("tb_sellabor_", {"cfi", "cfv"}) {}

    void SetUp() override {
        InstallFixture::SetUp();
        // The tables must exist before addRows can fill them, so this follows the base SetUp and
        // comes before any row.
        make({"sign", "town", "maint2", "insp2", "rsal", "dwsfmast", "tabpwork", "tabswork",
              "tabcause"});
        // S1 has no reflect2 while S2 has 50, so a From reflectivity of 10 keeps S2's jobs alone.
        // The third sign is a history copy with a blank ID: a job with a blank sign ID would find
        // it as a partner if blank IDs were not left out of the join.
        addRows("sign", {{{"sign_id", txt("S1")},
                          {"sign_no", txt("N-ONE")},
                          {"road_name", txt("OAK")},
                          {"unit", txt("ABC")}},
                         {{"sign_id", txt("S2")},
                          {"sign_no", txt("N-TWO")},
                          {"road_name", txt("ELM")},
                          {"unit", txt("DEF")},
                          {"reflect2", num(50)}},
                         {{"sign_id", txt("")},
                          {"sign_no", txt("HIST")},
                          {"road_name", txt("AAA")},
                          {"activity", txt("Y")}}});
        // The name appears nowhere but in this table, so finding "Jane Smith" in a PDF proves that
        // the initials JDS were looked up.
        addRows("dwsfmast", {{{"initial01", txt("JDS")}, {"name01", txt("Jane Smith")}}});
    }

    template <ui::ReportSelection (*Screen)()>
    std::unique_ptr<ui::ReportSelectionForm> open() {
        // The form keeps a pointer to the fixture's host, so it must not outlive the fixture. The
        // tests hold it in a local variable, which goes first.
        auto form = std::make_unique<ui::ReportSelectionForm>(Screen(), ctx, nullptr);
        form->host = &host;
        form->layoutFolder = TB_SOURCE_DIR "/reports";
        return form;
    }

    // "column:key" of every work-table row in the order the layout reads them.
    template <ui::ReportSelection (*Screen)()>
    std::string run(const Set& set, const char* column, const char* key) {
        auto form = open<Screen>();
        EXPECT_TRUE(form->ok());
        // The values go in before clickOutput, so the run selects by them; whatever a case does
        // not name stays at the screen's default.
        for (const auto& [n, v] : set) form->context().vars->set(n, v);
        std::string rows;
        // The hook runs inside clickOutput, while the work table still exists. That is why the
        // rows are collected here and not after the call.
        form->beforeOutput = [&](ui::SelectionRun& r) {
            for (bool ok = r.result.goTop(); ok; ok = r.result.skip(1)) {
                const data::Value v = r.result.get(column);
                // A number is rescaled to no decimals and written as a whole number, so 3 hours
                // give "3"; text loses its blanks on both sides. An empty result ends the loop at
                // goTop and leaves the string empty.
                rows += (v.isNumeric() ? std::to_string(v.asDecimal().rescaled(0).units)
                                       : data::trim(v.asText())) +
                        ":" + data::trim(r.result.text(key)) + " ";
            }
        };
        form->clickOutput(QStringLiteral("Screen"));
        form->reject();
        // Checked after each run, so a work table left behind fails the very case that made it.
        tbtest::expectNoWorkTable(root / "data");
        return data::trimRight(rows);
    }

    void jobs() {
        // Each job carries 1.50 hours and 36.75 labour; the cases tell jobs apart by their other
        // fields.
        auto job = [](const char* id, const char* sign, data::Value date, const char* emp,
                      const char* cause, const char* work) {
            return tbtest::Row{
                {"maint_id", txt(id)},  {"sign_id", txt(sign)},     {"date", date},
                {"employee", txt(emp)}, {"rep_cause1", txt(cause)}, {"rep_work1", txt(work)},
                {"hours", num(150, 2)}, {"labor", num(3675, 2)}};
        };
        // J1 and J2 stand on either side of a new year: as text "01/01/2025" would come before
        // "12/31/2024", as dates it comes after. J3 combines an empty date, a blank employee and a
        // lower-case cause, and J4 has its employee in lower case.
        addRows("maint2", {job("J1", "S1", day(2024, 12, 31), "MKR", "WIND", "STRAIGHTEN"),
                           job("J2", "S2", day(2025, 1, 1), "JDS", "CRASH", "REPLACE"),
                           job("ORPHAN", "S9", day(2025, 1, 2), "JDS", "WIND", "X"),
                           job("BLANK", "", day(2025, 1, 3), "JDS", "WIND", "X"),
                           job("J3", "S1", data::Value::date({}), "", "bent", "ADJUST"),
                           job("J4", "S2", day(2024, 1, 5), "jds", "WIND", "ADJUST")});
    }

    tbtest::RecordingHost host;
};

TEST_F(LabourReports, MaintenanceJoinOrdersAndGroupKeys) {
    jobs();
    struct Case {
        const char* name;
        Set set;
        const char* rows;  // maint_id:rep_m2
    };
    // Lower-case letters sort after the capitals, so J3's "bent" lies above the default end of the
    // cause range and comes in once that end is "z". For the same reason J4's "jds" is a group of
    // its own after MKR, although the employee range, which compares in capitals, lets J2 and J4
    // both through. The township range "abc" finds S1, whose other job J3 is still held back by
    // its cause.
    const Case cases[] = {
        {"defaults: no orphan, no blank ID, no lower-case cause; employees as stored",
         {},
         "J2:JDS J1:MKR J4:jds"},
        {"Date: by the dates across years, each date its own group",
         {{"rpt_srt2", txt("Date")}},
         "J4:01/05/2024 J1:12/31/2024 J2:01/01/2025"},
        {"the empty date first with an empty From date and the cause range in lower case",
         {{"rpt_srt2", txt("Date")}, {"rep_causee2", txt("z")}},
         "J3:/  / J4:01/05/2024 J1:12/31/2024 J2:01/01/2025"},
        {"Repair Cause", {{"rpt_srt2", txt("Repair Cause")}}, "J2:CRASH J1:WIND J4:WIND"},
        {"Sign Work", {{"rpt_srt2", txt("Sign Work")}}, "J4:ADJUST J2:REPLACE J1:STRAIGHTEN"},
        {"Road Name is the sign's", {{"rpt_srt2", txt("Road Name")}}, "J2:ELM J4:ELM J1:OAK"},
        {"the employee range upper-cased",
         {{"empb2", txt("jds")}, {"empe2", txt("jds")}},
         "J2:JDS J4:jds"},
        {"a sign range", {{"unitb2", txt("abc")}, {"unite2", txt("abc")}}, "J1:MKR"},
        {"reflectivity is the sign's", {{"reflectb2", num(10)}}, "J2:JDS J4:jds"},
        {"the sign work range as stored",
         {{"rep_workb2", txt("REPLACE")}, {"rep_worke2", txt("REPLACE")}},
         "J2:JDS"},
    };
    // Each case opens a form of its own, so values set by one case cannot reach the next.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(run<&signreports::sellaborScreen>(k.set, "maint_id", "rep_m2"), k.rows);
    }
}

// Seven inspections are entered and two fall out for their sign IDs. The other five give five rows
// for the first inspector, blank or not, and three for a second inspector that is filled in: eight
// rows.
TEST_F(LabourReports, OneRowPerInspectorSecondsAfterFirsts) {
    auto insp = [](const char* sign, data::Value date, const char* first, const char* second,
                   int hours) {
        // The second inspector's hours are one more than the first's and the labour ten times the
        // first's hours, so a figure shows whose it is. Inspection A gives AB 2 hours and CD 3
        // hours with 20 labour. The first inspector's labour is not entered and reads 0.
        return tbtest::Row{{"sign_id", txt(sign)},     {"date", date},
                           {"inspector", txt(first)},  {"hours", num(hours)},
                           {"insp2", txt(second)},     {"hours2", num(hours + 1)},
                           {"labor2", num(hours * 10)}};
    };
    // Entered: E (XY second), then A (two), B (second only), C (second blank), D (XY first),
    // an orphan and a blank sign ID.
    addRows(
        "insp2",
        {insp("S2", day(2024, 12, 31), "KL", "XY", 1), insp("S1", day(2024, 1, 15), "AB", "CD", 2),
         insp("S1", day(2023, 12, 31), "", "EF", 3), insp("S2", day(2023, 1, 15), "GH", "", 4),
         insp("S1", day(2024, 6, 1), "XY", "", 5), insp("S9", day(2024, 6, 1), "AB", "", 6),
         insp("", day(2024, 6, 1), "AB", "", 7)});
    struct Case {
        const char* name;
        Set set;
        const char* column;
        const char* rows;  // column:sortby
    };
    // In group XY the row with 5 hours, from D where XY is first, precedes the one with 2 hours,
    // from E where XY is second, although E was entered earlier. By date the key is text, so
    // 06/01/2024 precedes 12/31/2023, unlike in the maintenance report.
    const Case cases[] = {
        {"Employee: a blank first inspector, seconds after firsts within each group",
         {},
         "hours",
         "3: 2:AB 3:CD 4:EF 4:GH 1:KL 5:XY 2:XY"},
        {"the second inspector's labour in the row's columns",
         {},
         "labor",
         "0: 0:AB 20:CD 30:EF 0:GH 0:KL 0:XY 10:XY"},
        {"the second inspector's own columns keep their values",
         {},
         "insp2",
         "EF: CD:AB CD:CD EF:EF :GH XY:KL :XY XY:XY"},
        {"the range meets each inspector apart",
         {{"empb2", txt("cd")}, {"empe2", txt("cd")}},
         "inspector",
         "CD:CD"},
        {"Date: the text order, month first",
         {{"rpt_srt2", txt("Date")}},
         "inspector",
         "GH:01/15/2023 AB:01/15/2024 CD:01/15/2024 XY:06/01/2024 :12/31/2023 EF:12/31/2023 "
         "KL:12/31/2024 XY:12/31/2024"},
        {"Road Name: the sign's, firsts before seconds",
         {{"rpt_srt2", txt("Road Name")}},
         "inspector",
         "KL:ELM GH:ELM XY:ELM AB:OAK :OAK XY:OAK CD:OAK EF:OAK"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(run<&signreports::sellab2Screen>(k.set, k.column, "sortby"), k.rows);
    }
}

TEST_F(LabourReports, SummaryLeavesTheDetailBandOutOnEveryTarget) {
    jobs();
    // Both types must give the same layout name below: Summary is the same layout run without its
    // detail band, so the totals stay and the sign numbers and employee names go.
    for (const char* type : {"Detail", "Summary"}) {
        for (const char* target : {"Printer", "Screen", "PDF"}) {
            SCOPED_TRACE(std::string(type) + " to " + target);
            const fs::path pdf = root / (std::string(type) + target + ".pdf");
            auto form = open<&signreports::sellaborScreen>();
            ASSERT_TRUE(tbtest::activate(form.get()));
            form->context().vars->setText("rpt_type2", type);
            // Whatever the target, the output is read back from this one path: the host is given
            // it here and the PDF target takes it from the file name box below.
            host.printTo = pdf;
            host.acceptPrinter = true;
            form->pdffilename->setText(QString::fromStdString(pdf.string()));
            form->clickOutput(QString::fromLatin1(target));
            EXPECT_EQ(form->out.ReportFileName, "signlaba");
            const std::string text = tbtest::pdfText(pdf);
            EXPECT_NE(text.find("Grand Total"), std::string::npos) << text;
            EXPECT_NE(text.find("Total for"), std::string::npos) << text;
            EXPECT_EQ(text.find("N-TWO") != std::string::npos, std::string(type) == "Detail")
                << text;
            EXPECT_EQ(text.find("Jane Smith") != std::string::npos, std::string(type) == "Detail")
                << text;
            form->reject();
            // Messages of this round must not be carried into the next.
            prompter.clear();
        }
    }
    // The inspection labour layout too.
    addRows("insp2", {{{"sign_id", txt("S1")}, {"inspector", txt("JDS")}, {"hours", num(2)}}});
    auto form = open<&signreports::sellab2Screen>();
    ASSERT_TRUE(tbtest::activate(form.get()));
    // The proposed name is checked before the test puts its own path in the box.
    EXPECT_EQ(form->pdffilename->text().endsWith(QStringLiteral("signlab.pdf")), true);
    const fs::path pdf = root / "insp.pdf";
    form->pdffilename->setText(QString::fromStdString(pdf.string()));
    form->clickOutput(QStringLiteral("PDF"));
    EXPECT_EQ(form->out.ReportFileName, "signlabb");
    const std::string text = tbtest::pdfText(pdf);
    // The type is left at its default here, and the detail rows are expected.
    EXPECT_NE(text.find("N-ONE"), std::string::npos) << text;
    EXPECT_NE(text.find("Jane Smith"), std::string::npos) << text;
    form->reject();
}

}  // namespace

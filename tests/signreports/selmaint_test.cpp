// The maintenance and inspection reports: the signs in their ranges stepping through the
// jobs that pass, in entry order, the job ranges as stored or upper-cased, the lists, the
// layout names, the clean-up after a refused PDF, and every layout to a PDF.
#include "signreports/selmaint.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <regex>

#include "report/output.h"
#include "report_support.h"
#include "support/recording_host.h"
#include "support/tables.h"
#include "ui/ui_fixture.h"
#include "upkeep/brsjobs.h"

using namespace tb;
using tbtest::day;
using tbtest::num;
using tbtest::txt;

namespace {

namespace fs = std::filesystem;

// "10" becomes 18 blanks and "10", and an ID of 20 characters stays as it is. The text may not be
// longer than 20, because the subtraction is unsigned and would wrap to a huge count.
std::string rightId(const std::string& s) { return std::string(20 - s.size(), ' ') + s; }

// The reports here are read through the live sign and job cursors of the session and not through a
// work table, so run watches those cursors while the report source steps.
class JobReports : public tbtest::InstallFixture {
  protected:
    JobReports() : InstallFixture("tb_selmaint_", {"cfi", "cfv"}) {}

    void SetUp() override {
        InstallFixture::SetUp();
        make({"sign", "town", "maint2", "insp2", "rsal", "tabpwork", "tabswork", "tabcause"});
        // The ID is right-aligned to 20 characters but the sign number is kept plain, so the
        // expected rows can name a sign by its short number.
        auto sign = [](const char* id, const char* road, const char* unit, int reflect) {
            return tbtest::Row{{"sign_id", txt(rightId(id).c_str())},
                               {"sign_no", txt(id)},
                               {"road_name", txt(road)},
                               {"route_no", txt("R1")},
                               {"unit", txt(unit)},
                               {"legend", txt("R1-1")},
                               {"reflect2", num(reflect)}};
        };
        // Each sign has a different reflectivity and the townships come in both cases. Signs 10
        // and 12 share a road, so in road order 12, which has no job, would stand next to 10 if a
        // sign without jobs gave a row.
        addRows("sign", {sign("10", "ASH", "ABC", 100), sign("11", "BIRCH", "abc", 300),
                         sign("13", "CEDAR", "DEF", 200), sign("12", "ASH", "DEF", 50)});
        // A history copy and the drive-by log record.
        addRows("sign", {{{"sign_id", txt("")},
                          {"sign_no", txt("10")},
                          {"road_name", txt("ASH")},
                          {"activity", txt("Y")}},
                         {{"sign_id", txt(upkeep::kDriveBySignId)},
                          {"road_name", txt("DRIVE BY LOG RECORD")}}});
        // Sign 13 has three jobs entered between others', out of date order; 12 has none.
        auto job = [](const char* id, const char* sign, data::Value date, const char* cause,
                      const char* complete) {
            // The priority compares the sign with a std::string so that the characters are
            // compared; two plain char pointers would compare addresses. Sign 11's job is the one
            // with a blank priority.
            return tbtest::Row{{"maint_id", txt(rightId(id).c_str())},
                               {"sign_id", txt(rightId(sign).c_str())},
                               {"date", date},
                               {"rep_cause1", txt(cause)},
                               {"rep_work1", txt("STRAIGHTEN")},
                               {"complete", txt(complete)},
                               {"priority", txt(sign == std::string("11") ? "" : "Low")},
                               {"project", txt("wo-1")},
                               {"employee", txt("JDS")},
                               {"notes", txt("Memo of job " + std::string(id))}};
        };
        // Sign 13 owns jobs 1, 3 and 5, dated 2024, 2023 and 2025. Entry order gives 1, 3, 5 and
        // date order would give 3, 1, 5, so the two cannot be mistaken for each other. Job 6
        // belongs to the drive-by record, which has no sign number and therefore shows as ":6".
        addRows("maint2", {job("1", "13", day(2024, 5, 1), "WIND", "Y"),
                           job("2", "10", day(2024, 1, 1), "WIND", "N"),
                           job("3", "13", day(2023, 1, 1), "bent", "N"),
                           job("4", "11", data::Value::date({}), "WIND", "Y"),
                           job("5", "13", day(2025, 2, 1), "WIND", "Y"),
                           job("6", "99999999999999999999", day(2025, 3, 1), "WIND", "Y")});
        // A material line with a blank job ID stands between the two lines of job 1, so a report
        // that merely read on from the first match would print LOOSE. Job 1 comes to 25.00 for the
        // posts and 1.50 for the bolts, 26.50 together.
        addRows("rsal", {{{"maint_id", txt(rightId("1").c_str())},
                          {"tagnum", txt("POST-8")},
                          {"desc1", txt("Steel post")},
                          {"rcvqty", num(2)},
                          {"cost", num(12500, 3)}},
                         {{"maint_id", txt("")}, {"tagnum", txt("LOOSE")}},
                         {{"maint_id", txt(rightId("1").c_str())},
                          {"tagnum", txt("BOLT")},
                          {"rcvqty", num(4)},
                          {"cost", num(375, 3)}}});
        // Sign 10 itself has reflectivity 100 while its inspections have 250 and 20, so a From
        // value of 100 shows whose figure is compared: by the sign's both would pass, by the
        // inspection's just the first. CD is second inspector in one and first in the other.
        addRows("insp2", {{{"sign_id", txt(rightId("10").c_str())},
                           {"date", day(2024, 2, 2)},
                           {"inspector", txt("AB")},
                           {"insp2", txt("CD")},
                           {"reflect2", num(250)},
                           {"cond_1", txt("Good")},
                           {"notes", txt("Inspection memo")}},
                          {{"sign_id", txt(rightId("10").c_str())},
                           {"date", day(2024, 3, 3)},
                           {"inspector", txt("CD")},
                           {"reflect2", num(20)},
                           {"cond_1", txt("Poor")}},
                          {{"sign_id", txt(upkeep::kDriveBySignId)},
                           {"date", day(2024, 4, 4)},
                           {"inspector", txt("AB")},
                           {"rectype", txt("DRIVEBY")},
                           {"cond_1", txt("")}}});
        // DEF has no entry here, so its signs are reported under a township without a name on
        // file.
        addRows("town", {{{"unit", txt("ABC")}, {"tname", txt("ALDER")}}});
    }

    template <ui::ReportSelection (*Screen)()>
    std::unique_ptr<ui::ReportSelectionForm> open() {
        // Nothing is selected here, so a test starts from the screen's defaults and sets just what
        // it is about.
        auto form = std::make_unique<ui::ReportSelectionForm>(Screen(), ctx, nullptr);
        form->host = &host;
        form->layoutFolder = TB_SOURCE_DIR "/reports";
        return form;
    }

    // "sign:job" for each row the layout reads, in order.
    template <ui::ReportSelection (*Screen)()>
    std::string run(const std::vector<std::pair<const char*, data::Value>>& set = {}) {
        auto form = open<Screen>();
        EXPECT_TRUE(form->ok());
        for (const auto& [n, v] : set) form->context().vars->set(n, v);
        // The template argument is a function address, so comparing it tells which of the two
        // reports is running and thus which table and column to read.
        const bool maint = Screen == &signreports::selmaintScreen;
        std::string rows;
        data::Session* session = nullptr;
        // This hook must run before the next one, which uses the session through this pointer. The
        // pointer is used only while clickOutput is still running.
        form->beforeOutput = [&](ui::SelectionRun& r) { session = &r.session; };
        form->beforeOutputRows = [&](report::ReportSource& src) {
            data::Cursor& job = session->cursor(maint ? "maint2" : "insp2");
            // Moving the source moves the sign and job cursors with it, so the two fields are read
            // off the cursors after each step. A source without rows gives an empty string.
            for (bool ok = src.first(); ok; ok = src.next()) {
                const data::Cursor& sign = session->cursor("sign");
                rows +=
                    data::trim(sign.text("sign_no")) + ":" +
                    (maint ? data::trim(job.text("maint_id")) : data::trim(job.text("inspector"))) +
                    " ";
            }
        };
        form->clickOutput(QStringLiteral("Screen"));
        form->reject();
        return data::trimRight(rows);
    }

    tbtest::RecordingHost host;
};

// A sign gives one row for each of its jobs that passes and no row when none does. The signs come
// in the report's order, the jobs under them as they were entered.
TEST_F(JobReports, MaintenanceStepsEachSignThroughItsJobsInEntryOrder) {
    using Set = std::vector<std::pair<const char*, data::Value>>;
    struct Case {
        const char* name;
        Set set;
        // Written as "sign:job"; the drive-by record has no sign number, so its row begins with
        // the colon.
        const char* rows;
    };
    // The cause is compared as stored: "bent" fails both the default range and BENT to BENT, and
    // passes with a to z, which in turn shuts out WIND. The project is compared in capitals, so
    // the stored "wo-1" meets WO-1. Complete? N gives job 2 alone, as job 3, also N, is held back
    // by its cause. Among sign IDs, "11" typed without blanks sorts above every ID that starts
    // with a blank and "13" sorts below the drive-by ID, so nothing is left between them.
    const Case cases[] = {
        {"defaults: 0, 1 and 3 jobs, the empty date, the drive-by record; above Z left out",
         {},
         "10:2 11:4 13:1 13:5 :6"},
        {"the lower-case cause is in with a range of lower case, compared as stored",
         {{"rep_causeb2", txt("a")}, {"rep_causee2", txt("z")}},
         "13:3"},
        {"an upper-case cause range leaves the stored lower case out",
         {{"rep_causeb2", txt("BENT")}, {"rep_causee2", txt("BENT")}},
         ""},
        {"the project compared upper-cased",
         {{"projectb2", txt("WO-1")}, {"projecte2", txt("WO-1")}},
         "10:2 11:4 13:1 13:5 :6"},
        {"Complete? N", {{"completeb2", txt("N")}}, "10:2"},
        {"Priority blank entry", {{"priorityb2", txt(" ")}}, "11:4"},
        {"a From date drops the empty date; a narrow range keeps entry order",
         {{"dateb2", day(2024, 1, 1)}, {"datee2", day(2025, 2, 28)}},
         "10:2 13:1 13:5"},
        {"a narrow date range walks the dates and gives each sign's jobs in entry order",
         {{"dateb2", day(2023, 1, 1)}, {"datee2", day(2025, 2, 28)}, {"rep_causee2", txt("z")}},
         "10:2 13:1 13:3 13:5"},
        {"only a To date keeps the empty date", {{"datee2", day(2024, 12, 31)}}, "10:2 11:4 13:1"},
        {"a township in lower case meets both cases",
         {{"unitb2", txt("abc")}, {"unite2", txt("abc")}},
         "10:2 11:4"},
        {"reflectivity is the sign's",
         {{"reflectb2", num(150)}, {"reflecte2", num(999)}},
         "11:4 13:1 13:5"},
        {"sign IDs as stored, right-aligned",
         {{"bsignid", txt(rightId("11").c_str())}, {"esignid", txt(rightId("13").c_str())}},
         "11:4 13:1 13:5"},
        {"an ID typed without its blanks compares as that text",
         {{"bsignid", txt("11")}, {"esignid", txt("13")}},
         ""},
        {"Sign ID order", {{"rpt_srt2", txt("Sign ID")}}, "10:2 11:4 13:1 13:5 :6"},
    };
    // The trace names the case in a failure message; without it a mismatch would show just two
    // strings.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(run<&signreports::selmaintScreen>(k.set), k.rows);
    }
}

// The same stepping as for jobs, with the inspections as the lower table. Both inspections of sign
// 10 and the one drive-by inspection pass at the defaults.
TEST_F(JobReports, InspectionsUnderTheirSigns) {
    using Set = std::vector<std::pair<const char*, data::Value>>;
    struct Case {
        const char* name;
        Set set;
        const char* rows;
    };
    // The inspector range "cd" meets the stored CD in capitals and yields the second inspection
    // alone: in the first, CD is just the second inspector, which this report does not compare.
    // The drive-by inspection has no condition, so the blank entry finds it, and its record has no
    // township, so any From township above blank drops it.
    const Case cases[] = {
        {"defaults, the drive-by inspection under its record", {}, "10:AB 10:CD :AB"},
        {"first inspector only", {{"inspectb2", txt("cd")}, {"inspecte2", txt("cd")}}, "10:CD"},
        {"reflectivity is the inspection's", {{"reflectb2", num(100)}}, "10:AB"},
        {"Sign Condition is the inspection's", {{"condb2", txt("Poor")}}, "10:CD"},
        {"Sign Condition blank entry", {{"condb2", txt(" ")}}, ":AB"},
        {"a From township above blank leaves the drive-by out",
         {{"unitb2", txt("A")}},
         "10:AB 10:CD"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(run<&signreports::selinsp2Screen>(k.set), k.rows);
    }
}

// A layout name is put together from the order, the type and what is left out, and the cases pin
// each part together with its fallback.
TEST_F(JobReports, LayoutNamesWithTheirFallbacks) {
    struct Case {
        const char* type;
        const char* order;
        bool memo, materials;
        const char* maint;
        const char* insp;
    };
    // The digit is 2 for Road Name and Route, 3 for Township and 4 for anything else. A "b"
    // follows unless the type is Complete. For jobs the ending is "np" without materials, "nm"
    // without the memo and "nn" without both; for inspections it is "nm" without the memo. So One
    // Line Format by Township with neither gives maint3bnn and insp3bnm.
    const Case cases[] = {
        {"Complete", "Road Name", true, true, "maint2", "insp2"},
        {"Complete", "Route", true, false, "maint2np", "insp2"},
        {"Complete", "Township", false, true, "maint3nm", "insp3nm"},
        {"Complete", "Sign Number", false, false, "maint4nn", "insp4nm"},
        {"One Line Format", "Sign ID", true, true, "maint4b", "insp4b"},
        {"One Line Format", "Township", false, false, "maint3bnn", "insp3bnm"},
        {"anything", "Road Name", false, true, "maint2bnm", "insp2bnm"},
        {"Complete", "anything", true, false, "maint4np", "insp4"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.type) + "/" + k.order);
        EXPECT_EQ(signreports::selmaintLayout(k.type, k.order, k.memo, k.materials), k.maint);
        // The inspection report has no materials, so the flag is not passed on and cases that
        // differ in it can share a name.
        EXPECT_EQ(signreports::selinsp2Layout(k.type, k.order, k.memo), k.insp);
    }
    EXPECT_EQ(signreports::jobReportTag("Township"), "sunit2");
    // An unknown order falls back to the sign ID, in step with the layout digit 4 for the same
    // input.
    EXPECT_EQ(signreports::jobReportTag("anything"), "sign_id");
}

// The variable behind a list must not keep the width of its first value, or "Yes" would be cut
// short when it is stored.
TEST_F(JobReports, AListTakesAnEntryLongerThanItsInitialOne) {
    auto form = open<&signreports::selmaintScreen>();
    data::Variables& formVars = *form->context().vars;
    ASSERT_TRUE(tbtest::activate(form.get()));
    auto* mat = form->findChild<QComboBox*>("prtmat");
    ASSERT_NE(mat, nullptr);
    mat->setFocus();
    mat->setCurrentIndex(mat->findText("Yes"));
    // Qt sends activated only for a choice made by the user, and setCurrentIndex does not send it,
    // so the test sends it itself.
    emit mat->activated(mat->currentIndex());
    // The focus leaves the list before the variable is read, as it does when a user goes on to the
    // next field.
    form->findChild<QWidget*>("unitb2")->setFocus();
    EXPECT_EQ(data::trimRight(formVars.text("prtmat")), "Yes");
    form->reject();
}

// The report works on the session's own cursors, so a run that stops early must still take its
// filters and its stepping off them. The order and the values entered are meant to stay.
TEST_F(JobReports, ARefusedPdfClearsFiltersAndSteppingAndKeepsTheOrder) {
    auto form = open<&signreports::selmaintScreen>();
    data::Variables& formVars = *form->context().vars;
    ASSERT_TRUE(tbtest::activate(form.get()));
    formVars.setText("rpt_srt2", "Township");
    formVars.setText("completeb2", "Y");
    // An empty file name is what makes the run refuse; the order and the list value above were set
    // first so that there is something to clear or keep.
    form->pdffilename->setText("");
    form->button(QStringLiteral("Command3"))->click();
    EXPECT_TRUE(prompter.showed(report::kInvalidPdfName));
    data::Session& s = *form->context().session;
    EXPECT_FALSE(s.cursor("sign").filter());
    EXPECT_FALSE(s.cursor("maint2").filter());
    // This is the order that jobReportTag gives for Township.
    EXPECT_EQ(s.cursor("sign").order(), "sunit2");
    EXPECT_EQ(formVars.text("completeb2"), "Y");
    // Every sign is there again, with its jobs in the table's own order.
    int signs = 0;
    // The count is the four signs, the history copy and the drive-by record. With the stepping
    // still on, sign 13 would be met more than once because of its three jobs.
    for (bool ok = s.cursor("sign").goTop(); ok; ok = s.cursor("sign").skip(1)) ++signs;
    EXPECT_EQ(signs, 6);
    form->reject();
}

// Each layout is run for real, so a field or expression in it that does not work shows up here,
// and the printed figures are checked against sums that can be done by hand.
TEST_F(JobReports, EveryLayoutToAPdf) {
    {
        auto form = open<&signreports::selmaintScreen>();
        data::Variables& formVars = *form->context().vars;
        ASSERT_TRUE(tbtest::activate(form.get()));
        // The three orders stand for the layout digits 2, 3 and 4, so the loops reach 24 different
        // layouts.
        for (const char* type : {"Complete", "One Line Format"})
            for (const char* order : {"Road Name", "Township", "Sign ID"})
                for (const char* memo : {"Yes", "No"})
                    for (const char* mat : {"Yes", "No"}) {
                        // One form serves all the rounds, so each round sets all four values; one
                        // left out would keep its value from the round before.
                        formVars.setText("rpt_type2", type);
                        formVars.setText("rpt_srt2", order);
                        formVars.setText("prtmemo", memo);
                        formVars.setText("prtmat", mat);
                        const std::string layout = ui::fromQ(signreports::selmaintLayout(
                            type, order, memo[0] == 'Y', mat[0] == 'Y'));
                        SCOPED_TRACE(layout);
                        // The layout name is different in each round, so a PDF left by an earlier
                        // round cannot be read by mistake.
                        const fs::path pdf = root / (layout + ".pdf");
                        form->pdffilename->setText(QString::fromStdString(pdf.string()));
                        form->button(QStringLiteral("Command3"))->click();
                        // Compares the layout that the form really ran with the one the function
                        // names for the same choices.
                        EXPECT_EQ(form->out.ReportFileName, layout);
                        const std::string text = tbtest::pdfText(pdf);
                        EXPECT_NE(text.find("Sign Maintenance Report"), std::string::npos) << text;
                        EXPECT_NE(text.find("STRAIGHTEN"), std::string::npos) << text;
                        EXPECT_EQ(text.find("POST-8") != std::string::npos, mat[0] == 'Y') << text;
                        // The material line with a blank job ID belongs to no job and must stay
                        // out with or without materials.
                        EXPECT_EQ(text.find("LOOSE"), std::string::npos) << text;
                        EXPECT_EQ(text.find("Memo of job 1") != std::string::npos, memo[0] == 'Y')
                            << text;
                        // Each material line's value is its quantity times its unit cost;
                        // job 1 and the report add them up (2 x 12.500 + 4 x 0.375), the
                        // material after the labour under a heading of its own.
                        if (mat[0] == 'Y') {
                            // In this pattern a dot does not match a line break, so the quantity,
                            // the cost and the value must stand on the same line as POST-8.
                            EXPECT_TRUE(std::regex_search(
                                text, std::regex("POST-8.*2\\.000 +x +12\\.500 += +25\\.00")))
                                << text;
                        }
                        // The totals are checked in each round, also where the materials are not
                        // listed: leaving the lines out must not take 26.50 out of the sums. The
                        // labour is 0.00 because these jobs have none entered.
                        if (type[0] == 'C') {
                            EXPECT_TRUE(std::regex_search(
                                text, std::regex("Job Total +Labor / Material: +0\\.00 +26\\.50")))
                                << text;
                            EXPECT_TRUE(std::regex_search(
                                text,
                                std::regex("Report Total +Labor / Material: +0\\.00 +26\\.50")))
                                << text;
                        } else {
                            EXPECT_TRUE(
                                std::regex_search(text, std::regex("Hours +Labor +Material +Done")))
                                << text;
                            // Job 1's line carries its material; a job without any shows
                            // none.
                            EXPECT_TRUE(std::regex_search(
                                text, std::regex("05/01/2024 .*0\\.00 +0\\.00 +26\\.50 +Y")))
                                << text;
                            // Just two amounts stand before the N of job 2, its hours and its
                            // labour, so its material column is empty and not 0.00.
                            EXPECT_TRUE(std::regex_search(
                                text, std::regex("01/01/2024 .*0\\.00 +0\\.00 +N")))
                                << text;
                            EXPECT_TRUE(std::regex_search(
                                text, std::regex("Report Total: +0\\.00 +0\\.00 +26\\.50")))
                                << text;
                        }
                        // By township: each township's jobs add up under it, job 1's
                        // material in DEF's.
                        EXPECT_EQ(text.find("Township Total") != std::string::npos,
                                  std::string(order) == "Township")
                            << text;
                        if (std::string(order) == "Township") {
                            // [^]* also matches line breaks, so the search can run from DEF's
                            // heading down to its total. DEF has two jobs, 1 and 5: job 3 is held
                            // back by its cause and sign 12 has none.
                            EXPECT_TRUE(std::regex_search(
                                text, std::regex("Township: DEF[^]*Township Jobs: +2 .*Township "
                                                 "Total[^:]*: +(0\\.00 +)+26\\.50")))
                                << text;
                        }
                        // The message of this round would otherwise pile up with those of the
                        // next.
                        prompter.clear();
                    }
        // The maintenance form is closed and destroyed at the end of this block, before the
        // inspection form opens over the same data.
        form->reject();
    }
    auto form = open<&signreports::selinsp2Screen>();
    data::Variables& formVars = *form->context().vars;
    ASSERT_TRUE(tbtest::activate(form.get()));
    // The memo is on before the test touches it, so this is the screen's default.
    EXPECT_EQ(formVars.text("prtmemo"), "Yes");
    // Twelve layouts, again one order for each digit and with no choice of materials.
    for (const char* type : {"Complete", "One Line Format"})
        for (const char* order : {"Route", "Township", "Sign Number"})
            for (const char* memo : {"Yes", "No"}) {
                formVars.setText("rpt_type2", type);
                formVars.setText("rpt_srt2", order);
                formVars.setText("prtmemo", memo);
                const std::string layout =
                    ui::fromQ(signreports::selinsp2Layout(type, order, memo[0] == 'Y'));
                SCOPED_TRACE(layout);
                const fs::path pdf = root / (layout + ".pdf");
                form->pdffilename->setText(QString::fromStdString(pdf.string()));
                form->button(QStringLiteral("Command3"))->click();
                const std::string text = tbtest::pdfText(pdf);
                EXPECT_NE(text.find("Sign Inspection Report"), std::string::npos) << text;
                // The second inspection has this condition but no memo, so it must be printed
                // whether memos are asked for or not.
                EXPECT_NE(text.find("Poor"), std::string::npos) << text;
                EXPECT_EQ(text.find("Inspection memo") != std::string::npos, memo[0] == 'Y')
                    << text;
                prompter.clear();
            }
    form->reject();
}

}  // namespace

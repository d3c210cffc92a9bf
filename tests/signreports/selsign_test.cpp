// The sign report: its ranges and lists, the orders, the replacement-due dates, the
// "Landscape 4" preparation, the PDF refusals and every layout to a PDF, over a small sign
// file that no run changes.
#include "signreports/selsign.h"

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "frame/helpers.h"
#include "frame/table_registry.h"
#include "report/layout.h"
#include "report/output.h"
#include "report_support.h"
#include "rules/sign_rules.h"
#include "support/recording_host.h"
#include "support/tables.h"
#include "ui/field_controller.h"
#include "ui/ui_fixture.h"

using namespace tb;

namespace {

namespace fs = std::filesystem;

using tbtest::day;
using tbtest::num;
using tbtest::pdfText;
using tbtest::txt;

// Reads in binary mode so that no byte is translated on the way. A file that cannot be opened
// gives an empty string and no error.
std::string bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every run is read through its work table, so the checks see the rows after joining, ordering and
// date work, while the sign file itself can be compared byte by byte.
class SignReport : public tbtest::InstallFixture {
  protected:
    SignReport() : InstallFixture("tb_selsign_", {"cfi", "cfv"}) {}

    void SetUp() override {
        InstallFixture::SetUp();
        make({"sign", "rdmast", "town", "tabmanuf"});
        // The first file of S1's Pictures page.
        QImage photo(64, 48, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        // S1's picture field points at this file, so the image has to be on disk before a layout
        // prints it. A fatal failure in SetUp keeps the test body from running without it.
        ASSERT_TRUE(photo.save(QString::fromStdString((root / "s1.png").string())));
        // Sign IDs S1.. name the rows below.
        addRows("sign", {{{"sign_id", txt("S1")},
                          {"sign_no", txt("10")},
                          {"road_name", txt("MAIN ST")},
                          {"route_no", txt("R2")},
                          {"unit", txt("ABC")},
                          {"legend", txt("R1-1")},
                          {"log_point", num(15, 2)},
                          {"rdate", day(2014, 3, 5)},
                          {"cond", txt("Good")},
                          {"activity", txt(" ")},
                          {"loccode", txt("L1")},
                          {"roaddir", txt("N")},
                          {"reflect2", num(12050, 2)},
                          {"manuf", txt("HIGH INTENSITY")},
                          {"dateer", day(2010, 6, 15)},
                          {"notes", txt("Bent post noted")},
                          {"picfile", txt((root / "s1.png").string())}},
                         {{"sign_id", txt("S2")},
                          {"sign_no", txt("9")},
                          {"road_name", txt("M")},
                          {"route_no", txt("R1")},
                          {"unit", txt("abc")},
                          {"legend", txt("w1-2")},
                          {"log_point", num(1)},
                          {"cond", txt(" ")},
                          {"activity", txt("Y")},
                          {"loccode", txt("L2")},
                          {"roaddir", txt("N")},
                          {"manuf", txt("ENGINEER")},
                          {"dateer", day(2008, 2, 29)}},
                         {{"sign_id", txt("S3")},
                          {"sign_no", txt("11")},
                          {"road_name", txt("oak ave")},
                          {"route_no", txt("R3")},
                          {"unit", txt("DEF")},
                          {"legend", txt("R1-1")},
                          {"cond", txt("Unknown")},
                          {"activity", txt("N")},
                          {"reflect2", num(-150, 2)},
                          {"loccode", txt("NOSUCH")},
                          {"roaddir", txt("N")},
                          {"manuf", txt("UNKNOWN")},
                          {"dateer", day(2011, 1, 1)},
                          {"date", day(2019, 4, 4)}},  // its GPS fix
                         {{"sign_id", txt("S4")},
                          {"sign_no", txt("8")},
                          {"road_name", txt("ELM")},
                          {"route_no", txt(" ")},
                          {"unit", txt("ABC")},
                          {"legend", txt("R2-1")},
                          {"cond", txt("Fair")},
                          {"rdate", day(2015, 1, 1)},
                          {"loccode", txt("L1")},
                          {"roaddir", txt("S")},
                          {"manuf", txt("HIGH INTENSITY")},
                          {"dateer", day(2005, 6, 15)},
                          {"replace", day(2011, 3, 3)}},
                         {{"sign_id", txt("S5")},
                          {"sign_no", txt("7")},
                          {"road_name", txt("CR 5")},
                          {"route_no", txt("R4")},
                          {"unit", txt("ABC")},
                          {"legend", txt("R3-1")},
                          {"loccode", txt("L2")},
                          {"roaddir", txt("N")},
                          {"manuf", txt("PLAIN")},
                          {"dateer", day(2012, 5, 1)}}});
        // The lives decide the due dates: 10 and 7 years count, 0 years gives no date, and S3's
        // sheeting UNKNOWN is deliberately absent and gives none either.
        addRows("tabmanuf", {{{"manuf", txt("HIGH INTENSITY")}, {"lifeyears", num(10)}},
                             {{"manuf", txt("ENGINEER")}, {"lifeyears", num(7)}},
                             {{"manuf", txt("PLAIN")}, {"lifeyears", num(0)}}});
        // The road master is met through loccode. S1 and S4 get section 12, S2 and S5 section 5,
        // and S3's code has no entry here, so it shows what happens without a match.
        addRows("rdmast", {{{"loccode", txt("L1")},
                            {"sec", num(12)},
                            {"fromloc", txt("MILL RD")},
                            {"toloc", txt("RIVER RD")}},
                           {{"loccode", txt("L2")},
                            {"sec", num(5)},
                            {"fromloc", txt("A ST")},
                            {"toloc", txt("B ST")}}});
        addRows("town", {{{"unit", txt("ABC")}, {"tname", txt("ALDER")}}});
    }

    std::unique_ptr<ui::ReportSelectionForm> open() {
        auto form =
            std::make_unique<ui::ReportSelectionForm>(signreports::selsignScreen(), ctx, nullptr);
        // The form holds a bare pointer to this member of the fixture and has to be gone before
        // the fixture is.
        form->host = &host;
        form->layoutFolder = TB_SOURCE_DIR "/reports";
        return form;
    }

    // The sign IDs the layout runs over, in row order, for the values set.
    std::string run(const std::vector<std::pair<const char*, data::Value>>& set = {},
                    const char* column = "sign_id") {
        // A new form for each call, so one call's values do not carry over to the next and several
        // calls can stand in one test.
        auto form = open();
        EXPECT_TRUE(form->ok());
        for (const auto& [n, v] : set) form->context().vars->set(n, v);
        std::string rows;
        form->beforeOutput = [&](ui::SelectionRun& r) {
            for (bool ok = r.result.goTop(); ok; ok = r.result.skip(1)) {
                const data::Value v = r.result.get(column);
                // A date is written as year, month and day without separators and an empty one as
                // eight blanks, so a row without a date keeps its place in the string. A number is
                // rounded to no decimals. Text loses its trailing blanks alone.
                rows += (v.kind() == data::Value::Kind::Date ? v.asDate().dtos()
                         : v.isNumeric() ? std::to_string(v.asDecimal().rescaled(0).units)
                                         : data::trimRight(v.asText())) +
                        " ";
            }
        };
        form->clickOutput(QStringLiteral("Screen"));
        form->reject();
        // Empty values at the end disappear here, so a column that is empty in each row gives an
        // empty string.
        return data::trimRight(rows);
    }

    void expectNoWorkTable() { tbtest::expectNoWorkTable(root / "data"); }

    tbtest::RecordingHost host;
};

// Each case narrows one range or list and leaves the others at their defaults, except where S3 is
// wanted, which needs a negative reflectivity bound as well.
TEST_F(SignReport, RangesAndLists) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, data::Value>> set;
        const char* rows;  // in road-name order: CR 5, ELM, M, MAIN ST, oak ave
    };
    // S3 has reflectivity -1.50 and is missing until the bound goes down to -2.00. S1 and S4 alone
    // have an rdate, so a From date keeps these two, while a To date of 2014-12-31 drops S4 and
    // keeps the empty ones. "M" is compared at the full field width, so as an upper bound it lies
    // below MAIN ST. The code r1-1 is S3's too, but its reflectivity holds S3 back.
    const Case cases[] = {
        {"defaults: every sign, empty dates and history copies included, but not a "
         "negative reflectivity",
         {},
         "S5 S4 S2 S1"},
        {"reflectivity from a negative bound", {{"reflectb2", num(-200, 2)}}, "S5 S4 S2 S1 S3"},
        {"a From date drops the empty dates", {{"dateb2", day(2014, 1, 1)}}, "S4 S1"},
        {"only a To date keeps them", {{"datee2", day(2014, 12, 31)}}, "S5 S2 S1"},
        {"bounds in capitals meet a field stored in lower case",
         {{"unitb2", txt("abc")}, {"unite2", txt("ABC")}},
         "S5 S4 S2 S1"},
        {"To M at its width leaves MAIN ST out",
         {{"roadnameb2", txt("M")}, {"roadnamee2", txt("M")}},
         "S2"},
        {"a MUTCD code typed in lower case",
         {{"legendb2", txt("r1-1")}, {"legende2", txt("r1-1")}},
         "S1"},
        {"History? blank leaves out history copies and N", {{"activityb2", txt(" ")}}, "S5 S4 S1"},
        {"History? Y", {{"activityb2", txt("Y")}}, "S2"},
        {"Sign Condition blank entry: no rating", {{"condb2", txt(" ")}}, "S5 S2"},
        {"Sign Condition Unknown", {{"condb2", txt("Unknown")}, {"reflectb2", num(-200, 2)}}, "S3"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The answer lists the signs in road name order, so a case checks the selection and the
        // default order together.
        EXPECT_EQ(run(k.set), k.rows);
    }
    expectNoWorkTable();
}

TEST_F(SignReport, OrdersSortAsStoredWithTheirFallback) {
    // A lower bound of -2.00 lets S3 in, so each order is shown over all five signs.
    const std::pair<const char*, data::Value> all{"reflectb2", num(-200, 2)};
    struct Case {
        const char* order;
        const char* rows;
    };
    // By route the blank one comes first, then R1 to R4. By reflectivity S3 leads with -1.50, the
    // three signs without a value follow by route, and S1 ends with 120.50. By direction the four
    // N signs run by road name and the single S sign comes last. An unknown order sorts as
    // Township does.
    const Case cases[] = {
        // Bytes as stored: the lower-case road name after every capital.
        {"Road Name", "S5 S4 S2 S1 S3"},     {"Route", "S4 S2 S1 S3 S5"},
        {"Township", "S4 S1 S5 S3 S2"},  // ABC (by route), DEF, then abc
        {"Anything else", "S4 S1 S5 S3 S2"}, {"Reflectivity", "S3 S4 S2 S5 S1"},  // ties by route
        {"Sign Number", "S1 S3 S5 S4 S2"},  // "10" before "9" as text
        {"Sign ID", "S1 S2 S3 S4 S5"},       {"Road Direction", "S5 S2 S1 S3 S4"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.order);
        EXPECT_EQ(run({all, {"rpt_srt2", txt(k.order)}}), k.rows);
    }
    // Under rightb the numbers are kept right-aligned, and 9 comes before 10.
    {
        // The inner block closes this exclusive handle before the next run opens the same table.
        auto t = frame::openIndexed(dataFile("sign.dbf"), xbase::OpenMode::Exclusive);
        // Records are numbered from 1, so the count itself is the last one to read.
        for (uint32_t r = 1; r <= t->recordCount(); ++r) {
            xbase::Record rec = t->read(r);
            const int f = t->fieldIndex("sign_no");
            t->set(rec, f, txt(frame::rightJustified(t->get(rec, f).asText(), 20).c_str()));
            t->write(r, rec);
        }
    }
    // With blanks in front the text order is 7, 8, 9, 10, 11, which is the order of the numbers.
    EXPECT_EQ(run({all, {"rpt_srt2", txt("Sign Number")}}), "S5 S4 S2 S1 S3");
}

TEST_F(SignReport, ASignNumberBoundIsRightAlignedUnderRightb) {
    for (bool marker : {false, true}) {
        SCOPED_TRACE(marker);
        // An empty file of this name in the data folder turns right alignment on. It stays there
        // once made, which is why the round without it comes first, and it is made before the form
        // opens.
        if (marker) std::ofstream(dataFile("rightb"));
        auto form = open();
        data::Variables& formVars = *form->context().vars;
        ASSERT_TRUE(tbtest::activate(form.get()));
        auto* from = form->findChild<QLineEdit*>("signb2");
        from->setFocus();
        // Real key strokes are sent so that the value passes through the field's own handling,
        // which setText on the variable would go round.
        QTest::keyClicks(from, "12");
        // Leaving the field is what hands the typed value over; the second field gets the focus
        // but no input.
        form->findChild<QLineEdit*>("signe2")->setFocus();
        const std::string typed = "12" + std::string(18, ' ');
        // Both results are 20 characters wide, with the 18 blanks in front under the marker and
        // behind without it.
        EXPECT_EQ(formVars.text("signb2"), marker ? std::string(18, ' ') + "12" : typed);
        EXPECT_EQ(formVars.text("signe2"), std::string(20, 'Z'));  // the default stays
        form->reject();
    }
}

// Due dates are worked out when the due range is narrowed, and the run then carries them in the
// date column. The later cases use the range to pick signs by these dates.
TEST_F(SignReport, ReplacementDueDates) {
    // Narrowed by a To date alone: every sign with its due date; empty when none.
    EXPECT_EQ(run({{"reflectb2", num(-200, 2)},
                   {"datede2", day(2099, 1, 1)},
                   {"rpt_srt2", txt("Sign ID")}},
                  "date"),
              "20200615 20150228          20210303");
    // S1: erected 2010-06-15, life 10. S2: 29 February, life 7 -> 28 February. S3: a
    // sheeting not in the table. S4: replaced after erection counts from the replacement.
    // S5: life 0.
    struct Case {
        const char* name;
        data::Value from, to;
        const char* rows;
    };
    // The dates are 2020-06-15 for S1, 2015-02-28 for S2 and 2021-03-03 for S4, which counts ten
    // years from its replacement in 2011. The second case uses S2's and S1's dates as its two
    // ends, so moving either end by a day would lose a sign. S3 and S5 have no date and pass when
    // there is just an upper end.
    const Case cases[] = {
        {"a From date leaves the signs without one out", day(2015, 1, 1), day(9999, 12, 30),
         "S1 S2 S4"},
        {"both ends included", day(2015, 2, 28), day(2020, 6, 15), "S1 S2"},
        {"a To date alone keeps those without", data::Value::date({}), day(2016, 1, 1), "S2 S3 S5"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Both ends are set in each case, also when From is empty, as an empty From is what lets
        // signs without a due date through.
        EXPECT_EQ(run({{"reflectb2", num(-200, 2)},
                       {"rpt_srt2", txt("Sign ID")},
                       {"datedb2", k.from},
                       {"datede2", k.to}}),
                  k.rows);
    }
    // At the defaults nothing is computed: date holds the sign's own.
    EXPECT_EQ(run({{"rpt_srt2", txt("Sign ID")}}, "date"), "");
    expectNoWorkTable();
}

TEST_F(SignReport, TheMaintenanceTypePrintsTheDueDateOrNothing) {
    // The three pairs are shared by the runs below, so these differ in nothing but the column read
    // and the due range.
    const std::pair<const char*, data::Value> all{"reflectb2", num(-200, 2)};
    const std::pair<const char*, data::Value> type{"rpt_type2", txt("Maintenance")};
    const std::pair<const char*, data::Value> byId{"rpt_srt2", txt("Sign ID")};
    // At the defaults as under a narrowed range; S3 (a sheeting not in the table) and S5
    // (life 0) have none, whatever their own date.
    EXPECT_EQ(run({all, type, byId}, signreports::kDueColumn),
              "20200615 20150228          20210303");
    // The 18 blanks are the empty dates of S1 and S2 with their separators. This type keeps the
    // due date in a column of its own, so S3 still shows its GPS date here.
    EXPECT_EQ(run({all, type, byId}, "date"), std::string(18, ' ') + "20190404");  // its own
    // The blanks between the dates are gone because a From date drops S3 and S5 altogether.
    EXPECT_EQ(run({all, type, byId, {"datedb2", day(2015, 1, 1)}}, signreports::kDueColumn),
              "20200615 20150228 20210303");
    auto form = open();
    data::Variables& formVars = *form->context().vars;
    ASSERT_TRUE(tbtest::activate(form.get()));
    // S3 has to be in the printed report, or the check that its own date is not printed would
    // prove nothing.
    formVars.set(all.first, all.second);
    formVars.set(type.first, type.second);
    const fs::path pdf = root / "due.pdf";
    form->pdffilename->setText(QString::fromStdString(pdf.string()));
    form->button(QStringLiteral("Command3"))->click();
    EXPECT_EQ(form->out.ReportFileName, "signe");
    const std::string text = pdfText(pdf);
    for (const char* due : {"06/15/2020", "02/28/2015", "03/03/2021"})
        EXPECT_NE(text.find(due), std::string::npos) << due << "\n" << text;
    // This is S3's GPS date; printing it would mean that the layout fell back on the sign's own
    // date where no due date exists.
    EXPECT_EQ(text.find("04/04/2019"), std::string::npos) << text;
    form->reject();
    expectNoWorkTable();
}

TEST_F(SignReport, Landscape4RoutesSectionsAndOrder) {
    struct Case {
        const char* road;
        const char* route;
        const char* rewritten;
    };
    // A short road name gets a zero in front and "CR 5" gets two. MAIN ST gives way to the route
    // when there is one and stands for itself when there is none. A long name is cut: of LONGER
    // NAME just the first word is left after the trailing blank is trimmed.
    const Case cases[] = {
        {"5", "R1", "05"},       {"12", "R1", "012"},        {"123", "R1", "0123"},
        {"OAK", "R1", "0OAK"},   {"CR 5", "R1", "00CR 5"},   {"", "R1", "0"},
        {"MAIN ST", "R1", "R1"}, {"MAIN ST", "", "MAIN ST"}, {"LONGER NAME", "", "LONGER"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.road);
        // The rewritten value is compared without trailing blanks, so the cases do not depend on
        // its width.
        EXPECT_EQ(data::trimRight(signreports::landscape4Route(k.road, k.route)), k.rewritten);
    }
    const std::pair<const char*, data::Value> all{"reflectb2", num(-200, 2)};
    const std::pair<const char*, data::Value> l4{"rpt_type2", txt("Landscape 4")};
    // Direction N: section 0 (not in the road master) first, then 5, then 12; then S.
    EXPECT_EQ(run({all, l4}), "S3 S5 S2 S1 S4");  // 00CR 5 before 0M
    // The section number is read from the column named times: S3 has no road master entry and gets
    // 0, S5 and S2 have 5, S1 and S4 have 12.
    EXPECT_EQ(run({all, l4}, "times"), "0 5 5 12 12");
    // The leading blank is S3's empty value followed by its separator.
    EXPECT_EQ(run({all, l4}, "fromloc"), " A ST A ST MILL RD MILL RD");
    // S5 and S2 share a direction and a section, so the rewritten route decides between them:
    // "00CR 5" sorts before "0M" because a zero comes before a letter. S4 shares section 12 with
    // S1 but comes last for its direction.
    EXPECT_EQ(run({all, l4}, "route_no"), "0oak av 00CR 5 0M R2 0ELM");
    // The due range restricts it too.
    EXPECT_EQ(run({all, l4, {"datedb2", day(2015, 1, 1)}}), "S2 S1 S4");
}

// A refusal must leave the user where they were: the form open, the name still in the box to be
// corrected, the ranges as entered, and nothing new on disk.
TEST_F(SignReport, RefusedPdfNamesWriteNothingAndKeepTheValues) {
    auto form = open();
    data::Variables& formVars = *form->context().vars;
    ASSERT_TRUE(tbtest::activate(form.get()));
    formVars.setText("unitb2", "ABC");
    // Two ways to be refused: no name at all, and a file in a folder that does not exist.
    for (const std::string& name : {std::string(), (root / "nofolder" / "x.pdf").string()}) {
        SCOPED_TRACE(name);
        form->pdffilename->setText(QString::fromStdString(name));
        form->button(QStringLiteral("Command3"))->click();
        EXPECT_TRUE(prompter.showed(report::kInvalidPdfName));
        // Without this the second round could pass on the message of the first.
        prompter.clear();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->pdffilename->text(), QString::fromStdString(name));
        EXPECT_EQ(formVars.text("unitb2"), "ABC");
        // The missing folder must not be made to satisfy the name.
        EXPECT_FALSE(fs::exists(root / "nofolder"));
        expectNoWorkTable();
    }
    form->reject();
}

TEST_F(SignReport, EveryTypeWithAndWithoutMemoToAPdfLeavesTheSignFileAsItWas) {
    // The three files are the table, its index and its memo file. They are read before the form
    // opens and again after it closes, so a change in any one of them shows.
    std::map<std::string, std::string> before;
    for (const char* ext : {".dbf", ".cdx", ".fpt"})
        before[ext] = bytes(dataFile(std::string("sign") + ext));
    auto form = open();
    data::Variables& formVars = *form->context().vars;
    ASSERT_TRUE(tbtest::activate(form.get()));
    // An upper end for the due range makes each run compute the dates, so the comparison of the
    // files at the end covers that work too. It is late enough to leave no sign out.
    formVars.set("datede2", day(2099, 1, 1));  // due dates computed as well
    for (const QString& type : signreports::selsignTypes()) {
        for (const char* memo : {"No", "Yes"}) {
            // The expected name comes from the same function for the same choices, and it also
            // names the PDF, so each round can be found again in the test folder.
            const std::string layout =
                ui::fromQ(signreports::selsignLayout(type, std::string(memo) == "Yes"));
            SCOPED_TRACE(layout);
            formVars.setText("rpt_type2", ui::fromQ(type));
            formVars.setText("prtmemo", memo);
            const fs::path pdf = root / (layout + ".pdf");
            form->pdffilename->setText(QString::fromStdString(pdf.string()));
            form->button(QStringLiteral("Command3"))->click();
            EXPECT_EQ(form->out.ReportFileName, layout);
            // The list is compared as a whole, so an extra message fails the test as much as a
            // missing one.
            EXPECT_EQ(prompter.texts(), QStringList({ui::kFileCreated + '\n' +
                                                     QString::fromStdString(pdf.string())}));
            prompter.clear();
            const std::string text = pdfText(pdf);
            EXPECT_NE(text.find("Sign Master File"), std::string::npos) << text;
            // This is S1's code. S3 has the same one but is left out by its negative reflectivity.
            EXPECT_NE(text.find("R1-1"), std::string::npos) << text;
            EXPECT_EQ(text.find("Bent post noted") != std::string::npos, std::string(memo) == "Yes")
                << text;
            // With the memo, the sign's picture beside it: one image in the file.
            const std::string images =
                tbtest::commandOutput("pdfimages -list '" + pdf.string() + "'");
            // pdfimages prints a line for each image with its kind in a column, so counting "
            // image " counts the pictures. S1 is the one sign with a picture, hence one with the
            // memo and none without it.
            size_t count = 0;
            for (size_t at = images.find(" image "); at != std::string::npos;
                 at = images.find(" image ", at + 1))
                ++count;
            EXPECT_EQ(count, std::string(memo) == "Yes" ? 1u : 0u) << images;
        }
    }
    form->reject();
    // The contents are compared inside EXPECT_TRUE so that a failure names the extension and does
    // not print whole binary files.
    for (const char* ext : {".dbf", ".cdx", ".fpt"})
        EXPECT_TRUE(before[ext] == bytes(dataFile(std::string("sign") + ext))) << ext;
    expectNoWorkTable();
}

// Where the words of the PDF's first page stand (their top, in points) and the heights of
// its horizontal rules, read off the page drawn at 72 dots an inch.
struct PageMarks {
    // A multimap, because a word such as "Number" stands on the page once for each sign.
    std::multimap<std::string, double> words;
    // Rows from the top down. A thick line adds one entry for each pixel row it covers, so the
    // size is not the number of lines. At 72 dots an inch a pixel is a point, so these can be
    // compared with the word positions directly.
    std::vector<int> rules;
};

// Text positions and drawn lines come from two different tools over the same first page. The
// picture is written into the scratch folder as page.png and replaces an earlier one.
PageMarks marksOf(const fs::path& pdf, const fs::path& scratch) {
    PageMarks m;
    const std::string html =
        tbtest::commandOutput("pdftotext -bbox -l 1 '" + pdf.string() + "' - 2>/dev/null");
    // The two groups are the top of the word and its text. The raw string needs its own delimiter
    // because the pattern itself contains a closing bracket followed by a quote.
    const std::regex word(R"re(<word xMin="[0-9.]+" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), word);
         it != std::sregex_iterator(); ++it)
        m.words.emplace((*it)[2].str(), std::stod((*it)[1].str()));
    tbtest::commandOutput("pdftoppm -r 72 -l 1 -png -singlefile '" + pdf.string() + "' '" +
                          (scratch / "page").string() + "'");
    // If the page could not be drawn the image is empty, the loop does not run and no rules are
    // found, which the caller treats as a failure.
    const QImage page(QString::fromStdString((scratch / "page.png").string()));
    for (int y = 0; y < page.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 160;
        // A row counts as a rule when more than two thirds of it is dark: on a page 600 pixels
        // wide, 401 pixels or more. A line of text has too many gaps to reach that.
        if (dark > page.width() * 2 / 3) m.rules.push_back(y);
    }
    return m;
}

TEST_F(SignReport, TheCompleteReportKeepsMemoAndPictureInsideTheirSignsBlock) {
    // A second sign with a memo but no picture, last in sign ID order, so that a memo is also
    // checked at the far end of the page.
    addRows("sign", {{{"sign_id", txt("S6")},
                      {"sign_no", txt("6")},
                      {"road_name", txt("MAIN ST")},
                      {"legend", txt("R5-1")},
                      {"notes", txt("Second memo")}}});
    auto form = open();
    data::Variables& formVars = *form->context().vars;
    ASSERT_TRUE(tbtest::activate(form.get()));
    formVars.setText("rpt_type2", "Complete");
    formVars.setText("prtmemo", "Yes");
    // The order is fixed because the checks below tell the signs apart by their place on the page.
    formVars.setText("rpt_srt2", "Sign ID");
    const fs::path pdf = root / "complete.pdf";
    form->pdffilename->setText(QString::fromStdString(pdf.string()));
    form->button(QStringLiteral("Command3"))->click();
    // Fatal, since positions measured on another layout would mean nothing.
    ASSERT_EQ(form->out.ReportFileName, "signm");
    form->reject();
    const PageMarks m = marksOf(pdf, root);
    ASSERT_FALSE(m.rules.empty());
    // Each sign's block runs from a rule to the next: its number, its memo and its photo
    // (below the memo's first line, 90 points tall) between the same two rules.
    auto block = [&](double y) {
        // Counts the rules above a height. Two heights with the same count have no rule between
        // them and so lie in the same block.
        return std::count_if(m.rules.begin(), m.rules.end(), [y](int r) { return r < y; });
    };
    std::vector<double> numbers;
    for (auto [it, end] = m.words.equal_range("Number"); it != end; ++it)
        numbers.push_back(it->second);
    // The words come back in the order they were read from the page text, so they are sorted to
    // run from the top sign to the bottom one.
    std::sort(numbers.begin(), numbers.end());
    ASSERT_EQ(numbers.size(), 5u);  // S1, S2, S4, S5, S6 in sign ID order
    // Exactly one hit each, so the single position taken below is without doubt that of the memo.
    ASSERT_EQ(m.words.count("Bent"), 1u);
    ASSERT_EQ(m.words.count("Second"), 1u);
    const double bent = m.words.find("Bent")->second, second = m.words.find("Second")->second;
    EXPECT_EQ(block(bent), block(numbers[0]));
    // The photo begins under the memo's first line and is 90 points tall, so 80 points below
    // "Bent" is still inside it. The same count as at the sign's number means that no rule cuts
    // through the photo.
    EXPECT_EQ(block(bent + 80), block(numbers[0]));  // the photo's lower part
    EXPECT_LT(block(bent + 80), block(numbers[1]));
    // S6 is the fifth and last sign, so its memo must share the block of the last number.
    EXPECT_EQ(block(second), block(numbers[4]));
}

// The work table is made before the layout is loaded, so a missing layout fails at a point where
// there is already something to remove.
TEST_F(SignReport, TheWorkTableGoesAlsoWhenTheRunFails) {
    auto form = open();
    ASSERT_TRUE(form->ok());
    // A folder that does not exist makes the run fail after the rows are ready.
    form->layoutFolder = root / "nolayouts";
    fs::path work;
    form->beforeOutput = [&](ui::SelectionRun& r) {
        // A fatal check inside the hook leaves just the hook, so the path is tested again after
        // the call to make sure that it was reached.
        ASSERT_NE(r.work, nullptr);
        work = r.work->path();
        EXPECT_TRUE(fs::exists(work));
    };
    form->clickOutput(QStringLiteral("Screen"));
    EXPECT_FALSE(work.empty());
    EXPECT_FALSE(fs::exists(work));
    EXPECT_EQ(prompter.texts().size(), 1);  // the missing layout, as a message
    expectNoWorkTable();
    // Two runs make two different work tables.
    form->layoutFolder = TB_SOURCE_DIR "/reports";
    // The hook is still in place and overwrites work on the next run, so the first path is kept
    // apart here.
    fs::path first = work;
    form->clickOutput(QStringLiteral("Screen"));
    EXPECT_NE(work, first);
    // Two runs but one preview: the failed run stopped before it reached the host.
    EXPECT_EQ(host.previews.size(), 1u);
    form->reject();
}

TEST_F(SignReport, F5NamesTheFocusedValue) {
    auto form = open();
    data::Variables& formVars = *form->context().vars;
    ASSERT_TRUE(tbtest::activate(form.get()));
    form->findChild<QWidget*>("condb2")->setFocus();  // a list's name reaches the dispatcher
    // The key is handed to the form directly. It works on the widget that has the focus, so the
    // focus is set before each call.
    form->popupKey(Qt::Key_F5);
    EXPECT_EQ(formVars.text("popfield1"), "condb2");
    // The name is passed on even though this value has no popup, and the user is told so.
    EXPECT_TRUE(prompter.showed(ui::kNoPopup));
    prompter.clear();
    // A button is not a value, so the user is asked to place the cursor first.
    form->button(QStringLiteral("cmdprint"))->setFocus();
    form->popupKey(Qt::Key_F5);
    EXPECT_TRUE(prompter.showed(ui::kPlaceCursor));
    // No F6, no F11.
    prompter.clear();
    form->findChild<QWidget*>("unitb2")->setFocus();
    // False means that the form did not take the key. The focus is on a real field here, so the
    // answer is about the key and not about the place.
    EXPECT_FALSE(form->popupKey(Qt::Key_F6));
    EXPECT_FALSE(form->popupKey(Qt::Key_F11));
    EXPECT_TRUE(prompter.texts().isEmpty());
    form->reject();
}

}  // namespace

// The Road Master File reports: the range selection, the sort, the layout of each report
// type, and the outputs of the form over a small road file.
#include "roads/selrdmast.h"

#include <QLineEdit>
#include <QPushButton>
#include <cstdio>
#include <regex>

#include "report/output.h"
#include "roads/dispatchers.h"
#include "roads/selrdmast_select.h"
#include "roads_fixture.h"
#include "support/command_output.h"
#include "support/recording_host.h"
#include "support/values.h"
#include "ui/field_controller.h"
#include "ui/picker.h"

using namespace tb;

namespace {

using tbtest::day;

using tbtest::pdfText;

// Five road sections stored in an order that none of the expected sorts gives, so a selection left
// unsorted fails. S4, whose road name begins with an underscore, appears in none of the expected
// results, although its township ABC is a known one.
class RoadReports : public tbtest::RoadsTest {
  protected:
    void SetUp() override {
        RoadsTest::SetUp();
        // Blank fields are part of the data: S2 has a blank township, S2 and S5 have no inspection
        // date, and S3 names the township QQQ, which gets no row in town. Adding a road here
        // changes the expected rows, order and totals of the tests below.
        addRows("rdmast", {{{"loccode", txt("S1")},
                            {"route", txt("R9")},
                            {"roadname", txt("ELM ST")},
                            {"twp", txt("ABC")},
                            {"type", txt("AS")},
                            {"snroute", txt("SN2")},
                            {"length", num(1.25)},
                            {"repairv", num(100.0)},
                            {"indate", day(2014, 3, 5)}},
                           {{"loccode", txt("S2")},
                            {"route", txt("R1")},
                            {"roadname", txt("OAK AVE")},
                            {"twp", txt("   ")},
                            {"type", txt("ASPHALT")},
                            {"snroute", txt("SN1")}},
                           {{"loccode", txt("S3")},
                            {"route", txt("R5")},
                            {"roadname", txt("BIRCH RD")},
                            {"twp", txt("QQQ")},
                            {"type", txt("GRAVEL")},
                            {"snroute", txt("SN1")},
                            {"indate", day(2015, 1, 1)}},
                           {{"loccode", txt("S4")},
                            {"route", txt("R2")},
                            {"roadname", txt("_PRIVATE")},
                            {"twp", txt("ABC")},
                            {"type", txt("A")}},
                           {{"loccode", txt("S5")},
                            {"route", txt("R3")},
                            {"roadname", txt("CEDAR LN")},
                            {"twp", txt("DEF")},
                            {"type", txt("CONCRETE")},
                            {"length", num(2.0)},
                            {"replacev", num(300.0)},
                            {"snroute", txt("SN1")}}});
        addRows("town", {{{"unit", txt("ABC")}, {"tname", txt("ALDER TOWNSHIP")}},
                         {{"unit", txt("DEF")}, {"tname", txt("DOVER TOWNSHIP")}}});
    }
    // Loccodes of the selection in row order.
    std::string selected(const std::vector<std::pair<const char*, data::Value>>& set,
                         const char* type = "One Line Format", const char* order = "Road Name") {
        // A separate session keeps the names rdmast and mycursor apart from cursors that the
        // fixture's session may hold.
        data::Session own("t");
        data::Cursor& c = own.open("rdmast", dataFile("rdmast.dbf"));
        data::Variables v;
        // The flag picks the end of the range: false gives the default of the From variable, true
        // that of the To variable. This must run before the overrides below, or it would wipe them
        // out.
        for (const ui::SelectionRange& r : roads::selrdmastRanges()) {
            v.set(ui::fromQ(r.from), ui::rangeDefault(r, false));
            v.set(ui::fromQ(r.to), ui::rangeDefault(r, true));
        }
        for (const auto& [n, val] : set) v.set(n, val);
        auto rows = roads::selectRdmast(c, v, type, order);
        data::Cursor& m = own.open("mycursor", rows);
        std::string s;
        // goTop is false on an empty cursor, so the loop body is then skipped. Two rows build "S1
        // S2 " and the final trim drops the last blank.
        for (bool ok = m.goTop(); ok; ok = m.skip(1)) s += data::trimRight(m.text("loccode")) + " ";
        return data::trimRight(s);
    }
};

// Each case moves one range off its defaults and leaves the others wide open, so a missing row can
// be put down to that range.
TEST_F(RoadReports, RangeSelection) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, data::Value>> set;
        const char* rows;  // in road-name order
    };
    // S1 is dated 5 March 2014 and S3 1 January 2015; an empty date sorts below both. A From date
    // of 1 January 2014 therefore drops S2 and S5, while an empty To date keeps just those two.
    // For types, AS to AS takes S1 (AS) and S2 (ASPHALT), but a lone A is compared as A and a
    // blank, which neither of them matches. S4 has type A and is still left out. The township
    // bounds abc match S1's ABC once raised to capitals.
    const Case cases[] = {
        {"defaults: blank, unknown township and no date included", {}, "S3 S5 S1 S2"},
        {"from date drops empty dates", {{"dateb2", day(2014, 1, 1)}}, "S3 S1"},
        {"emptied to date keeps only empty dates", {{"datee2", data::Value::date({})}}, "S5 S2"},
        {"surface type AS to AS takes every type beginning with AS",
         {{"typeb2", txt("AS")}, {"typee2", txt("AS")}},
         "S1 S2"},
        {"a bound short of its entry keeps its blank",
         {{"typeb2", txt("A")}, {"typee2", txt("A")}},
         ""},
        {"township range in capitals", {{"unitb2", txt("abc")}, {"unite2", txt("abc")}}, "S1"},
        {"from township leaves the blank township out", {{"unitb2", txt("A")}}, "S3 S5 S1"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(selected(k.set), k.rows);
    }
}

TEST_F(RoadReports, OrdersAndTheSnowRouteReport) {
    // The townships run blank, ABC, DEF, QQQ, which gives S2, S1, S5, S3. The blank one comes
    // first because a blank sorts below letters.
    EXPECT_EQ(selected({}, "Detail", "Township"), "S2 S1 S5 S3");  // twp, route, road name
    EXPECT_EQ(selected({}, "Detail", "Route"), "S2 S5 S3 S1");
    // S2, S3 and S5 share SN1, and their routes R1, R5 and R3 put them in the order S2, S5, S3. By
    // road name BIRCH RD (S3) would have led, so the tie is settled by route. S1 follows with SN2.
    EXPECT_EQ(selected({}, "Detail", "Snow Route"), "S2 S5 S3 S1");
    // The snow-routes report sorts by snow route whatever order is chosen.
    EXPECT_EQ(selected({}, "Snow Routes Report", "Road Name"), "S2 S5 S3 S1");
}

TEST_F(RoadReports, LayoutOfEachReportTypeAndOrder) {
    struct Case {
        const char* type;
        const char* township;
        const char* other;
    };
    // The rows stand in the order of selrdmastTypes, because the loop compares the two by index.
    // The three inspection and evaluation reports have a layout of their own for township order;
    // the other five use one layout for each order.
    const Case cases[] = {
        {"Detail", "Rdmast", "Rdmast"},
        {"One Line Format", "Rdmastc", "Rdmastc"},
        {"Road Inspection Report", "Rdmastit", "Rdmasti"},
        {"Landscape Inspection Report", "Rdmstit2", "Rdmsti2"},
        {"Data Entry Form", "Rdmastde", "Rdmastde"},
        {"Snow Routes Report", "Rdmasts", "Rdmasts"},
        {"Custom One Line Format Report", "Rdmastc2", "Rdmastc2"},
        {"Road Evaluation Report", "Rdmstit3", "Rdmsti3"},
    };
    // Equal sizes are required before the loop, since it indexes the list of types with the
    // positions of this table.
    ASSERT_EQ(roads::selrdmastTypes().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& k = cases[i];
        SCOPED_TRACE(k.type);
        EXPECT_EQ(roads::selrdmastTypes()[int(i)], k.type);
        EXPECT_EQ(roads::selrdmastLayout(k.type, "Township"), k.township);
        for (const QString& order : roads::selrdmastOrders()) {
            // The township layout was checked just above and may differ, so it is passed over
            // here.
            if (order == u"Township") continue;
            EXPECT_EQ(roads::selrdmastLayout(k.type, order), k.other);
        }
    }
}

TEST_F(RoadReports, PdfShowsSectionsInOrderWithTheirTownships) {
    tbtest::RecordingHost host;
    ui::ReportSelectionForm form(roads::selrdmastScreen(), ctx, nullptr);
    // The form keeps its choices in the variables of its own context. Setting them here has the
    // effect of a choice on the screen, and the output buttons read them when clicked.
    data::Variables& formVars = *form.context().vars;
    form.host = &host;
    form.layoutFolder = TB_SOURCE_DIR "/reports";
    ASSERT_TRUE(form.ok());
    EXPECT_TRUE(form.pdffilename->text().endsWith("RDMAST.pdf"));
    EXPECT_EQ(data::trimRight(formVars.text("rpt_type2")), "One Line Format");
    formVars.setText("rpt_srt2", "Township");
    formVars.setText("rpt_type2", "Road Inspection Report");
    const auto pdf = root / "roads.pdf";
    form.pdffilename->setText(QString::fromStdString(pdf.string()));
    form.show();
    form.button("Command3")->click();
    // The inspection report in township order takes Rdmastit; in another order it would be
    // Rdmasti.
    EXPECT_EQ(form.out.ReportFileName, "Rdmastit");
    EXPECT_TRUE(form.isVisible());  // Create File leaves the form open
    ASSERT_TRUE(std::filesystem::exists(pdf));
    const std::string text = pdfText(pdf);
    // Township order: blank, ABC, DEF, then QQQ that town does not hold.
    size_t oak = text.find("OAK AVE"), cedar = text.find("CEDAR LN"), elm = text.find("ELM ST"),
           birch = text.find("BIRCH RD");
    // Only the two ends need a check of their own. A name that is not found gives npos, the
    // largest size_t, so a missing ELM ST or CEDAR LN fails one of the comparisons that follow: it
    // cannot be less than the next position.
    ASSERT_NE(oak, std::string::npos) << text;
    ASSERT_NE(birch, std::string::npos) << text;
    EXPECT_LT(oak, elm);
    EXPECT_LT(elm, cedar);
    EXPECT_LT(cedar, birch);
    // The road name with the leading underscore must not reach the printed page either.
    EXPECT_EQ(text.find("_PRIVATE"), std::string::npos);
    EXPECT_NE(text.find("ALDER TOWNSHIP"), std::string::npos);
    EXPECT_NE(text.find("DOVER TOWNSHIP"), std::string::npos);
    // The section of a township that town does not hold links to nothing.
    data::Cursor* my = form.mycursor();
    ASSERT_NE(my, nullptr);
    // QQQ sorts last, so the bottom row is S3. Moving there also moves the linked town cursor,
    // which is then read for its name.
    ASSERT_TRUE(my->goBottom());
    EXPECT_EQ(data::trimRight(my->text("loccode")), "S3");
    EXPECT_EQ(data::trimRight(form.context().session->cursor("town").text("tname")), "");
}

// Runs each report type in township order and in one other order, which together reach both
// layouts of the types that have two.
TEST_F(RoadReports, EveryLayoutRunsToAPdf) {
    tbtest::RecordingHost host;
    ui::ReportSelectionForm form(roads::selrdmastScreen(), ctx, nullptr);
    data::Variables& formVars = *form.context().vars;
    form.host = &host;
    form.layoutFolder = TB_SOURCE_DIR "/reports";
    // The form is shown once and used for the whole loop, which works because Create File leaves
    // it open.
    ASSERT_TRUE(tbtest::activate(&form));
    for (const QString& type : roads::selrdmastTypes()) {
        for (const char* order : {"Township", "Road Section"}) {
            SCOPED_TRACE(ui::fromQ(type) + " / " + order);
            // The file is named after the layout. A type with a single layout therefore writes the
            // same name twice, the second run over the first.
            const auto pdf = root / (ui::fromQ(roads::selrdmastLayout(type, order)) + ".pdf");
            formVars.setText("rpt_type2", ui::fromQ(type));
            formVars.setText("rpt_srt2", order);
            form.pdffilename->setText(QString::fromStdString(pdf.string()));
            form.button("Command3")->click();
            // The whole list of messages is compared, so a warning beside the expected notice also
            // fails. The clear at the end of the pass is needed for that: without it the next pass
            // would find two messages.
            EXPECT_EQ(prompter.texts(), QStringList({ui::kFileCreated + '\n' +
                                                     QString::fromStdString(pdf.string())}));
            EXPECT_TRUE(std::filesystem::exists(pdf));
            prompter.clear();
        }
    }
    form.reject();
}

// Checks the printed sums and also how many subtotals there are, since township subtotals belong
// to township order alone.
TEST_F(RoadReports, TownshipLayoutsAddUpLengthAndValuesByTownship) {
    tbtest::RecordingHost host;
    ui::ReportSelectionForm form(roads::selrdmastScreen(), ctx, nullptr);
    data::Variables& formVars = *form.context().vars;
    form.host = &host;
    form.layoutFolder = TB_SOURCE_DIR "/reports";
    ASSERT_TRUE(tbtest::activate(&form));
    struct Case {
        const char* type;
        const char* order;
        // These are regular expressions: the blank and plus sign allow for the uneven spacing of
        // text taken from a PDF, and the escaped dot matches a decimal point.
        std::vector<const char*> totals;  // in the order printed
    };
    // ABC holds ELM ST (1.25, repair 100.00), DEF CEDAR LN (2.00, replace 300.00).
    const Case cases[] = {
        {"Landscape Inspection Report",
         "Township",
         {"Township Length: +0\\.00", "Township Length: +1\\.25", "Township Length: +2\\.00",
          "Township Length: +0\\.00", "Total Length: +3\\.25"}},
        {"Road Evaluation Report",
         "Township",
         {"Township Value: +0\\.00 +0\\.00", "Township Value: +100\\.00 +0\\.00",
          "Township Value: +0\\.00 +300\\.00", "Township Value: +0\\.00 +0\\.00",
          "Total Value: +100\\.00 +300\\.00"}},
        {"Road Evaluation Report", "Road Name", {"Total Value: +100\\.00 +300\\.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " / " + c.order);
        formVars.setText("rpt_type2", c.type);
        formVars.setText("rpt_srt2", c.order);
        const auto pdf = root / "totals.pdf";
        form.pdffilename->setText(QString::fromStdString(pdf.string()));
        form.button("Command3")->click();
        prompter.clear();
        const std::string text = pdfText(pdf);
        std::string pattern;
        // The pieces are joined with [^]*, which in this regex grammar also crosses line ends,
        // where a dot would stop. The totals must thus appear in the listed order with any text
        // between them.
        for (const char* t : c.totals) pattern += std::string(pattern.empty() ? "" : "[^]*") + t;
        EXPECT_TRUE(std::regex_search(text, std::regex(pattern))) << text;
        const std::regex subtotal("Township (Length|Value):");
        // The joined pattern skips over whatever lies between the totals, so a surplus subtotal
        // would pass it. Counting the matches closes that gap: four in township order, none by
        // road name.
        EXPECT_EQ(std::distance(std::sregex_iterator(text.begin(), text.end(), subtotal),
                                std::sregex_iterator()),
                  std::string(c.order) == "Township" ? 4 : 0)
            << text;
    }
    form.reject();
}

// The sheet button comes last because it closes the form, and the steps before it need the form
// open.
TEST_F(RoadReports, SheetClosesTheFormAndAnEmptyPdfNameIsRefused) {
    tbtest::RecordingHost host;
    ui::ReportSelectionForm form(roads::selrdmastScreen(), ctx, nullptr);
    form.host = &host;
    form.layoutFolder = TB_SOURCE_DIR "/reports";
    ASSERT_TRUE(tbtest::activate(&form));
    // The answer is queued before the click, because the dialog takes it while the click is being
    // handled.
    prompter.then(ui::ScriptedPrompter::Cancel{});
    form.button("cmdGetDir")->click();  // a cancelled dialog empties the name
    EXPECT_TRUE(form.pdffilename->text().isEmpty());
    form.button("Command3")->click();
    EXPECT_TRUE(prompter.showed(report::kInvalidPdfName));
    EXPECT_TRUE(form.isVisible());
    // The preview and the printer work with the PDF name still empty; the name matters to Create
    // File alone.
    form.button("cmdscreen")->click();
    EXPECT_EQ(host.previews.size(), 1u);
    form.button("cmdprint")->click();
    EXPECT_EQ(host.printerDialogs, 1);
    EXPECT_TRUE(form.isVisible());
    form.button("XLSCOM")->click();
    EXPECT_EQ(form.frx2xls1().rdata, "Mycursor");
    // The report type was never changed, so the sheet comes from the layout of the default One
    // Line Format.
    EXPECT_EQ(form.frx2xls1().frxname, "RDMASTC.FRX");
    // Exactly one opened file means that the refused PDF, the preview and the print opened none.
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_TRUE(std::filesystem::exists(host.opened[0]));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(RoadReports, F5OpensTheRoadDispatcherOnlyFromATextBox) {
    ui::ReportSelectionForm form(roads::selrdmastScreen(), ctx, nullptr);
    data::Variables& formVars = *form.context().vars;
    ASSERT_TRUE(tbtest::activate(&form));
    // popupKey acts on the control that has the focus. The sort choice is not a text box, so the
    // user is asked to place the cursor first.
    form.findChild<QWidget*>("rpt_srt2")->setFocus();
    form.popupKey(Qt::Key_F5);
    EXPECT_TRUE(prompter.showed(ui::kPlaceCursor));
    prompter.clear();
    form.findChild<QWidget*>("condb2")->setFocus();
    form.popupKey(Qt::Key_F5);
    // The name of the field is stored even when there is no list for it, as with condb2 here.
    EXPECT_EQ(formVars.text("popfield1"), "condb2");
    EXPECT_TRUE(prompter.showed(ui::kNoPopup));

    // The class From field has no status text, yet F5 opens the class picker; the
    // picked value shows at once.
    QString asked;
    // The runner stands in for the picker window. It answers for getclass alone, notes which
    // variable was asked for, and stores the value there as a user's pick would.
    ui::pickers().setRunner([&](const QString& name, const ui::PickerDescriptor&, const QString& p,
                                const ui::DataContext&) {
        if (name != "getclass") return false;
        asked = p;
        formVars.setText(ui::fromQ(p), "ARTERIAL");
        return true;
    });
    auto* classFrom = form.findChild<QLineEdit*>("classb2");
    classFrom->setFocus();
    form.popupKey(Qt::Key_F5);
    // The runner refers to local variables of this test and the picker registry outlives them, so
    // it is taken out as soon as the key has been handled.
    ui::pickers().setRunner({});
    EXPECT_EQ(asked, "classb2");
    EXPECT_EQ(classFrom->text().trimmed(), "ARTERIAL");
    EXPECT_FALSE(ui::FieldController::of(classFrom)->rightClickF10);

    // Typed letters become capitals; the road-section entry takes ten characters.
    auto* sectionFrom = form.findChild<QLineEdit*>("loccodb2");
    sectionFrom->setFocus();
    // Twelve characters are typed and the first ten stay: ab-1234567, stored in capitals.
    QTest::keyClicks(sectionFrom, "ab-123456789");
    // commit moves the text of the box into its variable without the focus having to leave the
    // field.
    ui::FieldController::of(sectionFrom)->commit();
    EXPECT_EQ(formVars.text("loccodb2"), "AB-1234567");
    auto* typeFrom = form.findChild<QLineEdit*>("typeb2");
    typeFrom->setFocus();
    QTest::keyClicks(typeFrom, "a");
    ui::FieldController::of(typeFrom)->commit();
    // Two characters are the width of a surface type bound, which is why AS can stand for ASPHALT
    // in the range test.
    EXPECT_EQ(typeFrom->maxLength(), 2);
    form.reject();
}

}  // namespace

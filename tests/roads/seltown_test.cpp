// The township listing: the I.D. range, the two orders and layouts, and its outputs.
#include "roads/seltown.h"

#include <QLineEdit>
#include <QPushButton>

#include "report/output.h"
#include "roads/dispatchers.h"
#include "roads_fixture.h"
#include "support/recording_host.h"

using namespace tb;

namespace {

// The names run against the I.D.s: DEF is ALDER and ABC is DOVER, so the two sort orders cannot
// give the same list. The row with a blank I.D. is last by name and first by I.D.
class TownListing : public tbtest::RoadsTest {
  protected:
    void SetUp() override {
        RoadsTest::SetUp();
        addRows("town", {{{"unit", txt("DEF")}, {"tname", txt("ALDER TOWNSHIP")}},
                         {{"unit", txt("   ")}, {"tname", txt("UNNAMED")}},
                         {{"unit", txt("ABC")}, {"tname", txt("DOVER TOWNSHIP")}}});
    }
    // Lists the I.D.s of the form's current selection in row order. Brackets keep a blank I.D.
    // visible as [], and "none" tells a form without a cursor from a selection without rows, which
    // gives an empty string.
    std::string units(ui::ReportSelectionForm& form) {
        std::string s;
        data::Cursor* m = form.mycursor();
        if (!m) return "none";
        for (bool ok = m->goTop(); ok; ok = m->skip(1))
            s += "[" + data::trimRight(m->text("unit")) + "]";
        return s;
    }
};

TEST_F(TownListing, RangeOrderAndLayout) {
    struct Case {
        const char* from;
        const char* to;
        const char* order;
        const char* type;
        const char* units;
        const char* layout;
    };
    // A From bound of A or higher drops the blank I.D., which sorts below letters. With a to c,
    // raised to A to C, ABC lies inside and DEF above the end; with B to ZZZ just DEF is left.
    const Case cases[] = {
        {"", "ZZZ", "Township Name", "One Line Format", "[DEF][ABC][]", "Townc"},  // defaults
        {"A", "ZZZ", "Township Name", "Detail", "[DEF][ABC]", "Town"},
        {"", "ZZZ", "Township I.D.", "Detail", "[][ABC][DEF]", "Town"},
        // A bound not typed (a picked I.D. stored in lower case) is compared in capitals.
        {"abc", "abc", "Township I.D.", "Detail", "[ABC]", "Town"},
        {"a", "c", "Township I.D.", "Detail", "[ABC]", "Town"},
        {"B", "ZZZ", "Township I.D.", "One Line Format", "[DEF]", "Townc"},
    };
    tbtest::RecordingHost host;
    ui::ReportSelectionForm form(roads::seltownScreen(), ctx, nullptr);
    data::Variables& formVars = *form.context().vars;
    form.host = &host;
    form.layoutFolder = TB_SOURCE_DIR "/reports";
    ASSERT_TRUE(form.ok());
    EXPECT_TRUE(form.pdffilename->text().endsWith("TOWNSHIP.pdf"));
    EXPECT_EQ(formVars.text("rpt_srt3"), "Township Name");
    EXPECT_EQ(formVars.text("rpt_type3"), "One Line Format");
    form.show();
    int previews = 0;
    // One form serves all the cases, so each click must build the selection and choose the layout
    // anew from the current variables.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.units);
        formVars.setText("unitb3", k.from);
        formVars.setText("unite3", k.to);
        formVars.setText("rpt_srt3", k.order);
        formVars.setText("rpt_type3", k.type);
        form.button("cmdscreen")->click();
        // The counter goes up by one for each case, so a click that gives no preview, or two,
        // fails at once.
        EXPECT_EQ(int(host.previews.size()), ++previews);
        EXPECT_EQ(units(form), k.units);
        EXPECT_EQ(form.out.ReportFileName, k.layout);
    }
    // An empty range still runs the layout; the sheet closes the form.
    formVars.setText("unitb3", "X");
    form.button("XLSCOM")->click();
    // From X to the ZZZ left by the last case there is no township. The result is an empty string
    // rather than "none": the cursor exists and has no rows.
    EXPECT_EQ(units(form), "");
    EXPECT_EQ(form.frx2xls1().rdata, "Mycursor");
    // The last case also left One Line Format chosen, hence TOWNC.
    EXPECT_EQ(form.frx2xls1().frxname, "TOWNC.FRX");
    EXPECT_FALSE(form.isVisible());
}

TEST_F(TownListing, BothLayoutsRunToAPdf) {
    tbtest::RecordingHost host;
    ui::ReportSelectionForm form(roads::seltownScreen(), ctx, nullptr);
    data::Variables& formVars = *form.context().vars;
    form.host = &host;
    form.layoutFolder = TB_SOURCE_DIR "/reports";
    form.show();
    for (const char* type : {"Detail", "One Line Format"}) {
        SCOPED_TRACE(type);
        const auto pdf = root / (std::string(type) + ".pdf");
        formVars.setText("rpt_type3", type);
        form.pdffilename->setText(QString::fromStdString(pdf.string()));
        form.button("Command3")->click();
        // The notice must be the only message of the pass, so the list is cleared before the next
        // type.
        EXPECT_EQ(prompter.texts(),
                  QStringList({ui::kFileCreated + '\n' + QString::fromStdString(pdf.string())}));
        prompter.clear();
        EXPECT_TRUE(std::filesystem::exists(pdf));
        EXPECT_TRUE(form.isVisible());
    }
    // Create File hands the finished file to the host to be opened, once for each of the two
    // layouts.
    EXPECT_EQ(host.opened.size(), 2u);
}

TEST_F(TownListing, F5InTheRangeOpensTheTownshipPicker) {
    ui::ReportSelectionForm form(roads::seltownScreen(), ctx, nullptr);
    ASSERT_TRUE(tbtest::activate(&form));
    // find gives the position of an entry, from 0 up, so this shows that both ends of the range
    // have a picker.
    EXPECT_GE(roads::poptown().find("unitb3"), 0);
    EXPECT_GE(roads::poptown().find("unite3"), 0);
    form.findChild<QWidget*>("rpt_type3")->setFocus();
    form.popupKey(Qt::Key_F5);
    EXPECT_TRUE(prompter.showed(ui::kPlaceCursor));
    form.reject();
}

}  // namespace

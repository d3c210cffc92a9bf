// The picture browse over the matching form's `signpic`: the filter from the ranges and
// Active?, the photo date and time order, the dfilter row, F5 through the sign side's
// registered dispatcher.
#include "pictures/brssignp.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "frame/dfilter.h"
#include "program_fixture.h"
#include "support/pickers.h"
#include "support/tables.h"
#include "ui/bound_widgets.h"
#include "support/values.h"

using namespace tb;

namespace {

using tbtest::day;

// Each test starts from four picture records, one added road and an open signpic cursor. The
// screen works on that same cursor, so a test can read the order and filter the screen left on it
// after the form is gone.
class Brssignp : public tbtest::InstallFixture {
  protected:
    Brssignp() : InstallFixture("tb_brssignp_", {"cfi"}) {}
    void SetUp() override {
        InstallFixture::SetUp();
        make({"signpic", "rdmast"});
        // Stored order is not the photo order.
        addRows("signpic",
                {
                    {{"gpstime", "10:00:00"}, {"date", "20240302"}, {"road_name", "MAIN ST"},
                     {"log_point", "1.5"}, {"mantdate", "20140305"}, {"activity", "Y"}},
                    {{"gpstime", "09:00:00"}, {"date", "20240302"}, {"road_name", "MAIN"},
                     {"log_point", "2.25"}},
                    {{"gpstime", "08:00:00"}, {"date", "20240301"}, {"road_name", "ASH"},
                     {"log_point", "0.5"}, {"activity", "N"}},
                    {{"gpstime", "07:00:00"}, {"date", "20240301"}, {"road_name", "BIRCH"},
                     {"cost", "-1"}},
                });
        addRows("rdmast", {{{"roadname", "ELM ST"}, {"loccode", "E1"}}});
        pics = &session.open("signpic", dataFile("signpic.dbf"));
        pics->setOrder("signpic");
    }
    // Runs the screen with act; the window records the road names it shows.
    std::string browse(const std::function<void(ui::BrowseSelectionForm&)>& act) {
        std::string rows;
        ui::BrowseSelectionForm screen(pictures::brssignpSelection(), ctx, nullptr);
        // This hook stands in for the browse window, so the rows are read while the screen's
        // filter and order are in force. It captures the local rows by reference, which holds
        // because the screen is destroyed before browse returns.
        screen.openWindow = [&](const ui::BrowseView& v) {
            EXPECT_TRUE(v.editable && v.deletable && !v.append);
            EXPECT_EQ(v.columns.size(), 59u);
            // Reading starts at the record where the cursor stands, with no goTop. A caller that
            // reuses a cursor already read to its end must move it first, or the list comes back
            // short or empty.
            for (bool ok = !v.rows->eof(); ok; ok = v.rows->skip(1))
                rows += (rows.empty() ? "" : "|") + data::trimRight(v.rows->text("road_name"));
        };
        act(screen);
        return rows;
    }
    data::Cursor* pics = nullptr;
};

TEST_F(Brssignp, NewFilterFromTheRangesInPhotoOrder) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, data::Value>> set;
        const char* shown;
    };
    // The expected lists follow photo date and time: BIRCH, ASH, MAIN, MAIN ST. BIRCH costs -1, so
    // the cost condition drops it from each case. Only MAIN ST has a maintenance date, so a From
    // date leaves it alone.
    const Case cases[] = {
        {"defaults: every record with a cost of zero or more", {}, "ASH|MAIN|MAIN ST"},
        {"Active keeps a blank activity", {{"incactb", data::Value::text("Active")}}, "ASH|MAIN"},
        {"Inactive", {{"incactb", data::Value::text("Inactive")}}, "MAIN ST"},
        {"a To road name of MAIN leaves MAIN ST out",
         {{"s1roadnamee6", data::Value::text("main")}},
         "ASH|MAIN"},
        {"an empty maintenance date passes a To only", {{"s1datee6", day(2020, 1, 1)}},
         "ASH|MAIN|MAIN ST"},
        {"and fails a From", {{"s1dateb6", day(2000, 1, 1)}}, "MAIN ST"},
        {"log points 1.5 to 2.25 inclusive",
         {{"s1logpointb6", data::Value::number({15, 1})},
          {"s1logpointe6", data::Value::number({225, 2})}},
         "MAIN|MAIN ST"},
        {"another order", {{"brs_srts1", data::Value::text("Road Name/Log Point")}},
         "ASH|MAIN|MAIN ST"},
    };
    // All cases share vars, yet each one expects only its own choice to count. The ranges must
    // therefore go back to their defaults with each new screen, and a case sets its values after
    // the screen is built and before newFilter reads them.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(browse([&](ui::BrowseSelectionForm& s) {
                      for (const auto& [n, v] : k.set) vars.set(n, v);
                      s.newFilter();
                  }),
                  k.shown);
    }
    // The last case shows the same three roads as the photo order would, so the row list cannot
    // tell the two orders apart. The name of the order on the cursor can.
    EXPECT_EQ(pics->order(), "log");
    // A run without any choice must drop the order and ranges left by the case before it.
    browse([](ui::BrowseSelectionForm& s) { s.newFilter(); });
    EXPECT_EQ(pics->order(), "gps1");
    EXPECT_EQ(pics->filter().text, "COST>=0");
}

TEST_F(Brssignp, ExitRecordsTheFilterStillInForce) {
    frame::createShippedTable(frame::dfilterTable(), root);
    browse([&](ui::BrowseSelectionForm& s) {
        // The lower-case m is raised when the filter is built, so the stored text compares with
        // "M". ASH falls out and both MAIN roads stay.
        vars.setText("s1roadnameb6", "m");
        s.newFilter();
    });
    // This second screen sets no range of its own, so the row written on Exit has to come from the
    // filter the first screen left behind.
    browse([](ui::BrowseSelectionForm& s) {
        s.show();
        s.button(QStringLiteral("cmdexit"))->click();
    });
    auto d = xbase::Table::open(*data::findNoCase(root, "dfilter.dbf"), xbase::OpenMode::ReadOnly);
    ASSERT_EQ(d->recordCount(), 1u);
    const xbase::Record rec = d->read(1);
    auto text = [&](const char* f) { return data::trimRight(d->get(rec, d->fieldIndex(f)).asText()); };
    EXPECT_EQ(text("table1"), "Signpic");
    EXPECT_EQ(text("filter1"), "COST>=0 AND UPPER(ROAD_NAME)>=\"M\"");
    EXPECT_EQ(text("order1"), "gps1");
    // The first browse read the cursor to its end, and the reading loop starts wherever the cursor
    // stands.
    pics->goTop();  // Previous keeps the record position too
    EXPECT_EQ(browse([](ui::BrowseSelectionForm& s) { s.previousFilter(); }), "MAIN|MAIN ST");
}

TEST_F(Brssignp, F5RunsTheRegisteredDispatcher) {
    ui::BrowseSelectionForm screen(pictures::brssignpSelection(), ctx, nullptr);
    screen.show();
    QApplication::setActiveWindow(&screen);
    // Focus inside a window counts only once the window is active, and F5 acts on the box that has
    // the focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    screen.findChild<QWidget*>("s1logpointb6")->setFocus();
    // The answer is queued before the key, because the message comes up during popupKey.
    prompter.then(0);
    screen.popupKey(Qt::Key_F5);
    EXPECT_EQ(prompter.texts(), QStringList{ui::kNoPopup});
    // The road name box: the road picker writes the chosen road into the box.
    auto* road = screen.findChild<ui::TextBox*>("s1roadnameb6");
    road->setFocus();
    // The picker's handler also has to be in place before F5: the next check reads the chosen road
    // as soon as popupKey returns.
    tbtest::whenPicker([](ui::Picker& p) {
        p.list()->setCurrentIndex(p.list()->model()->index(0, 0));
        QTest::keyClick(p.list(), Qt::Key_Return);
    });
    screen.popupKey(Qt::Key_F5);
    EXPECT_EQ(data::trimRight(vars.text("s1roadnameb6")), "ELM ST");
    screen.reject();
}

}  // namespace

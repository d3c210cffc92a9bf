// The sign browse over the sign form's table: the filter from the ranges, Active? and the
// base condition, the fallback order, the dfilter row, Previous and Clear, the window's
// columns, and what the form does when the screen has closed.
#include "signs/brssign.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "frame/dfilter.h"
#include "frame/menu_targets.h"
#include "support/tables.h"
#include "ui/flform.h"
#include "ui/grid.h"
#include "ui/txtbtns.h"
#include "support/values.h"

using namespace tb;

namespace {

using tbtest::day;

class Brssign : public tbtest::InstallFixture {
  protected:
    Brssign() : InstallFixture("tb_brssign_", {"cfi"}) {}
    void SetUp() override {
        InstallFixture::SetUp();
        make({"sign"});
        // Stored order: road names are not sorted.
        addRows(
            "sign",
            {
                {{"sign_id", "1"},
                 {"road_name", "ASH"},
                 {"log_point", "1.5"},
                 {"cost", "10"},
                 {"activity", "N"},
                 {"mantdate", "20140305"},
                 {"sign_no", "12"}},
                {{"sign_id", "2"}, {"road_name", "BIRCH"}, {"log_point", "2.25"}, {"cost", "0"}},
                {{"sign_id", ""},
                 {"road_name", "ASH"},
                 {"log_point", "1"},
                 {"cost", "5"},
                 {"activity", "Y"}},  // a history copy
                {{"sign_id", "4"}, {"road_name", "CEDAR"}, {"cost", "-1"}},
                {{"sign_id", "5"},
                 {"road_name", "O'NEIL ROAD"},
                 {"log_point", "0.5"},
                 {"cost", "1"},
                 {"mantdate", "21000601"}},
            });
        sign = &session.open("sign", dataFile("sign.dbf"));
        sign->setBuffering(data::Buffering::Table);
        sign->setOrder("sign_id");
    }
    // Runs the screen: set fills its values, act presses a button; the window records the
    // road names it would show, from the row it opens on.
    std::string browse(const std::function<void(ui::BrowseSelectionForm&)>& act) {
        std::string rows;
        ui::BrowseSelectionForm screen(signs::brssignSelection(), ctx, nullptr);
        screen.openWindow = [&](const ui::BrowseView& v) {
            EXPECT_TRUE(v.editable);
            EXPECT_EQ(v.layout, "sign");
            for (bool ok = !v.rows->eof(); ok; ok = v.rows->skip(1))
                rows += (rows.empty() ? "" : "|") + data::trimRight(v.rows->text("road_name"));
        };
        act(screen);
        return rows;
    }
    void withDfilter() { frame::createShippedTable(frame::dfilterTable(), root); }
    std::vector<std::string> dfilterRows() {
        std::vector<std::string> out;
        auto t =
            xbase::Table::open(*data::findNoCase(root, "dfilter.dbf"), xbase::OpenMode::ReadOnly);
        for (uint32_t r = 1; r <= t->recordCount(); ++r) {
            xbase::Record rec = t->read(r);
            std::string row;
            for (const char* f : {"table1", "filter1", "order1"})
                row += data::trimRight(t->get(rec, t->fieldIndex(f)).asText()) + "|";
            out.push_back(row);
        }
        return out;
    }
    data::Cursor* sign = nullptr;
};

TEST_F(Brssign, NewFilterFromTheRangesAndActive) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, data::Value>> set;
        const char* shown;  // in road-name and log-point order
    };
    const Case cases[] = {
        {"defaults: active signs with a cost of zero or more", {}, "ASH|BIRCH|O'NEIL ROAD"},
        {"Inactive: the history copies", {{"incactb", data::Value::text("Inactive")}}, "ASH"},
        {"All", {{"incactb", data::Value::text("All")}}, "ASH|ASH|BIRCH|O'NEIL ROAD"},
        {"a From date hides signs without one", {{"s1dateb6", day(2014, 1, 1)}}, "ASH|O'NEIL ROAD"},
        {"12/31/2099 adds no To", {{"s1datee6", day(2099, 12, 31)}}, "ASH|BIRCH|O'NEIL ROAD"},
        {"an earlier To keeps signs without a date",
         {{"s1datee6", day(2099, 12, 30)}},
         "ASH|BIRCH"},
        {"log points 1.5 to 2.25 inclusive",
         {{"s1logpointb6", data::Value::number({15, 1})},
          {"s1logpointe6", data::Value::number({225, 2})}},
         "ASH|BIRCH"},
        {"an apostrophe is a character",
         {{"s1roadnameb6", data::Value::text("O'NEIL ROAD")},
          {"s1roadnamee6", data::Value::text("O'NEIL ROAD")}},
         "O'NEIL ROAD"},
        {"expression text is a value",
         {{"s1roadnameb6", data::Value::text("\" OR .T. OR \"")},
          {"s1roadnamee6", data::Value::text("\" OR .T. OR \"")}},
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(browse([&](ui::BrowseSelectionForm& s) {
                      for (const auto& [n, v] : k.set) vars.set(n, v);
                      s.newFilter();
                  }),
                  k.shown);
        EXPECT_EQ(sign->order(), "log");
    }
    // Any other order orders by township; the description names the base and Active.
    browse([&](ui::BrowseSelectionForm& s) {
        vars.setText("brs_srts1", "no such order");
        s.newFilter();
    });
    EXPECT_EQ(sign->order(), "sunit2");
    EXPECT_EQ(sign->filter().text, "COST>=0 AND UPPER(ACTIVITY)<>\"Y\"");
}

TEST_F(Brssign, TheDfilterRowIsAppendedUpdatedAndWrittenOnExit) {
    browse([](ui::BrowseSelectionForm& s) { s.newFilter(); });
    EXPECT_FALSE(data::findNoCase(root, "dfilter.dbf"));  // none is created
    withDfilter();
    browse([&](ui::BrowseSelectionForm& s) {
        vars.setText("s1roadnameb6", "b");
        s.newFilter();
    });
    EXPECT_EQ(dfilterRows(),
              (std::vector<std::string>{
                  "Sign|COST>=0 AND UPPER(ROAD_NAME)>=\"B\" AND UPPER(ACTIVITY)<>\"Y\"|log|"}));
    // Exit right after opening writes what the table carries then.
    sign->setFilter({[](const data::Cursor&) { return true; }, "EVERYTHING"});
    sign->setOrder("sign_no");
    browse([](ui::BrowseSelectionForm& s) {
        s.show();
        s.button(QStringLiteral("cmdexit"))->click();
    });
    EXPECT_EQ(dfilterRows(), (std::vector<std::string>{"Sign|EVERYTHING|sign_no|"}));
    EXPECT_EQ(sign->filter().text, "EVERYTHING");
}

TEST_F(Brssign, PreviousKeepsFilterAndOrderAndClearRemovesTheFilter) {
    sign->setOrder("sign_id");
    sign->setFilter({[](const data::Cursor& c) {
                         return c.number("cost") > data::Decimal{0, 0};
                     },
                     "COST>0"});
    sign->go(5);  // O'NEIL ROAD, as the form shows it
    // The window opens on the form's row: O'NEIL ROAD is the last in sign_id order.
    EXPECT_EQ(browse([](ui::BrowseSelectionForm& s) { s.previousFilter(); }), "O'NEIL ROAD");
    EXPECT_EQ(sign->filter().text, "COST>0");
    EXPECT_EQ(browse([](ui::BrowseSelectionForm& s) { s.clearFilter(); }),
              "ASH|ASH|BIRCH|CEDAR|O'NEIL ROAD");  // from the top, in ID order: blank first
    EXPECT_FALSE(sign->filter());
    EXPECT_EQ(sign->order(), "sign_id");
}

TEST_F(Brssign, TheWindowsColumnsAndTheActivityRule) {
    const std::vector<ui::GridColumn> cols = signs::signBrowseColumns();
    ASSERT_EQ(cols.size(), 59u);
    EXPECT_EQ(cols[3].header, "Picture Location Displayed");
    EXPECT_EQ(cols[3].firstChars, 50);
    EXPECT_EQ(cols[29].controlSource, "date");  // the date a second time
    sign->goTop();
    std::unique_ptr<ui::Grid> grid(
        ui::browseGrid(nullptr, {sign, {}, cols, true, true, "sign", {}}));
    ui::CursorModel& m = *grid->cursorModel();
    auto column = [&](const char* f) {
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].controlSource == f) return int(i);
        return -1;
    };
    EXPECT_FALSE(m.flags(m.index(0, column("sign_id"))) & Qt::ItemIsEditable);
    EXPECT_FALSE(m.flags(m.index(0, 3)) & Qt::ItemIsEditable);
    const QModelIndex activity = m.index(0, column("activity"));
    prompter.then(0);
    EXPECT_FALSE(m.setData(activity, QStringLiteral("X"), Qt::EditRole));
    EXPECT_TRUE(prompter.showed(signs::kMustBeYorN));
    EXPECT_TRUE(m.setData(activity, QStringLiteral("Y"), Qt::EditRole));
    EXPECT_EQ(sign->text("activity"), "Y");
}

TEST_F(Brssign, SignNumbersRightAlignUnderRightb) {
    EXPECT_EQ(signs::rightAlignSignNo("12"), std::string(18, ' ') + "12");
    EXPECT_EQ(signs::rightAlignSignNo(""), "");
    EXPECT_EQ(signs::rightAlignSignNo(std::string(20, 'Z')), std::string(20, 'Z'));
}

// The sign form's Browse with this screen: Esc, a chosen sign, nothing matched.
class SignFormBrowse : public Brssign {
  protected:
    void SetUp() override {
        Brssign::SetUp();
        session.closeAll();
        form = std::make_unique<ui::FlForm>(ctx);
        form->tables = {
            {QStringLiteral("sign"), QStringLiteral("sign.dbf"), QStringLiteral("sign_id")}};
        ASSERT_TRUE(form->openTables());
        form->emptyBrowse = ui::EmptyBrowse::ReturnToRecord;
        ASSERT_TRUE(frame::findMenuTarget("brssign"));
    }
    void TearDown() override {
        form.reset();
        Brssign::TearDown();
    }
    // The Browse button, with the screen's buttons pressed by act and the window by leave.
    void browseWith(std::function<void(ui::BrowseSelectionForm&)> act,
                    std::function<void(const ui::BrowseView&)> leave) {
        form->browseScreen = [&] {
            signs::brssign(form->context(), form.get(), [&](ui::BrowseSelectionForm& s) {
                s.openWindow = leave;
                QTimer::singleShot(0, &s, [&s, act] { act(s); });
            });
        };
        form->txtbtns1->cmdBrowse->click();
    }
    data::Cursor& cur() { return own().cursor("sign"); }
    std::unique_ptr<ui::FlForm> form;
    // The open form's own session, else the fixture's.
    tb::data::Session& own() { return form ? *form->context().session : session; }
};

TEST_F(SignFormBrowse, LeavingTheBrowse) {
    cur().go(2);
    // Escape in the window: back to the remembered sign, the filter stays.
    browseWith(
        [this](ui::BrowseSelectionForm& s) {
            vars.setText("s1roadnameb6", "O'NEIL ROAD");
            s.newFilter();
        },
        [this](const ui::BrowseView&) { QTest::keyClick(form->Label1, Qt::Key_Escape); });
    EXPECT_EQ(cur().recno(), 2);
    EXPECT_TRUE(cur().filter());
    // On a sign: the form stands on it.
    browseWith([](ui::BrowseSelectionForm& s) { s.newFilter(); },
               [](const ui::BrowseView& v) { v.rows->go(5); });
    EXPECT_EQ(cur().recno(), 5);
    EXPECT_FALSE(form->txtbtns1->AddMode());
    // Nothing matched: back to the sign it left, without the filter, and no Add began.
    const uint32_t count = cur().recordCount();
    browseWith(
        [this](ui::BrowseSelectionForm& s) {
            vars.setText("s1unitb6", "QQQ");
            s.newFilter();
        },
        [](const ui::BrowseView& v) { EXPECT_TRUE(v.rows->eof()); });
    EXPECT_EQ(cur().recno(), 5);
    EXPECT_FALSE(cur().filter());
    EXPECT_FALSE(form->txtbtns1->AddMode());
    EXPECT_EQ(cur().recordCount(), count);
}

}  // namespace

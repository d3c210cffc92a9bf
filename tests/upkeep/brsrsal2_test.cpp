// The replacements browse: only replacement lines, a bound typed with an apostrophe taken
// as text, a From date with the far To date, a sign ID bound right-justified, Clear
// Filter back to every replacement line, and the two employee columns.
#include "upkeep/brsrsal2.h"

#include <QPushButton>

#include "support/tables.h"
#include "ui/bound_widgets.h"
#include "ui/field_controller.h"

using namespace tb;

namespace {

using data::Value;
// Lists the replacement lines the browse would show, as item and year, for different bounds and
// orders. The fixture stores five lines and filters rsal down to the four flagged Y; browse() then
// builds and arrange the screen, catches its window and walks the rows in the order the screen has
// set. right20 pads a sign ID to the 20 characters of its field and takes no longer text, as the
// blank count would wrap below zero.
std::string right20(const std::string& s) { return std::string(20 - s.size(), ' ') + s; }

class Brsrsal2 : public tbtest::InstallFixture {
  protected:
    Brsrsal2() : InstallFixture("tb_brsrsal2_", {"cfi"}) {}
    void SetUp() override {
        InstallFixture::SetUp();
        make({"rsal"});
        // Sign IDs are stored right-justified, which makes text order follow the numbers: 7, 9,
        // 45, 100.
        auto line = [](const char* item, int y, const char* sign, const char* flag) {
            return tbtest::Row{{"tagnum", Value::text(item)},
                               {"rcvdate", Value::date(data::Date::fromYmd(y, 6, 1))},
                               {"signnum", Value::text(right20(sign))},
                               {"empid", Value::text("JDS")},
                               {"empid2", Value::text("MKR")},
                               {"newsign", Value::text(flag)}};
        };
        // The usage line has a blank flag and lies within the default ranges, so only the flag can
        // keep it out. The later O'BRIEN is stored first, so listing 2019 before 2098 shows that
        // the date orders equal items.
        addRows("rsal", {line("R1-1", 2024, "45", "Y"), line("O'BRIEN", 2098, "7", "Y"),
                         line("W1-1", 2020, "100", "Y"), line("A-USAGE", 2030, "50", " "),
                         line("O'BRIEN", 2019, "9", "Y")});
        rsal = &session.open("rsal", dataFile("rsal.dbf"));
        rsal->setFilter({[](const data::Cursor& c) { return data::trim(c.text("newsign")) == "Y"; },
                         "NEWSIGN=\"Y\""});
    }
    // The items the window lists, "|"-joined; act presses a button.
    std::string browse(const std::function<void(ui::BrowseSelectionForm&)>& act) {
        std::string rows;
        ui::BrowseSelectionForm screen(upkeep::brsrsal2Selection(), ctx, nullptr);
        upkeep::arrangeBrsrsal2(screen);
        screen.openWindow = [&](const ui::BrowseView& v) {
            // Kept in the fixture so a test can look at the columns after the window's view is
            // gone.
            columns = v.columns;
            for (bool ok = v.rows->goTop(); ok; ok = v.rows->skip(1))
                rows += (rows.empty() ? "" : "|") + data::trimRight(v.rows->text("tagnum")) + "@" +
                        v.rows->date("rcvdate").dtos().substr(0, 4);
        };
        act(screen);
        return rows;
    }
    static std::function<void(ui::BrowseSelectionForm&)> with(const char* var, const char* value) {
        return [var, value](ui::BrowseSelectionForm& s) {
            s.context().vars->setText(var, value);
            s.newFilter();
        };
    }
    data::Cursor* rsal = nullptr;
    std::vector<ui::GridColumn> columns;
};

TEST_F(Brsrsal2, RangesAndOrdersOverTheReplacementLines) {
    // As a From item O'BRIEN cuts nothing, since R1-1 and W1-1 sort after it; as a To item it
    // leaves only its own two lines.
    struct Case {
        const char* what;
        std::function<void(ui::BrowseSelectionForm&)> act;
        std::string rows;
    } cases[] = {
        {"defaults", [](ui::BrowseSelectionForm& s) { s.newFilter(); },
         "O'BRIEN@2019|O'BRIEN@2098|R1-1@2024|W1-1@2020"},
        {"apostrophe", with("btagnum2", "O'BRIEN"),
         "O'BRIEN@2019|O'BRIEN@2098|R1-1@2024|W1-1@2020"},
        {"apostrophe to", with("etagnum2", "O'BRIEN"), "O'BRIEN@2019|O'BRIEN@2098"},
        {"from date",
         [](ui::BrowseSelectionForm& s) {
             // Only the From date is given: 2019 and 2020 fall out, and 2098 stays because the
             // untouched To date lies beyond it.
             s.context().vars->setDate("bdate2", data::Date::fromYmd(2024, 1, 1));
             s.newFilter();
         },
         "O'BRIEN@2098|R1-1@2024"},
        {"date order", with("rsalsrt2", "Date"), "O'BRIEN@2019|W1-1@2020|R1-1@2024|O'BRIEN@2098"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(browse(c.act), c.rows);
    }
}

TEST_F(Brsrsal2, ASignIdBoundIsRightJustifiedWhenLeft) {
    EXPECT_EQ(browse([](ui::BrowseSelectionForm& s) {
                  s.context().vars->setText("bsignnum2", "45");
                  auto* box = s.findChild<ui::TextBox*>(QStringLiteral("bsignnum2"));
                  ASSERT_TRUE(box);
                  // Leaving the box is what justifies the value. Left as typed, 45 would start
                  // with a digit where the stored IDs start with blanks and so sort after them;
                  // padded, it lets 45 and 100 through and stops 7 and 9.
                  box->ctl->lostFocus();
                  EXPECT_EQ(s.context().vars->text("bsignnum2"), right20("45"));
                  s.newFilter();
              }),
              "R1-1@2024|W1-1@2020");
}

TEST_F(Brsrsal2, ClearFilterShowsEveryReplacementLineAgainInTheLastOrder) {
    // Narrows the list to two lines first, so that the four after the click show the bound is
    // gone.
    browse(with("etagnum2", "O'BRIEN"));
    EXPECT_EQ(browse([](ui::BrowseSelectionForm& s) {
                  s.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
              }),
              "O'BRIEN@2019|O'BRIEN@2098|R1-1@2024|W1-1@2020");
    EXPECT_EQ(rsal->order(), "rmnum4");
    // The two employee columns.
    std::vector<std::string> emp;
    // Both columns carry the same header, so only their sources tell them apart; the order of the
    // two is checked as well.
    for (const ui::GridColumn& g : columns)
        if (g.header == QStringLiteral("Employee ID")) emp.push_back(ui::fromQ(g.controlSource));
    EXPECT_EQ(emp, (std::vector<std::string>{"rsal.empid", "rsal.empid2"}));
}

}  // namespace

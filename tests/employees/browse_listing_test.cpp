// The employee browse's filter and orders, its dfilter record and grid, and the employee
// and crew listings written as PDF files and read back.
#include <QLineEdit>
#include <cstdio>
#include <regex>

#include "employees/brsdwsem.h"
#include "employees/listings.h"
#include "employees_fixture.h"
#include "frame/dfilter.h"
#include "support/command_output.h"
#include "support/recording_host.h"

using namespace tb;
using namespace tb::employees;
using tbtest::EmployeesTest;
using tbtest::num;
using tbtest::txt;

namespace {

using tbtest::pdfText;

// The words in the order they stand in the text.
std::vector<std::string> inOrder(const std::string& text, const std::vector<std::string>& words) {
    // Each hit is kept with its offset and sorted by it. A word found twice appears twice and a
    // word not found is left out, so comparing the result with a list checks presence, count and
    // order together.
    std::vector<std::pair<size_t, std::string>> at;
    for (const std::string& w : words)
        for (size_t p = text.find(w); p != std::string::npos; p = text.find(w, p + 1))
            at.emplace_back(p, w);
    std::sort(at.begin(), at.end());
    std::vector<std::string> v;
    for (auto& [p, w] : at) v.push_back(w);
    return v;
}

class Browse : public EmployeesTest {
  protected:
    void SetUp() override {
        EmployeesTest::SetUp();
        // The four rows sit on the edges of the filters: names that begin alike, the number 0, a
        // number used twice, a blank inactive flag and a negative rate.
        addRows("dwsfmast",
                {emp("ABC", "AB, C", 0, 10, "N", "EAST"), emp("AB1", "AB", 7, 10, "", "EAST"),
                 emp("AB2", "ABC", 7, 12, "N", "WEST"), emp("NEG", "NEGATIVE,N", 50, -1, "N", "")});
        {
            // The fixture's own five records come first, so the added rows are 6 to 9 and AB2 is
            // 8. The block ends the exclusive open before a test opens the file as a cursor.
            auto t = frame::openIndexed(dataFile("dwsfmast.dbf"), xbase::OpenMode::Exclusive);
            xbase::Record r = t->read(8);  // AB2: number 7 like AB1, an earlier pay type
            t->set(r, t->fieldIndex("paytype"), txt("AAA"));
            t->write(8, r);
        }
    }
    data::Cursor& employees() {
        data::Cursor& c = open("dwsfmast");
        return c;
    }
    // Walks the cursor in its current order and filter. A record with a blank identifier adds just
    // a space, which explains the double space after ABE and the leading space in the lists by
    // identifier.
    static std::string visible(data::Cursor& c, const char* field = "initial01") {
        std::string s;
        for (bool ok = c.goTop(); ok; ok = c.skip(1)) s += t(c, field) + " ";
        return data::trimRight(s);
    }
    // Runs "Browse/New Filter" with the screen's defaults changed by set.
    std::string newFilter(const std::function<void()>& set, const char* field = "initial01") {
        // The first call opens the cursor and later ones reuse it, so a new filter has to replace
        // the one before.
        data::Cursor& c = session.isOpen("dwsfmast") ? session.cursor("dwsfmast") : employees();
        // The order counts: the constructor sets up the variables with their defaults, set changes
        // some of them, and newFilter() reads them. They go away with the screen, so each call
        // starts from the defaults again.
        Brsdwsem screen(ctx);
        screen.openGrid = [](data::Cursor&) {};
        set();
        screen.newFilter();
        return visible(c, field);
    }
};

TEST_F(Browse, FilterCases) {
    struct Case {
        const char* what;
        std::function<void()> set;
        const char* want;  // identifiers by name
    } cases[] = {
        {"defaults: active, rate not negative, by name", [] {}, "AB1 ABC AB2 ABE  MKR JDS"},
        {"To name AB excludes AB, C and ABC", [this] { vars.setText("enamer6", "AB"); }, "AB1"},
        {"To name AB, C includes it", [this] { vars.setText("enamer6", "AB, C"); }, "AB1 ABC"},
        {"From name AB includes both", [this] { vars.setText("bnamer6", "ab"); },
         "AB1 ABC AB2 ABE  MKR JDS"},
        {"From number 1 excludes number 0",
         [this] {
             // Of the employees listed by default only ABC has number 0, so only ABC drops out.
             vars.setNumber("bempnor6", {1, 0});
         },
         "AB1 AB2 ABE  MKR JDS"},
        {"To number 7",
         [this] {
             vars.setNumber("eempnor6", {7, 0});
         },
         "AB1 ABC AB2"},
        {"Inactive", [this] { vars.setText("incactr6", "Inactive"); }, "OLD"},
        {"All", [this] { vars.setText("incactr6", "All"); }, "AB1 ABC AB2 OLD ABE  MKR JDS"},
        {"crews EAST to EAST",
         [this] {
             vars.setText("bcrew6", "east");
             vars.setText("ecrew6", "EAST");
         },
         "AB1 ABC"},
        {"identifiers AB1 to AB2",
         [this] {
             vars.setText("bempr6", "AB1");
             vars.setText("eempr6", "AB2");
         },
         "AB1 AB2"},  // ABC sorts after AB2
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(newFilter(c.set), data::trimRight(c.want));
    }
}

TEST_F(Browse, OrdersClearFilterAndTheDfilterRecord) {
    // Created first so that the screens have a table to note their filter in.
    frame::createShippedTable(frame::dfilterTable(), root);
    // By number, then pay type within one number.
    EXPECT_EQ(newFilter([this] { vars.setText("rptsrtr6", "Employee Number"); }),
              "ABC AB2 AB1  JDS MKR ABE");
    EXPECT_EQ(newFilter([this] { vars.setText("rptsrtr6", "Employee ID"); }),
              " AB1 AB2 ABC ABE JDS MKR");
    data::Cursor& c = session.cursor("dwsfmast");
    EXPECT_EQ(c.order(), "initial");
    {
        auto d =
            xbase::Table::open(*data::findNoCase(root, "dfilter.dbf"), xbase::OpenMode::ReadOnly);
        // Two filters have been applied by now, yet there is one record: the entry of the table is
        // overwritten, not added to.
        ASSERT_EQ(d->recordCount(), 1u);
        xbase::Record r = d->read(1);
        EXPECT_EQ(data::trimRight(d->get(r, 0).asText()), "Dwsfmast");
        EXPECT_NE(d->get(r, 1).asText().find("RATE01>=0"), std::string::npos);
        EXPECT_EQ(data::trimRight(d->get(r, 2).asText()), "initial");
    }
    // Clear: the negative rate shows, the order stays.
    {
        Brsdwsem screen(ctx);
        screen.openGrid = [](data::Cursor&) {};
        screen.clearFilter();
    }
    EXPECT_FALSE(c.filter());
    // OLD shows up as well, since the test for active employees went with the filter.
    EXPECT_EQ(visible(c), " AB1 AB2 ABC ABE JDS MKR NEG OLD");
    // Exit records the table as it is.
    {
        // Leaving through a fresh screen writes the state found: the filter is now empty, so field
        // 1 has to be blank below.
        Brsdwsem screen(ctx);
        screen.reject();
    }
    auto d = xbase::Table::open(*data::findNoCase(root, "dfilter.dbf"), xbase::OpenMode::ReadOnly);
    ASSERT_EQ(d->recordCount(), 1u);
    EXPECT_EQ(data::trimRight(d->get(d->read(1), 1).asText()), "");
    // The screen's variables are gone.
    EXPECT_FALSE(vars.exists("bempnor6"));
}

TEST_F(Browse, GridRefusesAnInactiveFlagOtherThanYOrN) {
    data::Cursor& c = employees();
    c.goTop();
    QWidget parent;
    ui::Grid* grid = dwsfmastGrid(&parent, c);
    ASSERT_EQ(grid->cursorModel()->columns().size(), 17u);
    const ui::GridColumn& col = grid->cursorModel()->columns()[14];
    // The columns are reached by position, so the header confirms that 14 is the inactive flag.
    EXPECT_EQ(col.header, QStringLiteral("Inactive?"));
    // X is put straight into the cursor, as an edit in the cell would leave it. valid() then
    // refuses it, shows the message and puts the stored N back.
    c.replace("inactive", txt("X"));
    EXPECT_FALSE(col.valid());
    EXPECT_TRUE(prompter.showed(kYesOrNo));
    EXPECT_EQ(t(c, "inactive"), "N");  // as read
    c.replace("inactive", txt("Y"));
    EXPECT_TRUE(col.valid());
    for (const ui::GridColumn& g : grid->cursorModel()->columns())
        EXPECT_NE(g.controlSource, QStringLiteral("ss01"));
}

class Listing : public EmployeesTest {
  protected:
    // set writes the form's values as typing would.
    std::string writePdf(const ListingDef& def,
                         const std::function<void(data::Variables&)>& set = {}) {
        ui::ReportSelectionForm form(listingScreen(def), ctx, nullptr);
        form.host = &host;
        form.layoutFolder = TB_SOURCE_DIR "/reports";
        EXPECT_TRUE(form.ok());
        // The variables belong to the form's context, so set can run only once the form exists,
        // and must run before the output button is clicked.
        if (set) set(*form.context().vars);
        std::filesystem::create_directories(root / "out");
        const std::filesystem::path pdf = root / "out" / "list.pdf";
        // Every call writes to the same path, so an older file is removed; otherwise the check for
        // existence could pass on the listing before.
        std::filesystem::remove(pdf);
        form.pdffilename->setText(QString::fromStdString(pdf.string()));
        form.clickOutput(QStringLiteral("PDF"));
        EXPECT_TRUE(std::filesystem::exists(pdf));
        return pdfText(pdf);
    }
    // A member, so that it outlives the forms that keep a pointer to it.
    tbtest::RecordingHost host;
};

TEST_F(Listing, EmployeesByChoiceAndCrewsInCrewOrderWithoutSsn) {
    {
        auto t = frame::openIndexed(dataFile("dwsfmast.dbf"), xbase::OpenMode::Exclusive);
        xbase::Record r = t->read(1);
        t->set(r, t->fieldIndex("ss01"), txt("987-65-4321"));
        t->write(1, r);
    }
    const std::vector<std::string> ids = {"ROSS", "SMITH", "ADAMS", "BAKER", "NOBODY"};
    struct Case {
        const char* order;
        const char* active;
        std::vector<std::string> want;
    } cases[] = {
        {"Employee ID", "Active", {"NOBODY", "BAKER", "SMITH", "ROSS"}},
        {"Employee Number", "Active", {"NOBODY", "SMITH", "ROSS", "BAKER"}},
        {"Employee ID", "Inactive", {"ADAMS"}},
        {"Employee Number", "All", {"ADAMS", "NOBODY", "SMITH", "ROSS", "BAKER"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.order) + " " + c.active);
        const std::string text = writePdf(selempDef(), [&](data::Variables& v) {
            v.setText(ui::fromQ(kEmpOrder), c.order);
            v.setText(ui::fromQ(kEmpActive), c.active);
        });
        EXPECT_EQ(inOrder(text, ids), c.want) << text;
        // Only the last four digits are searched for, so a number printed in part would be noticed
        // too.
        EXPECT_EQ(text.find("4321"), std::string::npos);
        EXPECT_NE(text.find("Employee Rates File Listing"), std::string::npos);
    }
    // WEST goes in first, so the file order differs from the crew order expected. The description
    // East yard is not counted as EAST, for the search minds case.
    addRows("rm3crew", {{{"crew", txt("WEST")}, {"foreman", txt("SMITH,JOHN D")}},
                        {{"crew", txt("EAST")}, {"desc", txt("East yard")}}});
    const std::string crews = writePdf(selcrewDef());
    EXPECT_EQ(inOrder(crews, {"WEST", "EAST"}), (std::vector<std::string>{"EAST", "WEST"}));
    EXPECT_NE(crews.find("SMITH,JOHN D"), std::string::npos);
    // The word boundary keeps a count such as 20 from matching.
    EXPECT_TRUE(std::regex_search(crews, std::regex("Crews Listed: +2\\b"))) << crews;

    ui::ReportSelectionForm form(listingScreen(selempDef()), ctx, nullptr);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Employee Rates File Report Selection"));
    EXPECT_TRUE(form.pdffilename->text().endsWith(QStringLiteral("pdffiles/DWSFMAST.pdf")));
    ui::ReportSelectionForm crew(listingScreen(selcrewDef()), ctx, nullptr);
    EXPECT_TRUE(crew.pdffilename->text().endsWith(QStringLiteral("pdffiles/CREW.pdf")));
}

}  // namespace

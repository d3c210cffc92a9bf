// The item pickers as the user meets them: which rows each location button lists, what a
// pick writes for each target (field or variable, and the companions each family copies),
// the cost table's lists, and "Add NEW Inventory Item" through the edit form.
#include "items/pickers.h"

#include <QLabel>

#include "items/item_edit.h"
#include "items_fixture.h"

using namespace tb::items;
using itemtest::buttonOf;
using itemtest::rowsOf;
using itemtest::whenShown;
using tb::data::Value;
using tb::ui::Picker;

namespace {

// Makes the row current, then sends Return to the list, which the picker takes as the choice. Rows
// count from 0 in the order shown at that moment, so a change of order or filter changes which
// item a test picks.
void pickRow(Picker& p, int row) {
    p.list()->setCurrentIndex(p.list()->model()->index(row, 0));
    QTest::keyClick(p.list(), Qt::Key_Return);
}

// "tagnum/loc" of every listed row (columns 0 and 1 of the item-number order).
QStringList keysOf(Picker& p) {
    // rowsOf loads the rest of the model and trims each cell, so an item with a blank location
    // reads "B2/". Both columns come from the same rows, which keeps t and l equally long for the
    // loop.
    QStringList t = rowsOf(p, 0), l = rowsOf(p, 1), out;
    for (qsizetype i = 0; i < t.size(); ++i) out << t[i] + u'/' + l[i];
    return out;
}

// Rows that differ in what the lists look at: one number at two locations, a blank location, an
// inactive item and a blank active flag. Tests pick them by position, so a new row can shift their
// picks.
class ItemPickers : public itemtest::ItemsTest {
  protected:
    void SetUp() override {
        ItemsTest::SetUp();
        // A1 at MAIN is filled in so that a copied companion can be told from a blank. The blank
        // flag of D4 still gets it listed; the "N" of C3 does not.
        items({
            item("A1", "MAIN", "Y",
                 {{"DESC", "STOP SIGN"}, {"ACOST", "38.5"}, {"SUPNUM", "42"}, {"UNITS", "EA"},
                  {"TYPE", "SIGN"}, {"STAG", "V-77"}, {"CATAGORY", "SGN"}, {"LOC2", "B4"},
                  {"PHONE", "555-201-4400"}, {"SUPNAME", "ACME"}, {"CODE", "101-220"},
                  {"QTYHAND", "12"}}),
            item("A1", "NORTH", "Y", {{"QTYHAND", "3"}}),
            item("B2", "", "Y"),
            item("C3", "MAIN", "N"),
            item("D4", "NORTH", ""),
        });
    }
};

TEST_F(ItemPickers, LocationButtonsOverTheDefaultLocation) {
    // With cfinvloc blank the picker opens on all locations, yet "Show MY Location" then means the
    // blank location itself and leaves just B2. With MAIN the list opens already narrowed, so
    // opening and mine agree.
    struct Case {
        const char* cfinvloc;
        QStringList opening, mine, all;
    } cases[] = {
        {"", {"A1/MAIN", "A1/NORTH", "B2/", "D4/NORTH"}, {"B2/"},
         {"A1/MAIN", "A1/NORTH", "B2/", "D4/NORTH"}},
        {"MAIN", {"A1/MAIN"}, {"A1/MAIN"}, {"A1/MAIN", "A1/NORTH", "B2/", "D4/NORTH"}},
    };
    for (const char* picker : {"getraw", "getmatgp"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(picker) + " cfinvloc=" + c.cfinvloc);
            vars.setText("cfinvloc", c.cfinvloc);
            QStringList opening, mine, all;
            // Queued before openPicker because that call returns only when the dialog has closed.
            // The callback runs inside the dialog's event loop, fills the locals by reference, and
            // must end with a key that closes the picker or the test would hang.
            whenShown<Picker>([&](Picker& p) {
                // getmatgp first runs by item number alone; "Material" adds the location.
                if (std::string_view(picker) == "getmatgp") buttonOf(p, "Material")->click();
                opening = keysOf(p);
                buttonOf(p, "Show MY Location")->click();
                mine = keysOf(p);
                buttonOf(p, "Show ALL Locations")->click();
                all = keysOf(p);
                buttonOf(p, "Material")->click();  // its own order: the filter stays
                EXPECT_EQ(keysOf(p), all);
                QTest::keyClick(p.list(), Qt::Key_Escape);
            });
            EXPECT_FALSE(tb::ui::openPicker(picker, "btagnum", ctx));
            EXPECT_EQ(opening, c.opening);
            EXPECT_EQ(mine, c.mine);
            EXPECT_EQ(all, c.all);  // never the inactive C3
        }
    }
}

// The item list opens by number and location; the materials list by number alone.
TEST_F(ItemPickers, TheItemListOpensByNumberAndLocation) {
    items({item("A1", "ALPHA", "Y")});  // added last, first of its number by location
    vars.setText("cfinvloc", "");
    // ALPHA is the sixth record. Ordered by number and location it comes before MAIN; ordered by
    // number alone the three A1 rows tie and stay in record order, 1, 2 and 6, so it comes last of
    // them.
    for (auto [picker, want] :
         {std::pair{"getraw", QStringList{"A1/ALPHA", "A1/MAIN", "A1/NORTH", "B2/", "D4/NORTH"}},
          std::pair{"getmatgp", QStringList{"A1/MAIN", "A1/NORTH", "A1/ALPHA", "B2/", "D4/NORTH"}}}) {
        SCOPED_TRACE(picker);
        QStringList opening;
        whenShown<Picker>([&](Picker& p) {
            opening = keysOf(p);
            QTest::keyClick(p.list(), Qt::Key_Escape);
        });
        EXPECT_FALSE(tb::ui::openPicker(picker, "btagnum", ctx));
        EXPECT_EQ(opening, want);
    }
}

TEST_F(ItemPickers, TheirWindowsAndTheSisterOrders) {
    QString caption, title, hint;
    QStringList headings, typeFirst;
    whenShown<Picker>([&](Picker& p) {
        caption = p.windowTitle();
        for (QLabel* l : p.findChildren<QLabel*>()) {
            if (l->text() == u"Select Inventory Item") title = l->text();
            if (l->text().startsWith(u"Right Mouse")) hint = l->text();
        }
        for (int c = 0; c < p.list()->model()->columnCount(); ++c)
            headings << p.list()->model()->headerData(c, Qt::Horizontal).toString();
        buttonOf(p, "Type")->click();
        // The three rows without a type (A1 at NORTH, B2, D4) sort first, so row 3 is A1 at MAIN
        // with type SIGN. Picking it here answers the openPicker call that is still waiting below.
        whenShown<Picker>([&](Picker& q) {
            typeFirst = rowsOf(q, 0);
            pickRow(q, 3);  // the sister answers the same name
        });
    });
    vars.setText("btagnum", "");
    EXPECT_TRUE(tb::ui::openPicker("getraw", "btagnum", ctx));
    EXPECT_EQ(tb::data::trim(vars.text("btagnum")), "A1");
    EXPECT_EQ(caption, "Select Inventory Item");
    EXPECT_EQ(title, "Select Inventory Item");
    EXPECT_EQ(hint, "Right Mouse Click to Edit Exisiting Inventory Record");
    EXPECT_EQ(headings, (QStringList{"Item", "Location", "Shelf/Bin", "Qty Hand", "Description",
                                     "Cost", "Units", "Type", "Supplier Name", "Supplier #"}));
    EXPECT_EQ(typeFirst, (QStringList{"", "", "", "SIGN"}));  // by type, then item number
}

TEST_F(ItemPickers, PickWritesTheTargetAndItsFamilysCompanions) {
    auto& rsal = open("rsal", "rsal");
    auto& rrcp = open("rrcp", "rrcp");
    // Both target records start with a description and a type that no item has, so a field the
    // pick leaves alone still reads KEEP or OLDTYPE. The description field is desc1 in rsal and
    // desc in rrcp, hence the built name.
    for (auto* c : {&rsal, &rrcp}) {
        c->setBuffering(tb::data::Buffering::Table);
        c->append();
        c->replace("desc" + std::string(c == &rsal ? "1" : ""), Value::text("KEEP"));
        c->replace("type", Value::text("OLDTYPE"));
    }
    vars.setText("btagnum", "");
    vars.setText("cloc", "");
    vars.setText("cloct", "");
    vars.setNumber("amt2trx", tb::data::Decimal{});
    // The order of the cases matters, as they share records and variables. rsal.desc1 must still
    // read KEEP before the materials pick overwrites it, and the range box expects a blank cloc,
    // which holds only until the transfer case writes MAIN there.
    struct Case {
        const char* picker;
        const char* target;
        std::vector<std::pair<std::string, std::string>> expect;  // "alias.field" or variable
    } cases[] = {
        // The item pick leaves the usage line's description; the materials pick copies it.
        {"getraw", "rsal.tagnum",
         {{"rsal.tagnum", "A1"}, {"rsal.loc", "MAIN"}, {"rsal.cost", "38.5"},
          {"rsal.supnum", "42"}, {"rsal.units", "EA"}, {"rsal.code", "101-220"},
          {"rsal.desc1", "KEEP"}}},
        {"getmatgp", "rsal.tagnum", {{"rsal.desc1", "STOP SIGN"}, {"rsal.loc", "MAIN"}}},
        // The receipt takes description, category, bin, phone and vendor; never its type.
        {"getraw", "rrcp.tagnum",
         {{"rrcp.tagnum", "A1"}, {"rrcp.desc", "STOP SIGN"}, {"rrcp.catagory", "SGN"},
          {"rrcp.loc2", "B4"}, {"rrcp.phone", "555-201-4400"}, {"rrcp.supname", "ACME"},
          {"rrcp.type", "OLDTYPE"}}},
        // A range box gets the item number alone.
        {"getraw", "btagnum", {{"btagnum", "A1"}, {"cloc", ""}}},
        // A transfer variable: its location into cloct and cloc, the quantity while 0.
        {"getraw", "cmatt1", {{"cloct", "MAIN"}, {"cloc", "MAIN"}, {"amt2trx", "12"}}},
    };
    vars.setText("cmatt1", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.picker) + " " + c.target);
        whenShown<Picker>([](Picker& p) {
            // By item number and location.
            if (p.windowTitle() == u"Select Materials") buttonOf(p, "Material")->click();
            pickRow(p, 0);
        });
        EXPECT_TRUE(tb::ui::openPicker(c.picker, c.target, ctx));
        for (const auto& [name, want] : c.expect) {
            auto t = tb::ui::Target::resolve(QString::fromStdString(name), ctx);
            ASSERT_TRUE(t) << name;
            // Numbers are compared in their shortest form, so a cost of 38.5 gives "38.5" and a
            // quantity of 12 gives "12". Text loses its field padding.
            Value v = t->read();
            std::string got = v.isNumeric() ? QString::number(v.asDouble()).toStdString()
                                            : tb::data::trim(v.asText());
            EXPECT_EQ(got, want) << name;
        }
    }
    // A quantity already set stays (the type order's list would take it anyway).
    vars.setNumber("amt2trx", tb::data::Decimal::fromDouble(5, 0));
    // This item has 3 on hand, but amt2trx keeps its 5 because it is no longer 0. The location has
    // no such condition: cloct changes from MAIN to NORTH.
    whenShown<Picker>([](Picker& p) { pickRow(p, 1); });  // A1 NORTH
    tb::ui::openPicker("getraw", "cmatt1", ctx);
    EXPECT_EQ(vars.get("amt2trx").asDouble(), 5);
    EXPECT_EQ(tb::data::trim(vars.text("cloct")), "NORTH");
}

TEST_F(ItemPickers, MaterialsPickForTheEmployeeTakesTheLocation) {
    tbtest::makeTable(dataFile("dwsfmast.dbf"),
                      {tb::xbase::field("MATERIAL", 'C', 18), tb::xbase::field("LOCATION", 'C', 10)},
                      {{{"MATERIAL", ""}, {"LOCATION", ""}}});
    open("dwsfmast", "dwsfmast");
    vars.setText("cfinvloc", "NORTH");
    whenShown<Picker>([](Picker& p) { pickRow(p, 0); });  // A1 NORTH
    EXPECT_TRUE(tb::ui::openPicker("getmatgp", "dwsfmast.material", ctx));
    EXPECT_EQ(tb::data::trim(session.cursor("dwsfmast").text("material")), "A1");
    EXPECT_EQ(tb::data::trim(session.cursor("dwsfmast").text("location")), "NORTH");
}

TEST_F(ItemPickers, AddNewReachesTheTableOnlyWithSave) {
    vars.setText("cfinvloc", "MAIN");
    open("rsal", "rsal").append();
    const uint32_t before = count("raw");
    // Revert has to come first: it expects an unchanged count, and a saved row would still be
    // there on a later pass. The saved row is then record before + 1, which the checks after the
    // loop read.
    for (bool save : {false, true}) {
        SCOPED_TRACE(save ? "save" : "revert");
        whenShown<Picker>([save](Picker& p) {
            // Queued before the button is clicked, since the click may not return until the edit
            // form has closed. No pick or Escape follows: the picker ends with the form, and
            // openPicker returns false even after a save.
            whenShown<ItemEdit>([save](ItemEdit& e) {
                // The new record: active, at the default location, focus on the number.
                EXPECT_EQ(e.box("loc")->text(), "MAIN");
                e.box("tagnum")->setFocus();
                QTest::keyClicks(e.box("tagnum"), "NEW9");
                buttonOf(e, save ? "End Edit/SAVE" : "End Edit/REVERT")->click();
            });
            buttonOf(p, "Add NEW Inventory Item")->click();
        });
        EXPECT_FALSE(tb::ui::openPicker("getraw", "rsal.tagnum", ctx));
        EXPECT_EQ(tb::data::trim(session.cursor("rsal").text("tagnum")), "");  // never written
        EXPECT_FALSE(session.isOpen("raw2"));
        EXPECT_EQ(count("raw"), before + (save ? 1 : 0));
    }
    EXPECT_EQ(stored("raw", before + 1, "TAGNUM"), "NEW9              ");
    EXPECT_EQ(stored("raw", before + 1, "LOC"), "MAIN      ");
    EXPECT_EQ(stored("raw", before + 1, "ACODE"), "Y");
    expectIndexesSound("raw");
}

// Two rows of type M and one of type E. GRADER sorts between the two materials, so a list that
// lets it in shows it in the middle.
class CostPickers : public itemtest::ItemsTest {
  protected:
    void SetUp() override {
        ItemsTest::SetUp();
        tbtest::makeTable(root / "data", mtableTable(),
                          {{{"CD", "GRAVEL"}, {"CDTYPE", "M"}, {"MATDESC", "GRAVEL"},
                            {"UNIT", "18.5"}, {"UNITTYPE", "TON"}, {"VENDOR", "STONE CO"}},
                           {{"CD", "GRADER"}, {"CDTYPE", "E"}, {"MATDESC", "MOTOR GRADER"},
                            {"UNIT", "95"}},
                           {{"CD", "ASPHALT"}, {"CDTYPE", "M"}, {"MATDESC", "COLD PATCH"},
                            {"UNIT", "60"}, {"VENDOR", "ACME"}}});
    }
};

TEST_F(CostPickers, MaterialsOnlyButInTheWholeTableListAndTheCodeAlone) {
    struct Case {
        const char* picker;
        QStringList rows;
    } cases[] = {
        {"getmat", {"ASPHALT", "GRAVEL"}},
        {"getmat2", {"COLD PATCH", "GRAVEL"}},
        {"getmtab", {"ASPHALT", "GRADER", "GRAVEL"}},
    };
    for (const Case& c : cases) {
        QStringList rows;
        whenShown<Picker>([&](Picker& p) {
            rows = rowsOf(p);
            QTest::keyClick(p.list(), Qt::Key_Escape);
        });
        tb::ui::openPicker(c.picker, "bcdo", ctx);
        EXPECT_EQ(rows, c.rows) << c.picker;
    }
    // LOCATION starts as KEEP so that a write to it would show. getmat fills just the material
    // here, unlike getmatgp, which also fills the location of the same table.
    tbtest::makeTable(dataFile("dwsfmast.dbf"),
                      {tb::xbase::field("MATERIAL", 'C', 18), tb::xbase::field("LOCATION", 'C', 10)},
                      {{{"MATERIAL", ""}, {"LOCATION", "KEEP"}}});
    open("dwsfmast", "dwsfmast");
    whenShown<Picker>([](Picker& p) { pickRow(p, 1); });
    EXPECT_TRUE(tb::ui::openPicker("getmat", "dwsfmast.material", ctx));
    EXPECT_EQ(tb::data::trim(session.cursor("dwsfmast").text("material")), "GRAVEL");
    EXPECT_EQ(tb::data::trim(session.cursor("dwsfmast").text("location")), "KEEP");
    // A "cmat" variable also takes the unit cost; another "mat" name only the code.
    vars.setText("cmatx", "");
    vars.setNumber("newcost", tb::data::Decimal{});
    whenShown<Picker>([](Picker& p) { pickRow(p, 0); });
    tb::ui::openPicker("getmat", "cmatx", ctx);
    EXPECT_EQ(tb::data::trim(vars.text("cmatx")), "ASPHALT");
    EXPECT_EQ(vars.get("newcost").asDouble(), 60);
}

// A fuel line takes the code's unit cost, and its amount is quantity × unit cost.
TEST_F(CostPickers, FuelLinesRecomputeTheirAmount) {
    const std::vector<tb::xbase::FieldDef> fuel = {
        tb::xbase::field("FUELPART", 'C', 18), tb::xbase::field("FUELQTY", 'N', 10, 2),
        tb::xbase::field("FUELUNIT", 'N', 12, 4), tb::xbase::field("FUEL", 'N', 12, 4)};
    // The picked row costs 18.5 a unit: 3 × 18.5 = 55.5 and 2.5 × 18.5 = 46.25. A quantity of 0
    // gives 0 and still replaces the old amount. The mixed-case target has to resolve like the
    // lower-case ones.
    for (auto [table, popfield, qty, want] :
         {std::tuple{"rm3det", "rm3det.fuelpart", "3", 55.5},
          std::tuple{"rm3time", "RM3time.FUELPART", "2.5", 46.25},
          std::tuple{"rm3det", "rm3det.fuelpart", "0", 0.0}}) {
        SCOPED_TRACE(popfield);
        // rm3det comes up twice, so the table from the earlier pass is closed before its file is
        // removed and made again. A cursor reference from that pass is not usable after this.
        // Removing a file that does not exist is no error.
        session.closeAll();
        std::filesystem::remove(dataFile(std::string(table) + ".dbf"));
        // The old unit cost of 1 and amount of 7 match none of the results, so a field left alone
        // would show, and so would an amount worked out from the old cost.
        tbtest::makeTable(dataFile(std::string(table) + ".dbf"), fuel,
                          {{{"FUELQTY", qty}, {"FUELUNIT", "1"}, {"FUEL", "7"}}});
        auto& line = open(table, table);
        whenShown<Picker>([](Picker& p) { pickRow(p, 1); });  // GRAVEL, 18.5
        EXPECT_TRUE(tb::ui::openPicker("getmat", popfield, ctx));
        EXPECT_EQ(tb::data::trim(line.text("fuelpart")), "GRAVEL");
        EXPECT_EQ(line.number("fuelunit").toDouble(), 18.5);
        EXPECT_EQ(line.number("fuel").toDouble(), want);
    }
}

TEST_F(ItemPickers, CodePickersWriteTheCodeIntoAFieldOrAVariable) {
    addRows("rinvloc", {{{"LOC", "NORTH"}, {"CNAME", "NORTH GARAGE"}},
                        {{"LOC", "MAIN"}, {"CNAME", "MAIN GARAGE"}}});
    auto& raw = open("raw", "raw");
    raw.setBuffering(tb::data::Buffering::Table);
    vars.setText("bloc", "");
    vars.setText("cfinvloc", "NORTH");
    // cfinvloc is NORTH when each picker opens, yet both locations must be listed: this picker is
    // not narrowed by the default. That variable comes last because the pick overwrites it with
    // MAIN.
    for (const char* target : {"raw.loc", "bloc", "cfinvloc"}) {
        whenShown<Picker>([](Picker& p) {
            EXPECT_EQ(rowsOf(p), (QStringList{"MAIN", "NORTH"}));  // every location, by code
            pickRow(p, 0);
        });
        EXPECT_TRUE(tb::ui::openPicker("getinvl", target, ctx)) << target;
    }
    EXPECT_EQ(tb::data::trim(raw.text("loc")), "MAIN");
    // The variable receives the whole ten-character field, padding included.
    EXPECT_EQ(vars.text("bloc"), "MAIN      ");
    EXPECT_EQ(tb::data::trim(vars.text("cfinvloc")), "MAIN");
}

}  // namespace

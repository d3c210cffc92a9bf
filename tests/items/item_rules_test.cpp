// The steps the item forms run on leaving a box: justification, the item + location
// count, the vendor fill, the physical count and the MUTCD code defaults.
#include "items/item_rules.h"

#include "items_fixture.h"

using namespace tb::items;
using tb::data::Value;

namespace {

TEST(RightJustify, TrailingBlanksMoveToTheFront) {
    EXPECT_EQ(rightJustify("AB12"), std::string(14, ' ') + "AB12");
    EXPECT_EQ(rightJustify("AB12              "), std::string(14, ' ') + "AB12");
    EXPECT_EQ(rightJustify("  AB 12"), std::string(11, ' ') + "  AB 12");  // inner blanks stay
    EXPECT_EQ(rightJustify(""), std::string(18, ' '));
    EXPECT_EQ(rightJustify(std::string(18, 'X')), std::string(18, 'X'));
}

class ItemRules : public itemtest::ItemsTest {};

TEST_F(ItemRules, KeyCountCoversTheWholeTableAsItNowReads) {
    items({item("A1", "MAIN"), item("A1", "NORTH"), item("A1", "MAIN", "N"), item("B2", "MAIN")});
    {  // a deleted duplicate is not counted
        auto t = tb::frame::openIndexed(dataFile("raw.dbf"), tb::xbase::OpenMode::Exclusive);
        tbtest::appendRows(*t, {item("B2", "MAIN")});
        t->setDeleted(5, true);
    }
    auto& raw = open("raw", "raw");
    raw.setBuffering(tb::data::Buffering::Table);
    // The view's filter does not hide the others.
    raw.setFilter({[](const tb::data::Cursor& c) { return c.text("acode")[0] == 'Y'; }, "Y"});
    raw.go(1);
    EXPECT_EQ(countItemKey(raw, Value::text("A1"), Value::text("MAIN")), 2);
    EXPECT_EQ(countItemKey(raw, Value::text("A1        "), Value::text("NORTH")), 1);
    EXPECT_EQ(countItemKey(raw, Value::text("B2"), Value::text("MAIN")), 1);
    EXPECT_EQ(countItemKey(raw, Value::text("a1"), Value::text("MAIN")), 0);  // case counts

    // The record being edited counts with its new values, not its stored ones.
    raw.replace("loc", Value::text("NORTH"));
    EXPECT_EQ(countItemKey(raw, Value::text("A1"), Value::text("MAIN")), 1);
    EXPECT_EQ(countItemKey(raw, Value::text("A1"), Value::text("NORTH")), 2);
    // So does a record added in the buffer.
    raw.append();
    raw.replace("tagnum", Value::text("B2"));
    raw.replace("loc", Value::text("MAIN"));
    EXPECT_EQ(countItemKey(raw, Value::text("B2"), Value::text("MAIN")), 2);
}

TEST_F(ItemRules, VendorFillOnlyForABlankNameAndAKnownNumber) {
    addRows("name", {{{"VENDORNO", "42"},
                      {"SUPNAM", "ACME SIGN SUPPLY"},
                      {"HPHONE", "555-201-4400"},
                      {"ACCOUNT", "101-220-5300-4444-5555-66"},
                      {"ACODE", "N"}}});
    struct Case {
        const char* supnum;
        const char* supname;
        bool fills;
    } cases[] = {
        {"42", "", true},         // found: inactive vendors count too
        {"42", "OTHER", false},   // a name already there
        {"0", "", false},         // no number
        {"77", "", false},        // not in the vendor table
    };
    std::vector<tbtest::Row> rows;
    for (const Case& c : cases)
        rows.push_back(item("A1", "MAIN", "Y",
                            {{"SUPNUM", c.supnum}, {"SUPNAME", c.supname}, {"CODE", "OLD-ACCOUNT"}}));
    items(rows);
    auto& raw = open("raw", "raw");
    auto& name = open("name", "name", "supnum");
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::string(c.supnum) + "/" + c.supname);
        raw.go(tb::data::RecNo(i + 1));
        EXPECT_EQ(fillVendor(raw, name.store()), c.fills);
        if (c.fills) {
            EXPECT_EQ(raw.text("supname"), std::string("ACME SIGN SUPPLY").append(24, ' '));
            EXPECT_EQ(raw.text("phone"), "555-201-4400");
            // The account replaces what was there, cut to the item's 18 characters.
            EXPECT_EQ(raw.text("code"), "101-220-5300-4444-");
        } else {
            EXPECT_EQ(tb::data::trim(raw.text("code")), "OLD-ACCOUNT");
            EXPECT_EQ(tb::data::trim(raw.text("supname")), c.supname);
        }
    }
    EXPECT_EQ(name.recno(), 1);  // the vendor table's pointer did not move
}

TEST_F(ItemRules, PhysicalCountOnlyWhileNothingWasReceivedOrUsed) {
    struct Case {
        const char* rcvqty;
        const char* sellqty;
        const char* piqty;
        double qtyhand;
    } cases[] = {
        {"0", "0", "25", 25}, {"0", "0", "0", 0}, {"3", "0", "25", 7}, {"0", "1", "25", 7},
    };
    std::vector<tbtest::Row> rows;
    for (const Case& c : cases)
        rows.push_back(item("A1", "MAIN", "Y",
                            {{"RCVQTY", c.rcvqty}, {"SELLQTY", c.sellqty}, {"PIQTY", c.piqty},
                             {"QTYHAND", "7"}}));
    items(rows);
    auto& raw = open("raw", "raw");
    for (size_t i = 0; i < std::size(cases); ++i) {
        raw.go(tb::data::RecNo(i + 1));
        applyPhysicalCount(raw);
        EXPECT_EQ(raw.get("qtyhand").asDouble(), cases[i].qtyhand) << i;
    }
}

}  // namespace

// Two stations on one stored line: each has read it, one saves (or deletes) first, then the
// other. Whatever the second had read, every item ends equal to its stored lines.
#include <gtest/gtest.h>

#include <functional>

#include "data/support.h"
#include "rules/stock.h"
#include "rules_fixture.h"

namespace tbrules {
namespace {

namespace dt = tb::data::test;
using tb::data::Cursor;
using tb::data::Session;

// What each station does to line 1 of its own cursor.
using Act = std::function<void(Cursor&)>;
Act quantity(double q) {
    return [q](Cursor& c) { c.replace("rcvqty", num(q)); };
}
Act item(const char* tag) {
    return [tag](Cursor& c) { c.replace("tagnum", txt(tag)); };
}
const Act remove = [](Cursor& c) { c.markDeleted(); };

struct Case {
    const char* what;
    Act first, second;  // the first station saves before the second
    bool yes;           // the second station's answer to the overwrite question
    bool asked;         // whether it is asked
    bool refused;       // the second save is refused, with a message
    // Receipts: what A's order line has received afterwards. A lowered or moved receipt
    // leaves the order lines as they are; a deleted one takes back what it had stored.
    double aReceived;
};

// The table of cases; expected values are given per table below.
std::vector<Case> cases() {
    return {
        {"edit/edit, Yes", quantity(5), quantity(4), true, true, false, 5},
        {"edit/edit, No", quantity(5), quantity(4), false, true, true, 5},
        {"edit, then a delete, Yes", quantity(5), remove, true, true, false, 0},
        {"edit, then a delete, No", quantity(5), remove, false, true, true, 5},
        {"delete, then an edit", remove, quantity(4), true, false, true, 0},
        {"delete/delete", remove, remove, true, false, false, 0},
        {"moved to B, then a quantity, Yes", item("B"), quantity(4), true, true, false, 3},
    };
}

class TwoStations : public RulesFixture, public ::testing::WithParamInterface<size_t> {
  protected:
    // Station s: its own session with the items and the lines, posting as the forms do.
    struct Station {
        Session session;
        Cursor* lines = nullptr;
        dt::ScriptedPrompts prompts;
    };

    void station(Station& st, const std::string& table) {
        Cursor& raw = st.session.open("raw", dataFile("raw.dbf"));
        raw.setBuffering(tb::data::Buffering::Table);
        std::shared_ptr<tb::data::RecordStore> orders;
        if (table == "rrcp") {
            Cursor& rord = st.session.open("rord", dataFile("rord.dbf"));
            rord.setBuffering(tb::data::Buffering::Table);
            orders = rord.storePtr();
        }
        st.lines = &st.session.open(table, dataFile(table + ".dbf"));
        st.lines->setBuffering(tb::data::Buffering::Table);
        if (table == "rrcp")
            tb::rules::postReceipts(*st.lines, {.items = raw.storePtr(), .orders = orders});
        else
            tb::rules::postUsage(*st.lines, {.items = raw.storePtr()});
        st.lines->goTop();
    }

    // Both read line 1 and change it; a saves first, then b answers as the case says.
    void run(const Case& c, const std::string& table) {
        Station a, b;
        station(a, table);
        station(b, table);
        c.first(*a.lines);
        c.second(*b.lines);  // b's edit began on the line as it stood
        ASSERT_TRUE(tb::data::UpdateRows(a.session, &a.prompts)) << c.what;
        b.prompts.answers = {c.yes};
        bool saved = tb::data::UpdateRows(b.session, &b.prompts);
        EXPECT_EQ(!b.prompts.questions.empty(), c.asked) << c.what;
        EXPECT_EQ(saved, !c.refused) << c.what;
        if (std::string(c.what) == "delete, then an edit") {
            ASSERT_EQ(b.prompts.messages.size(), 1u) << c.what;
            EXPECT_EQ(b.prompts.messages[0],
                      std::string(tb::data::kFailedToUpdate) + tb::data::kDeletedByOther);
        }
    }

    bool lineDeleted(const std::string& table) const {
        auto t = readTable(table);
        return t->read(1).deleted();
    }
};

TEST_P(TwoStations, UsageItemsEqualTheirStoredLines) {
    const Case c = cases()[GetParam()];
    {
        make({"raw", "rsal"});
        // Line A@M of 3, posted: A at M 97 on hand / 3 used.
        addRows("raw", {{{"tagnum", "A"}, {"loc", "M"}, {"qtyhand", "97"}, {"sellqty", "3"}},
                        {{"tagnum", "B"}, {"loc", "M"}, {"qtyhand", "50"}}});
        addRows("rsal", {{{"tagnum", "A"}, {"loc", "M"}, {"rcvqty", "3"}}});
        run(c, "rsal");
        // Every item: its start less what its stored lines say.
        double onA = 0, onB = 0;
        if (!lineDeleted("rsal"))
            (text("rsal", 1, "tagnum") == "A" ? onA : onB) = number("rsal", 1, "rcvqty");
        EXPECT_EQ(number("raw", 1, "qtyhand"), 100 - onA) << c.what;
        EXPECT_EQ(number("raw", 1, "sellqty"), onA) << c.what;
        EXPECT_EQ(number("raw", 2, "qtyhand"), 50 - onB) << c.what;
        EXPECT_EQ(number("raw", 2, "sellqty"), onB) << c.what;
    }
}

TEST_P(TwoStations, ReceiptItemsAndOrderLinesEqualTheirStoredReceipts) {
    const Case c = cases()[GetParam()];
    {
        make({"raw", "rrcp", "rord"});
        // Receipt A@M of 3 against an order line of 10 for A: 3 on hand, 7 on order.
        addRows("raw", {{{"tagnum", "A"}, {"loc", "M"}, {"qtyhand", "3"}, {"qtyord", "7"},
                         {"acost", "2"}},
                        {{"tagnum", "B"}, {"loc", "M"}, {"qtyord", "10"}, {"acost", "2"}}});
        addRows("rrcp", {{{"tagnum", "A"}, {"loc", "M"}, {"rcvqty", "3"}, {"cost", "2"}}});
        addRows("rord", {{{"tagnum", "A"}, {"rcvdate", "20260101"}, {"rcvqty", "10"},
                          {"totrcvd", "3"}},
                         {{"tagnum", "B"}, {"rcvdate", "20260101"}, {"rcvqty", "10"}}});
        run(c, "rrcp");
        double onA = 0, onB = 0;
        if (!lineDeleted("rrcp"))
            (text("rrcp", 1, "tagnum") == "A" ? onA : onB) = number("rrcp", 1, "rcvqty");
        EXPECT_EQ(number("raw", 1, "qtyhand"), onA) << c.what;
        EXPECT_EQ(number("raw", 1, "qtyord"), 10 - onA) << c.what;
        EXPECT_EQ(number("rord", 1, "totrcvd"), c.aReceived) << c.what;
        EXPECT_EQ(number("raw", 2, "qtyhand"), onB) << c.what;
        EXPECT_EQ(number("raw", 2, "qtyord"), 10 - onB) << c.what;
        EXPECT_EQ(number("rord", 2, "totrcvd"), onB) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, TwoStations, ::testing::Range(size_t{0}, cases().size()));

}  // namespace
}  // namespace tbrules

// Two workstations post usage of one item at once, each from its own line table; both had
// the item as it stood before either saved. Both postings count.
#include <gtest/gtest.h>

#include "data/support.h"
#include "rules/stock.h"
#include "rules_fixture.h"

namespace tbrules {
namespace {

namespace dt = tb::data::test;

class SharedPosting : public RulesFixture {};

TEST_F(SharedPosting, TwoProcessesFromTwoLineTablesBothCount) {
    make({"raw", "rsal"});
    tb::frame::TableDef second = *tb::frame::findTable("rsal");
    second.name = "rsalwork";
    tbtest::makeTable(root / "data", second);
    addRows("raw", {{{"tagnum", "B"}, {"loc", "M"}, {"qtyhand", "7"}},
                    {{"tagnum", "A"}, {"loc", "M"}, {"qtyhand", "100"}}});
    dt::Pipe bothRead, go, turn;
    auto post = [&](const std::string& table, int amount, bool first) {
        return dt::spawn([&, table, amount, first] {
            tb::data::Session s;
            auto raw = tb::data::TableStore::openPrivate(dataFile("raw.dbf"));
            tb::data::Cursor& item = s.open("raw", raw);
            item.setBuffering(tb::data::Buffering::Table);
            item.goBottom();  // the form shows the item as it stood
            tb::data::Cursor& lines =
                s.open(table, tb::data::TableStore::openPrivate(dataFile(table + ".dbf")));
            lines.setBuffering(tb::data::Buffering::Table);
            tb::rules::postUsage(lines, {.items = raw});
            lines.append();
            lines.replace("tagnum", txt("A"));
            lines.replace("loc", txt("M"));
            lines.replace("rcvqty", num(amount));
            bothRead.send();
            (first ? go : turn).receive();
            dt::ScriptedPrompts p;
            bool ok = tb::data::UpdateRows(s, &p);
            if (first) turn.send();
            return ok ? 0 : 1;
        });
    };
    pid_t a = post("rsal", 5, true);
    pid_t b = post("rsalwork", 3, false);
    bothRead.receive();
    bothRead.receive();
    go.send();
    EXPECT_EQ(dt::waitChild(a), 0);
    EXPECT_EQ(dt::waitChild(b), 0);
    EXPECT_EQ(number("raw", 2, "qtyhand"), 92);
    EXPECT_EQ(number("raw", 2, "sellqty"), 8);
    EXPECT_EQ(number("raw", 1, "qtyhand"), 7);
    EXPECT_EQ(count("rsal"), 1u);
    EXPECT_EQ(count("rsalwork"), 1u);
    expectIndexesSound("raw");
}

}  // namespace
}  // namespace tbrules

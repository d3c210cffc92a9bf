// Two workstations post usage of one item at once, each from its own line table; both had
// the item as it stood before either saved. Both postings count.
#include <gtest/gtest.h>

#include "data/support.h"
#include "rules/stock.h"
#include "rules_fixture.h"
#include "support/child_process.h"

namespace tbrules {
namespace {

namespace dt = tb::data::test;

// Reads the item, enters a line of the amount given into its own line table, says so, and
// saves when told to.
TB_CHILD(PostUsageLine, link) {
    const std::filesystem::path data = link.arg(0);
    const std::string table = link.arg(1);
    tb::data::Session s;
    auto raw = tb::data::TableStore::openPrivate(data / "raw.dbf");
    tb::data::Cursor& item = s.open("raw", raw);
    item.setBuffering(tb::data::Buffering::Table);
    item.goBottom();  // the form shows the item as it stood
    tb::data::Cursor& lines =
        s.open(table, tb::data::TableStore::openPrivate(data / (table + ".dbf")));
    lines.setBuffering(tb::data::Buffering::Table);
    tb::rules::postUsage(lines, {.items = raw});
    lines.append();
    lines.replace("tagnum", txt("A"));
    lines.replace("loc", txt("M"));
    lines.replace("rcvqty", num(link.intArg(2)));
    link.send();
    if (link.receive() == 0) return 2;
    dt::ScriptedPrompts p;
    return tb::data::UpdateRows(s, &p) ? 0 : 1;
}

class SharedPosting : public RulesFixture {};

TEST_F(SharedPosting, TwoProcessesFromTwoLineTablesBothCount) {
    make({"raw", "rsal"});
    tb::frame::TableDef second = *tb::frame::findTable("rsal");
    second.name = "rsalwork";
    tbtest::makeTable(root / "data", second);
    addRows("raw", {{{"tagnum", "B"}, {"loc", "M"}, {"qtyhand", "7"}},
                    {{"tagnum", "A"}, {"loc", "M"}, {"qtyhand", "100"}}});
    auto post = [&](const std::string& table, int amount) {
        return std::make_unique<tbtest::ChildProcess>(
            "PostUsageLine",
            std::vector<std::string>{(root / "data").string(), table, std::to_string(amount)});
    };
    auto a = post("rsal", 5);
    auto b = post("rsalwork", 3);
    ASSERT_EQ(a->receive(), 'x');
    ASSERT_EQ(b->receive(), 'x');  // both have read the item
    a->send();
    EXPECT_EQ(a->wait(), 0);
    b->send();  // saves after a did
    EXPECT_EQ(b->wait(), 0);
    EXPECT_EQ(number("raw", 2, "qtyhand"), 92);
    EXPECT_EQ(number("raw", 2, "sellqty"), 8);
    EXPECT_EQ(number("raw", 1, "qtyhand"), 7);
    EXPECT_EQ(count("rsal"), 1u);
    EXPECT_EQ(count("rsalwork"), 1u);
    expectIndexesSound("raw");
}

}  // namespace
}  // namespace tbrules

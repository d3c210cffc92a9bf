// Receipts of items the inventory lacks, with other stations on the same data folder: two
// stations receiving one new item at once make one item record, and a line whose location
// another station moved adds its item where the line says it is.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "data/commit.h"
#include "data/session.h"
#include "rules/stock.h"
#include "support/child_process.h"
#include "support/tables.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using tb::data::Value;

class Answers : public tb::data::Prompts {
  public:
    std::deque<bool> answers;
    std::vector<std::string> questions, messages;
    bool question(std::string_view t) override {
        questions.emplace_back(t);
        if (answers.empty()) return false;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
    void message(std::string_view t) override { messages.emplace_back(t); }
    void wait(std::string_view) override {}
};

// A receipt station: the tables opened and posted as the receipt form opens them.
struct Station {
    explicit Station(const fs::path& data) : session("rrcp") {
        session.setPrompts(&prompts);
        tb::data::Cursor& raw = session.open("raw", data / "raw.dbf");
        raw.setBuffering(tb::data::Buffering::Table);
        tb::data::Cursor& rord = session.open("rord", data / "rord.dbf");
        rord.setBuffering(tb::data::Buffering::Table);
        lines = &session.open("rrcp", data / "rrcp.dbf");
        lines->setBuffering(tb::data::Buffering::Table);
        tb::rules::postReceipts(*lines, {.items = raw.storePtr(), .orders = rord.storePtr()});
    }
    bool save() { return tb::data::UpdateRows(session, &prompts); }

    tb::data::Session session;
    tb::data::Cursor* lines = nullptr;
    Answers prompts;
};

// A station that receives qty of a new item at MAIN once the parent says go: it says it is
// ready, waits, saves and writes 'o' (saved) or 'f' with what it was told.
TB_CHILD(ReceiveNewItem, link) {
    Station st{fs::path(link.arg(0))};
    st.lines->append();
    st.lines->replace("tagnum", Value::text(link.arg(1)));
    st.lines->replace("loc", Value::text("MAIN"));
    st.lines->replace("rcvqty", Value::number(tb::data::Decimal{link.intArg(2), 0}));
    st.lines->replace("cost", Value::number(tb::data::Decimal{4, 0}));
    link.send('r');
    if (link.receive() != 'g') return 2;
    const bool saved = st.save();
    std::string told;
    for (const auto& m : st.prompts.messages) told += m + ";";
    link.write(saved ? "o" : "f" + told);
    return 0;
}

class ReceiptItems : public tbtest::InstallFixture {
  protected:
    ReceiptItems() : InstallFixture("tb_rcpitem_") {}
    void SetUp() override {
        InstallFixture::SetUp();
        make({"rrcp", "raw", "rord"});
    }
    // Item records of tag at loc (any location when loc is empty), not deleted: their
    // quantities on hand.
    std::vector<double> items(const std::string& tag, const std::string& loc = "") const {
        auto t = readTable("raw");
        std::vector<double> out;
        for (uint32_t r = 1; r <= t->recordCount(); ++r) {
            tb::xbase::Record rec = t->read(r);
            if (rec.deleted()) continue;
            auto field = [&](const char* f) {
                return tb::data::trim(t->get(rec, t->fieldIndex(f)).asText());
            };
            if (field("tagnum") == tag && (loc.empty() || field("loc") == loc))
                out.push_back(t->get(rec, t->fieldIndex("qtyhand")).asDouble());
        }
        return out;
    }
};

TEST_F(ReceiptItems, TwoStationsReceivingOneNewItemMakeOneRecord) {
    const std::string data = (root / "data").string();
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const std::string tag = "NEW-" + std::to_string(round);
        tbtest::ChildProcess a("ReceiveNewItem", {data, tag, "3"});
        tbtest::ChildProcess b("ReceiveNewItem", {data, tag, "5"});
        ASSERT_EQ(a.receive(), 'r');
        ASSERT_EQ(b.receive(), 'r');
        a.send('g');
        b.send('g');
        const std::string saidA = a.readAll(), saidB = b.readAll();
        EXPECT_EQ(a.wait(), 0);
        EXPECT_EQ(b.wait(), 0);
        EXPECT_EQ(saidA, "o");
        EXPECT_EQ(saidB, "o");
        // One record, holding what both receipts brought.
        EXPECT_EQ(items(tag), std::vector<double>{8});
    }
    EXPECT_EQ(readTable("rrcp")->recordCount(), 12u);
    expectIndexesSound("raw");
}

TEST_F(ReceiptItems, ALineMovedElsewhereAddsItsItemWhereItNowIs) {
    // The line of 3 at MAIN is posted to its item there.
    addRows("raw", {{{"tagnum", Value::text("R2-1 24")}, {"loc", Value::text("MAIN")},
                     {"qtyhand", Value::dbl(3)}, {"acost", Value::dbl(4)}}});
    addRows("rrcp", {{{"tagnum", Value::text("R2-1 24")}, {"loc", Value::text("MAIN")},
                      {"rcvqty", Value::dbl(3)}, {"cost", Value::dbl(4)}}});
    Station st{root / "data"};
    ASSERT_TRUE(st.lines->goTop());
    // Read here, then another station moves the line to YARD, where no item is.
    EXPECT_EQ(tb::data::trim(st.lines->text("loc")), "MAIN");
    {
        auto t = tb::xbase::Table::open(dataFile("rrcp.dbf"), tb::xbase::OpenMode::Shared);
        tb::xbase::Record rec = t->read(1);
        t->set(rec, t->fieldIndex("loc"), Value::text("YARD"));
        t->write(1, rec);
    }
    st.lines->replace("rcvqty", Value::dbl(4));
    st.prompts.answers = {true};  // overwrite: the quantity is this station's
    ASSERT_TRUE(st.save());
    EXPECT_EQ(st.prompts.questions.size(), 1u);
    EXPECT_EQ(tb::data::trim(stored("rrcp", 1, "loc")), "YARD");
    // The line now posts 4 at YARD: added there, and MAIN keeps its one record.
    EXPECT_EQ(items("R2-1 24", "YARD"), std::vector<double>{4});
    EXPECT_EQ(items("R2-1 24", "MAIN").size(), 1u);
    expectIndexesSound("raw");
}

}  // namespace

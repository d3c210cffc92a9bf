// Garage requisitions: the counter's next numbers as a table (widths, leading blanks and
// zeros, the refusals), the new requisition a receipt line's F6 adds, the numbering of the
// requisition in hand, and the six pickers' lists and companion numbers.
#include "purchasing/requisitions.h"

#include "data/value.h"
#include "support/tables.h"
#include "ui/data_context.h"

namespace {

using tb::data::Value;
using tb::purchasing::RequisitionKey;
namespace xb = tb::xbase;

Value txt(const char* s) { return Value::text(s); }
// Pads to 10 characters by default because cursor text keeps its trailing blanks, so a whole
// stored number can be compared: "0042" becomes "0042" and six blanks.
std::string pad(const std::string& s, size_t n = 10) { return tb::data::padRight(s, n); }

// Fixture with a one-record counter table, a single receipt line and three requisitions. The tests
// read the results back from the table files as well as from the open receipt line.
class Requisitions : public tbtest::InstallFixture {
  protected:
    Requisitions() : InstallFixture("tb_req_", {"cfi", "cfs"}) {}

    // The three requisitions are stored as GR-1, GR-2, GR-0, which is not their key order, so a
    // list that ignored its index would show. GR-2 alone carries stat Y and is the one the
    // garage-number lists are expected to hide.
    void SetUp() override {
        InstallFixture::SetUp();
        make({"rrcp", "rhead"});
        // The counter starts at 0041, so the first number handed out is 0042.
        tbtest::makeTable(root / "data", tb::purchasing::nqxjponoTable(), {{{"lstpono", "0041"}}});
        addRows("rhead", {{{"req", txt("GR-1")},
                           {"accntreq", txt("AR-1")},
                           {"pono", txt("PO-1")},
                           {"supname", txt("COUNTY STEEL")}},
                          {{"req", txt("GR-2")}, {"accntreq", txt("AR-2")}, {"stat", txt("Y")}},
                          {{"req", txt("GR-0")}, {"accntreq", txt("AR-0")}, {"pono", txt("")}}});
        addRows("rrcp", {{{"tagnum", txt("POST")},
                          {"rcvdate", "20260302"},
                          {"supnum", Value::dbl(42)},
                          {"supname", txt("ACME")}}});
        // The receipt line has to be open and current before the calls, because newRequisitionFor
        // is given just the alias and writes its number into the current record.
        session.open("rrcp", dataFile("rrcp.dbf")).goTop();
    }
    tb::data::Cursor& line() { return session.cursor("rrcp"); }
    // Rewrites the counter's first field in record 1. The exclusive handle is local, so it is gone
    // by the time the code under test needs the same table.
    void setCounter(const std::string& text) {
        auto t = xb::Table::open(dataFile("nqxjpono.dbf"), xb::OpenMode::Exclusive);
        xb::Record rec = t->read(1);
        t->set(rec, 0, Value::text(text));
        t->write(1, rec);
    }
    // Reads the counter from the file through a fresh handle. Trailing blanks are still on the
    // text, so callers trim it before comparing.
    std::string counter() const {
        auto t = readTable("nqxjpono");
        return t->get(t->read(1), 0).asText();
    }
    uint32_t requisitions() const { return readTable("rhead")->recordCount(); }
};

// Each row runs the counter from a given text. The width of that text is what counts: "0099" grows
// to "0100" inside its four characters and "  99" uses up one leading blank to become " 100",
// while "99" has no room for a third digit and is refused.
TEST_F(Requisitions, CounterCases) {
    struct Case {
        const char* before;
        const char* after;  // the counter's text, trailing blanks aside
        const char* said;   // start of the message, "" for none
    };
    const Case cases[] = {
        {"0099      ", "0100", ""},
        {"0009", "0010", ""},
        {"   12", "   13", ""},
        {"  99", " 100", ""},
        {"", "1", ""},
        // No room left in the width: refused, not asterisks and a restart at 1.
        {"99", "99", "LSTPONO of NQXJPONO (\"99\") has no next number"},
        // A negative counter hands out nothing and says nothing.
        {"-5", "-5", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        setCounter(c.before);
        // OLD marks the line, so a refused number can be told from one that was written: after a
        // refusal the line still has to read OLD.
        line().replace("req", txt("OLD"));
        // Earlier rows have already added requisitions, so the growth is measured against the
        // count just before the call and not against the three of the setup.
        const uint32_t before = requisitions();
        prompter.clear();
        const auto n = tb::purchasing::newRequisitionFor("rrcp", ctx);
        EXPECT_EQ(tb::data::trimRight(counter()), c.after);
        // A row whose two texts are equal is a refusal. "99" and "-5" stay as they were, so no
        // value may be returned, no requisition added and no line changed; the other rows expect
        // one of each.
        const bool handedOut = std::string(c.before) != c.after;
        EXPECT_EQ(n.has_value(), handedOut);
        EXPECT_EQ(requisitions(), before + (handedOut ? 1 : 0));
        // Leading blanks belong to the number: after "   12" the line holds "   13" padded on the
        // right to 10, not a bare "13".
        EXPECT_EQ(line().text("req"), handedOut ? pad(c.after) : pad("OLD"));
        // Just the start of the message is compared, since the text may go on after it. Rows with
        // an empty expectation require that nothing at all was shown, which is what separates the
        // silent "-5" from the reported "99".
        if (*c.said)
            EXPECT_TRUE(prompter.texts().value(0).startsWith(QString::fromLatin1(c.said)))
                << prompter.texts().join(u'|').toStdString();
        else
            EXPECT_TRUE(prompter.texts().isEmpty());
    }
}

// Covers two refusals in a row, first with the counter's record locked and then with its table
// gone. Neither may leave a requisition or a number behind.
TEST_F(Requisitions, ALockedOrMissingCounterHandsOutNothingAndSaysSo) {
    {
        auto held = xb::Table::open(dataFile("nqxjpono.dbf"), xb::OpenMode::Shared);
        // The lock is held through a separate handle on the same file. It has to succeed, or the
        // refusal expected next would have no cause.
        ASSERT_TRUE(held->lockRecord(1));
        prompter.clear();
        EXPECT_FALSE(tb::purchasing::newRequisitionFor("rrcp", ctx));
        EXPECT_TRUE(prompter.showed(tb::purchasing::kRequisitionNumberLocked));
    }
    // The block above has ended, so the handle and its lock are gone before the table's files are
    // removed.
    tbtest::removeTable(root / "data", "nqxjpono");
    prompter.clear();
    EXPECT_FALSE(tb::purchasing::newRequisitionFor("rrcp", ctx));
    EXPECT_TRUE(prompter.showed(tb::purchasing::kRequisitionCounterMissing));
    // Three is the count from the setup, so both refusals together added nothing.
    EXPECT_EQ(requisitions(), 3u);
    EXPECT_EQ(tb::data::trimRight(line().text("req")), "");
}

// Opens the getponor picker twice on the same line, then numbers an existing requisition,
// following the counter through 0042, 0043 and 0044.
TEST_F(Requisitions, F6AddsOneRequisitionWithTheLinesDateAndVendorEachTime) {
    session.select("rrcp");
    // F6 again on a line that has a number: a new number and another requisition.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(
            tb::ui::openPicker(QStringLiteral("getponor"), QStringLiteral("rrcp.req"), ctx));
    // Opened after both picks, so it sees the two requisitions as they stand in the file.
    auto head = readTable("rhead");
    ASSERT_EQ(head->recordCount(), 5u);
    // New requisitions are appended after the three seeded ones, so the first pick is record 4
    // with 0042 and the second is record 5 with 0043.
    for (uint32_t r : {4u, 5u}) {
        const xb::Record rec = head->read(r);
        auto f = [&](const char* name) { return head->get(rec, head->fieldIndex(name)); };
        EXPECT_EQ(f("req").asText(), pad(r == 4 ? "0042" : "0043"));
        EXPECT_EQ(f("date").asDate(), tb::data::Date::fromYmd(2026, 3, 2));
        EXPECT_EQ(f("supnum").asDouble(), 42);
        EXPECT_EQ(tb::data::trimRight(f("supname").asText()), "ACME");
        // These fields must not be filled from the receipt line; a new requisition starts with
        // them blank.
        for (const char* blank : {"accntreq", "pono", "empname", "stat", "code"})
            EXPECT_TRUE(f(blank).empty()) << blank;
    }
    // The second pick replaced the line's 0042 with 0043, while the requisition numbered 0042
    // stays in the table.
    EXPECT_EQ(line().text("req"), pad("0043"));
    EXPECT_EQ(session.selectedAlias(), "rrcp");
    // The requisition in hand takes the next number.
    session.open("rhead", dataFile("rhead.dbf")).goTop();
    // Selecting the receipt line first makes the later check meaningful: getgreqh itself has to
    // move the selection to rhead.
    session.select("rrcp");
    ASSERT_TRUE(tb::purchasing::getgreqh(ctx));
    EXPECT_EQ(session.cursor("rhead").text("req"), pad("0044"));
    EXPECT_EQ(session.selectedAlias(), "rhead");
    // getgreqh renumbers the current requisition and appends none, so the count stays at the 3
    // seeded plus 2 added.
    EXPECT_EQ(requisitions(), 5u);
}

TEST_F(Requisitions, WithoutARequisitionTableNoNumberIsUsed) {
    tbtest::removeTable(root / "data", "rhead");
    prompter.clear();
    EXPECT_FALSE(tb::purchasing::newRequisitionFor("rrcp", ctx));
    EXPECT_TRUE(prompter.showed(tb::purchasing::kRequisitionFileMissing));
    // The counter still reads 0041, so a requisition that cannot be stored does not use up a
    // number.
    EXPECT_EQ(tb::data::trimRight(counter()), "0041");
}

// The requisitions a picker lists, by garage number, in its order.
std::vector<std::string> listed(const tb::ui::PickerDescriptor& d, tb::data::Session& s,
                                const std::filesystem::path& file) {
    tb::data::Cursor& c = s.open("list", file);
    // The order and the filter are set before goTop, so the walk begins at the first row the
    // picker would show.
    c.setOrder(tb::ui::fromQ(d.tag));
    // Some pickers have no filter, and then every requisition is walked.
    if (d.filter) c.setFilter({d.filter, "t"});
    std::vector<std::string> out;
    for (c.goTop(); !c.eof(); c.skip()) out.push_back(tb::data::trimRight(c.text("req")));
    // The alias is freed for the next case. The reference to the cursor must not be used after
    // this, but the returned strings are copies.
    s.close("list");
    return out;
}

TEST_F(Requisitions, ClosedRequisitionsAreHiddenOnlyFromTheGarageNumberLists) {
    struct Case {
        RequisitionKey key;
        std::vector<std::string> rows;
    };
    // Rows with equal keys are expected in record order. By purchase order GR-2 and GR-0 are both
    // blank and come before GR-1 with PO-1; by date and by orderer all keys are blank, so GR-1
    // (record 1) precedes GR-0 (record 3).
    const Case cases[] = {
        {RequisitionKey::Accounting, {"GR-0", "GR-1", "GR-2"}},
        {RequisitionKey::PurchaseOrder, {"GR-2", "GR-0", "GR-1"}},
        {RequisitionKey::Garage, {"GR-0", "GR-1"}},
        {RequisitionKey::Vendor, {"GR-0", "GR-1"}},
        {RequisitionKey::Date, {"GR-1", "GR-0"}},
        {RequisitionKey::OrderedBy, {"GR-1", "GR-0"}},
    };
    for (const Case& c : cases) {
        const auto d = tb::purchasing::requisitionPicker(c.key);
        SCOPED_TRACE(d.title.toStdString());
        EXPECT_EQ(d.caption, tb::purchasing::kRequisitionCaption);
        EXPECT_EQ(listed(d, session, dataFile("rhead.dbf")), c.rows);
    }
}

// Stores a pick into each kind of target and checks all three numbers of the line afterwards, so a
// companion number that should have been left alone is noticed too.
TEST_F(Requisitions, CompanionNumbersByPickerKind) {
    struct Case {
        RequisitionKey key;
        const char* popfield;
        uint32_t pick;        // rhead record chosen
        const char* lineReq;  // the line's garage requisition before
        const char* req;
        const char* accntreq;
        const char* pono;
    };
    const Case cases[] = {
        // By accounting number or purchase order: the line's garage number stays, a blank
        // one is filled.
        {RequisitionKey::Accounting, "rrcp.accntreq", 1, "GR-OLD", "GR-OLD", "AR-1", "PO-1"},
        {RequisitionKey::Accounting, "rrcp.accntreq", 1, "", "GR-1", "AR-1", "PO-1"},
        {RequisitionKey::PurchaseOrder, "rrcp.pono", 1, "GR-OLD", "GR-OLD", "AR-1", "PO-1"},
        {RequisitionKey::PurchaseOrder, "rrcp.pono", 1, "", "GR-1", "AR-1", "PO-1"},
        // By garage number: both other numbers overwritten, blanks included.
        {RequisitionKey::Garage, "rrcp.req", 3, "GR-OLD", "GR-0", "AR-0", ""},
        {RequisitionKey::Vendor, "rrcp.req", 1, "", "GR-1", "AR-1", "PO-1"},
        // A report variable takes the key; the line is left alone.
        {RequisitionKey::Garage, "breq3", 1, "GR-OLD", "GR-OLD", "AR-X", "PO-X"},
        {RequisitionKey::PurchaseOrder, "bpono3", 1, "GR-OLD", "GR-OLD", "AR-X", "PO-X"},
    };
    vars.setText("breq3", "");
    vars.setText("bpono3", "");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.popfield);
        line().replace("req", txt(c.lineReq));
        // AR-X and PO-X occur in no requisition. Finding them afterwards means the pick did not
        // write the field, and a blank means it wrote a blank.
        line().replace("accntreq", txt("AR-X"));
        line().replace("pono", txt("PO-X"));
        const auto d = tb::purchasing::requisitionPicker(c.key);
        tb::data::Cursor& pick = session.open(tb::ui::fromQ(d.alias), dataFile("rhead.dbf"));
        // Goes by record number: 1 is GR-1 with all its numbers, 3 is GR-0, whose blank purchase
        // order must overwrite PO-X.
        ASSERT_TRUE(pick.go(c.pick));
        tb::ui::storePick(d, pick, QString::fromLatin1(c.popfield), ctx);
        session.close(tb::ui::fromQ(d.alias));
        EXPECT_EQ(tb::data::trimRight(line().text("req")), c.req);
        EXPECT_EQ(tb::data::trimRight(line().text("accntreq")), c.accntreq);
        EXPECT_EQ(tb::data::trimRight(line().text("pono")), c.pono);
    }
    // Checked after the loop because one case writes each variable: picking record 1 by garage
    // number gives GR-1, by purchase order PO-1.
    EXPECT_EQ(tb::data::trimRight(vars.text("breq3")), "GR-1");
    EXPECT_EQ(tb::data::trimRight(vars.text("bpono3")), "PO-1");
}

TEST_F(Requisitions, GarageNumberListsOpenTheirTwins) {
    // The sort buttons of a garage-number list: its own re-sorts, the others open twins.
    const auto d = tb::purchasing::requisitionPicker(RequisitionKey::Date);
    std::vector<std::string> opens;
    // Joins caption and target as "caption>picker". Nothing after the sign, as in "Date>", is a
    // button that opens no other picker and re-sorts the list itself.
    for (const auto& b : d.sorts) opens.push_back(tb::ui::fromQ(b.caption + u'>' + b.opens));
    EXPECT_EQ(opens, (std::vector<std::string>{"Vendor>getjreqv", "Date>", "Ordered By>getjreqe",
                                               "Garage Req.>getjreq"}));
}

}  // namespace

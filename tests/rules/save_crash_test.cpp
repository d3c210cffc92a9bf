// Whole saves cut short: for each kind of save, the writer is killed before each of its
// writes, or meets a full disk from each write on, or at that write only. After the next
// program's recovery every table checks, stock on hand is opening + receipts - usage, the
// sign carries its line's stamp, and the save is wholly there or wholly absent.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "data/save_journal.h"
#include "rules/stock.h"
#include "rules_fixture.h"
#include "support/child_process.h"
#include "xbase/compound_index.h"
#include "xbase/index_check.h"
#include "xbase/oslock.h"

namespace tbrules {
namespace {

namespace fs = std::filesystem;
using tb::data::Cursor;
using tbtest::ChildLink;
using tbtest::ChildProcess;

const std::vector<std::string> kTables = {"raw", "rsal", "rrcp", "rord", "sign", "maint2"};

// Opening stock of each item (on hand before any line of the fixture).
const std::map<std::string, double> kOpening = {{"A", 15}, {"B", 30}, {"C", 0}};

// The save of one kind, made on the tables of folder as the forms make it.
bool runSave(const fs::path& folder, const std::string& kind, bool& kept,
             const std::function<void()>& arm) {
    RecordingPrompts prompts;
    tb::data::Session s;
    s.setPrompts(&prompts);
    auto open = [&](const char* t) -> Cursor& {
        Cursor& c = s.open(t, folder / (std::string(t) + ".dbf"));
        c.setBuffering(tb::data::Buffering::Table);
        return c;
    };
    Cursor& sign = open("sign");
    Cursor& maint = open("maint2");
    Cursor& raw = open("raw");
    Cursor& rord = open("rord");
    Cursor& rsal = open("rsal");
    Cursor& rrcp = open("rrcp");
    // The maintenance form's materials overwrite the sign's face fields.
    tb::rules::postUsage(rsal, {.items = raw.storePtr(),
                                .signs = sign.storePtr(),
                                .signView = &sign,
                                .faces = kind == "maint" ? tb::rules::FaceFields::Overwrite
                                                         : tb::rules::FaceFields::WhereBlank});
    tb::rules::postReceipts(rrcp, {.items = raw.storePtr(), .orders = rord.storePtr()});
    rsal.goTop();
    if (kind == "new") {
        sign.goTop();
        sign.replace("road_name", txt("MILL CREEK ROAD"));
        sign.replace("notes", txt(std::string(200, 'n')));
        rsal.append();
        rsal.replace("tagnum", txt("A"));
        rsal.replace("loc", txt("M"));
        rsal.replace("rcvqty", num(2));
        rsal.replace("cost", num(4));
        rsal.replace("rcvdate", day(2026, 6, 1));
        rsal.replace("signnum", txt("7"));
    } else if (kind == "maint") {
        maint.append();
        maint.replace("maint_id", txt("J1"));
        maint.replace("sign_id", txt("7"));
        maint.replace("rep_work1", txt("REPLACE SIGN"));
        rsal.append();
        rsal.replace("tagnum", txt("A"));
        rsal.replace("loc", txt("M"));
        rsal.replace("rcvqty", num(1));
        rsal.replace("cost", num(4));
        rsal.replace("rcvdate", day(2026, 6, 3));
        rsal.replace("signnum", txt("7"));
        rsal.replace("maint_id", txt("J1"));
        rsal.replace("size", txt("36X36"));
    } else if (kind == "qty") {
        rsal.replace("rcvqty", num(5));
    } else if (kind == "item") {
        rsal.replace("tagnum", txt("B"));
    } else if (kind == "delete") {
        rsal.markDeleted();
    } else if (kind == "receipt") {
        rrcp.append();
        rrcp.replace("tagnum", txt("C"));
        rrcp.replace("loc", txt("M"));
        rrcp.replace("rcvqty", num(7));
        rrcp.replace("cost", num(3));
        rrcp.replace("rcvdate", day(2026, 6, 2));
    }
    arm();
    std::vector<tb::data::TableOutcome> outcomes;
    tb::data::UpdateRows(s, &prompts, {}, &outcomes);
    tb::xbase::faults::disarm();
    Cursor& lines = kind == "receipt" ? rrcp : rsal;
    kept = lines.hasChanges();
    for (const auto& o : outcomes)
        if (o.alias == lines.alias()) return o.ok;
    return false;
}

// The writer: "count", "kill n", "full n" (from write n on) or "once n" (write n only).
// Tells "N writes", then "ok" or "failed kept"/"failed dropped".
TB_CHILD(WholeSave, link) {
    tb::xbase::faults::gNoSync = true;
    const std::string how = link.arg(2);
    const uint64_t n = std::stoull(link.arg(3));
    bool kept = false;
    bool ok = runSave(link.arg(0), link.arg(1), kept, [&] {
        if (how == "kill") tb::xbase::faults::killAt(n);
        else if (how == "full") tb::xbase::faults::failFrom(n);
        else if (how == "once") tb::xbase::faults::failAt(n);
        else tb::xbase::faults::count();
    });
    std::string says = "N " + std::to_string(tb::xbase::faults::writes()) + "\n";
    says += ok ? "ok\n" : kept ? "failed kept\n" : "failed dropped\n";
    link.write(says);
    return 0;
}

// Another workstation: adds to an item's quantity on hand under its lock.
TB_CHILD(ChangeItem, link) {
    auto t = tb::xbase::openTable(link.arg(0), tb::xbase::OpenMode::Shared);
    const uint32_t rec = static_cast<uint32_t>(std::stoul(link.arg(1)));
    if (!t.table->lockRecord(rec)) return 1;
    tb::xbase::Record r = t.table->read(rec);
    int f = t.table->fieldIndex("qtyhand");
    t.table->set(r, f, Value::number(t.table->get(r, f).asDecimal() + Decimal(100, 0)));
    t.table->write(rec, r);
    t.table->unlockRecord(rec);
    return 0;
}

struct WriterRun {
    uint64_t writes = 0;
    std::string said;
};

WriterRun writer(const fs::path& folder, const std::string& kind, const std::string& how, uint64_t n) {
    ChildProcess c("WholeSave", {folder.string(), kind, how, std::to_string(n)});
    WriterRun r;
    std::string text = c.readAll();
    c.wait();
    std::istringstream in(text);
    std::string tag;
    if (in >> tag && tag == "N") in >> r.writes;
    std::getline(in, r.said);
    std::getline(in, r.said);
    return r;
}

// Every table's rows as text, the sign's own edit apart from the rest of its record.
struct State {
    std::map<std::string, std::vector<std::string>> rows;
    std::string signEdit;
    bool operator==(const State&) const = default;
};

State readState(const fs::path& folder) {
    State st;
    for (const std::string& name : kTables) {
        auto t = tb::xbase::Table::open(folder / (name + ".dbf"), tb::xbase::OpenMode::ReadOnly);
        for (uint32_t r = 1; r <= t->recordCount(); ++r) {
            tb::xbase::Record rec = t->read(r);
            std::string row = rec.deleted() ? "*" : " ";
            for (size_t f = 0; f < t->fields().size(); ++f) {
                std::string v = tb::data::trimRight(t->get(rec, int(f)).asText());
                const std::string& fn = t->fields()[f].name;
                if (name == "sign" && (fn == "ROAD_NAME" || fn == "NOTES"))
                    st.signEdit += v + "|";
                else
                    row += v + "|";
            }
            if (name == "maint2")
                st.signEdit += row + "\n";  // the job: a save of its own, as the sign's edit
            else
                st.rows[name].push_back(row);
        }
    }
    return st;
}

class WholeSaves : public RulesFixture {
  protected:
    void SetUp() override {
        RulesFixture::SetUp();
        make({"raw", "rsal", "sign", "rrcp", "rord", "maint2"});
        addRows("raw", {{{"tagnum", "A"}, {"loc", "M"}, {"qtyhand", "12"}, {"sellqty", "3"},
                         {"anotheri", "Y"}, {"cost", "4"}},
                        {{"tagnum", "B"}, {"loc", "M"}, {"qtyhand", "30"}},
                        {{"tagnum", "C"}, {"loc", "M"}, {"qtyord", "10"}}});
        addRows("rsal", {{{"tagnum", "A"}, {"loc", "M"}, {"rcvqty", "3"}, {"cost", "4"},
                          {"rcvdate", "20260501"}, {"signnum", "7"}}});
        addRows("sign", {{{"sign_id", "7"}, {"road_name", "OLD ROAD"}, {"notes", "short"},
                          {"replace", "20260501"}, {"times", "1"}, {"cost", "12"},
                          {"tagnum", "A"}}});
        addRows("rord", {{{"tagnum", "C"}, {"rcvdate", "20260101"}, {"rcvqty", "5"}},
                         {{"tagnum", "C"}, {"rcvdate", "20260201"}, {"rcvqty", "5"}}});
        base = root / "data";
        work = root / "work";
    }

    void fresh() {
        fs::remove_all(work);
        fs::copy(base, work);
    }

    static size_t journals(const fs::path& folder) {
        size_t n = 0;
        for (auto& e : fs::directory_iterator(folder))
            n += e.path().extension() == tb::data::kJournalExt;
        return n;
    }

    // The checks of any state after the recovery.
    void expectSound(const fs::path& folder, const std::string& where) {
        EXPECT_EQ(journals(folder), 0u) << where;
        for (const std::string& t : kTables) {
            std::ostringstream out;
            EXPECT_EQ(tb::xbase::checkTable(folder / (t + ".dbf"), out), 0) << where << ": " << out.str();
        }
        auto sum = [&](const char* table, const std::string& item) {
            auto t = tb::xbase::Table::open(folder / (std::string(table) + ".dbf"),
                                            tb::xbase::OpenMode::ReadOnly);
            double s = 0;
            for (uint32_t r = 1; r <= t->recordCount(); ++r) {
                tb::xbase::Record rec = t->read(r);
                if (!rec.deleted() &&
                    tb::data::trimRight(t->get(rec, t->fieldIndex("tagnum")).asText()) == item)
                    s += t->get(rec, t->fieldIndex("rcvqty")).asDouble();
            }
            return s;
        };
        auto raw = tb::xbase::Table::open(folder / "raw.dbf", tb::xbase::OpenMode::ReadOnly);
        for (uint32_t r = 1; r <= raw->recordCount(); ++r) {
            tb::xbase::Record rec = raw->read(r);
            std::string item = tb::data::trimRight(raw->get(rec, raw->fieldIndex("tagnum")).asText());
            double hand = raw->get(rec, raw->fieldIndex("qtyhand")).asDouble();
            EXPECT_EQ(hand, kOpening.at(item) + sum("rrcp", item) - sum("rsal", item))
                << where << ": item " << item;
        }
        // The sign's stamp is its live line's: cost = quantity x cost of the line.
        auto sign = tb::xbase::Table::open(folder / "sign.dbf", tb::xbase::OpenMode::ReadOnly);
        auto rsal = tb::xbase::Table::open(folder / "rsal.dbf", tb::xbase::OpenMode::ReadOnly);
        double stamp = 0;
        for (uint32_t r = 1; r <= rsal->recordCount(); ++r) {
            tb::xbase::Record rec = rsal->read(r);
            if (!rec.deleted() && tb::data::trimRight(rsal->get(rec, rsal->fieldIndex("tagnum")).asText()) == "A")
                stamp = rsal->get(rec, rsal->fieldIndex("rcvqty")).asDouble() *
                        rsal->get(rec, rsal->fieldIndex("cost")).asDouble();
        }
        if (stamp != 0) {
            EXPECT_EQ(sign->get(sign->read(1), sign->fieldIndex("cost")).asDouble(), stamp) << where;
        }
    }

    fs::path base, work;
};

struct Kind {
    const char* name;
    bool changesSign;  // the sign's own edit (or the job) is saved too, as a save of its own
    bool once;         // also a failure of each single write (the undo that can write)
};

TEST_F(WholeSaves, EverySaveKindLandsWholeOrNotAtAllThroughKillsAndFullDisks) {
    const std::vector<Kind> kinds = {
        {"new", true, true},     {"qty", false, false},    {"item", false, false},
        {"delete", false, true}, {"receipt", false, true}, {"maint", true, false}};
    for (const Kind& k : kinds) {
        fresh();
        const State before = readState(work);
        WriterRun counted = writer(work, k.name, "count", 0);
        ASSERT_EQ(counted.said, "ok") << k.name;
        const State after = readState(work);
        ASSERT_NE(before.rows, after.rows) << k.name;
        expectSound(work, std::string(k.name) + " unbroken");
        for (const char* how : {"kill", "full", "once"}) {
            if (std::string(how) == "once" && !k.once) continue;
            for (uint64_t n = 1; n <= counted.writes; ++n) {
                const std::string where = std::string(k.name) + " " + how + " " + std::to_string(n);
                fresh();
                WriterRun r = writer(work, k.name, how, n);
                if (std::string(how) != "kill") {
                    EXPECT_NE(r.said, "failed dropped") << where << ": the form keeps its edit";
                    if (std::string(how) == "once" && r.said != "ok") {
                        EXPECT_EQ(readState(work).rows, before.rows) << where << ": undone at once";
                        EXPECT_EQ(journals(work), 0u) << where;
                    }
                }
                tb::data::recoverSaves(work);
                State now = readState(work);
                expectSound(work, where);
                bool whole = now.rows == after.rows, absent = now.rows == before.rows;
                EXPECT_TRUE(whole || absent) << where;
                if (r.said == "ok") {
                    EXPECT_TRUE(whole) << where << ": acknowledged";
                } else if (r.said.rfind("failed", 0) == 0) {
                    EXPECT_TRUE(absent) << where << ": reported failed";
                }
                EXPECT_TRUE(now.signEdit == before.signEdit || now.signEdit == after.signEdit) << where;
                if (!k.changesSign) {
                    EXPECT_EQ(now.signEdit, before.signEdit) << where;
                }
            }
        }
    }
}

// Killed once the item is posted: another workstation adds 100 to it before the
// recovery; the recovery takes back only the posting's 2 and keeps the 100.
TEST_F(WholeSaves, AChangeMadeBetweenTheKillAndTheRecoveryStays) {
    fresh();
    WriterRun counted = writer(work, "qty", "count", 0);
    ASSERT_EQ(counted.said, "ok");
    bool tried = false, posted = false;
    for (uint64_t n = 1; n <= counted.writes; ++n) {
        fresh();
        writer(work, "qty", "kill", n);
        auto raw = tb::xbase::Table::open(work / "raw.dbf", tb::xbase::OpenMode::ReadOnly);
        double hand = raw->get(raw->read(1), raw->fieldIndex("qtyhand")).asDouble();
        raw.reset();
        if (hand != 10) continue;  // the item is not posted at this kill
        // The first kill after the posting falls before its journal mark: whether the
        // item was written is told by comparing, and the other station's change hides it.
        if (!posted) {
            posted = true;
            continue;
        }
        tried = true;
        ChildProcess other("ChangeItem", {(work / "raw.dbf").string(), "1"});
        ASSERT_EQ(other.wait(), 0);
        tb::data::recoverSaves(work);
        const std::string where = "kill " + std::to_string(n);
        EXPECT_EQ(number("raw", 1, "qtyhand"), 12) << where << " (base)";
        auto now = tb::xbase::Table::open(work / "raw.dbf", tb::xbase::OpenMode::ReadOnly);
        EXPECT_EQ(now->get(now->read(1), now->fieldIndex("qtyhand")).asDouble(), 112) << where;
        EXPECT_EQ(now->get(now->read(1), now->fieldIndex("sellqty")).asDouble(), 3) << where;
        EXPECT_EQ(journals(work), 0u) << where;
    }
    EXPECT_TRUE(tried) << "no kill fell after the item's posting";
}

}  // namespace
}  // namespace tbrules

// Whole saves cut short: for each kind of save, the writer is killed before each of its
// writes, or meets a full disk from each write on, or at that write only. After the next
// program's recovery every table checks, stock on hand is opening + receipts - usage, the
// sign carries its line's stamp, and the save is wholly there or wholly absent.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <thread>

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

// A table of folder opened in s, its changes buffered as a form buffers them.
Cursor& openBuffered(tb::data::Session& s, const fs::path& folder, const char* t) {
    Cursor& c = s.open(t, folder / (std::string(t) + ".dbf"));
    c.setBuffering(tb::data::Buffering::Table);
    return c;
}

// The save of one kind, made on the tables of folder as the forms make it.
bool runSave(const fs::path& folder, const std::string& kind, bool& kept,
             const std::function<void()>& arm) {
    RecordingPrompts prompts;
    tb::data::Session s;
    s.setPrompts(&prompts);
    auto open = [&](const char* t) -> Cursor& { return openBuffered(s, folder, t); };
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
    } else if (kind == "usage" || kind == "receipt2") {
        // A second station's new line, told by its date.
        Cursor& c = kind == "usage" ? rsal : rrcp;
        c.append();
        c.replace("tagnum", txt("A"));
        c.replace("loc", txt("M"));
        c.replace("rcvqty", num(kind == "usage" ? 1 : 4));
        c.replace("cost", num(3));
        c.replace("rcvdate", day(2027, 1, 1));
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
    Cursor& lines = kind == "receipt" || kind == "receipt2" ? rrcp : rsal;
    kept = lines.hasChanges();
    for (const auto& o : outcomes)
        if (o.alias == lines.alias()) return o.ok;
    return false;
}

// The writer: "count", "kill n", "full n" (from write n on) or "once n" (write n only),
// or write n torn after its first b bytes, then "tear n b" killed or "tearfull n b" full
// from there on. Tells "N writes", then "ok" or "failed kept"/"failed dropped".
TB_CHILD(WholeSave, link) {
    tb::xbase::faults::gNoSync = true;
    const std::string how = link.arg(2);
    const uint64_t n = std::stoull(link.arg(3));
    const size_t bytes = link.argCount() > 4 ? std::stoull(link.arg(4)) : 0;
    bool kept = false;
    bool ok = runSave(link.arg(0), link.arg(1), kept, [&] {
        if (how == "kill") tb::xbase::faults::killAt(n);
        else if (how == "full") tb::xbase::faults::failFrom(n);
        else if (how == "once") tb::xbase::faults::failAt(n);
        else if (how == "tear") tb::xbase::faults::shortAt(n, bytes);
        else if (how == "tearfull") tb::xbase::faults::shortAt(n, bytes, true);
        else tb::xbase::faults::count();
    });
    std::string says = "N " + std::to_string(tb::xbase::faults::writes()) + "\n";
    says += ok ? "ok\n" : kept ? "failed kept\n" : "failed dropped\n";
    link.write(says);
    return 0;
}

// A station of the load test: saves usage and receipt lines of its own, edits, deletes
// and moves them, until its time is up, and is killed at a random write of some saves
// (its seed fixes which). Before each save it notes "try <op> <line>", after an
// acknowledged one "ack <op> <line> <value>", in its own file.
TB_CHILD(LoadStation, link) {
    tb::xbase::faults::gNoSync = true;
    const fs::path folder = link.arg(0);
    std::mt19937 rng(static_cast<unsigned>(std::stoul(link.arg(1))));
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::milliseconds(std::stoll(link.arg(2)));
    std::ofstream notes(link.arg(3), std::ios::app);
    auto note = [&](const std::string& text) { notes << text << std::endl; };
    RecordingPrompts prompts;
    tb::data::Session s;
    s.setPrompts(&prompts);
    auto open = [&](const char* t) -> Cursor& { return openBuffered(s, folder, t); };
    Cursor& sign = open("sign");
    Cursor& raw = open("raw");
    Cursor& rord = open("rord");
    Cursor& rsal = open("rsal");
    Cursor& rrcp = open("rrcp");
    tb::rules::postUsage(rsal, {.items = raw.storePtr(), .signs = sign.storePtr(), .signView = &sign});
    tb::rules::postReceipts(rrcp, {.items = raw.storePtr(), .orders = rord.storePtr()});
    const char* items[] = {"A", "B", "C"};
    std::vector<std::pair<std::string, bool>> mine;  // live lines of this run: tag, usage
    for (int i = 0; std::chrono::steady_clock::now() < until; ++i) {
        const std::string tag = link.arg(1) + "-" + std::to_string(i);
        int op = static_cast<int>(rng() % 5);
        if (mine.empty()) op %= 2;
        std::string line = tag, value;
        size_t which = mine.empty() ? 0 : rng() % mine.size();
        bool usage = op == 0 || (op > 1 && mine[which].second);
        Cursor& c = usage ? rsal : rrcp;
        if (op <= 1) {
            c.append();
            c.replace("tagnum", txt(items[rng() % 3]));
            c.replace("loc", txt("M"));
            c.replace("rcvqty", num(1 + static_cast<int>(rng() % 4)));
            c.replace("cost", num(2));
            c.replace("rcvdate", day(2027, 1, 1));
            c.replace("comments", txt(tag));
        } else {
            line = mine[which].first;
            c.goTop();
            if (!c.locate([&](const Cursor& k) { return tb::data::trimRight(k.text("comments")) == line; }))
                continue;
            if (op == 2) {
                value = std::to_string(1 + rng() % 6);
                c.replace("rcvqty", num(std::stoi(value)));
            } else if (op == 3) {
                c.markDeleted();
            } else {
                value = items[rng() % 3];
                c.replace("tagnum", txt(value));
            }
        }
        const char* ops[] = {"usage", "receipt", "qty", "delete", "move"};
        note(std::string("try ") + ops[op] + " " + line);
        if (rng() % 5 == 0) tb::xbase::faults::killAt(1 + rng() % 60);
        std::vector<tb::data::TableOutcome> outcomes;
        tb::data::UpdateRows(s, &prompts, {}, &outcomes);
        tb::xbase::faults::disarm();
        bool ok = false;
        for (const auto& o : outcomes)
            if (o.alias == c.alias()) ok = o.ok;
        if (c.hasChanges()) c.revert();
        if (!ok) continue;
        note(std::string("ack ") + ops[op] + " " + line + " " + value);
        if (op <= 1) mine.push_back({tag, usage});
        if (op == 3) mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(which));
    }
    return 0;
}

// A second station: makes its edit, tells so, and saves when told. Tells "ok" or why not.
TB_CHILD(SecondStation, link) {
    tb::xbase::faults::gNoSync = true;
    bool kept = false;
    bool ok = runSave(link.arg(0), link.arg(1), kept, [&] {
        link.send();
        link.receive();
    });
    link.write(ok ? "ok\n" : "failed\n");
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

// Another program's recovery of the folder: killed before its n-th write ("0": counts),
// or with a full disk from it on ("full"). Tells the number of writes.
TB_CHILD(Recover, link) {
    tb::xbase::faults::gNoSync = true;
    const uint64_t n = std::stoull(link.arg(1));
    if (link.argCount() > 2)
        tb::xbase::faults::failFrom(n);
    else
        n ? tb::xbase::faults::killAt(n) : tb::xbase::faults::count();
    const tb::data::Recovery r = tb::data::recoverFolder(link.arg(0));
    tb::xbase::faults::disarm();
    if (link.argCount() > 3) {  // tells what is unfinished instead
        link.write(tb::data::unfinishedSavesText(r));
        return 0;
    }
    link.write(std::to_string(tb::xbase::faults::writes()));
    return 0;
}

TB_CHILD(RecoverWhenTold, link) {
    link.receive();
    if (link.argCount() > 1) {  // holds the lock of the journal being made instead
        std::string made;
        for (auto& e : fs::directory_iterator(link.arg(0)))
            if (e.path().extension() == tb::data::kNewJournalExt) made = e.path().string();
        tb::xbase::OsFile f = tb::xbase::OsFile::open(made, tb::xbase::FileAccess::ReadWrite);
        if (!f.tryLock(0x7FFFFFFF, 1, true)) return 1;
        link.send();
        link.receive();
        return 0;
    }
    tb::data::recoverSaves(link.arg(0));
    link.send();
    return 0;
}

uint64_t recoverer(const fs::path& folder, uint64_t killAt, bool full = false) {
    std::vector<std::string> args = {folder.string(), std::to_string(killAt)};
    if (full) args.push_back("full");
    ChildProcess c("Recover", args);
    std::string said = c.readAll();
    c.wait();
    return said.empty() ? 0 : std::stoull(said);
}

// Another workstation that does not read journals, changing a table under its record's
// lock with its index kept: "comment" of a usage line, "quantity" of a usage line with
// its item posted as a station posts it, the "item" description, or "pack" of the items.
TB_CHILD(OtherStation, link) {
    const fs::path folder = link.arg(0);
    const std::string what = link.arg(1);
    const uint32_t rec = static_cast<uint32_t>(std::stoul(link.arg(2)));
    auto change = [&](const char* table, uint32_t r, const char* field,
                      const std::function<Value(const Value&)>& to) {
        auto t = tb::xbase::openTable(folder / table, tb::xbase::OpenMode::Shared);
        if (r == 0 || r > t.table->recordCount() || !t.table->lockRecord(r)) return false;
        tb::xbase::Record row = t.table->read(r);
        int f = t.table->fieldIndex(field);
        t.table->set(row, f, to(t.table->get(row, f)));
        t.table->write(r, row);
        t.table->unlockRecord(r);
        return true;
    };
    if (what == "pack" || what == "packlines") {
        auto t = tb::xbase::openTable(folder / (what == "pack" ? "raw.dbf" : "rsal.dbf"),
                                      tb::xbase::OpenMode::Exclusive);
        t.table->pack();
        return 0;
    }
    if (what == "append") {  // a line of its own, posting nothing
        auto t = tb::xbase::openTable(folder / "rsal.dbf", tb::xbase::OpenMode::Shared);
        tb::xbase::Record row = t.table->read(1);
        row.bytes[0] = ' ';
        t.table->set(row, t.table->fieldIndex("comments"), Value::text("SIBLING"));
        t.table->set(row, t.table->fieldIndex("rcvqty"), Value::number(Decimal(0, 0)));
        t.table->append(row);
        return 0;
    }
    if (what == "structure") {  // the lines table made again with one field more
        const fs::path lines = folder / "rsal.dbf", made = folder / "rsalnew.dbf";
        {
            auto t = tb::xbase::Table::open(lines, tb::xbase::OpenMode::Exclusive);
            std::vector<tb::xbase::FieldDef> fields = t->fields();
            fields.push_back(tb::xbase::field("EXTRA", 'C', 4));
            auto n = tb::xbase::Table::create(made, fields);
            n->appendFrom(*t, false);
        }
        fs::remove(folder / "rsal.cdx");
        fs::rename(made, lines);
        if (fs::exists(folder / "rsalnew.fpt")) fs::rename(folder / "rsalnew.fpt", folder / "rsal.fpt");
        return 0;
    }
    if (what == "item") {
        change("raw.dbf", rec, "desc", [](const Value&) { return Value::text("RENAMED"); });
        return 0;
    }
    if (what == "comment") {
        change("rsal.dbf", rec, "comments", [](const Value&) { return Value::text("SEEN"); });
        return 0;
    }
    // One more used on the line, and one less on hand of its item (the first).
    if (change("rsal.dbf", rec, "rcvqty",
               [](const Value& v) { return Value::number(v.asDecimal() + Decimal(1, 0)); })) {
        change("raw.dbf", 1, "qtyhand",
               [](const Value& v) { return Value::number(v.asDecimal() - Decimal(1, 0)); });
    }
    return 0;
}

struct WriterRun {
    uint64_t writes = 0;
    std::string said;
};

WriterRun writer(const fs::path& folder, const std::string& kind, const std::string& how, uint64_t n,
                 size_t bytes = 0) {
    ChildProcess c("WholeSave", {folder.string(), kind, how, std::to_string(n), std::to_string(bytes)});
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
    void expectSound(const fs::path& folder, const std::string& where, bool stamped = true) {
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
            if (rec.deleted()) continue;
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
        if (stamp != 0 && stamped) {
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

// The folder's journal (named, not the one being made) and its size; 0 when none.
uint64_t journalSize(const fs::path& folder, fs::path* which = nullptr) {
    for (auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == tb::data::kJournalExt) {
            if (which) *which = e.path();
            return fs::file_size(e.path());
        }
    return 0;
}

// A write of the journal cut short, by a kill in the middle of it or by a disk that filled
// there, leaves a torn last line: recovery drops it, as the write that did not happen, and
// finishes. At each write that adds a line, the engine's own write puts half the line: then
// killed, the recovery ends as it ends for the kill before that write; with the disk full
// from there on (the save failed and kept its edit), the save is absent once space is free.
TEST_F(WholeSaves, ATornLastLineIsTheWriteThatDidNotHappen) {
    for (const char* kind : {"new", "receipt", "qty", "delete", "maint"}) {
        fresh();
        const State before = readState(work);
        WriterRun counted = writer(work, kind, "count", 0);
        ASSERT_EQ(counted.said, "ok") << kind;
        // Kills: the journal's size before each write, and how the recovery ends then.
        std::vector<uint64_t> size(counted.writes + 2, 0);
        std::vector<State> recovered(counted.writes + 2);
        for (uint64_t n = 1; n <= counted.writes; ++n) {
            fresh();
            writer(work, kind, "kill", n);
            size[n] = journalSize(work);
            tb::data::recoverSaves(work);
            recovered[n] = readState(work);
        }
        size_t tornLines = 0, tornFull = 0;
        for (uint64_t n = 2; n <= counted.writes; ++n) {
            if (!size[n - 1] || size[n] <= size[n - 1]) continue;
            // Write n - 1 added a line: half of it goes out.
            const size_t half = static_cast<size_t>(size[n] - size[n - 1]) / 2;
            const std::string where = std::string(kind) + " write " + std::to_string(n - 1) + " torn";
            fresh();
            writer(work, kind, "tear", n - 1, half);
            ASSERT_EQ(journalSize(work), size[n - 1] + half) << where;
            tb::data::Recovery r = tb::data::recoverFolder(work);
            EXPECT_TRUE(r.finished() && r.setAside.empty()) << where;
            EXPECT_EQ(r.undone, 1u) << where;
            expectSound(work, where);
            EXPECT_TRUE(readState(work) == recovered[n - 1]) << where;
            ++tornLines;
            fresh();
            WriterRun w = writer(work, kind, "tearfull", n - 1, half);
            if (w.said == "ok") continue;  // the line of the save's end: it is through
            EXPECT_EQ(w.said, "failed kept") << where << ", disk full";
            if (journalSize(work) != size[n - 1] + half) continue;  // the undo got through
            r = tb::data::recoverFolder(work);
            EXPECT_TRUE(r.finished() && r.setAside.empty()) << where << ", disk full";
            expectSound(work, where + ", disk full");
            EXPECT_EQ(readState(work).rows, before.rows) << where << ", disk full: the failed save is absent";
            ++tornFull;
        }
        EXPECT_GT(tornLines, 2u) << kind;
        EXPECT_GT(tornFull, 0u) << kind;
    }
}

// While the disk is full a recovery can not write: the journal waits, said as a disk that
// can not be written, not as a journal in use.
TEST_F(WholeSaves, ARecoveryOnAFullDiskSaysSo) {
    fresh();
    WriterRun counted = writer(work, "qty", "count", 0);
    fresh();
    writer(work, "qty", "kill", counted.writes);
    ChildProcess c("Recover", {work.string(), "1", "full", "say"});
    const std::string said = c.readAll();
    c.wait();
    EXPECT_EQ(said.find("in use"), std::string::npos) << said;
    EXPECT_NE(said.find("No space left on device"), std::string::npos) << said;
    EXPECT_EQ(journals(work), 1u);
    tb::data::recoverSaves(work);
    expectSound(work, "after space was freed");
}

// Eight stations on one folder save at once for a few seconds, each killed at a random
// write of some saves and started again: after the last recovery no acknowledged line is
// lost, each holds what its last acknowledged save gave it, the stock equation holds for
// every item, every table checks (the lines tables' indexes split pages under the kills)
// and nothing was refused.
TEST_F(WholeSaves, EightStationsKilledAtRandomLoseNoAcknowledgedLine) {
    fresh();
    constexpr int kStations = 8;
    constexpr int kMilliseconds = 3000;
    uint32_t seed = 20261229;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kMilliseconds);
    std::vector<fs::path> notes;
    std::vector<std::unique_ptr<ChildProcess>> running(kStations);
    auto start = [&](int slot) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        notes.push_back(root / ("station-" + std::to_string(seed) + ".txt"));
        running[static_cast<size_t>(slot)] = std::make_unique<ChildProcess>(
            "LoadStation", std::vector<std::string>{work.string(), std::to_string(seed++),
                                                    std::to_string(std::max<long long>(left.count(), 1)),
                                                    notes.back().string()});
    };
    for (int i = 0; i < kStations; ++i) start(i);
    int killed = 0;
    for (;;) {
        bool any = false;
        for (int i = 0; i < kStations; ++i) {
            auto& c = running[static_cast<size_t>(i)];
            if (!c) continue;
            if (c->running()) {
                any = true;
                continue;
            }
            const int code = c->wait();
            ASSERT_TRUE(code == 0 || code == 137) << "station ended with " << code;
            c.reset();
            if (code == 137) {
                ++killed;
                if (std::chrono::steady_clock::now() < until) start(i);
                any = true;
            }
        }
        if (!any) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GT(killed, 0);
    tb::data::Recovery r = tb::data::recoverFolder(work);
    EXPECT_TRUE(r.finished() && r.setAside.empty()) << tb::data::unfinishedSavesText(r);
    expectSound(work, "load", false);
    // What each line must be: its last acknowledged save's, unless a save of it was cut
    // short by the kill that ended its station (then either).
    struct Want {
        bool live = true;
        std::string qty, item;
        bool unsure = false;
    };
    std::map<std::string, Want> want;
    size_t acks = 0;
    for (const fs::path& f : notes) {
        std::ifstream in(f);
        std::vector<std::string> lines;
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        for (size_t k = 0; k < lines.size(); ++k) {
            std::istringstream w(lines[k]);
            std::string what, op, line, value;
            w >> what >> op >> line >> value;
            if (what == "try" && k + 1 == lines.size()) want[line].unsure = true;
            if (what != "ack") continue;
            ++acks;
            Want& x = want[line];
            if (op == "delete") x.live = false;
            if (op == "qty") x.qty = value;
            if (op == "move") x.item = value;
        }
    }
    EXPECT_GT(acks, 20u);
    std::map<std::string, std::pair<bool, tb::xbase::Record>> found;
    std::map<std::string, std::pair<std::string, std::string>> values;  // qty, item
    for (const char* table : {"rsal.dbf", "rrcp.dbf"}) {
        auto t = tb::xbase::Table::open(work / table, tb::xbase::OpenMode::ReadOnly);
        for (uint32_t k = 1; k <= t->recordCount(); ++k) {
            tb::xbase::Record rec = t->read(k);
            const std::string tag = tb::data::trimRight(t->get(rec, t->fieldIndex("comments")).asText());
            if (tag.empty()) continue;
            EXPECT_FALSE(found.count(tag) && !found[tag].first && !rec.deleted()) << tag << " twice";
            if (found.count(tag) && !found[tag].first) continue;
            found[tag] = {rec.deleted(), rec};
            values[tag] = {std::to_string(static_cast<int>(t->get(rec, t->fieldIndex("rcvqty")).asDouble())),
                           tb::data::trimRight(t->get(rec, t->fieldIndex("tagnum")).asText())};
        }
    }
    for (const auto& [line, x] : want) {
        if (x.unsure) continue;
        auto it = found.find(line);
        ASSERT_NE(it, found.end()) << line << ": acknowledged, and lost";
        EXPECT_EQ(!it->second.first, x.live) << line;
        if (!x.live) continue;
        if (!x.qty.empty()) {
            EXPECT_EQ(values[line].first, x.qty) << line;
        }
        if (!x.item.empty()) {
            EXPECT_EQ(values[line].second, x.item) << line;
        }
    }
}

// Lines of the second station's own (told by their date) in a table, live ones.
int secondLines(const fs::path& folder, const char* table) {
    auto t = tb::xbase::Table::open(folder / table, tb::xbase::OpenMode::ReadOnly);
    int n = 0;
    for (uint32_t r = 1; r <= t->recordCount(); ++r) {
        tb::xbase::Record rec = t->read(r);
        const auto& f = t->fields()[static_cast<size_t>(t->fieldIndex("rcvdate"))];
        n += !rec.deleted() && rec.bytes.compare(f.offset, 8, "20270101") == 0;
    }
    return n;
}

// Two stations on one folder: one is killed at each write of its save, then a second
// station (a process of its own) saves into the same tables: a usage line or a receipt of
// the same item, an edit, a deletion or a move of the line. The second station finishes
// the dead save before it writes, whatever its save: after it nothing is left to recover,
// its acknowledged save is there, and the stock equation holds.
TEST_F(WholeSaves, ASecondStationFinishesADeadSaveBeforeItWrites) {
    const std::vector<const char*> killedKinds = {"new", "receipt", "qty", "delete", "item", "maint"};
    const std::vector<const char*> secondKinds = {"usage", "receipt2", "qty", "delete", "item"};
    size_t turn = 0;
    for (const char* kind : killedKinds) {
        fresh();
        WriterRun counted = writer(work, kind, "count", 0);
        ASSERT_EQ(counted.said, "ok") << kind;
        for (uint64_t n = 1; n <= counted.writes; ++n) {
            const std::string second = secondKinds[turn++ % secondKinds.size()];
            const std::string where = std::string(kind) + " kill " + std::to_string(n) +
                                      ", then the second station's " + second;
            fresh();
            // The second station has its tables open and its edit made before the kill.
            ChildProcess other("SecondStation", {work.string(), second});
            ASSERT_EQ(other.receive(), 'x') << where;
            writer(work, kind, "kill", n);
            other.send();
            WriterRun s;
            std::getline(std::istringstream(other.readAll()), s.said);
            other.wait();
            if (second == "usage" || second == "receipt2") {
                EXPECT_EQ(s.said, "ok") << where << ": a new line waits for nothing";
            }
            if (s.said == "ok") {
                EXPECT_EQ(journals(work), 0u) << where << ": finished before the second wrote";
                if (second == "usage") {
                    EXPECT_EQ(secondLines(work, "rsal.dbf"), 1) << where;
                }
                if (second == "receipt2") {
                    EXPECT_EQ(secondLines(work, "rrcp.dbf"), 1) << where;
                }
            }
            tb::data::Recovery r = tb::data::recoverFolder(work);
            EXPECT_TRUE(r.finished() && r.setAside.empty()) << where;
            expectSound(work, where, false);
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

// The recovery itself killed at each of its writes, and run again by the next program:
// for every kill of every kind of save, the save ends whole or absent.
TEST_F(WholeSaves, ARecoveryKilledAtAnyOfItsWritesAndRunAgainLeavesTheSaveWholeOrAbsent) {
    const fs::path killed = root / "killed";
    auto put = [&](const fs::path& from, const fs::path& to) {
        fs::remove_all(to);
        fs::copy(from, to);
    };
    for (const char* kind : {"new", "maint", "receipt", "qty", "delete"}) {
        fresh();
        const State before = readState(work);
        WriterRun counted = writer(work, kind, "count", 0);
        ASSERT_EQ(counted.said, "ok") << kind;
        const State after = readState(work);
        for (uint64_t n = 1; n <= counted.writes; ++n) {
            fresh();
            writer(work, kind, "kill", n);
            put(work, killed);
            const uint64_t writes = recoverer(work, 0);
            for (uint64_t m = 1; m <= writes; ++m) {
                const std::string where = std::string(kind) + " kill " + std::to_string(n) +
                                          ", recovery killed at " + std::to_string(m);
                put(killed, work);
                recoverer(work, m);
                tb::data::recoverSaves(work);
                State now = readState(work);
                expectSound(work, where);
                EXPECT_TRUE(now.rows == after.rows || now.rows == before.rows) << where;
            }
        }
    }
}

// A recovery that meets a full disk at any of its writes stops with the journal kept;
// the next one finishes the save's undo.
TEST_F(WholeSaves, ARecoveryThatCanNotWriteKeepsTheJournalForTheNext) {
    fresh();
    const State before = readState(work);
    WriterRun counted = writer(work, "new", "count", 0);
    const fs::path killed = root / "killed";
    fresh();
    writer(work, "new", "kill", counted.writes);  // every row written, the end not
    fs::remove_all(killed);
    fs::copy(work, killed);
    const uint64_t writes = recoverer(work, 0);
    ASSERT_GT(writes, 2u);
    for (uint64_t m = 1; m <= writes; ++m) {
        const std::string where = "full from " + std::to_string(m);
        fs::remove_all(work);
        fs::copy(killed, work);
        recoverer(work, m, true);
        // Kept for the next try, unless the undo was through (the tables' own closing
        // writes come after the journal is gone).
        EXPECT_TRUE(journals(work) == 1 || readState(work).rows == before.rows) << where;
        tb::data::recoverSaves(work);
        expectSound(work, where);
        EXPECT_EQ(readState(work).rows, before.rows) << where;
    }
}

// CRC-32 of the zip format, as the journal's lines carry it.
uint32_t crc32(uint32_t seed, std::string_view s) {
    uint32_t c = ~seed;
    for (unsigned char b : s) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return ~c;
}

std::string hexOf(std::string_view s) {
    std::string out;
    char buf[3];
    for (unsigned char c : s) {
        std::snprintf(buf, sizeof buf, "%02x", c);
        out += buf;
    }
    return out;
}

// A journal's lines without their checksums, written back with checksums that check.
struct JournalText {
    uint32_t count = 0;
    std::vector<std::string> lines;

    static JournalText read(const std::string& text) {
        JournalText j;
        j.count = static_cast<uint32_t>(std::stoul(text.substr(9, 8)));
        std::istringstream in(text.substr(27));
        for (std::string line; std::getline(in, line);)
            j.lines.push_back(line.substr(0, line.rfind(' ')));
        return j;
    }
    std::string text() const {
        char head[32];
        std::snprintf(head, sizeof head, "TBSAVE 3 %08u", count);
        char sum[16];
        std::snprintf(sum, sizeof sum, " %08x\n", crc32(0, head));
        std::string out = std::string(head) + sum;
        uint32_t chain = 0;
        for (const std::string& l : lines) {
            chain = crc32(chain, l);
            std::snprintf(sum, sizeof sum, " %08x\n", chain);
            out += l + sum;
        }
        return out;
    }
    // The first line of a rewrite of the items, naming another file.
    void rename(const std::string& name) {
        for (std::string& l : lines) {
            std::istringstream w(l);
            std::string kind, recno, file;
            w >> kind >> recno >> file;
            if (kind == "W" && file == hexOf("raw.dbf")) {
                l.replace(kind.size() + recno.size() + 2, file.size(), hexOf(name));
                return;
            }
        }
        ADD_FAILURE() << "no rewrite of the items";
    }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::map<std::string, std::string> filesOf(const fs::path& folder) {
    std::map<std::string, std::string> out;
    // Journals aside: a test that moves them compares them itself.
    for (auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file() && e.path().extension() != tb::data::kJournalExt)
            out[e.path().string()] = slurp(e.path());
    return out;
}

// The folder's journal ends with an append and no mark that it was counted.
bool appendUnmarked(const fs::path& folder) {
    for (auto& e : fs::directory_iterator(folder)) {
        if (e.path().extension() != tb::data::kJournalExt) continue;
        JournalText j = JournalText::read(slurp(e.path()));
        return !j.lines.empty() && j.lines.back()[0] == 'A';
    }
    return false;
}

fs::path refusedFolder(const fs::path& folder) { return folder / tb::data::kRefusedFolder; }

// Journals put in the folder by hand, damaged, or naming what recovery must not write
// (a table outside the folder, an index or memo file, a missing table, a name another
// system reads as a table, a folder, links), and journals that are links, folders or
// larger than any save: none is replayed, each is moved aside whole into the folder's
// own place for refused journals, reported once with where it went and what it held, and
// nothing else is written.
TEST_F(WholeSaves, APlantedOrDamagedJournalIsRefusedSetAsideAndReportedOnce) {
    fresh();
    WriterRun counted = writer(work, "qty", "count", 0);
    ASSERT_EQ(counted.said, "ok");
    const fs::path victim = root / "victim";
    struct Case {
        const char* name;
        std::function<std::string(JournalText&, const std::string& text)> make;
        const char* why;  // in the reason
        std::function<void(const fs::path& journal)> place = nullptr;  // instead of a file
    };
    auto renamed = [](const std::string& to) {
        return [to](JournalText& j, const std::string&) {
            j.rename(to);
            return j.text();
        };
    };
    const std::vector<Case> cases = {
        {"absolute path",
         [&](JournalText& j, const std::string&) {
             j.rename((victim / "raw.dbf").string());
             return j.text();
         },
         "outside its folder"},
        {"climbs out", renamed("../victim/raw.dbf"), "outside its folder"},
        {"a link out of the folder",
         [&](JournalText& j, const std::string&) {
             fs::create_symlink(victim / "raw.dbf", work / "link.dbf");
             j.rename("link.dbf");
             return j.text();
         },
         "is a link"},
        {"the index", renamed("raw.cdx"), "not a table"},
        {"the memo", renamed("sign.fpt"), "not a table"},
        {"a missing table", renamed("gone.dbf"), "is not there"},
        {"a trailing blank", renamed("raw.dbf "), "ends in a blank or a dot"},
        {"a trailing dot", renamed("raw.dbf."), "ends in a blank or a dot"},
        {"a folder",
         [&](JournalText& j, const std::string&) {
             fs::create_directory(work / "dir.dbf");
             j.rename("dir.dbf");
             return j.text();
         },
         "is a folder"},
        {"its index a link to another folder's",
         [&](JournalText& j, const std::string& text) {
             fs::remove(work / "raw.cdx");
             fs::create_symlink(victim / "raw.cdx", work / "raw.cdx");
             (void)j;
             return text;
         },
         "raw.cdx is a link"},
        {"a hard link to another folder's table",
         [&](JournalText&, const std::string& text) {
             fs::remove(work / "raw.dbf");
             fs::create_hard_link(victim / "raw.dbf", work / "raw.dbf");
             return text;
         },
         "raw.dbf has other links"},
        {"a bad checksum",
         [&](JournalText&, const std::string& text) {
             std::string t = text;
             size_t at = t.find("\nW ") + 40;
             t[at] = t[at] == '0' ? '1' : '0';
             return t;
         },
         "does not check"},
        {"a wrong count",
         [&](JournalText& j, const std::string&) {
             ++j.count;
             return j.text();
         },
         "lines"},
        {"lines lost at the end",
         [&](JournalText& j, const std::string&) {
             while (!j.lines.empty() && j.lines.back()[0] != 'W') j.lines.pop_back();
             j.lines.pop_back();
             return j.text();
         },
         "lines"},
        {"a line cut short before the last",
         [&](JournalText&, const std::string& text) {
             size_t at = text.find("\nW ") + 60;
             return text.substr(0, at) + text.substr(text.find('\n', at));
         },
         "does not check"},
        {"an older version's",
         [&](JournalText&, const std::string& text) {
             std::string t = text;
             t[7] = '2';
             return t;
         },
         "another version"},
        {"the journal a link", nullptr, "is a link",
         [&](const fs::path& journal) {
             std::ofstream(root / "elsewhere.tbj") << "x";
             fs::create_symlink(root / "elsewhere.tbj", journal);
         }},
        {"the journal with another hard link", nullptr, "has other links",
         [&](const fs::path& journal) {
             std::ofstream(journal) << slurp(work / "kept.tbj");
             fs::create_hard_link(journal, root / "other-name.tbj");
         }},
        {"the journal a folder", nullptr, "is a folder",
         [&](const fs::path& journal) { fs::create_directory(journal); }},
        {"larger than any save", nullptr, "larger",
         [&](const fs::path& journal) {
             std::ofstream(journal, std::ios::binary) << slurp(work / "kept.tbj");
             fs::resize_file(journal, tb::data::kJournalLimit + 1);  // sparse
         }},
    };
    std::vector<std::string> told;
    tb::data::setJournalReporter([&](const fs::path& f, const std::string& why) {
        told.push_back(f.filename().string() + ": " + why);
    });
    for (const Case& c : cases) {
        fresh();
        // Killed before its journal's end: every row is written.
        writer(work, "qty", "kill", counted.writes);
        fs::remove_all(victim);
        fs::create_directories(victim);
        for (const char* f : {"raw.dbf", "raw.cdx", "raw.fpt"})
            if (fs::exists(work / f)) fs::copy_file(work / f, victim / f);
        fs::path journal;
        for (auto& e : fs::directory_iterator(work))
            if (e.path().extension() == tb::data::kJournalExt) journal = e.path();
        ASSERT_FALSE(journal.empty()) << c.name;
        // Each case under a name of its own, as each is told once per program.
        const fs::path planted =
            work / ("tbsave-" + std::string(16, 'a' + (&c - cases.data())) + ".tbj");
        const std::string text = slurp(journal);
        JournalText j = JournalText::read(text);
        ASSERT_EQ(j.text(), text) << c.name << ": the test reads the journal as it is";
        fs::rename(journal, work / "kept.tbj");
        if (c.place) {
            c.place(planted);
        } else {
            std::ofstream out(planted, std::ios::binary);
            out << c.make(j, text);
        }
        fs::remove(work / "kept.tbj");
        auto filesBefore = filesOf(root);
        told.clear();
        tb::data::Recovery r = tb::data::recoverFolder(work);
        EXPECT_EQ(r.undone, 0u) << c.name;
        EXPECT_TRUE(r.finished()) << c.name << ": " << tb::data::unfinishedSavesText(r);
        ASSERT_EQ(r.setAside.size(), 1u) << c.name;
        const auto& aside = r.setAside[0];
        EXPECT_EQ(aside.journal, planted) << c.name;
        EXPECT_NE(aside.why.find(c.why), std::string::npos) << c.name << ": " << aside.why;
        EXPECT_EQ(aside.movedTo, refusedFolder(work) / planted.filename()) << c.name;
        EXPECT_FALSE(fs::exists(fs::symlink_status(planted))) << c.name;
        ASSERT_EQ(told.size(), 1u) << c.name;
        EXPECT_NE(told[0].find(aside.movedTo.string()), std::string::npos) << told[0];
        EXPECT_NE(told[0].find("held"), std::string::npos) << told[0];
        // Nothing written but the move of the journal.
        auto filesAfter = filesOf(root);
        for (auto it = filesBefore.begin(); it != filesBefore.end();)
            it = it->first.find(planted.filename().string()) != std::string::npos
                     ? filesBefore.erase(it)
                     : std::next(it);
        for (auto it = filesAfter.begin(); it != filesAfter.end();)
            it = it->first.find(planted.filename().string()) != std::string::npos
                     ? filesAfter.erase(it)
                     : std::next(it);
        EXPECT_TRUE(filesAfter == filesBefore) << c.name << ": nothing is written";
        // Gone from the folder: the next recovery, and every save, goes on.
        tb::data::Recovery again = tb::data::recoverFolder(work);
        EXPECT_TRUE(again.finished() && again.setAside.empty()) << c.name;
        EXPECT_FALSE(tb::data::unfinishedSaveIn(work)) << c.name;
        fs::remove_all(refusedFolder(work));
        std::error_code ec;
        fs::remove(root / "other-name.tbj", ec);
    }
    tb::data::setJournalReporter(nullptr);
}

// Between the kill and the recovery another workstation that does not read journals
// changes what the save wrote: the half-saved line, the item, packs the items or the
// lines, appends a line of its own, or makes the lines table again with another
// structure. The save ends whole or absent as far as stock goes, and a sibling's line
// stays; where the save's appended line can no longer be told (changed, packed away,
// structure changed), or the last write whose value another changed, the journal is
// refused, set aside and reported, and the recovery writes nothing.
TEST_F(WholeSaves, AnotherStationsChangeBeforeTheRecoveryKeepsStockRight) {
    struct Case {
        const char* kind;
        const char* what;
        uint32_t rec;         // the record it changes
        const char* refused;  // the reason a journal may be refused for, or null
    };
    const char* changed = "was changed or moved since";
    const std::vector<Case> cases = {
        {"new", "comment", 2, changed},
        {"qty", "comment", 1, nullptr},
        {"qty", "quantity", 1, "whether the save wrote"},
        {"new", "item", 1, nullptr},
        {"qty", "item", 1, nullptr},
        {"new", "pack", 0, nullptr},
        {"qty", "pack", 0, nullptr},
        {"new", "append", 0, nullptr},
        {"receipt", "append", 0, nullptr},
        {"new", "packlines", 0, "packed"},
        {"new", "structure", 0, "structure"},
        {"qty", "structure", 0, "structure"},
    };
    for (const Case& c : cases) {
        fresh();
        const std::string what = c.what;
        if (what == "pack" || what == "packlines") {
            // A deleted record ahead of the others: the pack moves every one after it.
            const char* table = what == "pack" ? "raw.dbf" : "rsal.dbf";
            auto t = tb::xbase::openTable(work / table, tb::xbase::OpenMode::Exclusive);
            std::vector<tb::xbase::Record> recs;
            for (uint32_t r = 1; r <= t.table->recordCount(); ++r) recs.push_back(t.table->read(r));
            tb::xbase::Record gone = recs[0];
            t.table->set(gone, t.table->fieldIndex("tagnum"), Value::text("GONE"));
            gone.bytes[0] = '*';
            t.table->write(1, gone);
            for (size_t i = 0; i + 1 < recs.size(); ++i)
                t.table->write(static_cast<uint32_t>(i + 2), recs[i]);
            t.table->append(recs.back());
        }
        fs::remove_all(root / "start");
        fs::copy(work, root / "start");
        WriterRun counted = writer(work, c.kind, "count", 0);
        ASSERT_EQ(counted.said, "ok") << c.kind;
        bool refusedOnce = false;
        for (uint64_t n = 1; n <= counted.writes; ++n) {
            const std::string where =
                std::string(c.kind) + " " + c.what + ", kill " + std::to_string(n);
            fs::remove_all(work);
            fs::copy(root / "start", work);
            writer(work, c.kind, "kill", n);
            ChildProcess other("OtherStation", {work.string(), c.what, std::to_string(c.rec)});
            ASSERT_EQ(other.wait(), 0) << where;
            // Killed between the count that took the appended line and the journal's mark
            // of it: a sibling's edit or pack of that line then looks like a sibling's own
            // line over an append that never reached the count, and is left as its.
            if ((what == "comment" || what == "packlines") && appendUnmarked(work)) continue;
            const auto tablesBefore = filesOf(work);
            tb::data::Recovery r = tb::data::recoverFolder(work);
            EXPECT_TRUE(r.finished()) << where << ": " << tb::data::unfinishedSavesText(r);
            if (!r.setAside.empty()) {
                const std::string& why = r.setAside[0].why;
                EXPECT_TRUE(c.refused && why.find(c.refused) != std::string::npos)
                    << where << ": " << why;
                EXPECT_TRUE(filesOf(work) == tablesBefore) << where << ": nothing is written";
                refusedOnce = true;
                continue;
            }
            // A station that changes a line's quantity does not stamp its sign again.
            expectSound(work, where, what != "quantity");
            if (what == "append") {
                auto t = tb::xbase::Table::open(work / "rsal.dbf", tb::xbase::OpenMode::ReadOnly);
                int seen = 0;
                for (uint32_t k = 1; k <= t->recordCount(); ++k) {
                    tb::xbase::Record rec = t->read(k);
                    seen += !rec.deleted() &&
                            tb::data::trimRight(t->get(rec, t->fieldIndex("comments")).asText()) ==
                                "SIBLING";
                }
                EXPECT_EQ(seen, 1) << where << ": the sibling's line stays";
            }
        }
        if (c.refused && std::string(c.refused) != "whether the save wrote") {
            EXPECT_TRUE(refusedOnce) << c.kind << " " << c.what << ": refused where it can not be told";
        }
    }
}

// A recovery of another program while a save makes its journal: before the journal is
// locked it may take the file away or hold its lock, and the save makes its journal again
// under another name; once it is locked it leaves it alone. The save goes through whole.
TEST_F(WholeSaves, ARecoveryWhileTheJournalIsMadeNeverSplitsTheSave) {
    for (const char* stage : {"created", "locked", "held"}) {
        fresh();
        const State before = readState(work);
        const std::string where = stage;
        const bool held = where == "held";
        if (held) stage = "created";
        // Started before the save, so it is no part of it; recovers (or takes the
        // journal's lock) when told.
        std::vector<std::string> args = {work.string()};
        if (held) args.push_back("hold");
        ChildProcess other("RecoverWhenTold", args);
        bool ran = false;
        tb::data::journal_test::gStage = [&](const char* at, const fs::path&) {
            if (ran || std::string(at) != stage) return;
            ran = true;
            other.send();
            other.receive();
        };
        bool kept = false;
        const bool ok = runSave(work, "qty", kept, [] {});
        tb::data::journal_test::gStage = nullptr;
        EXPECT_TRUE(ran) << stage;
        if (!ran || held) other.send();
        EXPECT_EQ(other.wait(), 0);
        const State now = readState(work);
        EXPECT_TRUE(ok) << where;
        EXPECT_NE(now.rows, before.rows) << where;
        expectSound(work, where);
    }
}

}  // namespace
}  // namespace tbrules

// A writer killed at each of its writes, or meeting a full disk from one write on: what it
// acknowledged stays, the files are whole or damaged in a way the check sees and the
// reindex repairs, and no index entry leads to a record it was not made for.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <sstream>

#include "support/child_process.h"
#include "table_test_support.h"
#include "xbase/compound_index.h"
#include "xbase/index_check.h"
#include "xbase/memo.h"
#include "xbase/oslock.h"

using namespace tbtest;

namespace {

constexpr size_t kIdLen = 8;

std::vector<TagSpec> tagSpecs() {
    // Every key ends with the record's ID, so an entry tells which record it was made for.
    std::vector<TagSpec> s(4);
    s[0].name = "id";
    s[0].keyExpr = "ID";
    s[1].name = "road";
    s[1].keyExpr = "ROAD+ID";
    s[2].name = "num";
    s[2].keyExpr = "STR(NUM,6)+ID";
    s[3].name = "big";
    s[3].keyExpr = "ID";
    s[3].forExpr = "NUM > 3";
    return s;
}

struct Row {
    std::string road;
    int num = 0;
    std::string note;
    bool deleted = false;
};

void fill(Table& t, Record& r, const std::string& id, const Row& row) {
    t.set(r, 0, Value::text(id));
    t.set(r, 1, Value::text(row.road));
    t.set(r, 2, Value::number(Decimal{row.num, 0}));
    t.set(r, 3, Value::text(row.note));
}

std::string trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// The steps of the scenario, each one operation on the table.
struct Op {
    char kind;  // A append, U key update, M memo rewrite, D delete, C close, P pack, R reindex
    std::string id;
    Row row;
};

std::vector<Op> scenario() {
    std::vector<Op> ops;
    auto a = [&](const std::string& id, int num) {
        ops.push_back({'A', id, {"ROAD " + id, num, "note of " + id, false}});
    };
    a("S1", 5), a("S2", 2), a("S3", 7);            // shared
    ops.push_back({'U', "B2", {"MOVED", 8, "", false}});
    ops.push_back({'M', "B3", {"", 0, std::string(300, 'm') + " rewritten", false}});
    ops.push_back({'D', "B1", {}});
    ops.push_back({'C', "", {}});
    a("X1", 6), a("X2", 1), a("X3", 9);            // exclusive
    ops.push_back({'P', "", {}});
    ops.push_back({'C', "", {}});
    ops.push_back({'R', "", {}});
    return ops;
}

// What the reindex does: the index goes, deleted records are packed away, tags are built.
void reindex(const fs::path& file) {
    auto t = Table::open(file, OpenMode::Exclusive);
    t->setStructuralFlag(false);
    fs::remove(file.parent_path() / "sign.cdx");
    uint32_t deleted = 0;
    t->scan(1, t->recordCount(), [&](uint32_t, const Record& r) { deleted += r.deleted(); });
    if (deleted) t->pack();
    auto ix = CompoundIndex::create(*t, file.parent_path() / "sign.cdx");
    CompoundIndex& idx = *ix;
    t->attachIndex(std::move(ix));
    idx.createTags(tagSpecs());
    t->close();
}

void say(const ChildLink& link, const std::string& s) { link.write(s + "\n"); }

uint32_t recnoOf(Table& t, const std::string& id) {
    uint32_t found = 0;
    t.scan(1, t.recordCount(), [&](uint32_t r, const Record& rec) {
        if (trim(t.get(rec, 0).asText()) == id) found = r;
    });
    if (!found) throw Error("no record " + id);
    return found;
}

// Runs the scenario, telling the parent before ("B n") and after ("K n", or "F n" on an
// error) each step.
void runScenario(const fs::path& file, const ChildLink& fd) {
    std::vector<Op> ops = scenario();
    IndexedTable t;
    bool exclusive = false;
    for (size_t i = 0; i < ops.size(); ++i) {
        const Op& op = ops[i];
        say(fd, "B " + std::to_string(i));
        try {
            if (op.kind == 'C') {  // close, to go on exclusively
                auto held = std::move(t.table);
                t = IndexedTable{};
                exclusive = true;
                if (held) held->close();
            } else if (op.kind == 'R') {
                reindex(file);
            }
            if (!t.table && op.kind != 'R' && op.kind != 'C')
                t = openTable(file, exclusive ? OpenMode::Exclusive : OpenMode::Shared);
            Table* open = t.table.get();
            if (open) switch (Table& tb = *open; op.kind) {
                case 'A': {
                    Record r = tb.blankRecord();
                    fill(tb, r, op.id, op.row);
                    tb.append(r);
                    break;
                }
                case 'U': {
                    uint32_t n = recnoOf(tb, op.id);
                    Record r = tb.read(n);
                    tb.set(r, 1, Value::text(op.row.road));
                    tb.set(r, 2, Value::number(Decimal{op.row.num, 0}));
                    tb.write(n, r);
                    break;
                }
                case 'M': {
                    uint32_t n = recnoOf(tb, op.id);
                    Record r = tb.read(n);
                    tb.set(r, 3, Value::text(op.row.note));
                    tb.write(n, r);
                    break;
                }
                case 'D':
                    tb.setDeleted(recnoOf(tb, op.id), true);
                    break;
                case 'P':
                    tb.pack();
                    break;
            }
            say(fd, "K " + std::to_string(i));
        } catch (const Error&) {
            say(fd, "F " + std::to_string(i));
        }
    }
}

fs::path setUp(const fs::path& dir) {
    fs::path file = dir / "sign.dbf";
    auto t = Table::create(file, {field("ID", 'C', kIdLen), field("ROAD", 'C', 12),
                                  field("NUM", 'N', 6), field("NOTE", 'M')});
    for (int i = 1; i <= 6; ++i) {
        Record r = t->blankRecord();
        fill(*t, r, "B" + std::to_string(i), {"ROAD B" + std::to_string(i), i, "base " + std::to_string(i), false});
        t->append(r);
    }
    t.reset();
    reindex(file);
    IndexedTable it = openTable(file, OpenMode::Exclusive);
    it.table->setDeleted(4, true);  // for the pack to drop
    it.table->close();
    return file;
}

struct Outcome {
    std::map<size_t, char> steps;  // step -> 'B' begun only, 'K' acknowledged, 'F' failed
    int status = 0;
};

// The writer: runs the scenario with the fault seam armed to kill it at its n-th write
// ("kill") or to fail that write and every later one ("full"), or counting its writes
// only ("count", which tells "N writes" at the end).
TB_CHILD(CrashScenario, link) {
    faults::gNoSync = true;
    const std::string how = link.arg(1);
    const uint64_t n = std::stoull(link.arg(2));
    if (how == "kill")
        faults::killAt(n);
    else if (how == "full")
        faults::failFrom(n);
    else
        faults::count();
    runScenario(link.arg(0), link);
    faults::disarm();
    if (how == "count") say(link, "N " + std::to_string(faults::writes()));
    return 0;
}

Outcome runWriter(const fs::path& file, bool kill, uint64_t n) {
    ChildProcess writer("CrashScenario",
                        {file.string(), kill ? "kill" : "full", std::to_string(n)});
    std::string text = writer.readAll();
    Outcome o;
    o.status = writer.wait();
    std::istringstream in(text);
    char c;
    size_t step;
    while (in >> c >> step) o.steps[step] = c;
    return o;
}

uint64_t writesOfScenario(const fs::path& base, const fs::path& work) {
    fs::remove_all(work);
    fs::copy(base, work);
    ChildProcess writer("CrashScenario", {(work / "sign.dbf").string(), "count", "0"});
    std::string text = writer.readAll();
    EXPECT_EQ(writer.wait(), 0);
    size_t at = text.rfind("N ");
    return at == std::string::npos ? 0 : std::stoull(text.substr(at + 2));
}

using Rows = std::map<std::string, Row>;

Rows readRows(Table& t) {
    Rows out;
    t.scan(1, t.recordCount(), [&](uint32_t, const Record& rec) {
        Row r;
        r.road = trim(t.get(rec, 1).asText());
        r.num = int(t.get(rec, 2).asDecimal().toDouble());
        r.note = t.get(rec, 3).asText();
        r.deleted = rec.deleted();
        out[trim(t.get(rec, 0).asText())] = r;
    });
    return out;
}

// The states each record may be in: acknowledged steps happened; a step begun or failed
// may have happened or not.
void expectAcknowledged(const Rows& have, const Outcome& o, const std::string& where) {
    std::vector<Op> ops = scenario();
    std::map<std::string, std::vector<std::optional<Row>>> may;  // id -> allowed states
    for (int i = 1; i <= 6; ++i) {
        std::string id = "B" + std::to_string(i);
        may[id] = {Row{"ROAD " + id, i, "base " + std::to_string(i), i == 4}};
    }
    auto apply = [](std::optional<Row> s, const Op& op) -> std::optional<Row> {
        if (op.kind == 'A') return op.row;
        if (!s) return s;
        if (op.kind == 'U') s->road = op.row.road, s->num = op.row.num;
        if (op.kind == 'M') s->note = op.row.note;
        if (op.kind == 'D') s->deleted = true;
        if ((op.kind == 'P' || op.kind == 'R') && s->deleted) return std::nullopt;
        return s;
    };
    for (size_t i = 0; i < ops.size(); ++i) {
        auto it = o.steps.find(i);
        char c = it == o.steps.end() ? 0 : it->second;
        const Op& op = ops[i];
        std::vector<std::string> ids;
        if (op.kind == 'P' || op.kind == 'R') {
            for (auto& [id, s] : may) ids.push_back(id);
        } else if (!op.id.empty()) {
            ids.push_back(op.id);
        }
        for (const std::string& id : ids) {
            auto& states = may[id];
            if (states.empty()) states.push_back(std::nullopt);
            std::vector<std::optional<Row>> next;
            for (auto& s : states) {
                if (c != 'K') next.push_back(s);  // may not have happened
                if (c != 0) next.push_back(apply(s, op));
            }
            states = next;
        }
    }
    auto same = [](const std::optional<Row>& a, const Row* b) {
        if (!a || !b) return !a && !b;
        return a->road == b->road && a->num == b->num && a->note == b->note &&
               a->deleted == b->deleted;
    };
    for (auto& [id, states] : may) {
        auto h = have.find(id);
        const Row* got = h == have.end() ? nullptr : &h->second;
        bool ok = false;
        for (auto& s : states) ok = ok || same(s, got) || (s && s->deleted && !got);
        EXPECT_TRUE(ok) << where << ": record " << id << " is "
                        << (got ? got->road + "/" + std::to_string(got->num) +
                                      (got->deleted ? " deleted" : "")
                                : std::string("missing"));
    }
    for (auto& [id, r] : have) EXPECT_TRUE(may.count(id)) << where << ": unknown record " << id;
}

// The check: header count against the file size, memo next-free against the values, every
// tag against the records. Each tag walk is bounded. Entries that lead to a record other
// than the one they were made for fail the test at once.
bool check(const fs::path& file, const std::string& where, std::string& why) {
    IndexedTable t;
    try {
        t = openTable(file, OpenMode::ReadOnly);
    } catch (const Error& e) {
        why = e.what();
        return false;
    }
    Table& tb = *t.table;
    const uint32_t n = tb.recordCount();
    uint64_t size = fs::file_size(file), need = tb.headerLength() + uint64_t{n} * tb.recordLength();
    if (size < need || size > need + 1) {
        why = "table size " + std::to_string(size) + " for " + std::to_string(n) + " records";
        return false;
    }
    std::vector<std::string> ids(n + 1);
    uint32_t memoEnd = 0;
    auto memo = MemoFile::open(*tb.memoPath(), FileAccess::Read);
    tb.scan(1, n, [&](uint32_t r, const Record& rec) {
        ids[r] = tb.get(rec, 0).asText();
        auto* p = reinterpret_cast<const unsigned char*>(rec.bytes.data() + tb.fields()[3].offset);
        uint32_t block = p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
        if (block) memoEnd = std::max(memoEnd, block + memo->blocksUsed(block));
    });
    if (memo->nextFree() < memoEnd) {
        why = "memo next-free inside values";
        return false;
    }
    if (!t.index) {
        why = "no index";
        return false;
    }
    for (const auto& tag : t.index->tags()) {
        std::vector<std::pair<std::string, uint32_t>> want, have;
        tb.scan(1, n, [&](uint32_t r, const Record& rec) {
            if (auto k = t.index->keyOf(tag, rec, r)) want.emplace_back(*k, r);
        });
        std::stable_sort(want.begin(), want.end(),
                         [](auto& a, auto& b) { return a.first < b.first; });
        try {
            TagCursor c(*t.index, tag.header.name);
            for (bool ok = c.first(); ok; ok = c.next()) {
                if (have.size() > 4 * n + 16) throw Error("walk does not end");
                have.emplace_back(c.key(), c.recno());
                if (c.recno() < 1 || c.recno() > n) throw Error("entry past the records");
                EXPECT_EQ(c.key().substr(c.key().size() - kIdLen), ids[c.recno()])
                    << where << ": tag " << tag.header.name << " leads to another record";
            }
        } catch (const Error& e) {
            why = tag.header.name + ": " + e.what();
            return false;
        }
        if (have != want) {
            why = "tag " + tag.header.name + " differs from the records";
            return false;
        }
    }
    std::ostringstream out;
    if (!checkIndexes(file, out)) {
        why = out.str();
        return false;
    }
    return true;
}

// After whatever a run left: acknowledged data is there; the next append takes the next
// record number (what lies past the count is overwritten, never shown); the check passes
// or the reindex repairs what it reports.
void verify(const fs::path& file, const Outcome& o, const std::string& where) {
    try {
        auto t = Table::open(file, OpenMode::ReadOnly);  // finishes a replace cut short
        expectAcknowledged(readRows(*t), o, where);
    } catch (const Error& e) {
        FAIL() << where << ": " << e.what();
    }
    std::string why;
    bool appended = false;
    try {
        IndexedTable t = openTable(file, OpenMode::Shared);
        uint32_t before = t.table->recordCount();
        Record r = t.table->blankRecord();
        fill(*t.table, r, "Z", {"ZROAD", 4, "next", false});
        EXPECT_EQ(t.table->append(r), before + 1) << where;
        EXPECT_EQ(t.table->recordCount(), before + 1) << where;
        appended = true;
    } catch (const Error& e) {
        why = e.what();
    }
    if (!check(file, where, why)) {
        reindex(file);
        ASSERT_TRUE(check(file, where, why)) << where << ": after the reindex: " << why;
    } else {
        EXPECT_TRUE(appended) << where << ": the append failed on sound files: " << why;
    }
    auto t = Table::open(file, OpenMode::ReadOnly);
    Rows rows = readRows(*t);
    if (appended) {
        EXPECT_EQ(rows.count("Z"), 1u) << where;
    }
    rows.erase("Z");
    expectAcknowledged(rows, o, where + " at the end");
}

// How the seam's kill ends the writer: SIGKILL on Linux, exit code 137 on Windows.
constexpr int kKilled = 128 + 9;

class TableCrash : public ::testing::Test {
  protected:
    void SetUp() override {
        faults::gNoSync = true;
        fs::create_directories(tmp / "base");
        setUp(tmp / "base");
        total = writesOfScenario(tmp / "base", tmp / "run");
        ASSERT_GT(total, 50u);
    }
    void TearDown() override { faults::gNoSync = false; }
    void fresh() {
        fs::remove_all(tmp / "run");
        fs::copy(tmp / "base", tmp / "run");
    }
    TempDir tmp;
    uint64_t total = 0;
};

TEST_F(TableCrash, KilledAtEveryWrite) {
    for (uint64_t n = 1; n <= total + 1; ++n) {
        fresh();
        Outcome o = runWriter(tmp / "run" / "sign.dbf", true, n);
        std::string where = "killed at write " + std::to_string(n) + " of " + std::to_string(total);
        if (n <= total) {
            ASSERT_EQ(o.status, kKilled) << where;
        }
        verify(tmp / "run" / "sign.dbf", o, where);
        if (HasFatalFailure() || HasFailure()) break;
    }
}

TEST_F(TableCrash, DiskFullFromEveryWrite) {
    for (uint64_t n = 1; n <= total; ++n) {
        fresh();
        Outcome o = runWriter(tmp / "run" / "sign.dbf", false, n);
        std::string where = "disk full from write " + std::to_string(n);
        // Errors reach the caller as errors: the child ends normally, never aborts.
        ASSERT_EQ(o.status, 0) << where;
        bool failed = false;
        for (auto& [step, c] : o.steps) failed = failed || c == 'F';
        EXPECT_TRUE(failed) << where;
        verify(tmp / "run" / "sign.dbf", o, where);
        if (HasFatalFailure() || HasFailure()) break;
    }
}

}  // namespace

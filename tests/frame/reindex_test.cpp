/*
 * Runs index removal, reindexing, table creation and the work file sweep against throw-away
 * installations on disk, then checks the files, the row order, the tags and the messages. The
 * helpers build a small filestat table, read it back by record number or through a tag, and run
 * the index checker, while a ScriptedPrompter records what a run shows. For a table in use, a
 * ForeignHolder keeps it open in a child process, and the files are compared with what they were
 * before.
 */
#include "frame/reindex.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "frame/delwork.h"
#include "frame/dfilter.h"
#include "frame/filestat.h"
#include "frame/reindex_env.h"
#include "ui/scripted_prompter.h"
#include "xbase/compound_index.h"
#include "xbase/index_check.h"

namespace tb::frame {
namespace {

using testing::bytesOf;
using testing::ForeignHolder;
using testing::TempInstall;
using testing::writeBytes;
namespace fs = std::filesystem;

// filestat in the data folder with the given names; those starting with '*' are deleted.
fs::path makeFilestat(const TempInstall& in, const std::vector<std::string>& names) {
    createShippedTable(*findTable("filestat"), in.data);
    fs::path p = in.data / "filestat.dbf";
    auto t = openIndexed(p, xbase::OpenMode::Exclusive);
    for (const std::string& n : names) {
        xbase::Record rec = t->blankRecord();
        // The asterisk is cut off before storing: "*ALPHA" becomes a row named ALPHA, marked
        // deleted after the append. It keeps its record number until the table is packed.
        t->set(rec, 0, xbase::Value::text(n[0] == '*' ? n.substr(1) : n));
        uint32_t r = t->append(rec);
        if (n[0] == '*') t->setDeleted(r, true);
    }
    // Closed before returning, so the exclusive open does not stand in the way of the run under
    // test.
    t->close();
    return p;
}

// Gives the first field of the rows by rising record number, without the blanks that pad it to its
// width.
std::vector<std::string> storedNames(const fs::path& p) {
    auto t = xbase::Table::open(p, xbase::OpenMode::ReadOnly);
    std::vector<std::string> out;
    t->scan(1, t->recordCount(), [&](uint32_t, const xbase::Record& rec) {
        out.push_back(data::trimRight(t->get(rec, 0).asText()));
    });
    return out;
}

std::vector<std::string> tagWalk(const fs::path& p, const std::string& tag) {
    xbase::IndexedTable t = xbase::openTable(p, xbase::OpenMode::ReadOnly);
    std::vector<std::string> out;
    // A table without an index gives the same empty list as a table without rows, so the callers
    // check the index separately.
    if (!t.index) return out;
    xbase::TagCursor c(*t.index, tag);
    for (bool ok = c.first(); ok; ok = c.next()) {
        xbase::Record rec = t.table->read(c.recno());
        out.push_back(data::trimRight(t.table->get(rec, 0).asText()));
    }
    return out;
}

// The report is optional and receives the checker's text whether or not the check succeeds.
bool indexOk(const fs::path& p, std::string* report = nullptr) {
    std::ostringstream out;
    bool ok = xbase::checkIndexes(p, out);
    if (report) *report = out.str();
    return ok;
}

// Takes the text of everything shown, whatever its wait kind, so an unexpected message of another
// kind also breaks a comparison.
std::vector<std::string> waits(const ui::ScriptedPrompter& p) {
    std::vector<std::string> out;
    for (const ui::Shown& s : p.shown) out.push_back(s.text.toStdString());
    return out;
}

// Bit 0 of this header byte says that a structural index belongs to the table, bit 1 that it has a
// memo file. at() throws if the file is too short to hold it.
uint8_t flagByte(const fs::path& p) { return static_cast<uint8_t>(bytesOf(p).at(28)); }

TEST(RemCdx, MissingLockedAndNormalTables) {
    TempInstall in;
    // Missing: nothing is deleted, not even an index of that name.
    writeBytes(in.data / "ghost.cdx", "x");
    // The result is -1 here and also for a table held elsewhere, so the value alone does not tell
    // the two apart.
    EXPECT_EQ(RemCdx(in.data / "ghost.dbf"), -1);
    EXPECT_TRUE(fs::exists(in.data / "ghost.cdx"));

    // rdmast has a memo file: the flag byte holds 0x03, and only bit 0 may change.
    createShippedTable(*findTable("rdmast"), in.data);
    const fs::path dbf = in.data / "rdmast.dbf", cdx = in.data / "rdmast.cdx";
    const std::string before = bytesOf(dbf);
    ASSERT_EQ(static_cast<uint8_t>(before[28]), 0x03);
    {
        // The holder lives only in this block; the RemCdx after it needs the table free again.
        ForeignHolder other(dbf);
        ASSERT_TRUE(other.holding);
        EXPECT_EQ(RemCdx(dbf), -1);
        EXPECT_EQ(bytesOf(dbf), before);
        EXPECT_TRUE(fs::exists(cdx));
    }
    EXPECT_EQ(RemCdx(dbf), 0);
    std::string after = bytesOf(dbf);
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(static_cast<uint8_t>(after[28]), 0x02);
    // Clearing bit 0 turns 0x03 into 0x02. With the old byte put back, the whole file can be
    // compared, so a change to any other byte would show.
    after[28] = before[28];
    EXPECT_EQ(after, before);
    EXPECT_FALSE(fs::exists(cdx));
    // The table opens without its index now.
    EXPECT_NO_THROW(xbase::openTable(dbf, xbase::OpenMode::Shared));
}

TEST(Reindex, KeepsOrderWithoutDeletedRowsAndPacksWithThem) {
    // An asterisk in rows marks a deleted row, as in makeFilestat. In the second case two of four
    // rows go: the file keeps ZETA before MIKE, the tag gives MIKE before ZETA, and the
    // maintenance message is expected. A table without rows must come through too, with a valid
    // index.
    struct Case {
        std::vector<std::string> rows;
        std::vector<std::string> stored, byTag;
        bool maintenance;
    } cases[] = {
        {{"ZETA", "ALPHA", "MIKE"}, {"ZETA", "ALPHA", "MIKE"}, {"ALPHA", "MIKE", "ZETA"}, false},
        {{"ZETA", "*ALPHA", "MIKE", "*BRAVO"}, {"ZETA", "MIKE"}, {"MIKE", "ZETA"}, true},
        {{}, {}, {}, false},
    };
    for (const Case& c : cases) {
        TempInstall in;
        fs::path p = makeFilestat(in, c.rows);
        ui::ScriptedPrompter pr;
        EXPECT_EQ(filestat(in.env()), ReindexResult::Done);
        std::vector<std::string> want = {"Indexing File Listing File -- Please Wait",
                                         "File Listing File"};
        if (c.maintenance) want.push_back("File Maintenance In Progress - Please Wait");
        EXPECT_EQ(waits(pr), want);
        for (const ui::Shown& s : pr.shown) EXPECT_EQ(s.wait, ui::WaitKind::NoWait);
        EXPECT_EQ(storedNames(p), c.stored);
        EXPECT_EQ(tagWalk(p, "tablename"), c.byTag);
        EXPECT_EQ(flagByte(p) & 0x01, 0x01);
        std::string report;
        EXPECT_TRUE(indexOk(p, &report)) << report;
    }
}

TEST(Reindex, TableOpenElsewhereIsLeftAsItWas) {
    TempInstall in;
    fs::path p = makeFilestat(in, {"ZETA", "*ALPHA"});
    // Both files are read before the run, because a refused table must keep its index as well as
    // its rows.
    const std::string dbf = bytesOf(p), cdx = bytesOf(in.data / "filestat.cdx");
    ForeignHolder other(p);
    ASSERT_TRUE(other.holding);
    ui::ScriptedPrompter pr;
    EXPECT_EQ(filestat(in.env()), ReindexResult::InUse);
    EXPECT_EQ(waits(pr), (std::vector<std::string>{"Indexing File Listing File -- Please Wait",
                                                   "File listing File in Use-Can Not Index"}));
    // A run that got through would have packed ALPHA away, so equal bytes also show that the
    // deleted row is still there.
    EXPECT_EQ(bytesOf(p), dbf);
    EXPECT_EQ(bytesOf(in.data / "filestat.cdx"), cdx);
}

TEST(Reindex, MissingOrDamagedIndex) {
    TempInstall in;
    ui::ScriptedPrompter pr;
    // No table: only the first message.
    EXPECT_EQ(filestat(in.env()), ReindexResult::Missing);
    // The prompter goes on collecting, so this comparison has to come before the later runs add
    // their messages.
    EXPECT_EQ(waits(pr), std::vector<std::string>{"Indexing File Listing File -- Please Wait"});

    // A damaged index with the flag still set is rebuilt.
    fs::path p = makeFilestat(in, {"B", "A"});
    writeBytes(in.data / "filestat.cdx", std::string(700, '\x5A'));
    // The ordinary open refuses this index, so the rebuild cannot depend on opening the table that
    // way.
    EXPECT_THROW(xbase::openTable(p, xbase::OpenMode::Shared), xbase::Error);
    EXPECT_EQ(filestat(in.env()), ReindexResult::Done);
    EXPECT_EQ(tagWalk(p, "tablename"), (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(indexOk(p));
    // And so is a missing one.
    fs::remove(in.data / "filestat.cdx");
    EXPECT_EQ(filestat(in.env()), ReindexResult::Done);
    EXPECT_TRUE(indexOk(p));
}

TEST(Reindex, FilterDefinitionsInTheCurrentFolder) {
    TempInstall in;
    // This table belongs in the program folder, in.root, whereas filestat goes in the data folder.
    createShippedTable(*findTable("dfilter"), in.root);
    fs::path p = in.root / "dfilter.dbf";
    {
        auto t = openIndexed(p, xbase::OpenMode::Exclusive);
        for (const char* a : {"Sign", "Rdmast"}) {
            xbase::Record rec = t->blankRecord();
            t->set(rec, 0, xbase::Value::text(a));
            t->append(rec);
        }
        // Record numbers start at 1, so this marks Sign, and only Rdmast is left after the run.
        t->setDeleted(1, true);
        t->close();
    }
    {
        ForeignHolder other(p);
        ui::ScriptedPrompter pr;
        EXPECT_EQ(dfilter(in.env()), ReindexResult::InUse);
        // The refusal stands alone here, while filestat first announces the indexing and then
        // reports the table in use.
        EXPECT_EQ(waits(pr),
                  std::vector<std::string>{"Filter Definition File in Use-Can Not Index"});
    }
    ui::ScriptedPrompter pr;
    EXPECT_EQ(dfilter(in.env()), ReindexResult::Done);
    // A deleted row is packed away in this run too, but without the maintenance message that
    // filestat shows.
    EXPECT_EQ(waits(pr),
              std::vector<std::string>{"Indexing Filter Definition File -- Please Wait"});
    EXPECT_EQ(storedNames(p), std::vector<std::string>{"Rdmast"});
    EXPECT_TRUE(indexOk(p));
}

TEST(Registry, EveryShippedTableIsCreatedWithCheckedTags) {
    TempInstall in;
    for (const TableDef& def : tableRegistry()) {
        SCOPED_TRACE(def.name);
        // Such definitions are skipped entirely, so their names and tags are not checked either.
        if (namedOnly(def)) continue;
        EXPECT_LE(def.name.size(), 8u);
        for (const TagDef& t : def.tags) EXPECT_LE(t.name.size(), 10u);
        createShippedTable(def, in.data);
        fs::path p = in.data / (def.name + ".dbf");
        auto t = xbase::Table::open(p, xbase::OpenMode::ReadOnly);
        EXPECT_EQ(t->recordCount(), def.rows.size());
        EXPECT_EQ(t->fields().size(), def.fields.size());
        std::string report;
        EXPECT_TRUE(indexOk(p, &report)) << report;
        if (!def.tags.empty()) {
            xbase::IndexedTable it = xbase::openTable(p, xbase::OpenMode::ReadOnly);
            // The index is dereferenced next, so a missing one has to end the test here.
            ASSERT_TRUE(it.index);
            EXPECT_EQ(it.index->tagNames().size(), def.tags.size());
        }
    }
}

TEST(Delwork, SweepsWorkTablesOnly) {
    TempInstall in;
    auto make = [&](const std::string& stem) {
        xbase::Table::create(in.data / (stem + ".DBF"), {xbase::field("A", 'C', 4)})->close();
    };
    // The first two stems are work tables to be swept, SIGN is an ordinary table that stays, and
    // _BUSY123 is a work table that will be held open.
    for (const char* s : {"_ABC1234", "12345678", "SIGN", "_BUSY123"}) make(s);
    writeBytes(in.data / "_ABC1234.FPT", "m");
    // The stem differs in case from _ABC1234.DBF, and the file must be swept all the same.
    writeBytes(in.data / "_abc1234.cdx", "i");
    writeBytes(in.data / "12345678.IDX", "i");
    writeBytes(in.data / "SIGN.CDX", "i");
    writeBytes(in.root / "report.fky", "k");
    writeBytes(in.root / "keep.txt", "k");

    // Started only after the table exists, since the child opens it at once.
    ForeignHolder other(in.data / "_BUSY123.DBF");
    ASSERT_TRUE(other.holding);
    // What is returned is the work table that could not be removed, as a bare stem without its
    // extension.
    EXPECT_EQ(delwork(in.env()), std::vector<std::string>{"_BUSY123"});

    std::set<std::string> left;
    for (const auto& e : fs::directory_iterator(in.data)) left.insert(e.path().filename().string());
    // The memo and index files have gone with their work tables, while SIGN keeps its index. In
    // the program folder the .fky file goes and other files stay.
    EXPECT_EQ(left, (std::set<std::string>{"SIGN.DBF", "SIGN.CDX", "_BUSY123.DBF"}));
    EXPECT_FALSE(fs::exists(in.root / "report.fky"));
    EXPECT_TRUE(fs::exists(in.root / "keep.txt"));
}

}  // namespace
}  // namespace tb::frame

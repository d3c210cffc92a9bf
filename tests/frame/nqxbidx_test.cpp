#include "frame/nqxbidx.h"

#include <gtest/gtest.h>

#include <QString>
#include <map>

#include "frame/reindex.h"
#include "data/save_journal.h"
#include "frame/reindex_env.h"
#include "frame/updnqxb.h"
#include "ui/keys.h"
#include "ui/scripted_prompter.h"
#include "xbase/table.h"

namespace tb::frame {
namespace {

using testing::bytesOf;
using testing::ForeignHolder;
using testing::TempInstall;
namespace fs = std::filesystem;

// A registered table in the data folder with n rows, the first `deleted` of them deleted.
fs::path shipped(const TempInstall& in, const std::string& name, int n, int deleted) {
    const TableDef* def = findTable(name);
    EXPECT_NE(def, nullptr) << name;
    TableDef bare = *def;
    bare.rows.clear();
    bare.tags.clear();
    createShippedTable(bare, in.data);
    const fs::path p = in.data / (name + ".dbf");
    auto t = xbase::Table::open(p, xbase::OpenMode::Exclusive);
    for (int i = 0; i < n; ++i) {
        uint32_t r = t->append(t->blankRecord());
        if (i < deleted) t->setDeleted(r, true);
    }
    t->close();
    return p;
}

uint32_t rowsOf(const fs::path& p) {
    return xbase::Table::open(p, xbase::OpenMode::ReadOnly)->recordCount();
}

// The run of Index Data Files is every table with a step and every index program, each once,
// in the order of their own steps, and the sweep of work tables last.
TEST(IndexDataFiles, StepsRunInTheOrderOfTheirOwnPlaces) {
    const auto& steps = indexSteps();
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.back().name, "delwork");
    std::map<std::string, int> seen;
    int last = 0;
    for (size_t i = 0; i + 1 < steps.size(); ++i) {
        const std::string& name = steps[i].name;
        EXPECT_EQ(++seen[name], 1) << name << " runs twice";
        const TableDef* t = findTable(name);
        const int step = t ? t->indexStep : 0;
        if (t) {
            EXPECT_GT(step, last) << name << " runs out of its place";
            last = step;
        } else {
            EXPECT_TRUE(steps[i].program) << name << " is neither a table nor a program";
        }
    }
    for (const TableDef& t : tableRegistry())
        if (t.indexStep > 0) {
            EXPECT_EQ(seen[t.name], 1) << t.name << " is not in the run";
        }
    // The filter table opens the run; the roads come before the file statistics, and the
    // replacement program after both.
    EXPECT_EQ(steps.front().name, "dfilter");
    auto at = [&](const char* name) {
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i].name == name) return i;
        return steps.size();
    };
    EXPECT_LT(at("rdmast"), at("filestat"));
    EXPECT_LT(at("filestat"), at("updrsal"));
    EXPECT_LT(at("updrsal"), steps.size());
}

// Both runs come from the tables' own declarations: one per table, each place taken once,
// and the system update goes by its places.
TEST(IndexDataFiles, EveryTableIsDeclaredOnceWithItsOwnPlaces) {
    std::map<std::string, int> names;
    std::map<int, std::string> indexPlaces, updatePlaces;
    for (const TableDef& t : tableRegistry()) {
        EXPECT_EQ(++names[t.name], 1) << t.name << " declared twice";
        if (t.indexStep > 0) {
            EXPECT_TRUE(indexPlaces.emplace(t.indexStep, t.name).second)
                << t.name << " and " << indexPlaces[t.indexStep];
        }
        if (t.update) {
            EXPECT_TRUE(updatePlaces.emplace(t.update->order, t.name).second)
                << t.name << " and " << updatePlaces[t.update->order];
        }
    }
    const std::vector<UpdateEntry> update = updateList();
    ASSERT_EQ(update.size(), updatePlaces.size());
    auto place = updatePlaces.begin();
    for (const UpdateEntry& e : update) EXPECT_EQ(e.table, (place++)->second);
    // The sign table is updated first; the filter table has no folder of its own, and the
    // road records are only created when missing.
    EXPECT_EQ(update.front().table, "sign");
    for (const UpdateEntry& e : update) {
        if (e.table == "dfilter") {
            EXPECT_EQ(e.folderVar, "");
        }
        if (e.table == "rdrec") {
            EXPECT_EQ(e.rule, UpdateRule::CreateMissing);
        }
    }
}

TEST(IndexDataFiles, RefusedTableIsListedAndTheOthersAreRebuilt) {
    TempInstall in;
    const fs::path cause = shipped(in, "tabcause", 3, 1);
    const fs::path color = shipped(in, "tabcolor", 4, 2);
    const fs::path work = in.data / "_w123456.dbf";
    xbase::Table::create(work, {xbase::field("A", 'C', 1)})->close();
    const std::string heldBytes = bytesOf(color);
    testing::writeBytes(in.data / "tabsize.dbf", "not a table");  // damaged

    ui::ScriptedPrompter p;
    p.then(ui::Answer::Ok);
    {
        ForeignHolder other(color);
        ASSERT_TRUE(other.holding);
        nqxbidx(in.env());
    }
    EXPECT_EQ(rowsOf(cause), 2u);  // compacted and indexed
    EXPECT_TRUE(data::findNoCase(in.data, "tabcause.cdx"));
    EXPECT_EQ(bytesOf(color), heldBytes);  // refused: deleted rows and all
    EXPECT_FALSE(fs::exists(work));

    const QStringList texts = p.texts();
    EXPECT_EQ(texts.filter("in Use-Can Not Index").size(), 1);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_TRUE(texts.back().startsWith(kIndexingCompleted));
    EXPECT_TRUE(texts.back().contains("tabcolor (in use)")) << texts.back().toStdString();
    EXPECT_TRUE(texts.back().contains("tabsize (")) << texts.back().toStdString();
    EXPECT_EQ(p.shown.back().kind, ui::Shown::Kind::Message);
    ui::flushKeyboard();
}

TEST(IndexDataFiles, FreeRunEndsWithTheBareMessage) {
    TempInstall in;
    shipped(in, "tabsize", 2, 1);
    ui::ScriptedPrompter p;
    nqxbidx(in.env());
    ASSERT_FALSE(p.shown.empty());
    EXPECT_EQ(p.shown.back().text, kIndexingCompleted);
    EXPECT_EQ(p.shown.back().wait, ui::WaitKind::NoWait);
    EXPECT_EQ(rowsOf(in.data / "tabsize.dbf"), 1u);
    ui::flushKeyboard();
}

// A save a dead program left whose journal is refused (it does not check): the journal
// is set aside, out of the data folder, and the tables are packed as ever.
TEST(IndexDataFiles, ARefusedJournalIsSetAsideAndThePackGoesOn) {
    TempInstall in;
    const fs::path cause = shipped(in, "tabcause", 3, 1);
    testing::writeBytes(in.data / "tbsave-00000000000000ab.tbj", "TBSAVE 3 damaged\n");
    ui::ScriptedPrompter p;
    p.then(ui::Answer::Ok);
    nqxbidx(in.env());
    EXPECT_EQ(rowsOf(cause), 2u) << "packed";
    for (const QString& t : p.texts())
        EXPECT_FALSE(t.contains("could not be finished")) << t.toStdString();
    EXPECT_FALSE(fs::exists(in.data / "tbsave-00000000000000ab.tbj"));
    EXPECT_TRUE(fs::exists(in.data / data::kRefusedFolder / "tbsave-00000000000000ab.tbj"));
    ui::flushKeyboard();
}

}  // namespace
}  // namespace tb::frame

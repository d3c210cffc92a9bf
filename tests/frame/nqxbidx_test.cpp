#include "frame/nqxbidx.h"

#include <gtest/gtest.h>

#include <QString>
#include <map>

#include "frame/reindex.h"
#include "frame/updnqxb.h"
#include "data/save_journal.h"
#include "frame/reindex_env.h"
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

TEST(IndexDataFiles, StepsFollowTheFixedOrder) {
    const auto& steps = indexSteps();
    ASSERT_EQ(steps.size(), 37u);
    EXPECT_EQ(steps.front().name, "dfilter");
    EXPECT_EQ(steps[9].name, "rdmast");
    EXPECT_EQ(steps[24].name, "filestat");
    EXPECT_EQ(steps[33].name, "updrsal");
    EXPECT_EQ(steps.back().name, "delwork");
}

// Both runs come from the tables' own declarations: one per table, each place taken once.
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
    ASSERT_EQ(update.size(), 45u);
    EXPECT_EQ(update.front().table, "sign");
    EXPECT_EQ(update[29].table, "dfilter");
    EXPECT_EQ(update[29].folderVar, "");
    EXPECT_EQ(update[34].table, "rdrec");
    EXPECT_EQ(update[34].rule, UpdateRule::CreateMissing);
    EXPECT_EQ(update.back().table, "gpsdeflt");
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

// The sign master file: its definition in the registry, the order of its tags and its
// reindex program.
#include "signs/tables.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <filesystem>
#include <sstream>
#include <tuple>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/nqxbidx.h"
#include "frame/reindex.h"
#include "support/tables.h"
#include "ui/scripted_prompter.h"
#include "xbase/compound_index.h"
#include "xbase/index_check.h"
#include "xbase/table.h"

namespace fs = std::filesystem;
using tb::data::Value;

namespace {

// Creates an empty sign table with its index in a temporary installation for each test. Rows are
// added through add(), and ids() reads them back in the order of a tag.
class SignTable : public tbtest::InstallFixture {
  protected:
    SignTable() : tbtest::InstallFixture("tb_signs_", {"cfi"}) {}

    void SetUp() override {
        InstallFixture::SetUp();
        make({"sign"});
    }
    fs::path file() const { return dataFile("sign.dbf"); }
    // Rows of {sign_id, route_no, road_name, log_point, unit, sign_no}.
    void add(const std::vector<std::tuple<const char*, const char*, const char*, double,
                                          const char*, const char*>>& rows) {
        std::vector<tbtest::Row> seeded;
        for (const auto& [id, route, road, lp, unit, no] : rows)
            seeded.push_back({{"sign_id", id},
                              {"route_no", route},
                              {"road_name", road},
                              {"log_point", Value::dbl(lp)},
                              {"unit", unit},
                              {"sign_no", no}});
        addRows("sign", seeded);
    }
    // Walks the table in the tag's order and collects the trimmed ids. The cursor is closed again
    // because the reindex program refuses a table that is still open.
    std::vector<std::string> ids(const char* tag) {
        tb::data::Cursor& c = session.open("sign", file());
        c.setOrder(tag);
        std::vector<std::string> v;
        c.scan([&](tb::data::Cursor& r) {
            v.push_back(tb::data::trim(r.text("sign_id")));
            return true;
        });
        session.close("sign");
        return v;
    }
};

// Compares the registry's definition with the index file really built from it, including the order
// of the tags, and then checks that the fields exist and that the table takes part in the general
// index run.
TEST_F(SignTable, BuildsItsDefinedTagsInOrderAndJoinsTheIndexRun) {
    const tb::frame::TableDef* def = tb::frame::findTable("sign");
    ASSERT_NE(def, nullptr);
    std::vector<std::string> names;
    for (const auto& t : def->tags) names.push_back(t.name);
    {
        auto t = tb::xbase::Table::open(file(), tb::xbase::OpenMode::ReadOnly);
        auto cdx = tb::xbase::CompoundIndex::open(*t, dataFile("sign.cdx"));
        std::vector<std::string> built;
        // Lowered because the definition spells its tag names in lower case and the index file
        // need not.
        for (const std::string& n : cdx->tagNames()) built.push_back(tb::data::lower(n));
        EXPECT_EQ(built, names);
    }
    // The orders the forms and reports set.
    for (const char* tag : {"slog", "sunit", "sign_id", "sign_no", "route", "log", "gps1"})
        EXPECT_NE(std::find(names.begin(), names.end(), tag), names.end()) << tag;
    auto t = tb::xbase::Table::open(file(), tb::xbase::OpenMode::ReadOnly);
    for (const char* f : {"sign_id", "legend", "road_name", "subdiv", "notes", "address", "cost",
                          "latitude", "editdate", "mutcdpic", "noffset", "nintr"})
        EXPECT_GE(t->fieldIndex(f), 0) << f;
    EXPECT_TRUE(tb::frame::findTable("signnum"));
    bool inRun = false;
    // Keeps the result once a step named "sign" has been seen; its place in the run is not
    // checked.
    for (const auto& s : tb::frame::indexSteps()) inRun = inRun || s.name == "sign";
    EXPECT_TRUE(inRun);
}

TEST_F(SignTable, LogPointKeysSortByMilesAndSunitIgnoresTrailingBlanks) {
    // All four rows share route and road, so log_point alone decides their order under slog and
    // route: 0, 0.5, 12.25, 999.9999 gives ids 4, 2, 1, 3.
    add({{"1", "R12", "MAIN ST", 12.25, "ABC", "10"},
         {"2", "R12", "MAIN ST", 0.5, "ABC", "9"},
         {"3", "R12", "MAIN ST", 999.9999, "AB", "1"},
         {"4", "R12", "MAIN ST", 0, "ABC", ""}});
    EXPECT_EQ(ids("slog"), (std::vector<std::string>{"4", "2", "1", "3"}));
    EXPECT_EQ(ids("route"), (std::vector<std::string>{"4", "2", "1", "3"}));
    // unit "AB " + "1" trims to "AB 1", which sorts before "ABC..."
    EXPECT_EQ(ids("sunit").front(), "3");
    // The checker writes its findings to the stream, which is printed if the check fails.
    std::ostringstream out;
    EXPECT_TRUE(tb::xbase::checkIndexes(file(), out)) << out.str();
}

TEST_F(SignTable, ReindexPacksAndRefusesATableInUse) {
    add({{"1", "R1", "A", 1, "X", "1"}, {"2", "R1", "A", 2, "X", "2"}});
    {
        // Deleting only marks the record; it stays in the file until a pack. The block closes the
        // exclusive handle, which would otherwise keep the reindex from getting the table.
        auto t = tb::frame::openIndexed(file(), tb::xbase::OpenMode::Exclusive);
        t->setDeleted(1, true);
    }
    tb::frame::ReindexEnv env{vars, *paths};
    EXPECT_EQ(tb::signs::sign(env), tb::frame::ReindexResult::Done);
    // The whole list is compared, so the order of the messages counts and an extra one fails the
    // test.
    EXPECT_EQ(prompter.texts(),
              (QStringList{"Indexing Sign Master File -- Please Wait", "Sign Master File",
                           "File Maintenance In Progress - Please Wait"}));
    // Only id 2 is left: the reindex has removed the marked row as well as rebuilding the tags.
    EXPECT_EQ(ids("sign_id"), (std::vector<std::string>{"2"}));
    std::ostringstream out;
    EXPECT_TRUE(tb::xbase::checkIndexes(file(), out)) << out.str();

    prompter.clear();
    // Left open on purpose: a single open cursor, even in the same session, is enough for the
    // program to return InUse and say so.
    session.open("sign", file());
    EXPECT_EQ(tb::signs::sign(env), tb::frame::ReindexResult::InUse);
    EXPECT_TRUE(prompter.showed("Sign Master File in Use-Can Not Index"));
}

}  // namespace

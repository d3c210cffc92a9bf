/*
 * Checks that savefilt blanks the stored filter of the currently selected table in dfilter.dbf and
 * leaves everything else alone. The data tables are opened in a session from the data folder,
 * while dfilter.dbf lies in the root folder. The test goes from no file, to a file with a matching
 * row, to a selected table without a row.
 */
#include <gtest/gtest.h>

#include "data/session.h"
#include "frame/helpers.h"
#include "frame/reindex.h"
#include "frame/reindex_env.h"

namespace tb::frame {
namespace {

using testing::bytesOf;
using testing::TempInstall;
namespace fs = std::filesystem;

void makeDfilter(const TempInstall& in) {
    createShippedTable(*findTable("dfilter"), in.root);
    auto t = openIndexed(in.root / "dfilter.dbf", xbase::OpenMode::Exclusive);
    // The names are in mixed case while the session's aliases are lower case, so the row must be
    // found without regard to case.
    for (auto [table, filter, order] :
         {std::tuple{"Sign", "SIGN.TWP='A'", "signid"}, {"Rdmast", "RDMAST.ROUTE='12'", "route"}}) {
        xbase::Record rec = t->blankRecord();
        t->set(rec, 0, xbase::Value::text(table));
        t->set(rec, 1, xbase::Value::text(filter));
        t->set(rec, 2, xbase::Value::text(order));
        t->append(rec);
    }
    t->close();
}

// Joins the first three fields of each record, trimmed, with a bar after each, so a blanked filter
// shows as two bars in a row.
std::vector<std::string> rows(const fs::path& p) {
    auto t = xbase::Table::open(p, xbase::OpenMode::ReadOnly);
    std::vector<std::string> out;
    t->scan(1, t->recordCount(), [&](uint32_t, const xbase::Record& rec) {
        std::string line;
        for (int f = 0; f < 3; ++f) line += data::trimRight(t->get(rec, f).asText()) + "|";
        out.push_back(line);
    });
    return out;
}

TEST(Savefilt, BlanksOnlyTheFilterOfTheCurrentTable) {
    TempInstall in;
    for (const char* t : {"rdmast", "filestat"}) createShippedTable(*findTable(t), in.data);
    data::Session s;
    s.open("filestat", in.data / "filestat.dbf");
    // Opened last and therefore the selected table, which is what savefilt goes by.
    s.open("RDMAST", in.data / "rdmast.dbf");

    // Without the file nothing happens.
    savefilt(s, *in.paths);
    EXPECT_EQ(s.selectedAlias(), "rdmast");

    makeDfilter(in);
    savefilt(s, *in.paths);
    EXPECT_EQ(s.selectedAlias(), "rdmast");
    EXPECT_EQ(rows(in.root / "dfilter.dbf"),
              (std::vector<std::string>{"Sign|SIGN.TWP='A'|signid|", "Rdmast||route|"}));

    // A table without a row in it changes nothing.
    const std::string before = bytesOf(in.root / "dfilter.dbf");
    s.select("filestat");
    savefilt(s, *in.paths);
    EXPECT_EQ(s.selectedAlias(), "filestat");
    EXPECT_EQ(bytesOf(in.root / "dfilter.dbf"), before);
}

}  // namespace
}  // namespace tb::frame

// The text export, the remembered table path and the table listing's module filter.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

#include "data/session.h"
#include "frame/filestat.h"
#include "frame/frame_fixture.h"
#include "frame/selfiles.h"
#include "frame/tabtext.h"
#include "frame/xlsfile.h"
#include "ui/scripted_prompter.h"
#include "xbase/table.h"

namespace tb::frame {
namespace {

namespace fs = std::filesystem;
using testing::TempFolderTest;
using xbase::field;
using xbase::Value;

// Reads in binary mode so that line ends are compared byte for byte. A file that cannot be opened
// also gives an empty string, so a test that expects empty output must check separately that the
// file exists.
std::string slurp(const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TextExport : public TempFolderTest {
  protected:
    struct Row {
        xbase::Decimal qty;
        std::string notes;
        bool deleted = false;
    };
    // Appends the rows in order to a new signs.dbf and closes it before returning, so the export
    // opens the file by itself. An empty list gives a table with no records.
    fs::path makeTable(const std::vector<Row>& rows) {
        fs::path file = dir / "signs.dbf";
        auto t = xbase::Table::create(file, {field("QTY", 'N', 10, 1), field("NOTES", 'M', 4)});
        for (const Row& r : rows) {
            xbase::Record rec = t->blankRecord();
            t->set(rec, 0, Value::number(r.qty));
            t->set(rec, 1, Value::text(r.notes));
            uint32_t n = t->append(std::move(rec));
            // The deletion mark needs the record number, which is known only once append has
            // returned it. The row still goes into the file, so the export itself has to leave it
            // out.
            if (r.deleted) t->setDeleted(n, true);
        }
        t->close();
        return file;
    }
};

TEST_F(TextExport, NumbersRoundHalfAwayAndMemosAreQuotedLines) {
    // A Decimal here is digits plus a count of decimals: {125, 1} is 12.5 and becomes 13, {-25, 1}
    // is -2.5 and becomes -3, and {4, 1} is 0.4 and becomes 0. The third row, 9.9, is deleted and
    // must not appear at all.
    fs::path table = makeTable({{{125, 1}, "first line\r\nsecond line"},
                                {{-25, 1}, ""},
                                {{99, 1}, "gone", true},
                                {{4, 1}, "one"}});
    ui::ScriptedPrompter p;
    fs::path out = dir / "out.txt";
    // With text already in the file, the exact comparison below also proves that the export
    // replaces the content and does not append to it.
    std::ofstream(out) << "old content that must go";
    EXPECT_TRUE(exportTableToText(table, out.string(), p));
    // Each memo line is followed by one blank inside the quotes, so "one" becomes "one " while an
    // empty memo stays "". Each value ends with a comma, the last one too, and no line break
    // separates the records.
    EXPECT_EQ(slurp(out), "13,\"first line second line \",-3,\"\",0,\"one \",");
    EXPECT_TRUE(p.showed("File Created"));
}

TEST_F(TextExport, EveryRecordDeletedGivesAnEmptyFile) {
    fs::path table = makeTable({{{1, 0}, "a", true}, {{2, 0}, "b", true}});
    ui::ScriptedPrompter p;
    fs::path out = dir / "out.txt";
    EXPECT_TRUE(exportTableToText(table, out.string(), p));
    // Needed beside the next check, because slurp gives an empty string for a missing file as
    // well.
    EXPECT_TRUE(fs::exists(out));
    EXPECT_EQ(slurp(out), "");
    EXPECT_TRUE(p.showed("File Created"));
}

TEST_F(TextExport, TextFileThatCannotBeCreatedIsReported) {
    fs::path table = makeTable({{{1, 0}, "a"}});
    // Three ways to fail: no name at all, a folder that does not exist, and a name that is already
    // a folder.
    for (std::string bad :
         {std::string(), (dir / "no" / "such" / "x.txt").string(), dir.string()}) {
        // A new prompter for each name, so that a message from the previous pass cannot satisfy
        // the checks.
        ui::ScriptedPrompter p;
        EXPECT_FALSE(exportTableToText(table, bad, p)) << bad;
        EXPECT_FALSE(p.showed("File Created")) << bad;
        EXPECT_TRUE(p.showed("Can not create that text file")) << bad;
    }
}

TEST_F(TextExport, OtherFieldTypesAreCommaEnded) {
    fs::path file = dir / "mixed.dbf";
    auto t = xbase::Table::create(file, {field("NAME", 'C', 8), field("WHEN", 'D', 8),
                                         field("OK", 'L', 1), field("N", 'I', 4)});
    xbase::Record r = t->blankRecord();
    t->set(r, 0, Value::text("Elm"));
    t->set(r, 1, Value::date(xbase::Date::fromYmd(2026, 3, 4)));
    t->set(r, 2, Value::logical(true));
    t->set(r, 3, Value::integer(-7));
    t->append(std::move(r));
    // The blank record shows what each type writes when nothing was set: an empty pair of quotes
    // for text, nothing for the date, F for the logical and 0 for the integer.
    t->append(t->blankRecord());
    std::ostringstream out;
    // The table is still open here and is written straight to a stream, without the prompter or an
    // output file. The result is the number of records written, the blank one included.
    EXPECT_EQ(writeTableText(*t, out), 2u);
    EXPECT_EQ(out.str(), "\"Elm\",20260304,T,-7,\"\",,F,0,");
}

// A line holds at most 50 characters. Ten words of four letters with nine blanks make 49, and an
// eleventh would make 54, so the break falls after the tenth. The blank at a break is dropped, and
// a run of 52 characters without a blank is cut at 50.
TEST(TextExportMemo, LinesBreakAtBlanksWithinFifty) {
    std::string fifty(50, 'x');
    struct C {
        std::string text;
        std::vector<std::string> lines;
    };
    std::string words;  // 12 words of 4 letters: 59 characters
    for (int i = 0; i < 12; ++i) words += (i ? " " : "") + std::string("word");
    for (const C& c : std::vector<C>{
             {"", {}},
             {"one\ntwo\r\nthree", {"one", "two", "three"}},
             {"a\r\n\r\nb", {"a", "", "b"}},
             {fifty, {fifty}},
             {fifty + "yz", {fifty, "yz"}},
             {words, {words.substr(0, 49), "word word"}},
             {fifty + " tail", {fifty, "tail"}},
         })
        EXPECT_EQ(memoLines(c.text), c.lines) << c.text;
}

TEST_F(TextExport, RememberedPathIsSharedAndMissingTableRefused) {
    ui::ScriptedPrompter p;
    EXPECT_FALSE(findExportTable("", p).has_value());
    // The padding stands for a path read from a fixed-width field. Trailing blanks are ignored, as
    // the successful lookup below shows with an existing table.
    EXPECT_FALSE(findExportTable((dir / "none.dbf").string() + "   ", p).has_value());
    EXPECT_EQ(p.texts(), QStringList({"Can not find that table", "Can not find that table"}));

    fs::path table = makeTable({});
    EXPECT_EQ(findExportTable(table.string() + "  ", p), table);
    {
        // The inner block ends this session before the second one opens the file, so the path read
        // there must have come from the disk.
        data::Session a;
        data::Cursor& c = openXlsfile(a, dir);  // created when missing
        EXPECT_EQ(rememberedTable(c), "");
        EXPECT_TRUE(rememberTable(c, table.string()));
    }
    data::Session b;  // the other export, or another workstation
    data::Cursor& c = openXlsfile(b, dir);
    EXPECT_EQ(rememberedTable(c), table.string());
    // The path is stored without a check that the table exists. It overwrites the one already
    // kept, hence the record count of 1 below.
    EXPECT_TRUE(rememberTable(c, "/elsewhere/x.dbf"));
    EXPECT_EQ(c.recordCount(), 1u);
}

TEST_F(TextExport, ListingAllLeavesOutSkippedTablesButModulesKeepThem) {
    fs::path file = dir / "filestat.dbf";
    auto t = xbase::Table::create(file, filestatTable().fields);
    for (auto [name, sign, guard, skip] :
         std::vector<std::array<const char*, 4>>{{"sign", "Y", "", ""},
                                                 {"zwork", "Y", "", "Y"},
                                                 {"guardrl", "", "Y", ""},
                                                 {"both", "Y", "Y", ""}}) {
        // Field 0 is the table name, read back below as "tablename". The other fields are looked
        // up by name, so their position in the shipped structure does not matter.
        xbase::Record r = t->blankRecord();
        t->set(r, 0, Value::text(name));
        t->set(r, t->fieldIndex("sign"), Value::text(sign));
        t->set(r, t->fieldIndex("guard"), Value::text(guard));
        t->set(r, t->fieldIndex("skipit"), Value::text(skip));
        t->append(std::move(r));
    }
    t->close();
    data::Session s;
    data::Cursor& c = s.open("filestat", file);
    // Each call replaces the filter of the same cursor, so the choices do not build on each other.
    // Returning true from the callback keeps the scan going to the next record.
    auto listed = [&](std::string_view choice) {
        c.setFilter(moduleFilter(choice));
        std::vector<std::string> names;
        c.scan([&](data::Cursor& cur) {
            names.push_back(data::trimRight(cur.text("tablename")));
            return true;
        });
        return names;
    };
    using V = std::vector<std::string>;
    // Only "All" looks at the skip mark: zwork is missing here but listed under "Sign". A table
    // marked for two modules, such as both, appears under each of them.
    EXPECT_EQ(listed("All"), V({"sign", "guardrl", "both"}));
    EXPECT_EQ(listed("Sign"), V({"sign", "zwork", "both"}));
    EXPECT_EQ(listed("Guardrail"), V({"guardrl", "both"}));
    EXPECT_EQ(listed("Payroll"), V());
    EXPECT_EQ(listingLayout("All"), "filestat");
    EXPECT_EQ(listingLayout("Sign"), "filest1");
    EXPECT_EQ(listingModules().size(), 18u);
}

}  // namespace
}  // namespace tb::frame

// The demo installation mkdemo writes: rows that refer to one another and the files the
// program looks for beside its tables.
#include "frame/demo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "data/value.h"
#include "rules/sign_rules.h"
#include "support/demo.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using tb::xbase::OpenMode;
using tb::xbase::Table;

// The trimmed texts of one field over a table's rows.
std::multiset<std::string> column(const fs::path& table, const char* field) {
    // One entry per record, duplicates and blanks included, so an empty result means an empty
    // table. Records marked deleted count too, as nothing here asks for the mark.
    std::multiset<std::string> out;
    auto t = Table::open(table, OpenMode::ReadOnly);
    const int f = t->fieldIndex(field);
    for (uint32_t r = 1; r <= t->recordCount(); ++r)
        out.insert(tb::data::trimRight(t->get(t->read(r), f).asText()));
    return out;
}

// A row of a table, as the rules read and change it.
class Row : public tb::rules::Record {
  public:
    // Keeps a reference to the table, which must outlive the Row, but owns its record. set changes
    // that record in memory alone; nothing here writes it back.
    Row(Table& t, tb::xbase::Record r) : t_(t), r_(std::move(r)) {}
    // A name the table lacks is no error: field answers null, get an empty Value, and set does
    // nothing.
    const tb::rules::FieldDef* field(std::string_view name) const override {
        const int f = t_.fieldIndex(name);
        return f < 0 ? nullptr : &t_.fields()[size_t(f)];
    }
    tb::rules::Value get(std::string_view name) const override {
        const int f = t_.fieldIndex(name);
        return f < 0 ? tb::rules::Value() : t_.get(r_, f);
    }
    void set(std::string_view name, tb::rules::Value v) override {
        if (const int f = t_.fieldIndex(name); f >= 0) t_.set(r_, f, v);
    }
    // The whole record, so a comparison before and after a rule catches a change in any field
    // without naming it.
    const std::string& bytes() const { return r_.bytes; }

  private:
    Table& t_;
    tb::xbase::Record r_;
};

// Each sign holds what its newest inspection, job and sign item left in it, and a usage
// line of a sign item is an item of its sign's code.
void expectSignsHoldTheirHistory(const fs::path& data) {
    auto signs = Table::open(data / "sign.dbf", OpenMode::ReadOnly);
    auto items = Table::open(data / "raw.dbf", OpenMode::ReadOnly);
    std::map<std::string, uint32_t> byId;
    for (uint32_t r = 1; r <= signs->recordCount(); ++r)
        byId[Row(*signs, signs->read(r)).text("sign_id")] = r;
    // Replays rule with each row of the table against the stored sign and expects no byte to
    // change. Rows of every age are replayed, so with two inspections on one sign the older must
    // leave it alone just as the newer does.
    auto check = [&](const char* table, auto&& rule) {
        auto t = Table::open(data / (std::string(table) + ".dbf"), OpenMode::ReadOnly);
        // An ASSERT returns from the lambda alone, so a failure in insp2 still lets maint2 be
        // checked.
        ASSERT_GT(t->recordCount(), 0u) << table;
        for (uint32_t r = 1; r <= t->recordCount(); ++r) {
            const Row row(*t, t->read(r));
            // Must come before the byId[] below, which would add an unknown ID with record number
            // 0, while records start at 1.
            ASSERT_TRUE(byId.count(row.text("sign_id"))) << table << " " << r;
            // Read afresh for each row, so that a change made by one replay can't carry into the
            // next.
            Row sign(*signs, signs->read(byId[row.text("sign_id")]));
            const std::string before = sign.bytes();
            rule(sign, row);
            EXPECT_EQ(sign.bytes(), before) << table << " " << r << " moves its sign";
        }
    };
    check("insp2", [](Row& sign, const Row& insp) { tb::rules::rollUpInspection(sign, insp); });
    check("maint2", [](Row& sign, const Row& job) { tb::rules::stampMaintDate(sign, job); });

    auto lines = Table::open(data / "rsal.dbf", OpenMode::ReadOnly);
    int signItems = 0;
    for (uint32_t r = 1; r <= lines->recordCount(); ++r) {
        const Row line(*lines, lines->read(r));
        // Matched on tagnum alone, not on loc: an item with rows at several locations is checked
        // and counted once for each that has anotheri Y.
        for (uint32_t i = 1; i <= items->recordCount(); ++i) {
            const Row item(*items, items->read(i));
            if (item.text("tagnum") != line.text("tagnum") || item.text("anotheri") != "Y")
                continue;
            ++signItems;
            // signnum holds a sign_id. at throws when it is unknown, which fails the test rather
            // than adding an entry.
            Row sign(*signs, signs->read(byId.at(line.text("signnum"))));
            EXPECT_EQ(item.text("legend"), sign.text("legend")) << line.text("tagnum");
            const std::string before = sign.bytes();
            tb::rules::stampSign(sign, line);
            EXPECT_EQ(sign.bytes(), before) << line.text("tagnum") << " moves its sign";
        }
    }
    // Without a match the loops above would pass having compared nothing.
    EXPECT_GT(signItems, 0);
}

TEST(Demo, RowsReferToEachOtherAndTheProgramsFilesAreThere) {
    const fs::path root = tbtest::freshDemo("tb_demo_");
    const fs::path data = root / "DATA";

    // Each value of table.field must occur as codes.code; the two field names may differ. The
    // REP_WORK1 row asks that each value of it in maint2.dbf be a SIGNWORK in tabswork.dbf.
    struct Ref {
        const char* table;
        const char* field;
        const char* codes;
        const char* code;
    } refs[] = {
        {"rdmast", "TWP", "town", "UNIT"},
        {"rdmast", "CLASS", "rdclass", "CLASS"},
        {"rdmast", "TYPE", "rdtype", "TYPE"},
        {"sign", "LOCCODE", "rdmast", "LOCCODE"},
        {"sign", "ROAD_NAME", "rdmast", "ROADNAME"},
        {"sign", "UNIT", "town", "UNIT"},
        {"sign", "LEGEND", "sleg", "LEGEND"},
        {"sign", "TYPE", "tabstype", "SIGN_TYPE"},
        {"sign", "SIZE", "tabsize", "SIZE"},
        {"sign", "MANUF", "tabmanuf", "MANUF"},
        {"sign", "SUPPORT", "tabsuptp", "SUPPORT"},
        {"sign", "OWNER", "tabmntre", "OWNER"},
        {"sign", "BACK_COLOR", "tabcolor", "COLOR"},
        {"sleg", "MATTYPE", "tabmattp", "MATTYPE"},
        {"maint2", "SIGN_ID", "sign", "SIGN_ID"},
        {"maint2", "REP_WORK1", "tabswork", "SIGNWORK"},
        {"insp2", "SIGN_ID", "sign", "SIGN_ID"},
        {"rsal", "SIGNNUM", "sign", "SIGN_ID"},
        {"rsal", "TAGNUM", "raw", "TAGNUM"},
    };
    for (const Ref& r : refs) {
        // Trailing spaces are cut on both sides, so codes kept in fields of different widths still
        // match; leading spaces and letter case count.
        const auto used = column(data / (std::string(r.table) + ".dbf"), r.field);
        const auto known = column(data / (std::string(r.codes) + ".dbf"), r.code);
        ASSERT_FALSE(used.empty()) << r.table;
        for (const std::string& v : used)
            EXPECT_TRUE(known.count(v))
                << r.table << "." << r.field << " " << v << " not in " << r.codes;
    }
    for (const std::string& name : column(data / "town.dbf", "TNAME"))
        EXPECT_EQ(name.find("SAMPLE"), std::string::npos) << name;
    // Only the length is tested: 3 + 1 + 3 + 1 + 4 = 12. An empty phone trims to 0 and fails.
    for (const std::string& phone : column(data / "town.dbf", "PHONE"))
        EXPECT_EQ(phone.size(), 12u) << phone;  // 999-999-9999

    expectSignsHoldTheirHistory(data);

    EXPECT_TRUE(fs::exists(root / "reports" / "rdmastc.json"));
    EXPECT_TRUE(fs::is_directory(root / "pdffiles"));
    EXPECT_TRUE(fs::exists(data / "fxpcopy.exe"));
    // A second demo is not written over the first.
    EXPECT_THROW(tb::frame::writeDemo(root, tbtest::demoLayouts(), tb::xbase::Date::today()),
                 std::exception);
    fs::remove_all(root);
}

// The tool's command line: --help prints the usage and writes nothing, an unknown
// option is refused.
TEST(Demo, MkdemoHelpAndUnknownOptions) {
    const QString tool = QString::fromStdString((fs::path(TB_BINARY_DIR) / "mkdemo").string());
    if (!fs::exists(tool.toStdString())) GTEST_SKIP() << "mkdemo not built";
    const fs::path here = fs::temp_directory_path() /
                          ("tb_mkdemo_" + std::to_string(QCoreApplication::applicationPid()));
    fs::remove_all(here);
    fs::create_directories(here);
    struct Case {
        const char* arg;
        int exit;
        const char* says;
    } cases[] = {{"--help", 0, "usage: mkdemo"},
                 {"-h", 0, "usage: mkdemo"},
                 {"--force", 2, "unknown option --force"}};
    for (const Case& c : cases) {
        QProcess p;
        // Run inside the empty folder, so a demo written to a relative path would show up in the
        // check below.
        p.setWorkingDirectory(QString::fromStdString(here.string()));
        p.start(tool, {QString::fromLatin1(c.arg)});
        ASSERT_TRUE(p.waitForFinished(30000)) << c.arg;
        EXPECT_EQ(p.exitCode(), c.exit) << c.arg;
        const QString said =
            QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_TRUE(said.contains(QString::fromLatin1(c.says)))
            << c.arg << ": " << said.toStdString();
        // The folder is shared by the cases and not emptied between them, so what one leaves fails
        // the later ones too.
        EXPECT_TRUE(fs::is_empty(here)) << c.arg << " wrote a folder";
    }
    fs::remove_all(here);
}

}  // namespace

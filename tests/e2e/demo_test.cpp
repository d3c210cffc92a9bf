// The demo installation mkdemo writes: rows that refer to one another and the files the
// program looks for beside its tables.
#include "frame/demo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <filesystem>
#include <set>
#include <string>

#include "data/value.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;
using tb::xbase::OpenMode;
using tb::xbase::Table;

// The trimmed texts of one field over a table's rows.
std::multiset<std::string> column(const fs::path& table, const char* field) {
    std::multiset<std::string> out;
    auto t = Table::open(table, OpenMode::ReadOnly);
    const int f = t->fieldIndex(field);
    for (uint32_t r = 1; r <= t->recordCount(); ++r)
        out.insert(tb::data::trimRight(t->get(t->read(r), f).asText()));
    return out;
}

TEST(Demo, RowsReferToEachOtherAndTheProgramsFilesAreThere) {
    const fs::path root = fs::temp_directory_path() /
                          ("tb_demo_" + std::to_string(QCoreApplication::applicationPid()));
    fs::remove_all(root);
    tb::frame::writeDemo(root, fs::path(TB_SOURCE_DIR) / "reports", tb::xbase::Date::today());
    const fs::path data = root / "DATA";

    struct Ref {
        const char* table;
        const char* field;
        const char* codes;
        const char* code;
    } refs[] = {
        {"rdmast", "TWP", "town", "UNIT"},           {"rdmast", "CLASS", "rdclass", "CLASS"},
        {"rdmast", "TYPE", "rdtype", "TYPE"},        {"sign", "LOCCODE", "rdmast", "LOCCODE"},
        {"sign", "ROAD_NAME", "rdmast", "ROADNAME"}, {"sign", "UNIT", "town", "UNIT"},
        {"sign", "LEGEND", "sleg", "LEGEND"},        {"sign", "TYPE", "tabstype", "SIGN_TYPE"},
        {"sign", "SIZE", "tabsize", "SIZE"},         {"sign", "MANUF", "tabmanuf", "MANUF"},
        {"sign", "SUPPORT", "tabsuptp", "SUPPORT"},  {"sign", "OWNER", "tabmntre", "OWNER"},
        {"sign", "BACK_COLOR", "tabcolor", "COLOR"}, {"sleg", "MATTYPE", "tabmattp", "MATTYPE"},
    };
    for (const Ref& r : refs) {
        const auto used = column(data / (std::string(r.table) + ".dbf"), r.field);
        const auto known = column(data / (std::string(r.codes) + ".dbf"), r.code);
        ASSERT_FALSE(used.empty()) << r.table;
        for (const std::string& v : used)
            EXPECT_TRUE(known.count(v))
                << r.table << "." << r.field << " " << v << " not in " << r.codes;
    }
    for (const std::string& name : column(data / "town.dbf", "TNAME"))
        EXPECT_EQ(name.find("SAMPLE"), std::string::npos) << name;
    for (const std::string& phone : column(data / "town.dbf", "PHONE"))
        EXPECT_EQ(phone.size(), 12u) << phone;  // 999-999-9999

    EXPECT_TRUE(fs::exists(root / "reports" / "rdmastc.json"));
    EXPECT_TRUE(fs::is_directory(root / "pdffiles"));
    EXPECT_TRUE(fs::exists(data / "fxpcopy.exe"));
    // A second demo is not written over the first.
    EXPECT_THROW(
        tb::frame::writeDemo(root, fs::path(TB_SOURCE_DIR) / "reports", tb::xbase::Date::today()),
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
    } cases[] = {{"--help", 0, "usage: mkdemo"}, {"-h", 0, "usage: mkdemo"},
                 {"--force", 2, "unknown option --force"}};
    for (const Case& c : cases) {
        QProcess p;
        p.setWorkingDirectory(QString::fromStdString(here.string()));
        p.start(tool, {QString::fromLatin1(c.arg)});
        ASSERT_TRUE(p.waitForFinished(30000)) << c.arg;
        EXPECT_EQ(p.exitCode(), c.exit) << c.arg;
        const QString said = QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
        EXPECT_TRUE(said.contains(QString::fromLatin1(c.says))) << c.arg << ": " << said.toStdString();
        EXPECT_TRUE(fs::is_empty(here)) << c.arg << " wrote a folder";
    }
    fs::remove_all(here);
}

}  // namespace

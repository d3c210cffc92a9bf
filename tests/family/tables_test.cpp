// The sibling tables the pickers read: a new installation never gets them, the demo
// carries a few rows of each with sound tags.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <sstream>

#include "frame/demo.h"
#include "frame/startup.h"
#include "xbase/index_check.h"
#include "xbase/table.h"

namespace {

namespace fs = std::filesystem;

const char* const kSiblings[] = {"culvert", "guard",   "culvnum", "gardnum", "mail",
                                 "townr",   "project", "moptab",  "rm3code", "rm3head",
                                 "zlog",    "zname",   "zuser"};

// The process id in the name keeps two runs at the same time apart. What an earlier run left under
// that name is deleted, and the path comes back without a folder behind it.
fs::path scratch(const char* what) {
    const fs::path p = fs::temp_directory_path() /
                       (std::string("tb_family_") + what + "_" +
                        std::to_string(QCoreApplication::applicationPid()));
    fs::remove_all(p);
    return p;
}

TEST(SiblingTables, NewInstallationHasNoneAndTheDemoHasRowsOfEach) {
    const fs::path user = scratch("user");
    tb::frame::createInstallation(user, "County", tb::xbase::Date::today());
    // The whole tree is walked and stems are compared, so zlog.dbf and zlog.cdx would both count
    // as zlog. The comparison is case-sensitive.
    for (const auto& e : fs::recursive_directory_iterator(user))
        for (const char* t : kSiblings)
            EXPECT_NE(e.path().stem().string(), t) << e.path();
    fs::remove_all(user);

    const fs::path demo = scratch("demo");
    tb::frame::writeDemo(demo, fs::path(TB_SOURCE_DIR) / "reports", tb::xbase::Date::today());
    for (const char* t : kSiblings) {
        const fs::path file = demo / "DATA" / (std::string(t) + ".dbf");
        ASSERT_TRUE(fs::exists(file)) << t;
        EXPECT_GT(tb::xbase::Table::open(file, tb::xbase::OpenMode::ReadOnly)->recordCount(), 0u)
            << t;
        // Tables without a .cdx pass on their row count alone. replace_extension changes its path
        // in place, hence the copy, which leaves file naming the .dbf for the check below.
        if (fs::exists(fs::path(file).replace_extension(".cdx"))) {
            std::ostringstream out;
            EXPECT_TRUE(tb::xbase::checkIndexes(file, out)) << t << ": " << out.str();
        }
    }
    fs::remove_all(demo);
}

}  // namespace

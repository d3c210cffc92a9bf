/*
 * Exercises the control file that holds the start configuration, and the folders worked out from
 * it. The first tests call declareStartVariables before restoreControl or saveControl, so the
 * variables exist before the file is read or written. The loadConfiguration tests go through the
 * whole start instead, with a scripted prompter recording what the user would be told. Both routes
 * meet at the file named control in the test's temporary folder. The last test needs no file: it
 * sets folder variables by hand and asks data::Paths where each marker belongs.
 */
#include "frame/config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "data/paths.h"
#include "data/variables.h"
#include "frame/frame_fixture.h"
#include "frame/startup.h"
#include "frame/table_registry.h"
#include "ui/scripted_prompter.h"
#include "xbase/memvar.h"
#include "xbase/table.h"

namespace tb::frame {
namespace {

using data::Value;
using testing::TempFolderTest;

// A fixed day keeps the date checks repeatable. It also differs from the 2001 date stored by the
// first test, so a restore that kept the stored date would show.
const data::Date kToday = data::Date::fromYmd(2026, 12, 27);

class ControlTest : public TempFolderTest {
  protected:
    // Writes to the same path that the tests hand to restoreControl and that loadConfiguration
    // finds through the start folder in env().
    void writeControl(const std::vector<xbase::MemVar>& vars) {
        xbase::saveMemVars(dir / "control", vars);
    }
    // Only describes the start; the tmp folder is named here but not created.
    StartEnv env() const {
        StartEnv e;
        e.startFolder = dir;
        e.tempFolder = dir / "tmp";
        e.station = {"PC7", "clerk"};
        e.today = kToday;
        return e;
    }
    data::Variables vars;
};

TEST_F(ControlTest, RestoreTrimsFoldersAndDefaultsInvloc) {
    writeControl({{"CFCOMPANY", Value::text("Lake County  ")},
                  {"CFSYSDRV", Value::text("   ")},
                  {"CFI", Value::text("DATA\\    ")},
                  {"CFS", Value::text("DATA\\ ")},
                  {"CFBAKDRV", Value::text("A:\\  ")},
                  {"CFPRNDEV", Value::text("LPT1   ")},
                  {"CFSYSDIR", Value::text("SUB\\  ")},
                  {"CFEQPP", Value::text("Cost Table File")},
                  {"CFSYSDATE", Value::date(data::Date::fromYmd(2001, 1, 1))}});
    declareStartVariables(vars);
    restoreControl(vars, dir / "control", kToday);

    EXPECT_EQ(vars.text("cfsysdrv"), "");
    EXPECT_EQ(vars.text("cfi"), "DATA\\");
    EXPECT_EQ(vars.text("cfs"), "DATA\\");
    EXPECT_EQ(vars.text("cfbakdrv"), "A:\\");
    EXPECT_EQ(vars.text("cfprndev"), "LPT1");
    EXPECT_EQ(vars.text("cfsysdir"), "SUB\\");
    // Not a folder: kept as stored.
    EXPECT_EQ(vars.text("cfcompany"), "Lake County  ");
    // The file above has no CFINVLOC, so the value falls back to ten blanks rather than to an
    // empty text.
    EXPECT_EQ(vars.text("cfinvloc"), std::string(10, ' '));
    EXPECT_EQ(vars.date("cfsysdate"), kToday);
    // Settings of other products survive for the next save.
    EXPECT_EQ(vars.text("cfeqpp"), "Cost Table File");
    EXPECT_EQ(vars.text("popfield1"), " ");
}

TEST_F(ControlTest, StoredInvlocKeepsItsFullWidth) {
    // Six characters and four blanks make the full width of ten. Trimming this value like a folder
    // would lose the blanks.
    writeControl({{"CFINVLOC", Value::text("YARD 2    ")}, {"CFI", Value::text("D\\")}});
    declareStartVariables(vars);
    restoreControl(vars, dir / "control", kToday);
    EXPECT_EQ(vars.text("cfinvloc"), "YARD 2    ");
}

TEST_F(ControlTest, SaveWritesEveryCfVariableAndOnlyThose) {
    declareStartVariables(vars);
    setDefaultConfiguration(vars, "Lake County");
    // One name begins with cf and one merely ends in it, so the test tells a match at the start of
    // the name from a match anywhere.
    vars.setText("cfmatp", "x");
    vars.setText("notcf", "y");
    saveControl(vars, dir / "control");
    std::vector<std::string> names;
    for (const auto& v : xbase::restoreMemVars(dir / "control")) names.push_back(v.name);
    // Saved names come back in upper case and std::find compares exactly, so the names looked for
    // are in upper case too.
    EXPECT_NE(std::find(names.begin(), names.end(), "CFMATP"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "CFINVLOC"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "NOTCF"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), "POPFIELD1"), names.end());
}

TEST_F(ControlTest, MissingControlMakesADefaultInstallationAndSaysSo) {
    ui::ScriptedPrompter prompter;
    ASSERT_TRUE(loadConfiguration(vars, env(), prompter));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.contains(QStringLiteral("DATA\\")));

    EXPECT_TRUE(std::filesystem::exists(dir / "control"));
    EXPECT_EQ(vars.text("cfi"), "DATA\\");
    EXPECT_EQ(vars.text("cfv"), "DATA\\");
    EXPECT_EQ(vars.text("cfsysdrv"), "");
    EXPECT_EQ(vars.text("cfinvloc"), std::string(10, ' '));
    EXPECT_EQ(vars.text("nqxmodule"), "SIGN");
    EXPECT_EQ(vars.date("cfsysdate"), kToday);

    // Every shipped table is there, in its own folder, readable; sibling products' and
    // imported tables are not made.
    data::Paths paths(vars, dir);
    // The paths are built from the variables just loaded, so tableFile looks where the new
    // installation was told to keep its tables.
    const ReindexEnv renv{vars, paths};
    for (const TableDef& t : tableRegistry()) {
        const auto file = tableFile(t, renv);
        if (!t.shipped) {
            EXPECT_FALSE(std::filesystem::exists(file)) << t.name;
            continue;
        }
        ASSERT_TRUE(std::filesystem::exists(file)) << t.name;
        auto table = xbase::Table::open(file, xbase::OpenMode::ReadOnly);
        EXPECT_EQ(table->recordCount(), t.rows.size()) << t.name;
        EXPECT_EQ(table->fields().size(), t.fields.size()) << t.name;
    }

    // The second start finds it and says nothing.
    data::Variables again;
    // Forgets the message of the first start; otherwise the check for silence below would see it.
    prompter.clear();
    ASSERT_TRUE(loadConfiguration(again, env(), prompter));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(again.text("cfi"), "DATA\\");
}

TEST_F(ControlTest, UnreadableControlStopsTheStart) {
    std::ofstream(dir / "control", std::ios::binary) << "CFI\0garbage";
    ui::ScriptedPrompter prompter;
    EXPECT_FALSE(loadConfiguration(vars, env(), prompter));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].icon, ui::Icon::Stop);
}

// Where each marker is looked for, by the folder variables.
std::filesystem::path norm(const std::filesystem::path& p) {
    // A path ending in a slash has an empty file name after normalizing, so its parent is taken:
    // "/prog/" becomes "/prog" and compares equal to the same folder written without the slash.
    std::filesystem::path n = p.lexically_normal();
    return n.has_filename() ? n : n.parent_path();
}

// Each row gives the two folder variables, a marker and the folder expected. With "/prog/" and
// "SUB/", rightb is expected in /prog/SUB/DATA and zarq in /prog, while nopic stays in /start.
TEST(MarkerFolders, Table) {
    const std::filesystem::path start = "/start";
    struct Case {
        const char* sysdrv;
        const char* sysdir;
        data::Marker marker;
        const char* folder;
    } cases[] = {
        {"", "", data::Marker::rightb, "/start/DATA"},
        {"", "", data::Marker::rightj, "/start/DATA"},
        {"", "", data::Marker::zarq, "/start"},
        {"", "", data::Marker::capslock, "/start"},
        {"", "", data::Marker::nopic, "/start"},
        {"", "SUB\\", data::Marker::rightb, "/start/SUB/DATA"},
        {"", "SUB\\", data::Marker::rightk, "/start/SUB/DATA"},
        {"", "SUB\\", data::Marker::nopopk, "/start/SUB/DATA"},
        {"", "SUB\\", data::Marker::dorva, "/start/SUB/DATA"},
        {"", "SUB\\", data::Marker::zarq, "/start"},
        {"/prog/", "SUB/", data::Marker::rightb, "/prog/SUB/DATA"},
        {"/prog/", "SUB/", data::Marker::zarq, "/prog"},
        {"/prog/", "SUB/", data::Marker::capslock, "/prog"},
        {"/prog/", "SUB/", data::Marker::nopic, "/start"},
    };
    for (const Case& c : cases) {
        // Fresh variables for each row keep one row's folders from reaching the next.
        data::Variables vars;
        vars.setText("cfsysdrv", c.sysdrv);
        vars.setText("cfsysdir", c.sysdir);
        vars.setText("cfi", "DATA\\");
        data::Paths paths(vars, start);
        EXPECT_EQ(norm(paths.markerFolder(c.marker)), norm(c.folder))
            << data::markerName(c.marker) << " with cfsysdrv '" << c.sysdrv << "' cfsysdir '"
            << c.sysdir << "'";
    }
}

}  // namespace
}  // namespace tb::frame

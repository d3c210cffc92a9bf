/*
 * Checks named variables and the file paths worked out from them. Variables are typed values found
 * by name in any letter case; a form's set falls back to the global set, and a selection by
 * pattern can be saved to a file and restored. Paths reads its folder variables from such a set at
 * the time of each question, and joins them with the folder current at start. The later tests put
 * real files in temporary folders, or compare computed paths with a table of cases for the
 * platform.
 */
#include "data/variables.h"

#include <gtest/gtest.h>

#include <fstream>

#include "data/paths.h"
#include "data/session.h"
#include "support.h"

namespace tb::data::test {
namespace {

TEST(Variables, NamesIgnoreCaseAndFormSetsFallBack) {
    Variables global;
    global.declare("popfield1", txt(""));
    global.declare("CFI", txt("DATA\\"));
    global.declare("cfi", txt("ignored"));  // already declared: keeps its value
    EXPECT_EQ(global.text("Cfi"), "DATA\\");
    EXPECT_THROW(global.get("missing"), xbase::Error);

    // Both sets keep a pointer to global, which is declared first and so outlives them.
    Variables formA(&global), formB(&global);
    formA.declare("unitb2", txt("   "));
    formB.declare("unitb2", txt("ABC"));
    formA.set("UNITB2", txt("XYZ"));
    EXPECT_EQ(formB.text("unitb2"), "ABC") << "two forms keep their own range values";
    // Neither form declared popfield1, so the assignment reaches the global set instead of making
    // a local copy; unitb2 above was declared in formA and stayed there.
    formA.set("popfield1", txt("sign.road_name"));
    EXPECT_EQ(global.text("popfield1"), "sign.road_name") << "assigns where it lives";
    formA.release("unitb2");
    EXPECT_FALSE(formA.exists("unitb2"));
    EXPECT_TRUE(formB.exists("unitb2"));

    // A Decimal is units and scale: 1250 with scale 2 is 12.50.
    global.setNumber("n", Decimal{1250, 2});
    global.setLogical("keepedit", true);
    global.setDate("cfsysdate", Date::fromYmd(2026, 12, 27));
    EXPECT_EQ(global.number("n"), (Decimal{1250, 2}));
    EXPECT_TRUE(global.logical("KEEPEDIT"));
    EXPECT_EQ(global.date("cfsysdate"), Date::fromYmd(2026, 12, 27));
    // Asking for the wrong kind gives an empty value, while a name that does not exist throws, as
    // get("missing") did above.
    EXPECT_EQ(global.text("n"), "") << "typed getters give the empty value of another kind";
}

TEST(Variables, PatternsSaveAndRestore) {
    EXPECT_TRUE(matchesPattern("cfcompany", "CF*"));
    EXPECT_TRUE(matchesPattern("cfi", "cf?"));
    EXPECT_FALSE(matchesPattern("popfield1", "cf*"));
    EXPECT_TRUE(matchesPattern("anything", "*"));

    TempDir dir;
    Variables v;
    v.setText("cfcompany", "Fernwood County Road Dept");
    v.setText("cfi", "DATA\\");
    v.setNumber("cfcount", Decimal{42, 0});
    v.setDate("cfsysdate", Date::fromYmd(2026, 1, 2));
    v.setLogical("cfflag", true);
    v.setText("popfield1", "not saved");
    std::string file = (dir / "control.mem").string();
    // Five of the six variables begin with cf; popfield1 stays out of the file.
    v.save(file, "cf*");

    Variables back;
    back.setText("other", "kept");
    back.restore(file);
    EXPECT_EQ(back.text("cfcompany"), "Fernwood County Road Dept");
    EXPECT_EQ(back.number("cfcount"), (Decimal{42, 0}));
    EXPECT_EQ(back.date("cfsysdate"), Date::fromYmd(2026, 1, 2));
    EXPECT_TRUE(back.logical("cfflag"));
    EXPECT_FALSE(back.exists("popfield1"));
    EXPECT_TRUE(back.exists("other")) << "restore is additive by default";
    // With false the set is replaced: what is not in the file, such as other, is dropped.
    back.restore(file, false);
    EXPECT_FALSE(back.exists("other"));
    EXPECT_EQ(back.collect("*", false).size(), 5u);
    // The second argument turns the pattern round: all but cfi, so 5 - 1 = 4.
    EXPECT_EQ(back.collect("cfi", true).size(), 4u);
}

TEST(Paths, FoldersAndTableRewrite) {
    TempDir dir;
    Variables v;
    // The value carries blanks on both sides, which must be trimmed before it is joined to
    // anything.
    v.setText("cfsysdrv", "  " + dir.path().string() + "/ ");
    v.setText("cfi", "DATA\\");
    v.setText("cfsysdir", "");
    Paths p(v, dir.path() / "start");
    EXPECT_EQ(p.dataFile("sign.dbf"), dir.path() / "DATA" / "sign.dbf");
    // Only the file name of a design-time path is kept; drive and folders give way to the data
    // folder.
    EXPECT_EQ(p.tablePath("c:\\design\\folder\\rsal.dbf"), dir.path() / "DATA" / "rsal.dbf");
    // Joining an empty name leaves a trailing separator, which counts when paths are compared.
    EXPECT_EQ(p.programFolder(), dir.path() / "");
    EXPECT_EQ(p.currentFile("control"), dir.path() / "start" / "control");

    Variables empty;
    Paths q(empty, dir.path());
    EXPECT_EQ(q.programFolder(), dir.path()) << "empty CFSYSDRV: the folder current at start";
    EXPECT_EQ(q.tablePath("data\\sign.dbf"), dir.path() / "data" / "sign.dbf")
        << "both empty: the design-time location";
    EXPECT_EQ(nativePath("a\\b\\c.txt"), std::filesystem::path("a/b/c.txt"));

    // The folder current at start is captured once; later changes of it do not count.
    std::filesystem::path start = folderAtStart();
    std::filesystem::path was = std::filesystem::current_path();
    // The working folder belongs to the whole process, so it is put back below for the later tests
    // and before dir is removed. The check between is an EXPECT, which lets the test go on to that
    // step even when it fails.
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(Paths(empty).currentFile("control"), start / "control");
    std::filesystem::current_path(was);
}

TEST(Paths, MarkersAreLookedForInTheirOwnFolders) {
    TempDir dir;
    std::filesystem::create_directories(dir / "sys/DATA");
    std::filesystem::create_directories(dir / "DATA");
    Variables v;
    v.setText("cfsysdrv", dir.path().string() + "/");
    v.setText("cfsysdir", "sys\\");
    v.setText("cfi", "DATA\\");
    Paths p(v, dir / "cwd");
    std::filesystem::create_directories(dir / "cwd");
    std::ofstream(dir / "DATA" / "rightb");          // where the settings form writes it
    std::ofstream(dir / "sys" / "DATA" / "RIGHTJ");  // letter case does not matter
    // This one belongs directly under cfsysdrv, outside both sys and DATA, and nopic belongs in
    // the start folder given to Paths.
    std::ofstream(dir / "zarq");
    std::ofstream(dir / "cwd" / "nopic");
    EXPECT_FALSE(p.hasMarker(Marker::rightb)) << "readers look in CFSYSDRV + CFSYSDIR + CFI";
    EXPECT_TRUE(p.hasMarker(Marker::rightj));
    EXPECT_TRUE(p.hasMarker(Marker::zarq));
    EXPECT_TRUE(p.hasMarker(Marker::nopic));
    EXPECT_FALSE(p.hasMarker(Marker::capslock));
    // The same p is asked again without being rebuilt, so it must not keep a copy of the folders.
    v.setText("cfsysdir", "");
    EXPECT_TRUE(p.hasMarker(Marker::rightb)) << "changes of the variables apply at once";
}

// Folder variables in the family's form (backslashes, drive letters on Windows) as the
// files the program opens.
struct PathCase {
    const char* cfsysdrv;
    const char* cfi;
    const char* want;  // the data file SIGN.DBF, in the platform's own form
};

#ifdef _WIN32
// A drive other than the C: of the cases, so a result on D: can only have come from the start
// folder.
const fs::path kStart = "D:\\RUN";
const PathCase kCases[] = {
    {"C:\\TB\\", "DATA\\", "C:\\TB\\DATA\\SIGN.DBF"},
    {"c:/tb/", "DATA\\", "c:\\tb\\DATA\\SIGN.DBF"},
    {"\\\\SERVER\\SHARE\\TB\\", "DATA\\", "\\\\SERVER\\SHARE\\TB\\DATA\\SIGN.DBF"},
    {"\\TB\\", "DATA\\", "D:\\TB\\DATA\\SIGN.DBF"},  // the start folder's drive
    {"", "DATA\\", "D:\\RUN\\DATA\\SIGN.DBF"},
    {"  C:\\TB\\  ", " DATA\\ ", "C:\\TB\\DATA\\SIGN.DBF"},  // as stored, padded
};
#else
const fs::path kStart = "/run/tb";
// The leading backslash becomes the root, so the first case ignores kStart; the empty one falls
// back to it.
const PathCase kCases[] = {
    {"\\srv\\tb\\", "DATA\\", "/srv/tb/DATA/SIGN.DBF"},
    {"", "DATA\\", "/run/tb/DATA/SIGN.DBF"},
};
#endif

TEST(Paths, FamilyFoldersBecomeNativePaths) {
    for (const PathCase& c : kCases) {
        SCOPED_TRACE(std::string(c.cfsysdrv) + "|" + c.cfi);
        Variables vars;
        vars.setText("cfsysdrv", c.cfsysdrv);
        vars.setText("cfi", c.cfi);
        Paths paths(vars, kStart);
        // On Windows make_preferred turns forward slashes into backslashes, so the comparison does
        // not depend on which kind was joined; elsewhere it changes nothing.
        EXPECT_EQ(paths.dataFile("SIGN.DBF").make_preferred().string(), c.want);
        EXPECT_EQ(paths.tablePath("X:\\DESIGN\\TIME\\SIGN.DBF").make_preferred().string(), c.want)
            << "a design-time path is re-pointed to the data folder";
    }
}

// A data folder named as a workstation stores it: backslashes (and on Windows the drive
// letter of the temporary folder); tables and markers found whatever their case.
TEST(Paths, DataFolderInFamilyFormOpensTablesAnyCase) {
    TempDir root;
    fs::create_directories(root / "DATA");
    makeTable(root / "DATA" / "SIGN.DBF", {xbase::field("CODE", 'C', 4)}, {{txt("R1")}});
    std::ofstream(root / "DATA" / "RIGHTB").put('x');
    std::string drv = root.path().string() + "\\";
    for (char& c : drv)
        if (c == '/') c = '\\';
#ifdef _WIN32
    ASSERT_EQ(drv[1], ':') << drv;
#endif
    Variables vars;
    vars.setText("cfsysdrv", drv);
    vars.setText("cfi", "DATA\\");
    Paths paths(vars, kStart);
    auto found = findNoCase(paths.dataFolder(), "sign.dbf");
    ASSERT_TRUE(found);
    // Compares the files themselves rather than the spelling of their paths, which may differ in
    // letter case.
    EXPECT_TRUE(fs::equivalent(*found, root / "DATA" / "SIGN.DBF"));
    EXPECT_TRUE(paths.hasMarker(Marker::rightb));
    Session s;
    // Neither the extension nor the case of SIGN.DBF is given; both have to be resolved on the way
    // to opening it.
    Cursor& c = s.open("sign", paths.dataFile("Sign"));
    // The cursor stands on the first record right after opening, and the text comes back padded to
    // the field's width of 4.
    EXPECT_EQ(c.get("code"), txt("R1  "));
}

}  // namespace
}  // namespace tb::data::test

/*
 * Tests the system update, which brings the live tables in the data folder to the structure of the
 * shipped ones in newvrelm and keeps the former tables in oldvrelm. Each test lays out both sides
 * on disk, runs updateTables and checks the outcome reported per table as well as the resulting
 * files. Where nothing may change, the bytes before and after are compared, which also covers
 * deleted rows and headers. The last two tests run updnqxb, which puts the consent question, the
 * report and the closing of open tables around the same work.
 */
#include "frame/updnqxb.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QString>
#include <map>

#include "data/save_journal.h"
#include <set>

#include "data/value.h"
#include "frame/installation.h"
#include "frame/reindex_env.h"
#include "ui/data_context.h"
#include "ui/main_window.h"
#include "ui/keys.h"
#include "ui/scripted_prompter.h"
#include "xbase/table.h"

namespace tb::frame {
namespace {

using testing::bytesOf;
using testing::ForeignHolder;
using testing::TempInstall;
namespace fs = std::filesystem;
using xbase::field;

using Rows = std::vector<std::vector<std::string>>;

// A table of text fields; rows whose first value starts with '*' are stored deleted.
void makeTable(const fs::path& file, const std::vector<xbase::FieldDef>& fields, const Rows& rows,
               xbase::Variant variant = xbase::Variant::Old) {
    xbase::CreateOptions o;
    o.variant = variant;
    auto t = xbase::Table::create(file, fields, o);
    for (const auto& row : rows) {
        xbase::Record rec = t->blankRecord();
        // The star only marks the row and is cut off before storing: "*3" becomes the value "3" in
        // a deleted row.
        bool del = !row.empty() && !row[0].empty() && row[0][0] == '*';
        // Goes by the values given, so a row shorter than the field list leaves the remaining
        // fields blank.
        for (size_t i = 0; i < row.size(); ++i)
            t->set(rec, int(i),
                   fieldValue(t->fields()[i], i == 0 && del ? row[0].substr(1) : row[i]));
        uint32_t r = t->append(rec);
        // Deleting needs the row number, which is known only after the append.
        if (del) t->setDeleted(r, true);
    }
    // The update must be able to get the table for itself, so no handle may stay open here.
    t->close();
}

// Every row (deleted ones marked with '*') as field name -> trimmed text.
std::vector<std::map<std::string, std::string>> contents(const fs::path& file) {
    auto t = xbase::Table::open(file, xbase::OpenMode::ReadOnly);
    std::vector<std::map<std::string, std::string>> out;
    t->scan(1, t->recordCount(), [&](uint32_t, const xbase::Record& rec) {
        std::map<std::string, std::string> row;
        for (size_t i = 0; i < t->fields().size(); ++i)
            row[t->fields()[i].name] = data::trimRight(t->get(rec, int(i)).asText());
        // Deleted rows are listed too, so the size of the result counts them, and a size of 2
        // after a rebuild proves that the deleted row is really gone.
        if (rec.deleted()) row["*"] = "deleted";
        out.push_back(row);
    });
    return out;
}

// Names in file order, so that a comparison also checks the sequence of the fields.
std::vector<std::string> fieldNames(const fs::path& file) {
    auto t = xbase::Table::open(file, xbase::OpenMode::ReadOnly);
    std::vector<std::string> out;
    for (const auto& f : t->fields()) out.push_back(f.name);
    return out;
}

// The first byte of a table file tells its variant. at() throws on an empty file instead of
// reading past its end.
uint8_t versionOf(const fs::path& file) { return static_cast<uint8_t>(bytesOf(file).at(0)); }

// Holds a temporary installation with the update folder news and the folder olds for the former
// tables. Both start empty apart from RUNUPD, so a test ships just the tables it puts into news.
class SystemUpdate : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* v : {"cft", "cfm"}) in.vars.setText(v, "DATA\\");
        news = in.root / "newvrelm";
        olds = in.root / "oldvrelm";
        fs::create_directories(news);
        fs::create_directories(olds);
        // updnqxb looks for this file before it asks; without it the program only says that there
        // is no update.
        tb::testing::writeBytes(news / "RUNUPD", "");
    }
    // Returns a reference into all, so the list must outlive it. A table that is not in the list
    // gives a default entry, which makes a misspelt name show up as a wrong outcome and not as a
    // crash.
    const TableUpdate& outcome(const std::vector<TableUpdate>& all, const std::string& table) {
        for (const TableUpdate& u : all)
            if (u.table == table) return u;
        static TableUpdate none;
        return none;
    }
    // The live sign table: one rating "G", one "Good" and one deleted row.
    void liveSigns() {
        // Row 1 needs its rating changed from "G" to "Good", row 2 already has the new form, and
        // row 3 must vanish in a rebuild although it has a "G" as well.
        makeTable(in.data / "sign.dbf",
                  {field("SIGN_ID", 'C', 20), field("COND", 'C', 10), field("OLDNOTE", 'C', 8)},
                  {{"1", "G", "first"}, {"2", "Good", "second"}, {"*3", "G", "gone"}});
        // Not a real index, just bytes that can be recognised after the update.
        tb::testing::writeBytes(in.data / "sign.cdx", "old index");
    }

    TempInstall in;
    fs::path news, olds;
    ui::ScriptedPrompter prompter;  // the wait messages
};

TEST_F(SystemUpdate, ChangedStructureIsRebuiltByFieldNameWithoutDeletedRows) {
    liveSigns();
    // Differs from the live table in three ways: COND grows from 10 to 12, VISI is new and OLDNOTE
    // is gone. The name is in upper case to show that shipped files are found whatever their case.
    makeTable(news / "SIGN.DBF",
              {field("SIGN_ID", 'C', 20), field("COND", 'C', 12), field("VISI", 'C', 12)}, {});
    const auto all = updateTables(in.env());
    EXPECT_EQ(outcome(all, "sign").outcome, UpdateOutcome::Rebuilt) << outcome(all, "sign").reason;

    const auto rows = contents(in.data / "sign.dbf");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("SIGN_ID"), "1");
    EXPECT_EQ(rows[0].at("COND"), "Good");  // migrated after the rebuild
    EXPECT_EQ(rows[1].at("COND"), "Good");
    EXPECT_EQ(rows[0].at("VISI"), "");
    // The rebuilt table follows the shipped field list exactly, so OLDNOTE is dropped along with
    // its contents.
    EXPECT_EQ(fieldNames(in.data / "sign.dbf"),
              (std::vector<std::string>{"SIGN_ID", "COND", "VISI"}));
    EXPECT_EQ(versionOf(in.data / "sign.dbf"), 0x03);
    // The old index stays, no longer pointed to; no work file is left behind.
    EXPECT_EQ(bytesOf(in.data / "sign.cdx"), "old index");
    EXPECT_FALSE(data::findNoCase(in.data, "_tbupdat.dbf"));

    // The old copy keeps the old structure and only the rows that were not deleted.
    const auto old = contents(olds / "sign.dbf");
    ASSERT_EQ(old.size(), 2u);
    EXPECT_EQ(old[0].at("OLDNOTE"), "first");
    EXPECT_EQ(old[1].at("COND"), "Good");
    // Still "G": the ratings are migrated in the new table only, so the old copy keeps the values
    // as they were.
    EXPECT_EQ(old[0].at("COND"), "G");
    EXPECT_FALSE(data::findNoCase(olds, "_tbupdat.dbf"));
}

TEST_F(SystemUpdate, SameStructureLeavesTableAndRatingsUntouched) {
    liveSigns();
    // The field list equals that of liveSigns(), and this alone decides that nothing is done: no
    // packing, no migration and no old copy.
    makeTable(news / "sign.dbf",
              {field("SIGN_ID", 'C', 20), field("COND", 'C', 10), field("OLDNOTE", 'C', 8)}, {});
    const std::string before = bytesOf(in.data / "sign.dbf");
    const auto all = updateTables(in.env());
    EXPECT_EQ(outcome(all, "sign").outcome, UpdateOutcome::Unchanged);
    EXPECT_EQ(bytesOf(in.data / "sign.dbf"), before);  // "G" stays, the deleted row too
    EXPECT_FALSE(fs::exists(olds / "sign.dbf"));
}

TEST_F(SystemUpdate, SameRecordLengthButOtherFieldsIsRebuilt) {
    // Same bytes per row, another field list: the whole list decides.
    makeTable(in.data / "tabcause.dbf", {field("REP_CAUSE", 'C', 30)}, {{"WIND"}});
    // 20 and 10 characters again make 30, so a comparison of record lengths would find no
    // difference.
    makeTable(news / "tabcause.dbf", {field("REP_CAUSE", 'C', 20), field("CODE", 'C', 10)}, {});
    const auto all = updateTables(in.env());
    EXPECT_EQ(outcome(all, "tabcause").outcome, UpdateOutcome::Rebuilt);
    EXPECT_EQ(versionOf(in.data / "tabcause.dbf"),
              0x30);  // the code tables get the current variant
    const auto rows = contents(in.data / "tabcause.dbf");
    ASSERT_EQ(rows.size(), 1u);
    // The value is carried over by field name; CODE has no source and stays blank.
    EXPECT_EQ(rows[0].at("REP_CAUSE"), "WIND");
}

TEST_F(SystemUpdate, MissingTablesAreCreatedAndTheCounterGetsItsRow) {
    // Three kinds of new table: sleg brings rows of its own, signnum is shipped empty, and
    // maintnum already has its counter row.
    makeTable(news / "sleg.dbf", {field("LEGEND", 'C', 12)}, {{"R1-1"}, {"W1-2"}});
    makeTable(news / "signnum.dbf", {field("NEXTNUM", 'C', 20), field("LASTSIGN", 'C', 20)}, {});
    makeTable(news / "maintnum.dbf", {field("NEXTNUM", 'C', 20)}, {{"1"}});
    const auto all = updateTables(in.env());
    for (const char* t : {"sleg", "signnum", "maintnum"})
        EXPECT_EQ(outcome(all, t).outcome, UpdateOutcome::Created) << t;
    EXPECT_EQ(contents(in.data / "sleg.dbf").size(), 2u);
    const auto counter = contents(in.data / "signnum.dbf");
    // Shipped without rows, but a counter is kept in a row that must exist, so the update adds a
    // blank one.
    ASSERT_EQ(counter.size(), 1u);
    EXPECT_EQ(counter[0].at("LASTSIGN"), "");
    EXPECT_EQ(versionOf(in.data / "signnum.dbf"), 0x03);
    // Not shipped: nothing is made up.
    EXPECT_EQ(outcome(all, "raw").outcome, UpdateOutcome::NotShipped);
    EXPECT_FALSE(data::findNoCase(in.data, "raw.dbf"));
}

TEST_F(SystemUpdate, TownCodesOnlyWhenRebuilt) {
    // One blank code and one that is set: a rebuild fills the blank with "T" and must leave the
    // "C" alone.
    makeTable(in.data / "town.dbf", {field("UNIT", 'C', 3), field("MCODE", 'C', 1)},
              {{"001", ""}, {"002", "C"}});
    // The added TNAME is what makes the structures differ and so causes the rebuild.
    makeTable(news / "town.dbf",
              {field("UNIT", 'C', 3), field("MCODE", 'C', 1), field("TNAME", 'C', 20)}, {});
    updateTables(in.env());
    auto rows = contents(in.data / "town.dbf");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].at("MCODE"), "T");
    EXPECT_EQ(rows[1].at("MCODE"), "C");

    // A second update finds the structure equal: a new blank code stays blank.
    {
        // The block closes the table before the next update, which could not work on it while it
        // is open here.
        auto t = xbase::Table::open(in.data / "town.dbf", xbase::OpenMode::Exclusive);
        xbase::Record r = t->blankRecord();
        t->append(r);
        t->close();
    }
    updateTables(in.env());
    rows = contents(in.data / "town.dbf");
    ASSERT_EQ(rows.size(), 3u);
    // Codes are filled in only as part of a rebuild, so a table with an equal structure keeps its
    // blank.
    EXPECT_EQ(rows[2].at("MCODE"), "");
}

TEST_F(SystemUpdate, MemoTablesKeepTheirMemosInBothCopies) {
    {
        xbase::CreateOptions o;
        // The memo texts lie in a second file beside the table, so the rebuild has two files to
        // copy and to swap.
        o.variant = xbase::Variant::OldMemo;
        auto t = xbase::Table::create(in.data / "rdhist.dbf",
                                      {field("LOCCODE", 'C', 15), field("NOTES", 'M', 10)}, o);
        for (const char* note : {"first note", "second note"}) {
            xbase::Record r = t->blankRecord();
            t->set(r, 0, xbase::Value::text("A"));
            t->set(r, 1, xbase::Value::text(note));
            t->append(r);
        }
        t->close();
    }
    // A wider LOCCODE and the new HDATE force the rebuild, while NOTES stays a memo field and its
    // texts must be copied along.
    makeTable(news / "RDHIST.DBF",
              {field("LOCCODE", 'C', 20), field("NOTES", 'M', 10), field("HDATE", 'D', 8)}, {},
              xbase::Variant::OldMemo);
    const auto all = updateTables(in.env());
    EXPECT_EQ(outcome(all, "rdhist").outcome, UpdateOutcome::Rebuilt)
        << outcome(all, "rdhist").reason;
    // Both the new table and the old copy need a memo file of their own; reading the second note
    // through each shows that its references still fit.
    for (const fs::path& f : {in.data / "rdhist.dbf", olds / "rdhist.dbf"}) {
        const auto rows = contents(f);
        ASSERT_EQ(rows.size(), 2u) << f;
        EXPECT_EQ(rows[1].at("NOTES"), "second note") << f;
    }
    EXPECT_FALSE(data::findNoCase(in.data, "_tbupdat.fpt"));
    // Counts the memo files by extension in upper case, because the case of the names on disk is
    // not fixed.
    size_t memos = 0;
    for (const auto& e : fs::directory_iterator(in.data))
        memos += data::upper(e.path().extension().string()) == ".FPT";
    EXPECT_EQ(memos, 1u);  // the old memo went with the old table
}

TEST_F(SystemUpdate, MissingRoadCounterIsCreatedAndSectionsNumbered) {
    // Both sections have the number 0, which means they are not numbered yet.
    makeTable(in.data / "rdmast.dbf", {field("RECNUM", 'N', 7), field("LOCCODE", 'C', 15)},
              {{"0", "A"}, {"0", "B"}});
    {
        // The shipped counter starts at 1, and the two sections get 1 and 2 from it.
        auto t = xbase::Table::create(news / "rdrec.dbf", {field("RECNUM", 'N', 7)});
        xbase::Record r = t->blankRecord();
        t->set(r, 0, xbase::Value::number({1, 0}));
        t->append(r);
        t->close();
    }
    const auto all = updateTables(in.env());
    EXPECT_EQ(outcome(all, "rdrec").outcome, UpdateOutcome::Created);
    auto t = xbase::Table::open(in.data / "rdmast.dbf", xbase::OpenMode::ReadOnly);
    // A set, because only the two different numbers matter and not which section got which.
    std::set<std::string> numbers;
    for (uint32_t r = 1; r <= 2; ++r) numbers.insert(t->get(t->read(r), 0).asDecimal().toString());
    EXPECT_EQ(numbers, (std::set<std::string>{"1", "2"}));
}

TEST_F(SystemUpdate, TableOpenElsewhereIsRefusedAndLeftWhole) {
    liveSigns();
    makeTable(news / "sign.dbf", {field("SIGN_ID", 'C', 20), field("COND", 'C', 12)}, {});
    const std::string before = bytesOf(in.data / "sign.dbf");
    // Keeps the live table open during the update, so the update cannot have it to itself.
    ForeignHolder other(in.data / "sign.dbf");
    ASSERT_TRUE(other.holding);
    const auto all = updateTables(in.env());
    EXPECT_EQ(outcome(all, "sign").outcome, UpdateOutcome::Refused);
    EXPECT_EQ(bytesOf(in.data / "sign.dbf"), before);
    // Refused before an old copy was made, so the folder shows no trace of an update that did not
    // happen.
    EXPECT_FALSE(fs::exists(olds / "sign.dbf"));
    EXPECT_NE(outcomeReport(all).find("sign: NOT UPDATED"), std::string::npos);
}

// A dead save whose journal is refused: it is set aside out of the data folder and the
// tables are copied anew as ever.
TEST_F(SystemUpdate, ARefusedJournalIsSetAsideAndTheRebuildGoesOn) {
    liveSigns();
    makeTable(news / "sign.dbf", {field("SIGN_ID", 'C', 20), field("COND", 'C', 12)}, {});
    // The name is that of a save journal, but the content is damaged, so it cannot be replayed.
    testing::writeBytes(in.data / "tbsave-00000000000000ac.tbj", "TBSAVE 3 damaged\n");
    const auto all = updateTables(in.env());
    // Refused would mean that the leftover journal had held up the update of the table.
    EXPECT_NE(outcome(all, "sign").outcome, UpdateOutcome::Refused) << outcome(all, "sign").reason;
    EXPECT_FALSE(fs::exists(in.data / "tbsave-00000000000000ac.tbj"));
    // Moved and not deleted: the journal is still there in a subfolder, where it no longer counts
    // as a pending save.
    EXPECT_TRUE(fs::exists(in.data / data::kRefusedFolder / "tbsave-00000000000000ac.tbj"));
}

TEST_F(SystemUpdate, MissingOldFolderRefusesTheRebuild) {
    // Without this folder the former table cannot be kept, so the rebuild must not begin and the
    // live file stays as it is, byte for byte.
    fs::remove_all(olds);
    liveSigns();
    makeTable(news / "sign.dbf", {field("SIGN_ID", 'C', 20), field("COND", 'C', 12)}, {});
    const std::string before = bytesOf(in.data / "sign.dbf");
    const auto all = updateTables(in.env());
    EXPECT_EQ(outcome(all, "sign").outcome, UpdateOutcome::Refused);
    EXPECT_EQ(bytesOf(in.data / "sign.dbf"), before);
}

TEST_F(SystemUpdate, ListsAreReplacedByTheShippedCopies) {
    // Both structures are equal, which would leave an ordinary table unchanged. A list is replaced
    // all the same, and the user's row "7" is not carried over.
    makeTable(in.data / "gpsdeflt.dbf", {field("PORTNO", 'C', 10), field("BAUDRATE", 'C', 10)},
              {{"7", "9600"}});
    makeTable(news / "gpsdeflt.dbf", {field("PORTNO", 'C', 10), field("BAUDRATE", 'C', 10)},
              {{"1", "4800"}});
    const auto all = updateTables(in.env());
    EXPECT_EQ(outcome(all, "gpsdeflt").outcome, UpdateOutcome::Replaced);
    const auto rows = contents(in.data / "gpsdeflt.dbf");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("PORTNO"), "1");
}

TEST_F(SystemUpdate, GridLayoutAndMarkerTemplateComeFromTheUpdateFolder) {
    // Shipped in upper case, but looked for below under its lower-case name in the data folder.
    tb::testing::writeBytes(news / "FXPCOPY.EXE", "template");
    tb::data::Variables grid;
    // The number at the end of the variable name tells the column, so a layout that has a variable
    // for column 18 counts as complete.
    grid.setText("bgrid2o18", "x");
    grid.save((news / "NQXBG2").string());
    // A user layout with 17 columns is replaced; one with 18 would stay.
    tb::data::Variables mine;
    mine.setText("bgrid2o17", "y");
    mine.save((in.root / "NQXBG2").string());
    const auto all = updateTables(in.env());
    EXPECT_EQ(outcome(all, "NQXBG2").outcome, UpdateOutcome::Replaced);
    EXPECT_EQ(bytesOf(in.root / "NQXBG2"), bytesOf(news / "NQXBG2"));
    EXPECT_EQ(bytesOf(in.data / "fxpcopy.exe"), "template");

    // Adds column 18 to the user's layout, which still holds column 17, so from now on it has to
    // be kept.
    mine.setText("bgrid2o18", "z");
    mine.save((in.root / "NQXBG2").string());
    const std::string kept = bytesOf(in.root / "NQXBG2");
    const auto again = updateTables(in.env());
    // A layout that is kept is reported with this outcome too, although the update folder does
    // contain one.
    EXPECT_EQ(outcome(again, "NQXBG2").outcome, UpdateOutcome::NotShipped);
    EXPECT_EQ(bytesOf(in.root / "NQXBG2"), kept);
}

// A move that fails while the sets change places puts the old set back whole: here the
// old memo cannot be moved aside, or the new memo cannot be put in place.
TEST_F(SystemUpdate, AFailedInstallLeavesTheOldSetWhole) {
    // In the first case the live table has a memo, and the name it would be moved to is taken. In
    // the second it has none, and the name of the new memo is taken.
    struct Case {
        const char* name;
        bool oldMemo;
        const char* blocker;  // a folder where a file of the install must go
    } cases[] = {
        {"old memo cannot move aside", true, "_tbupold.fpt"},
        {"new memo cannot be placed", false, "rdhist.fpt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one installation, so the files and the blocking folder of the previous
        // case have to go first.
        for (const auto& e : fs::directory_iterator(in.data)) fs::remove_all(e.path());
        xbase::CreateOptions o;
        // Without a memo the name rdhist.fpt is free in the data folder, so the second case can
        // block it.
        o.variant = c.oldMemo ? xbase::Variant::OldMemo : xbase::Variant::Old;
        std::vector<xbase::FieldDef> fields = {field("LOCCODE", 'C', 15)};
        if (c.oldMemo) fields.push_back(field("NOTES", 'M', 10));
        {
            auto t = xbase::Table::create(in.data / "rdhist.dbf", fields, o);
            xbase::Record r = t->blankRecord();
            t->set(r, 0, xbase::Value::text("A"));
            if (c.oldMemo) t->set(r, 1, xbase::Value::text("kept note"));
            t->append(r);
            t->close();
        }
        tb::testing::writeBytes(in.data / "rdhist.cdx", "old index");
        // The blocker is a folder with something in it, so a file can neither be moved over it nor
        // can it be cleared away as an empty folder.
        fs::create_directories(in.data / c.blocker / "x");
        makeTable(news / "rdhist.dbf",
                  {field("LOCCODE", 'C', 20), field("NOTES", 'M', 10), field("HDATE", 'D', 8)},
                  {}, xbase::Variant::OldMemo);
        // Snapshot of the regular files by name and content. The comparison later catches changed
        // files, lost ones and work files left behind; the blocking folder itself is left out.
        std::map<std::string, std::string> before;
        for (const auto& e : fs::directory_iterator(in.data))
            if (e.is_regular_file()) before[e.path().filename().string()] = bytesOf(e.path());

        const auto all = updateTables(in.env());
        EXPECT_EQ(outcome(all, "rdhist").outcome, UpdateOutcome::Refused);
        std::map<std::string, std::string> after;
        for (const auto& e : fs::directory_iterator(in.data))
            if (e.is_regular_file()) after[e.path().filename().string()] = bytesOf(e.path());
        EXPECT_EQ(after, before);
        const auto rows = contents(in.data / "rdhist.dbf");
        ASSERT_EQ(rows.size(), 1u);
        if (c.oldMemo) {
            // Reading the text shows more than equal bytes: the table that was put back still
            // finds its memo.
            EXPECT_EQ(rows[0].at("NOTES"), "kept note");
        }
    }
}

// Whatever was answered, the program's tables are closed at the end, unless a form has
// them open.
TEST_F(SystemUpdate, TheLastStepClosesTheOpenTablesButNotUnderAForm) {
    makeTable(in.data / "gpsport.dbf", {field("PORTNO", 'C', 10)}, {{"1"}});
    // A session of its own, made known to the program through the context, so the test can see
    // whether updnqxb closed the table in it.
    data::Session own("update");
    const ui::DataContext previous = ui::programContext();
    ui::setProgramContext({&own, &in.vars, in.paths.get()});
    ui::MainWindow window;
    // The order matters: the window added in the second pass stays open, so the pass without a
    // form has to come first.
    for (const bool formOpen : {false, true}) {
        SCOPED_TRACE(formOpen ? "a form is open" : "no form");
        // A plain widget in a subwindow is enough to count as an open form. The MDI area takes
        // ownership of it.
        if (formOpen) window.mdi()->addSubWindow(new QWidget)->show();
        // Opened in both passes, because the first one ends with the table closed.
        own.open("gpsport", in.data / "gpsport.dbf");
        ui::ScriptedPrompter p;
        // N declines the update, which shows that the closing does not depend on the work being
        // done.
        p.then(int(Qt::Key_N));
        updnqxb(in.env());
        EXPECT_EQ(own.isOpen("gpsport"), formOpen);
        ui::flushKeyboard();
    }
    // The context points to own, which dies with this test, so the previous one must be back
    // before that.
    ui::setProgramContext(previous);
}

TEST_F(SystemUpdate, ProgramAsksFirstAndChangesNothingWithoutConsent) {
    liveSigns();
    makeTable(news / "sign.dbf", {field("SIGN_ID", 'C', 20), field("COND", 'C', 12)}, {});
    const std::string before = bytesOf(in.data / "sign.dbf");
    {
        ui::ScriptedPrompter p;
        // With N the question is the only text shown, and the table is not touched.
        p.then(int(Qt::Key_N));
        updnqxb(in.env());
        EXPECT_EQ(p.texts(), QStringList({kConfirmUpdate}));
        EXPECT_EQ(bytesOf(in.data / "sign.dbf"), before);
    }
    {
        // Without RUNUPD the consent question is not asked at all; the space key only dismisses
        // the notice.
        fs::remove(news / "RUNUPD");
        ui::ScriptedPrompter p;
        p.then(int(Qt::Key_Space));
        updnqxb(in.env());
        EXPECT_EQ(p.texts(), QStringList({kNoUpdate}));
        EXPECT_EQ(bytesOf(in.data / "sign.dbf"), before);
    }
    {
        // Brought back for the third run, since the second one took it away.
        tb::testing::writeBytes(news / "RUNUPD", "");
        ui::ScriptedPrompter p;
        // Used up in this order: Y gives consent, then Ok and the space key answer what is shown
        // afterwards. With too few answers queued the run would not follow this script.
        p.then(int(Qt::Key_Y)).then(ui::Answer::Ok).then(int(Qt::Key_Space));
        updnqxb(in.env());
        const QStringList texts = p.texts();
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_EQ(texts.back(), kUpdateDone);
        EXPECT_TRUE(texts.filter("sign: rebuilt").size() == 1) << texts.join("|").toStdString();
        // The two rows that were not deleted prove that this time the table was rebuilt, after two
        // runs that left all three in place.
        EXPECT_EQ(contents(in.data / "sign.dbf").size(), 2u);
    }
    ui::flushKeyboard();
}

}  // namespace
}  // namespace tb::frame

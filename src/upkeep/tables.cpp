/*
 * Builds the table definitions for sign upkeep and hands out job numbers from the counter table.
 * Each builder fills a fresh TableDef with folder, update spec, columns, tags and demo rows, and
 * upkeepTableDefs gathers the four for the registry. Nothing here opens a table while the
 * definitions are built. Drawing a number is a separate path: maintnumFile finds the counter on
 * disk and takeMaintNumber passes it to the shared counter code. The two sides meet in the column
 * name NEXTNUM and the 20-character width, which must stay in step.
 */
#include "upkeep/tables.h"

#include "data/counter.h"
#include "data/paths.h"
#include "frame/tag_keys.h"

namespace tb::upkeep {

using frame::TableDef;
using xbase::field;
namespace keys = frame::keys;

namespace {

// Pads on the left so that IDs kept as text sort in number order: with blanks in front, 9 comes
// before 10, while unpadded "10" would come before "9". The default width matches the 20-character
// ID columns, so "1" becomes 19 blanks and the digit.
std::string rightAligned(const std::string& s, size_t width = 20) {
    // The length test comes first because the subtraction is unsigned and would wrap for a longer
    // string; such a string is returned whole, not cut.
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

}  // namespace

TableDef maint2Table() {
    TableDef t;
    t.name = "maint2";
    t.indexStep = 80;
    t.update = frame::UpdateSpec{180, "cfs", frame::UpdateRule::Rebuild, true};
    t.folder = frame::FolderVar::CFI;
    t.fields = {
        field("MAINT_ID", 'C', 20),  field("SIGN_ID", 'C', 20),    field("DATE", 'D', 8),
        field("TIME", 'C', 5),       field("RECTYPE", 'C', 8),     field("PROJECT", 'C', 16),
        field("EMPLOYEE", 'C', 5),   field("RATE", 'N', 8, 4),     field("HOURS", 'N', 6, 2),
        field("LABOR", 'N', 9, 2),   field("REP_CAUSE1", 'C', 40), field("REP_WORK1", 'C', 40),
        field("REP_WORK2", 'C', 40), field("REP_M1", 'C', 40),     field("REP_M2", 'C', 40),
        field("PRIORITY", 'C', 9),   field("COMPLETE", 'C', 1),    field("NOTES", 'M', 4),
    };
    // One key expression for the date is shared by the tags below, so they all order dates alike.
    const std::string date = keys::date("date");
    // The order of the parts decides the grouping: sign_id2 keeps a sign's jobs together by date,
    // mntdate keeps a day's jobs together by sign. SIGN_ID has a fixed width, so the date starts
    // at the same place in every key.
    t.tags = {
        {"sign_id", "sign_id"},         {"sign_id2", "sign_id+" + date},
        {"mntdate", date + "+sign_id"}, {"emp", "sign_id+" + date + "+employee"},
        {"emp2", "employee+" + date},
    };
    t.group = "Sign Maintenance File";
    // LABOR is stored, not computed on reading, so it has to agree with RATE times HOURS: 24.5 x
    // 1.5 = 36.75 and 22 x 2 = 44.
    t.demo = std::vector<frame::DemoRow>{
        {{"MAINT_ID", rightAligned("1")},
         {"SIGN_ID", rightAligned("1")},
         {"DATE", "20250610"},
         {"TIME", "09:30"},
         {"EMPLOYEE", "JDS"},
         {"RATE", "24.5"},
         {"HOURS", "1.5"},
         {"LABOR", "36.75"},
         {"REP_WORK1", "STRAIGHTEN SIGN"},
         {"PRIORITY", "Low"},
         {"COMPLETE", "Y"}},
        {{"MAINT_ID", rightAligned("2")},
         {"SIGN_ID", rightAligned("2")},
         {"DATE", "20250611"},
         {"TIME", "13:00"},
         {"EMPLOYEE", "MKR"},
         {"RATE", "22"},
         {"HOURS", "2"},
         {"LABOR", "44"},
         {"REP_WORK1", "REPLACE SIGN"},
         {"PRIORITY", "High"},
         {"COMPLETE", "Y"}},
    };
    return t;
}

TableDef maintnumTable() {
    TableDef t;
    t.name = "maintnum";
    t.update = frame::UpdateSpec{150, "cfi", frame::UpdateRule::CreateMissing};
    t.folder = frame::FolderVar::CFI;
    t.fields = {field("NEXTNUM", 'C', 20)};
    // The one counter record: a new installation's first job takes 1.
    t.rows = {{rightAligned("1")}};
    t.demo = std::vector<frame::DemoRow>{{{"NEXTNUM", rightAligned("3")}}};  // past the demo jobs
    // The table has no tags, so there is no index to rebuild.
    t.reindexed = false;
    return t;
}

TableDef insp2Table() {
    TableDef t;
    t.name = "insp2";
    t.indexStep = 70;
    t.update = frame::UpdateSpec{170, "cfs", frame::UpdateRule::Rebuild, true};
    t.folder = frame::FolderVar::CFI;
    t.fields = {
        field("SIGN_ID", 'C', 20), field("DATE", 'D', 8),        field("RECTYPE", 'C', 8),
        field("PROJECT", 'C', 16), field("INSPECTOR", 'C', 5),   field("RATE", 'N', 8, 4),
        field("HOURS", 'N', 6, 2), field("LABOR", 'N', 9, 2),    field("INSP2", 'C', 5),
        field("RATE2", 'N', 8, 4), field("HOURS2", 'N', 6, 2),   field("LABOR2", 'N', 9, 2),
        field("COND_1", 'C', 9),   field("COND_2", 'C', 9),      field("COND_3", 'C', 9),
        field("COND_4", 'C', 9),   field("REFLECT2", 'N', 6, 2), field("REPAIRS", 'C', 1),
        field("PRIORITY", 'C', 9), field("DAY_NIGHT", 'C', 1),   field("NOTES", 'M', 4),
    };
    const std::string date = keys::date("date");
    t.tags = {
        {"sign_id", "sign_id"},
        {"sign_id2", "sign_id+" + date},
        {"insdate", date + "+sign_id"},
        {"inspector", "inspector+" + date},
    };
    t.group = "Sign Inspection File";
    // Here too LABOR is RATE times HOURS, 24.5 x 0.5 = 12.25, and the sign ID is padded as in the
    // maintenance rows so that both name the same sign.
    t.demo = std::vector<frame::DemoRow>{
        {{"SIGN_ID", rightAligned("1")},
         {"DATE", "20250605"},
         {"INSPECTOR", "JDS"},
         {"RATE", "24.5"},
         {"HOURS", "0.5"},
         {"LABOR", "12.25"},
         {"COND_1", "Good"},
         {"COND_2", "Good"},
         {"COND_3", "Fair"},
         {"COND_4", "Good"},
         {"REFLECT2", "250"},
         {"REPAIRS", "N"},
         {"PRIORITY", "None"},
         {"DAY_NIGHT", "D"}},
    };
    return t;
}

// The former material line of a sign; kept for the system update and its own reindex.
TableDef signmatTable() {
    TableDef t;
    t.name = "signmat";
    t.update = frame::UpdateSpec{160, "cfs", frame::UpdateRule::Rebuild, true};
    t.folder = frame::FolderVar::CFI;
    t.fields = {
        field("SIGN_ID", 'C', 20),  field("TAGNUM", 'C', 18), field("DATE", 'D', 8),
        field("MAINT_ID", 'C', 20), field("LOC", 'C', 10),    field("COST", 'N', 11, 3),
        field("SUPNUM", 'N', 7),    field("UNITS", 'C', 5),   field("DESC", 'C', 100),
    };
    const std::string date = keys::date("date");
    // The first two tags hold the same three parts: signmat1 lists a sign's lines by tag number
    // and then date, signmat2 by date and then tag number.
    t.tags = {
        {"signmat1", "sign_id+tagnum+" + date},
        {"signmat2", "sign_id+" + date + "+tagnum"},
        {"sign_id", "sign_id"},
        {"maint_id", "maint_id"},
    };
    t.group = "Sign Material File";
    t.demo = std::vector<frame::DemoRow>{};
    return t;
}

std::vector<TableDef> upkeepTableDefs() {
    return {maint2Table(), maintnumTable(), insp2Table(), signmatTable()};
}

// The name is matched without regard to case, so a file stored as MAINTNUM.DBF is found where file
// names are case-sensitive. With no match the lower-case path is returned, and that file need not
// exist.
std::filesystem::path maintnumFile(const data::Paths& paths) {
    const std::filesystem::path folder = paths.dataFolder();
    if (auto found = data::findNoCase(folder, "maintnum.dbf")) return *found;
    return folder / "maintnum.dbf";
}

// The counter moves on as the number is drawn, so a caller that then drops its job leaves a gap in
// the IDs. Check for an empty result before storing a job.
std::optional<std::string> takeMaintNumber(const data::Paths& paths, data::Prompts* prompts) {
    return data::drawFromFile(maintnumFile(paths), "nextnum", data::CounterRule::NextNumber,
                              prompts, kMaintNumberLocked);
}

}  // namespace tb::upkeep

#include "frame/demo.h"

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "data/paths.h"
#include "data/variables.h"
#include "frame/config.h"
#include "frame/installation.h"
#include "frame/reindex.h"
#include "frame/startup.h"
#include "frame/sysvarb_settings.h"
#include "frame/table_registry.h"
#include "ui/scripted_prompter.h"
#include "xbase/value.h"

namespace tb::frame {

namespace fs = std::filesystem;

namespace {

// Sample rows by table, as field name and text. The roads use the townships, classes and
// surface types listed here, and the signs stand on the roads with codes of the code tables.
using SampleRow = std::map<std::string, std::string>;
const std::map<std::string, std::vector<SampleRow>>& samples() {
    static const std::map<std::string, std::vector<SampleRow>> rows = {
        {"town",
         {
             {{"UNIT", "01"},
              {"TNAME", "ASHFORD TOWNSHIP"},
              {"FNAME", "MARGARET"},
              {"LNAME", "HOLLOWAY"},
              {"AD1", "410 TOWNSHIP HALL ROAD"},
              {"CITY", "ASHFORD"},
              {"STATE", "OH"},
              {"ZIP", "44001"},
              {"PHONE", "555-201-4410"},
              {"FAX", "555-201-4411"},
              {"FEDID", "34-6001234"},
              {"MEETP", "TOWNSHIP HALL"},
              {"MEETT", "19:00"},
              {"MEETD", "2ND TUESDAY"}},
             {{"UNIT", "02"},
              {"TNAME", "BIRCH VALLEY TOWNSHIP"},
              {"FNAME", "THOMAS"},
              {"LNAME", "OKAFOR"},
              {"AD1", "22 MAIN STREET"},
              {"CITY", "BIRCH VALLEY"},
              {"STATE", "OH"},
              {"ZIP", "44017"},
              {"PHONE", "555-318-2290"},
              {"FAX", "555-318-2291"},
              {"FEDID", "34-6005678"},
              {"MEETP", "FIRE HALL"},
              {"MEETT", "18:30"},
              {"MEETD", "1ST MONDAY"}},
             {{"UNIT", "03"},
              {"TNAME", "CEDAR RIDGE TOWNSHIP"},
              {"FNAME", "ELENA"},
              {"LNAME", "MARKOVIC"},
              {"AD1", "7 RIDGE ROAD"},
              {"CITY", "CEDAR RIDGE"},
              {"STATE", "OH"},
              {"ZIP", "44023"},
              {"PHONE", "555-427-0815"},
              {"FEDID", "34-6009012"},
              {"MEETP", "COMMUNITY CENTER"},
              {"MEETT", "19:30"},
              {"MEETD", "3RD THURSDAY"}},
         }},
        {"rdclass",
         {
             {{"CLASS", "LOCAL"}, {"DESC", "Local road serving adjacent land"}},
             {{"CLASS", "COLLECTOR"}, {"DESC", "Collects traffic from local roads"}},
             {{"CLASS", "ARTERIAL"}, {"DESC", "Through route between towns"}},
         }},
        {"rdtype",
         {
             {{"TYPE", "ASPHALT"}, {"DESC", "Hot mix asphalt"}},
             {{"TYPE", "CHIP SEAL"}, {"DESC", "Chip and seal over gravel base"}},
             {{"TYPE", "GRAVEL"}, {"DESC", "Crushed stone, unpaved"}},
         }},
        {"rdmast",
         {
             {{"LOCCODE", "001-0001"},
              {"ROUTE", "CR 12"},
              {"ROADNAME", "MILL CREEK ROAD"},
              {"TWP", "01"},
              {"FROMLOC", "STATE ROUTE 7"},
              {"TOLOC", "HICKORY LANE"},
              {"BEGLOG", "0"},
              {"ENDLOG", "1.25"},
              {"LENGTH", "1.25"},
              {"SEC", "1"},
              {"ROADDIR", "NS"},
              {"WIDTH", "22"},
              {"TYPE", "ASPHALT"},
              {"CLASS", "COLLECTOR"},
              {"ADT", "1450"},
              {"TRUCKPCT", "8"},
              {"INSPECTOR", "JDS"}},
             {{"LOCCODE", "001-0002"},
              {"ROUTE", "CR 12"},
              {"ROADNAME", "MILL CREEK ROAD"},
              {"TWP", "01"},
              {"FROMLOC", "HICKORY LANE"},
              {"TOLOC", "COUNTY LINE"},
              {"BEGLOG", "1.25"},
              {"ENDLOG", "3.4"},
              {"LENGTH", "2.15"},
              {"SEC", "2"},
              {"ROADDIR", "NS"},
              {"WIDTH", "20"},
              {"TYPE", "ASPHALT"},
              {"CLASS", "COLLECTOR"},
              {"ADT", "980"},
              {"TRUCKPCT", "6"},
              {"INSPECTOR", "JDS"}},
             {{"LOCCODE", "002-0001"},
              {"ROUTE", "TR 140"},
              {"ROADNAME", "BIRCH HOLLOW ROAD"},
              {"TWP", "02"},
              {"FROMLOC", "CR 12"},
              {"TOLOC", "DEAD END"},
              {"BEGLOG", "0"},
              {"ENDLOG", "0.8"},
              {"LENGTH", "0.8"},
              {"SEC", "1"},
              {"ROADDIR", "EW"},
              {"WIDTH", "16"},
              {"TYPE", "GRAVEL"},
              {"CLASS", "LOCAL"},
              {"ADT", "120"},
              {"TRUCKPCT", "3"},
              {"INSPECTOR", "RMK"}},
             {{"LOCCODE", "003-0001"},
              {"ROUTE", "TR 215"},
              {"ROADNAME", "CEDAR RIDGE ROAD"},
              {"TWP", "03"},
              {"FROMLOC", "STATE ROUTE 7"},
              {"TOLOC", "RIDGE ROAD"},
              {"BEGLOG", "0"},
              {"ENDLOG", "2.1"},
              {"LENGTH", "2.1"},
              {"SEC", "1"},
              {"ROADDIR", "EW"},
              {"WIDTH", "18"},
              {"TYPE", "CHIP SEAL"},
              {"CLASS", "LOCAL"},
              {"ADT", "310"},
              {"TRUCKPCT", "4"},
              {"INSPECTOR", "RMK"}},
         }},
        {"rdhist",
         {
             {{"RECNUM", "1"},
              {"DATE", "20250612"},
              {"ADT", "1450"},
              {"INSPECTOR", "JDS"},
              {"COMMENTS", "Annual road survey"}},
             {{"RECNUM", "3"},
              {"DATE", "20250618"},
              {"ADT", "120"},
              {"ACCIDENT", "1"},
              {"INSPECTOR", "RMK"},
              {"COMMENTS", "Washout at culvert repaired"}},
         }},
        {"tabcause",
         {{{"REP_CAUSE", "KNOCKED DOWN"}}, {{"REP_CAUSE", "VANDALISM"}}, {{"REP_CAUSE", "FADED"}}}},
        {"tabpwork",
         {{{"POSTWORK", "REPLACE POST"}},
          {{"POSTWORK", "STRAIGHTEN POST"}},
          {{"POSTWORK", "REMOVE POST"}}}},
        {"tabswork",
         {{{"SIGNWORK", "NEW SIGN"}, {"NEWSIGN", "Y"}},
          {{"SIGNWORK", "REPLACE SIGN"}, {"NEWSIGN", "Y"}},
          {{"SIGNWORK", "CLEAN SIGN"}, {"NEWSIGN", "N"}}}},
        {"tabstype",
         {{{"SIGN_TYPE", "REGULATORY"}}, {{"SIGN_TYPE", "WARNING"}}, {{"SIGN_TYPE", "GUIDE"}}}},
        {"tabmattp", {{{"MATTYPE", "ALUMINUM"}}, {{"MATTYPE", "STEEL"}}, {{"MATTYPE", "PLYWOOD"}}}},
        {"tabcolor",
         {{{"COLOR", "RED"}},
          {{"COLOR", "WHITE"}},
          {{"COLOR", "YELLOW"}},
          {{"COLOR", "BLACK"}},
          {{"COLOR", "GREEN"}}}},
        {"tabsuptp",
         {{{"SUPPORT", "U-CHANNEL POST"}},
          {{"SUPPORT", "SQUARE TUBE POST"}},
          {{"SUPPORT", "WOOD POST"}}}},
        {"tabmanuf",
         {{{"MANUF", "ENGINEER GRADE"}, {"LIFEYEARS", "7"}},
          {{"MANUF", "HIGH INTENSITY"}, {"LIFEYEARS", "10"}},
          {{"MANUF", "DIAMOND GRADE"}, {"LIFEYEARS", "12"}}}},
        {"tabmntre", {{{"OWNER", "COUNTY"}}, {{"OWNER", "TOWNSHIP"}}, {{"OWNER", "STATE"}}}},
        {"tabclass",
         {{{"SIGN_CLASS", "STOP"}},
          {{"SIGN_CLASS", "SPEED LIMIT"}},
          {{"SIGN_CLASS", "CURVE WARNING"}}}},
        {"tabsize", {{{"SIZE", "30 X 30"}}, {{"SIZE", "36 X 36"}}, {{"SIZE", "24 X 30"}}}},
        {"sleg",
         {
             {{"LEGEND", "R1-1"},
              {"LDESC", "STOP"},
              {"LPRICE", "42.50"},
              {"BACK_COLOR", "RED"},
              {"LEG_COLOR", "WHITE"},
              {"SIZE", "30 X 30"},
              {"MATTYPE", "ALUMINUM"},
              {"TYPE", "REGULATORY"}},
             {{"LEGEND", "R2-1"},
              {"LDESC", "SPEED LIMIT"},
              {"LPRICE", "38.00"},
              {"BACK_COLOR", "WHITE"},
              {"LEG_COLOR", "BLACK"},
              {"SIZE", "24 X 30"},
              {"MATTYPE", "ALUMINUM"},
              {"TYPE", "REGULATORY"}},
             {{"LEGEND", "W1-2"},
              {"LDESC", "CURVE"},
              {"LPRICE", "40.00"},
              {"BACK_COLOR", "YELLOW"},
              {"LEG_COLOR", "BLACK"},
              {"SIZE", "30 X 30"},
              {"MATTYPE", "ALUMINUM"},
              {"TYPE", "WARNING"}},
         }},
        {"sign",
         {
             {{"SIGN_ID", "                   1"},  // right-aligned, as drawn
              {"SIGN_NO", "                   1"},  // right-aligned under rightb
              {"LEGEND", "R1-1"},
              {"DESC", "STOP"},
              {"TYPE", "REGULATORY"},
              {"SIZE", "30 X 30"},
              {"BACK_COLOR", "RED"},
              {"LEG_COLOR", "WHITE"},
              {"MANUF", "HIGH INTENSITY"},
              {"MATTYPE", "ALUMINUM"},
              {"SUPPORT", "U-CHANNEL POST"},
              {"SIGN_CLASS", "STOP"},
              {"OWNER", "COUNTY"},
              {"NUMPOST", "1"},
              {"NUMSIGN", "1"},
              {"ROUTE_NO", "CR 12"},
              {"ROAD_NAME", "MILL CREEK ROAD"},
              {"UNIT", "01"},
              {"LOCCODE", "001-0001"},
              {"LOG_POINT", "0"},
              {"SIDE", "E"},
              {"DIRFACE", "S"},
              {"INTER_ROUT", "SR 7"},
              {"INTER_ROAD", "STATE ROUTE 7"},
              {"COND", "GOOD"}},
             {{"SIGN_ID", "                   2"},  // right-aligned, as drawn
              {"SIGN_NO", "                   2"},
              {"LEGEND", "R2-1"},
              {"DESC", "SPEED LIMIT"},
              {"TYPE", "REGULATORY"},
              {"SIZE", "24 X 30"},
              {"BACK_COLOR", "WHITE"},
              {"LEG_COLOR", "BLACK"},
              {"MANUF", "ENGINEER GRADE"},
              {"MATTYPE", "ALUMINUM"},
              {"SUPPORT", "U-CHANNEL POST"},
              {"SIGN_CLASS", "SPEED LIMIT"},
              {"OWNER", "COUNTY"},
              {"NUMPOST", "1"},
              {"NUMSIGN", "1"},
              {"ROUTE_NO", "CR 12"},
              {"ROAD_NAME", "MILL CREEK ROAD"},
              {"UNIT", "01"},
              {"LOCCODE", "001-0002"},
              {"LOG_POINT", "1.5"},
              {"SIDE", "W"},
              {"DIRFACE", "N"},
              {"COND", "FAIR"}},
             {{"SIGN_ID", "                   3"},  // right-aligned, as drawn
              {"SIGN_NO", "                   3"},
              {"LEGEND", "W1-2"},
              {"DESC", "CURVE"},
              {"TYPE", "WARNING"},
              {"SIZE", "30 X 30"},
              {"BACK_COLOR", "YELLOW"},
              {"LEG_COLOR", "BLACK"},
              {"MANUF", "DIAMOND GRADE"},
              {"MATTYPE", "ALUMINUM"},
              {"SUPPORT", "SQUARE TUBE POST"},
              {"SIGN_CLASS", "CURVE WARNING"},
              {"OWNER", "TOWNSHIP"},
              {"NUMPOST", "1"},
              {"NUMSIGN", "1"},
              {"ROUTE_NO", "TR 140"},
              {"ROAD_NAME", "BIRCH HOLLOW ROAD"},
              {"UNIT", "02"},
              {"LOCCODE", "002-0001"},
              {"LOG_POINT", "0.4"},
              {"SIDE", "N"},
              {"DIRFACE", "E"},
              {"COND", "GOOD"}},
         }},
        {"filestat",
         {
             {{"TABLENAME", "SIGN"}, {"SIGN", "Y"}},
             {{"TABLENAME", "RDMAST"}, {"SIGN", "Y"}, {"ROADWORK", "Y"}},
             {{"TABLENAME", "RAW"}, {"SIGN", "Y"}, {"INV", "Y"}},
         }},
    };
    return rows;
}

void addSamples(const std::vector<SampleRow>& rows, const fs::path& file) {
    auto table = openIndexed(file, xbase::OpenMode::Exclusive);
    for (const SampleRow& row : rows) {
        xbase::Record rec = table->blankRecord();
        for (const auto& [name, text] : row) {
            const int f = table->fieldIndex(name);
            if (f < 0) throw xbase::Error(file.string() + ": no field " + name);
            table->set(rec, f, fieldValue(table->fields()[size_t(f)], text));
        }
        table->append(std::move(rec));
    }
    table->flush();
}

void copyLayouts(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_directory(from, ec))
        throw xbase::Error("Report layouts not found in " + from.string());
    fs::create_directories(to);
    // The layouts and, in their folders, the bases they extend.
    for (const auto& e : fs::recursive_directory_iterator(from)) {
        if (!e.is_regular_file() || e.path().extension() != ".json") continue;
        const fs::path target = to / fs::relative(e.path(), from);
        fs::create_directories(target.parent_path());
        fs::copy_file(e.path(), target, fs::copy_options::overwrite_existing);
    }
}

}  // namespace

void writeDemo(const fs::path& folder, const fs::path& layouts, data::Date today) {
    if (fs::exists(folder / kControlFile))
        throw xbase::Error(folder.string() + " already holds an installation");
    createInstallation(folder, kDemoCompany, today);

    data::Variables vars;
    restoreControl(vars, folder / kControlFile, today);
    vars.setText("cfaddr1", "100 COURT STREET");
    vars.setText("cfaddr2", "ASHFORD, OH 44001");
    vars.setText("cfphone", "555-201-3000");
    vars.setText("cffax", "555-201-3001");
    saveControl(vars, folder / kControlFile);

    data::Paths paths(vars, folder);
    const ReindexEnv env{vars, paths};
    // Reindex messages have no screen here.
    ui::ScriptedPrompter quiet;
    for (const TableDef& t : tableRegistry()) {
        // Sibling products' and imported tables: a few rows to show what they hold.
        if (!t.shipped) createShippedTable(t, tableFolder(t.folder, env));
        if (t.demo) {
            // The table's own demo rows stand in for the shipped ones.
            openIndexed(tableFile(t, env), xbase::OpenMode::Exclusive)->zap();
            std::vector<SampleRow> rows;
            for (const DemoRow& row : *t.demo) rows.emplace_back(row.begin(), row.end());
            addSamples(rows, tableFile(t, env));
        } else if (auto it = samples().find(t.name); it != samples().end()) {
            addSamples(it->second, tableFile(t, env));
        } else {
            continue;
        }
        // Numbers and tags as the program's own reindex leaves them.
        if (t.reindexed) reindexTable(t, env);
    }

    // Report forms look for their layouts in "reports" and offer "pdffiles" for PDF output,
    // both under the folder the program runs in.
    copyLayouts(layouts, folder / "reports");
    fs::create_directories(folder / "pdffiles");
    // The marker files the System Variables form switches on are copies of this file.
    const fs::path marker = paths.dataFolder() / kMarkerTemplate;
    std::ofstream out(marker, std::ios::binary);
    out << "marker\n";
    if (!out.flush()) throw xbase::Error(marker.string() + ": cannot be written");
    out.close();
    // The demo's sign IDs are right-aligned as the counter draws them, so sign IDs and
    // numbers typed on its forms are right-aligned too.
    fs::copy_file(marker, paths.dataFolder() / "rightb", fs::copy_options::overwrite_existing);
}

}  // namespace tb::frame

// Writes a demo installation: `control`, the shipped tables of every subsystem and a few
// sample rows, so a newcomer has something to look at.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/paths.h"
#include "data/variables.h"
#include "frame/config.h"
#include "frame/installation.h"
#include "frame/reindex.h"
#include "frame/startup.h"
#include "frame/table_registry.h"
#include "ui/scripted_prompter.h"
#include "wiring/wiring.h"

namespace {

namespace fs = std::filesystem;
using tb::frame::TableDef;

// Sample rows by table, as field name and text.
using SampleRow = std::map<std::string, std::string>;
const std::map<std::string, std::vector<SampleRow>>& samples() {
    static const std::map<std::string, std::vector<SampleRow>> rows = {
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
              {"LENGTH", "1.25"}},
             {{"LOCCODE", "001-0002"},
              {"ROUTE", "CR 12"},
              {"ROADNAME", "MILL CREEK ROAD"},
              {"TWP", "01"},
              {"FROMLOC", "HICKORY LANE"},
              {"TOLOC", "COUNTY LINE"},
              {"BEGLOG", "1.25"},
              {"ENDLOG", "3.4"},
              {"LENGTH", "2.15"}},
             {{"LOCCODE", "002-0001"},
              {"ROUTE", "TR 140"},
              {"ROADNAME", "BIRCH HOLLOW ROAD"},
              {"TWP", "02"},
              {"FROMLOC", "CR 12"},
              {"TOLOC", "DEAD END"},
              {"BEGLOG", "0"},
              {"ENDLOG", "0.8"},
              {"LENGTH", "0.8"}},
         }},
        {"rdhist",
         {
             {{"RECNUM", "1"},
              {"DATE", "20250612"},
              {"ADT", "450"},
              {"INSPECTOR", "JDS"},
              {"COMMENTS", "Annual road survey"}},
         }},
        {"dfilter", {}},
        {"filestat",
         {
             {{"TABLENAME", "SIGN"}, {"SIGN", "Y"}},
             {{"TABLENAME", "RDMAST"}, {"SIGN", "Y"}, {"ROADWORK", "Y"}},
             {{"TABLENAME", "RAW"}, {"SIGN", "Y"}, {"INV", "Y"}},
         }},
    };
    return rows;
}

// Tables no sample row fits: settings lists and counters keep their shipped rows.
bool wantsSamples(const TableDef& t) { return t.rows.empty(); }

// A generic row for a table without samples of its own: each text field says what it is.
SampleRow genericRow(const TableDef& t, int n) {
    SampleRow r;
    for (const auto& f : t.fields) {
        switch (f.type) {
            case 'C':
                r[f.name] = "SAMPLE " + std::to_string(n);
                break;
            case 'N':
            case 'F':
            case 'I':
                r[f.name] = std::to_string(n);
                break;
            case 'D':
                r[f.name] = tb::xbase::Date::today().dtos();
                break;
            default:
                break;
        }
    }
    return r;
}

void addSamples(const TableDef& t, const fs::path& file) {
    std::vector<SampleRow> rows;
    if (t.demo) {
        for (const auto& row : *t.demo) rows.emplace_back(row.begin(), row.end());
    } else if (auto it = samples().find(t.name); it != samples().end()) {
        rows = it->second;
    } else {
        for (int n = 1; n <= 3; ++n) rows.push_back(genericRow(t, n));
    }
    if (rows.empty()) return;
    auto table = tb::frame::openIndexed(file, tb::xbase::OpenMode::Exclusive);
    if (t.demo) table->zap();  // the demo's rows stand in for the shipped ones
    for (const SampleRow& row : rows) {
        tb::xbase::Record rec = table->blankRecord();
        for (const auto& [name, text] : row) {
            const int f = table->fieldIndex(name);
            if (f >= 0) table->set(rec, f, tb::frame::fieldValue(table->fields()[size_t(f)], text));
        }
        table->append(std::move(rec));
    }
    table->flush();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkdemo <folder>\n");
        return 2;
    }
    tb::wiring::registerAll();
    try {
        const fs::path folder = fs::absolute(argv[1]);
        if (fs::exists(folder / tb::frame::kControlFile)) {
            std::fprintf(stderr, "%s already holds an installation\n", folder.c_str());
            return 1;
        }
        tb::frame::createInstallation(folder, "Demo County Road Department",
                                      tb::xbase::Date::today());
        tb::data::Variables vars;
        tb::frame::restoreControl(vars, folder / tb::frame::kControlFile, tb::xbase::Date::today());
        tb::data::Paths paths(vars, folder);
        const tb::frame::ReindexEnv env{vars, paths};
        // Reindex messages have no screen here.
        tb::ui::ScriptedPrompter quiet;
        for (const TableDef& t : tb::frame::tableRegistry()) {
            // Sibling products' and imported tables: a few rows to show what they hold.
            if (!t.shipped) tb::frame::createShippedTable(t, tb::frame::tableFolder(t.folder, env));
            if (!t.demo && !wantsSamples(t)) continue;
            addSamples(t, tb::frame::tableFile(t, env));
            // Numbers and tags as the program's own reindex leaves them.
            if (t.reindexed) tb::frame::reindexTable(t, env);
        }
        std::printf("Demo installation written to %s\n", folder.c_str());
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdemo: %s\n", e.what());
        return 1;
    }
}

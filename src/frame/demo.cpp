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

// Sample rows of the frame's own tables, as field name and text; the subsystems' tables
// carry theirs (TableDef::demo).
using SampleRow = std::map<std::string, std::string>;
const std::map<std::string, std::vector<SampleRow>>& samples() {
    static const std::map<std::string, std::vector<SampleRow>> rows = {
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
        if (namedOnly(t)) continue;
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
    for (const TableDef& t : tableRegistry())
        if (t.demoDone && !namedOnly(t)) t.demoDone(env);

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

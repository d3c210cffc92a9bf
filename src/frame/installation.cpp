// A new installation: `control` with the default settings and the shipped tables.
#include "frame/installation.h"

#include <cstdlib>
#include <filesystem>

#include "data/paths.h"
#include "data/variables.h"
#include "frame/config.h"
#include "frame/reindex.h"
#include "frame/startup.h"
#include "frame/table_registry.h"
#include "xbase/table.h"

namespace tb::frame {

namespace fs = std::filesystem;

xbase::Value fieldValue(const xbase::FieldDef& f, const std::string& text) {
    switch (f.type) {
        case 'N':
        case 'F': {
            xbase::Decimal d;
            if (!xbase::Decimal::parse(text, d)) d = {};
            // Rescaled to the field's decimals, so "1.5" in a field with two is held as 1.50.
            return xbase::Value::number(d.rescaled(f.decimals));
        }
        case 'I':
            return xbase::Value::integer(static_cast<int32_t>(std::atoi(text.c_str())));
        case 'D':
            return xbase::Value::date(xbase::Date::parseDtos(text));
        case 'L':
            // Only a capital "T" or "Y" alone is true.
            return xbase::Value::logical(text == "T" || text == "Y");
        default:
            return xbase::Value::text(text);
    }
}

void appendRows(xbase::Table& table, const std::vector<RowValues>& rows) {
    const auto& fields = table.fields();
    for (const RowValues& row : rows) {
        xbase::Record rec = table.blankRecord();
        // A short row leaves its remaining fields as blankRecord made them; values beyond the last
        // field are ignored.
        for (size_t i = 0; i < row.size() && i < fields.size(); ++i) {
            table.set(rec, static_cast<int>(i), fieldValue(fields[i], row[i]));
        }
        table.append(std::move(rec));
    }
}

std::vector<fs::path> writeShippedTables(const data::Variables& vars, const data::Paths& paths) {
    std::vector<fs::path> written;
    const ReindexEnv env{vars, paths};
    for (const TableDef& t : tableRegistry()) {
        if (!t.shipped) continue;
        const fs::path folder = tableFolder(t.folder, env);
        // A table already there is left untouched with its rows, whatever the letter case of its
        // file name, so calling this again only fills gaps.
        if (data::findNoCase(folder, t.name + ".dbf")) continue;
        fs::create_directories(folder);
        createShippedTable(t, folder);
        written.push_back(tableFile(t, env));
    }
    return written;
}

// The order matters: the variables are declared and given their defaults before Paths and the
// tables are built from them. saveControl comes last, so an exception while the tables are written
// leaves it unreached.
void createInstallation(const fs::path& folder, const std::string& company, data::Date today) {
    fs::create_directories(folder);
    data::Variables vars;
    declareStartVariables(vars);
    setDefaultConfiguration(vars, company);
    vars.setDate("cfsysdate", today);
    data::Paths paths(vars, folder);
    writeShippedTables(vars, paths);
    saveControl(vars, folder / kControlFile);
}

}  // namespace tb::frame

/*
 * Derives one listing definition from each code table's row and turns a definition into a
 * report-selection form. The definitions are built at the first call and then kept, so pointers
 * and references to them stay valid. The form's callbacks hold copies of the values they need and
 * do not depend on the definition.
 */
#include "codes/listings.h"

#include <system_error>

#include "codes/tables.h"
#include "data/paths.h"
#include "ui/prompter.h"

namespace tb::codes {

const std::vector<ListingDef>& codeListings() {
    static const std::vector<ListingDef> rows = [] {
        std::vector<ListingDef> v;
        const std::vector<CodeTable>& tables = codeTables();
        for (const CodeTable& t : tables) {
            const CodeListing& l = t.listing;
            // The table name doubles as the layout name. Only tabsize asks for stored order and so
            // gets an empty tag.
            v.push_back({l.launcher, t.table, l.caption, l.formName, t.table,
                         l.storedOrder ? std::string() : t.tag, l.prtwhere});
        }
        return v;
    }();
    return rows;
}

const ListingDef* findListing(std::string_view launcher) {
    for (const ListingDef& d : codeListings())
        if (d.launcher == launcher) return &d;
    return nullptr;
}

ui::ReportSelection listingScreen(const ListingDef& def) {
    ui::ReportSelection s;
    s.formName = ui::toQ(def.formName);
    s.caption = ui::toQ(def.caption);
    s.titleLabel = false;
    s.tables = {{ui::toQ(def.table), ui::toQ(def.table + ".dbf"), ui::toQ(def.tag)}};
    s.xls = false;
    s.records = ui::Records::Filter;
    s.layout = [layout = ui::toQ(def.layout)](const data::Variables&) { return layout; };
    // Declare creates prtwhere and releases it afterwards, Release only releases it if it exists,
    // and None leaves it alone.
    const ListingDef::Global global = def.prtwhere;
    s.declare = [global](data::Variables& v) {
        if (global != ListingDef::Global::Declare) return;
        v.declare("prtwhere", data::Value::text("Exit"));
        v.setText("prtwhere", "Exit");
    };
    s.release = [global](data::Variables& v) {
        if (global != ListingDef::Global::None && v.exists("prtwhere")) v.release("prtwhere");
    };
    s.refuse = [table = def.table](const ui::DataContext& ctx) {
        const std::filesystem::path file = ctx.paths ? ctx.paths->tablePath(table + ".dbf")
                                                     : std::filesystem::path(table + ".dbf");
        // With the error code a file system error does not throw but counts as a missing file.
        std::error_code ec;
        return std::filesystem::exists(file, ec) ? QString() : ui::toQ(table + " File not found");
    };
    return s;
}

}  // namespace tb::codes

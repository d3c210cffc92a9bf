#include "codes/listings.h"

#include <iterator>
#include <system_error>

#include "codes/tables.h"
#include "data/paths.h"
#include "ui/prompter.h"

namespace tb::codes {

const std::vector<ListingDef>& codeListings() {
    using G = ListingDef::Global;
    struct Own {
        const char* launcher;
        const char* caption;
        const char* formName;
        G prtwhere;
        bool storedOrder;
    };
    // In the order of the code tables; table, layout and tag come from their definitions.
    static const Own own[] = {
        {"seltabrc", "Repair Reason Table File Report Selection", "SIGNREP", G::Declare, false},
        {"seltabpw", "Post Work Table File Report Selection", "SIGNPOST", G::Declare, false},
        {"seltabsw", "Sign Work Table  File Report Selection", "SIGNWORK", G::Declare, false},
        {"selstype", "Sign Type Table File Report Selection", "SELSTYPE", G::Release, false},
        {"selmattp", "Material Type Table File Report Selection", "SELMATTP", G::None, false},
        {"selcolor", "Color Table File Report Selection", "SELCOLOR", G::None, false},
        {"selsuptp", "Support Type Table File Report Selection", "SIGNREP", G::None, false},
        {"selmanuf", "Sheeting Table File Report Selection", "SELMANUF", G::None, false},
        {"selmntre", "Maintenance Responsibility Table File Report Selection", "SIGNREP", G::None,
         false},
        {"selsclas", "Sign Classification Table File Report Selection", "SIGNREP", G::None, false},
        // The size listing alone keeps the order the sizes were entered in.
        {"selsize", "Size Table File Report Selection", "SIZE", G::None, true},
    };
    static const std::vector<ListingDef> rows = [] {
        std::vector<ListingDef> v;
        const std::vector<CodeTable>& tables = codeTables();
        for (size_t i = 0; i < std::size(own) && i < tables.size(); ++i) {
            const CodeTable& t = tables[i];
            v.push_back({own[i].launcher, t.table, own[i].caption, own[i].formName, t.table,
                         own[i].storedOrder ? std::string() : t.tag, own[i].prtwhere});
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
        std::error_code ec;
        return std::filesystem::exists(file, ec) ? QString() : ui::toQ(table + " File not found");
    };
    return s;
}

}  // namespace tb::codes

/*
 * Turns the module picked in the drop-down into a row filter and a layout name. The module list
 * feeds both the drop-down and the filter lookup, so a new row there is offered and filtered
 * without further code.
 */
#include "frame/selfiles.h"

namespace tb::frame {

const std::vector<ListingModule>& listingModules() {
    static const std::vector<ListingModule> rows = {
        {"All", ""},
        {"Sign", "sign"},
        {"Culvert-Bridge", "culvert"},
        {"Guardrail", "guard"},
        {"Response Log", "log"},
        {"Address", "address"},
        {"Accident Statistics", "accstat"},
        {"Fleet", "fleet"},
        {"KVT", "kvt"},
        {"Gravelmoor", "roadwork"},
        {"Daily Crew Worksheet", "daily"},
        {"Fixed Asset Inventory", "inv"},
        {"Accounting", "account"},
        {"Payroll", "payroll"},
        {"A/R", "invoice"},
        {"Ditch", "ditch"},
        {"Time", "time"},
        {"Clock", "clock"},
    };
    return rows;
}

data::Filter moduleFilter(std::string_view choice) {
    for (const ListingModule& m : listingModules()) {
        if (m.choice != choice) continue;
        if (m.field.empty())
            return {[](const data::Cursor& c) { return data::trim(c.text("skipit")) != "Y"; },
                    "skipit <> \"Y\""};
        // Copied into a string that the lambda keeps by value. For "Fleet" the test is whether
        // fleet reads Y, and the filter's text is fleet = "Y".
        std::string f(m.field);
        return {[f](const data::Cursor& c) { return data::trim(c.text(f)) == "Y"; },
                f + " = \"Y\""};
    }
    return {[](const data::Cursor&) { return false; }, ".F."};
}

std::string listingLayout(std::string_view choice) {
    return choice == "All" ? "filestat" : "filest1";
}

}  // namespace tb::frame

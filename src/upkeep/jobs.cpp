/*
 * Adds numbered maintenance jobs, and supplies the right-justified key text and the run date that
 * job code works with.
 */
#include "upkeep/jobs.h"

#include "data/variables.h"
#include "upkeep/tables.h"

namespace tb::upkeep {

std::optional<std::string> addNumberedJob(
    data::Cursor& jobs, const data::Paths& paths, data::Prompts* prompts,
    const std::vector<std::pair<std::string, data::Value>>& fields) {
    // The number comes before the append, so a failure leaves no unnumbered row behind.
    std::optional<std::string> id = takeMaintNumber(paths, prompts);
    if (!id) return std::nullopt;
    jobs.append();
    jobs.replace("maint_id", data::Value::text(*id));
    for (const auto& [field, value] : fields) jobs.replace(field, value);
    return id;
}

std::string rightJustified(std::string_view text, size_t width) {
    std::string t = data::trimRight(text);
    // Text that is too long loses its end. In width 5, "A12 " gives "  A12".
    if (t.size() >= width) return t.substr(0, width);
    return std::string(width - t.size(), ' ') + t;
}

data::Date runDate(const data::Variables* vars) {
    if (vars && vars->exists("cfsysdate")) {
        data::Date d = vars->date("cfsysdate");
        if (!d.empty()) return d;
    }
    return data::Date::today();
}

}  // namespace tb::upkeep

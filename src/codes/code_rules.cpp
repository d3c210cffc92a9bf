/*
 * Reads two settings from the code tables and applies the rules that rest on them. The look-ups
 * open a table, copy out one value and close again, while the rules take plain values and touch no
 * table, so a caller fetches first and then applies.
 */
#include "codes/code_rules.h"

#include <filesystem>

#include "data/paths.h"
#include "data/session.h"
#include "rules/sign_rules.h"

namespace tb::codes {

namespace {

// The record of the code table whose tag holds value; nullptr when none (or no table).
template <typename Fn>
auto lookUp(const data::Paths& paths, const char* table, const char* tag, std::string_view value,
            Fn read) -> std::optional<decltype(read(std::declval<data::Cursor&>()))> {
    auto file = data::findNoCase(paths.dataFolder(), std::string(table) + ".dbf");
    if (!file) return std::nullopt;
    // The session lasts only for this call, so `read` must return a value of its own and nothing
    // that refers to the cursor.
    data::Session session("lookup");
    data::Cursor& c = session.open(table, *file);
    c.setOrder(tag);
    if (!c.seek(data::Value::text(std::string(value))) || c.eof()) return std::nullopt;
    return read(c);
}

}  // namespace

SignRenewal applyNewSign(const SignRenewal& asLookedUp, std::string_view newsign,
                         bool jobOfThisSign, data::Date jobDate) {
    // The job must be strictly later: one dated on the replacement date itself changes nothing.
    if (!jobOfThisSign || data::trim(newsign) != "Y" || !(jobDate > asLookedUp.replace))
        return asLookedUp;
    SignRenewal r = asLookedUp;
    r.replace = jobDate;
    r.visi = "Excellent";
    r.reflect = "Excellent";
    // Counted from the value as looked up, so applying the rule again while a job is edited still
    // turns 2 into 3, not 4.
    r.times = asLookedUp.times + data::Decimal{1, 0};
    return r;
}

data::Date replacementDue(std::optional<int> lifeyears, data::Date dateer, data::Date replace) {
    return rules::replacementDue(lifeyears, dateer, replace);
}

std::optional<std::string> newsignOf(const data::Paths& paths, std::string_view signwork) {
    return lookUp(paths, "tabswork", "signwork", signwork,
                  [](data::Cursor& c) { return c.text("newsign"); });
}

std::optional<int> lifeyearsOf(const data::Paths& paths, std::string_view manuf) {
    // Rescaling to no decimals makes the units whole years: 7.0 is read as 7.
    return lookUp(paths, "tabmanuf", "manuf", manuf,
                  [](data::Cursor& c) { return int(c.number("lifeyears").rescaled(0).units); });
}

}  // namespace tb::codes

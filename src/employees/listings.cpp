/*
 * Describes two printable listings as data and turns either into a report-selection screen.
 * `listingScreen` sets up the table and the choice lists, then supplies callbacks that read the
 * chosen values from the variables when the report needs its order, filter and layout. A listing
 * without employee choices keeps its fixed order and has no filter.
 */
#include "employees/listings.h"

namespace tb::employees {

const ListingDef& selempDef() {
    static const ListingDef s{
        QStringLiteral("dwsfmast"), QStringLiteral("initial"),
        QStringLiteral("DWSFMAST"), QStringLiteral("Employee Rates File Report Selection"),
        QStringLiteral("dwsfmast"), true};
    return s;
}

const ListingDef& selcrewDef() {
    static const ListingDef s{
        QStringLiteral("rm3crew"), QStringLiteral("crew"), QStringLiteral("CREW"),
        QStringLiteral("Crew Table File Report Selection"), QStringLiteral("rm3crew")};
    return s;
}

// Each filter pairs the test with the same condition as text. "Y" and "y" count as inactive; a
// blank or "N" counts as active. Any choice other than the two named gives no filter.
data::Filter activeFilter(const QString& choice) {
    const QString c = choice.trimmed();
    auto inactive = [](const data::Cursor& r) {
        return data::upper(data::trimRight(r.text("inactive"))) == "Y";
    };
    if (c == u"Active")
        return {[inactive](const data::Cursor& r) { return !inactive(r); }, "INACTIVE<>\"Y\""};
    if (c == u"Inactive") return {inactive, "INACTIVE=\"Y\""};
    return {};
}

ui::ReportSelection listingScreen(const ListingDef& def) {
    ui::ReportSelection s;
    s.formName = def.formName;
    s.caption = def.caption;
    s.tables = {{def.table, def.table + QStringLiteral(".dbf"), def.tag}};
    s.records = ui::Records::Filter;
    const bool choices = def.employeeChoices;
    if (choices)
        s.choices = {{QStringLiteral("Report Order"),
                      kEmpOrder,
                      {QStringLiteral("Employee ID"), QStringLiteral("Employee Number")},
                      QStringLiteral("Employee ID")},
                     {QStringLiteral("Active?"),
                      kEmpActive,
                      {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")},
                      QStringLiteral("Active")}};
    // The callbacks outlive this call, so they hold copies of the tag and the flag, not a
    // reference to `def`. Only "Employee Number" selects `emp01`; anything else falls back to
    // `initial`.
    s.tag = [choices, tag = ui::fromQ(def.tag)](const data::Variables& v) {
        if (!choices) return tag;
        const bool byNumber = ui::toQ(v.text(ui::fromQ(kEmpOrder))).trimmed() == u"Employee Number";
        return std::string(byNumber ? "emp01" : "initial");
    };
    s.filter = [choices](const data::Variables& v) {
        return choices ? activeFilter(ui::toQ(v.text(ui::fromQ(kEmpActive)))) : data::Filter{};
    };
    s.layout = [layout = def.layout](const data::Variables&) { return layout; };
    return s;
}

}  // namespace tb::employees

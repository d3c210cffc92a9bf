/*
 * Defines the two road code listings and turns either definition into a report selection, so the
 * listings differ only in their data.
 */
#include "roads/road_code_listing.h"

namespace tb::roads {

const RoadListingDef& selclassSpec() {
    static const RoadListingDef s{
        QStringLiteral("rdclass"), QStringLiteral("class"), QStringLiteral("WORKCODE"),
        QStringLiteral("Road Class Table File Report Selection"), QStringLiteral("Rdclass")};
    return s;
}

const RoadListingDef& seltypeSpec() {
    static const RoadListingDef s{
        QStringLiteral("rdtype"), QStringLiteral("rdtype"), QStringLiteral("SELTYPE"),
        QStringLiteral("Road Surface Type Table File Report Selection"), QStringLiteral("rdtype")};
    return s;
}

ui::ReportSelection roadListingScreen(const RoadListingDef& def) {
    ui::ReportSelection s;
    s.formName = def.formName;
    s.caption = def.caption;
    // For rdclass this gives the alias rdclass, the file rdclass.dbf and the order tag class.
    s.tables = {{def.table, def.table + QStringLiteral(".dbf"), def.tag}};
    s.records = ui::Records::Filter;
    // Captures its own copy of the name, so the callable does not depend on def staying alive.
    s.layout = [layout = def.layout](const data::Variables&) { return layout; };
    return s;
}

}  // namespace tb::roads

/*
 * Describes the table listing as data and callbacks for the report-selection form. The callbacks
 * read selmod each time they are called, so filter and layout follow the current choice.
 */
#include "frame/selfiles.h"

namespace tb::frame {

using ui::toQ;

ui::ReportSelection selfilesScreen() {
    ui::ReportSelection s;
    s.formName = QStringLiteral("SELFILES");
    s.objectName = QStringLiteral("selfiles");
    s.caption = QStringLiteral("NQX Table Listing");
    QStringList choices;
    for (const ListingModule& m : listingModules()) choices << toQ(std::string(m.choice));
    s.choices = {{QStringLiteral("Select Module to Print"), QStringLiteral("selmod"), choices,
                  QStringLiteral("All")}};
    s.tables = {
        {QStringLiteral("filestat"), QStringLiteral("filestat.dbf"), QStringLiteral("tablename")}};
    s.records = ui::Records::Filter;
    s.tag = [](const data::Variables&) { return std::string("tablename"); };
    s.filter = [](const data::Variables& v) { return moduleFilter(data::trim(v.text("selmod"))); };
    s.layout = [](const data::Variables& v) {
        return toQ(listingLayout(data::trim(v.text("selmod"))));
    };
    // Only these two targets keep the filter after the output; the comparison is exact, upper case
    // included.
    s.keepFilter = [](const std::string& target) { return target == "PDF" || target == "XLS"; };
    return s;
}

}  // namespace tb::frame

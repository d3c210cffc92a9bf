/*
 * Describes the road report screen as data: the ranges, lists and tables to use, and the functions
 * that work out sort, layout and township link. The functions read the chosen texts from the
 * variables each time they are called, so later choices count.
 */
#include "roads/selrdmast.h"

#include "roads/dispatchers.h"
#include "roads/selrdmast_select.h"

namespace tb::roads {

namespace {
// Trimmed because the text is compared with whole captions.
QString chosen(const data::Variables& v, const char* name) {
    return ui::toQ(v.text(name)).trimmed();
}
}  // namespace

ui::ReportSelection selrdmastScreen() {
    ui::ReportSelection s;
    s.formName = QStringLiteral("RDMAST");
    s.caption = QStringLiteral("Road Master File Report Selection");
    s.ranges = selrdmastRanges();
    s.choices = {{QStringLiteral("Report Order"), QStringLiteral("rpt_srt2"), selrdmastOrders(),
                  QStringLiteral("Road Name")},
                 {QStringLiteral("Report Type"), QStringLiteral("rpt_type2"), selrdmastTypes(),
                  QStringLiteral("One Line Format")}};
    s.tables = {{QStringLiteral("rdmast"), QStringLiteral("rdmast.dbf")},
                {QStringLiteral("town"), QStringLiteral("town.dbf"), QStringLiteral("tunit")}};
    s.popupRows = &poproadr();
    s.progress = true;  // the counts of the selection while it runs
    s.textBoxOnly = true;
    // The type is passed along with the order because the snow routes report overrides the chosen
    // order.
    s.order = [](const data::Variables& v) {
        return selrdmastSort(chosen(v, "rpt_type2"), chosen(v, "rpt_srt2"));
    };
    s.layout = [](const data::Variables& v) {
        return selrdmastLayout(chosen(v, "rpt_type2"), chosen(v, "rpt_srt2"));
    };
    // A section whose township town does not hold links to nothing.
    s.link = [](data::Session& session, data::Cursor& my) {
        data::Cursor& town = session.cursor("town");
        // The relation looks up twp in town's current order, so the tag on unit has to be set.
        town.setOrder("tunit");
        my.setRelation(town, [](const data::Cursor& c) { return c.get("twp"); });
    };
    return s;
}

}  // namespace tb::roads

/*
 * Describes the selection screen of the picture listing: one choice of order, the table to open,
 * and functions that give the sort keys and the layout.
 */
#include "pictures/selspic.h"

namespace tb::pictures {

ui::ReportSelection selspicScreen() {
    ui::ReportSelection s;
    s.formName = QStringLiteral("SELSPIC");
    s.caption = QStringLiteral("Sign Picture File Report Selection");
    s.choices = {{QStringLiteral("Report Order"),
                  QStringLiteral("rpt_srt2"),
                  {QStringLiteral("Road Name"), QStringLiteral("GPS Date/Time")},
                  QStringLiteral("GPS Date/Time")}};
    s.tables = {{QStringLiteral("signpic"), QStringLiteral("signpic.dbf"),
                 QStringLiteral("signpic")}};
    s.xls = false;
    // The stored choice is trimmed before the comparison. Whatever is not "Road Name", a blank
    // included, sorts by date and then by time.
    s.order = [](const data::Variables& v) {
        if (ui::toQ(v.text("rpt_srt2")).trimmed() == u"Road Name")
            return std::vector<data::SortKey>{{"road_name"}};
        return std::vector<data::SortKey>{{"date"}, {"gpstime"}};
    };
    s.layout = [](const data::Variables&) { return QStringLiteral("Signpic"); };
    return s;
}

}  // namespace tb::pictures

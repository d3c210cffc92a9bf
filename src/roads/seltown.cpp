/*
 * Describes the township report screen as data: one range on unit, two lists, the table town and
 * the functions for sort and layout. Both functions read the chosen texts from the variables when
 * called, and compare them with the captions offered in the lists, so a caption has to be changed
 * in both places.
 */
#include "roads/seltown.h"

#include "roads/dispatchers.h"

namespace tb::roads {

// The type is trimmed here, so callers may pass the variable's text as it is.
QString seltownLayout(const QString& type) {
    if (type.trimmed() == u"Detail") return QStringLiteral("Town");
    if (type.trimmed() == u"One Line Format") return QStringLiteral("Townc");
    return {};
}

ui::ReportSelection seltownScreen() {
    ui::ReportSelection s;
    s.formName = QStringLiteral("TOWNSHIP");
    s.caption = QStringLiteral("Township Master File Report Selection");
    s.ranges = {{QStringLiteral("Township"), "unit", QStringLiteral("unitb3"),
                 QStringLiteral("unite3"), 3,
                 QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Townships")}};
    s.choices = {{QStringLiteral("Report Order"),
                  QStringLiteral("rpt_srt3"),
                  {QStringLiteral("Township Name"), QStringLiteral("Township I.D.")},
                  QStringLiteral("Township Name")},
                 {QStringLiteral("Report Type"),
                  QStringLiteral("rpt_type3"),
                  {QStringLiteral("Detail"), QStringLiteral("One Line Format")},
                  QStringLiteral("One Line Format")}};
    s.tables = {{QStringLiteral("town"), QStringLiteral("town.dbf")}};
    s.popupRows = &poptown();
    s.progress = true;  // the counts of the selection while it runs
    s.textBoxOnly = true;
    s.order = [](const data::Variables& v) {
        // Anything but "Township I.D.", an empty text included, sorts by tname, which is also the
        // default order.
        const bool byId = ui::toQ(v.text("rpt_srt3")).trimmed() == u"Township I.D.";
        return std::vector<data::SortKey>{{byId ? "unit" : "tname"}};
    };
    s.layout = [](const data::Variables& v) { return seltownLayout(ui::toQ(v.text("rpt_type3"))); };
    return s;
}

}  // namespace tb::roads

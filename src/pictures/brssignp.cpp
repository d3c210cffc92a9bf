/*
 * Describes the picture browse as data and runs it. brssignpSelection fills a BrowseSelection with
 * ranges, defaults and window settings, and takes its orders, columns and active list from the
 * sign browse, so a change there shows here too. brssignp hands that description to a
 * BrowseSelectionForm on the caller's context and executes it.
 */
#include "pictures/brssignp.h"

#include "signs/brssign.h"

namespace tb::pictures {

namespace {

using ui::BrowseCondition;
using Op = ui::BrowseCondition::Op;

// Shared by the Sign Number range and the justify entries, so that both use one width.
constexpr int kSignNoWidth = 20;

// Gives the three date ranges the same last argument, 31 December 2099.
ui::SelectionRange date(const char* label, const char* field, const char* from, const char* to) {
    return ui::dateRange(label, field, from, to, data::Date::fromYmd(2099, 12, 31));
}

}  // namespace

ui::BrowseSelection brssignpSelection() {
    using ui::textRange;
    ui::BrowseSelection s;
    s.formName = QStringLiteral("brssignp");
    s.caption = QStringLiteral("Sign Picture File Browse");
    s.alias = QStringLiteral("signpic");
    s.table1 = "Signpic";
    s.ranges = {
        ui::numberRange("Log Point", "log_point", "s1logpointb6", "s1logpointe6", "999.9999"),
        date("Maintenance Date", "mantdate", "s1dateb6", "s1datee6"),
        date("Inspection Date", "rdate", "s1idateb6", "s1idatee6"),
        date("Replacement Date", "replace", "s1replaceb6", "s1replacee6"),
        textRange(
            "Road Section", "loccode", "bloc6", "eloc6", 15,
            QStringLiteral("Press F10  or RIGHT MOUSE CLICK for Popup of Valid Road Sections")),
        textRange("Route", "route_no", "s1routeb6", "s1routee6", 7),
        textRange("Road Name", "road_name", "s1roadnameb6", "s1roadnamee6", 32),
        textRange("Subdivision", "subdiv", "s1subdivb2", "s1subdive2", 40),
        textRange("MUTCD Code", "legend", "s1legendb6", "s1legende6", 12),
        textRange("Sign Number", "sign_no", "s1signnob2", "s1signnoe2", kSignNoWidth),
        textRange("Township I.D.", "unit", "s1unitb6", "s1unite6", 3),
    };
    s.orderVar = QStringLiteral("brs_srts1");
    s.orders = signs::signBrowseOrders();
    s.orderDefault = QStringLiteral("GPS Date/Time");
    s.lists = {signs::activeList(QStringLiteral("All"))};
    s.base = BrowseCondition{"cost", Op::AtLeast, data::Value::number(data::Decimal{0, 0})};
    s.editable = true;
    s.deletable = true;
    s.layout = QStringLiteral("signpic");
    s.windowTitle = QStringLiteral("Signpic");
    s.columns = [](const data::Cursor&) { return signs::signBrowseColumns(); };
    s.popupName = QStringLiteral("nqxbpop");
    s.textBoxCheck = false;
    // These names must match the two boxes of the Sign Number range above.
    for (const char* box : {"s1signnob2", "s1signnoe2"})
        s.justify.push_back({QString::fromLatin1(box), kSignNoWidth, data::Marker::rightb});
    return s;
}

void brssignp(const ui::DataContext& ctx, QWidget* parent,
              const std::function<void(ui::BrowseSelectionForm&)>& configure) {
    ui::BrowseSelectionForm screen(brssignpSelection(), ctx, parent);
    // A screen that reports itself not ok is never configured or run.
    if (!screen.ok()) return;
    // Runs between construction and exec. It must not keep the reference, because the screen is a
    // local and is destroyed when this function returns.
    if (configure) configure(screen);
    screen.exec();
}

}  // namespace tb::pictures

/*
 * Describes the sign browse as plain data and then runs it. `brssignSelection` gathers the ranges,
 * sort orders, "Active?" list, columns and base condition into one `ui::BrowseSelection`, and
 * `brssign` hands that to a modal `ui::BrowseSelectionForm`. The entries refer to each other by
 * text: field names, captions and variable names have to agree between the tables. The only
 * behaviour added to the finished screen is the alignment of the two sign-number boxes, hooked in
 * before the form is executed.
 */
#include "signs/brssign.h"

#include "data/paths.h"
#include "ui/bound_widgets.h"
#include "ui/field_controller.h"

namespace tb::signs {

namespace {

using ui::BrowseCondition;
using Op = ui::BrowseCondition::Op;

// Used both for the width of the "Sign Number" range and by `rightAlignSignNo`, so that an aligned
// number exactly fills its box. Changing it also changes which run of "Z" counts as the untouched
// default.
constexpr int kSignNoWidth = 20;

using ui::textRange;

ui::SelectionRange date(const char* label, const char* field, const char* from, const char* to) {
    return ui::browseRange(label, field, from, to, 0);
}

// Without a header the column shows its field name as it stands, so `col("gpstime")` is headed
// "gpstime".
ui::GridColumn col(const char* field, const char* header = nullptr, int width = 90) {
    return ui::GridColumn{.controlSource = QString::fromLatin1(field),
                          .header = QString::fromLatin1(header ? header : field),
                          .width = width};
}

}  // namespace

// The order of the list is the order in the window. Columns that need more than field, header and
// width are built first and then placed in the list by name.
std::vector<ui::GridColumn> signBrowseColumns() {
    ui::GridColumn picture = col("gpspic", "Picture Location Displayed", 200);
    picture.firstChars = 50;
    ui::GridColumn id = col("sign_id", nullptr, 150);
    id.readOnly = true;
    ui::GridColumn activity = col("activity", nullptr, 60);
    // Returns the message that refuses the value, or an empty string to accept it. Blanks around
    // the letter do not matter, and an empty value or one that is not text is accepted. Case does
    // matter: "Y" passes and "y" is refused.
    activity.refuse = [](const data::Value& v) {
        const std::string t = data::trim(v.isText() ? v.asText() : std::string());
        return t.empty() || t == "Y" || t == "N" ? QString() : kMustBeYorN;
    };
    return {
        col("date"),
        col("gpstime"),
        col("road_name", "Road Name", 200),
        picture,
        col("fromloc", "Location", 160),
        col("latitude"),
        col("longitude"),
        col("sign_no", nullptr, 140),
        id,
        col("route_no", "Route"),
        col("log_point", "Log Point"),
        col("unit", "Twp", 50),
        col("legend", "MUTCD Code"),
        col("desc", "Desc", 200),
        col("size"),
        col("offset"),
        col("height"),
        col("side", nullptr, 50),
        col("dirface", "Dir Facing", 60),
        col("inter_road", "Intersecting Road", 200),
        col("cond"),
        col("cond_pole", "Cond Post"),
        col("visi"),
        col("reflect", "Reflectiveness"),
        col("replace"),
        col("times", nullptr, 60),
        col("back_color"),
        col("leg_color"),
        col("comments", nullptr, 200),
        col("date"),
        col("cost"),
        activity,
        col("dateer", "Date Erected"),
        col("manuf", nullptr, 160),
        col("support", nullptr, 160),
        col("mantdate", "Maintenance Date"),
        col("reflect2", "Reflectivity"),
        col("rdate", "Inspection Date"),
        col("comments2", nullptr, 200),
        col("comments3", nullptr, 200),
        col("gisiden", "GIS Identifier"),
        col("station_pt"),
        col("station_d"),
        col("inter_rout"),
        col("type", nullptr, 140),
        col("log_feet"),
        col("noffset"),
        col("nintr"),
        col("roaddir", nullptr, 60),
        col("loccode", "Road Section", 120),
        col("subdiv", nullptr, 160),
        col("lot"),
        col("break", nullptr, 50),
        col("beginpt", nullptr, 160),
        col("tourrt"),
        col("owner", nullptr, 160),
        col("tagnum", "Inventory Item", 140),
        col("mattype", "Material Type", 160),
        col("adddesc", "Comment", 160),
    };
}

// Each row holds the caption, the index tag and the leading field. Three of the orders start on
// `road_name` and differ only in the tag, so the field alone does not identify an order. The
// caption is also the value the choice is known by: `orderDefault` in `brssignSelection` repeats
// one of these texts and must be changed together with it.
std::vector<ui::BrowseOrder> signBrowseOrders() {
    return {
        {QStringLiteral("Sign Number"), "sign_no", "sign_no"},
        {QStringLiteral("Route"), "route", "route_no"},
        {QStringLiteral("MUTCD Code"), "legend", "legend"},
        {QStringLiteral("Road Name/Road Dir/Intersecting Route/Offset"), "dorva", "road_name"},
        {QStringLiteral("Sign ID"), "sign_id", "sign_id"},
        {QStringLiteral("Road Name/Side of Road"), "drive", "road_name"},
        {QStringLiteral("Road Name/Log Point"), "log", "road_name"},
        {QStringLiteral("Road Section/Log Point"), "loccode", "loccode"},
        {QStringLiteral("GPS Date/Time"), "gps1", "date"},
    };
}

ui::BrowseList activeList(const QString& byDefault) {
    ui::BrowseList active{
        {QStringLiteral("Active?"),
         QStringLiteral("incactb"),
         {QStringLiteral("Active"), QStringLiteral("Inactive"), QStringLiteral("All")},
         byDefault},
        {}};
    // "All" and any unexpected text give no condition, so every sign passes. "Active" tests for
    // anything other than "Y", so a sign with "N" or an empty `activity` counts as active.
    active.condition = [](const QString& item) -> std::optional<BrowseCondition> {
        const QString i = item.trimmed();
        if (i == u"Active")
            return BrowseCondition{"activity", Op::NotEqual, data::Value::text("Y")};
        if (i == u"Inactive") return BrowseCondition{"activity", Op::Equal, data::Value::text("Y")};
        return std::nullopt;
    };
    return active;
}

ui::BrowseSelection brssignSelection() {
    ui::BrowseSelection s;
    s.formName = QStringLiteral("brssign");
    s.caption = QStringLiteral("Sign Master File Browse");
    s.alias = QStringLiteral("sign");
    s.table1 = "Sign";
    const ui::SelectionRange logPoint =
        ui::numberRange("Log Point", "log_point", "s1logpointb6", "s1logpointe6", "999.9999");
    s.ranges = {
        textRange("Route", "route_no", "s1routeb6", "s1routee6", 7),
        textRange("Road Name", "road_name", "s1roadnameb6", "s1roadnamee6", 32),
        textRange(
            "Road Section", "loccode", "bloc6", "eloc6", 15,
            QStringLiteral("Press F10  or RIGHT MOUSE CLICK for Popup of Valid Road Sections")),
        textRange("Subdivision", "subdiv", "s1subdivb2", "s1subdive2", 40),
        textRange("MUTCD Code", "legend", "s1legendb6", "s1legende6", 12),
        textRange("Sign Number", "sign_no", "s1signnob2", "s1signnoe2", kSignNoWidth),
        textRange("Township I.D.", "unit", "s1unitb6", "s1unite6", 3),
        logPoint,
        date("Maintenance Date", "mantdate", "s1dateb6", "s1datee6"),
        date("Inspection Date", "rdate", "s1idateb6", "s1idatee6"),
        date("Replacement Date", "replace", "s1replaceb6", "s1replacee6"),
    };
    // These are the same eleven fields as in `ranges`, in another sequence: log point and the
    // dates come first, the text fields after them. A range added above needs its place in this
    // list considered too.
    s.buildOrder = {"log_point", "mantdate", "rdate",  "replace", "loccode", "route_no",
                    "road_name", "subdiv",   "legend", "sign_no", "unit"};
    s.orderVar = QStringLiteral("brs_srts1");
    s.orders = signBrowseOrders();
    s.orderDefault = QStringLiteral("Road Name/Log Point");
    // Has no caption because the user cannot choose it; it stands in when `brs_srts1` holds none
    // of the captions above.
    s.fallback = ui::BrowseOrder{QString(), "sunit2", "unit"};
    s.lists = {activeList(QStringLiteral("Active"))};
    s.base = BrowseCondition{"cost", Op::AtLeast, data::Value::number(data::Decimal{0, 0})};
    s.editable = true;
    s.append = true;
    s.layout = QStringLiteral("sign");
    s.windowTitle = QStringLiteral("Sign");
    s.columns = [](const data::Cursor&) { return signBrowseColumns(); };
    // This is the name under which `addSignDispatchers` registers the table. Its fragments are
    // matched against the variable names above, so renaming a range variable can change or lose
    // its pop-up. For example, `bloc6` has "loc" from its second character and therefore gets the
    // road sections.
    s.popupName = QStringLiteral("nqxbpop");
    s.textBoxCheck = false;
    return s;
}

// Pads on the left after dropping blanks on the right: "123" has 3 characters and gets 17 blanks
// in front. Leading blanks count as part of the length, so an aligned number already has 20
// characters and comes back unchanged; leaving the box repeatedly does not shift it. A text of 20
// characters or more is never cut.
std::string rightAlignSignNo(const std::string& typed) {
    const std::string t = data::trimRight(typed);
    if (data::trim(t).empty() || t == std::string(kSignNoWidth, 'Z') ||
        t.size() >= size_t(kSignNoWidth))
        return typed;
    return std::string(size_t(kSignNoWidth) - t.size(), ' ') + t;
}

void brssign(const ui::DataContext& ctx, QWidget* parent,
             const std::function<void(ui::BrowseSelectionForm&)>& configure) {
    ui::BrowseSelectionForm screen(brssignSelection(), ctx, parent);
    // A form that could not be set up is not shown, and `configure` is not called for it.
    if (!screen.ok()) return;
    for (const char* name : {"s1signnob2", "s1signnoe2"}) {
        auto* box = screen.findChild<ui::TextBox*>(QString::fromLatin1(name));
        if (!box) continue;
        // The lambda keeps its own copy of the context and of the name, since both are used after
        // this loop has ended. The box belongs to `screen`, which outlives the modal run.
        box->ctl->lostFocus = [box, ctx, n = std::string(name)] {
            // The marker is looked up each time the box is left, not once when the screen opens.
            if (!ctx.vars || !ctx.paths || !ctx.paths->hasMarker(data::Marker::rightb)) return;
            ctx.vars->setText(n, rightAlignSignNo(ctx.vars->text(n)));
            // The variable was changed behind the box, so the box has to read it again to show the
            // aligned number.
            box->ctl->refresh();
        };
    }
    // Runs after the handlers are in place, so a caller can still replace them, and before `exec`,
    // which does not return until the screen is closed.
    if (configure) configure(screen);
    screen.exec();
}

}  // namespace tb::signs

/*
 * Holds the ranges, sort orders and layouts of the road reports as tables, and turns the texts
 * chosen on the screen into a layout name and sort keys. The drop-down lists are built from the
 * same captions that are searched later, so a text picked from a list finds its row again.
 * selectRdmast combines the ranges with the sort keys and leaves the selecting to
 * ui::selectInRanges.
 */
#include "roads/selrdmast_select.h"

#include "data/cursor.h"

namespace tb::roads {

namespace {

const QString kTwp = QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Townships");
const QString kNames =
    QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Road Names");
const QString kRoutes = QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Routes");
const QString kSections =
    QStringLiteral("Press F10 or RIGHT MOUSE CLICK for Popup of Valid Road Sections");

// These two texts must stay equal to their captions in the tables below, or the special cases for
// them no longer match.
const QString kTownship = QStringLiteral("Township");
const QString kSnowRoutes = QStringLiteral("Snow Routes Report");

struct LayoutRow {
    const char* type;
    const char* township;  // layout with the "Township" order
    const char* other;     // with any other order
};

constexpr LayoutRow kLayouts[] = {
    {"Detail", "Rdmast", "Rdmast"},
    {"One Line Format", "Rdmastc", "Rdmastc"},
    {"Road Inspection Report", "Rdmastit", "Rdmasti"},
    {"Landscape Inspection Report", "Rdmstit2", "Rdmsti2"},
    {"Data Entry Form", "Rdmastde", "Rdmastde"},
    {"Snow Routes Report", "Rdmasts", "Rdmasts"},
    {"Custom One Line Format Report", "Rdmastc2", "Rdmastc2"},
    {"Road Evaluation Report", "Rdmstit3", "Rdmsti3"},
};

// The first key is the major one: the Township order sorts by twp, then by route within a
// township, then by roadname within a route.
struct OrderRow {
    const char* caption;
    std::vector<const char*> keys;
};

const std::vector<OrderRow>& orderRows() {
    static const std::vector<OrderRow> rows = {
        {"Road Name", {"roadname"}},
        {"Route", {"route", "roadname"}},
        {"Road Section", {"loccode"}},
        {"Township", {"twp", "route", "roadname"}},
        {"Snow Route", {"snroute", "route", "roadname"}},
        {"Direction/Section/Road Section", {"roaddir", "sec", "loccode"}},
    };
    return rows;
}

}  // namespace

// The variable names can't be derived from the field name: twp uses unitb2 and unite2, loccode
// uses loccodb2 and loccode2.
const std::vector<ui::SelectionRange>& selrdmastRanges() {
    static const std::vector<ui::SelectionRange> rows = {
        {QStringLiteral("Township I.D."), "twp", "unitb2", "unite2", 3, kTwp},
        {QStringLiteral("Date Of Inspection"), "indate", "dateb2", "datee2", 0, {}},
        {QStringLiteral("Road Name"), "roadname", "roadnameb2", "roadnamee2", 32, kNames},
        {QStringLiteral("Route"), "route", "routeb2", "routee2", 7, kRoutes},
        {QStringLiteral("Road Section"), "loccode", "loccodb2", "loccode2", 10, kSections},
        {QStringLiteral("Class"), "class", "classb2", "classe2", 20, {}},
        {QStringLiteral("Surface Type"), "type", "typeb2", "typee2", 2, {}},
        {QStringLiteral("Condition"), "cond", "condb2", "conde2", 1, {}},
        {QStringLiteral("Snow Route"), "snroute", "srouteb2", "sroutee2", 7, kRoutes},
        {QStringLiteral("District"), "distrct", "distrctb2", "distrcte2", 1, {}},
        {QStringLiteral("Road Direction"), "roaddir", "dirb2", "dire2", 2, {}},
    };
    return rows;
}

const QStringList& selrdmastOrders() {
    static const QStringList v = [] {
        QStringList l;
        // A new row in orderRows appears in the list without a change here.
        for (const OrderRow& o : orderRows()) l << QString::fromLatin1(o.caption);
        return l;
    }();
    return v;
}

const QStringList& selrdmastTypes() {
    static const QStringList v = [] {
        QStringList l;
        for (const LayoutRow& r : kLayouts) l << QString::fromLatin1(r.type);
        return l;
    }();
    return v;
}

// For example, "Landscape Inspection Report" gives Rdmstit2 with the order "Township" and Rdmsti2
// with another order. An unknown order counts as not being Township.
QString selrdmastLayout(const QString& type, const QString& order) {
    for (const LayoutRow& r : kLayouts)
        if (type.trimmed() == QLatin1String(r.type))
            return QString::fromLatin1(order.trimmed() == kTownship ? r.township : r.other);
    return {};
}

std::vector<data::SortKey> selrdmastSort(const QString& type, const QString& order) {
    // The snow routes report ignores the chosen order: even with "Township" its keys are snroute,
    // route, roadname. The literal must match the caption in orderRows.
    const QString chosen =
        type.trimmed() == kSnowRoutes ? QStringLiteral("Snow Route") : order.trimmed();
    std::vector<data::SortKey> keys;
    for (const OrderRow& o : orderRows())
        if (chosen == QLatin1String(o.caption))
            for (const char* k : o.keys) keys.push_back({k});
    // An empty or unknown order sorts by road name, so the result has at least one key.
    if (keys.empty()) keys.push_back({"roadname"});
    return keys;
}

std::shared_ptr<data::MemoryStore> selectRdmast(data::Cursor& rdmast, const data::Variables& vars,
                                                const QString& type, const QString& order) {
    return ui::selectInRanges(rdmast, selrdmastRanges(), vars, selrdmastSort(type, order));
}

}  // namespace tb::roads

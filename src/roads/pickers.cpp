/*
 * Builds the descriptors that tell the generic picker which table to open, in what order, with
 * which columns, and which other fields to fill beside the chosen one. The rdmast lists with
 * companion copies go through roadList, which takes the first column as the key and asks copiesFor
 * for the copies. copiesFor selects rows of ownCopies and siblingCopies by their Pick value, so
 * that value is the link between a descriptor and the fields it fills. addRoadPickers registers
 * the makers by name; each maker works from the DataContext it is given, so the owner's name is
 * looked up again whenever one runs.
 */
#include "roads/pickers.h"

namespace tb::roads {

// Needs no DataContext, since it sets no copies. The key field and type-ahead also stay at the
// defaults of PickerDescriptor, as in gettypeDescriptor.
ui::PickerDescriptor getclassDescriptor() {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("rdclass.dbf");
    d.alias = QStringLiteral("rdclass2");
    d.tag = QStringLiteral("class");
    d.caption = QStringLiteral("Select Road Class");
    d.title = QStringLiteral("Select Road Class");
    d.columns = {{QStringLiteral("class"), 160, QStringLiteral("Class")},
                 {QStringLiteral("desc"), 360, QStringLiteral("Description")}};
    d.stems = {{1, QStringLiteral("class")}};
    return d;
}

ui::PickerDescriptor gettypeDescriptor() {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("rdtype.dbf");
    d.alias = QStringLiteral("rdtype2");
    // The order tag is called rdtype while the code field is type, so the two names are not
    // interchangeable here as they are for the class list.
    d.tag = QStringLiteral("rdtype");
    d.caption = QStringLiteral("Select Road Surface Type");
    d.title = QStringLiteral("Select Road Surface Type ");
    d.columns = {{QStringLiteral("type"), 130, QStringLiteral("Surface Type")},
                 {QStringLiteral("desc"), 360, QStringLiteral("Description")}};
    d.stems = {{1, QStringLiteral("type")}};
    return d;
}

namespace {

using ui::CopyPair;
using ui::CopyTarget;
using ui::copyTo;
using ui::PickerColumn;
using ui::PickerStem;
using When = CopyPair::When;


using ui::trimRight;
const auto& col = ui::charColumn;

const auto& stems = ui::stemsOf;

// One value for each picker that looks up companion copies. getsnrte sets none and therefore has
// no value.
enum class Pick { Twp, Road, Route, Rdsec, Subd, Rdblc };

// Companions of this program's records: one row per bound target.
struct OwnCopies {
    Pick picker;
    // Full table.field names; each of them receives the same pairs.
    std::vector<const char*> targets;
    std::vector<CopyPair> pairs;
};

// Built at the first call and shared afterwards. A picker may own several rows with different
// pairs: sign.road_name brings five companions, while sign.inter_road brings just inter_rout, so
// picking the crossing road does not overwrite the location of the sign's own road.
const std::vector<OwnCopies>& ownCopies() {
    static const std::vector<OwnCopies> rows = {
        {Pick::Road,
         {"sign.road_name", "sign2.road_name", "signpic.road_name"},
         {copyTo("route_no", "route"), copyTo("roaddir"), copyTo("loccode"), copyTo("fromloc"),
          copyTo("subdiv")}},
        {Pick::Road, {"sign.inter_road"}, {copyTo("inter_rout", "route")}},
        {Pick::Route,
         {"sign.route_no"},
         {copyTo("road_name", "roadname"), copyTo("roaddir"), copyTo("loccode"), copyTo("fromloc"),
          copyTo("subdiv")}},
        {Pick::Route, {"sign.inter_rout"}, {copyTo("inter_road", "roadname")}},
        {Pick::Rdsec,
         {"sign.loccode", "sign2.loccode"},
         {copyTo("road_name", "roadname"), copyTo("roaddir"), copyTo("route_no", "route"),
          copyTo("fromloc"), copyTo("subdiv")}},
        {Pick::Rdblc,
         {"sign.fromloc", "sign2.fromloc", "signpic.fromloc"},
         {copyTo("road_name", "roadname"), copyTo("roaddir"), copyTo("route_no", "route"),
          copyTo("loccode"), copyTo("subdiv")}},
    };
    return rows;
}

// Companions of the sibling products' tables: one set per table; each picker copies the
// set but its own target field (and what it leaves alone).
struct SiblingCopies {
    // Bare table names; copiesFor appends a dot and the target field.
    std::vector<const char*> tables;
    // A picker missing from this list has no target in these tables, as Subd in the culvert row.
    std::vector<std::pair<Pick, const char*>> targets;  // picker -> target field
    // Order matters where mervoFrom is set, because that is an index into this list: a pair
    // inserted ahead of it changes which ones are withheld.
    std::vector<CopyPair> set;
    std::vector<std::pair<Pick, const char*>> leaves{};  // picker -> field left alone
    // Pairs from this index on are copied only when the owner is not "Mervo", except
    // for getrdblc.
    int mervoFrom = -1;
    // Empty admits every table of the row. Pickers other than getrdblc ignore the list.
    std::vector<const char*> onlyTables{};  // getrdblc targets only these tables
};

// A table may span two rows when its pickers need different sets: oh1 has road and route in one
// and the township in the other, so picking a road never touches city. In the guard row getrdblc
// leaves route_no alone, so guard.fromloc gets six of the eight pairs: its own field and route_no
// drop out.
const std::vector<SiblingCopies>& siblingCopies() {
    static const std::vector<SiblingCopies> rows = {
        {{"culvert"},
         {{Pick::Road, "road_name"},
          {Pick::Route, "route_no"},
          {Pick::Rdsec, "loccode"},
          {Pick::Rdblc, "fromloc"}},
         {copyTo("road_name", "roadname"), copyTo("route_no", "route"), copyTo("fromloc"),
          copyTo("toloc"), copyTo("loccode"), copyTo("subdiv"), copyTo("unit", "twp"),
          copyTo("log_point", "beglog", When::Positive)}},
        {{"guard"},
         {{Pick::Road, "road_name"},
          {Pick::Route, "route_no"},
          {Pick::Rdsec, "loccode"},
          {Pick::Rdblc, "fromloc"}},
         {copyTo("road_name", "roadname"), copyTo("route_no", "route"), copyTo("fromloc"),
          copyTo("toloc"), copyTo("loccode"), copyTo("log_point", "beglog"), copyTo("endlog"),
          copyTo("unit", "twp")},
         {{Pick::Rdblc, "route_no"}}},
        {{"rm3head"},
         {{Pick::Road, "rdname"},
          {Pick::Route, "rtno"},
          {Pick::Rdsec, "roadsec"},
          {Pick::Rdblc, "bloc"}},
         {copyTo("rdname", "roadname"), copyTo("rtno", "route"), copyTo("bloc", "fromloc"),
          copyTo("eloc", "toloc"), copyTo("log_point", "beglog"), copyTo("elog", "endlog"),
          copyTo("roadsec", "loccode"), copyTo("distrct"), copyTo("sec"), copyTo("twp"),
          copyTo("length")}},
        {{"rm3det", "rm3time"},
         {{Pick::Road, "rdname"},
          {Pick::Route, "route"},
          {Pick::Rdsec, "loccode"},
          {Pick::Rdblc, "bloc"}},
         {copyTo("rdname", "roadname"), copyTo("route"), copyTo("bloc", "fromloc"),
          copyTo("eloc", "toloc"), copyTo("blog", "beglog"), copyTo("elog", "endlog"),
          copyTo("loccode"), copyTo("distrct"), copyTo("sec"), copyTo("twp"), copyTo("length")},
         {},
         -1,
         {"rm3det"}},
        {{"project"},
         {{Pick::Road, "roadname"},
          {Pick::Route, "route"},
          {Pick::Rdsec, "loccode"},
          {Pick::Rdblc, "fromloc"}},
         {copyTo("roadname"), copyTo("route"),    copyTo("length"),
          copyTo("width"),    copyTo("loccode"),  copyTo("fromloc"),
          copyTo("toloc"),    copyTo("twp"),      copyTo("beglog"),
          copyTo("endlog"),   copyTo("sec"),      copyTo("distrct"),
          copyTo("indate"),   copyTo("type"),     copyTo("class"),
          copyTo("cond"),     copyTo("surfmat"),  copyTo("priority", "pavecond"),
          copyTo("adt"),      copyTo("truckpct"), copyTo("inspector")}},
        {{"zlog"},
         {{Pick::Road, "rdname"},
          {Pick::Route, "route"},
          {Pick::Rdsec, "loccode"},
          {Pick::Rdblc, "location"}},
         {copyTo("rdname", "roadname"), copyTo("route"), copyTo("twp"), copyTo("loccode"),
          copyTo("location", "fromloc"), copyTo("toloc"), copyTo("log_point", "beglog")},
         {},
         4},
        {{"hinv"},
         {{Pick::Road, "roadname"}, {Pick::Route, "route"}},
         {copyTo("roadname"), copyTo("route"), copyTo("twp"), copyTo("subdiv"), copyTo("factor")}},
        {{"permits"},
         {{Pick::Road, "roadname"}, {Pick::Route, "route"}, {Pick::Subd, "subdiv"}},
         {copyTo("roadname"), copyTo("route"), copyTo("twp"), copyTo("subdiv")}},
        {{"oh1"},
         {{Pick::Road, "roadname"}, {Pick::Route, "route"}},
         {copyTo("roadname"), copyTo("route")}},
        {{"oh1"}, {{Pick::Twp, "unit"}}, {copyTo("city", "tname")}},
        {{"mail"}, {{Pick::Twp, "twp"}}, {copyTo("city"), copyTo("state"), copyTo("zip")}},
    };
    return rows;
}

// Tests the first five letters of the owner's name, case included, so anything may follow them.
// With no variables, or none called cfcompany, the answer is false and no pairs are withheld.
bool isMervo(const ui::DataContext& ctx) {
    if (!ctx.vars || !ctx.vars->exists("cfcompany")) return false;
    return ctx.vars->text("cfcompany").substr(0, 5) == "Mervo";
}

// Gathers every bound target of one picker with the pairs to copy when that target is filled.
// Entries from ownCopies come first, then those from siblingCopies, where each set is cut down for
// the picker before it is attached to the tables of its row.
std::vector<CopyTarget> copiesFor(Pick p, const ui::DataContext& ctx) {
    std::vector<CopyTarget> out;
    // The loop runs through all rows without stopping at a match, since Road and Route each have
    // two.
    for (const OwnCopies& r : ownCopies())
        if (r.picker == p)
            for (const char* t : r.targets) out.push_back({QString::fromLatin1(t), r.pairs});
    bool mervo = isMervo(ctx);
    for (const SiblingCopies& r : siblingCopies()) {
        for (const auto& [picker, field] : r.targets) {
            if (picker != p) continue;
            QString own = QString::fromLatin1(field);
            std::vector<CopyPair> pairs;
            // An index loop, because the position of a pair decides whether mervoFrom withholds
            // it.
            for (size_t i = 0; i < r.set.size(); ++i) {
                const CopyPair& c = r.set[i];
                // The target is the field being picked, so it is not its own companion. For
                // culvert.route_no this leaves seven of the eight pairs.
                if (c.target == own) continue;
                bool left = false;
                for (const auto& [lp, lf] : r.leaves)
                    left = left || (lp == p && c.target == QString::fromLatin1(lf));
                if (left) continue;
                // In the zlog row the index is 4: for such an owner zlog.rdname keeps route, twp
                // and loccode and loses location, toloc and log_point. The test for zero or more
                // keeps the default of -1 from withholding every pair.
                if (mervo && p != Pick::Rdblc && r.mervoFrom >= 0 && int(i) >= r.mervoFrom)
                    continue;
                pairs.push_back(c);
            }
            for (const char* table : r.tables) {
                // Starts true when the row has no table limit or the picker is not getrdblc;
                // otherwise the table must be named in onlyTables. So getrdblc gets rm3det.bloc
                // but no entry for rm3time, while getroad gets rdname in both.
                bool only = r.onlyTables.empty() || p != Pick::Rdblc;
                for (const char* o : r.onlyTables) only = only || QLatin1String(o) == table;
                if (!only) continue;
                // The pairs are copied, not moved, because the next table of the row needs them
                // too.
                out.push_back({QString::fromLatin1(table) + u'.' + own, pairs});
            }
        }
    }
    return out;
}

// The common part of the rdmast lists: same table, alias and caption, with type-ahead on. The
// caller adds the stems afterwards. The columns must not be empty, and their order is more than
// layout, since the first one becomes the key.
ui::PickerDescriptor roadList(Pick p, const char* title, const char* tag,
                              std::vector<PickerColumn> columns, const ui::DataContext& ctx) {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("rdmast.dbf");
    d.alias = QStringLiteral("rdmasts");
    d.tag = QString::fromLatin1(tag);
    d.caption = QStringLiteral("Select Road Section");
    d.title = QString::fromLatin1(title);
    d.columns = std::move(columns);
    // Read from the descriptor, because the parameter has just been moved from.
    d.keyField = d.columns.front().field;
    d.copies = copiesFor(p, ctx);
    d.typeAhead = true;
    return d;
}

}  // namespace

// Does not use roadList, as it reads town.dbf, but follows the same pattern of key, copies and
// type-ahead. Its copies reach oh1.unit, which also fills city from tname, and mail.twp, which
// also fills city, state and zip.
ui::PickerDescriptor gettwpDescriptor(const ui::DataContext& ctx) {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("town.dbf");
    d.alias = QStringLiteral("towns");
    d.tag = QStringLiteral("tname");
    d.caption = QStringLiteral("Select Township");
    d.title = QStringLiteral("Select Township");
    // Identifier and name share the "Township" heading.
    d.columns = {col("unit", 8, "Township"), col("tname", 40, " "), col("city", 15, "City"),
                 col("state", 5, "State"), col("zip", 10, "Zip")};
    // Set by hand, and different from the tname order: the list is sorted by name but yields the
    // identifier.
    d.keyField = QStringLiteral("unit");
    d.stems = stems({{1, "unit"}, {2, "unit"}, {3, "unit"}, {2, "twp"}});
    d.copies = copiesFor(Pick::Twp, ctx);
    d.typeAhead = true;
    // Listed by name, but typing finds the identifier in the first column.
    d.typeAheadField = QStringLiteral("unit");
    return d;
}

// Road name leads the columns and so becomes the key, while the order comes from the tag rr. A
// name may cover several sections, so the section and location columns tell them apart.
ui::PickerDescriptor getroadDescriptor(const ui::DataContext& ctx) {
    auto d = roadList(Pick::Road, "Select Road Section By Road Name", "rr",
                      {col("roadname", 32, "Road Name"), col("route", 7, "Route"),
                       col("loccode", 15, "Road Sec."), col("fromloc", 30, "From Location"),
                       col("toloc", 30, "To Location"), col("type", 15, "Type")},
                      ctx);
    d.stems = stems({{1, "road"}, {2, "rdnam"}, {2, "road"}, {3, "road"}, {3, "rdname"}});
    return d;
}

// Shows the same six columns as getroad, with route moved to the front to make it the key.
ui::PickerDescriptor getrouteDescriptor(const ui::DataContext& ctx) {
    auto d = roadList(Pick::Route, "Select Road Section by Route", "route",
                      {col("route", 7, "Route"), col("roadname", 32, "Road Name"),
                       col("loccode", 15, "Road Sec."), col("fromloc", 30, "From Location"),
                       col("toloc", 30, "To Location"), col("type", 15, "Type")},
                      ctx);
    d.stems = stems({{1, "rout"}, {2, "rout"}, {3, "rout"}});
    return d;
}

// Again the six columns of getroad, now led by loccode, which is both the key and the order tag.
ui::PickerDescriptor getrdsecDescriptor(const ui::DataContext& ctx) {
    auto d = roadList(Pick::Rdsec, "Select Road Section", "loccode",
                      {col("loccode", 15, "Road Sec."), col("route", 7, "Route"),
                       col("roadname", 32, "Road Name"), col("fromloc", 30, "From Location"),
                       col("toloc", 30, "To Location"), col("type", 15, "Type")},
                      ctx);
    d.stems = stems({{1, "locc"}, {2, "loc"}, {3, "loc"}, {2, "roadsec"}});
    return d;
}

// Built without roadList, as it differs in alias, filter and key: the list is in route order but
// returns snroute. It has no copies and ignores the context; the parameter remains so that the
// function fits the table in addRoadPickers.
ui::PickerDescriptor getsnrteDescriptor(const ui::DataContext&) {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("rdmast.dbf");
    d.alias = QStringLiteral("rdmast2");
    d.tag = QStringLiteral("route");
    d.caption = QStringLiteral("Select Road Section");
    d.title = QStringLiteral("Select Snow Route");
    d.columns = {col("snroute", 10, "Snow Route"), col("roadname", 32, "Road Name"),
                 col("loccode", 15, "Road Sec."),  col("fromloc", 30, "From Location"),
                 col("toloc", 30, "To Location"),  col("type", 15, "Type")};
    d.keyField = QStringLiteral("snroute");
    // Only sections that lead their own snow route.
    d.filter = [](const data::Cursor& c) {
        // Both values are trimmed so that trailing blanks do not spoil the comparison. The empty
        // test is needed because a section with both fields blank would otherwise count as equal.
        // Route 12 with snow route 12 is listed; route 14 with snow route 12 is not.
        QString route = trimRight(ui::toQ(c.text("route")));
        return !route.isEmpty() && route == trimRight(ui::toQ(c.text("snroute")));
    };
    d.stems = stems({{1, "srout"}, {2, "snrout"}});
    d.typeAhead = true;
    return d;
}

// The only target for this picker is permits.subdiv, which brings roadname, route and twp along.
// Here the key is the subdivision, so several sections can carry the same value.
ui::PickerDescriptor getsubdDescriptor(const ui::DataContext& ctx) {
    auto d = roadList(Pick::Subd, "Select Subdivision", "subdiv",
                      {col("subdiv", 30, "Subdivision"), col("loccode", 15, "Location"),
                       col("route", 7, "Route"), col("roadname", 32, "Road Name"),
                       col("fromloc", 30, "From Location"), col("toloc", 30, " ")},
                      ctx);
    d.stems = stems({{1, "subdiv"}, {2, "subdiv"}, {3, "subdiv"}});
    return d;
}

// Exempt from the owner test in copiesFor, so zlog.location gets the other six pairs of its row
// for every owner. It is also the one picker that onlyTables and leaves restrict.
ui::PickerDescriptor getrdblcDescriptor(const ui::DataContext& ctx) {
    auto d = roadList(Pick::Rdblc, "Select Road Beginning Location", "fromloc",
                      {col("fromloc", 30, "From Location"), col("toloc", 30, "To Location"),
                       col("loccode", 15, "Road Sec."), col("route", 7, "Route"),
                       col("roadname", 32, "Road Name"), col("type", 15, "Type")},
                      ctx);
    d.stems = stems({{2, "bloc"}});
    return d;
}

// Registers makers, not finished descriptors, so nothing is read from a DataContext at this point.
void addRoadPickers(ui::PickerRegistry& registry) {
    using Make = ui::PickerDescriptor (*)(const ui::DataContext&);
    // Every maker listed here must have exactly the Make signature, since plain function pointers
    // are stored.
    static const std::pair<const char*, Make> rows[] = {
        {"gettwp", &gettwpDescriptor},     {"getroad", &getroadDescriptor},
        {"getroute", &getrouteDescriptor}, {"getrdsec", &getrdsecDescriptor},
        {"getsnrte", &getsnrteDescriptor}, {"getsubd", &getsubdDescriptor},
        {"getrdblc", &getrdblcDescriptor},
    };
    for (const auto& [name, make] : rows) registry.add(QString::fromLatin1(name), make);
    // These two makers take no context, so a lambda accepts and ignores it to match the others.
    registry.add(QStringLiteral("getclass"),
                 [](const ui::DataContext&) { return getclassDescriptor(); });
    registry.add(QStringLiteral("gettype"),
                 [](const ui::DataContext&) { return gettypeDescriptor(); });
}

}  // namespace tb::roads

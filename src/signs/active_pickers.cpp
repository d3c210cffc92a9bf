/*
 * Supplies the pickers for signs that are still current and carries a picked or new sign back to
 * the place that asked for it. The calling name, such as "rm3det.sign_no", steers everything: it
 * decides whether the ID or the number is written, to a field or a variable, and which location
 * fields go along. Data flows from sign to caller in writeBackSign; in addNewSign it flows from
 * caller to sign first, and the new ID returns only after the form has saved.
 */
#include "signs/active_pickers.h"

#include <vector>

#include "data/paths.h"
#include "data/session.h"
#include "signs/sign_record.h"
#include "signs/signa.h"
#include "signs/signnum.h"
#include "ui/input_format.h"

namespace tb::signs {

namespace {

struct Member {
    HistoryOrder order;
    const char* name;
    const char* caption;  // its sort button
    const char* ownTag;   // what its own button sorts by
};

// The pickers are also registered from this list, so a new entry here gets both a sort button and
// a picker. The first entry is the fallback of `member`.
const std::vector<Member>& members() {
    // In the order of the sort buttons.
    static const std::vector<Member> m = {
        {HistoryOrder::RoadName, "getsignrd", "Road Name", "roadname"},
        {HistoryOrder::Route, "getsignrt", "Route", "slog2"},
        {HistoryOrder::Id, "getsignid", "Sign ID", "sign_id"},
        {HistoryOrder::Number, "getsignno", "Sign #", "sign_no"},
        {HistoryOrder::Mutcd, "getsignmu", "MUTCD", "legend"},
    };
    return m;
}

// Returns a reference into the static list; activeSignPicker compares its address to recognise its
// own button, so a copy would not do.
const Member& member(HistoryOrder o) {
    for (const Member& m : members())
        if (m.order == o) return m;
    return members().front();
}

// Positions count from 1: in "msignno" the text "signno" is found at 2. A name too short for the
// text simply does not match.
bool at(const QString& name, int start, const char* text) {
    const QString t = QString::fromLatin1(text);
    return name.mid(start - 1, t.size()) == t;
}

// Text cut to the field's width; other values as they are.
data::Value fitted(const data::Cursor& c, int field, data::Value v) {
    const data::FieldDef& f = c.fields()[size_t(field)];
    if (v.isText() && (f.type == 'C') && v.asText().size() > f.length)
        return data::Value::text(v.asText().substr(0, f.length));
    return v;
}

// A field the table lacks is skipped and answered with false, and the value is cut to the field's
// width before it is stored.
bool put(data::Cursor& c, const char* field, const data::Value& v) {
    const int i = c.fieldIndex(field);
    if (i < 0) return false;
    c.replace(i, fitted(c, i, v));
    return true;
}

// A number counts only above zero, so a sign with log point 0 does not overwrite the log point
// already in the calling record.
bool hasValue(const data::Value& v) {
    if (v.isNumeric()) return v.asDouble() > 0;
    return !v.empty();
}

// Location fields of a calling record: its field, from the sign's field.
struct Pair {
    const char* target;
    const char* source;
};
struct Companions {
    const char* name;
    bool sibling;  // the work orders and response log: getsignid and getsignmu only
    std::vector<Pair> pairs;
};

// Matched by the full calling name, each with the field names of its own table: the sign's
// route_no goes to `route` in rm3det but to `rtno` in rm3head.
const std::vector<Companions>& companions() {
    static const std::vector<Companions> c = {
        {"rm3det.sign_no",
         false,
         {{"route", "route_no"},
          {"rdname", "road_name"},
          {"blog", "log_point"},
          {"loccode", "loccode"},
          {"bloc", "fromloc"},
          {"twp", "unit"}}},
        {"rm3head.sign_no",
         false,
         {{"rtno", "route_no"},
          {"rdname", "road_name"},
          {"log_point", "log_point"},
          {"roadsec", "loccode"},
          {"bloc", "fromloc"},
          {"twp", "unit"}}},
        {"project.sign_no",
         true,
         {{"route", "route_no"},
          {"roadname", "road_name"},
          {"beglog", "log_point"},
          {"loccode", "loccode"},
          {"fromloc", "fromloc"},
          {"twp", "unit"}}},
        {"zlog.sign_no",
         true,
         {{"route", "route_no"},
          {"rdname", "road_name"},
          {"log_point", "log_point"},
          {"loccode", "loccode"},
          {"location", "fromloc"},
          {"twp", "unit"}}},
        {"rsal.signnum", false, {{"route_no", "route_no"}, {"roadname", "road_name"}}},
    };
    return c;
}

// What a new sign takes from a sibling work record: the sign's field, from the record's.
struct NewSignFill {
    const char* name;
    std::vector<Pair> pairs;
};

// The reverse direction of the companions, so here the target is the sign. The project entry has
// no date pair, and a sign added from there gets no mantdate from its caller.
const std::vector<NewSignFill>& newSignFills() {
    static const std::vector<NewSignFill> f = {
        {"rm3det.sign_no",
         {{"mantdate", "date"},
          {"route_no", "route"},
          {"road_name", "rdname"},
          {"loccode", "loccode"},
          {"fromloc", "bloc"},
          {"log_point", "blog"},
          {"unit", "twp"}}},
        {"rm3head.sign_no",
         {{"mantdate", "date"},
          {"route_no", "rtno"},
          {"road_name", "rdname"},
          {"loccode", "roadsec"},
          {"fromloc", "bloc"},
          {"log_point", "log_point"},
          {"unit", "twp"}}},
        {"zlog.sign_no",
         {{"mantdate", "date"},
          {"route_no", "route"},
          {"road_name", "rdname"},
          {"loccode", "loccode"},
          {"fromloc", "location"},
          {"log_point", "log_point"},
          {"unit", "twp"}}},
        {"project.sign_no",
         {{"route_no", "route"},
          {"road_name", "roadname"},
          {"loccode", "loccode"},
          {"fromloc", "fromloc"},
          {"log_point", "beglog"},
          {"unit", "twp"}}},
    };
    return f;
}

// The calling names a new sign's ID is written back into (their own field).
bool takesNewId(const QString& name) {
    static const QStringList names = {"rm3det.sign_no",  "rm3head.sign_no", "zlog.sign_no",
                                      "project.sign_no", "maint2.sign_id",  "insp2.sign_id",
                                      "signpic.sign_id", "rsal.signnum"};
    return names.contains(name);
}

// The calling record of "alias.field", when its alias is open and stands on a record.
data::Cursor* callingRecord(const QString& name, const ui::DataContext& ctx) {
    const qsizetype dot = name.indexOf(u'.');
    if (dot < 0 || !ctx.session) return nullptr;
    data::Cursor* c = ctx.session->find(ui::fromQ(name.left(dot)));
    return c && !c->eof() ? c : nullptr;
}

// Does nothing when the name is not a field or its table stands past the last record, so a stray
// name cannot write into a variable.
void writeField(const QString& name, const data::Value& v, const ui::DataContext& ctx) {
    auto t = ui::Target::resolve(name, ctx);
    if (!t || !t->isField() || t->fieldCursor()->eof()) return;
    t->write(fitted(*t->fieldCursor(), t->fieldIndex(), v));
}

// The counterpart of writeField: a name that resolves to a field is left alone.
void writeVariable(const QString& name, const data::Value& v, const ui::DataContext& ctx) {
    auto t = ui::Target::resolve(name, ctx);
    if (t && !t->isField()) t->write(v);
}

// Keeps the picker's cursor unbuffered outside the quick sign form.
struct BufferingKept {
    data::Cursor& c;
    data::Buffering was;
    explicit BufferingKept(data::Cursor& cur) : c(cur), was(cur.buffering()) {}
    ~BufferingKept() {
        // The mode is not switched back while changes are pending. Callers therefore revert
        // leftovers before this object goes out of scope.
        if (!c.hasChanges() && c.buffering() != was) c.setBuffering(was);
    }
};

}  // namespace

bool isCurrentSign(const data::Cursor& c) {
    return !data::trim(c.text("sign_id")).empty() && c.text("activity") != "Y";
}

// Chooses the target by the spelling of the name, then fills the companion fields. The order of
// the tests matters: "signpic.sign_id" has to meet the signpic test before the plain "sign" one,
// which would send the number to a variable. "msignno" gets the ID because its test precedes the
// general "sign" at the second place. "rm3det.sign_no" fits no pattern and ends in the last
// branch, the ID into the field.
void writeBackSign(const data::Cursor& sign, const QString& popfield, const ui::DataContext& ctx,
                   bool siblingCompanions) {
    const QString name = ui::trimRight(popfield);
    const data::Value id = sign.get("sign_id");
    const data::Value number = sign.get("sign_no");
    // The first rule the name meets decides.
    if (at(name, 1, "leg"))
        writeVariable(name, sign.get("legend"), ctx);
    else if (at(name, 2, "signnum") || at(name, 2, "signno") || at(name, 2, "signid"))
        writeVariable(name, id, ctx);
    else if (at(name, 1, "signmat") || at(name, 1, "signpic"))
        writeField(name, id, ctx);
    else if (at(name, 1, "sign") || at(name, 2, "sign") || at(name, 2, "stru") ||
             at(name, 3, "signno"))
        writeVariable(name, number, ctx);
    else
        writeField(name, id, ctx);

    for (const Companions& c : companions()) {
        if (name != QLatin1String(c.name)) continue;
        // The ID was already written above; without siblingCompanions a work order or response log
        // record merely keeps its own location.
        if (c.sibling && !siblingCompanions) break;
        data::Cursor* caller = callingRecord(name, ctx);
        if (!caller) break;
        for (const Pair& p : c.pairs) {
            const data::Value v = sign.get(p.source);
            // An empty value of the sign leaves what the caller already has.
            if (hasValue(v)) put(*caller, p.target, v);
        }
        break;
    }
}

// Returns the new ID, or nothing when no ID was obtained or the form did not save. In both
// failures the appended record is reverted and the calling record is untouched.
std::optional<std::string> addNewSign(data::Cursor& pick, const QString& popfield,
                                      const ui::DataContext& ctx) {
    if (!ctx.session || !ctx.paths) return std::nullopt;
    const QString name = ui::trimRight(popfield);
    // Declared before the buffering is changed, so it remembers the mode the picker had and
    // restores it on every way out.
    BufferingKept kept(pick);
    // Pending until the quick form saves it: its revert leaves no sign behind.
    if (pick.buffering() != data::Buffering::Table && !pick.hasChanges())
        pick.setBuffering(data::Buffering::Table);
    const data::RecNo added = pick.append();
    std::optional<std::string> id = getsnum2(*ctx.session, *ctx.paths);
    if (!id) {
        // Only the record just appended is taken back.
        pick.revertRecord(added);
        return std::nullopt;
    }
    put(pick, "date", data::Value::date(runDate(ctx.vars)));
    for (const NewSignFill& f : newSignFills()) {
        if (name != QLatin1String(f.name)) continue;
        if (data::Cursor* caller = callingRecord(name, ctx)) {
            // Copies the caller's value even when it is empty, since the sign is new and has
            // nothing to lose.
            for (const Pair& p : f.pairs)
                if (caller->fieldIndex(p.source) >= 0) put(pick, p.target, caller->get(p.source));
            // A material in mat1 of the rm3det record marks the new sign's condition as
            // "Excellent".
            if (name == QLatin1String("rm3det.sign_no") && caller->fieldIndex("mat1") >= 0 &&
                !caller->get("mat1").empty())
                put(pick, "cond", data::Value::text("Excellent"));
        }
        break;
    }
    const bool saved = adsign(ctx);
    if (pick.hasChanges()) pick.revert();  // a form that closed without saving or reverting
    if (!saved) return std::nullopt;
    // Written last, so a cancelled form leaves no ID in the caller that points to a missing sign.
    if (takesNewId(name)) writeField(name, data::Value::text(*id), ctx);
    return id;
}

// The edit form may change the buffering and leave changes behind; the changes are reverted first,
// which lets `kept` restore the mode at the end.
void editSign(data::Cursor& pick, const ui::DataContext& ctx) {
    BufferingKept kept(pick);
    adsign(ctx);
    if (pick.hasChanges()) pick.revert();
}

ui::PickerDescriptor activeSignPicker(HistoryOrder order, const ui::DataContext& ctx) {
    const Member& own = member(order);
    ui::PickerDescriptor d;
    d.table = QStringLiteral("sign.dbf");
    d.alias = QStringLiteral("sign2");
    d.tag = signListTag(order);
    d.filter = &isCurrentSign;
    d.caption = QStringLiteral("Select Sign ");
    d.title = QStringLiteral("Select Sign ");
    d.columns = signListColumns(order);
    d.keyField = QStringLiteral("sign_id");
    d.sortLabel = QStringLiteral("Sort Signs by:");
    for (const Member& m : members()) {
        ui::SortButton b{QString::fromLatin1(m.caption), QString::fromLatin1(m.ownTag)};
        // The picker's own button sorts the list in place by ownTag; the others name the picker to
        // open and carry that picker's tag.
        if (&m != &own) {
            b.tag = signListTag(m.order);
            b.opens = QString::fromLatin1(m.name);
        }
        d.sorts.push_back(b);
    }
    // The picker's plain write to the calling field is turned off because writeBackSign, called
    // after the pick, decides between ID and number itself.
    d.writeField = false;
    // Only the pickers by sign ID and by MUTCD code pass location fields to the project and zlog
    // records.
    const bool sibling = order == HistoryOrder::Id || order == HistoryOrder::Mutcd;
    d.afterPick = [ctx, sibling](data::Cursor& pick, const QString& popfield) {
        writeBackSign(pick, popfield, ctx, sibling);
    };
    // The name the dispatcher declared for the picker: what a new sign is linked to.
    d.buttons = {{QStringLiteral("Add NEW Sign"), [ctx](data::Cursor& pick) {
                      // Without a declared popfield the name is empty: the sign is still added,
                      // but takes nothing from a caller and is linked to none.
                      const QString popfield = ctx.vars && ctx.vars->exists("popfield")
                                                   ? ui::toQ(ctx.vars->text("popfield"))
                                                   : QString();
                      addNewSign(pick, popfield, ctx);
                      return true;
                  }}};
    d.rightClick = [ctx](data::Cursor& pick) { editSign(pick, ctx); };
    d.hint = QStringLiteral("Right Mouse Click to Edit Exisiting Sign Master File Record");
    d.group = QStringLiteral("Sign");
    return d;
}

void addActiveSignPickers(ui::PickerRegistry& registry) {
    for (const Member& m : members()) {
        // Copied for the function below, which builds a fresh descriptor with the caller's context
        // each time the picker is requested.
        HistoryOrder o = m.order;
        registry.add(QString::fromLatin1(m.name),
                     [o](const ui::DataContext& ctx) { return activeSignPicker(o, ctx); });
    }
}

}  // namespace tb::signs

/*
 * Defines the lists from which employees, crews and pay types are picked, and what a pick writes
 * back. `addEmployeePickers` registers a factory per name; a factory returns a descriptor with the
 * table, index, columns and rules for the target. Simple lists leave the writing to the
 * descriptor's own fields. The active-employee lists switch that off and write through
 * `storeEmployee`, and the payroll lists add `fillFromPayroll` for the employee form. Tables are
 * opened under aliases of their own, so browsing a list does not move the caller's record.
 */
#include "employees/pickers.h"

#include "data/paths.h"
#include "data/session.h"
#include "ui/dispatcher.h"

namespace tb::employees {

namespace {

using ui::CopyPair;
using ui::CopyTarget;
using ui::PickerColumn;
using When = CopyPair::When;


bool blank(const data::Value& v) { return data::trimRight(v.asText()).empty(); }

using ui::trimRight;
const auto& col = ui::charColumn;

// Takes the target first, so a call reads like an assignment, while `CopyPair` stores the source
// first. Swapping the arguments would still compile.
CopyPair to(const char* target, const char* source, When when = When::Always) {
    return {QString::fromLatin1(source), QString::fromLatin1(target), when};
}

// An employee without an identifier is left out as well, since the identifier is what most picks
// write. "y" counts like "Y"; a blank flag means active.
bool isActive(const data::Cursor& c) {
    return !data::trimRight(c.text("initial01")).empty() &&
           data::upper(data::trimRight(c.text("inactive"))) != "Y";
}

// ---- the active-employee lists

// Where a pick goes, by popfield; the first row that matches decides.
enum class Test { Begins, Is, Chars };
struct TargetRule {
    Test test;
    int start;  // 1-based, for Chars
    const char* text;
    bool field;         // a field of the caller's record, else the variable named
    const char* value;  // the employee's field written
    std::vector<std::pair<const char*, const char*>> also{};  // variable <- employee field
};

// Order decides, because several rows can fit one name. "insp2.inspector" and "insp2.insp2" also
// begin with "insp2", whose row writes to a variable, so the two exact rows have to stand before
// it. A new row belongs above any broader one that would catch its names.
const std::vector<TargetRule>& targetRules() {
    static const std::vector<TargetRule> rows = {
        {Test::Begins,
         1,
         "dflt",
         false,
         "initial01",
         {{"dfltrate01", "rate01"}, {"dfltotrate", "otrate"}, {"dfltpaytyp", "paytype"}}},
        {Test::Is, 1, "insp2.inspector", true, "initial01"},
        {Test::Is, 1, "insp2.insp2", true, "initial01"},
        {Test::Begins, 1, "insp2", false, "initial01"},
        // Before the next row: a name beginning "cemp" also has "emp" at 2 to 4.
        {Test::Begins,
         1,
         "cemp",
         false,
         "initial01",
         {{"nempreg", "rate01"}, {"nempot", "otrate"}}},
        {Test::Chars, 2, "emp", false, "initial01"},
        {Test::Begins, 1, "emp", false, "initial01"},
        {Test::Begins, 1, "inspect", false, "initial01"},
        {Test::Chars, 2, "mecha", false, "initial01"},
        {Test::Chars, 2, "forem", false, "initial01"},
        {Test::Chars, 3, "forem", false, "initial01"},
        {Test::Chars, 4, "emp", false, "initial01"},
        {Test::Is, 1, "rm3crew.foreman", true, "name01"},
        {Test::Chars, 2, "owner", false, "initial01"},
        {Test::Is, 1, "rhead.empname", true, "name01"},
        {Test::Chars, 2, "item", false, "initial01"},
    };
    return rows;
}

// `Is` ignores trailing blanks in the name; all tests mind letter case. `Chars` turns the 1-based
// start into Qt's 0-based one: for "cemp01" and start 2, `mid(1, 3)` is "emp". A name too short
// gives a shorter piece and so does not match.
bool matches(const TargetRule& r, const QString& popfield) {
    const QString text = QString::fromLatin1(r.text);
    switch (r.test) {
        case Test::Begins:
            return popfield.startsWith(text);
        case Test::Is:
            return trimRight(popfield) == text;
        case Test::Chars:
            return popfield.mid(r.start - 1, text.size()) == text;
    }
    return false;
}

// Fields of the calling record that follow the employee, by the exact target. Tables of
// the sibling products receive them only where they are open in the caller's session.
const std::vector<CopyTarget>& companions() {
    static const std::vector<CopyTarget> rows = [] {
        std::vector<CopyTarget> out;
        auto add = [&out](std::initializer_list<const char*> targets, std::vector<CopyPair> pairs) {
            // Every target in the list gets its own copy of the same pairs.
            for (const char* t : targets) out.push_back({QString::fromLatin1(t), pairs});
        };
        add({"maint2.employee", "vjob.mechanic", "stdvjob.mechanic"}, {to("rate", "rate01")});
        add({"ditchwrk.emp1", "wodetail.emp1"}, {to("emp1rate", "rate01")});
        add({"vjoblab.chg1", "stdlab.chg1"}, {to("rate", "rate01"), to("otrate", "otrate")});
        add({"rm3det.emp1", "rm3time.emp1"},
            {to("emp1rate", "rate01"), to("emp1otr", "otrate"),
             to("paytype", "paytype", When::NotBlank), to("regact", "regact", When::NotBlank),
             to("otact", "otact", When::NotBlank)});
        // Replaces the picked field itself. For "ttran.item" no target rule fits, so
        // `storeEmployee` first writes the identifier into `item`; this pair then overwrites it
        // with "LABOR", while `rate01` goes to `ucost` and `class01` to `idesc`.
        CopyPair labor{{}, QStringLiteral("item"), When::Computed, [](const data::Cursor&) {
                           return data::Value::text("LABOR");
                       }};
        add({"ttran.item", "ttran2.item"}, {to("ucost", "rate01"), to("idesc", "class01"), labor});
        return out;
    }();
    return rows;
}

// The same six columns in each case, with the one the list is sorted by moved to the front.
std::vector<PickerColumn> empColumns(EmpOrder o) {
    const PickerColumn id = col("initial01", 6, "Emp ID"), name = col("name01", 25, "Name"),
                       rate = col("rate01", 9, "Rate"), ot = col("otrate", 9, "O.T. Rate"),
                       pay = col("paytype", 10, "Pay Type"), num = col("emp01", 6, "Emp #");
    switch (o) {
        case EmpOrder::Id:
            return {id, name, rate, ot, pay, num};
        case EmpOrder::Number:
            return {num, id, name, rate, ot, pay};
        case EmpOrder::Name:
            return {name, id, rate, ot, pay, num};
    }
    return {};
}

// Index names, which are not always field names: `name01` is sorted by `name` and `initial01` by
// `initial`.
const char* empTag(EmpOrder o) {
    return o == EmpOrder::Number ? "emp01" : o == EmpOrder::Name ? "name" : "initial";
}

// ---- the payroll lists

// The pay type's two accounts; blank when paytab or the code is missing.
std::pair<data::Value, data::Value> payAccounts(const data::Value& code,
                                                const ui::DataContext& ctx) {
    std::pair<data::Value, data::Value> out{data::Value::text(""), data::Value::text("")};
    if (!ctx.paths || !ui::tableExists(QStringLiteral("paytab"), ctx)) return out;
    // A session of its own keeps a `paytab` the caller may have open at its record.
    data::Session own("vpaytab");
    try {
        data::Cursor& c = own.open("vpaytab", ctx.paths->tablePath("paytab.dbf"));
        if (c.locate([&code](const data::Cursor& p) {
                return data::compareText(p.text("code"), code.asText()) == 0;
            })) {
            // Both values are taken into `out` before `closeAll` ends the cursor they come from.
            out = {c.get("regact"), c.get("otact")};
        }
    } catch (const std::exception&) {
        // Unreadable: the accounts stay blank.
    }
    own.closeAll();
    return out;
}

// Null when the name is a variable or cannot be resolved, so callers test the result before
// writing.
data::Cursor* callerRecord(const QString& popfield, const ui::DataContext& ctx) {
    auto t = ui::Target::resolve(popfield, ctx);
    return t && t->isField() ? t->fieldCursor() : nullptr;
}

ui::PickerDescriptor payrollList(const char* title, const char* tag,
                                 std::vector<PickerColumn> columns) {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("paymastv.dbf");
    d.alias = QStringLiteral("vpaymast");
    d.tag = QString::fromLatin1(tag);
    d.caption = QStringLiteral("Select Employee from Employee Master File (Payroll)");
    d.title = QString::fromLatin1(title);
    // Only the code "N", in either case, hides a payroll record; a blank code leaves it in the
    // list.
    d.filter = [](const data::Cursor& c) {
        return data::upper(data::trimRight(c.text("acode"))) != "N";
    };
    // Masks the number on screen only: `fillFromPayroll` copies the field as stored. It has to be
    // set before the columns are moved into the descriptor.
    for (PickerColumn& c : columns)
        if (c.field == u"ss01") c.display = &ui::maskedId;
    d.columns = std::move(columns);
    return d;
}

// ---- the range lists of the browse

ui::PickerDescriptor rangeList(const char* tag, std::vector<PickerColumn> columns) {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("dwsfmast.dbf");
    d.alias = QStringLiteral("dwsfmast2");
    d.tag = QString::fromLatin1(tag);
    d.caption = QStringLiteral("Select Employee");
    d.title = QStringLiteral("Select Employee Rate Record");
    d.columns = std::move(columns);
    // The first column is also the value a pick returns, so reordering the columns of a range list
    // changes its result. It is read from `d.columns` because the parameter has been moved from.
    d.keyField = d.columns.front().field;
    // Every name is a variable here: an empty stem matches all of them.
    d.stems = {{1, QString()}};
    d.writeField = false;
    return d;
}

}  // namespace

// Works in four steps: the target itself, the variables that go with it, the companion fields of
// the calling record, and last the caller's own employee cursor. For "cemp1" the identifier goes
// to that variable, the regular rate to `nempreg` and the O.T. rate to `nempot`.
void storeEmployee(const data::Cursor& emp, const QString& popfield, const ui::DataContext& ctx) {
    const TargetRule* rule = nullptr;
    for (const TargetRule& r : targetRules())
        if (matches(r, popfield)) {
            rule = &r;
            break;
        }
    // Without a matching rule the target is taken to be a field and receives the identifier.
    const bool intoField = rule ? rule->field : true;
    const data::Value value = emp.get(rule ? rule->value : "initial01");
    // Written only if the name resolves to the kind the rule expects. A name that a rule treats as
    // a variable is not written when it turns out to be a field, nor the other way round.
    if (auto t = ui::Target::resolve(popfield, ctx); t && t->isField() == intoField)
        t->write(value);
    if (rule && ctx.vars)
        for (const auto& [var, field] : rule->also)
            if (ctx.vars->exists(var)) ctx.vars->set(var, emp.get(field));

    if (intoField)
        if (data::Cursor* caller = callerRecord(popfield, ctx)) {
            const QString name = trimRight(popfield);
            for (const CopyTarget& c : companions()) {
                // Companions need the exact field name, unlike the looser target rules.
                if (c.name != name) continue;
                for (const CopyPair& p : c.pairs) {
                    const data::Value v = p.compute ? p.compute(emp) : emp.get(ui::fromQ(p.source));
                    // Under `NotBlank` an empty pay type or account of the employee leaves the
                    // value already in the calling record.
                    if (p.when == When::NotBlank && blank(v)) continue;
                    // Tables differ in their fields; a target the caller's table lacks is passed
                    // over.
                    if (caller->fieldIndex(ui::fromQ(p.target)) >= 0)
                        caller->replace(ui::fromQ(p.target), v);
                }
                break;
            }
        }

    // The caller's own view of the file follows the choice (its order and filter stay).
    if (ctx.session)
        if (data::Cursor* own = ctx.session->find("dwsfmast"); own && own != &emp)
            if (!own->go(emp.recno())) own->goEof();
}

ui::PickerDescriptor getempDescriptor(EmpOrder order, const ui::DataContext& ctx) {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("dwsfmast.dbf");
    // A cursor of its own: the caller's `dwsfmast` keeps its order and filter.
    d.alias = QStringLiteral("dwsfmasts");
    d.tag = QString::fromLatin1(empTag(order));
    d.filter = &isActive;
    d.caption = QStringLiteral("Select Employee");
    d.title = QStringLiteral("Select Employee");
    d.columns = empColumns(order);
    d.keyField = QStringLiteral("initial01");
    // `storeEmployee` does the writing after the pick, since the field to store and its companions
    // depend on the target; the list must not write the key as well.
    d.writeField = false;
    // The sort choices come in the same sequence whichever order the list opens in, each with its
    // own index and column arrangement.
    for (EmpOrder o : {EmpOrder::Number, EmpOrder::Id, EmpOrder::Name}) {
        const char* caption = o == EmpOrder::Number ? "Emp #"
                              : o == EmpOrder::Id   ? "Emp ID"
                                                    : "Name";
        d.sorts.push_back(
            {QString::fromLatin1(caption), QString::fromLatin1(empTag(o)), true, empColumns(o)});
    }
    // Holds a copy of the context, because the descriptor outlives this call.
    d.afterPick = [ctx](data::Cursor& pick, const QString& popfield) {
        storeEmployee(pick, popfield, ctx);
    };
    return d;
}

ui::PickerDescriptor getcrewDescriptor() {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("rm3crew.dbf");
    d.alias = QStringLiteral("rm3crew2");
    d.tag = QStringLiteral("crew");
    d.caption = QStringLiteral("Select Crew");
    d.title = QStringLiteral("Select Crew");
    d.columns = {col("crew", 10, "Crew"), col("desc", 40, "Description"),
                 col("foreman", 25, "Foreman")};
    d.stems = {{2, QStringLiteral("crew")}};
    return d;
}

ui::PickerDescriptor getpaytpDescriptor(const ui::DataContext& ctx) {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("paytab.dbf");
    d.alias = QStringLiteral("paytabx");
    d.tag = QStringLiteral("code");
    d.caption = QStringLiteral("Select Pay Type");
    d.title = QStringLiteral("Select Pay Type");
    d.columns = {col("code", 10, "Pay Type"), col("descript", 35, "Description"),
                 col("regact", 18, "Regular Account"), col("otact", 18, "OT Account"),
                 col("costcat", 10, "Category")};
    d.stems = {{2, QStringLiteral("paytype")}, {1, QStringLiteral("paytype1")}};
    // On the first two tables a pick sets both accounts even when the pay type has none, so
    // accounts of the previous type do not linger. On `rm3det` a blank account leaves what is
    // there.
    d.copies = {
        {QStringLiteral("dwsfmast.paytype"), {to("regact", "regact"), to("otact", "otact")}},
        {QStringLiteral("moptab.paytype"), {to("regact", "regact"), to("otact", "otact")}},
        {QStringLiteral("rm3det.paytype"),
         {to("regact", "regact", When::NotBlank), to("otact", "otact", When::NotBlank)}}};
    // The note appears only when the variable exists and holds more than blanks.
    if (ctx.vars && ctx.vars->exists("cfbtitle")) {
        const std::string title = ctx.vars->text("cfbtitle");
        if (!data::trimRight(title).empty())
            d.note = QStringLiteral("BONUS COST CATEGORY IS ") + ui::toQ(title);
    }
    d.afterPick = [ctx](data::Cursor& pick, const QString& popfield) {
        if (popfield.startsWith(u"paytype1")) {
            // The variables carry the field's name plus "1": `costcat` goes to `costcat1`,
            // `regact` to `regact1`, `otact` to `otact1`, each only if declared.
            for (const char* f : {"costcat", "regact", "otact"})
                if (ctx.vars && ctx.vars->exists(std::string(f) + "1"))
                    ctx.vars->set(std::string(f) + "1", pick.get(f));
        } else if (trimRight(popfield) == u"tcpaytabx.code") {
            // Fills in the description only where it is blank, so text already entered stays.
            if (data::Cursor* c = callerRecord(popfield, ctx); c && blank(c->get("descript")))
                c->replace("descript", pick.get("descript"));
        }
    };
    return d;
}

// Last name, comma, first name, blank, middle name: "LAST", "FIRST" and "M" give "LAST,FIRST M",
// and with a width of 8 "LAST,FIR". The comma and the blank are added even when a part is empty.
std::string payrollName(const data::Cursor& pay, size_t width) {
    std::string s = data::trimRight(pay.text("name01")) + "," +
                    data::trimRight(pay.text("fname01")) + " " +
                    data::trimRight(pay.text("middle01"));
    if (s.size() > width) s.resize(width);
    return s;
}

// Number, name and `ss01` are overwritten on every pick. The other fields are filled only while
// blank or zero, so a rate of 12.50 entered by hand survives picking the employee again.
void fillFromPayroll(data::Cursor& dws, const data::Cursor& pay, const ui::DataContext& ctx) {
    const int nameField = dws.fieldIndex("name01");
    // The name is cut to the field's real length; 25 serves only if the table has no such field.
    const size_t width = nameField >= 0 ? dws.fields()[size_t(nameField)].length : 25;
    dws.replace("emp01", pay.get("emp01"));
    dws.replace("name01", data::Value::text(payrollName(pay, width)));
    dws.replace("ss01", pay.get("ss01"));
    auto zero = [&dws](const char* f) { return dws.get(f).asDouble() == 0; };
    if (blank(dws.get("class01"))) dws.replace("class01", pay.get("class01"));
    if (zero("rate01")) dws.replace("rate01", pay.get("rate01"));
    if (zero("otrate")) dws.replace("otrate", pay.get("otrate"));
    if (blank(dws.get("paytype"))) dws.replace("paytype", pay.get("paytyp"));
    // The payroll rates feed two pairs of fields, `rate01` and `otrate` for costing and `payreg`
    // and `payot` for payroll; each of the four is tested on its own.
    if (zero("payreg")) dws.replace("payreg", pay.get("rate01"));
    if (zero("payot")) dws.replace("payot", pay.get("otrate"));
    // The pay type table is opened only if an account is missing. The look-up uses the payroll
    // record's code, and an account already present is kept even when the other one is filled.
    const bool needReg = blank(dws.get("regact")), needOt = blank(dws.get("otact"));
    if (needReg || needOt) {
        auto [reg, ot] = payAccounts(pay.get("paytyp"), ctx);
        if (needReg) dws.replace("regact", reg);
        if (needOt) dws.replace("otact", ot);
    }
}

ui::PickerDescriptor getemppmDescriptor(const ui::DataContext& ctx) {
    ui::PickerDescriptor d = payrollList(
        "Select Employee", "emp01",
        {col("emp01", 6, "Emp #"), col("fname01", 15, "Name"), col("name01", 20, "Name"),
         col("middle01", 12, "Name"), col("ss01", 11, "SS #"), col("paytyp", 10, "Pay Type")});
    d.keyField = QStringLiteral("emp01");
    d.stems = {{1, QStringLiteral("dflt")}, {2, QStringLiteral("emp")}};
    d.afterPick = [ctx](data::Cursor& pick, const QString& popfield) {
        // The fill applies to the employee form's number field alone; other targets get just the
        // key.
        if (trimRight(popfield) != u"dwsfmast.emp01") return;
        if (data::Cursor* dws = callerRecord(popfield, ctx)) fillFromPayroll(*dws, pick, ctx);
    };
    return d;
}

ui::PickerDescriptor getempnmDescriptor(const ui::DataContext& ctx) {
    ui::PickerDescriptor d = payrollList(
        "Select Employee by Last Name", "paymast2",
        {col("name01", 20, "Name"), col("fname01", 15, "Name"), col("middle01", 12, "Name"),
         col("emp01", 6, "Emp #"), col("ss01", 11, "SS #"), col("paytyp", 10, "Pay Type")});
    d.keyField = QStringLiteral("name01");
    d.stems = {{2, QStringLiteral("name")}};
    d.copies = {{QStringLiteral("fmleave9.name03"),
                 {to("fname03", "fname01"), to("emp03", "emp01"), to("middle03", "middle01")}}};
    // The key is the last name alone; for the employee form `fillFromPayroll` then sets `name01`
    // to the composed full name, along with the number and the missing values.
    d.afterPick = [ctx](data::Cursor& pick, const QString& popfield) {
        if (trimRight(popfield) != u"dwsfmast.name01") return;
        if (data::Cursor* dws = callerRecord(popfield, ctx)) fillFromPayroll(*dws, pick, ctx);
    };
    return d;
}

// `emp01` has to stay the first column here, because `rangeList` returns that one; the two lists
// below depend on their first column in the same way.
ui::PickerDescriptor getempnoDescriptor() {
    return rangeList("emp01", {col("emp01", 6, "Emp #"), col("name01", 25, "Name"),
                               col("rate01", 9, "Rate"), col("otrate", 9, "O.T. Rate"),
                               col("paytype", 10, "Pay Type"), col("initial01", 6, "Emp ID")});
}

ui::PickerDescriptor getempidDescriptor() {
    return rangeList("initial", {col("initial01", 6, "Emp ID"), col("name01", 25, "Name"),
                                 col("rate01", 9, "Rate"), col("otrate", 9, "O.T. Rate"),
                                 col("paytype", 10, "Pay Type"), col("emp01", 6, "Emp #")});
}

ui::PickerDescriptor getempn2Descriptor() {
    return rangeList("name", {col("name01", 25, "Name"), col("initial01", 6, "Emp ID"),
                              col("rate01", 9, "Rate"), col("otrate", 9, "O.T. Rate"),
                              col("paytype", 10, "Pay Type"), col("emp01", 6, "Emp #")});
}

// The names are those the dispatchers refer to, so renaming one here means changing it there too.
void addEmployeePickers(ui::PickerRegistry& registry) {
    const std::pair<const char*, EmpOrder> lists[] = {
        {"getemp", EmpOrder::Id}, {"getemp2o", EmpOrder::Number}, {"getemp2n", EmpOrder::Name}};
    // `order` is copied into the factory because `lists` is gone by the time a picker opens.
    for (const auto& [name, order] : lists)
        registry.add(QString::fromLatin1(name),
                     [o = order](const ui::DataContext& ctx) { return getempDescriptor(o, ctx); });
    registry.add(QStringLiteral("getcrew"),
                 [](const ui::DataContext&) { return getcrewDescriptor(); });
    // These three factories already take the context and are registered directly; the ones without
    // a parameter need a wrapper that ignores it.
    registry.add(QStringLiteral("getpaytp"), &getpaytpDescriptor);
    registry.add(QStringLiteral("getemppm"), &getemppmDescriptor);
    registry.add(QStringLiteral("getempnm"), &getempnmDescriptor);
    registry.add(QStringLiteral("getempno"),
                 [](const ui::DataContext&) { return getempnoDescriptor(); });
    registry.add(QStringLiteral("getempid"),
                 [](const ui::DataContext&) { return getempidDescriptor(); });
    registry.add(QStringLiteral("getempn2"),
                 [](const ui::DataContext&) { return getempn2Descriptor(); });
}

}  // namespace tb::employees

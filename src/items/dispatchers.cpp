/*
 * Builds the lookup tables that tie a form's field, named as alias.field, to the picker opened for
 * it. Each function hands out one dispatcher, made on its first call and shared by reference
 * afterwards. The two edit-form dispatchers come from the same list and differ just in the alias
 * put before the field names.
 */
#include "items/dispatchers.h"

namespace tb::items {

namespace {

constexpr auto Name = ui::PopupCase::Match::Name;

// The eight cases of an edit form's view, each with the table it needs.
ui::Dispatcher editFormCases(const QString& alias) {
    struct Row {
        const char* field;
        const char* picker;
        const char* table;
        const char* group;
    };
    // Field names stand here without an alias; with alias "raw2" the first row becomes the case
    // "raw2.supnum" with picker getvend.
    static const Row rows[] = {
        {"supnum", "getvend", nullptr, nullptr},
        {"supname", "getname", nullptr, nullptr},
        {"loc", "getinvl", nullptr, nullptr},
        {"code", "getbuexp", "buexp", "Expenditure Master"},
        {"altsup", "getvend", nullptr, nullptr},
        {"catagory", "getrawc", "rawcat", "Inventory Category"},
        {"type", "getrawt", "rawtype", "Inventory Type"},
        {"invsrce", "getraws", "rawsrce", "Inventory Source"},
    };
    std::vector<ui::PopupCase> cases;
    for (const Row& r : rows) {
        ui::PopupCase c = ui::PopupCase::name(alias + u'.' + QLatin1String(r.field),
                                              QLatin1String(r.picker));
        // Rows with a null table get no table requirement; QLatin1String is built from table and
        // group only when both are set.
        if (r.table) c.needs(QLatin1String(r.table), QLatin1String(r.group));
        cases.push_back(std::move(c));
    }
    return ui::Dispatcher(std::move(cases));
}

}  // namespace

const ui::Dispatcher& rawpop() {
    // These names are fixed to the alias raw. Unlike the edit forms' cases, category, type and
    // source name no table here; only raw.code does.
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {Name, 1, "raw.supnum", "getvend"},
        {Name, 1, "raw.supname", "getname"},
        {Name, 1, "raw.loc", "getinvl"},
        {Name, 1, "raw.code", "getbuexp", "buexp", "Expenditure Master"},
        {Name, 1, "raw.altsup", "getvend"},
        {Name, 1, "raw.catagory", "getrawc"},
        {Name, 1, "raw.type", "getrawt"},
        {Name, 1, "raw.invsrce", "getraws"},
        {Name, 1, "raw.vcode", "getvcode"},
        {Name, 1, "raw.mattype", "getsmatt"},
        {Name, 1, "raw.back_color", "getcolor"},
        {Name, 1, "raw.leg_color", "getcolor"},
        {Name, 1, "raw.manuf", "getmanuf"},
        {Name, 1, "raw.legend", "getsleg"},
        {Name, 1, "raw.size", "getsize"},
        {Name, 1, "raw.signtype", "getstype"},
    });
    return d;
}

const ui::Dispatcher& raw3pop() {
    static const ui::Dispatcher d = editFormCases(QStringLiteral("rawpop"));
    return d;
}

const ui::Dispatcher& raw2pop() {
    static const ui::Dispatcher d = editFormCases(QStringLiteral("raw2"));
    return d;
}

}  // namespace tb::items

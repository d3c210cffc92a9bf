/*
 * Maps the name of a field or variable to the picker that opens for it. `needs` and `either` build
 * cases whose table or configuration test runs on each use, so a table that appears later is
 * noticed without rebuilding the dispatcher. The remaining cases pair a name with a fixed picker.
 * Picker names used here have to match the registered ones; `addEmployeePickers` supplies those
 * for employees, crews and pay types.
 */
#include "employees/dispatchers.h"

#include "ui/picker.h"
#include "ui/prompter.h"

namespace tb::employees {

namespace {

constexpr auto Chars = ui::PopupCase::Match::Chars;
constexpr auto Name = ui::PopupCase::Match::Name;

const QString kCostTable = QStringLiteral("Cost Table File");

// False when there are no variables or this one is missing. Trailing blanks are trimmed from the
// stored text only, so `value` has to come without them: a stored "Cost Table File   " equals
// `kCostTable`.
bool setTo(const ui::DataContext& ctx, const char* var, const QString& value) {
    return ctx.vars && ctx.vars->exists(var) &&
           ui::toQ(data::trimRight(ctx.vars->text(var))) == value;
}

// Opens picker when table is in the data folder, else says message.
ui::PopupCase needs(const char* name, const char* table, const char* picker, const QString& message,
                    const ui::DataContext& ctx) {
    // The case runs long after this call has returned, so it captures copies of the context and
    // the message. `table` and `picker` are copied as bare pointers and therefore have to be
    // string literals or live as long.
    return ui::PopupCase::name(QString::fromLatin1(name), [=](const QString& popfield) {
        if (!ui::tableExists(QString::fromLatin1(table), ctx)) {
            ui::prompter().waitKey(message);
            return;
        }
        ui::openPicker(QString::fromLatin1(picker), popfield, ctx);
    });
}

// Opens yes when test holds, else no.
ui::PopupCase either(const char* name, std::function<bool()> test, const char* yes, const char* no,
                     const ui::DataContext& ctx) {
    return ui::PopupCase::name(QString::fromLatin1(name), [=](const QString& popfield) {
        ui::openPicker(QString::fromLatin1(test() ? yes : no), popfield, ctx);
    });
}

}  // namespace

ui::Dispatcher poppaytp(const ui::DataContext& ctx) {
    auto accounting = [ctx] { return ui::tableExists(QStringLiteral("acctloc"), ctx); };
    auto equipment = [ctx] { return setTo(ctx, "cfeqpp", kCostTable); };
    auto materials = [ctx] { return setTo(ctx, "cfmatp", kCostTable); };
    using ui::PopupCase;
    return ui::Dispatcher({
        PopupCase::name(QStringLiteral("dwsfmast.paytype"), QStringLiteral("getpaytp")),
        either("dwsfmast.regact", accounting, "getbuex2", "getbuexp", ctx),
        either("dwsfmast.otact", accounting, "getbuex2", "getbuexp", ctx),
        needs("dwsfmast.emp01", "paymastv", "getemppm", kNoPayroll, ctx),
        needs("dwsfmast.name01", "paymastv", "getempnm", kNoPayroll, ctx),
        either("dwsfmast.vehicle", equipment, "geteqp", "getveh", ctx),
        either("dwsfmast.spreader", equipment, "geteqp", "getveh", ctx),
        either("dwsfmast.material", materials, "getmat", "getmatgp", ctx),
        needs("dwsfmast.location", "rinvloc", "getinvl", kNoLocations, ctx),
        PopupCase::name(QStringLiteral("dwsfmast.snroute"), QStringLiteral("getsnrte")),
        PopupCase::name(QStringLiteral("dwsfmast.opno"), QStringLiteral("getopno")),
        PopupCase::name(QStringLiteral("dwsfmast.workcode"), QStringLiteral("getopcod")),
        needs("dwsfmast.crew", "rm3crew", "getcrew", kNoCrews, ctx),
        needs("moptab.paytype", "paytab", "getpaytp", kNoPayroll, ctx),
        either("moptab.regact", accounting, "getbuex2", "getbuexp", ctx),
        either("moptab.otact", accounting, "getbuex2", "getbuexp", ctx),
    });
}

const ui::Dispatcher& popempm() {
    // Needs no context, so one instance, built on the first call, serves every caller.
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {Chars, 2, "empno", "getempno"},
        {Chars, 2, "empr", "getempid"},
        {Chars, 2, "name", "getempn2"},
        {Chars, 2, "crew", "getcrew"},
    });
    return d;
}

// For this field `getemp` writes the employee's name, not the identifier, by the `rm3crew.foreman`
// row of `targetRules`.
ui::Dispatcher crewCases() {
    return ui::Dispatcher::rows({{Name, 1, "rm3crew.foreman", "getemp"}});
}

}  // namespace tb::employees

/*
 * Describes the code browse once and uses that description both on screen and off.
 * `brsslegSelection` ties each range's two variable names to a field and adds the orders, base
 * condition and columns; the form is constructed from it, and `slegFilter` feeds the same
 * description with bounds passed as values. The form shows its result through the replaceable
 * `openGrid`, which by default leads to `slegGrid`.
 */
#include "codes/brssleg.h"

#include "codes/dispatchers.h"
#include "ui/flform.h"

namespace tb::codes {

namespace {

constexpr int kCodeWidth = 12;
constexpr int kDescWidth = 60;

// Static because `brsslegSelection` hands out its address in a selection that outlives the call.
const ui::Dispatcher& brsPopup() {
    // The code ranges reach the code-order MUTCD picker; the descriptions reach nothing.
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {ui::PopupCase::Match::Name, 1, "legendb4", "getsleg"},
        {ui::PopupCase::Match::Name, 1, "legende4", "getsleg"},
    });
    return d;
}

std::vector<ui::GridColumn> slegColumns(const data::Cursor&) {
    auto col = [](const char* f, const char* head, int width) {
        return ui::GridColumn{.controlSource = QString::fromLatin1(f),
                              .header = QString::fromLatin1(head),
                              .width = width};
    };
    return {col("legend", "MUTCD Code", 100),
            col("ldesc", "Description", 260),
            col("back_color", "back_color", 100),
            col("leg_color", "leg_color", 100),
            col("mattype", "Blank Material", 140),
            col("type", "type", 120),
            col("size", "size", 100),
            col("lprice", "Cost", 80)};
}

// The view only points at the cursor, which must stay open as long as the window shows it.
ui::BrowseView slegView(data::Cursor& sleg) {
    ui::BrowseView v;
    v.rows = &sleg;
    v.columns = slegColumns(sleg);
    v.editable = true;
    v.append = true;
    v.layout = QStringLiteral("sleg");
    v.title = QStringLiteral("Sleg");
    return v;
}

}  // namespace

// Built anew on each call, so a pop-up dispatcher registered since the last call is picked up.
ui::BrowseSelection brsslegSelection() {
    ui::BrowseSelection s;
    s.formName = QStringLiteral("brssleg");
    s.caption = QStringLiteral("MUTCD Code File Browse");
    s.alias = QStringLiteral("sleg");
    s.table1 = "Sleg";
    s.ranges = {
        {QStringLiteral("MUTCD Code"), "legend", QStringLiteral("legendb4"),
         QStringLiteral("legende4"), kCodeWidth,
         QStringLiteral("Press F10 for a popup of valid Mutcd Codes")},
        {QStringLiteral("Description"), "ldesc", QStringLiteral("ldescb4"),
         QStringLiteral("ldesce4"), kDescWidth},
    };
    s.ranges[0].toStatus = QStringLiteral("Press F10 for a popup of valid MUTCD Codes");
    s.orderVar = QStringLiteral("rpt_srt4");
    s.orders = {{QStringLiteral("MUTCD Code"), "slgnd", "legend"},
                {QStringLiteral("Description"), "ldesc", "ldesc"}};
    s.orderDefault = QStringLiteral("MUTCD Code");
    // The last entry, so Description order; reordering the list changes the fallback, and also the
    // first entry that `slegFilter` uses.
    s.fallback = s.orders.back();
    // Applies whatever the ranges say: a cost of 0 stays in, a cost of -1 is left out.
    s.base = ui::BrowseCondition{"lprice", ui::BrowseCondition::Op::AtLeast,
                                 data::Value::number(data::Decimal{0, 0})};
    s.editable = true;
    s.append = true;
    s.layout = QStringLiteral("sleg");
    s.windowTitle = QStringLiteral("Sleg");
    s.columns = slegColumns;
    s.popup = &namedOr("popsignr", brsPopup());
    s.popup11 = &namedOr("nqxbpop2", noPopup());
    return s;
}

// The four names must match those in the ranges of `brsslegSelection`, because that is how the
// bounds are tied to their fields.
data::Filter slegFilter(const SlegBounds& b) {
    data::Variables v;
    v.setText("legendb4", b.lowCode);
    v.setText("legende4", b.highCode);
    v.setText("ldescb4", b.lowDesc);
    v.setText("ldesce4", b.highDesc);
    const ui::BrowseSelection s = brsslegSelection();
    return ui::selectionFilter(s, v, s.orders.front());
}

void recordSlegFilter(const data::Cursor& sleg, const data::Paths& paths) {
    ui::recordBrowseFilter(sleg, "Sleg", paths);
}

Brssleg::Brssleg(const ui::DataContext& ctx, QWidget* parent)
    : BrowseSelectionForm(brsslegSelection(), ctx, parent) {
    // The context is captured by value, so the callback does not depend on the caller's object
    // staying alive.
    openGrid = [ctx](data::Cursor& sleg) { slegGrid(sleg, ctx); };
    // `openGrid` is read when the window opens, so a replacement set after construction takes
    // effect and an empty one shows nothing. Only the rows are passed on; `slegGrid` builds its
    // own view around them.
    openWindow = [this](const ui::BrowseView& v) {
        if (openGrid) openGrid(*v.rows);
    };
}

void brssleg(ui::FlForm& form) {
    Brssleg screen(form.context(), &form);
    screen.exec();
}

void slegGrid(data::Cursor& sleg, const ui::DataContext& ctx) {
    ui::showBrowseWindow(slegView(sleg), ctx);
}

}  // namespace tb::codes

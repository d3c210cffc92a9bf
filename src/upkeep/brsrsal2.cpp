/*
 * Describes the replacements browse as data, then adds the behaviour the general screen lacks. The
 * entry function builds the screen from that description, stops if it did not come up, has the
 * bounds and the Clear Filter button rewired on the finished widgets, runs the caller's hook and
 * only then shows the window. The hook therefore meets the handlers already in place and can still
 * replace them. Range bounds live in context variables, which the handlers read and write by name.
 */
#include "upkeep/brsrsal2.h"

#include <QPushButton>

#include "data/paths.h"
#include "data/session.h"
#include "frame/helpers.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/field_controller.h"

namespace tb::upkeep {

namespace {

using ui::SelectionRange;
using Op = ui::BrowseCondition::Op;

using ui::textRange;

// field is the bare column name and gets the alias in front, so "loc" binds to rsal.loc. The flag
// says editable but is stored the other way round, as readOnly.
ui::GridColumn col(const char* field, const char* header, bool editable, int width = 90) {
    return ui::GridColumn{.controlSource = QStringLiteral("rsal.") + QString::fromLatin1(field),
                          .header = QString::fromLatin1(header),
                          .width = width,
                          .readOnly = !editable};
}

// One definition for both the selection's base and the Clear Filter handler, so the rows shown at
// the start and after clearing cannot drift apart.
ui::BrowseCondition replacements() {
    return ui::BrowseCondition{"newsign", Op::Equal, data::Value::text("Y")};
}

}  // namespace

ui::BrowseSelection brsrsal2Selection() {
    ui::BrowseSelection s;
    s.formName = QStringLiteral("brsrsal2");
    s.caption = QStringLiteral("Sign Replacements Browse");
    s.alias = QStringLiteral("rsal");
    s.table1 = "Rsal";
    const SelectionRange date = ui::browseRange("Date", "rcvdate", "bdate2", "edate2", 0);
    s.ranges = {
        textRange("Inv. Item", "tagnum", "btagnum2", "etagnum2", 18,
                  "Press F10 for Popup of Inventory Items"),
        textRange("Location", "loc", "begloc2a", "endloc2a", 10),
        textRange("Item Desc.", "desc", "bdesc2", "edesc2", 30),
        date,
        textRange("Route", "route_no", "broute2", "eroute2", 7),
        textRange(
            "Project/W.O.", "project", "bproject2", "eproject2", 20,
            "Press F10 for Popup of Work Orders, Press F11 for popup of Response Log entries"),
        textRange("Sign ID", "signnum", "bsignnum2", "esignnum2", 20),
        textRange("Budget Account", "code", "bacct2", "eacct2", 18),
    };
    s.orderVar = QStringLiteral("rsalsrt2");
    // The second and third names of an order can differ: Inventory Item pairs rmnum4 with tagnum,
    // and Date pairs saldat with rcvdate. orderDefault below repeats the first label, so a renamed
    // label has to be changed there too.
    s.orders = {
        {QStringLiteral("Inventory Item"), "rmnum4", "tagnum"},
        {QStringLiteral("Date"), "saldat", "rcvdate"},
        {QStringLiteral("Project"), "project", "project"},
        {QStringLiteral("Bridge/Structure"), "bridge", "bridge"},
        {QStringLiteral("Vehicle/Equipment"), "vnum", "vnum"},
        {QStringLiteral("Budget Account"), "code", "code"},
        {QStringLiteral("Sign ID"), "signnum", "signnum"},
    };
    s.orderDefault = QStringLiteral("Inventory Item");
    s.base = replacements();
    s.always = false;
    s.editChoice = QStringLiteral("rsaledit2");
    s.layout = QStringLiteral("rsal2");
    s.readOnlyLayout = QStringLiteral("rsal2NE");
    s.windowTitle = QStringLiteral("Rsal");
    // The cursor is not consulted, so the columns are the same whatever it holds. Item, location
    // and quantity used are marked read-only here; the other columns are marked editable.
    s.columns = [](const data::Cursor&) {
        return std::vector<ui::GridColumn>{
            col("tagnum", "Inv. Item", false, 120),
            col("loc", "Location", false),
            col("rcvdate", "Date Used", true),
            col("comments", "Comments", true, 200),
            col("desc1", "Desc 1", true, 200),
            col("desc2", "Desc 2", true, 200),
            col("cost", "Cost", true),
            col("project", "Project", true, 140),
            col("code", "Acct Code", true, 140),
            col("roadname", "Road Name", true, 200),
            col("route_no", "Route", true),
            col("rcvqty", "Qty. Used", false),
            col("signnum", "Sign ID", true, 150),
            col("empid", "Employee ID", true),
            col("hours1", "Hours-1", true),
            col("empid2", "Employee ID", true),
            col("hours2", "Hours-2", true),
            col("rep_cause1", "Replacement Cause", true, 200),
        };
    };
    s.popup = ui::dispatchers().find(QStringLiteral("popkvtr"));
    s.popup11 = ui::dispatchers().find(QStringLiteral("popkvtr2"));
    s.textBoxCheck = true;
    return s;
}

// Looks the widgets up by object name, so it must run after the form has built them; a name that
// is not found is skipped.
void arrangeBrsrsal2(ui::BrowseSelectionForm& screen) {
    const ui::DataContext& ctx = screen.context();
    // Sign IDs are right-aligned digits; item numbers only where the marker says so.
    const std::pair<const char*, bool> justified[] = {
        {"btagnum2", false}, {"etagnum2", false}, {"bsignnum2", true}, {"esignnum2", true}};
    for (auto [name, always] : justified) {
        auto* box = screen.findChild<ui::TextBox*>(QString::fromLatin1(name));
        if (!box) continue;
        // The same widths the item and sign ID ranges are given in brsrsal2Selection; a change
        // there has to be made here too.
        const size_t width = always ? 20 : 18;
        // The handler runs long after this function has returned, so the context and the name are
        // copied into it instead of being held by reference.
        box->ctl->lostFocus = [box, ctx = ctx, n = std::string(name), always, width] {
            if (!ctx.vars) return;
            if (!always && !(ctx.paths && ctx.paths->hasMarker(data::Marker::rightj))) return;
            const std::string v = ctx.vars->text(n);
            // A blank bound stays as it is and is not rewritten as a padded value.
            if (data::trimRight(v).empty()) return;
            ctx.vars->setText(n, frame::rightJustified(v, width));
            // The variable was changed behind the box, so the box has to read it again.
            box->ctl->refresh();
        };
    }
    // Clearing the filter goes back to the replacement lines, in the order last set.
    if (auto* clear = screen.findChild<QPushButton*>(QStringLiteral("Command2"))) {
        // Drops every slot on the button's click, the form's own included; otherwise one click
        // would run the old handler as well as the new one.
        QObject::disconnect(clear, &QPushButton::clicked, nullptr, nullptr);
        QObject::connect(clear, &QPushButton::clicked, &screen, ui::guard(clear, [&screen] {
                             data::Cursor* c = screen.table();
                             if (!c) return;
                             // Only the filter is replaced and the order is left alone. goTop
                             // comes after the new filter, so the cursor lands on a row that the
                             // filter lets through.
                             c->clearFilter();
                             c->setFilter(ui::browseFilter({replacements()}));
                             c->goTop();
                             screen.previousFilter();
                         }));
    }
}

void brsrsal2(const ui::DataContext& ctx, QWidget* parent,
              const std::function<void(ui::BrowseSelectionForm&)>& configure) {
    ui::BrowseSelectionForm screen(brsrsal2Selection(), ctx, parent);
    if (!screen.ok()) return;
    arrangeBrsrsal2(screen);
    if (configure) configure(screen);
    screen.exec();
}

}  // namespace tb::upkeep

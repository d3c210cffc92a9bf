#include "items/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "items/brsraw.h"
#include "items/item_edit.h"
#include "items/nextinv.h"
#include "items/pickers.h"
#include "items/raw_form.h"
#include "items/tables.h"
#include "ui/browse_selection.h"
#include "ui/dispatcher.h"
#include "ui/picker.h"

namespace tb::items {

namespace {

void browseItems(frame::AppContext& app, bool road) {
    const ui::DataContext ctx = frame::callerContext(app);
    ui::withTablesOpen(
        {{QStringLiteral("raw"), QStringLiteral("raw.dbf"), {}, data::Buffering::None}}, ctx,
        [&] { brsraw(ctx, &app.window, road); });
}

}  // namespace

void registerSubsystem() {
    ui::addBrowseScreens({{"brsraw", [] { return brsrawSelection(false); }},
                          {"brsrawrd", [] { return brsrawSelection(true); }}});
    frame::addTables(itemTableDefs());
    addItemPickers(ui::pickers());
    frame::addMenuTargets({
        {"rawroad",
         [](frame::AppContext& app) { openRaw(true, frame::callerContext(app)); },
         {frame::formBar(frame::MenuHolder::Inventory, 10,
                         "Inventory Master File-Road Inventory Only")}},
        {"raw",
         [](frame::AppContext& app) { openRaw(false, frame::callerContext(app)); },
         {frame::formBar(frame::MenuHolder::Inventory, 20, "Inventory Master File Form")}},
        // The item forms' browses, over the caller's open `raw` (run otherwise, over one
        // of their own).
        {"brsraw", [](frame::AppContext& app) { browseItems(app, false); }},
        {"brsrawrd", [](frame::AppContext& app) { browseItems(app, true); }},
        // The linked edit of the receipt, usage and replacement forms, over their raw: its
        // result is in keepedit.
        {"rawa",
         [](frame::AppContext& app) {
             ItemEdit form(EditForm::Rawa, frame::callerContext(app), &app.window,
                           ui::dispatchers().find(QStringLiteral("nqxjpop")));
             form.exec();
         }},
    });
    // The next invoice number into the field or variable the dispatchers name.
    ui::pickers().addProgram(
        QStringLiteral("invnoass"), [](const QString& popfield, const ui::DataContext& ctx) {
            return ctx.session && ctx.vars && ctx.paths &&
                   invnoass(*ctx.session, *ctx.vars, *ctx.paths, ui::fromQ(popfield)).has_value();
        });
}

}  // namespace tb::items

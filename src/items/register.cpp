#include "items/register.h"

#include "frame/table_registry.h"
#include "items/nextinv.h"
#include "items/tables.h"
#include "ui/picker.h"

namespace tb::items {

void registerSubsystem() {
    frame::addTables(itemTableDefs());
    // The next invoice number into the field or variable the dispatchers name.
    ui::pickers().addProgram(
        QStringLiteral("invnoass"), [](const QString& popfield, const ui::DataContext& ctx) {
            return ctx.session && ctx.vars && ctx.paths &&
                   invnoass(*ctx.session, *ctx.vars, *ctx.paths, ui::fromQ(popfield)).has_value();
        });
}

}  // namespace tb::items

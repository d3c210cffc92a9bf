#include "pictures/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "pictures/batch.h"
#include "pictures/brssignp.h"
#include "pictures/map_views.h"
#include "pictures/photo_import.h"
#include "pictures/selspic.h"
#include "pictures/signpic.h"
#include "pictures/signpic_form.h"
#include "ui/browse_selection.h"
#include "ui/data_context.h"

namespace tb::pictures {

void registerSubsystem() {
    using frame::AppContext;
    frame::addTables(pictureTableDefs());
    frame::addMenuTargets({
        {"getpics", [](AppContext& app) { frame::runModeless<ImportForm>(app, signImport()); }},
        {"getpicse", [](AppContext& app) { frame::runModeless<ImportForm>(app, pictureImport()); }},
        {"getsadd", [](AppContext& app) { frame::runModeless<BatchForm>(app, signBatch()); }},
        {"getspadd", [](AppContext& app) { frame::runModeless<BatchForm>(app, pictureBatch()); }},
        {"signpic", [](AppContext& app) { openSignpicForm(&app, frame::callerContext(app)); }},
        // Both "Sign Picture File Listing" bars.
        {"selspic", &frame::selection<&selspicScreen>},
        {"delsignp", [](AppContext& app) { delsignp(app.paths); }},
        // The map window's programs, on the caller's records.
        {"viewmaps", [](AppContext& app) { viewmaps(frame::callerContext(app)); }},
        {"viewmap2", [](AppContext& app) { viewmap2(frame::callerContext(app)); }},
        {"viewpics", [](AppContext& app) { viewpics(frame::callerContext(app)); }},
        {"viewgoo2", [](AppContext& app) { viewgoo2(frame::callerContext(app)); }},
    });
    // The matching form's Browse (runNamed): over the form's open `signpic`; run otherwise,
    // over a `signpic` of its own.
    frame::addMenuTargets({{"brssignp", [](AppContext& app) {
                                const ui::DataContext ctx = frame::callerContext(app);
                                ui::withTablesOpen(
                                    {{QStringLiteral("signpic"), QStringLiteral("signpic.dbf"),
                                      QStringLiteral("gps1"), data::Buffering::None}},
                                    ctx, [&] { brssignp(ctx, &app.window); });
                            }}});
}

}  // namespace tb::pictures

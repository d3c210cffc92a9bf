/*
 * Hooks the picture screens and programs into the frame at one call. The picture browse goes to
 * the browse screens, the picture table to the table registry, and the program names to functions
 * that are run with the application context. One form class serves two programs where only the
 * kind differs: ImportForm and BatchForm are each opened with either the sign kind or the picture
 * kind.
 */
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
#include "ui/report_screens.h"

namespace tb::pictures {

void registerSubsystem() {
    ui::addBrowseScreens({{"brssignp", brssignpSelection}});
    using frame::AppContext;
    using frame::formBar;
    using frame::programBar;
    using H = frame::MenuHolder;
    frame::addTables(pictureTableDefs());
    // An entry without a bar gets no menu place here and is reached by its name alone, as
    // SignpicForm::displayMap does with "viewpics". Renaming an entry therefore breaks such
    // callers without any compile error.
    frame::addMenuTargets({
        {"getpics",
         [](AppContext& app) { frame::runModeless<ImportForm>(app, signImport()); },
         {formBar(H::Maintenance, 100, "Create Records in Sign Master File from Pictures")}},
        {"getsadd",
         [](AppContext& app) { frame::runModeless<BatchForm>(app, signBatch()); },
         {formBar(H::Maintenance, 110, "Reverse GEO-CODE Sign Records")}},
        {"getpicse",
         [](AppContext& app) { frame::runModeless<ImportForm>(app, pictureImport()); },
         {formBar(H::Pictures, 10, "Create Picture Records for New Pictures")}},
        {"signpic",
         [](AppContext& app) { openSignpicForm(&app, frame::callerContext(app)); },
         {formBar(H::Pictures, 20, "Match picture records with Sign Master File Records")}},
        {"getspadd",
         [](AppContext& app) { frame::runModeless<BatchForm>(app, pictureBatch()); },
         {formBar(H::Pictures, 30, "Reverse GEO-CODE Picture Records")}},
        {"delsignp",
         [](AppContext& app) { delsignp(app.paths); },
         {programBar(H::Pictures, 50, "Delete Picture Records")}},
        // The map window's programs, on the caller's records.
        {"viewmaps", [](AppContext& app) { viewmaps(frame::callerContext(app)); }},
        {"viewmap2",
         [](AppContext& app) { viewmap2(frame::callerContext(app)); },
         {programBar(H::Reports, 160, "Display Signs on Google Maps")}},
        {"viewpics", [](AppContext& app) { viewpics(frame::callerContext(app)); }},
        {"viewgoo2", [](AppContext& app) { viewgoo2(frame::callerContext(app)); }},
    });
    // The one listing screen is given two bars, so it opens from both the Pictures and the Reports
    // menu.
    frame::addReportTargets({{"selspic",
                              &selspicScreen,
                              {programBar(H::Pictures, 40, "Sign Picture File Listing"),
                               programBar(H::Reports, 170, "Sign Picture File Listing")}}});
    // The matching form's Browse (runNamed): over the form's open `signpic`; run otherwise,
    // over a `signpic` of its own.
    frame::addMenuTargets({{"brssignp", [](AppContext& app) {
                                const ui::DataContext ctx = frame::callerContext(app);
                                // The table is asked for in `gps1` order and without buffering.
                                // The inner function holds ctx by reference, so it has to run
                                // before this target returns.
                                ui::withTablesOpen(
                                    {{QStringLiteral("signpic"), QStringLiteral("signpic.dbf"),
                                      QStringLiteral("gps1"), data::Buffering::None}},
                                    ctx, [&] { brssignp(ctx, &app.window); });
                            }}});
}

}  // namespace tb::pictures

#include "pictures/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "pictures/map_views.h"
#include "pictures/signpic.h"
#include "ui/data_context.h"

namespace tb::pictures {

void registerSubsystem() {
    frame::addTables(pictureTableDefs());
    frame::addMenuTargets({{"delsignp", [](frame::AppContext&) {
                                if (const ui::DataContext ctx = ui::programContext(); ctx.paths)
                                    delsignp(*ctx.paths);
                            }},
                           {"viewmaps", [](frame::AppContext& app) { viewmaps(frame::callerContext(app)); }},
                           {"viewmap2", [](frame::AppContext& app) { viewmap2(frame::callerContext(app)); }},
                           {"viewpics", [](frame::AppContext& app) { viewpics(frame::callerContext(app)); }},
                           {"viewgoo2", [](frame::AppContext& app) { viewgoo2(frame::callerContext(app)); }}});
}

}  // namespace tb::pictures

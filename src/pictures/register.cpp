#include "pictures/register.h"

#include "frame/menu_targets.h"
#include "frame/table_registry.h"
#include "pictures/signpic.h"
#include "ui/data_context.h"

namespace tb::pictures {

void registerSubsystem() {
    frame::addTables(pictureTableDefs());
    frame::addMenuTargets({{"delsignp", [](frame::AppContext&) {
                                if (const ui::DataContext ctx = ui::programContext(); ctx.paths)
                                    delsignp(*ctx.paths);
                            }}});
}

}  // namespace tb::pictures

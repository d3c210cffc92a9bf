#include "upkeep/register.h"

#include "data/session.h"
#include "frame/menu_targets.h"
#include "frame/nqxbidx.h"
#include "frame/table_registry.h"
#include "ui/browse_selection.h"
#include "upkeep/adsmnt2.h"
#include "upkeep/brsjobs.h"
#include "upkeep/brsrsal2.h"
#include "upkeep/driveby.h"
#include "upkeep/editors.h"
#include "upkeep/insp_form.h"
#include "upkeep/maint_form.h"
#include "upkeep/pickers.h"
#include "upkeep/replace_pickers.h"
#include "upkeep/signrsal.h"
#include "upkeep/tables.h"
#include "upkeep/updrsal.h"

namespace tb::upkeep {

namespace {

// The job table and `sign` as the job forms keep them: signs by ID, only those with one.
void overJobTables(frame::AppContext& app, const char* job,
                   void (*screen)(const ui::DataContext&, QWidget*,
                                  const std::function<void(ui::BrowseSelectionForm&)>&)) {
    const ui::DataContext ctx = frame::callerContext(app);
    const bool hadSign = ctx.session && ctx.session->find("sign");
    ui::withTablesOpen(
        {{QString::fromLatin1(job), QString::fromLatin1(job) + ".dbf", QStringLiteral("sign_id"),
          data::Buffering::Table},
         {QStringLiteral("sign"), QStringLiteral("sign.dbf"), QStringLiteral("sign_id"),
          data::Buffering::Table}},
        ctx, [&] {
            if (!hadSign)
                if (data::Cursor* sign = ctx.session->find("sign"))
                    sign->setFilter({[](const data::Cursor& c) {
                                         return !data::trim(c.text("sign_id")).empty();
                                     },
                                     "!EMPTY(SIGN_ID)"});
            screen(ctx, &app.window, {});
        });
}

}  // namespace

void registerSubsystem() {
    ui::addBrowseScreens({{"brsmaint", brsmaintSelection},
                          {"brsinsp", brsinspSelection},
                          {"brsrsal2", brsrsal2Selection}});
    frame::addTables(upkeepTableDefs());
    addUpkeepPickers(ui::pickers());
    addReplacementPopups(ui::pickers(), ui::dispatchers());
    using frame::formBar;
    using H = frame::MenuHolder;
    frame::addMenuTargets(
        {{"signrsal",
          [](frame::AppContext& app) { openSignRsal(frame::callerContext(app), &app); },
          {formBar(H::DataEntry, 30, "Sign Replacement Form")}}});
    // The linked edit forms of the sign form's grids; their result is left in keepedit.
    frame::addMenuTargets(
        {{"insp2a", [](frame::AppContext& app) { insp2a(frame::callerContext(app)); }},
         {"maint2a", [](frame::AppContext& app) { maint2a(frame::callerContext(app)); }}});
    frame::addMenuTargets({
        {"maint2",
         [](frame::AppContext& app) { openMaintForm(&app, frame::callerContext(app)); },
         {formBar(H::DataEntry, 20, "Sign Maintenance File Form")}},
        // Reached by name only: the road-maintenance code line's job and its form.
        {"adsmnt2", [](frame::AppContext& app) { adsmnt2(frame::callerContext(app)); }},
        {"maint3a",
         [](frame::AppContext& app) {
             Maint3a form(frame::callerContext(app));
             form.refreshForm();
             form.exec();
         }},
    });
    // The refresh of the usage rows runs after the code tables of the index run.
    frame::addIndexProgram("updrsal", 340, updrsal);
    // The job forms' Browse by name: over the form's open tables, else over their own.
    frame::addMenuTargets({
        {"brsmaint", [](frame::AppContext& app) { overJobTables(app, "maint2", brsmaint); }},
        {"brsinsp", [](frame::AppContext& app) { overJobTables(app, "insp2", brsinsp); }},
    });
    frame::addMenuTargets({{"insp2",
                            [](frame::AppContext& app) { openInspForm(frame::callerContext(app)); },
                            {formBar(H::DataEntry, 40, "Sign Inspection File Form")}},
                           {"driveby",
                            &frame::modeless<Driveby>,
                            {formBar(H::DataEntry, 50, "Drive By Inspection Form")}}});
}

}  // namespace tb::upkeep

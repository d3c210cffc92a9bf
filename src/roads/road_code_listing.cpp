#include "roads/road_code_listing.h"

#include "data/paths.h"
#include "frame/app_context.h"
#include "report/cursor_source.h"
#include "ui/main_window.h"
#include "ui/prompter.h"

namespace tb::roads {

const RoadListingSpec& selclassSpec() {
    static const RoadListingSpec s{
        QStringLiteral("rdclass"), QStringLiteral("class"), QStringLiteral("WORKCODE"),
        QStringLiteral("Road Class Table File Report Selection"), QStringLiteral("Rdclass")};
    return s;
}

const RoadListingSpec& seltypeSpec() {
    static const RoadListingSpec s{
        QStringLiteral("rdtype"), QStringLiteral("rdtype"), QStringLiteral("SELTYPE"),
        QStringLiteral("Road Surface Type Table File Report Selection"), QStringLiteral("rdtype")};
    return s;
}

RoadCodeListing::RoadCodeListing(const RoadListingSpec& s, const ui::DataContext& ctx,
                                 QWidget* parent)
    : ui::RptForm(ui::DataContext{&session, ctx.vars, ctx.paths}, parent), spec(s) {
    setObjectName(spec.formName);
    setWindowTitle(spec.caption);
    Label1->setText(spec.caption);
    out.ReportFileName = ui::fromQ(spec.layout);
    addReportButtons(spec.formName, true);
    cmdoptsClick = [this] { dispatch(); };
    // No selection fields and no pop-up keys.
    popup1 = popup2 = popup11 = nullptr;
    try {
        std::filesystem::path file = ctx.paths
                                         ? ctx.paths->tablePath(ui::fromQ(spec.table) + ".dbf")
                                         : std::filesystem::path(ui::fromQ(spec.table) + ".dbf");
        data::Cursor& c = session.open(ui::fromQ(spec.table), file);
        c.setOrder(ui::fromQ(spec.tag));
        c.goTop();
        opened = true;
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
}

RoadCodeListing::~RoadCodeListing() { session.closeAll(); }

void RoadCodeListing::dispatch() {
    if (!opened || out.prtwhere == "Exit") return;
    data::Cursor& c = session.cursor(ui::fromQ(spec.table));
    session.select(c.alias());
    c.goTop();
    report::CursorSource source(c);
    output(spec.layout, source, layoutFolder);
}

namespace {
void run(const RoadListingSpec& s, frame::AppContext& app) {
    RoadCodeListing form(s, ui::programContext(), &app.window);
    if (!form.ok()) return;
    form.exec();
}
}  // namespace

void selclass(frame::AppContext& app) { run(selclassSpec(), app); }
void seltype(frame::AppContext& app) { run(seltypeSpec(), app); }

}  // namespace tb::roads

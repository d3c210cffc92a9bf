#include "roads/road_code_listing.h"

#include "data/paths.h"
#include "report/cursor_source.h"
#include "ui/prompter.h"

namespace tb::roads {

const RoadListingDef& selclassSpec() {
    static const RoadListingDef s{
        QStringLiteral("rdclass"), QStringLiteral("class"), QStringLiteral("WORKCODE"),
        QStringLiteral("Road Class Table File Report Selection"), QStringLiteral("Rdclass")};
    return s;
}

const RoadListingDef& seltypeSpec() {
    static const RoadListingDef s{
        QStringLiteral("rdtype"), QStringLiteral("rdtype"), QStringLiteral("SELTYPE"),
        QStringLiteral("Road Surface Type Table File Report Selection"), QStringLiteral("rdtype")};
    return s;
}

RoadCodeListing::RoadCodeListing(const RoadListingDef& s, const ui::DataContext& ctx,
                                 QWidget* parent)
    : ui::RptForm(ui::DataContext{&session, ctx.vars, ctx.paths}, parent), def(s) {
    setObjectName(def.formName);
    setWindowTitle(def.caption);
    Label1->setText(def.caption);
    out.ReportFileName = ui::fromQ(def.layout);
    addReportButtons(def.formName, true);
    cmdoptsClick = [this] { dispatch(); };
    // No selection fields and no pop-up keys.
    popup1 = popup2 = popup11 = nullptr;
    try {
        std::filesystem::path file = ctx.paths
                                         ? ctx.paths->tablePath(ui::fromQ(def.table) + ".dbf")
                                         : std::filesystem::path(ui::fromQ(def.table) + ".dbf");
        data::Cursor& c = session.open(ui::fromQ(def.table), file);
        c.setOrder(ui::fromQ(def.tag));
        c.goTop();
        opened = true;
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
}

RoadCodeListing::~RoadCodeListing() { session.closeAll(); }

void RoadCodeListing::dispatch() {
    if (!opened || out.prtwhere == "Exit") return;
    data::Cursor& c = session.cursor(ui::fromQ(def.table));
    session.select(c.alias());
    c.goTop();
    report::CursorSource source(c);
    output(def.layout, source, layoutFolder);
}

}  // namespace tb::roads

#include "codes/listings.h"

#include <iterator>
#include <system_error>

#include "codes/tables.h"
#include "data/paths.h"
#include "frame/menu_targets.h"
#include "report/cursor_source.h"
#include "ui/prompter.h"

namespace tb::codes {

const std::vector<ListingDef>& codeListings() {
    using G = ListingDef::Global;
    struct Own {
        const char* launcher;
        const char* caption;
        const char* formName;
        G prtwhere;
        bool storedOrder;
    };
    // In the order of the code tables; table, layout and tag come from their definitions.
    static const Own own[] = {
        {"seltabrc", "Repair Reason Table File Report Selection", "SIGNREP", G::Declare, false},
        {"seltabpw", "Post Work Table File Report Selection", "SIGNPOST", G::Declare, false},
        {"seltabsw", "Sign Work Table  File Report Selection", "SIGNWORK", G::Declare, false},
        {"selstype", "Sign Type Table File Report Selection", "SELSTYPE", G::Release, false},
        {"selmattp", "Material Type Table File Report Selection", "SELMATTP", G::None, false},
        {"selcolor", "Color Table File Report Selection", "SELCOLOR", G::None, false},
        {"selsuptp", "Support Type Table File Report Selection", "SIGNREP", G::None, false},
        {"selmanuf", "Sheeting Table File Report Selection", "SELMANUF", G::None, false},
        {"selmntre", "Maintenance Responsibility Table File Report Selection", "SIGNREP", G::None,
         false},
        {"selsclas", "Sign Classification Table File Report Selection", "SIGNREP", G::None, false},
        // The size listing alone keeps the order the sizes were entered in.
        {"selsize", "Size Table File Report Selection", "SIZE", G::None, true},
    };
    static const std::vector<ListingDef> rows = [] {
        std::vector<ListingDef> v;
        const std::vector<CodeTable>& tables = codeTables();
        for (size_t i = 0; i < std::size(own) && i < tables.size(); ++i) {
            const CodeTable& t = tables[i];
            v.push_back({own[i].launcher, t.table, own[i].caption, own[i].formName, t.table,
                         own[i].storedOrder ? std::string() : t.tag, own[i].prtwhere});
        }
        return v;
    }();
    return rows;
}

const ListingDef* findListing(std::string_view launcher) {
    for (const ListingDef& d : codeListings())
        if (d.launcher == launcher) return &d;
    return nullptr;
}

CodeListing::CodeListing(const ListingDef& d, const ui::DataContext& ctx, QWidget* parent)
    : ui::RptForm(ui::DataContext{&session, ctx.vars, ctx.paths}, parent), def(d) {
    const QString form = ui::toQ(def.formName);
    setObjectName(form);
    setWindowTitle(ui::toQ(def.caption));
    out.ReportFileName = def.layout;
    addReportButtons(form, false);
    cmdoptsClick = [this] { dispatch(); };
    popup1 = popup2 = popup11 = nullptr;  // no pop-up keys here
    if (def.prtwhere == ListingDef::Global::Declare && ctx.vars) {
        ctx.vars->declare("prtwhere", data::Value::text("Exit"));
        ctx.vars->setText("prtwhere", "Exit");
    }
    const std::filesystem::path file = ctx.paths ? ctx.paths->tablePath(def.table + ".dbf")
                                                 : std::filesystem::path(def.table + ".dbf");
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        ui::prompter().waitKey(ui::toQ(def.table + " File not found"));
        return;
    }
    try {
        data::Cursor& c = session.open(def.table, file);
        c.setOrder(def.tag);
        c.goTop();
        opened = true;
    } catch (const std::exception& e) {
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
}

CodeListing::~CodeListing() { session.closeAll(); }

void CodeListing::done(int r) {
    if (def.prtwhere != ListingDef::Global::None && context().vars &&
        context().vars->exists("prtwhere"))
        context().vars->release("prtwhere");
    ui::RptForm::done(r);
}

void CodeListing::dispatch() {
    if (!opened || out.prtwhere == "Exit") return;
    data::Cursor& c = session.cursor(def.table);
    session.select(c.alias());
    c.goTop();
    report::CursorSource source(c);
    output(ui::toQ(def.layout), source, layoutFolder);
}

void runListing(const ListingDef& def, frame::AppContext& app) {
    frame::runModal<CodeListing>(app, def);
}

}  // namespace tb::codes

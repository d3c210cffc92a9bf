#include "roads/road_code_form.h"

#include "ui/bound_widgets.h"
#include "ui/form_builder.h"

namespace tb::roads {

const RoadCodeSpec& rdclassSpec() {
    static const RoadCodeSpec s{QStringLiteral("rdclass"),
                                QStringLiteral("RDCLASS"),
                                QStringLiteral("Road Class Table File"),
                                QStringLiteral("class"),
                                QStringLiteral("Class Code:"),
                                20,
                                QStringLiteral("class")};
    return s;
}

const RoadCodeSpec& rdtypeSpec() {
    static const RoadCodeSpec s{QStringLiteral("rdtype"),
                                QStringLiteral("RDTYPE"),
                                QStringLiteral("Road Surface Type Table File"),
                                QStringLiteral("type"),
                                QStringLiteral("Surface Type:"),
                                15,
                                QString()};
    return s;
}

RoadCodeForm::RoadCodeForm(const RoadCodeSpec& s, const ui::DataContext& caller, QWidget* parent)
    : FlForm(caller, parent) {
    const ui::DataContext& ctx = context();
    setObjectName(s.table);
    setWindowTitle(s.caption);
    Label1->setText(s.title);
    tables = {{s.table, s.table + QStringLiteral(".dbf"), s.order}};
    ui::FormBuilder fb(body, ctx);
    code = fb.add({.label = s.label, .source = s.table + u'.' + s.field, .width = s.width});
    desc = fb.add({.label = QStringLiteral("Description:"),
                   .source = s.table + QStringLiteral(".desc"),
                   .width = 60});
    auto* notes = new ui::MemoBox(body);
    notes->ctl->setContext(ctx);
    notes->ctl->setControlSource(s.table + QStringLiteral(".notes"));
    fb.addWidget(QStringLiteral("Notes:"), notes);
    // These forms open no pop-up: no dispatcher for F5 or F6.
    popup1 = popup2 = nullptr;
    positioncursor = [this] { code->setFocus(); };
}

namespace {
RoadCodeForm* open(const RoadCodeSpec& s, const ui::DataContext& ctx) {
    return ui::openEntryForm<RoadCodeForm>(s, ctx);
}
}  // namespace

RoadCodeForm* openRdclass(const ui::DataContext& ctx) { return open(rdclassSpec(), ctx); }
RoadCodeForm* openRdtype(const ui::DataContext& ctx) { return open(rdtypeSpec(), ctx); }

}  // namespace tb::roads

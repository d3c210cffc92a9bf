/*
 * Builds the township form over the town table: a list of bound boxes, a notes box, and the
 * settings the base form works from. The constructor names the table and fills in the handlers,
 * and openFltown creates the form through the common entry-form helper. Focus is placed on the
 * township code through positioncursor.
 */
#include "roads/fltown_form.h"

#include "roads/dispatchers.h"
#include "ui/bound_widgets.h"
#include "ui/form_builder.h"

namespace tb::roads {

FlTown::FlTown(const ui::DataContext& caller, QWidget* parent) : FlForm(caller, parent) {
    // From here on the form's own context is used for binding, not the caller's.
    const ui::DataContext& ctx = context();
    setObjectName(QStringLiteral("fltown"));
    setWindowTitle(QStringLiteral("TOWN"));
    Label1->setText(QStringLiteral("Township Master File"));
    tables = {{QStringLiteral("town"), QStringLiteral("town.dbf")}};

    using R = ui::FieldRow;
    // Phone and fax share this mask of ten digits and two dashes.
    const QString phone = QStringLiteral("999-999-9999");
    // The order here is the order on screen. The Zip width of 10 fits a nine-digit code with its
    // dash, such as 12345-6789. The source town.city is also the name under which poptown lists
    // the city picker.
    const std::vector<R> rows = {
        {.label = "Township I.D.:", .source = "town.unit", .width = 3, .format = "!"},
        {.label = "Township Name:", .source = "town.tname", .width = 40},
        {.label = "First Name:", .source = "town.fname", .width = 15},
        {.label = "Last Name:", .source = "town.lname", .width = 15},
        {.label = "Address 1:", .source = "town.ad1", .width = 30},
        {.label = "Address 2:", .source = "town.ad2", .width = 30},
        {.label = "City:",
         .source = "town.city",
         .width = 15,
         .status = "Press F10 or RIGHT MOUSE CLICK to select",
         .popup = "cities"},
        {.label = "State:", .source = "town.state", .width = 2},
        {.label = "Zip:", .source = "town.zip", .width = 10},
        {.label = "Phone Number:", .source = "town.phone", .mask = phone},
        {.label = "Fax Number:", .source = "town.fax", .mask = phone},
        {.label = "Federal I.D.:", .source = "town.fedid", .width = 12},
        {.label = "Comments:", .source = "town.comments", .width = 30},
        {.label = "Balance:", .source = "town.balance", .mask = "999,999,999.99"},
        {.label = "Meeting Place:", .source = "town.meetp", .width = 20},
        {.label = "Meeting Time:", .source = "town.meett", .width = 5},
        {.label = "Meeting Day:", .source = "town.meetd", .width = 20},
        {.label = "Select Code:", .source = "town.mcode", .width = 1},
    };
    ui::FormBuilder fb(body, ctx);
    for (const R& r : rows) fb.add(r);
    // The box can be found once the rows have been added; positioncursor relies on it, so the
    // town.unit row has to stay.
    unit = box(QStringLiteral("town.unit"));
    auto* notes = new ui::MemoBox(body);
    notes->ctl->setContext(ctx);
    notes->ctl->setControlSource(QStringLiteral("town.notes"));
    fb.addWidget(QStringLiteral("Notes:"), notes);

    popup1 = &poptown();
    guard = ui::PopupGuard::F5;
    textBoxCheck = true;
    positioncursor = [this] { unit->setFocus(); };
}

FlTown* openFltown(const ui::DataContext& ctx) { return ui::openEntryForm<FlTown>(ctx); }

}  // namespace tb::roads

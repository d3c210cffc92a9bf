/*
 * Describes the road class and surface type entry forms as data and opens them through the shared
 * CodeForm. roadCodes fills a CodeFormSetup from the few values that differ, and its hook,
 * descriptionAndNotes, adds the two fields both forms have after the code. The setups are built
 * once and stay alive for the whole run, so references to them remain valid.
 */
#include "roads/road_code_form.h"

#include <utility>

#include "ui/bound_widgets.h"
#include "ui/form_builder.h"

namespace tb::roads {

namespace {

// The description and notes after the code; these forms open no pop-up.
void descriptionAndNotes(ui::CodeForm& form, ui::FormBuilder& fb) {
    // The form must already have its table, since front() on an empty list is undefined. The alias
    // is the prefix of both sources: with rdclass they are rdclass.desc and rdclass.notes.
    const QString& table = form.tables.front().alias;
    fb.add({.label = QStringLiteral("Description:"),
            .source = table + QStringLiteral(".desc"),
            .width = 60});
    // The notes box is made by hand, so it must be given the form's context and its source here
    // before it joins the layout.
    auto* notes = new ui::MemoBox(form.body);
    notes->ctl->setContext(form.context());
    notes->ctl->setControlSource(table + QStringLiteral(".notes"));
    fb.addWidget(QStringLiteral("Notes:"), notes);
}

// A road code table: its captions, code field and navigation tag (empty for stored order).
ui::CodeFormSetup roadCodes(const char* table, const char* caption, const char* title,
                            const char* field, const char* label, int width, QString order) {
    // Designated initializers have to follow the order in which CodeFormSetup declares its
    // members.
    return {.table = QString::fromLatin1(table),
            .caption = QString::fromLatin1(caption),
            .title = QString::fromLatin1(title),
            .field = QString::fromLatin1(field),
            .label = QString::fromLatin1(label),
            .width = width,
            .order = std::move(order),
            .more = descriptionAndNotes};
}

}  // namespace

const ui::CodeFormSetup& rdclassSpec() {
    static const ui::CodeFormSetup s = roadCodes("rdclass", "RDCLASS", "Road Class Table File",
                                                 "class", "Class Code:", 20, "class");
    return s;
}

// Passes no navigation tag, so surface types are stepped through in stored order, whereas road
// classes follow the class tag.
const ui::CodeFormSetup& rdtypeSpec() {
    static const ui::CodeFormSetup s = roadCodes("rdtype", "RDTYPE", "Road Surface Type Table File",
                                                 "type", "Surface Type:", 15, QString());
    return s;
}

ui::CodeForm* openRdclass(const ui::DataContext& ctx) {
    return ui::openEntryForm<ui::CodeForm>(rdclassSpec(), ctx);
}
ui::CodeForm* openRdtype(const ui::DataContext& ctx) {
    return ui::openEntryForm<ui::CodeForm>(rdtypeSpec(), ctx);
}

}  // namespace tb::roads

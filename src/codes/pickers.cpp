/*
 * Describes one pick list per code table and writes the chosen code back to the place popfield
 * names. The list's hook calls storeCode, which resolves the name and writes only if the target is
 * of the kind codeTargetKind expects. The lambdas refer to rows of the static codeTables() vector
 * and copy the context.
 */
#include "codes/pickers.h"

#include <algorithm>

#include "ui/input_format.h"

namespace tb::codes {

namespace {

// start counts from 1. Where the name ends early the piece is shorter than text, so the answer is
// false.
bool charsAt(const QString& name, int start, QStringView text) {
    return QStringView(name).mid(start - 1, text.size()) == text;
}

}  // namespace

TargetKind codeTargetKind(const CodeTable& c, const QString& popfield) {
    switch (c.rule) {
        case PickRule::FieldList: {
            std::string name = ui::fromQ(ui::trimRight(popfield));
            bool listed = std::find(c.known.begin(), c.known.end(), name) != c.known.end();
            return listed ? TargetKind::Field : TargetKind::Variable;
        }
        case PickRule::Size:
            // size1 and msize are variables, while sign.size is a field, since its size begins
            // only at the sixth character.
            return charsAt(popfield, 1, u"size") || charsAt(popfield, 2, u"size")
                       ? TargetKind::Variable
                       : TargetKind::Field;
        case PickRule::WorkCode:
            return charsAt(popfield, 1, u"rep_") ? TargetKind::Variable : TargetKind::Field;
    }
    return TargetKind::Field;
}

bool storeCode(const CodeTable& c, const data::Value& value, const QString& popfield,
               const ui::DataContext& ctx) {
    // Names are looked up, never created: a variable must exist, a field must be open.
    auto target = ui::Target::resolve(popfield, ctx);
    if (!target) return false;
    bool wantField = codeTargetKind(c, popfield) == TargetKind::Field;
    // Rule and resolved target must agree, or nothing is written.
    if (target->isField() != wantField) return false;
    if (target->isField() && target->fieldCursor()->eof()) return false;
    target->write(value);
    return true;
}

ui::PickerDescriptor codePickerDescriptor(const CodeTable& c, const ui::DataContext& ctx) {
    ui::PickerDescriptor d;
    d.table = ui::toQ(c.table + ".dbf");
    d.alias = ui::toQ(c.table);
    d.tag = ui::toQ(c.tag);
    d.caption = ui::toQ(c.pickCaption);
    d.title = ui::toQ(c.pickTitle);
    // Eight units per character, but at least 120: a width of 40 gives 320, and 15 gives just 120.
    d.columns = {{ui::toQ(c.field), std::max(120, c.width * 8), ui::toQ(c.heading)}};
    if (c.table == "tabmanuf")
        d.columns.push_back(
            {QStringLiteral("lifeyears"), 200, QStringLiteral("Lifetime Expectancy (YEARS)")});
    d.keyField = ui::toQ(c.field);
    // The rule decides alone; the generic field write stays off.
    d.writeField = false;
    QString field = ui::toQ(c.field);
    d.afterPick = [&c, ctx, field](data::Cursor& pick, const QString& popfield) {
        storeCode(c, pick.get(ui::fromQ(field)), popfield, ctx);
    };
    return d;
}

void addCodePickers(ui::PickerRegistry& registry) {
    for (const CodeTable& c : codeTables()) {
        // A factory is registered, so each opening builds its descriptor with the context of that
        // caller.
        registry.add(ui::toQ(c.picker),
                     [&c](const ui::DataContext& ctx) { return codePickerDescriptor(c, ctx); });
    }
}

}  // namespace tb::codes

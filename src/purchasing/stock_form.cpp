/*
 * Supplies the lookups, key shaping and button actions that line forms share. matchItem places
 * `raw` on a line's item, and editLineItem builds on it to open the item editor inside the form's
 * linked edit. The button actions follow one order: a pending edit is saved first, and the edit
 * mode is then asked again, because a refused save leaves it on. The lookups move shared session
 * cursors, so callers must not count on the old position or order.
 */
#include "purchasing/stock_form.h"

#include "data/paths.h"
#include "frame/helpers.h"
#include "frame/menu_targets.h"
#include "rules/stock.h"
#include "ui/flform.h"
#include "ui/picker.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::purchasing {

bool hasTag(const data::Cursor& c, std::string_view tag) {
    for (const std::string& t : c.store().tags())
        if (data::lower(t) == data::lower(tag)) return true;
    return false;
}

bool blankText(std::string_view s) { return data::trimRight(s).empty(); }

bool isNoStock(const data::Cursor& line) {
    return data::compareText(data::trimRight(line.text("type")), rules::kNoStock) == 0;
}

// 42 becomes five blanks and "42"; a number of seven or more characters is returned uncut.
std::string vendorKey(data::Decimal n) {
    std::string s = n.rescaled(0).toString();
    return s.size() >= 7 ? s : std::string(7 - s.size(), ' ') + s;
}

bool matchItem(data::Session& s, const data::Cursor& line) {
    data::Cursor* raw = s.find("raw");
    if (line.eof() || !raw) return false;
    const std::string item = data::trimRight(line.text("tagnum"));
    const std::string loc = data::trimRight(line.text("loc"));
    bool found = false;
    if (hasTag(*raw, "rtag")) {
        raw->setOrder("rtag");
        // The item is padded to its full field width so that the location starts at the right
        // column of the key. In a field of 18, "R1-1 30" gets 11 blanks before "MAIN".
        const int width = raw->fields()[size_t(raw->fieldIndex("tagnum"))].length;
        // Without an exact key the nearest following one: a blank location takes the
        // item's first location.
        raw->seek(data::Value::text(data::padRight(item, size_t(width)) + loc),
                  data::TextCompare::Exact, true);
        found = !raw->eof();
    } else {
        found = raw->locate([&](const data::Cursor& c) {
            return data::trimRight(c.text("tagnum")) == item &&
                   (loc.empty() || data::trimRight(c.text("loc")) == loc);
        });
    }
    // The seek may have stopped on a following item or location, so the record is compared again.
    // On false, `raw` may still have moved.
    return found && data::trimRight(raw->text("tagnum")) == item &&
           (loc.empty() || data::trimRight(raw->text("loc")) == loc);
}

bool seekVendor(data::Cursor& name, data::Decimal number) {
    // Zero is refused before the order is changed, so the cursor stays untouched.
    if (number == data::Decimal{}) return false;
    name.setOrder("supnum");
    return name.seek(data::Value::text(vendorKey(number)));
}

void rightJustifyField(const QString& source, const ui::DataContext& ctx, bool underMarker) {
    if (underMarker && (!ctx.paths || !ctx.paths->hasMarker(data::Marker::rightj))) return;
    auto t = ui::Target::resolve(source, ctx);
    if (!t || !t->isField() || t->fieldCursor()->eof()) return;
    const std::string v = t->read().asText();
    if (blankText(v)) return;
    // In a field of width 10, "GR-0042" moves behind three blanks. The value is written only when
    // it differs.
    const std::string r = frame::rightJustified(v, size_t(t->info().width));
    if (r != v) t->write(data::Value::text(r));
}

void browseNamed(ui::FlForm& form, const char* target, frame::AppContext* app) {
    if (!frame::findMenuTarget(target)) {
        ui::prompter().message(ui::kFeatureNotAvailable);
        return;
    }
    // The action keeps the target pointer, not a copy of its text, and a reference to the form;
    // both must outlive the button's use.
    form.txtbtns1->browsePattern(
        [target, app, &form] { frame::runMenuTarget(target, form.context(), app); });
}

void editLineItem(ui::FlForm& form, data::Cursor& lines, frame::AppContext* app,
                  const std::function<void()>& save, bool takeLocation) {
    data::Session* s = form.context().session;
    ui::TxtBtns& btns = *form.txtbtns1;
    if (!s) return;
    if (btns.EditMode()) {
        save();
        if (btns.EditMode()) return;
    }
    if (lines.eof() || !matchItem(*s, lines)) {
        ui::prompter().waitNoWait(kItemNotInInventory);
        return;
    }
    data::Cursor& raw = s->cursor("raw");
    // matchItem has accepted an equal or a blank location, so this step is what gives a blank one
    // its value.
    if (takeLocation && data::compare(lines.get("loc"), raw.get("loc")) != 0) {
        try {
            lines.replace("loc", raw.get("loc"));
        } catch (const std::exception& e) {
            ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
            return;
        }
    }
    s->select(lines.alias());
    // The linked edit may move the line cursor, so the record number is remembered.
    const data::RecNo keep = lines.recno();
    const bool kept = btns.linkedEdit([s, app, &form] {
        s->select("raw");
        frame::runMenuTarget("rawa", form.context(), app);
    });
    // Dropped with the line's: the item's own changes too.
    if (!kept && raw.hasChanges()) raw.revert();
    s->select(lines.alias());
    // A number that is out of range or cannot be reached sends the form to the first line.
    if (keep < 1 || keep > data::RecNo(lines.recordCount()) || !lines.go(keep)) lines.goTop();
    btns.NavRefresh();
}

std::function<void()> lineAdd(ui::FlForm& form, std::function<data::Cursor*()> lines,
                              std::function<void()> save) {
    // The cursor is asked for at each click, so a table opened after the wiring is still found.
    // The form is held by reference and must outlive the action.
    return [&form, lines = std::move(lines), save = std::move(save)] {
        if (form.txtbtns1->EditMode()) {
            save();
            return;
        }
        if (data::Cursor* c = lines()) form.context().session->select(c->alias());
        form.txtbtns1->doAdd();
    };
}

std::function<void()> lineExit(ui::FlForm& form, std::function<void()> save) {
    return [&form, save = std::move(save)] {
        if (form.txtbtns1->EditMode()) {
            save();
            if (form.txtbtns1->EditMode()) return;
        }
        form.txtbtns1->doExit();
    };
}

}  // namespace tb::purchasing

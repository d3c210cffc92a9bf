/*
 * Sets up a grid of rsal material lines under a parent record and fills a line from the item table
 * raw when its item or location changes. Entering either cell stores its text; leaving it
 * compares, and only a real change leads to a lookup that copies the item's values onto the line.
 * The row operations work on a copy of the setup, and the usage posting is attached when the grid
 * starts to follow its parent. The raw cursor is shared: a lookup moves its position.
 */
#include "purchasing/material_grid.h"

#include "data/session.h"
#include "rules/record.h"
#include "rules/stock.h"
#include "ui/prompter.h"

namespace tb::purchasing {

namespace {

using data::Value;

// Gives exactly width characters: at width 4, "AB" becomes "AB" and two blanks, and "ABCDE"
// becomes "ABCD". Key parts need a fixed width so that the location starts at the same place
// behind any item.
std::string padded(std::string_view s, size_t width) {
    std::string out = data::trimRight(s);
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out.substr(0, width);
}

// Prefers the length declared in the table; the fallback counts only when the field is not there.
size_t widthOf(const data::Cursor& c, const char* field, size_t fallback) {
    int i = c.fieldIndex(field);
    return i >= 0 ? c.fields()[size_t(i)].length : fallback;
}

// The program's own date variable wins over the computer's clock, so new lines carry the date the
// program works with.
Value today(const ui::DataContext& ctx) {
    if (ctx.vars && ctx.vars->exists("cfsysdate")) return ctx.vars->get("cfsysdate");
    return Value::date(data::Date::today());
}

}  // namespace

ui::DetailGridConfig materialGridConfig(const MaterialGridSetup& s) {
    ui::DetailColumn desc{"desc1", QStringLiteral("Description"), 160};
    desc.layoutKey = 7;
    ui::DetailColumn comments{"comments", QStringLiteral("Comments"), 160};
    comments.layoutKey = 8;
    ui::DetailColumn material{"tagnum", QStringLiteral("Material"), 120};
    material.statusText = kMaterialStatus;
    material.format = ui::InputFormat({}, QStringLiteral("!"));
    std::vector<ui::DetailColumn> cols = {
        {"rcvdate", QStringLiteral("Date"), 80}, material,
        {"loc", QStringLiteral("Location"), 80}, {"rcvqty", QStringLiteral("Qty"), 70},
        {"cost", QStringLiteral("Cost"), 70},    {"units", QStringLiteral("Units"), 50},
    };
    if (s.commentsFirst) {
        // Columns 7 and 8 by their place: a layout saved on the other grid gives each the
        // place and width of the other field.
        comments.layoutKey = 7;
        desc.layoutKey = 8;
        cols.push_back(comments);
        cols.push_back(desc);
    } else {
        cols.push_back(desc);
        cols.push_back(comments);
    }
    // The job column stands ninth in both arrangements, so its key does not depend on
    // commentsFirst.
    ui::DetailColumn job{"maint_id", s.jobHeader, 90};
    job.layoutKey = 9;
    cols.push_back(job);
    return {.name = s.name,
            .child = "rsal",
            .parent = s.parent,
            .childField = s.childField,
            .parentField = s.parentField,
            .childTag = s.childTag,
            .columns = std::move(cols),
            .menu = {QStringLiteral("Add Record"), QStringLiteral("Remove Record"),
                     QStringLiteral("Duplicate This Record"), QStringLiteral("Edit This Record")},
            .layoutFile = kMaterialLayout,
            .orderPrefix = kMaterialOrder,
            .widthPrefix = kMaterialWidth,
            .emptyWhenBlank = true,
            .downArrowMenu = true};
}

// Only the listed fields are named for copying; route, bridge and account code, for example, are
// not among them.
const std::vector<std::string>& duplicatedLineFields() {
    static const std::vector<std::string> f = {"signnum", "rcvdate", "tagnum",   "rcvqty",
                                               "cost",    "supnum",  "comments", "loc",
                                               "units",   "desc1",   "maint_id"};
    return f;
}

// Returns whether the item was found, not whether the line was changed: when the changes are
// refused, a message is shown and the result is still true. A blank item or no current line gives
// false before raw is touched.
bool lookUpItem(data::Cursor& line, data::Cursor& raw, ItemLookUp how) {
    if (line.eof()) return false;
    const std::string item = line.text("tagnum");
    if (data::trim(item).empty()) return false;
    const std::string order = raw.order();
    if (data::lower(order) != "rtag") raw.setOrder("rtag");
    const size_t itemWidth = widthOf(raw, "tagnum", 18);
    std::string key = padded(item, itemWidth);
    // With widths 18 and 10, "BOLT" at "MAIN" becomes a 28-character key: BOLT, 14 blanks, MAIN, 6
    // blanks. FirstLocation leaves the location off and searches by item alone.
    if (how != ItemLookUp::FirstLocation) key += padded(line.text("loc"), widthOf(raw, "loc", 10));
    raw.seek(Value::text(key), data::TextCompare::Exact, true);
    // The seek may stop on another item, so the item is compared again. The location is not: a row
    // of the same item elsewhere counts as found, and its location goes onto the line.
    const bool found = !raw.eof() && data::compareText(raw.text("tagnum"), item) == 0;
    if (found) {
        rules::CursorRecord target(line);
        rules::Changes ch(target);
        ch.set("loc", raw.get("loc"));
        ch.set("cost", raw.get("acost"));
        ch.set("supnum", raw.get("supnum"));
        ch.set("units", raw.get("units"));
        ch.set("desc1", raw.get("desc"));
        if (how == ItemLookUp::Material) {
            for (const char* f : {"size", "manuf", "mattype"}) ch.set(f, raw.get(f));
            // A new material starts with one piece, but a quantity already entered stays: 0
            // becomes 1, 5 remains 5.
            if (line.number("rcvqty") == data::Decimal{}) ch.set("rcvqty", Value::number({1, 0}));
        }
        std::string refused = ch.apply();
        if (!refused.empty()) ui::prompter().message(ui::toQ(refused));
    }
    // Puts back the order raw had on entry, because other users of the cursor rely on it.
    if (!order.empty() && data::lower(order) != "rtag") raw.setOrder(order);
    return found;
}

// The configuration is built for the base class before setup_ and ctx_ exist, so it reads the
// setup argument. The hooks capture this but run only later, when the members are ready.
MaterialGrid::MaterialGrid(const MaterialGridSetup& setup, const ui::DataContext& ctx,
                           QWidget* parent)
    : ui::DetailGrid(
          [&] {
              ui::DetailGridConfig cfg = materialGridConfig(setup);
              for (ui::DetailColumn& c : cfg.columns) {
                  if (c.field == "tagnum" || c.field == "loc") {
                      const std::string f = c.field;
                      c.gotFocus = [this, f] {
                          data::Cursor* line = cursor();
                          entered_ = line && !line->eof() ? line->text(f) : std::string();
                      };
                      c.left = [this, f] {
                          leftItem(f == "tagnum" ? ItemLookUp::Material : ItemLookUp::Location,
                                   f == "tagnum" ? "tagnum" : "loc");
                      };
                  }
              }
              return cfg;
          }(),
          parent),
      setup_(setup),
      ctx_(ctx) {}

void MaterialGrid::leftItem(ItemLookUp how, const char* field) {
    data::Cursor* line = cursor();
    if (!line || line->eof() || !ctx_.session) return;
    // Passing through a cell without changing it must not overwrite a cost or description edited
    // by hand.
    if (data::compareText(line->text(field), entered_) == 0) return;
    // Remembers the new text, so leaving again with the same value does not repeat the lookup.
    entered_ = line->text(field);
    data::Cursor* raw = ctx_.session->find("raw");
    if (!raw) return;
    try {
        if (lookUpItem(*line, *raw, how) && how == ItemLookUp::Material && setup_.lookUpDatesToday)
            line->replace("rcvdate", today(ctx_));
    } catch (const std::exception& e) {
        ui::prompter().message(QString::fromUtf8(e.what()));
    }
    // The lookup writes to other columns too, so the whole view is repainted.
    viewport()->update();
}

ui::DetailOps MaterialGrid::ops() const {
    const MaterialGridSetup s = setup_;
    ui::DetailOps o;
    // Links the row first, then sets the date, then copies the taken fields, so a taken field can
    // replace the date. An empty alias means the parent; a named table that is not open is
    // skipped.
    o.add = [s](ui::DetailHost& h, data::Cursor& line, data::Cursor& parent) {
        ui::appendLinkedRow(h, line, parent);
        line.replace("rcvdate", today(h.ctx));
        for (const TakenField& f : s.fromParent) {
            data::Cursor* from = f.alias.empty() ? &parent : h.ctx.session->find(f.alias);
            if (from) line.replace(f.line, from->get(f.source));
        }
    };
    o.remove = [](ui::DetailHost& h, data::Cursor& line, data::Cursor&) {
        // The posting of the save gives back what the line had posted.
        ui::removeDetailRow(h, line);
    };
    o.duplicate = [s](ui::DetailHost& h, data::Cursor& line, data::Cursor&) {
        ui::duplicateDetailRow(h, line, s.duplicated);
    };
    o.edit = [s](ui::DetailHost& h, data::Cursor& line, data::Cursor& parent) {
        if (line.eof()) return;
        ui::editDetailRow(h, line, parent, s.openEditor);
    };
    // A line without an item has posted nothing: a revert leaves no such line behind.
    o.unused = [](const data::Cursor& line) { return data::trim(line.text("tagnum")).empty(); };
    return o;
}

// Attaches the posting to the rsal lines before the grid follows the parent. The signs cursor
// serves twice, as the store and as the view. The caller receives shared ownership of the posting.
std::shared_ptr<rules::UsagePosting> MaterialGrid::followAndPost(data::Session& s,
                                                                 data::Cursor& signs) {
    data::Cursor& lines = s.cursor("rsal");
    auto posting = rules::postUsage(lines, {.items = s.cursor("raw").storePtr(),
                                            .signs = signs.storePtr(),
                                            .signView = &signs,
                                            .faces = setup_.faces});
    follow(s.cursor(setup_.parent), lines);
    return posting;
}

}  // namespace tb::purchasing

#include "family/counters.h"

#include "data/counter.h"
#include "data/paths.h"
#include "data/record_store.h"
#include "data/value.h"
#include "ui/prompter.h"

namespace tb::family {

namespace {

struct Numbered {
    const char* counter;  // table in the data folder
    const char* field;    // its text of the last number handed out
    const char* table;    // the numbered table, open under its own name
    const char* number;   // its number field
    const char* group;
    const char* locked;
};

std::optional<std::string> assign(const Numbered& n, const ui::DataContext& ctx) {
    data::Prompts& say = ui::prompts();
    const std::string group = n.group;
    data::Cursor* record = ctx.session ? ctx.session->find(n.table) : nullptr;
    if (!record || record->eof() || !ctx.paths) {
        say.wait("No " + group + " record to number");
        return std::nullopt;
    }
    const auto file = data::findNoCase(ctx.paths->dataFolder(), std::string(n.counter) + ".dbf");
    if (!file) {
        say.wait(group + " Number File not found");
        return std::nullopt;
    }
    try {
        auto store = data::TableStore::openPrivate(*file);
        if (store->count() == 0) {
            say.wait(group + " Number File has no counter record - no number assigned");
            return std::nullopt;
        }
        auto drawn = data::drawIncnum(*store, n.field, &say, n.locked);
        if (!drawn) return std::nullopt;
        // The new text is as wide as the old one; the field pads it to its own width.
        const std::string number = data::trimRight(*drawn);
        if (ctx.vars) ctx.vars->setText("workwo", number);
        record->replace(n.number, data::Value::text(data::padRight(number, 20)));
        ctx.session->select(n.table);
        return number;
    } catch (const std::exception& e) {
        say.message(e.what());
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> culvass(const ui::DataContext& ctx) {
    return assign({"culvnum", "lastculv", "culvert", "culv_no", "Culvert", kCulvertCounterLocked},
                  ctx);
}

std::optional<std::string> guardass(const ui::DataContext& ctx) {
    return assign({"gardnum", "lastgard", "guard", "guard_no", "Guardrail", kGuardCounterLocked},
                  ctx);
}

}  // namespace tb::family

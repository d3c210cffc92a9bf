/*
 * Turns a bound name into a place to read and write: a dotted name becomes a field of an open
 * cursor, a plain one an existing variable. A target keeps pointers into the session or variable
 * set it was resolved against, so it must not outlive them.
 */
#include "ui/data_context.h"

#include "ui/prompter.h"

namespace tb::ui {

namespace {

DataContext& store() {
    static DataContext ctx;
    return ctx;
}

class PrompterPrompts : public data::Prompts {
  public:
    bool question(std::string_view text) override {
        return prompter().message(toQ(std::string(text)), Buttons::YesNo, Icon::Exclamation) ==
               Answer::Yes;
    }
    void message(std::string_view text) override {
        prompter().message(toQ(std::string(text)), Buttons::Ok, Icon::Stop);
    }
    void wait(std::string_view text) override { prompter().waitKey(toQ(std::string(text))); }
};

}  // namespace

DataContext& programContext() { return store(); }
void setProgramContext(const DataContext& ctx) { store() = ctx; }

data::Prompts& prompts() {
    static PrompterPrompts p;
    return p;
}

std::optional<Target> Target::resolve(const QString& name, const DataContext& ctx) {
    std::string n = fromQ(name.trimmed());
    if (n.empty()) return std::nullopt;
    Target t;
    size_t dot = n.find('.');
    // Splits at the first dot: "sign.road_name" looks for alias "sign" and field "road_name". A
    // dotted name that fails does not fall back to a variable.
    if (dot != std::string::npos) {
        if (!ctx.session) return std::nullopt;
        data::Cursor* c = ctx.session->find(n.substr(0, dot));
        if (!c) return std::nullopt;
        int f = c->fieldIndex(n.substr(dot + 1));
        if (f < 0) return std::nullopt;
        t.cursor = c;
        t.field = f;
        return t;
    }
    if (!ctx.vars || !ctx.vars->exists(n)) return std::nullopt;
    t.var = n;
    t.vars = ctx.vars;
    return t;
}

// Needs a target that resolve returned: a default-built one has neither cursor nor variables.
data::Value Target::read() const {
    if (cursor) return cursor->get(field);
    return vars->get(var);
}

void Target::write(const data::Value& v) const {
    if (cursor) {
        cursor->replace(field, v);
    } else {
        vars->set(var, v);
    }
}

FieldInfo Target::info() const {
    if (cursor) {
        const data::FieldDef& f = cursor->fields()[size_t(field)];
        return {f.type, int(f.length), int(f.decimals)};
    }
    // A variable has no declared size, so it is described by the value it holds now; the answer
    // can change after a write.
    const data::Value& v = vars->get(var);
    using K = data::Value::Kind;
    switch (v.kind()) {
        case K::Number:
            return {'N', 0, v.asDecimal().scale};
        case K::Double:
            return {'B', 0, 2};
        case K::Integer:
            return {'I', 0, 0};
        case K::Currency:
            return {'Y', 0, 4};
        case K::Date:
            return {'D', 10, 0};
        case K::DateTime:
            return {'T', 10, 0};
        case K::Logical:
            return {'L', 1, 0};
        // Kinds not listed count as text, as wide as the current value: "ABC" gives 3.
        default:
            return {'C', int(toQ(v.asText()).size()), 0};
    }
}

}  // namespace tb::ui

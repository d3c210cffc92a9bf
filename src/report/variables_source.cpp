/*
 * Binding stores each accepted name in a list and hands out its index as the slot; reading a slot
 * looks the name up again, so a band prints the variable's value at that moment.
 */
#include "report/variables_source.h"

namespace tb::report {

std::optional<xbase::Binding> VariablesScope::bind(std::string_view alias,
                                                   std::string_view name) const {
    if (!alias.empty() || !vars.exists(name)) return std::nullopt;
    const xbase::Value& v = vars.get(name);
    int width = v.isText() ? static_cast<int>(v.asText().size()) : 14;
    int decimals = v.kind() == xbase::Value::Kind::Number ? v.asDecimal().scale : 0;
    // Taken before the append, so it equals the new name's index.
    int slot = static_cast<int>(names.size());
    names.emplace_back(name);
    return xbase::Binding{slot, v.kind(), width, decimals};
}

xbase::Value VariablesScope::value(int slot) const {
    const std::string& name = names[static_cast<size_t>(slot)];
    // A variable released while the report runs prints as nothing.
    return vars.exists(name) ? vars.get(name) : xbase::Value();
}

}  // namespace tb::report

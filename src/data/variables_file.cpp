#include "data/variables.h"
#include "xbase/memvar.h"

namespace tb::data {

void Variables::save(const std::string& file, std::string_view pattern, bool except) const {
    std::vector<xbase::MemVar> out;
    for (auto& [name, value] : collect(pattern, except)) {
        // The file holds names of up to 10 characters; longer ones cannot be saved.
        if (name.size() > 10) continue;
        if (value.kind() == Value::Kind::DateTime) continue;
        out.push_back({name, value});
    }
    xbase::saveMemVars(file, out);
}

void Variables::restore(const std::string& file, bool additive) {
    std::vector<xbase::MemVar> in = xbase::restoreMemVars(file);
    if (!additive) vars_.clear();
    for (auto& v : in) vars_[lower(v.name)] = std::move(v.value);
}

}  // namespace tb::data

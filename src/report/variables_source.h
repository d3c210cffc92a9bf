// The program-wide variables (and a form's range variables) as names a layout's
// expressions may use: bound when the layout compiles, read when a band prints.
#pragma once

#include <string>
#include <vector>

#include "data/variables.h"
#include "report/source.h"

namespace tb::report {

class VariablesScope : public xbase::Binder, public xbase::Row {
  public:
    explicit VariablesScope(const data::Variables& vars) : vars(vars) {}

    Globals globals() const { return {this, this}; }

    std::optional<xbase::Binding> bind(std::string_view alias,
                                       std::string_view name) const override;
    xbase::Value value(int slot) const override;

  private:
    const data::Variables& vars;
    mutable std::vector<std::string> names;
};

}  // namespace tb::report

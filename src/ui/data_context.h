// Where bound names are looked up: a data session and the memory variables visible
// to a form (its own set falling back to the program-wide one).
#pragma once

#include <QString>
#include <optional>

#include "data/session.h"
#include "data/variables.h"
#include "ui/input_format.h"

namespace tb::data {
class Paths;
}

namespace tb::ui {

struct DataContext {
    data::Session* session = nullptr;
    data::Variables* vars = nullptr;
    data::Paths* paths = nullptr;
};

// The program's context: the common session and the program-wide variables. The start
// program installs it; tests install their own.
DataContext& programContext();
void setProgramContext(const DataContext& ctx);

// A bound name resolved: a field of a cursor open in the session ("sign.road_name"),
// or a declared memory variable. Names are looked up, never evaluated or created.
class Target {
  public:
    static std::optional<Target> resolve(const QString& name, const DataContext& ctx);

    bool isField() const { return cursor != nullptr; }
    data::Cursor* fieldCursor() const { return cursor; }
    int fieldIndex() const { return field; }
    const std::string& variable() const { return var; }

    data::Value read() const;
    void write(const data::Value& v) const;
    FieldInfo info() const;

  private:
    data::Cursor* cursor = nullptr;
    int field = -1;
    std::string var;
    data::Variables* vars = nullptr;
};

// The prompts the runtime uses (commit questions and failures), shown by the prompter.
data::Prompts& prompts();

}  // namespace tb::ui

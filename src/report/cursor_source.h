// A session's cursor as the rows of a report: its fields by name, the fields of the
// session's other cursors by "alias.field" (related tables, as their relations place
// them), and child rows found by seek in a child cursor's order. A cursor may step
// through records of another for each of its own (a sign through its jobs).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/cursor.h"
#include "report/source.h"

namespace tb::report {

// The kind of value a field of this type gives a layout's expressions.
xbase::Value::Kind fieldKind(char type);

class CursorSource : public ReportSource {
  public:
    using Key = std::function<xbase::Value(const data::Cursor&)>;

    explicit CursorSource(data::Cursor& cursor);
    ~CursorSource() override;

    // Child rows `name`: the records of `child` from seeking parentKey(current row) on,
    // while childKey(child) equals it (a job's material lines by maint_id).
    void addChildren(const std::string& name, data::Cursor& child, Key parentKey, Key childKey);

    // Stepping: one row for each record `steps` names for the current record, the child
    // cursor standing on it; a record it names none for is passed over.
    using Steps = std::function<const std::vector<data::RecNo>*(const data::Cursor& parent)>;
    void stepThrough(data::Cursor& child, Steps steps);

    const xbase::Binder& binder() const override { return names; }
    bool first() override;
    bool next() override;
    const xbase::Row& row() const override { return current; }
    ReportSource* children(std::string_view name) override;
    const xbase::Binder* childBinder(std::string_view name) const override;

  private:
    struct Field {
        data::Cursor* cursor;
        int index;
    };
    class Names : public xbase::Binder {
      public:
        CursorSource* owner = nullptr;
        std::optional<xbase::Binding> bind(std::string_view alias,
                                           std::string_view name) const override;
    };
    class Current : public xbase::Row {
      public:
        const CursorSource* owner = nullptr;
        xbase::Value value(int slot) const override;
        bool deleted() const override { return owner->cursor.deleted(); }
        uint32_t recno() const override { return owner->cursor.recno(); }
    };
    class Child;

    bool settle(bool ok);  // on the first step of this record or a later one

    data::Cursor& cursor;
    data::Cursor* stepChild = nullptr;
    Steps steps;
    const std::vector<data::RecNo>* stepList = nullptr;
    size_t stepAt = 0;
    mutable std::vector<Field> fields;
    Names names;
    Current current;
    std::map<std::string, std::unique_ptr<Child>> kids;
};

}  // namespace tb::report

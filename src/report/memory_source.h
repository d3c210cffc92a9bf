// Rows held in memory: an empty selection, small results and the report's own tests.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "report/source.h"

namespace tb::report {

struct Column {
    std::string name;  // matched without regard to case
    xbase::Value::Kind kind = xbase::Value::Kind::Text;
    int width = 10;
    int decimals = 0;
};

class MemorySource : public ReportSource {
  public:
    MemorySource(std::string alias, std::vector<Column> columns);

    void add(std::vector<xbase::Value> row);
    // Names child rows of that name will have, also when no row has any.
    void declareChild(const std::string& name, std::vector<Column> columns);
    // Child rows of the row last added.
    MemorySource& child(const std::string& name, std::vector<Column> columns);
    size_t size() const { return rows.size(); }

    const xbase::Binder& binder() const override { return names; }
    bool first() override;
    bool next() override;
    const xbase::Row& row() const override { return current; }
    ReportSource* children(std::string_view name) override;
    const xbase::Binder* childBinder(std::string_view name) const override;

  private:
    class Names : public xbase::Binder {
      public:
        const MemorySource* owner = nullptr;
        std::optional<xbase::Binding> bind(std::string_view alias,
                                           std::string_view name) const override;
    };
    class Current : public xbase::Row {
      public:
        const MemorySource* owner = nullptr;
        xbase::Value value(int slot) const override;
        uint32_t recno() const override { return static_cast<uint32_t>(owner->pos + 1); }
    };

    std::string alias;
    std::vector<Column> columns;
    std::vector<std::vector<xbase::Value>> rows;
    std::vector<std::map<std::string, std::unique_ptr<MemorySource>>> kids;
    std::map<std::string, std::unique_ptr<MemorySource>> kidNames;  // one per child name
    size_t pos = 0;
    Names names;
    Current current;
};

}  // namespace tb::report

// The record a rule reads and changes, by field name: the current record of a cursor (its
// pending buffer), an item or sign record locked inside a commit, or plain values.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/cursor.h"
#include "data/posting.h"
#include "data/value.h"

namespace tb::rules {

using data::Date;
using data::Decimal;
using data::FieldDef;
using data::Value;
using data::RecNo;

class Record {
  public:
    virtual ~Record() = default;
    // nullptr when the record has no such field.
    virtual const FieldDef* field(std::string_view name) const = 0;
    // Null when there is no such field.
    virtual Value get(std::string_view name) const = 0;
    // A field the record lacks is passed over.
    virtual void set(std::string_view name, Value v) = 0;
    // The table, named in refusals ("" when none).
    virtual std::string table() const { return {}; }

    std::string text(std::string_view name) const;  // "" for a field that is not text
    Decimal number(std::string_view name) const;    // 0 for a field that is not a number
    Date date(std::string_view name) const;         // the empty date for one that is no date
    bool blank(std::string_view name) const;        // blank text, zero number, empty date
};

// The current record of a cursor; what is set goes into its buffer (or is written at once
// when the cursor is not buffered).
class CursorRecord : public Record {
  public:
    explicit CursorRecord(data::Cursor& c) : c_(c) {}
    const FieldDef* field(std::string_view name) const override;
    Value get(std::string_view name) const override;
    void set(std::string_view name, Value v) override;
    std::string table() const override { return c_.store().name(); }

  private:
    data::Cursor& c_;
};

// A record read under its lock in a commit.
class EditRecord : public Record {
  public:
    explicit EditRecord(data::ItemEdit& e) : e_(e) {}
    const FieldDef* field(std::string_view name) const override;
    Value get(std::string_view name) const override { return e_.get(name); }
    void set(std::string_view name, Value v) override { e_.set(name, std::move(v)); }
    std::string table() const override { return e_.store().name(); }

  private:
    data::ItemEdit& e_;
};

// A pending line as it reads now (read only).
class LineRecord : public Record {
  public:
    LineRecord(const data::PendingRow& line, const std::vector<FieldDef>& fields)
        : line_(line), fields_(fields) {}
    const FieldDef* field(std::string_view name) const override;
    Value get(std::string_view name) const override;
    void set(std::string_view, Value) override {}

  private:
    const data::PendingRow& line_;
    const std::vector<FieldDef>& fields_;
};

// Changes a rule makes to one record, set all together or not at all.
class Changes {
  public:
    explicit Changes(Record& r) : r_(r) {}
    void set(std::string_view name, Value v);
    bool empty() const { return values_.empty(); }
    // Sets every change; when a number does not fit its field nothing is set and the
    // refusal is returned ("Value 123456.78 is too large for COST of sign").
    std::string apply();

  private:
    Record& r_;
    std::vector<std::pair<std::string, Value>> values_;
};

// What a rule did: whether it applied, and the refusal when a value would not fit.
struct Outcome {
    bool applied = false;
    std::string refused;
};


}  // namespace tb::rules

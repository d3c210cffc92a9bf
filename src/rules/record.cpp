/*
 * Gives rules typed access to record fields by name, whatever holds the record. The typed readers
 * of Record all go through the virtual get and turn a missing field or a value of another kind
 * into an empty result. Changes collects new values and checks their fit before it sets them
 * through the same interface.
 */
#include "rules/record.h"

namespace tb::rules {

namespace {

// Names match without regard to case; the pointer returned is into the caller's vector.
const FieldDef* findField(const std::vector<FieldDef>& fields, std::string_view name) {
    std::string want = data::upper(name);
    for (const auto& f : fields)
        if (data::upper(f.name) == want) return &f;
    return nullptr;
}

}  // namespace

std::string Record::text(std::string_view name) const {
    Value v = get(name);
    return v.isText() ? v.asText() : std::string();
}

Decimal Record::number(std::string_view name) const {
    Value v = get(name);
    return v.isNumeric() ? v.asDecimal() : Decimal{};
}

Date Record::date(std::string_view name) const {
    Value v = get(name);
    return v.kind() == Value::Kind::Date || v.kind() == Value::Kind::DateTime ? v.asDate() : Date{};
}

// A field the record lacks reads as null and so counts as blank. Numbers are blank at zero, so an
// entered 0 can't be told from no entry.
bool Record::blank(std::string_view name) const {
    Value v = get(name);
    if (v.isText()) return data::trim(v.asText()).empty();
    if (v.isNumeric()) return v.asDecimal() == Decimal{};
    if (v.kind() == Value::Kind::Date || v.kind() == Value::Kind::DateTime)
        return v.asDate().empty();
    return v.isNull();
}

const FieldDef* CursorRecord::field(std::string_view name) const {
    return findField(c_.fields(), name);
}

Value CursorRecord::get(std::string_view name) const {
    int f = c_.fieldIndex(name);
    return f < 0 ? Value() : c_.get(f);
}

void CursorRecord::set(std::string_view name, Value v) {
    int f = c_.fieldIndex(name);
    if (f >= 0) c_.replace(f, std::move(v));
}

const FieldDef* EditRecord::field(std::string_view name) const {
    return findField(e_.store().fields(), name);
}

const FieldDef* LineRecord::field(std::string_view name) const {
    return findField(fields_, name);
}

Value LineRecord::get(std::string_view name) const {
    return data::lineValue(line_, fields_, name);
}

void Changes::set(std::string_view name, Value v) { values_.emplace_back(std::string(name), std::move(v)); }

// The check runs over all values before the first is set, which is what keeps a refusal from
// leaving half a change. A refusal also leaves the values queued. Names the record lacks pass the
// check and are then passed over by set.
std::string Changes::apply() {
    for (const auto& [name, v] : values_)
        if (const FieldDef* f = r_.field(name); f && !data::fitsField(*f, v))
            return data::tooLarge(*f, v, r_.table());
    for (auto& [name, v] : values_) r_.set(name, v);
    values_.clear();
    return {};
}

}  // namespace tb::rules

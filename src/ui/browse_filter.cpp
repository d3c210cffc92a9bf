/*
 * Turns typed bounds and list items into conditions on a record, joins them into one filter and
 * notes that filter in a table. rangeConditions and equalityList make the conditions; browseFilter
 * joins them into a test with a readable text and, for an ordered walk, adds a key stretch that
 * says where to start and when to jump or stop. The stretch only saves reading: the test still
 * decides on each record reached. Bounds are upper-cased when the condition is made, so the test
 * raises only the record's side.
 */
#include "ui/browse_filter.h"

#include <algorithm>

#include "data/session.h"
#include "ui/input_format.h"

namespace tb::ui {

namespace {

// Quoted for the description only; it is never read back.
std::string quoted(const std::string& v) {
    // Takes the first delimiter the value does not hold: 5' goes in double quotes, 5" in single
    // quotes, and a value with both kinds in brackets.
    if (v.find('"') == std::string::npos) return '"' + v + '"';
    if (v.find('\'') == std::string::npos) return '\'' + v + '\'';
    return '[' + v + ']';
}

// "sign.unit" -> {"sign", "unit"}; "unit" -> {"", "unit"}.
std::pair<QString, std::string> splitField(const std::string& f) {
    const size_t dot = f.find('.');
    if (dot == std::string::npos) return {QString(), f};
    return {toQ(f.substr(0, dot)).toLower(), f.substr(dot + 1)};
}

const QString kAll = QStringLiteral("All");

unsigned char upperByte(unsigned char b) { return b >= 'a' && b <= 'z' ? b - 32 : b; }

}  // namespace

// The key stretch of a text To side, over a key that holds the field as stored while the
// side compares its capitals. Small letters sort after every capital, so the records
// whose capitals pass lie in runs, one per spelling in small and capital letters. At a
// record whose capitals lie above To, at the first place they disagree: the next record
// that can pass has the same part before it and there a greater byte whose capital is
// not above To's (a small letter); without one, it lies at the next spelling of that
// part (its last capital letter made small); with no capital left, none can pass.
std::optional<data::Value> nextCaseVariant(std::string_view stored, std::string_view to) {
    // to must already be upper-cased, since only the stored side is raised here. With to CAT,
    // stored COB disagrees at place 1 and gives the prefix Ca; Cob gives c; cob has no capital
    // left and gives the null value.
    const size_t n = std::max(stored.size(), to.size());
    size_t i = 0;
    auto at = [](std::string_view s, size_t k) {
        // Past its end a side reads as blanks, as in compareBlankFilled, so both rank a short key
        // alike.
        return static_cast<unsigned char>(k < s.size() ? s[k] : ' ');
    };
    while (i < n && upperByte(at(stored, i)) == at(to, i)) ++i;
    if (i == n || upperByte(at(stored, i)) < at(to, i)) return std::nullopt;  // not above To
    std::string part(stored.substr(0, std::min(i, stored.size())));
    part.resize(i, ' ');
    // b is wider than a byte so that the loop can pass 0xFF and end. The first byte that fits is
    // the smallest, so no passing spelling is jumped over.
    for (unsigned b = at(stored, i) + 1u; b <= 0xFF; ++b)
        if (upperByte(static_cast<unsigned char>(b)) <= at(to, i))
            return data::Value::text(part + static_cast<char>(b));
    // From the back, because changing the last capital gives the nearest later spelling; the rest
    // is cut off so that the seek lands on the first key with that prefix.
    for (size_t j = part.size(); j-- > 0;) {
        const auto ch = static_cast<unsigned char>(part[j]);
        if (ch >= 'A' && ch <= 'Z') {
            part.resize(j + 1);
            part[j] = static_cast<char>(ch + 32);
            return data::Value::text(part);
        }
    }
    // Null inside the optional ends the walk, while nullopt lets it go on.
    return data::Value{};
}

int compareBlankFilled(std::string_view a, std::string_view b) {
    const size_t n = std::max(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes above 0x7F sort after the letters.
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : ' ');
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : ' ');
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

bool BrowseCondition::test(const data::Cursor& c) const {
    int cmp = 0;
    if (value.isText()) {
        const std::string f = c.text(field);
        // Only the record's side is raised, so a bound typed as ab must be held in the condition
        // as AB, or it would equal no field.
        cmp = compareBlankFilled(exact ? f : data::upper(f), value.asText());
    } else if (value.isNumeric()) {
        data::Decimal a = c.number(field), b = value.asDecimal();
        // With decimals 2 a stored 10.004 equals 10.00; with -1 it stays above it.
        if (decimals >= 0) {
            a = a.rescaled(decimals);
            b = b.rescaled(decimals);
        }
        const auto o = a <=> b;
        cmp = o < 0 ? -1 : o > 0 ? 1 : 0;
    } else {
        const data::Date a = c.date(field), b = value.asDate();
        cmp = a < b ? -1 : a > b ? 1 : 0;
    }
    switch (op) {
        case Op::AtLeast:
            return cmp >= 0;
        case Op::AtMost:
            return cmp <= 0;
        case Op::Equal:
            return cmp == 0;
        case Op::NotEqual:
            return cmp != 0;
    }
    return false;
}

std::string BrowseCondition::describe() const {
    const std::string f = data::upper(field);
    // Indexed by Op, so the order must follow the enum.
    const char* ops[] = {">=", "<=", "=", "<>"};
    std::string lhs = value.isText() && !exact ? "UPPER(" + f + ")" : f;
    std::string rhs = value.isText()      ? quoted(value.asText())
                      : value.isNumeric() ? value.asDecimal().toString()
                                          : fromQ(dateText(value.asDate()));
    return lhs + ops[int(op)] + rhs;
}

data::Filter browseFilter(std::vector<BrowseCondition> all, const std::string& tag,
                          const std::string& lead) {
    std::string text;
    for (const BrowseCondition& c : all) text += (text.empty() ? "" : " AND ") + c.describe();
    data::Filter f;
    f.text = text;
    std::shared_ptr<data::KeyStretch> stretch;
    if (!tag.empty() && !lead.empty()) {
        data::Value from;
        std::function<std::optional<data::Value>(const data::Cursor&)> next;
        for (const BrowseCondition& c : all) {
            // An exact condition goes by the spelling as stored, which the jumps over case
            // variants do not fit, so it is left to the test.
            if (data::lower(c.field) != data::lower(lead) || c.exact) continue;
            if (c.value.isText()) {
                const std::string v = data::trimRight(c.value.asText());
                // No byte is lower than its capital form, so a record whose capitals reach From
                // has a stored key at or after From too, and seeking there skips none. A blank
                // From sets no start.
                if (c.op == BrowseCondition::Op::AtLeast && !v.empty()) from = data::Value::text(v);
                if (c.op == BrowseCondition::Op::AtMost) {
                    const std::string field = c.field;
                    next = [field, v](const data::Cursor& r) {
                        return nextCaseVariant(r.text(field), v);
                    };
                }
            } else if (!c.value.isNumeric()) {
                const data::Date d = c.value.asDate();
                if (c.op == BrowseCondition::Op::AtLeast && !d.empty())
                    from = data::Value::text(d.dtos());
                if (c.op == BrowseCondition::Op::AtMost) {
                    const std::string field = c.field;
                    next = [field, d](const data::Cursor& r) -> std::optional<data::Value> {
                        if (r.date(field) > d) return data::Value{};  // dates sort as keys
                        return std::nullopt;
                    };
                }
            }
        }
        if (!from.isNull() || next)
            stretch = std::make_shared<data::KeyStretch>(data::KeyStretch{tag, from, next});
    }
    f.stretch = stretch;
    // Moved in last, after the text and the stretch have been read from it. An empty list gives a
    // test that passes every record.
    f.test = [all = std::move(all)](const data::Cursor& c) {
        for (const BrowseCondition& k : all)
            if (!k.test(c)) return false;
        return true;
    };
    return f;
}

data::Filter orAlways(const data::Filter& f, std::function<bool(const data::Cursor&)> always,
                      const std::string& alwaysText) {
    data::Filter out;
    out.text = "(" + f.text + ") OR " + alwaysText;
    // always is asked first, and a filter without a test counts as passing each record.
    out.test = [ranges = f.test, always = std::move(always)](const data::Cursor& c) {
        return always(c) || !ranges || ranges(c);
    };
    return out;
}

SelectionRange browseRange(const QString& label, std::string field, const QString& from,
                           const QString& to, int width, const QString& status) {
    SelectionRange r = textRange(label, std::move(field), from, to, width, status);
    // boundDiffers measures a date's To against this day, so a To left on it adds no condition.
    r.farDate = data::Date::fromYmd(2099, 12, 31);
    return r;
}

bool boundDiffers(const SelectionRange& r, bool to, const data::Value& bound) {
    if (r.isDate()) return to ? bound.asDate() != r.farDate : !bound.asDate().empty();
    if (r.isNumber()) {
        const data::Decimal v = bound.isNumeric() ? bound.asDecimal() : data::Decimal{};
        const data::Decimal d = to ? r.highest : r.lowest;
        return !(v.rescaled(r.decimals) == d.rescaled(r.decimals));
    }
    const std::string u = data::upper(bound.isText() ? bound.asText() : std::string());
    if (!to) return !data::trim(u).empty();
    // With width 4, zzzz counts as the default, while ZZZ is a real bound.
    return data::trimRight(u) != std::string(size_t(r.width), 'Z');
}

std::vector<BrowseCondition> rangeConditions(const std::vector<SelectionRange>& ranges,
                                             const data::Variables& vars, bool always,
                                             const QString& alias) {
    std::vector<BrowseCondition> out;
    for (const SelectionRange& r : ranges) {
        auto [owner, field] = splitField(r.field);
        if (owner != alias.toLower()) continue;
        for (bool to : {false, true}) {
            const std::string name = fromQ(to ? r.to : r.from);
            const data::Value bound = vars.exists(name) ? vars.get(name) : rangeDefault(r, to);
            if (!always && !boundDiffers(r, to, bound)) continue;
            BrowseCondition c;
            c.field = field;
            c.op = to ? BrowseCondition::Op::AtMost : BrowseCondition::Op::AtLeast;
            if (r.isDate()) {
                c.value = data::Value::date(bound.asDate());
            } else if (r.isNumber()) {
                const data::Decimal b = bound.isNumeric() ? bound.asDecimal() : data::Decimal{};
                // With boundDecimals the bound alone is rounded and the field is compared as
                // stored: at two decimals and a To of 10.00, a stored 10.004 fails. Otherwise the
                // test rounds both and it passes.
                const bool roundBound = r.boundDecimals >= 0;
                c.value = data::Value::number(b.rescaled(roundBound ? r.boundDecimals : r.decimals));
                c.decimals = roundBound ? -1 : r.decimals;
            } else {
                c.value = data::Value::text(
                    data::trimRight(data::upper(bound.isText() ? bound.asText() : "")));
            }
            out.push_back(std::move(c));
        }
    }
    return out;
}

BrowseList equalityList(SelectionChoice choice, std::string field, bool exact) {
    BrowseList l{std::move(choice), {}};
    l.condition = [field, exact](const QString& item) -> std::optional<BrowseCondition> {
        // Blanks are trimmed for this check only; in the condition, trailing ones do not matter to
        // compareBlankFilled but leading ones do.
        if (item.trimmed() == kAll) return std::nullopt;
        const std::string v = fromQ(item);
        return BrowseCondition{field, BrowseCondition::Op::Equal,
                               data::Value::text(exact ? v : data::upper(v)), exact};
    };
    return l;
}

// ---- dfilter

void recordBrowseFilter(const data::Cursor& c, const std::string& table1,
                        const data::Paths& paths) {
    auto file = data::findNoCase(paths.startFolder(), "dfilter.dbf");
    if (!file) return;
    // A session of its own: the caller's aliases and selection stay as they are.
    data::Session own("dfilter");
    try {
        data::Cursor& d = own.open("dfilter", *file);
        d.setOrder("table1");
        if (!d.seek(data::Value::text(table1))) {
            d.append();
            d.replace("table1", data::Value::text(table1));
        }
        std::string text = c.filter() ? c.filter().text : "";
        const int width = int(d.fields()[size_t(d.fieldIndex("filter1"))].length);
        // The text is only a description, so cutting it to the field's length loses nothing but
        // its tail.
        if (int(text.size()) > width) text.resize(size_t(width));
        d.replace("filter1", data::Value::text(text));
        d.replace("order1", data::Value::text(c.order()));
    } catch (const xbase::Error&) {
        // A row held by another workstation keeps what it had.
    }
    own.closeAll();
}

}  // namespace tb::ui

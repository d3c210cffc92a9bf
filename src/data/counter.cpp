#include "data/counter.h"

#include <algorithm>

namespace tb::data {

namespace {

// The number at the start of text as the family reads it: leading blanks skipped, an
// optional sign, digits up to the first character that cannot continue; 0 otherwise.
// Kept as digit text so 20-digit counters do not overflow.
struct Number {
    bool negative = false;
    std::string digits = "0";
};

Number readNumber(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    Number n;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) n.negative = s[i++] == '-';
    size_t b = i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    std::string d(s.substr(b, i - b));
    d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
    n.digits = d.empty() ? "0" : d;
    if (n.digits == "0") n.negative = false;
    return n;
}

std::string addOne(const std::string& digits) {
    std::string d = digits;
    int i = static_cast<int>(d.size()) - 1;
    for (; i >= 0; --i) {
        if (d[i] == '9') {
            d[i] = '0';
        } else {
            ++d[i];
            return d;
        }
    }
    return "1" + d;
}

std::string subOne(const std::string& digits) {  // digits > 0
    std::string d = digits;
    for (int i = static_cast<int>(d.size()) - 1; i >= 0; --i) {
        if (d[i] == '0') {
            d[i] = '9';
        } else {
            --d[i];
            break;
        }
    }
    d.erase(0, std::min(d.find_first_not_of('0'), d.size() - 1));
    return d;
}

std::string plusOne(const Number& n) {
    if (!n.negative) return addOne(n.digits);
    std::string d = subOne(n.digits);
    return d == "0" ? d : "-" + d;
}

std::string rightAlign(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

}  // namespace

NextNumber nextNumberRule(std::string_view stored, size_t width) {
    // A blank counter (a new installation) starts at 1 rather than handing out a blank ID.
    if (trim(stored).empty()) return {rightAlign("1", width), rightAlign("2", width)};
    NextNumber n;
    n.use = std::string(stored);
    n.stored = rightAlign(plusOne(readNumber(stored)), width);
    return n;
}

std::string incnum(std::string_view last) {
    std::string_view t = last;
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    size_t width = t.size();
    size_t lead = 0;
    while (lead < t.size() && t[lead] == ' ') ++lead;
    size_t significant = t.size() - lead;
    std::string digits = plusOne(readNumber(t));
    std::string core =
        (significant > digits.size() ? std::string(significant - digits.size(), '0') : "") + digits;
    return rightAlign(core, width);
}

namespace {

// Locks record 1 once; without the lock nothing is drawn and the caller's message shows.
template <class Rule>
auto draw(RecordStore& counter, std::string_view field, Prompts* prompts,
          std::string_view failMessage, Rule rule) -> decltype(rule(Value(), FieldDef())) {
    int f = counter.fieldIndex(field);
    if (f < 0) throw xbase::Error("Variable '" + std::string(field) + "' is not found");
    if (counter.count() == 0 || !counter.lock(1)) {
        if (prompts && !failMessage.empty()) prompts->wait(failMessage);
        return std::nullopt;
    }
    try {
        const FieldDef& def = counter.fields()[f];
        auto [result, stored] = *rule(counter.value(counter.read(1), f), def);
        counter.write(1, {f}, {stored});
        counter.unlock(1);
        return std::pair{result, stored};
    } catch (...) {
        counter.unlock(1);
        throw;
    }
}

}  // namespace

std::optional<std::string> drawNextNumber(RecordStore& counter, std::string_view field,
                                          Prompts* prompts, std::string_view failMessage) {
    auto r = draw(counter, field, prompts, failMessage, [](const Value& v, const FieldDef& f) {
        NextNumber n = nextNumberRule(v.asText(), f.length);
        return std::optional{std::pair{n.use, Value::text(padRight(n.stored, f.length))}};
    });
    if (!r) return std::nullopt;
    return r->first;
}

std::optional<std::string> drawIncnum(RecordStore& counter, std::string_view field,
                                      Prompts* prompts, std::string_view failMessage) {
    auto r = draw(counter, field, prompts, failMessage, [](const Value& v, const FieldDef& f) {
        std::string n = incnum(v.asText());
        n = padRight(n, std::max<size_t>(f.length, n.size()));
        return std::optional{std::pair{n, Value::text(n)}};
    });
    if (!r) return std::nullopt;
    return r->first;
}

std::optional<Decimal> drawNumber(RecordStore& counter, std::string_view field, Prompts* prompts,
                                  std::string_view failMessage) {
    auto r = draw(counter, field, prompts, failMessage, [](const Value& v, const FieldDef&) {
        Decimal use = v.isNumeric() ? v.asDecimal() : Decimal{};
        return std::optional{std::pair{use, Value::number(use + Decimal{1, 0})}};
    });
    if (!r) return std::nullopt;
    return r->first;
}

}  // namespace tb::data

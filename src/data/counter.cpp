/*
 * Hands out serial numbers from a counter kept in the first record of a table. The draw functions
 * share one template, which locks that record, reads the field, lets a rule work out the number to
 * use and the value to leave behind, writes the latter and unlocks. Text counters follow one of
 * two rules: one gives out the stored number and leaves its successor, the other gives out the
 * successor and stores that same text. An empty result means nothing was drawn and the counter was
 * not changed.
 */
#include "data/counter.h"

#include <algorithm>

#include "data/paths.h"
#include "data/save_journal.h"

namespace tb::data {

namespace {

// The number at the start of text as the family reads it: leading blanks skipped, an
// optional sign, digits up to the first character that cannot continue; 0 otherwise.
// Kept as digit text so 20-digit counters do not overflow.
struct Number {
    bool negative = false;
    // Never empty and without leading zeros, so its length can be compared with a field width.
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
    // For all zeros the search gives npos, which min cuts to the length, so the whole text is
    // erased and the next line puts back a single "0".
    d.erase(0, std::min(d.find_first_not_of('0'), d.size()));
    n.digits = d.empty() ? "0" : d;
    // "-0" counts as plain zero, so incnum does not refuse it as negative.
    if (n.digits == "0") n.negative = false;
    return n;
}

// Adds one by carrying from the right: "199" becomes "200", and "999" runs out of digits and
// becomes "1000", one longer. Callers must therefore check the width afterwards.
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

std::string rightAlign(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

}  // namespace

// The number to use is the stored text as it came; the successor is right-aligned with blanks and
// loses leading zeros. With width 4, "0099" is used and " 100" is stored; with width 3, "999"
// gives nothing, as "1000" does not fit.
std::optional<NextNumber> nextNumberRule(std::string_view stored, size_t width) {
    const std::string t = trim(stored);
    // Stricter than incnum: a sign, a letter or an inner blank refuses the draw, where incnum
    // would read "12A" as 12.
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    std::string next = addOne(readNumber(t).digits);
    if (next.size() > width) return std::nullopt;
    return NextNumber{std::string(stored), rightAlign(next, width)};
}

// Trailing blanks are dropped and the remaining length is the width the result must keep. Leading
// zeros survive: "0099" gives "0100". "99" gives nothing even if the field has room after it.
std::optional<std::string> incnum(std::string_view last) {
    std::string_view t = last;
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    size_t width = t.size();
    size_t lead = 0;
    while (lead < t.size() && t[lead] == ' ') ++lead;
    size_t significant = t.size() - lead;
    const Number n = readNumber(t);
    if (n.negative) return std::nullopt;
    std::string digits = addOne(n.digits);
    // Blank text has no width to keep, so counting starts at "1".
    if (width == 0) return digits;
    if (digits.size() > width) return std::nullopt;
    // Zeros fill only the part that held text, and blanks fill the rest: "  07" gives "  08",
    // while "  99" grows into its blanks as " 100".
    std::string core =
        (significant > digits.size() ? std::string(significant - digits.size(), '0') : "") + digits;
    return rightAlign(core, width);
}

std::string counterRefusal(const RecordStore& counter, std::string_view field,
                           std::string_view stored, std::string_view correction) {
    std::string shown = trimRight(stored);
    std::string text = upper(field) + " of " + upper(counter.name()) + " (\"" + shown +
                       "\") has no next number - no number assigned";
    // Where to mend it: the counter stops every draw until its text is corrected.
    if (!correction.empty()) {
        // The caller's own advice replaces the file location.
        text += "\n" + std::string(correction);
    } else if (const std::filesystem::path folder = counter.folder(); !folder.empty()) {
        const std::string file = counter.name() + ".dbf";
        // The name as found on disk is shown if there is one, otherwise the plain joined path.
        text += "\nCorrect the field " + upper(field) + " of the file " +
                findNoCase(folder, file).value_or(folder / file).string();
    }
    return text;
}

namespace {

// Locks record 1 once; without the lock nothing is drawn and the caller's message shows.
// A rule that has no next number leaves the counter as it is and says why.
template <class Rule>
auto draw(RecordStore& counter, std::string_view field, Prompts* prompts,
          std::string_view failMessage, std::string_view correction, Rule rule)
    -> decltype(rule(Value(), FieldDef())) {
    int f = counter.fieldIndex(field);
    if (f < 0) throw xbase::Error("Variable '" + std::string(field) + "' is not found");
    // An empty table and a failed lock end alike, silently when no message was given.
    if (counter.count() == 0 || !counter.lock(1)) {
        if (prompts && !failMessage.empty()) prompts->wait(failMessage);
        return std::nullopt;
    }
    try {
        const FieldDef& def = counter.fields()[f];
        // Read only once the lock is held, so two stations cannot draw the same number.
        const Value now = counter.value(counter.read(1), f);
        auto next = rule(now, def);
        if (!next) {
            // Unlocked before the message, so the record is not held while it shows.
            counter.unlock(1);
            if (prompts) prompts->wait(counterRefusal(counter, field, now.asText(), correction));
            return std::nullopt;
        }
        OutsideSave outside;  // taken once, even when the save that used it is undone
        // The pair's second value goes to the table; its first is what the caller hands out.
        counter.write(1, {f}, {next->second});
        counter.unlock(1);
        return next;
    } catch (...) {
        counter.unlock(1);
        throw;
    }
}

}  // namespace

std::optional<std::string> drawNextNumber(RecordStore& counter, std::string_view field,
                                          Prompts* prompts, std::string_view failMessage,
                                          std::string_view correction) {
    auto r =
        draw(counter, field, prompts, failMessage, correction,
             [](const Value& v, const FieldDef& f) -> std::optional<std::pair<std::string, Value>> {
                 auto n = nextNumberRule(v.asText(), f.length);
                 if (!n) return std::nullopt;
                 return std::pair{n->use, Value::text(padRight(n->stored, f.length))};
             });
    if (!r) return std::nullopt;
    return r->first;
}

std::optional<std::string> drawIncnum(RecordStore& counter, std::string_view field,
                                      Prompts* prompts, std::string_view failMessage,
                                      std::string_view correction) {
    // The number handed out and the stored text are the same, padded to the field's width: a
    // counter at "0041" gives "0042" and holds "0042", where drawNextNumber would give "0041".
    auto r =
        draw(counter, field, prompts, failMessage, correction,
             [](const Value& v, const FieldDef& f) -> std::optional<std::pair<std::string, Value>> {
                 auto n = incnum(v.asText());
                 if (!n || n->size() > f.length) return std::nullopt;
                 std::string padded = padRight(*n, f.length);
                 return std::pair{padded, Value::text(padded)};
             });
    if (!r) return std::nullopt;
    return r->first;
}

std::optional<std::string> drawFromFile(const std::filesystem::path& file, std::string_view field,
                                        CounterRule rule, Prompts* prompts,
                                        std::string_view failMessage, std::string_view correction) {
    std::shared_ptr<TableStore> store;
    try {
        // Only a failure to open becomes the caller's message; errors during the draw itself pass
        // through.
        store = TableStore::openPrivate(file);
    } catch (const xbase::Error&) {
        if (prompts && !failMessage.empty()) prompts->wait(failMessage);
        return std::nullopt;
    }
    return rule == CounterRule::NextNumber
               ? drawNextNumber(*store, field, prompts, failMessage, correction)
               : drawIncnum(*store, field, prompts, failMessage, correction);
}

std::optional<Decimal> drawNumber(RecordStore& counter, std::string_view field, Prompts* prompts,
                                  std::string_view failMessage) {
    auto r = draw(counter, field, prompts, failMessage, {}, [](const Value& v, const FieldDef&) {
        // A value that is not numeric counts as zero, so zero is drawn and one is stored. This
        // rule always yields a number, so the refusal text is never needed here.
        Decimal use = v.isNumeric() ? v.asDecimal() : Decimal{};
        return std::optional{std::pair{use, Value::number(use + Decimal{1, 0})}};
    });
    if (!r) return std::nullopt;
    return r->first;
}

}  // namespace tb::data

/*
 * Recognises index expressions that join character fields and function calls, and builds their
 * keys without evaluating the whole expression. KeyPlan::make drops an outer trim, cuts the text
 * at its top-level plus signs and turns each term into a segment, giving up at the first term it
 * can not handle. Calls are registered in a SubExprs, which several plans can share. That object
 * must be reset before each new record; build then joins field bytes and cached call results into
 * the key.
 */
#include "xbase/cdx_keyplan.h"

#include <cctype>

#include "xbase/compound_index.h"

namespace tb::xbase::cdx {

int SubExprs::add(const std::string& text, const Binder& binder) {
    // Equal texts share one slot, whose number indexes all four vectors. The match is on exact
    // spelling, so UPPER(A) and upper(A) get separate slots.
    for (size_t i = 0; i < texts_.size(); ++i)
        if (texts_[i] == text) return int(i);
    exprs_.push_back(Expr::compile(text, binder));
    texts_.push_back(text);
    values_.emplace_back();
    done_.push_back(false);
    return int(texts_.size() - 1);
}

// The row is read only on the first request after a reset; without one, the previous record's text
// would come back. The reference points into values_, which a later add may move.
const std::string& SubExprs::value(int i, const Row& row) {
    size_t k = size_t(i);
    if (!done_[k]) {
        values_[k] = exprs_[k].eval(row).asText();
        done_[k] = true;
    }
    return values_[k];
}

namespace {

bool identifier(const std::string& s) {
    // The cast matters because isalpha is undefined for negative values, which a plain char above
    // 127 can be.
    if (s.empty() || !(std::isalpha(uint8_t(s[0])) || s[0] == '_')) return false;
    for (char c : s)
        if (!(std::isalnum(uint8_t(c)) || c == '_')) return false;
    return true;
}

// NAME( ... ) with the closing parenthesis at the very end.
bool wholeCall(const std::string& s, std::string* name = nullptr, std::string* inner = nullptr) {
    size_t open = s.find('(');
    if (open == std::string::npos || s.back() != ')' || !identifier(trim(s.substr(0, open))))
        return false;
    int depth = 0;
    char quote = 0;
    for (size_t i = open; i < s.size(); ++i) {
        char c = s[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0 && i + 1 != s.size()) {
            // The first parenthesis closed before the end, as in F(A)+G(B), so the text is not a
            // single call.
            return false;
        }
    }
    if (name) *name = trim(s.substr(0, open));
    if (inner) *inner = s.substr(open + 1, s.size() - open - 2);
    return depth == 0 && !quote;
}

// Splits at top-level '+'; fails on any other top-level operator character.
bool splitPlus(const std::string& s, std::vector<std::string>& terms) {
    int depth = 0;
    char quote = 0;
    std::string cur;
    for (char c : s) {
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (depth == 0 && c == '+') {
            // A plus inside parentheses or quotes never gets here: A+F(B+C) gives the terms A and
            // F(B+C).
            terms.push_back(trim(cur));
            cur.clear();
            continue;
        } else if (depth == 0 && !(std::isalnum(uint8_t(c)) || c == '_' || c == ' ')) {
            return false;
        }
        cur += c;
    }
    terms.push_back(trim(cur));
    return depth == 0 && !quote;
}

}  // namespace

std::optional<KeyPlan> KeyPlan::make(const std::string& text, const Table& table, int width,
                                     SubExprs& subs) {
    std::string body = trim(text);
    std::string name, inner;
    // Trailing blanks come back as key padding, so an outer TRIM changes nothing.
    if (wholeCall(body, &name, &inner)) {
        for (char& c : name) c = char(std::toupper(uint8_t(c)));
        // Only one outer layer goes. TRIM(A)+B is not a single call, so its TRIM stays and is
        // evaluated as a term.
        if (name == "TRIM" || name == "RTRIM") body = trim(inner);
    }
    std::vector<std::string> terms;
    if (!splitPlus(body, terms)) return std::nullopt;
    TableBinder binder(table);
    KeyPlan plan;
    plan.width_ = width;
    int total = 0;
    for (const std::string& t : terms) {
        Segment seg;
        if (identifier(t)) {
            auto b = binder.bind("", t);
            if (!b) return std::nullopt;
            const FieldDef& f = table.fields()[size_t(b->slot)];
            // build copies the field's raw bytes and has no step for NULL, so a nullable field
            // rules out a plan.
            if (f.type != 'C' || (f.flags & fieldflag::Nullable)) return std::nullopt;
            seg.offset = f.offset;
            seg.length = f.length;
        } else if (wholeCall(t)) {
            TableBinder sub(table);
            Expr e = Expr::compile(t, sub);
            if (e.kind() != Value::Kind::Text || sub.boundNullable()) return std::nullopt;
            // The slot stays in subs even if a later term rejects the plan, but it is evaluated
            // only when asked for.
            seg.sub = subs.add(t, sub);
            seg.length = uint32_t(e.width());
        } else {
            return std::nullopt;
        }
        total += int(seg.length);
        plan.segs_.push_back(seg);
    }
    // The declared widths must add up exactly: fields of 10 and 5 make a plan for width 15, not
    // for 20.
    if (total != width) return std::nullopt;
    return plan;
}

void KeyPlan::build(const Record& rec, const Row& row, SubExprs& subs, std::string& out) const {
    const size_t start = out.size();
    for (const Segment& s : segs_) {
        if (s.sub < 0) {
            out.append(rec.bytes, s.offset, s.length);
        } else {
            // The result goes in at its actual length, so a short one pulls the next segment
            // forward and the padding lands at the end of the key.
            out += subs.value(s.sub, row);
        }
    }
    out.resize(start + size_t(width_), ' ');
}

}  // namespace tb::xbase::cdx

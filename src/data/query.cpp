#include "data/query.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <random>
#include <system_error>

#include "data/paths.h"

namespace tb::data {

namespace fs = std::filesystem;

std::pair<Value, Value> rangeDefaults(const FieldDef& f) {
    switch (f.type) {
        case 'C':
        case 'V':
            return {Value::text(std::string(f.length, ' ')),
                    Value::text(std::string(f.length, 'Z'))};
        case 'N':
        case 'F': {
            int intDigits = f.length - (f.decimals > 0 ? f.decimals + 1 : 0);
            int digits = std::clamp(intDigits + f.decimals, 1, 18);
            int64_t units = 1;
            for (int i = 0; i < digits; ++i) units *= 10;
            return {Value::number(Decimal{0, f.decimals}),
                    Value::number(Decimal{units - 1, f.decimals})};
        }
        case 'I':
            return {Value::integer(0), Value::integer(INT32_MAX)};
        case 'B':
            return {Value::dbl(0), Value::dbl(1e300)};
        case 'D':
            return {Value::date(Date{}), Value::date(Date::fromYmd(9999, 12, 31))};
        case 'T':
            return {Value::datetime(DateTime{}),
                    Value::datetime(DateTime{Date::fromYmd(9999, 12, 31).jdn, 86399999})};
        case 'L':
            return {Value::logical(false), Value::logical(true)};
        default:
            return {Value(), Value()};
    }
}

namespace {

std::string rangeText(const Value& v, const Range& r, size_t width) {
    std::string s = v.asText();
    if (r.upperCase) s = upper(s);
    if (r.how == TextCompare::Full && s.size() < width) s.resize(width, ' ');
    if (r.how == TextCompare::Shorter) s = trimRight(s);
    return s;
}

}  // namespace

bool inRange(const Value& value, const Range& r, size_t width) {
    if (value.isText() || value.kind() == Value::Kind::Binary) {
        std::string v = rangeText(value, r, width);
        // The value keeps its blanks for the shorter-length test: only bounds are cut.
        if (r.how == TextCompare::Shorter) v = r.upperCase ? upper(value.asText()) : value.asText();
        return compareText(rangeText(r.from, r, width), v, r.how) <= 0 &&
               compareText(v, rangeText(r.to, r, width), r.how) <= 0;
    }
    return compare(r.from, value) <= 0 && compare(value, r.to) <= 0;
}

Selection& Selection::range(Range r) {
    int idx = -2;
    size_t width = 0;
    tests_.push_back([r = std::move(r), idx, width](const Cursor& c) mutable {
        if (idx == -2) {
            idx = c.fieldIndex(r.field);
            if (idx < 0) throw xbase::Error("Variable '" + r.field + "' is not found");
            width = c.fields()[idx].length;
        }
        return inRange(c.get(idx), r, width);
    });
    return *this;
}

Selection& Selection::equals(std::string field, Value v, TextCompare how) {
    tests_.push_back([field = std::move(field), v = std::move(v), how](const Cursor& c) {
        return compare(c.get(field), v, how) == 0;
    });
    return *this;
}

Selection& Selection::where(Predicate p) {
    tests_.push_back(std::move(p));
    return *this;
}

bool Selection::test(const Cursor& c) const {
    for (const auto& t : tests_)
        if (!t(c)) return false;
    return true;
}

Predicate Selection::predicate() const {
    auto tests = tests_;
    return [tests](const Cursor& c) {
        for (const auto& t : tests)
            if (!t(c)) return false;
        return true;
    };
}

namespace {

// Puts the source back where it stood, whatever the query did to it.
class KeepPosition {
  public:
    explicit KeepPosition(Cursor& c)
        : c_(c), recno_(c.recno()), eof_(c.eof()), showDeleted_(c.showDeleted()) {}
    ~KeepPosition() {
        c_.setShowDeleted(showDeleted_);
        if (eof_ || !c_.go(recno_)) c_.goEof();
    }

  private:
    Cursor& c_;
    RecNo recno_;
    bool eof_;
    bool showDeleted_;
};

}  // namespace

std::shared_ptr<MemoryStore> selectRows(const SelectSpec& sel, std::string name) {
    if (!sel.source) throw xbase::Error("No source for the query");
    Cursor& src = *sel.source;
    std::vector<int> cols;
    std::vector<FieldDef> fields;
    auto addField = [&](FieldDef f) {
        for (const auto& g : fields)
            if (upper(g.name) == upper(f.name)) f.name += "_b";
        f.flags &= static_cast<uint8_t>(~xbase::fieldflag::System);
        fields.push_back(std::move(f));
    };
    if (sel.columns.empty()) {
        for (size_t i = 0; i < src.fields().size(); ++i) cols.push_back(static_cast<int>(i));
    } else {
        for (const auto& c : sel.columns) {
            int i = src.fieldIndex(c);
            if (i < 0) throw xbase::Error("Variable '" + c + "' is not found");
            cols.push_back(i);
        }
    }
    for (int i : cols) addField(src.fields()[i]);
    std::vector<std::vector<int>> joinCols;
    for (const auto& j : sel.joins) {
        std::vector<int> jc;
        for (const auto& c : j.columns) {
            int i = j.other->fieldIndex(c);
            if (i < 0) throw xbase::Error("Variable '" + c + "' is not found");
            jc.push_back(i);
            addField(j.other->fields()[i]);
        }
        joinCols.push_back(std::move(jc));
    }

    std::vector<std::vector<Value>> rows;
    {
        KeepPosition keep(src);
        if (sel.keepDeleted) src.setShowDeleted(true);
        auto takeRow = [&]() {
            if (!sel.where.test(src)) return;
            std::vector<Value> row;
            row.reserve(fields.size());
            for (int i : cols) row.push_back(src.get(i));
            for (size_t j = 0; j < sel.joins.size(); ++j) {
                const Join& jn = sel.joins[j];
                bool found = jn.other->seek(jn.key(src), jn.how);
                if (!found && jn.inner) return;
                for (int i : joinCols[j])
                    row.push_back(found ? jn.other->get(i) : blankValue(jn.other->fields()[i]));
            }
            rows.push_back(std::move(row));
        };
        if (sel.orderRange) {
            const Range& r = *sel.orderRange;
            int idx = src.fieldIndex(r.field);
            if (idx < 0) throw xbase::Error("Variable '" + r.field + "' is not found");
            size_t width = src.fields()[idx].length;
            Value from = r.from;
            if (from.isText() && r.how != TextCompare::Shorter)
                from = Value::text(trimRight(from.asText()));
            Range upperOnly = r;
            upperOnly.from = rangeDefaults(src.fields()[idx]).first;
            src.seek(from, TextCompare::Shorter, true);
            for (; !src.eof(); src.skip(1)) {
                Value v = src.get(idx);
                if (!inRange(v, upperOnly, width)) break;  // past the end of the range
                if (inRange(v, r, width)) takeRow();
            }
        } else {
            for (bool ok = src.goTop(); ok; ok = src.skip(1)) takeRow();
        }
    }

    if (!sel.orderBy.empty()) {
        std::vector<std::pair<int, bool>> keys;
        for (const auto& k : sel.orderBy) {
            int found = -1;
            for (size_t i = 0; i < fields.size(); ++i)
                if (upper(fields[i].name) == upper(k.column)) found = static_cast<int>(i);
            if (found < 0) throw xbase::Error("Variable '" + k.column + "' is not found");
            keys.emplace_back(found, k.descending);
        }
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            for (auto [i, desc] : keys) {
                int c = compare(a[i], b[i], TextCompare::Full);
                if (c != 0) return desc ? c > 0 : c < 0;
            }
            return false;
        });
    }

    auto out = std::make_shared<MemoryStore>(std::move(name), fields);
    for (const auto& row : rows) out->append(row);
    return out;
}

// Work tables

namespace {

std::string randomStem() {
    static const char chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937_64 gen(
        std::random_device{}() ^
        static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::string s = "_";
    for (int i = 0; i < 7; ++i) s += chars[gen() % 36];
    return s;
}

}  // namespace

std::unique_ptr<WorkTable> WorkTable::create(const fs::path& folder,
                                             const std::vector<FieldDef>& fields) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string stem = randomStem();
        // Another workstation may hold the name in any letter case.
        bool taken = false;
        for (const char* ext : {".dbf", ".fpt", ".cdx"})
            taken = taken || findNoCase(folder, stem + ext).has_value();
        if (taken) continue;
        fs::path file = folder / (stem + ".dbf");
        // "x": created here or not at all, so two workstations never share a name.
        std::FILE* claim = std::fopen(file.string().c_str(), "wx");
        if (!claim) continue;
        std::fclose(claim);
        std::unique_ptr<WorkTable> w(new WorkTable(file));
        std::vector<FieldDef> defs;
        for (const auto& f : fields) {
            std::string n = upper(f.name).substr(0, 10);
            defs.push_back(xbase::field(n, f.type, f.length, f.decimals,
                                        f.flags & static_cast<uint8_t>(~xbase::fieldflag::System)));
        }
        xbase::Table::create(file, defs);
        return w;
    }
    throw xbase::Error(folder.string() + ": no free work table name");
}

WorkTable::~WorkTable() { remove(); }

std::string WorkTable::alias() const { return lower(path_.stem().string()); }

void WorkTable::remove() {
    if (removed_) return;
    removed_ = true;
    std::error_code ec;
    for (const char* ext : {".dbf", ".fpt", ".cdx", ".idx"})
        if (auto f = findNoCase(path_.parent_path(), path_.stem().string() + ext))
            fs::remove(*f, ec);
}

void writeRows(RecordStore& rows, xbase::Table& target) {
    std::vector<int> map;
    for (const auto& f : rows.fields())
        map.push_back(target.fieldIndex(upper(f.name).substr(0, 10)));
    uint32_t n = rows.count();
    for (uint32_t r = 1; r <= n; ++r) {
        StoredRow row = rows.read(r);
        xbase::Record rec = target.blankRecord();
        for (size_t i = 0; i < map.size(); ++i)
            if (map[i] >= 0) target.set(rec, map[i], rows.value(row, static_cast<int>(i)));
        target.append(std::move(rec));
    }
    target.flush();
}

std::unique_ptr<WorkTable> selectIntoWorkTable(const SelectSpec& sel, const fs::path& folder) {
    auto rows = selectRows(sel);
    auto w = WorkTable::create(folder, rows->fields());
    auto t = xbase::Table::open(w->path(), xbase::OpenMode::Exclusive);
    writeRows(*rows, *t);
    return w;
}

std::shared_ptr<MemoryStore> groupTotals(Cursor& source, const std::vector<std::string>& keys,
                                         const std::vector<std::string>& sums, std::string name) {
    std::vector<int> k, s;
    std::vector<FieldDef> fields;
    for (const auto& n : keys) {
        int i = source.fieldIndex(n);
        if (i < 0) throw xbase::Error("Variable '" + n + "' is not found");
        k.push_back(i);
        fields.push_back(source.fields()[i]);
    }
    for (const auto& n : sums) {
        int i = source.fieldIndex(n);
        if (i < 0) throw xbase::Error("Variable '" + n + "' is not found");
        s.push_back(i);
        FieldDef f = source.fields()[i];
        f.type = 'N';
        f.length = static_cast<uint16_t>(std::min(20, f.length + 4));
        fields.push_back(f);
    }
    fields.push_back(xbase::field("CNT", 'N', 10));

    auto less = [](const std::vector<Value>& a, const std::vector<Value>& b) {
        for (size_t i = 0; i < a.size(); ++i) {
            int c = compare(a[i], b[i], TextCompare::Full);
            if (c != 0) return c < 0;
        }
        return false;
    };
    std::map<std::vector<Value>, std::pair<std::vector<Decimal>, int64_t>, decltype(less)> groups(
        less);
    {
        KeepPosition keep(source);
        for (bool ok = source.goTop(); ok; ok = source.skip(1)) {
            std::vector<Value> key;
            for (int i : k) key.push_back(source.get(i));
            auto& g = groups[key];
            if (g.first.empty()) g.first.assign(s.size(), Decimal{});
            for (size_t j = 0; j < s.size(); ++j) {
                Value v = source.get(s[j]);
                if (v.isNumeric()) g.first[j] = g.first[j] + v.asDecimal();
            }
            ++g.second;
        }
    }
    auto out = std::make_shared<MemoryStore>(std::move(name), fields);
    for (const auto& [key, g] : groups) {
        std::vector<Value> row = key;
        for (const Decimal& d : g.first) row.push_back(Value::number(d));
        row.push_back(Value::number(Decimal{g.second, 0}));
        out->append(row);
    }
    return out;
}

}  // namespace tb::data

/*
 * Runs queries over a cursor and delivers the rows in memory, in a temporary table on disk or as
 * group totals. makePlan turns column names into indexes, walk steps the source through the rows
 * to read, Selection tests the current row, and Plan builds the result row or just its sort keys.
 * Conditions, join keys and computed columns read the row the source stands on, so they must run
 * before it moves. The source gets its position back afterwards; cursors used for joins stay where
 * the last seek left them.
 */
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

// Gives the bounds used when no limit is entered. A numeric field of length 8 with 2 decimals has
// 5 whole digits, so 7 digits in all: units reaches 10000000 and the upper bound is 99999.99.
// Types without a case get two nulls.
std::pair<Value, Value> rangeDefaults(const FieldDef& f) {
    switch (f.type) {
        case 'C':
        case 'V':
            return {Value::text(std::string(f.length, ' ')),
                    Value::text(std::string(f.length, 'Z'))};
        case 'N':
        case 'F': {
            int intDigits = f.length - (f.decimals > 0 ? f.decimals + 1 : 0);
            // Eighteen digits is the limit because 10 to the 18th still fits a signed 64-bit
            // integer and 10 to the 19th does not.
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

// Brings text to the form its comparison needs: at width 5, "AB" is padded to five characters for
// Full, while "AB" with trailing blanks is cut back to two for Shorter.
std::string rangeText(const Value& v, const Range& r, size_t width) {
    std::string s = v.asText();
    if (r.upperCase) s = upper(s);
    if (r.how == TextCompare::Full && s.size() < width) s.resize(width, ' ');
    if (r.how == TextCompare::Shorter) s = trimRight(s);
    return s;
}

}  // namespace

// Both bounds belong to the range. Under Shorter with a lower bound of "AB", a stored "A" followed
// by blanks stays outside because its blank is compared with the B; cut to "A" it would match on
// one letter.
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
    // -2 means the field has not been looked up yet, as -1 is the answer for a missing one. The
    // lookup waits for the first row, so an unknown field goes unnoticed on an empty source. The
    // index is then kept, so later cursors given to the same test need the same field layout.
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

// Tests run in the order they were added and stop at the first failure, so cheap ones belong
// first. A selection without tests passes every row.
bool Selection::test(const Cursor& c) const {
    for (const auto& t : tests_)
        if (!t(c)) return false;
    return true;
}

// Works on a copy of the tests, so the result stays usable after this Selection changes or is
// gone.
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
    // Also runs when a query throws. A source that stood at the end, or whose record can no longer
    // be reached, is left at the end.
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

namespace {

// What a query reads and makes of each source row.
struct Plan {
    // The plan refers to the source and the spec without copying them, so both must outlive it.
    Cursor& src;
    const SelectSpec& sel;
    std::vector<int> cols;
    std::vector<FieldDef> fields;
    // One entry per join, left empty for a lookup, so that the index of a join is also its index
    // here.
    std::vector<std::vector<int>> joinCols;
    std::vector<std::pair<int, bool>> keyCols;  // result column, descending
    std::vector<int> computedAt;                // the column a computed one replaces, or -1

    // The result row of the current source row; false when an inner join drops it.
    bool row(std::vector<Value>& out) const {
        // Values go out as source columns, then joins, then computed columns. makePlan adds the
        // fields in the same order, and the two must change together, since values and fields are
        // matched by position.
        out.clear();
        out.reserve(fields.size());
        for (int i : cols) out.push_back(src.get(i));
        for (size_t j = 0; j < sel.joins.size(); ++j) {
            const Join& jn = sel.joins[j];
            if (jn.lookup) {
                const std::vector<Value>* found = jn.lookup->find(jn.key(src));
                if (!found && jn.inner) return false;
                for (size_t c = 0; c < jn.lookup->fields().size(); ++c)
                    out.push_back(found ? (*found)[c] : blankValue(jn.lookup->fields()[c]));
                continue;
            }
            // The seek moves the joined cursor and the values below are read from where it lands.
            // Without a match an outer join still fills its columns with blanks, so the row keeps
            // its width.
            bool found = jn.other->seek(jn.key(src), jn.how);
            if (!found && jn.inner) return false;
            for (int i : joinCols[j])
                out.push_back(found ? jn.other->get(i) : blankValue(jn.other->fields()[i]));
        }
        for (size_t c = 0; c < sel.computed.size(); ++c) {
            if (computedAt[c] < 0)
                out.push_back(sel.computed[c].value(src));
            else
                out[size_t(computedAt[c])] = sel.computed[c].value(src);
        }
        return true;
    }

    // Only the sort keys of the current source row (a key column of a join or a computed
    // column is made as for the row); false when an inner join drops it.
    bool keys(std::vector<Value>& out) const {
        out.clear();
        bool fromSource = true;
        // Sort keys can come straight from the source when they all lie among its columns and no
        // computed column replaces them. With 10 source columns, a key at position 12 belongs to a
        // join or a computed column, and the whole row has to be built.
        for (auto [i, desc] : keyCols) fromSource = fromSource && i < int(cols.size());
        for (int at : computedAt)
            for (auto [i, desc] : keyCols) fromSource = fromSource && i != at;
        if (!fromSource) {
            std::vector<Value> whole;
            if (!row(whole)) return false;
            for (auto [i, desc] : keyCols) out.push_back(std::move(whole[size_t(i)]));
            return true;
        }
        // The short way must drop the same rows as row() does, so inner joins are still checked
        // for a match.
        for (size_t j = 0; j < sel.joins.size(); ++j)
            if (sel.joins[j].inner && !joinFound(j)) return false;
        for (auto [i, desc] : keyCols) out.push_back(src.get(cols[size_t(i)]));
        return true;
    }

    bool joinFound(size_t j) const {
        const Join& jn = sel.joins[j];
        if (jn.lookup) return jn.lookup->find(jn.key(src)) != nullptr;
        return jn.other->seek(jn.key(src), jn.how);
    }

    // Takes vectors that hold just the keys, numbered as in keyCols, and not whole result rows.
    // Equal keys give false both ways, which lets a stable sort keep the reading order.
    bool less(const std::vector<Value>& a, const std::vector<Value>& b) const {
        for (size_t k = 0; k < keyCols.size(); ++k) {
            int c = compare(a[k], b[k], TextCompare::Full);
            if (c != 0) return keyCols[k].second ? c > 0 : c < 0;
        }
        return false;
    }
};

// Resolves all names before the first row is read, so a misspelt column fails before any output
// exists.
Plan makePlan(const SelectSpec& sel) {
    if (!sel.source) throw xbase::Error("No source for the query");
    Plan p{*sel.source, sel, {}, {}, {}, {}, {}};
    Cursor& src = p.src;
    // Keeps result names distinct whatever their letter case. A second CODE becomes CODE_b; a
    // third meets CODE, then CODE_b in the same pass, and ends as CODE_b_b. The System flag is
    // cleared so the result holds ordinary columns.
    auto addField = [&](FieldDef f) {
        for (const auto& g : p.fields)
            if (upper(g.name) == upper(f.name)) f.name += "_b";
        f.flags &= static_cast<uint8_t>(~xbase::fieldflag::System);
        p.fields.push_back(std::move(f));
    };
    if (sel.columns.empty()) {
        for (size_t i = 0; i < src.fields().size(); ++i) p.cols.push_back(static_cast<int>(i));
    } else {
        for (const auto& c : sel.columns) {
            int i = src.fieldIndex(c);
            if (i < 0) throw xbase::Error("Variable '" + c + "' is not found");
            p.cols.push_back(i);
        }
    }
    for (int i : p.cols) addField(src.fields()[i]);
    for (const auto& j : sel.joins) {
        std::vector<int> jc;
        if (j.lookup) {
            for (const FieldDef& f : j.lookup->fields()) addField(f);
        } else {
            for (const auto& c : j.columns) {
                int i = j.other->fieldIndex(c);
                if (i < 0) throw xbase::Error("Variable '" + c + "' is not found");
                jc.push_back(i);
                addField(j.other->fields()[i]);
            }
        }
        p.joinCols.push_back(std::move(jc));
    }
    for (const ComputedColumn& c : sel.computed) {
        int at = -1;
        // A computed column named like an existing one takes over its place and keeps that field's
        // type and width; otherwise it gets a new column at the end.
        for (size_t i = 0; i < p.fields.size(); ++i)
            if (upper(p.fields[i].name) == upper(c.field.name)) at = static_cast<int>(i);
        p.computedAt.push_back(at);
        if (at < 0) addField(c.field);
    }
    for (const auto& k : sel.orderBy) {
        int found = -1;
        // Sort columns are looked up in the result, so joined, renamed and computed columns can be
        // used, but a source column left out of the result cannot.
        for (size_t i = 0; i < p.fields.size(); ++i)
            if (upper(p.fields[i].name) == upper(k.column)) found = static_cast<int>(i);
        if (found < 0) throw xbase::Error("Variable '" + k.column + "' is not found");
        p.keyCols.emplace_back(found, k.descending);
    }
    return p;
}

// Calls take() on every source row the selection reads (before its conditions are tested).
void walk(const SelectSpec& sel, Cursor& src, const std::function<void()>& take) {
    // Declared first so that position and deleted setting come back even when take() throws.
    KeepPosition keep(src);
    if (sel.keepDeleted) src.setShowDeleted(true);
    int64_t read = 0;
    // Progress counts rows read, including those the conditions then reject.
    auto counted = [&] {
        take();
        ++read;
        if (sel.progress) sel.progress(read);
    };
    // This way needs a source ordered on the range's field, because the walk ends at the first
    // value past the upper bound.
    if (sel.orderRange) {
        const Range& r = *sel.orderRange;
        int idx = src.fieldIndex(r.field);
        if (idx < 0) throw xbase::Error("Variable '" + r.field + "' is not found");
        size_t width = src.fields()[idx].length;
        Value from = sel.orderFrom ? *sel.orderFrom : r.from;
        if (from.isText() && r.how != TextCompare::Shorter)
            from = Value::text(trimRight(from.asText()));
        // With the lower bound opened, a failed test means the end is passed. In a range from "B"
        // to "D", an "A" met first is skipped, "C" is taken and "E" stops the walk.
        Range upperOnly = r;
        upperOnly.from = rangeDefaults(src.fields()[idx]).first;
        src.seek(from, TextCompare::Shorter, true);
        for (; !src.eof(); src.skip(1)) {
            Value v = src.get(idx);
            if (!inRange(v, upperOnly, width)) break;  // past the end of the range
            if (inRange(v, r, width)) counted();
        }
    } else if (sel.sequential) {
        // Record order straight from the store: no tag is read.
        const uint32_t n = src.store().count();
        // Records are addressed by number here, so the deleted flag and the cursor's own filter
        // are tested by hand.
        for (uint32_t r = 1; r <= n; ++r) {
            if (!src.go(r)) continue;
            if (!sel.keepDeleted && src.deleted()) continue;
            if (src.filter() && !src.filter().test(src)) continue;
            counted();
        }
    } else {
        for (bool ok = src.goTop(); ok; ok = src.skip(1)) counted();
    }
}

}  // namespace

std::shared_ptr<MemoryStore> selectRows(const SelectSpec& sel, std::string name) {
    Plan p = makePlan(sel);
    std::vector<std::vector<Value>> rows;
    std::vector<Value> row;
    // Conditions are tested before the row is built, so rejected rows cost no join lookups.
    walk(sel, p.src, [&] {
        if (sel.where.test(p.src) && p.row(row)) rows.push_back(row);
    });
    if (!p.keyCols.empty()) {
        // Unlike Plan::less, this compares finished rows, so keys are found by result column. The
        // sort is stable: rows with equal keys stay in the order they were read.
        auto keyLess = [&](const std::vector<Value>& a, const std::vector<Value>& b) {
            for (auto [i, desc] : p.keyCols) {
                int c = compare(a[i], b[i], TextCompare::Full);
                if (c != 0) return desc ? c > 0 : c < 0;
            }
            return false;
        };
        std::stable_sort(rows.begin(), rows.end(), keyLess);
    }
    auto out = std::make_shared<MemoryStore>(std::move(name), p.fields);
    for (const auto& r : rows) out->append(r);
    return out;
}

// Reads the key and the wanted columns of the whole table into memory once, so joins need no
// seeks. Later changes to the table do not show in the lookup.
Lookup::Lookup(Cursor& table, std::string keyField, std::vector<std::string> columns,
               bool upperCase)
    : upper_(upperCase) {
    const int key = table.fieldIndex(keyField);
    if (key < 0) throw xbase::Error("Variable '" + keyField + "' is not found");
    std::vector<int> cols;
    for (const auto& c : columns) {
        int i = table.fieldIndex(c);
        if (i < 0) throw xbase::Error("Variable '" + c + "' is not found");
        cols.push_back(i);
        fields_.push_back(table.fields()[size_t(i)]);
    }
    SelectSpec walkAll;
    walkAll.source = &table;
    walkAll.sequential = true;
    walk(walkAll, table, [&] {
        std::string k = keyOf(table.get(key));
        // The first record in record order wins when a key occurs more than once.
        if (rows_.count(k)) return;
        std::vector<Value> v;
        v.reserve(cols.size());
        for (int i : cols) v.push_back(table.get(i));
        rows_.emplace(std::move(k), std::move(v));
    });
}

// Used for storing and for finding, so both sides agree: a key padded to its field width matches
// the same text without blanks, and letter case is levelled when upper_ is set.
std::string Lookup::keyOf(const Value& v) const {
    std::string k = v.isText() ? trimRight(v.asText()) : v.asText();
    return upper_ ? upper(k) : k;
}

// The pointer leads into the lookup's own rows and is good as long as the lookup lives; null means
// no such key.
const std::vector<Value>* Lookup::find(const Value& key) const {
    auto it = rows_.find(keyOf(key));
    return it == rows_.end() ? nullptr : &it->second;
}

Throttle::Throttle(std::function<void(int64_t)> report, int intervalMs)
    : report_(std::move(report)),
      intervalMs_(intervalMs),
      started_(std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
                   .count()) {}

void Throttle::operator()(int64_t done) {
    if (!report_) return;
    const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count() -
                        started_;
    // A negative lastAt_ means nothing has been reported yet, so that call goes through. With an
    // interval of 200, a report at 0 silences a call at 150, and one at 200 reports again.
    if (lastAt_ >= 0 && now - lastAt_ < intervalMs_) return;
    lastAt_ = now;
    report_(done);
}

// Ignores the interval, so the final count is reported even right after another report.
void Throttle::finish(int64_t done) {
    if (report_) report_(done);
}

// Work tables

namespace {

// Makes an underscore and 7 characters out of 36, about 78 billion stems. The generator is seeded
// once per process from the random device and the clock, so stations starting together are
// unlikely to run through the same names.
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
        // A leftover memo or index file also rules a stem out, as it would be taken for part of
        // the new table.
        for (const char* ext : {".dbf", ".fpt", ".cdx"})
            taken = taken || findNoCase(folder, stem + ext).has_value();
        if (taken) continue;
        fs::path file = folder / (stem + ".dbf");
        // "x": created here or not at all, so two workstations never share a name.
        std::FILE* claim = std::fopen(file.string().c_str(), "wx");
        // A failed claim, whatever its cause, leads to another name; a folder that cannot be
        // written ends in the error after 100 tries.
        if (!claim) continue;
        std::fclose(claim);
        // From here the object owns the file, so if building the table throws, its destructor
        // deletes what was claimed.
        std::unique_ptr<WorkTable> w(new WorkTable(file));
        std::vector<FieldDef> defs;
        for (const auto& f : fields) {
            // DBF field names hold 10 characters, so DESCRIPTION becomes DESCRIPTIO. writeRows
            // cuts names the same way to find them again.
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

// Deletes once, by explicit call or from the destructor. Deletion errors go into ec and are
// dropped, since a destructor must not throw.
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
    // Fields the target lacks map to a negative index and are skipped; target fields without a
    // counterpart keep their blank value.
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

namespace {

// Whether the work table's records are the source table's records byte for byte: every
// column, nothing joined or computed, no pending changes, the same fields at the same places.
bool copiesRecords(const SelectSpec& sel, const Plan& p, xbase::Table& work) {
    // Joined or added columns would change the record, so the one kind of computed column allowed
    // is one that replaces a column in place.
    if (!sel.columns.empty() || !sel.joins.empty()) return false;
    for (int at : p.computedAt)
        if (at < 0) return false;
    // Pending changes live in the cursor and not in the stored bytes, so a byte copy would lose
    // them.
    if (p.src.hasChanges()) return false;
    auto* store = dynamic_cast<TableStore*>(&p.src.store());
    if (!store) return false;
    xbase::Table& from = store->table();
    if (from.recordLength() != work.recordLength()) return false;
    const auto& a = from.fields();
    const auto& b = work.fields();
    if (a.size() != b.size()) return false;
    // Offsets and null bits matter as much as types and widths, because the copied bytes are read
    // back through the new table's own field list.
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].type != b[i].type || a[i].length != b[i].length ||
            a[i].decimals != b[i].decimals || a[i].offset != b[i].offset ||
            a[i].nullBit != b[i].nullBit || a[i].lengthBit != b[i].lengthBit ||
            (a[i].type == 'M' && a[i].length != 4))
            return false;
    return true;
}

}  // namespace

// Works in two passes: the first keeps sort keys and record numbers of the passing rows, the
// second writes the rows in sorted order. Whole rows are thus not held in memory together,
// whatever the size of the result.
std::unique_ptr<WorkTable> selectIntoWorkTable(const SelectSpec& sel, const fs::path& folder) {
    Plan p = makePlan(sel);
    // The passing rows' sort keys and record numbers; read in record order (or the walk's),
    // a stable sort keeps that order among equal keys.
    struct Passed {
        std::vector<Value> keys;
        RecNo recno;
        std::vector<Value> computed;  // when the records may be copied
    };
    // These conditions are also part of copiesRecords, so whenever the records are copied, the
    // computed values have been collected in the first pass.
    const bool mayCopy = sel.columns.empty() && sel.joins.empty() &&
                         std::all_of(p.computedAt.begin(), p.computedAt.end(),
                                     [](int at) { return at >= 0; });
    std::vector<Passed> passed;
    std::vector<Value> row;
    walk(sel, p.src, [&] {
        if (!sel.where.test(p.src)) return;
        Passed one{{}, p.src.recno(), {}};
        if (!p.keys(one.keys)) return;
        if (mayCopy)
            for (const ComputedColumn& c : sel.computed) one.computed.push_back(c.value(p.src));
        passed.push_back(std::move(one));
    });
    // Without sort columns less() is false for all pairs and the walk's order stands.
    std::stable_sort(passed.begin(), passed.end(),
                     [&](const Passed& a, const Passed& b) { return p.less(a.keys, b.keys); });
    auto w = WorkTable::create(folder, p.fields);
    // Declared after w, so on an exception the table is let go before w deletes its files.
    auto t = xbase::Table::open(w->path(), xbase::OpenMode::Exclusive);
    if (copiesRecords(sel, p, *t)) {
        // The same record layout: the stored bytes go across, memo texts into the new memo.
        xbase::Table& from = static_cast<TableStore&>(p.src.store()).table();
        std::vector<int> memos;
        for (size_t i = 0; i < t->fields().size(); ++i)
            if (t->fields()[i].type == 'M') memos.push_back(int(i));
        const xbase::Record blank = t->blankRecord();
        for (const Passed& one : passed) {
            const xbase::Record rec = from.read(one.recno);
            xbase::Record copy = rec;
            // The first byte of a DBF record is its deletion mark; a blank makes the copy a live
            // record even when the source record was deleted.
            copy.bytes[0] = ' ';
            for (int i : memos) {
                const FieldDef& f = t->fields()[size_t(i)];
                // The copied memo reference points into the source's memo file. It is blanked
                // first, and set() then stores the text in the new table's memo; an empty memo
                // keeps the blank reference.
                copy.bytes.replace(f.offset, f.length, blank.bytes, f.offset, f.length);
                const Value v = from.get(rec, i);
                if (!v.asText().empty()) t->set(copy, i, v);
            }
            // Computed columns in their columns' places, as the first pass made them.
            for (size_t c = 0; c < one.computed.size(); ++c)
                t->set(copy, p.computedAt[c], one.computed[c]);
            t->append(std::move(copy));
        }
        t->flush();
        return w;
    }
    {
        KeepPosition keep(p.src);
        // Needed again because the first walk has put the source's setting back. Without it,
        // deleted records chosen in the first pass could not be relied on to be reachable here.
        if (sel.keepDeleted) p.src.setShowDeleted(true);
        for (const Passed& one : passed) {
            // A record that can no longer be reached, or whose inner join no longer matches, is
            // left out; the conditions are not tested a second time.
            if (!p.src.go(one.recno) || !p.row(row)) continue;
            xbase::Record rec = t->blankRecord();
            for (size_t i = 0; i < row.size(); ++i) t->set(rec, static_cast<int>(i), row[i]);
            t->append(std::move(rec));
        }
    }
    t->flush();
    return w;
}

// Adds up the sums columns per distinct key and counts the rows. Without keys all rows fall into
// one group, and an empty source gives an empty result.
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
        // Totals outgrow their source field, so a width of 8 becomes 12, while 18 stops at 20. The
        // decimals stay as they are.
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
    // The map keeps groups sorted by key, so the result comes out ascending without a sort of its
    // own.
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
                // Null and text values add nothing to the sum, but their row still counts in CNT.
                if (v.isNumeric()) g.first[j] = g.first[j] + v.asDecimal();
            }
            ++g.second;
        }
    }
    auto out = std::make_shared<MemoryStore>(std::move(name), fields);
    for (const auto& [key, g] : groups) {
        // Keys, sums, then the count: the order in which the fields were set up above.
        std::vector<Value> row = key;
        for (const Decimal& d : g.first) row.push_back(Value::number(d));
        row.push_back(Value::number(Decimal{g.second, 0}));
        out->append(row);
    }
    return out;
}

}  // namespace tb::data

/*
 * Lets a report read its rows straight from data cursors. A name in an expression is bound once to
 * a slot, and each row then fetches its value by slot from wherever the cursors stand, so nothing
 * is copied or buffered. The main cursor drives the rows; child sources follow it by key, and
 * stepThrough() can make one parent row yield several rows by moving a second cursor.
 */
#include "report/cursor_source.h"


#include "data/session.h"

namespace tb::report {
using xbase::Value;
using Kind = xbase::Value::Kind;

// The letters are the table's field types. N stays a decimal number while F and B become doubles;
// an unlisted letter is read as text.
Kind fieldKind(char type) {
    switch (type) {
        case 'N':
            return Kind::Number;
        case 'F':
        case 'B':
            return Kind::Double;
        case 'I':
            return Kind::Integer;
        case 'Y':
            return Kind::Currency;
        case 'D':
            return Kind::Date;
        case 'T':
            return Kind::DateTime;
        case 'L':
            return Kind::Logical;
        case 'G':
        case 'W':
        case 'Q':
            return Kind::Binary;
        default:
            return Kind::Text;  // C, V, M
    }
}

namespace {

// The slot is the caller's own numbering and may differ from the field's index; type, length and
// decimals come from the field itself.
std::optional<xbase::Binding> bindIn(const data::Cursor& c, std::string_view name, int slot) {
    int idx = c.fieldIndex(name);
    if (idx < 0) return std::nullopt;
    const auto& f = c.fields()[static_cast<size_t>(idx)];
    return xbase::Binding{slot, fieldKind(f.type), f.length, f.decimals};
}

}  // namespace

// The child rows of one name, read from the child cursor as the parent stands.
class CursorSource::Child : public ReportSource {
  public:
    Child(data::Cursor& parent, data::Cursor& child, Key parentKey, Key childKey)
        : parent(parent),
          cursor(child),
          parentKey(std::move(parentKey)),
          childKey(std::move(childKey)) {
        names.owner = this;
        current.owner = this;
    }

    const xbase::Binder& binder() const override { return names; }
    // The key is taken from the parent's current row and kept for next(), so first() must run
    // again whenever the parent moves. The child's active order has to agree with childKey, since
    // the seek uses that order.
    bool first() override {
        key = parentKey(parent);
        if (!cursor.seek(key)) return false;
        return matches();
    }
    // Rows with one key lie together in the order, so the first different key ends the group: with
    // 7, 7, 9 and a parent at 7, two rows are returned.
    bool next() override { return cursor.skip(1) && !cursor.eof() && matches(); }
    const xbase::Row& row() const override { return current; }

  private:
    bool matches() const { return !cursor.eof() && data::compare(childKey(cursor), key) == 0; }

    // A child binds only its own fields, so the field index serves directly as the slot; another
    // table's alias is refused.
    class Names : public xbase::Binder {
      public:
        const Child* owner = nullptr;
        std::optional<xbase::Binding> bind(std::string_view alias,
                                           std::string_view name) const override {
            if (!alias.empty() && data::lower(alias) != data::lower(owner->cursor.alias()))
                return std::nullopt;
            int idx = owner->cursor.fieldIndex(name);
            return idx < 0 ? std::nullopt : bindIn(owner->cursor, name, idx);
        }
    };
    class Current : public xbase::Row {
      public:
        const Child* owner = nullptr;
        Value value(int slot) const override { return owner->cursor.get(slot); }
        uint32_t recno() const override { return owner->cursor.recno(); }
    };

    data::Cursor& parent;
    data::Cursor& cursor;
    Key parentKey, childKey;
    Value key;
    Names names;
    Current current;
};

// Both helpers point back at this object, so it must stay at one address while they are in use.
CursorSource::CursorSource(data::Cursor& cursor) : cursor(cursor) {
    names.owner = this;
    current.owner = this;
}

CursorSource::~CursorSource() = default;

void CursorSource::addChildren(const std::string& name, data::Cursor& child, Key parentKey,
                               Key childKey) {
    // Names are stored in lower case and looked up the same way. Adding a name again replaces the
    // earlier child.
    kids[data::lower(name)] =
        std::make_unique<Child>(cursor, child, std::move(parentKey), std::move(childKey));
}

void CursorSource::stepThrough(data::Cursor& child, Steps s) {
    stepChild = &child;
    steps = std::move(s);
}

// Passes over parent rows without steps and puts the second cursor on the first step of the next
// row that has some. If rows A, B and C have 2, 0 and 1 steps, the report sees A twice, then C.
// Without stepThrough() the parent's own result is returned.
bool CursorSource::settle(bool ok) {
    if (!stepChild) return ok;
    for (; ok && !cursor.eof(); ok = cursor.skip(1)) {
        stepList = steps(cursor);
        stepAt = 0;
        if (stepList && !stepList->empty()) return stepChild->go((*stepList)[0]);
    }
    stepList = nullptr;
    return false;
}

bool CursorSource::first() { return settle(cursor.goTop() && !cursor.eof()); }

bool CursorSource::next() {
    // The steps left for the current parent row are used up before the parent moves on.
    if (stepChild && stepList && ++stepAt < stepList->size())
        return stepChild->go((*stepList)[stepAt]);
    return settle(cursor.skip(1) && !cursor.eof());
}

ReportSource* CursorSource::children(std::string_view name) {
    auto it = kids.find(data::lower(name));
    return it == kids.end() ? nullptr : it->second.get();
}

const xbase::Binder* CursorSource::childBinder(std::string_view name) const {
    auto it = kids.find(data::lower(name));
    return it == kids.end() ? nullptr : &it->second->binder();
}

// An empty alias means the main cursor; any other is looked up in its session, so open tables
// related to it can be named too. A field asked for twice gets the same slot: cost, desc, cost
// give 0, 1, 0.
std::optional<xbase::Binding> CursorSource::Names::bind(std::string_view alias,
                                                        std::string_view name) const {
    data::Cursor* c = &owner->cursor;
    if (!alias.empty() && data::lower(alias) != data::lower(c->alias())) {
        c = c->session() ? c->session()->find(alias) : nullptr;
        if (!c) return std::nullopt;
    }
    int idx = c->fieldIndex(name);
    if (idx < 0) return std::nullopt;
    auto& fields = owner->fields;
    int slot = static_cast<int>(fields.size());
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].cursor == c && fields[i].index == idx) slot = static_cast<int>(i);
    if (slot == static_cast<int>(fields.size())) fields.push_back({c, idx});
    return bindIn(*c, name, slot);
}

// The slot must come from bind() on the same source, as it indexes the field list without a check.
Value CursorSource::Current::value(int slot) const {
    const Field& f = owner->fields[static_cast<size_t>(slot)];
    return f.cursor->get(f.index);
}

}  // namespace tb::report

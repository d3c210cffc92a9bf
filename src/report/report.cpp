/*
 * Runs a report: the constructor compiles the layout's expressions against one shared table of
 * slots, and Walker then goes through the source rows, updating variables and handing out bands in
 * print order. Painting and page counting send those bands to a Paginator; the sheet functions
 * turn some of them into rows of values. Expressions read source fields from a snapshot and the
 * rest from the run state as it stands, so the order of updates and bands decides what is printed.
 * A layout that prints the page total needs a counting run before it is painted.
 */
#include "report/report.h"

#include <QPagedPaintDevice>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "report/report_parts.h"

namespace tb::report {
namespace {

using xbase::Binding;
using xbase::Expr;
using xbase::Value;
using Kind = xbase::Value::Kind;

// The cast matters: std::tolower is undefined for a negative char.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Resolves names for the layout's expressions: the child row first (in child bands),
// then report variables, the source's fields, the program-wide variables, the
// page number _pageno, the number of pages _pagetotal and the owner's name _owner.
class Scope : public xbase::Binder {
  public:
    // A child scope serves one child source. child is its index in childSources and is stored in
    // the slot, so that the value is read from that source's current row.
    Scope(Report::Parts& p, int child = -1, const xbase::Binder* childNames = nullptr)
        : p(p), child(child), childNames(childNames) {}

    std::optional<Binding> bind(std::string_view alias, std::string_view name) const override {
        if (childNames) {
            if (auto b = childNames->bind(alias, name))
                return slot({Origin::Child, b->slot, child}, *b);
        }
        if (alias.empty()) {
            // Only variables already in p.vars are found, so a variable's expression can use those
            // before it but not itself.
            for (size_t i = 0; i < p.vars.size(); ++i) {
                const CompiledVar& v = p.vars[i];
                if (sameName(v.var->name, name)) {
                    int width = v.kind == Kind::Integer ? 10 : 14;
                    return slot({Origin::Var, static_cast<int>(i)},
                                Binding{0, v.kind, width, v.decimals});
                }
            }
        }
        if (auto b = p.source->binder().bind(alias, name))
            return slot({Origin::Source, b->slot}, *b);
        if (p.state.globals.binder && (alias.empty() || sameName(alias, "m"))) {
            if (auto b = p.state.globals.binder->bind({}, name))
                return slot({Origin::Global, b->slot}, *b);
        }
        if (alias.empty() && sameName(name, "_pageno"))
            return slot({Origin::PageNo, 0}, Binding{0, Kind::Integer, 5, 0});
        // The owner's name for the page heading, blank in a run without the program's
        // variables.
        if (alias.empty() && sameName(name, "_owner")) {
            if (p.state.globals.binder)
                if (auto b = p.state.globals.binder->bind({}, "cfcompany"))
                    return slot({Origin::Global, b->slot}, *b);
            return slot({Origin::Blank, 0}, Binding{0, Kind::Text, 1, 0});
        }
        if (alias.empty() && sameName(name, "_pagetotal")) {
            // Compiling a use of _pagetotal is what makes countPages do its extra run.
            p.usesPageTotal = true;
            return slot({Origin::PageTotal, 0}, Binding{0, Kind::Integer, 5, 0});
        }
        return std::nullopt;
    }

  private:
    // Gives each distinct reference one index in refs, shared by all scopes of the report, and
    // puts it in the binding in place of the binder's own slot. That slot stays in ref.inner,
    // where EvalRow::value finds it. A source field used in three expressions thus takes one slot
    // and is copied once per row.
    std::optional<Binding> slot(SlotRef ref, Binding b) const {
        auto& refs = p.state.refs;
        auto it = std::find_if(refs.begin(), refs.end(), [&](const SlotRef& s) {
            return s.origin == ref.origin && s.inner == ref.inner && s.child == ref.child;
        });
        if (it == refs.end()) {
            refs.push_back(ref);
            it = refs.end() - 1;
        }
        b.slot = static_cast<int>(it - refs.begin());
        return b;
    }

    Report::Parts& p;
    int child;
    const xbase::Binder* childNames;
};

Expr compileIn(const Report::Parts& p, std::string_view text, const xbase::Binder& scope) {
    try {
        return Expr::compile(text, scope);
    } catch (const xbase::Error& e) {
        throw xbase::Error("layout " + p.layout.name + ": \"" + std::string(text) +
                           "\": " + e.what());
    }
}

// The result points into band and its items, so band must belong to the layout kept in Parts, not
// to a passing copy. Items without a font of their own take the layout's.
CompiledBand compileBand(Report::Parts& p, const Band& band, const xbase::Binder& scope) {
    CompiledBand cb;
    cb.band = &band;
    for (const Item& it : band.items) {
        CompiledItem ci;
        ci.item = &it;
        if (!it.expr.empty()) ci.expr = compileIn(p, it.expr, scope);
        const FontDef& f = it.font ? *it.font : p.layout.font;
        ci.font = QFont(QString::fromStdString(f.family));
        ci.font.setPointSizeF(f.size);
        ci.font.setBold(f.bold);
        ci.font.setItalic(f.italic);
        if (it.type == ItemType::Memo) cb.stretches = true;
        cb.items.push_back(std::move(ci));
    }
    return cb;
}

Value zeroOf(const CompiledVar& v) {
    if (v.var->calc == Calc::Count) return Value::integer(0);
    switch (v.kind) {
        case Kind::Double:
            return Value::dbl(0);
        case Kind::Currency:
            return Value::currency({});
        default:
            return Value::number(xbase::Decimal{0, v.decimals});
    }
}

Value add(const CompiledVar& v, const Value& total, const Value& x) {
    // A count ignores x, so it goes up even though it has no expression; a sum passes over a value
    // that is not numeric.
    if (v.var->calc == Calc::Count) return Value::integer(total.asInteger() + 1);
    if (!x.isNumeric()) return total;
    switch (v.kind) {
        case Kind::Double:
            return Value::dbl(total.asDouble() + x.asDouble());
        case Kind::Currency:
            return Value::currency({total.asCurrency().units + x.asCurrency().units});
        default:
            return Value::number(total.asDecimal() + x.asDecimal());
    }
}

// Values of the source row that the layout uses, kept after the source moves on.
void takeSnapshot(const RunState& s, const xbase::Row& row, std::vector<Value>& snap) {
    // Slots of other origins are not filled, since EvalRow::value reads them from the run state.
    // Indexes match refs, so one slot number works for both.
    snap.resize(s.refs.size());
    for (size_t i = 0; i < s.refs.size(); ++i)
        if (s.refs[i].origin == Origin::Source) snap[i] = row.value(s.refs[i].inner);
}

// Values of one kind go through compareValues; == decides for differing kinds and where
// compareValues throws, so keys it cannot compare do not end the run.
bool sameKey(const Value& a, const Value& b) {
    if (a.kind() != b.kind()) return a == b;
    try {
        return xbase::compareValues(a, b) == 0;
    } catch (const xbase::Error&) {
        return a == b;
    }
}

// One pass over the rows: group breaks, variables, and the bands in order. `out`
// receives each band with the row it is printed for.
struct Walker {
    Report::Parts& p;
    const RunOptions& opt;
    std::function<void(const CompiledBand&, const xbase::Row&)> out;
    std::function<void(const xbase::Row&)> begin;

    // A level is an index into the groups, 0 being the outermost.
    void resetVars(int level) {
        for (size_t i = 0; i < p.vars.size(); ++i)
            if (p.vars[i].resetLevel == level) p.state.vars[i] = zeroOf(p.vars[i]);
    }

    void run() {
        // The run state starts afresh each time, so one Report can be counted, painted and
        // exported in turn.
        RunState& s = p.state;
        s.vars.clear();
        for (const auto& v : p.vars) s.vars.push_back(zeroOf(v));
        s.childRows.assign(p.childSources.size(), nullptr);
        s.pageNo = 0;

        std::vector<Value> cur, prev;
        bool have = p.source->first();
        if (have)
            takeSnapshot(s, p.source->row(), cur);
        else
            cur.assign(s.refs.size(), Value());
        // Both rows are made once; the loop relies on them following cur and prev through each
        // swap.
        EvalRow curRow(s, cur), prevRow(s, prev);
        begin(curRow);
        const size_t levels = p.groupKeys.size();
        int64_t done = 0;
        bool firstRow = true;
        while (have) {
            // The first row opens groups from level 0 and closes none. Later, breakAt is the
            // outermost group whose key changed, or levels when none did. With three groups and a
            // change in group 1, footers 2 and 1 print, then headers 1 and 2.
            size_t breakAt = 0;
            if (!firstRow) {
                breakAt = levels;
                for (size_t g = 0; g < levels; ++g) {
                    if (!sameKey(p.groupKeys[g].eval(prevRow), p.groupKeys[g].eval(curRow))) {
                        breakAt = g;
                        break;
                    }
                }
                // Footers run from the inside out with the previous row, before the new row is
                // added, so their totals cover just the closed group. The reset follows the footer
                // and happens even for a group without one.
                for (size_t g = levels; g-- > breakAt;) {
                    if (p.groupFooters[g].present()) out(p.groupFooters[g], prevRow);
                    resetVars(static_cast<int>(g));
                }
            }
            // Headers print before this row is added, so a variable that resets with a group just
            // opened still reads zero.
            for (size_t g = breakAt; g < levels; ++g)
                if (p.groupHeaders[g].present()) out(p.groupHeaders[g], curRow);
            // In layout order, so a variable that uses an earlier one of this loop gets it with
            // this row included. Variables over child rows do not yet include this row's children.
            for (size_t i = 0; i < p.vars.size(); ++i) {
                const CompiledVar& v = p.vars[i];
                if (v.child < 0)
                    s.vars[i] = add(v, s.vars[i], v.expr ? v.expr->eval(curRow) : Value());
            }
            // The variables over child rows first, so the row's own bands can print
            // what its child rows add up to.
            for (size_t c = 0; c < p.childVars.size(); ++c) {
                if (p.childVars[c].empty()) continue;
                ReportSource* kids = p.source->children(p.childSources[c]);
                // While childRows[c] is set, child slots read the current child row; once it is
                // null again they read as empty.
                s.childRows[c] = kids;
                if (kids && kids->first()) {
                    do {
                        for (size_t i : p.childVars[c]) {
                            const CompiledVar& v = p.vars[i];
                            s.vars[i] = add(v, s.vars[i], v.expr ? v.expr->eval(curRow) : Value());
                        }
                    } while (kids->next());
                }
                s.childRows[c] = nullptr;
            }
            // A summary run skips only these bands; variables, group bands and the summary are
            // worked as usual.
            if (!opt.summaryOnly) {
                if (p.detail.present()) out(p.detail, curRow);
                for (size_t c = 0; c < p.childBands.size(); ++c) {
                    // The bands may go through child rows that the variables have already used, so
                    // first() has to restart them. Band c belongs to source c because the
                    // constructor lists the sources of the child bands before those that only
                    // variables use.
                    ReportSource* kids = p.source->children(p.childSources[c]);
                    s.childRows[c] = kids;
                    if (kids && kids->first()) {
                        do {
                            out(p.childBands[c], curRow);
                        } while (kids->next());
                    }
                    s.childRows[c] = nullptr;
                }
            }
            firstRow = false;
            ++done;
            if (opt.progress) opt.progress(done);
            have = p.source->next();
            if (have) {
                // The row just printed becomes prev for the footers, and the older one is
                // overwritten. After the last row there is no swap, so cur still holds that row.
                std::swap(cur, prev);
                takeSnapshot(s, p.source->row(), cur);
            }
        }
        // `cur` holds the last row now (or blanks for an empty run).
        if (!firstRow) {
            // There is no reset here, so the summary still sees the last group's totals. An empty
            // run prints no group bands, and its summary shows zero totals.
            for (size_t g = levels; g-- > 0;)
                if (p.groupFooters[g].present()) out(p.groupFooters[g], curRow);
        }
        if (p.summary.present()) out(p.summary, curRow);
        lastRow = std::move(cur);
    }

    std::vector<Value> lastRow;
};

}  // namespace

// Turns a slot number back into its reference. Only source fields come from the snapshot;
// variables, child rows and page numbers are read live, so the same row can give other values
// later in the run. A slot beyond the snapshot, or a child source with no current row, gives an
// empty value.
Value EvalRow::value(int slot) const {
    const SlotRef& ref = s.refs[static_cast<size_t>(slot)];
    switch (ref.origin) {
        case Origin::Source:
            return static_cast<size_t>(slot) < snap.size() ? snap[static_cast<size_t>(slot)]
                                                           : Value();
        case Origin::Child: {
            ReportSource* c = s.childRows[static_cast<size_t>(ref.child)];
            return c ? c->row().value(ref.inner) : Value();
        }
        case Origin::Var:
            return s.vars[static_cast<size_t>(ref.inner)];
        case Origin::Global:
            return s.globals.row ? s.globals.row->value(ref.inner) : Value();
        case Origin::PageNo:
            return Value::integer(s.pageNo);
        case Origin::PageTotal:
            return Value::integer(s.pageTotal);
        case Origin::Blank:
            return Value::text("");
    }
    return {};
}

Report::Report(Layout layout, ReportSource& source, Globals globals)
    : d(std::make_unique<Parts>()) {
    Parts& p = *d;
    p.layout = std::move(layout);
    p.source = &source;
    p.state.globals = globals;
    const Layout& l = p.layout;

    for (const ChildBand& c : l.children) p.childSources.push_back(c.source);
    auto childNames = [&](const std::string& name) {
        const xbase::Binder* names = source.childBinder(name);
        if (!names)
            throw xbase::Error("layout " + l.name + ": no child rows \"" + name +
                               "\" in this report's data");
        return names;
    };

    // Variables first, each visible to the ones after it.
    Scope scope(p);
    for (const Variable& v : l.variables) {
        CompiledVar cv;
        cv.var = &v;
        std::optional<Scope> childScope;
        if (!v.child.empty()) {
            auto at = std::find(p.childSources.begin(), p.childSources.end(), v.child);
            // A source that only variables use goes at the end, which leaves the indexes of the
            // child bands alone.
            if (at == p.childSources.end()) at = p.childSources.insert(at, v.child);
            cv.child = static_cast<int>(at - p.childSources.begin());
            childScope.emplace(p, cv.child, childNames(v.child));
        }
        const xbase::Binder& varScope = childScope ? *childScope : scope;
        if (v.reset != "report") {
            for (size_t g = 0; g < l.groups.size(); ++g)
                if (l.groups[g].name == v.reset) cv.resetLevel = static_cast<int>(g);
        }
        if (v.calc == Calc::Count) {
            cv.kind = Kind::Integer;
        } else {
            Expr e = compileIn(p, v.expr, varScope);
            // Integers are summed as Number; Double and Currency keep their own kind and
            // arithmetic.
            cv.kind =
                e.kind() == Kind::Double || e.kind() == Kind::Currency ? e.kind() : Kind::Number;
            cv.decimals = e.decimals();
            bool numeric = e.kind() == Kind::Number || e.kind() == Kind::Double ||
                           e.kind() == Kind::Integer || e.kind() == Kind::Currency;
            if (!numeric)
                throw xbase::Error("layout " + l.name + ": sum \"" + v.name +
                                   "\" over an expression that is not a number");
            cv.expr = std::move(e);
        }
        p.vars.push_back(std::move(cv));
    }
    // Sized only now, because the variables above may have added sources.
    p.childVars.resize(p.childSources.size());
    for (size_t i = 0; i < p.vars.size(); ++i)
        if (p.vars[i].child >= 0) p.childVars[size_t(p.vars[i].child)].push_back(i);
    for (const Group& g : l.groups) {
        p.groupKeys.push_back(compileIn(p, g.expr, scope));
        p.groupHeaders.push_back(compileBand(p, g.header, scope));
        p.groupFooters.push_back(compileBand(p, g.footer, scope));
    }
    p.pageHeading = compileBand(p, l.pageHeading, scope);
    p.title = compileBand(p, l.title, scope);
    p.pageHeader = compileBand(p, l.pageHeader, scope);
    p.detail = compileBand(p, l.detail, scope);
    p.summary = compileBand(p, l.summary, scope);
    p.pageFooter = compileBand(p, l.pageFooter, scope);
    for (size_t c = 0; c < l.children.size(); ++c) {
        Scope childScope(p, static_cast<int>(c), childNames(l.children[c].source));
        p.childBands.push_back(compileBand(p, l.children[c].band, childScope));
    }
}

Report::~Report() = default;

const Layout& Report::layout() const { return d->layout; }

namespace {

// Lets the pages be worked out without drawing: startPage gives no painter, while metrics is the
// caller's device, so text is measured as it would be for painting.
class CountTarget : public PageTarget {
  public:
    explicit CountTarget(QPaintDevice& dev) : dev(dev) {}
    QPaintDevice& metrics() override { return dev; }
    QPainter* startPage(int) override { return nullptr; }

  private:
    QPaintDevice& dev;
};

// Ties the walk to the pages: Walker decides which band comes next and with which row, and
// Paginator takes it from there. The page count is read after finish, once the last row has been
// handed over.
int runOn(Report::Parts& d, PageTarget& target, const RunOptions& options) {
    Paginator pager(target, d, d.state);
    Walker w{d, options, {}, {}, {}};
    w.begin = [&](const xbase::Row& row) { pager.begin(row); };
    w.out = [&](const CompiledBand& band, const xbase::Row& row) { pager.place(band, row); };
    w.run();
    EvalRow last(d.state, w.lastRow);
    pager.finish(last);
    return pager.pages();
}

// The number of pages, when a layout prints it ("Page n of m"): a run that paints
// nothing goes through the pages first, measuring on the same device.
void countPages(Report::Parts& d, QPaintDevice& metrics, const RunOptions& options) {
    // countedFor is 0 or 1 for the mode the stored total belongs to; paint sets it to -1, which
    // matches neither and so forces a new count.
    if (!d.usesPageTotal || d.countedFor == int(options.summaryOnly)) return;
    CountTarget target(metrics);
    d.state.pageTotal = runOn(d, target, options);
    d.countedFor = int(options.summaryOnly);
}

}  // namespace

int Report::pageCount(QPaintDevice& metrics, const RunOptions& options) {
    CountTarget target(metrics);
    const int pages = runOn(*d, target, options);
    d->state.pageTotal = pages;
    d->countedFor = int(options.summaryOnly);
    return pages;
}

// Each page takes a run from the first row, as totals and page breaks depend on the rows before
// it. Pages count from 1. Asked for page 5 of a 3-page report, the run ends with 3 and the result
// is false; the exception cuts a run short once the page is drawn.
bool Report::paintPage(int page, QPainter& painter, const RunOptions& options) {
    if (page < 1 || !painter.isActive()) return false;
    countPages(*d, *painter.device(), options);
    OnePageTarget target(painter, page);
    try {
        return runOn(*d, target, options) >= page;
    } catch (const OnePageTarget::PastPage&) {
        return true;  // the page is drawn; the rest of the run is not needed
    }
}

int Report::paint(QPagedPaintDevice& device, const RunOptions& options) {
    DeviceTarget target(device, d->layout.page);
    d->countedFor = -1;  // this device's measures
    countPages(*d, target.metrics(), options);
    return runOn(*d, target, options);
}

namespace {

// The field and memo items of a band, left to right.
std::vector<const CompiledItem*> fieldsOf(const CompiledBand& band) {
    std::vector<const CompiledItem*> items;
    if (!band.present()) return items;
    for (const auto& ci : band.items)
        if (ci.expr && (ci.item->type == ItemType::Field || ci.item->type == ItemType::Memo))
            items.push_back(&ci);
    std::stable_sort(items.begin(), items.end(), [](const CompiledItem* a, const CompiledItem* b) {
        return a->item->x < b->item->x;
    });
    return items;
}

// The bands whose rows a sheet holds, each with its items and its first column.
struct SheetPart {
    const CompiledBand* band = nullptr;
    std::vector<const CompiledItem*> items;
    size_t first = 0;
};

std::vector<SheetPart> sheetParts(const Report::Parts& d, bool summaryOnly) {
    std::vector<SheetPart> parts;
    // Bands without fields add no part. With four fields in the detail and two in a child band,
    // first is 0 and then 4.
    auto add = [&parts](const CompiledBand& band) {
        SheetPart part{&band, fieldsOf(band), 0};
        if (part.items.empty()) return false;
        part.first = parts.empty() ? 0 : parts.back().first + parts.back().items.size();
        parts.push_back(std::move(part));
        return true;
    };
    // The groups below are used in a summary run, and also when the detail band prints no field.
    // There the footer is tried before the header and the search stops at the first band with
    // fields, so at most one part comes back.
    if (!summaryOnly && add(d.detail)) {
        for (const CompiledBand& child : d.childBands) add(child);
        return parts;
    }
    // A summary: the innermost group that prints a field, once per group.
    for (size_t g = d.groupKeys.size(); g-- > 0;)
        if (add(d.groupFooters[g]) || add(d.groupHeaders[g])) break;
    return parts;
}

// The page header's captions in lines (by their top), each caption with its span.
struct Caption {
    double x0, x1;
    std::string text;
};

std::vector<std::vector<Caption>> headingLines(const Report::Parts& d) {
    // Tops that round to the same whole number form one line, so 9.8 and 10.4 go together; the map
    // sorts the lines from the top down.
    std::map<long, std::vector<Caption>> byTop;
    if (d.pageHeader.present())
        for (const CompiledItem& ci : d.pageHeader.items)
            if (ci.item->type == ItemType::Text && !ci.item->text.empty())
                byTop[std::lround(ci.item->y)].push_back(
                    {ci.item->x, ci.item->x + ci.item->w, ci.item->text});
    std::vector<std::vector<Caption>> lines;
    for (auto& [top, line] : byTop) lines.push_back(std::move(line));
    return lines;
}

// Negative when the two stand apart. An item from 100 to 160 and a caption from 120 to 200 give
// 160 - 120 = 40.
double overlap(const Item& it, const Caption& c) {
    return std::min(it.x + it.w, c.x1) - std::max(it.x, c.x0);
}

// The caption of the line above an item that spans most of it, or none.
const Caption* captionOver(const Item& it, const std::vector<Caption>& line) {
    const Caption* best = nullptr;
    // Starting from 0 with a strict comparison rules out captions that merely touch the item, and
    // on a tie keeps the first. Any overlap above 0 is enough.
    double most = 0;
    for (const Caption& c : line)
        if (double o = overlap(it, c); o > most) {
            most = o;
            best = &c;
        }
    return best;
}

// The label printed on an item's line just left of it in its own band (a "Route" before
// its value), or none.
const Item* labelBefore(const Item& it, const CompiledBand& band) {
    const Item* best = nullptr;
    for (const CompiledItem& ci : band.items) {
        const Item& t = *ci.item;
        if (t.type != ItemType::Text || t.text.empty() || t.x >= it.x) continue;
        // The two share a line when their heights overlap; equal tops count even if one has no
        // height.
        const double top = std::max(t.y, it.y), bottom = std::min(t.y + t.h, it.y + it.h);
        if (bottom <= top && !(t.y == it.y)) continue;
        // The label nearest on the left wins. The loop below drops it when another item, lines and
        // boxes aside, starts between the two at about the same top.
        if (!best || t.x > best->x) best = &t;
    }
    // Nothing between the label and the item.
    if (best)
        for (const CompiledItem& ci : band.items)
            if (ci.item != best && ci.item->type != ItemType::Line &&
                ci.item->type != ItemType::Box && ci.item->x > best->x && ci.item->x < it.x &&
                std::abs(ci.item->y - it.y) < 1)
                return nullptr;
    return best;
}

}  // namespace

std::vector<DetailColumn> Report::sheetColumns(const RunOptions& options) const {
    // Columns come in the order in which forEachSheetRow fills its values, as both follow
    // sheetParts; they match only when both are called with the same summaryOnly.
    const std::vector<SheetPart> parts = sheetParts(*d, options.summaryOnly);
    const std::vector<std::vector<Caption>> lines = headingLines(*d);
    std::vector<bool> taken(lines.size(), false);
    std::vector<DetailColumn> cols;
    for (const SheetPart& part : parts) {
        // The heading line over most of the band's items that no band before it took (a
        // ledger's item line and its transaction line).
        size_t best = lines.size();
        // A best of lines.size() stands for no line. The strict comparison below keeps the upper
        // line on a tie, and a line over none of the items is not taken.
        int bestCount = 0;
        for (size_t l = 0; l < lines.size(); ++l) {
            if (taken[l]) continue;
            int count = 0;
            for (const CompiledItem* ci : part.items)
                if (captionOver(*ci->item, lines[l])) ++count;
            if (count > bestCount) {
                bestCount = count;
                best = l;
            }
        }
        if (best < lines.size()) taken[best] = true;
        for (const CompiledItem* ci : part.items) {
            DetailColumn c;
            const Caption* over =
                best < lines.size() ? captionOver(*ci->item, lines[best]) : nullptr;
            const Item* label = over ? nullptr : labelBefore(*ci->item, *part.band);
            // The item's own caption comes first, then the heading above it, then a label to its
            // left, and last the text of the expression.
            c.heading = !ci->item->caption.empty() ? ci->item->caption
                        : over                     ? over->text
                        : label                    ? label->text
                                                   : ci->expr->text();
            c.kind = ci->expr->kind();
            c.width = ci->expr->width();
            c.decimals = ci->expr->decimals();
            // A number shows the decimals its picture prints ("9,999.99").
            const std::string& pic = ci->item->picture;
            const bool number = c.kind == Kind::Number || c.kind == Kind::Double ||
                                c.kind == Kind::Integer || c.kind == Kind::Currency;
            // Counts the 9s after the last dot, so "9,999.99" gives 2. A picture without a dot
            // leaves the expression's decimals.
            if (const size_t dot = pic.rfind('.'); number && dot != std::string::npos)
                c.decimals = int(std::count(pic.begin() + long(dot), pic.end(), '9'));
            cols.push_back(std::move(c));
        }
    }
    return cols;
}

void Report::forEachSheetRow(const std::function<void(const std::vector<xbase::Value>&)>& fn,
                             const RunOptions& options) {
    const std::vector<SheetPart> parts = sheetParts(*d, options.summaryOnly);
    const size_t width = parts.empty() ? 0 : parts.back().first + parts.back().items.size();
    std::vector<Value> values(width);
    // The walk calls begin even for an empty run, and an empty std::function would throw. No
    // Paginator takes part, so _pageno reads 0.
    Walker w{*d, options, {}, [](const xbase::Row&) {}, {}};
    w.out = [&](const CompiledBand& band, const xbase::Row& row) {
        for (const SheetPart& part : parts) {
            // Bands are matched by address, which works because the parts point to the same
            // objects that the walk hands out.
            if (part.band != &band) continue;
            // One vector serves all calls, so fn must copy what it wants to keep. Clearing it
            // leaves the columns of other bands empty: with four detail and two child columns, a
            // child row fills only 4 and 5.
            std::fill(values.begin(), values.end(), Value());
            for (size_t i = 0; i < part.items.size(); ++i)
                values[part.first + i] = part.items[i]->expr->eval(row);
            fn(values);
        }
    };
    w.run();
}

}  // namespace tb::report

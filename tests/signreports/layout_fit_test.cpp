// Every shipped layout set with values as wide as their fields, measured as the PDF writer
// measures: a caption, a number or a date prints whole on one line; a text prints whole
// in lines within its item (or cut at a word), never clipped within a letter; and the
// demo's own names fit their columns on one line.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <algorithm>
#include <filesystem>
#include <map>

#include "data/value.h"
#include "frame/table_registry.h"
#include "report/format.h"
#include "report/layout.h"
#include "report/paginator.h"
#include "xbase/expr.h"

using namespace tb;

namespace {

namespace fs = std::filesystem;
using xbase::Binding;
using xbase::Value;
using Kind = Value::Kind;

// Loads every layout in this folder, compiles each printed expression against the registered
// tables and measures the result with a PDF writer. For each field item, check builds a FullWidth
// binder: compiling calls bind, which stores a sample value and hands back its slot, and
// evaluation reads that slot through value, so both steps need the same object. The formatted text
// then goes through fitLines, and anything cut, too wide or uncompilable becomes a Problem.
// checkAll gathers these across all layouts and reports them at the end. The whole walk runs
// twice, once with full-width values and once with the demo's texts.
const fs::path kLayouts = TB_SOURCE_DIR "/reports";

// The columns the report runs add to their rows, beside the tables' own.
const std::map<std::string, xbase::FieldDef> kComputed = {
    {"duedate", {"DUEDATE", 'D', 8}},
    {"sortby", {"SORTBY", 'C', 40}},
    {"usedfor", {"USEDFOR", 'C', 40}},
    {"sdesc", {"SDESC", 'C', 30}},
};

// The tables an unqualified name is looked up in first, by the layout's file name.
std::vector<std::string> mainTables(const std::string& layout) {
    // True only for a match at position 0, so this tests a prefix and not a substring.
    auto starts = [&](const char* p) { return layout.rfind(p, 0) == 0; };
    // Must come before the test for "sign", which a name beginning with "signlab" would also pass
    // and so get only the sign table.
    if (starts("signlab")) return {"maint2", "insp2", "sign"};
    if (starts("sign") || starts("maint") || starts("insp")) return {"sign"};
    if (starts("rd")) return {"rdmast", "town"};
    if (starts("filest")) return {"filestat"};
    if (starts("rsal") || starts("rtrans")) return {"rsal", "raw"};
    if (starts("rrcp")) return {"rrcp", "raw"};
    if (starts("raw") || starts("rmmain") || starts("rmpir") || starts("rmspot") ||
        starts("rmyrend"))
        return {"raw"};
    // Any other layout is taken to be named after its table. If no table has that name, tableNamed
    // returns null and bind goes on to search the whole registry.
    return {layout};
}

// Only the name asked for is lowered, so the match relies on the registry holding its names in
// lower case. Null means no such table.
const frame::TableDef* tableNamed(std::string_view name) {
    for (const frame::TableDef& t : frame::tableRegistry())
        if (t.name == data::lower(std::string(name))) return &t;
    return nullptr;
}

// A name longer than 10 characters also matches on its first 10, the limit for field names in a
// DBF file: "transactionid" finds TRANSACTIO. Null means the table has no such field.
const xbase::FieldDef* fieldOf(const frame::TableDef& t, std::string_view name) {
    const std::string upper = data::upper(std::string(name));
    for (const xbase::FieldDef& f : t.fields)
        if (f.name == upper || (upper.size() > 10 && f.name == upper.substr(0, 10))) return &f;
    return nullptr;
}

// A value as wide as its field: a text of capital words, nines, a late date.
Value fullWidth(const Binding& b) {
    switch (b.kind) {
        case Kind::Date:
            return Value::date(xbase::Date::fromYmd(2036, 12, 28));
        case Kind::Logical:
            return Value::logical(true);
        case Kind::Number:
        case Kind::Integer:
        case Kind::Double:
        case Kind::Currency: {
            // The decimals and their point come out of the width: width 10 with 2 decimals leaves
            // 7 whole digits, so nine nines are built and the value is 9999999.99. Stopping at 17
            // nines keeps units within an int64_t.
            const int digits = std::max(1, b.width - (b.decimals > 0 ? b.decimals + 1 : 0));
            int64_t units = 0;
            for (int i = 0; i < std::min(digits + b.decimals, 17); ++i) units = units * 10 + 9;
            return Value::number(xbase::Decimal{units, b.decimals});
        }
        default: {
            // The phrase is 45 characters long and repeats until it covers the width, then is cut:
            // a width of 40 ends in "MAIN ST", a width of 60 takes part of a second copy.
            const std::string words = "WESTBOROUGH COUNTY ROAD 12 NORTH MAIN STREET ";
            std::string s;
            while (s.size() < size_t(b.width)) s += words;
            return Value::text(s.substr(0, size_t(std::max(b.width, 1))));
        }
    }
}

// Binds every name of a layout to a field of the registered tables (the layout's own
// tables first, the child rows' table in a child band), the report variables and the
// program's values, and gives each a full-width value.
// With `demo`, a text field holds instead the longest text the demo installation has in it
// (blank when it has none).
class FullWidth : public xbase::Binder, public xbase::Row {
  public:
    FullWidth(const report::Layout& l, std::vector<std::string> tables, bool demo = false)
        : layout(l), tables(std::move(tables)), demo(demo) {}

    // The first match wins: report variables, page values and computed columns come before table
    // fields, so a variable hides a field of the same name. Each successful call appends a value,
    // even for a name already bound, which is why values is mutable.
    std::optional<Binding> bind(std::string_view alias, std::string_view name) const override {
        const std::string a = data::lower(std::string(alias));
        const std::string n = data::lower(std::string(name));
        if (a.empty()) {
            // A count is sampled as 999999, any other variable as 9999999.99.
            for (const report::Variable& v : layout.variables)
                if (data::lower(v.name) == n)
                    return add(v.calc == report::Calc::Count ? Binding{0, Kind::Integer, 6, 0}
                                                             : Binding{0, Kind::Number, 10, 2});
            if (n == "_pageno" || n == "_pagetotal") return add({0, Kind::Integer, 4, 0});
            if (n == "_owner") return add({0, Kind::Text, 40, 0});
            if (auto c = kComputed.find(n); c != kComputed.end()) return field(c->second, nullptr);
        }
        if (a == "m") return add({0, Kind::Text, 20, 0});
        // A qualified name is looked up in its own table alone. An unqualified one tries the
        // layout's tables and then the whole registry; tables listed twice do no harm, since the
        // search stops at the first hit.
        std::vector<std::string> look = a.empty() ? tables : std::vector<std::string>{a};
        if (a.empty())
            for (const frame::TableDef& t : frame::tableRegistry()) look.push_back(t.name);
        for (const std::string& t : look)
            if (const frame::TableDef* def = tableNamed(t))
                if (const xbase::FieldDef* f = fieldOf(*def, n)) return field(*f, def);
        return std::nullopt;
    }
    Value value(int slot) const override { return values[size_t(slot)]; }

  private:
    std::optional<Binding> field(const xbase::FieldDef& f, const frame::TableDef* def) const {
        Binding b;
        b.width = f.length;
        b.decimals = f.decimals;
        const std::string numbers = "NFYB";
        // Type letters not tested here, memos among them, are treated as text.
        b.kind = f.type == 'D'                               ? Kind::Date
                 : f.type == 'L'                             ? Kind::Logical
                 : f.type == 'I'                             ? Kind::Integer
                 : numbers.find(f.type) != std::string::npos ? Kind::Number
                                                             : Kind::Text;
        if (f.type == 'M') b.width = 60;  // a memo printed in a field: a line's worth
        // Demo mode changes text fields only; numbers, dates and logicals keep their full-width
        // samples.
        if (!demo || b.kind != Kind::Text) return add(b);
        // Length is counted in characters after trimming the right end, not in printed width.
        // Computed columns come with no table, so in demo mode their text stays empty.
        std::string longest;
        if (def && def->demo)
            for (const frame::DemoRow& row : *def->demo)
                for (const auto& [name, text] : row)
                    if (data::upper(name) == f.name &&
                        data::trimRight(text).size() > longest.size())
                        longest = data::trimRight(text);
        // Stored directly and not through add, which would put a full-width sample in place of the
        // demo text.
        b.slot = int(values.size());
        values.push_back(Value::text(longest));
        return b;
    }
    std::optional<Binding> add(Binding b) const {
        b.slot = int(values.size());
        values.push_back(fullWidth(b));
        return b;
    }

    const report::Layout& layout;
    std::vector<std::string> tables;
    bool demo;
    mutable std::vector<Value> values;
};

// An item's own font replaces the layout's as a whole; size, bold and italic are not merged from
// the two.
QFont fontOf(const report::Layout& l, const report::Item& it) {
    const report::FontDef& f = it.font ? *it.font : l.font;
    QFont font(QString::fromStdString(f.family));
    font.setPointSizeF(f.size);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    return font;
}

// Problems are collected and not asserted on the spot, so one run lists every misfit in every
// layout.
struct Problem {
    std::string where, text, why;
};

class LayoutFit : public ::testing::Test {
  protected:
    LayoutFit() : writer(&buffer) { buffer.open(QIODevice::WriteOnly); }

    // In points. An item without a width runs to the right margin, with x counted from the left
    // one: on a portrait Letter page with margins of 36, an item at x=100 gets 612 - 36 - 36 - 100
    // = 440.
    double widthOf(const report::Layout& l, const report::Item& it) const {
        if (it.w > 0) return it.w;
        QSizeF page = l.page.paper == report::Paper::Legal ? QSizeF(612, 1008)
                      : l.page.paper == report::Paper::A4  ? QSizeF(595, 842)
                                                           : QSizeF(612, 792);
        if (l.page.landscape) page.transpose();
        return page.width() - l.page.left - l.page.right - it.x;
    }

    // With demo, the demo's texts: each prints whole on one line.
    void check(const report::Layout& l, const std::string& band, const report::Band& b,
               const std::vector<std::string>& tables, std::vector<Problem>& out,
               bool demo = false) {
        for (const report::Item& it : b.items) {
            if (it.type != report::ItemType::Text && it.type != report::ItemType::Field) continue;
            const std::string where = l.name + " " + band + " x=" + std::to_string(int(it.x));
            QString text = QString::fromStdString(it.text);
            bool isText = true;
            if (it.type == report::ItemType::Field) {
                // A new binder for each item starts its slots at 0 and keeps samples from one
                // expression out of the next.
                FullWidth names(l, tables, demo);
                try {
                    const xbase::Expr e = xbase::Expr::compile(it.expr, names);
                    const Value v = e.eval(names);
                    isText = v.isText();
                    text = report::displayText(report::formatValue(v, it.picture, e.decimals()));
                } catch (const std::exception& e) {
                    // An expression that fails is recorded and the loop goes on, so one bad item
                    // does not hide the others in the band.
                    out.push_back({where, it.expr, std::string("does not compile: ") + e.what()});
                    continue;
                }
            }
            const double width = widthOf(l, it);
            const QStringList lines =
                report::fitLines(text, fontOf(l, it), width, it.overflow, writer);
            // Lines broken within a word longer than the item join without a blank.
            auto letters = [](QString t) { return t.remove(QLatin1Char(' ')); };
            const QString whole = letters(text);
            // The comparison is with the trimmed text, so blanks at either end do not count as
            // lost. A blank value still has to come back as exactly one empty line.
            if (!isText || it.type == report::ItemType::Text || demo) {
                // Captions, numbers and dates print whole on one line.
                if (lines.size() != 1 || lines.front() != text.trimmed())
                    out.push_back({where, text.toStdString(),
                                   "does not fit " + std::to_string(int(width)) + " pt"});
                continue;
            }
            const QFontMetricsF fm(fontOf(l, it), &writer);
            // Item widths are in points but the metrics are in the writer's own units. At 1200 dpi
            // k is about 16.67, so an item of 72 pt is 1200 units wide; the extra 0.5 absorbs
            // rounding.
            const double k = writer.logicalDpiY() / 72.0;
            for (const QString& line : lines)
                if (fm.horizontalAdvance(line) > width * k + 0.5)
                    out.push_back({where, line.toStdString(), "a line wider than its item"});
            // Blanks are dropped from both sides because line breaks consume them. With wrapping,
            // every letter must be there; otherwise a leading part is enough, so "MAIN" passes for
            // "MAIN STREET" in an item that cuts but not in one that wraps.
            const QString printed = letters(lines.join(QString()));
            if (it.overflow == report::Overflow::Wrap ? printed != whole
                                                      : !whole.startsWith(printed))
                out.push_back({where, printed.toStdString(), "not the whole text"});
        }
    }

    void checkAll(bool demo);

    // Must stay declared before writer, which holds a pointer to it: members are built in this
    // order and destroyed in reverse, so the buffer outlives the writer.
    QBuffer buffer;
    QPdfWriter writer;
};

TEST_F(LayoutFit, EveryShippedLayoutPrintsItsFieldsAtFullWidthUnclipped) {
    for (bool demo : {false, true}) {
        // Adds the mode to each failure message, since both passes can report the same item.
        SCOPED_TRACE(demo ? "the demo's texts" : "full width");
        checkAll(demo);
    }
}

void LayoutFit::checkAll(bool demo) {
    std::vector<Problem> problems;
    int layouts = 0;
    for (const auto& e : fs::directory_iterator(kLayouts)) {
        if (e.path().extension() != ".json") continue;
        const report::Layout l = report::loadLayout(e.path());
        const std::string file = data::lower(e.path().stem().string());
        const std::vector<std::string> tables = mainTables(file);
        ++layouts;
        const std::pair<const char*, const report::Band*> bands[] = {
            {"pageHeading", &l.pageHeading}, {"title", &l.title},
            {"pageHeader", &l.pageHeader},   {"detail", &l.detail},
            {"summary", &l.summary},         {"pageFooter", &l.pageFooter}};
        for (const auto& [name, band] : bands) check(l, name, *band, tables, problems, demo);
        for (const report::Group& g : l.groups) {
            check(l, "group " + g.name + " header", g.header, tables, problems, demo);
            check(l, "group " + g.name + " footer", g.footer, tables, problems, demo);
        }
        for (const report::ChildBand& c : l.children) {
            // The child's source goes first, so a name found in both the child's table and the
            // layout's is taken from the child.
            std::vector<std::string> childTables = {c.source};
            childTables.insert(childTables.end(), tables.begin(), tables.end());
            check(l, "child " + c.source, c.band, childTables, problems, demo);
        }
    }
    // Guards against an empty or wrong folder, where the loop would find nothing to check and the
    // test would pass.
    EXPECT_GT(layouts, 100);
    for (const Problem& p : problems)
        ADD_FAILURE() << p.where << ": \"" << p.text << "\" " << p.why;
}

}  // namespace

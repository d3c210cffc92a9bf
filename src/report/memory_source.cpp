/*
 * Holds report rows in memory and walks them with one cursor, pos, which first and next move. The
 * binder turns a column name into a slot number, and the current row reads that slot from the row
 * under pos. Rows can own named child sources, which are found through the row the cursor is on.
 */
#include "report/memory_source.h"

#include <cctype>

namespace tb::report {
namespace {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

MemorySource::MemorySource(std::string alias, std::vector<Column> columns)
    : alias(std::move(alias)), columns(std::move(columns)) {
    // Both helpers keep this object's address, so it has to stay where it was built. Child sources
    // sit behind unique_ptr and don't move when kids grows.
    names.owner = this;
    current.owner = this;
}

// A short row is filled with default values and a long one is cut. kids grows in step with rows,
// so kids[pos] exists for any valid pos.
void MemorySource::add(std::vector<xbase::Value> row) {
    row.resize(columns.size());
    rows.push_back(std::move(row));
    kids.emplace_back();
}

MemorySource& MemorySource::child(const std::string& name, std::vector<Column> cols) {
    if (rows.empty()) throw xbase::Error("child rows need a parent row");
    declareChild(name, cols);
    // A second call with the same name for the same row returns the existing source and ignores
    // the columns passed.
    auto& slot = kids.back()[name];
    if (!slot) slot = std::make_unique<MemorySource>(name, std::move(cols));
    return *slot;
}

void MemorySource::declareChild(const std::string& name, std::vector<Column> cols) {
    auto& names = kidNames[name];
    if (!names) names = std::make_unique<MemorySource>(name, std::move(cols));
}

bool MemorySource::first() {
    pos = 0;
    return !rows.empty();
}

bool MemorySource::next() {
    // At the end pos stays at rows.size(), where values read as empty and there are no children.
    if (pos < rows.size()) ++pos;
    return pos < rows.size();
}

ReportSource* MemorySource::children(std::string_view name) {
    if (pos >= rows.size()) return nullptr;
    for (auto& [n, src] : kids[pos])
        if (sameName(n, name)) return src.get();
    return nullptr;
}

const xbase::Binder* MemorySource::childBinder(std::string_view name) const {
    for (auto& [n, src] : kidNames)
        if (sameName(n, name)) return &src->binder();
    return nullptr;
}

std::optional<xbase::Binding> MemorySource::Names::bind(std::string_view a,
                                                        std::string_view name) const {
    // An empty alias matches this source; another alias must equal its own, ignoring case.
    if (!a.empty() && !sameName(a, owner->alias)) return std::nullopt;
    for (size_t i = 0; i < owner->columns.size(); ++i) {
        const Column& c = owner->columns[i];
        if (sameName(c.name, name))
            return xbase::Binding{static_cast<int>(i), c.kind, c.width, c.decimals};
    }
    return std::nullopt;
}

xbase::Value MemorySource::Current::value(int slot) const {
    if (owner->pos >= owner->rows.size() || slot < 0 ||
        static_cast<size_t>(slot) >= owner->columns.size())
        return {};
    return owner->rows[owner->pos][static_cast<size_t>(slot)];
}

}  // namespace tb::report

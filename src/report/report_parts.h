// Internal: a compiled layout and the state one run evaluates against.
#pragma once

#include <QFont>
#include <QPainter>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "report/report.h"
#include "xbase/expr.h"

namespace tb::report {

enum class Origin : uint8_t { Source, Child, Var, Global, PageNo, PageTotal, Blank };

struct SlotRef {
    Origin origin = Origin::Source;
    int inner = -1;
    int child = -1;  // which child band, for Origin::Child
};

struct CompiledItem {
    const Item* item = nullptr;
    std::optional<xbase::Expr> expr;
    QFont font;
};

struct CompiledBand {
    const Band* band = nullptr;
    std::vector<CompiledItem> items;
    bool stretches = false;
    bool present() const { return band && band->present; }
};

struct CompiledVar {
    const Variable* var = nullptr;
    std::optional<xbase::Expr> expr;
    int resetLevel = -1;  // group index, -1 for the whole report
    xbase::Value::Kind kind = xbase::Value::Kind::Number;
    int decimals = 0;
    int child = -1;  // the child rows it is taken over, -1 for the rows themselves
};

// Values an expression sees: a snapshot of the source row, the child row, variables.
struct RunState {
    std::vector<SlotRef> refs;
    std::vector<xbase::Value> vars;
    std::vector<ReportSource*> childRows;  // live child source per child source
    Globals globals;
    int pageNo = 0;
    int pageTotal = 0;  // known once a counting run has gone through the pages
};

class EvalRow : public xbase::Row {
  public:
    EvalRow(const RunState& s, const std::vector<xbase::Value>& snap) : s(s), snap(snap) {}
    xbase::Value value(int slot) const override;

  private:
    const RunState& s;
    const std::vector<xbase::Value>& snap;
};

struct Report::Parts {
    Layout layout;
    ReportSource* source = nullptr;
    RunState state;
    std::vector<CompiledVar> vars;
    std::vector<xbase::Expr> groupKeys;
    std::vector<CompiledBand> groupHeaders, groupFooters, childBands;
    // The child sources: the child bands' first (by band), then those only variables use.
    std::vector<std::string> childSources;
    std::vector<std::vector<size_t>> childVars;  // by child source, the variables taken over it
    CompiledBand pageHeading, title, pageHeader, detail, summary, pageFooter;
    bool usesPageTotal = false;  // an expression reads _pagetotal: count the pages first
    int countedFor = -1;         // the pages counted: -1 none, else whether summary only
};

// Where pages go: a paged device (PDF writer, printer), or one page of them onto a
// caller's painter. startPage gives null for a page that is laid out but not drawn.
class PageTarget {
  public:
    virtual ~PageTarget() = default;
    virtual QPaintDevice& metrics() = 0;  // text is measured at its resolution
    virtual QPainter* startPage(int pageNo) = 0;
    virtual void endPage() {}
    virtual void finish() {}
};

class DeviceTarget : public PageTarget {
  public:
    DeviceTarget(QPagedPaintDevice& device, const PageSetup& page);
    ~DeviceTarget() override;
    QPaintDevice& metrics() override;
    QPainter* startPage(int pageNo) override;
    void finish() override;

  private:
    QPagedPaintDevice& device;
    std::unique_ptr<QPainter> painter;
};

// Draws page `wanted` only; asked for a later page it throws PastPage to end the run.
class OnePageTarget : public PageTarget {
  public:
    struct PastPage {};
    OnePageTarget(QPainter& painter, int wanted) : painter(painter), wanted(wanted) {}
    QPaintDevice& metrics() override { return *painter.device(); }
    QPainter* startPage(int pageNo) override;

  private:
    QPainter& painter;
    int wanted;
};

// Lays bands out on pages and paints them (paginator.cpp).
class Paginator {
  public:
    Paginator(PageTarget& target, const Report::Parts& parts, RunState& state);
    ~Paginator();
    void begin(const xbase::Row& row);  // first page, title, page header
    void place(const CompiledBand& band, const xbase::Row& row);
    void finish(const xbase::Row& row);  // the last page footer
    int pages() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tb::report

// A layout compiled over a report source: one run paints every page, streaming, onto
// a PDF writer or a printer, or hands its rows to the spreadsheet writer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "report/layout.h"
#include "report/source.h"

class QPagedPaintDevice;
class QPaintDevice;
class QPainter;

namespace tb::report {

struct RunOptions {
    bool summaryOnly = false;                    // every band but the detail bands
    std::function<void(int64_t rows)> progress;  // after each row
};

// One column of the spreadsheet output.
struct DetailColumn {
    std::string heading;
    xbase::Value::Kind kind = xbase::Value::Kind::Text;
    int width = 0;
    int decimals = 0;
};

class Report {
  public:
    // Compiles every expression; throws xbase::Error (or ExprError) naming the layout.
    Report(Layout layout, ReportSource& source, Globals globals = {});
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const Layout& layout() const;

    // Sets the device's page to the layout's paper and paints the report; returns the
    // number of pages. The device must not be painted on yet.
    int paint(QPagedPaintDevice& device, const RunOptions& options = {});

    // Pages on demand (a preview): the page count with text measured on `metrics`, and
    // page `page` (from 1) painted onto `painter` at its device's resolution, the page's
    // top left corner at the painter's origin; false when there is no such page. Each
    // call runs from the first row, so memory stays bounded on long reports.
    int pageCount(QPaintDevice& metrics, const RunOptions& options = {});
    bool paintPage(int page, QPainter& painter, const RunOptions& options = {});

    // The spreadsheet's columns: the field and memo items, left to right, of the band that
    // prints the report's rows, then those of each child band. That band is the detail
    // band; in a layout whose detail band prints no field (a summary), or in a run without
    // the detail bands, it is the innermost group band with fields, one row per group with
    // the group's totals. A column's heading is its item's caption, else the page header's
    // text above it, else its expression.
    std::vector<DetailColumn> sheetColumns(const RunOptions& options = {}) const;
    // Runs over the rows and gives each sheet row: the values of sheetColumns(), null in
    // the columns of the other bands. A child band's rows follow the row they belong to.
    void forEachSheetRow(const std::function<void(const std::vector<xbase::Value>&)>& fn,
                         const RunOptions& options = {});

    struct Parts;

  private:
    std::unique_ptr<Parts> d;
};

}  // namespace tb::report

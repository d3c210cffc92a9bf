// The drop-down list classes of the data-entry grids and forms. `township` lists the rows
// of an open table (by default `unit` and `tname` of the townships in `town`), lets the
// user choose only a listed row, and stores its first column into the bound field.
#pragma once

#include <QString>
#include <vector>

#include "ui/bound_widgets.h"
#include "ui/data_context.h"

namespace tb::frame {

class Township : public ui::DropDown {
    Q_OBJECT
  public:
    explicit Township(const ui::DataContext& ctx, QWidget* parent = nullptr);

    // The table (an alias open in the context's session) and the fields whose values the
    // rows show, each with its width in pixels.
    void setRowSource(const QString& alias, std::vector<Column> columns);
    const QString& rowSourceAlias() const { return sourceAlias; }
    // Reads the rows again from the table in its current order.
    void requery();

  private:
    QString sourceAlias;
    std::vector<Column> sourceColumns;
};

}  // namespace tb::frame

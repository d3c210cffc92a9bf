// The selection of the Road Master File reports: the eleven ranges, the six orders and
// the layout of each report type, as tables, and the sort of the result set `mycursor`.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "data/query.h"
#include "data/variables.h"
#include "ui/report_selection.h"

namespace tb::roads {

// In screen order.
const std::vector<ui::SelectionRange>& selrdmastRanges();

const QStringList& selrdmastOrders();  // "Road Name" ... "Direction/Section/Road Section"
const QStringList& selrdmastTypes();   // "Detail" ... "Road Evaluation Report"

// The layout a report type runs with an order ("Rdmastit" for the inspection report in
// township order); empty for an unknown type.
QString selrdmastLayout(const QString& type, const QString& order);
// The sort keys: the snow-route order for the snow-routes report, else the chosen one.
std::vector<data::SortKey> selrdmastSort(const QString& type, const QString& order);

// Every not deleted rdmast row in the ranges, every field, sorted for the report.
std::shared_ptr<data::MemoryStore> selectRdmast(data::Cursor& rdmast, const data::Variables& vars,
                                                const QString& type, const QString& order);

}  // namespace tb::roads

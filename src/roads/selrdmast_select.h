// The selection of the Road Master File reports: the eleven ranges with their defaults,
// the six orders, and the layout of each report type, as tables; the typed range test
// and the sort of the result set `mycursor`.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <string>
#include <vector>

#include "data/query.h"
#include "data/variables.h"

namespace tb::roads {

struct ReportRange {
    QString label;
    const char* field;  // of rdmast
    QString from, to;   // the bound names
    int width;          // entry width; 0 for a date
    QString status;     // status-bar text of both fields, empty for none
};

// In screen order.
const std::vector<ReportRange>& selrdmastRanges();
data::Value selrdmastDefault(const ReportRange& r, bool to);

const QStringList& selrdmastOrders();  // "Road Name" ... "Direction/Section/Road Section"
const QStringList& selrdmastTypes();   // "Detail" ... "Road Evaluation Report"

// The layout a report type runs with an order ("Rdmastit" for the inspection report in
// township order); empty for an unknown type.
QString selrdmastLayout(const QString& type, const QString& order);
// The sort keys: the snow-route order for the snow-routes report, else the chosen one.
std::vector<data::SortKey> selrdmastSort(const QString& type, const QString& order);

// The eleven range conditions, all applied: text in capitals over the shorter length of
// field and bound (the bound kept at its entry width), dates with the empty date first.
data::Selection selrdmastSelection(const data::Variables& vars);

// Text bound test over the shorter length, in capitals; shared with the township listing.
bool inShorterRange(std::string_view value, std::string_view from, std::string_view to);

// Every not deleted rdmast row in the ranges, every field, sorted for the report.
std::shared_ptr<data::MemoryStore> selectRdmast(data::Cursor& rdmast, const data::Variables& vars,
                                                const QString& type, const QString& order);

}  // namespace tb::roads

#include "family/tables.h"

#include <utility>

#include "data/value.h"

namespace tb::family {

using frame::TableDef;
using xbase::field;

TableDef vehicleTable() {
    TableDef t;
    t.name = "vehicle";
    t.folder = frame::FolderVar::CFI;
    t.fields = {
        field("INV_NO", 'C', 10),   field("DESC", 'C', 30),   field("DEPT", 'C', 10),
        field("CAPACITY", 'C', 10), field("SERIAL", 'C', 20), field("LICENSE", 'C', 10),
        field("GBVEH", 'C', 10),    field("MILES", 'N', 9),   field("MC4TIRES", 'C', 6),
        field("MC4LUBE", 'C', 6),   field("MC4OC", 'C', 6),   field("MC4BR", 'C', 6),
        field("MC4CL", 'C', 6),
    };
    t.tags = {
        {"inv_no", "inv_no"}, {"dept", "dept+inv_no"}, {"capacity", "capacity"},
        {"serial", "serial"}, {"license", "license"},  {"gbveh", "gbveh"},
        {"mileage", "miles"},
    };
    t.group = "Vehicle Master File";
    t.inUseText = "Vehicle Master File in Use-Can Not Index ";
    t.inUseWaits = true;
    t.shipped = false;
    t.beforeCount = [](xbase::Table& table, const frame::ReindexEnv&) {
        dropUnnumberedVehicles(table);
    };
    t.repair = [](xbase::Table& table, const frame::ReindexEnv&) { defaultVehicleLabels(table); };
    t.demo = std::vector<frame::DemoRow>{
        {{"INV_NO", "T-12"},
         {"DESC", "DUMP TRUCK"},
         {"DEPT", "ROADS"},
         {"LICENSE", "CTY1012"},
         {"MILES", "84210"}},
        {{"INV_NO", "T-31"},
         {"DESC", "SIGN TRUCK"},
         {"DEPT", "SIGNS"},
         {"LICENSE", "CTY1031"},
         {"MILES", "23150"},
         {"MC4TIRES", "Tires"}},
    };
    return t;
}

void dropUnnumberedVehicles(xbase::Table& table) {
    const int f = table.fieldIndex("inv_no");
    if (f < 0) return;
    const uint32_t n = table.recordCount();
    for (uint32_t r = 1; r <= n; ++r) {
        xbase::Record rec = table.read(r);
        if (!rec.deleted() && data::trim(table.get(rec, f).asText()).empty())
            table.setDeleted(r, true);
    }
}

void defaultVehicleLabels(xbase::Table& table) {
    static const std::pair<const char*, const char*> labels[] = {
        {"mc4tires", "TIRES"}, {"mc4lube", "LUBE"}, {"mc4oc", "OILCHG"},
        {"mc4br", "BRAKE"},    {"mc4cl", "CLUTCH"},
    };
    std::vector<std::pair<int, const char*>> cols;
    for (auto [name, label] : labels) {
        if (int f = table.fieldIndex(name); f >= 0) cols.emplace_back(f, label);
    }
    frame::eachRecord(table, [&](xbase::Record& rec) {
        bool changed = false;
        for (auto [f, label] : cols) {
            if (!data::trim(table.get(rec, f).asText()).empty()) continue;
            table.set(rec, f, xbase::Value::text(label));
            changed = true;
        }
        return changed;
    });
}

std::vector<TableDef> familyTableDefs() { return {vehicleTable()}; }

}  // namespace tb::family

#include "employees/tables.h"

#include "frame/tag_keys.h"

namespace tb::employees {

using frame::TableDef;
using xbase::field;
namespace keys = frame::keys;

TableDef dwsfmastTable() {
    TableDef t;
    t.name = "dwsfmast";
    t.folder = frame::FolderVar::CFI;
    t.fields = {
        field("EMP01", 'N', 5),       field("NAME01", 'C', 25),     field("CLASS01", 'C', 30),
        field("INITIAL01", 'C', 5),   field("RATE01", 'N', 7, 4),   field("OTRATE", 'N', 7, 4),
        field("EMP14C01", 'C', 14),   field("PAYTYPE", 'C', 10),    field("REGACT", 'C', 18),
        field("OTACT", 'C', 18),      field("PAYREG", 'N', 8, 4),   field("PAYOT", 'N', 8, 4),
        field("PAYCYCLE", 'N', 2),    field("BENREG", 'N', 6, 4),   field("BENOT", 'N', 6, 4),
        field("ENGBEN", 'N', 6, 4),   field("ENGBENOT", 'N', 6, 4), field("INACTIVE", 'C', 1),
        field("VEHICLE", 'C', 10),    field("SPREADER", 'C', 10),   field("SNROUTE", 'C', 7),
        field("MATERIAL", 'C', 18),   field("LOCATION", 'C', 10),   field("OPNO", 'C', 3),
        field("WORKCODE", 'N', 8, 3), field("CREW", 'C', 10),       field("TIMEIN", 'C', 5),
        field("TIMEOUT", 'C', 5),     field("COMMENT01", 'C', 60),  field("SS01", 'C', 11),
    };
    const std::string emp = keys::number("emp01", 5);
    t.tags = {
        {"initial", "initial01"},
        {"emp01", "emp01"},
        {"paytype", emp + "+paytype"},
        {"paycycle", emp + "+" + keys::number("paycycle", 2)},
        {"name", "name01"},
    };
    t.group = "Employee File";
    t.demo = std::vector<frame::DemoRow>{
        {{"EMP01", "101"},
         {"NAME01", "SMITH,JOHN D"},
         {"CLASS01", "EQUIPMENT OPERATOR"},
         {"INITIAL01", "JDS"},
         {"RATE01", "24.5"},
         {"OTRATE", "36.75"},
         {"CREW", "NORTH"},
         {"INACTIVE", "N"},
         {"TIMEIN", "07:00"},
         {"TIMEOUT", "15:30"}},
        {{"EMP01", "102"},
         {"NAME01", "ROSS,MARY K"},
         {"CLASS01", "SIGN TECHNICIAN"},
         {"INITIAL01", "MKR"},
         {"RATE01", "22"},
         {"OTRATE", "33"},
         {"CREW", "SIGNS"},
         {"INACTIVE", "N"}},
    };
    return t;
}

TableDef rm3crewTable() {
    TableDef t;
    t.name = "rm3crew";
    t.folder = frame::FolderVar::CFI;
    t.fields = {
        field("CREW", 'C', 10), field("DESC", 'C', 50),    field("FOREMAN", 'C', 30),
        field("NOTES", 'M', 4), field("WORKLOC", 'C', 50),
    };
    t.tags = {{"crew", "crew"}};
    t.group = "Crew Table File";
    t.demo = std::vector<frame::DemoRow>{
        {{"CREW", "NORTH"},
         {"DESC", "North district road crew"},
         {"FOREMAN", "SMITH,JOHN D"},
         {"WORKLOC", "NORTH GARAGE"}},
        {{"CREW", "SIGNS"},
         {"DESC", "Sign shop"},
         {"FOREMAN", "ROSS,MARY K"},
         {"WORKLOC", "MAIN GARAGE"}},
    };
    return t;
}

std::vector<TableDef> employeeTableDefs() { return {dwsfmastTable(), rm3crewTable()}; }

}  // namespace tb::employees

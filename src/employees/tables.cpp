/*
 * Builds the definitions of four tables as plain values: fields, index tags, a group title and
 * demo rows. Each builder fills a fresh TableDef and returns it, so nothing is shared between
 * calls, and employeeTableDefs gathers the results for registration at start-up. Members a builder
 * does not set keep the defaults of TableDef. The tables are tied together only by matching values
 * and widths, such as employee number, crew code and pay type, so a width changed in one builder
 * has to be checked against the others.
 */
#include "employees/tables.h"

#include "frame/tag_keys.h"

namespace tb::employees {

using frame::TableDef;
using xbase::field;
namespace keys = frame::keys;

TableDef dwsfmastTable() {
    TableDef t;
    t.name = "dwsfmast";
    t.indexStep = 90;
    t.update = frame::UpdateSpec{260, "cfi"};
    t.folder = frame::FolderVar::CFI;
    // Numeric widths count the decimal point. A 7,4 rate therefore has room for two whole digits,
    // up to 99.9999, an 8,4 field for 999.9999 and a 6,4 field for 9.9999.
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
    // The width repeats the five digits of EMP01 and must change with the field. The expression is
    // joined to the character field PAYTYPE below, so it has to yield text; a bare number cannot
    // be added to a character value in an index key.
    const std::string emp = keys::number("emp01", 5);
    // The two compound tags sort by employee first, then by pay type or pay cycle within that
    // employee. The plain emp01 tag keeps a numeric key, so a lookup there needs a number, not
    // text.
    t.tags = {
        {"initial", "initial01"},
        {"emp01", "emp01"},
        {"paytype", emp + "+paytype"},
        {"paycycle", emp + "+" + keys::number("paycycle", 2)},
        {"name", "name01"},
    };
    t.group = "Employee File";
    // Values are given as text even for numeric fields. The crew codes NORTH and SIGNS exist in
    // the demo rows of rm3crew, and numbers 101 and 102 in those of paymastv, so lookups between
    // the demo tables find a partner.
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
    t.indexStep = 220;
    t.update = frame::UpdateSpec{340, "cfi"};
    t.folder = frame::FolderVar::CFI;
    // FOREMAN holds an employee's name, not a number; its 30 characters take the 25 of NAME01
    // uncut. NOTES is a memo, whose text lies outside the record.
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

// The name is split over three fields here. Last name, comma and first name alone can reach 20 + 1
// + 15 = 36 characters, more than the 25 of NAME01 in dwsfmast, so a composed name may have to be
// cut. Demo employee 103 has no row in dwsfmast.
TableDef paymastvTable() {
    TableDef t;
    t.name = "paymastv";
    t.folder = frame::FolderVar::CFI;
    t.fields = {
        field("EMP01", 'N', 5),     field("NAME01", 'C', 20),   field("FNAME01", 'C', 15),
        field("MIDDLE01", 'C', 15), field("SS01", 'C', 11),     field("PAYTYP", 'C', 10),
        field("CLASS01", 'C', 30),  field("RATE01", 'N', 7, 4), field("OTRATE", 'N', 7, 4),
        field("ACODE", 'C', 1),
    };
    // The last name enters the paymast2 key at its full field width, so people who share it are
    // ordered by first name.
    t.tags = {{"emp01", "emp01"}, {"paymast2", "name01+fname01"}};
    t.group = "Payroll Employee File";
    // The payroll product's own: read when present, never created or reindexed here.
    t.shipped = false;
    t.reindexed = false;
    // Numbers in the 900 range are never issued.
    t.demo = std::vector<frame::DemoRow>{
        {{"EMP01", "101"},
         {"NAME01", "SMITH"},
         {"FNAME01", "JOHN"},
         {"MIDDLE01", "D"},
         {"SS01", "900-00-0101"},
         {"PAYTYP", "HOURLY"},
         {"CLASS01", "EQUIPMENT OPERATOR"},
         {"RATE01", "24.5"},
         {"OTRATE", "36.75"},
         {"ACODE", "A"}},
        {{"EMP01", "102"},
         {"NAME01", "ROSS"},
         {"FNAME01", "MARY"},
         {"MIDDLE01", "K"},
         {"SS01", "900-00-0102"},
         {"PAYTYP", "HOURLY"},
         {"CLASS01", "SIGN TECHNICIAN"},
         {"RATE01", "22"},
         {"OTRATE", "33"},
         {"ACODE", "A"}},
        {{"EMP01", "103"},
         {"NAME01", "LANE"},
         {"FNAME01", "PETER"},
         {"SS01", "900-00-0103"},
         {"PAYTYP", "SALARY"},
         {"CLASS01", "FOREMAN"},
         {"RATE01", "30"},
         {"OTRATE", "45"},
         {"ACODE", "A"}},
    };
    return t;
}

TableDef paytabTable() {
    TableDef t;
    t.name = "paytab";
    t.folder = frame::FolderVar::CFI;
    // CODE is as wide as PAYTYPE in dwsfmast and PAYTYP in paymastv, and both accounts are as wide
    // as their namesakes in dwsfmast, so copies between them lose nothing.
    t.fields = {
        field("CODE", 'C', 10),  field("DESCRIPT", 'C', 40), field("REGACT", 'C', 18),
        field("OTACT", 'C', 18), field("COSTCAT", 'C', 10),
    };
    t.tags = {{"code", "code"}};
    t.group = "Pay Type File";
    t.shipped = false;
    t.reindexed = false;
    // The two codes are the ones the demo payroll employees carry in PAYTYP.
    t.demo = std::vector<frame::DemoRow>{
        {{"CODE", "HOURLY"},
         {"DESCRIPT", "Hourly road crew"},
         {"REGACT", "5100-100-REG"},
         {"OTACT", "5100-100-OT"},
         {"COSTCAT", "LABOR"}},
        {{"CODE", "SALARY"},
         {"DESCRIPT", "Salaried staff"},
         {"REGACT", "5100-200-REG"},
         {"OTACT", "5100-200-OT"},
         {"COSTCAT", "LABOR"}},
    };
    return t;
}

std::vector<TableDef> employeeTableDefs() {
    return {dwsfmastTable(), rm3crewTable(), paymastvTable(), paytabTable()};
}

}  // namespace tb::employees

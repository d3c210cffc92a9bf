// The eleven one-field code tables and the MUTCD code file `sleg`: one definition row per
// code table drives its table, tag, reindex program, entry form, picker and empty table.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "frame/reindex.h"

namespace tb::codes {

// How a code-table picker tells a field target from a range variable.
enum class PickRule {
    FieldList,  // a listed field is written; any other name is a variable
    Size,       // "size" at 1 or at 2 is a variable; any other name is a field
    WorkCode,   // "rep_" at 1 is a variable; any other name is a field
};

// A bar of the program's menu: its caption and its rank in its holder.
struct CodeBar {
    std::string caption;
    int rank = 0;
};

// The global prtwhere of a listing: declared "Exit" while its form is open, or only
// released when it closes.
enum class ListingGlobal { None, Declare, Release };

// A code table's listing: its launcher and form, and its bar under Reports > Table Files.
struct CodeListing {
    std::string launcher;
    std::string caption;   // window caption
    std::string formName;  // form object name: the preset PDF name
    ListingGlobal prtwhere = ListingGlobal::None;
    bool storedOrder = false;  // the order the values were entered in, not the tag's
    CodeBar bar;
};

struct CodeTable {
    std::string table;    // file name and entry form name
    std::string field;    // value field, lower case
    int width;            // of the value field
    std::string label;    // of the value field on the entry form
    std::string tag;      // the one tag, on the value field
    std::string caption;  // entry form window caption
    std::string title;    // entry form title
    bool tagOrder;        // the entry form navigates in tag order (else stored order)
    // Picker.
    std::string picker;
    std::string pickCaption;
    std::string pickTitle;
    std::string heading;
    PickRule rule;
    std::vector<std::string> known;  // field names written by the field-list rule
    // Its places in the Index Data Files run and in the system update.
    int indexStep;
    int updateOrder;
    CodeBar formBar;  // Data Entry > Table Files
    CodeListing listing;
};

// The definitions, in the order of the data model.
const std::vector<CodeTable>& codeTables();
// nullptr when no code table (or picker) has that name.
const CodeTable* findCodeTable(std::string_view table);
const CodeTable* findCodePicker(std::string_view picker);

frame::TableDef codeTableDef(const CodeTable& c);
frame::TableDef slegTable();

// Registry rows: `sleg`, then the eleven code tables.
std::vector<frame::TableDef> codeTableDefs();

// The reindex program of a code table, by table name; Missing for an unknown name.
frame::ReindexResult reindexCodeTable(std::string_view table, const frame::ReindexEnv& env);
// The reindex program `sleg`.
frame::ReindexResult sleg(const frame::ReindexEnv& env);

}  // namespace tb::codes

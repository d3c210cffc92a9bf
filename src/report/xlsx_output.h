// A report's rows as an .xlsx sheet: headings in row 1, then one row per row the report
// prints (a detail row and its child lines, or a summary's group with its totals; never a
// subtotal or total), number formats by type, the print area over the data and a page footer.
#pragma once

#include <QDateTime>
#include <cstdint>
#include <filesystem>
#include <string>

#include "report/report.h"
#include "xbase/table.h"

namespace tb::report {

// Writes the sheet, replacing `file` only once it is complete; rows are streamed to
// disk as they come. Throws xbase::Error on failure. Returns the number of rows.
int64_t writeXlsx(Report& report, const std::filesystem::path& file,
                  const RunOptions& options = {});

// "Created on Sunday, December 27, 2026 @ 2:05pm": the sheet's left footer.
std::string cStamp(const QDateTime& when);

// Text for a sheet cell: UTF-8 of the code-page bytes, trailing blanks cut, without the
// control characters the sheet's XML cannot carry, at most the 32767 characters a cell holds.
std::string cellText(const std::string& bytes);
// A column's number format by the kind of its values ("@" text, "0.00" two decimals,
// "$#,##0.00" currency, "yyyy/mm/dd;@" dates); empty for none.
std::string numberFormat(xbase::Value::Kind kind, int decimals);
// The same for a table field; floating, memo and binary fields have none.
std::string numberFormat(const xbase::FieldDef& field);

// Column letters: 1 is A, 27 AA, 255 IU.
std::string ColumnLetter(int column);

}  // namespace tb::report

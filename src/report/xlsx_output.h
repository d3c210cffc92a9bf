// A report's detail rows as an .xlsx sheet: headings in row 1, one row per detail row,
// number formats by type, the print area over the data and a page footer.
#pragma once

#include <QDateTime>
#include <cstdint>
#include <filesystem>
#include <string>

#include "report/report.h"

namespace tb::report {

// Writes the sheet, replacing `file` only once it is complete; rows are streamed to
// disk as they come. Throws xbase::Error on failure. Returns the number of rows.
int64_t writeXlsx(Report& report, const std::filesystem::path& file,
                  const RunOptions& options = {});

// "Created on Sunday, December 27, 2026 @ 2:05pm": the sheet's left footer.
std::string cStamp(const QDateTime& when);

// Column letters: 1 is A, 27 AA, 255 IU.
std::string ColumnLetter(int column);

}  // namespace tb::report

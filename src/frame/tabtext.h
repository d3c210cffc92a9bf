// The table export to text: the values of every record that is not deleted, field after
// field, each ended by ","; numbers rounded to whole numbers, memos in double quotes laid
// out in lines of 50 characters. Nothing separates one record from the next.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace tb::xbase {
class Table;
}

namespace tb::ui {
class Prompter;
}

namespace tb::frame {

// A memo's lines at a width: a line ends at a line break, and a longer run is broken at
// blanks (a word longer than the width is cut after it).
std::vector<std::string> memoLines(std::string_view text, size_t width = 50);

// Writes the records of table (deleted ones left out, record order) to out. Fields of
// types beyond numbers and memos: text trimmed in double quotes, dates as YYYYMMDD,
// date-times as YYYYMMDDhhmmss, logicals as T or F, other numbers as they are, binary
// fields empty. Returns the number of records written.
uint32_t writeTableText(xbase::Table& table, std::ostream& out);

// Continue of the form, once the table is found: creates the text file, writes the
// table into it and says "File Created"; a text file that cannot be created or written,
// or a table that cannot be read, is reported instead. True when the file was written.
bool exportTableToText(const std::filesystem::path& table, const std::string& textFile,
                       ui::Prompter& prompter);

}  // namespace tb::frame

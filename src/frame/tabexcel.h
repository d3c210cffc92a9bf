// The table export to a spreadsheet: the form's Continue copies the chosen table without
// its memo fields into a work table, and the program `tabexcel` writes that work table as
// a formatted, printable sheet with a sum row and opens it in the desktop's spreadsheet
// program.
#pragma once

#include <QDateTime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "report/xlsx_output.h"

namespace tb::data {
class Cursor;
class Session;
}  // namespace tb::data

namespace tb::ui {
class Prompter;
}

namespace tb::frame {

// Column letters (1 is A, 27 AA, 255 IU) and the footer's creation stamp.
using report::ColumnLetter;
using report::cStamp;

// The page setup codes of a paper choice: paper 1 letter or 5 legal, orientation 1
// portrait or 2 landscape.
struct PaperSetup {
    int paperSize = 1;
    int orientation = 1;
};
PaperSetup paperChoice(std::optional<int> lnPaperOrientation);

// Shows a finished file in the desktop's spreadsheet program.
using Opener = std::function<void(const std::filesystem::path&)>;

// The formatted sheet of a cursor's visible records in its current order: headings in
// row 1, row 2 empty, records from row 3, sums in the row after them. Replaces target
// only once complete. Throws xbase::Error.
void writeTableSheet(data::Cursor& cursor, const std::filesystem::path& target,
                     const PaperSetup& paper, const std::string& stamp);

// The sheet a table's export goes to: its folder, its alias and ".xlsx".
std::filesystem::path sheetTarget(const data::Cursor& cursor);

// The program `tabexcel` over the session's selected cursor. True when the sheet was
// written and handed to the opener.
bool tabexcel(data::Session& session, ui::Prompter& prompter, const Opener& open,
              std::optional<int> lnPaperOrientation = std::nullopt,
              const QDateTime& now = QDateTime::currentDateTime());

// The form's Continue for the table at tablePath: the work table goes to dataFolder
// and is deleted again at the end. Returns what tabexcel returned (false when it did
// not run).
bool exportTableToSheet(const std::string& tablePath, const std::filesystem::path& dataFolder,
                        ui::Prompter& prompter, const Opener& open);

}  // namespace tb::frame

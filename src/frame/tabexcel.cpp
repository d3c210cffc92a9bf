/*
 * Exports a table to an xlsx workbook through libxlsxwriter. exportTableToSheet copies the source
 * into a temporary work table without memo fields, opens it in a session of its own and hands that
 * to tabexcel, which asks about an existing file, calls writeTableSheet and reports the outcome.
 * writeTableSheet does the actual writing, into a side file that is renamed at the end. Failures
 * below tabexcel travel as exceptions and become messages in the two outer functions, which return
 * false. The work table must be closed before it is removed.
 */
#include "frame/tabexcel.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

#include "data/cursor.h"
#include "data/paths.h"
#include "data/query.h"
#include "data/record_store.h"
#include "data/session.h"
#include "report/format.h"
#include "report/xlsx_output.h"
#include "ui/prompter.h"

namespace tb::frame {
namespace {

namespace fs = std::filesystem;
using xbase::Error;
using Kind = xbase::Value::Kind;

// Fields kept in the memo file carry nothing a sheet can show.
bool memoLike(const xbase::FieldDef& f) { return f.type == 'M' || f.type == 'G' || f.type == 'W'; }

// Decides which columns get a SUM formula; a field of another type gets none, whatever its values
// look like.
bool summed(const xbase::FieldDef& f) { return f.type == 'N' || f.type == 'I' || f.type == 'Y'; }

std::string sumFormat(const xbase::FieldDef& f) {
    if (f.type == 'Y') return report::numberFormat(f);
    int d = f.type == 'N' ? f.decimals : 0;
    return d > 0 ? "#,##0." + std::string(static_cast<size_t>(d), '0') : "#,##0";
}

// Header and footer texts treat "&" as a code.
std::string escapeCodes(const std::string& s) {
    // "R&D" becomes "R&&D", which prints as "R&D" again.
    std::string out;
    for (char c : s) {
        out += c;
        if (c == '&') out += '&';
    }
    return out;
}

// Closes the workbook when an exception leaves the writing early. On the normal path wb is set to
// null first, so the workbook is not closed twice.
struct Book {
    lxw_workbook* wb = nullptr;
    ~Book() {
        if (wb) workbook_close(wb);
    }
};

// Turns a library error code into an exception, so the first failed write ends the whole export.
void check(lxw_error e, const fs::path& file) {
    if (e != LXW_NO_ERROR) throw Error(file.string() + ": " + lxw_strerror(e));
}

// Writes one value; returns the width its text takes, for fitting the column.
size_t writeValue(lxw_worksheet* ws, lxw_row_t r, lxw_col_t c, const xbase::Value& v, lxw_format* f,
                  const fs::path& file) {
    switch (v.kind()) {
        case Kind::Text: {
            std::string s = report::cellText(v.asText());
            // An empty text leaves the cell unwritten and returns 0, so it never widens the
            // column.
            if (s.empty()) return 0;
            check(worksheet_write_string(ws, r, c, s.c_str(), f), file);
            // The length is taken from the QString because the UTF-8 bytes would overcount: "é" is
            // two bytes but one character wide.
            return static_cast<size_t>(QString::fromStdString(s).size());
        }
        case Kind::Number:
        case Kind::Double:
        case Kind::Integer:
        case Kind::Currency: {
            // Currency is held in ten-thousandths: 12345 units are written as 1.2345.
            double x = v.kind() == Kind::Currency
                           ? static_cast<double>(v.asCurrency().units) / 10000.0
                           : v.asDouble();
            check(worksheet_write_number(ws, r, c, x, f), file);
            return report::formatValue(v, {}, 0).size() + 2;
        }
        case Kind::Date:
        case Kind::DateTime: {
            if (v.asDate().empty()) return 0;
            int y = 0, m = 0, d = 0;
            v.asDate().toYmd(y, m, d);
            lxw_datetime dt{y, m, d, 0, 0, 0};
            if (v.kind() == Kind::DateTime) {
                // Splits milliseconds since midnight: 45296500 gives hour 12, minute 754 % 60 = 34
                // and second 56.5.
                int ms = v.asDateTime().ms;
                dt.hour = ms / 3600000;
                dt.min = ms / 60000 % 60;
                dt.sec = (ms % 60000) / 1000.0;
            }
            // Spreadsheet dates start in 1900, so an earlier date is written as text, without its
            // time of day.
            if (y >= 1900)
                check(worksheet_write_datetime(ws, r, c, &dt, f), file);
            else
                check(worksheet_write_string(ws, r, c, v.asDate().dtos().c_str(), f), file);
            return 10;
        }
        case Kind::Logical:
            check(worksheet_write_boolean(ws, r, c, v.asLogical() ? 1 : 0, f), file);
            return 5;
        default:
            return 0;
    }
}

}  // namespace

// Choices 1 and 2 are letter upright and sideways, 3 and 4 the same on legal. No choice, or a
// number outside 1 to 4, gives letter portrait.
PaperSetup paperChoice(std::optional<int> lnPaperOrientation) {
    switch (lnPaperOrientation.value_or(1)) {
        case 2:
            return {1, 2};
        case 3:
            return {5, 1};
        case 4:
            return {5, 2};
        default:
            return {1, 1};
    }
}

// A cursor that is not over a table file has no folder, which leaves a relative path; tabexcel
// turns such cursors away before it calls this.
fs::path sheetTarget(const data::Cursor& cursor) {
    auto* store = dynamic_cast<data::TableStore*>(&cursor.store());
    fs::path folder = store ? store->table().path().parent_path() : fs::path();
    return folder / (cursor.alias() + ".xlsx");
}

void writeTableSheet(data::Cursor& cursor, const fs::path& target, const PaperSetup& paper,
                     const std::string& stamp) {
    // Maps sheet columns to field indexes. With a memo as field 1 of 3, cols is {0, 2}, so field 2
    // lands in column B and no gap remains.
    std::vector<int> cols;
    for (size_t i = 0; i < cursor.fields().size(); ++i)
        if (!memoLike(cursor.fields()[i])) cols.push_back(static_cast<int>(i));
    if (cols.empty()) throw Error(target.string() + ": the table has no fields to export");

    // The records are counted before a file is created, as the count sets both the size check and
    // the sum row. The second scan below must visit the same records for the sums to fit.
    uint32_t n = 0;
    cursor.scan([&](data::Cursor&) {
        ++n;
        return true;
    });
    // The 3 extra rows are the headings, the blank row and the sums.
    if (static_cast<uint64_t>(n) + 3 > LXW_ROW_MAX)
        throw Error(target.string() + ": more records than a sheet can hold");

    // The side file sits in the target's own folder, so the final rename stays within one file
    // system. A leftover from an earlier run is removed first.
    fs::path part = target;
    part += ".part";
    std::error_code ec;
    fs::remove(part, ec);
    try {
        lxw_workbook_options opt{};
        // Finished rows go to disk instead of staying in memory, so memory use does not grow with
        // the number of records. In return, a row cannot be written to once a later one has begun.
        opt.constant_memory = LXW_TRUE;
        Book book;
        book.wb = workbook_new_opt(part.string().c_str(), &opt);
        if (!book.wb) throw Error(target.string() + ": cannot create the workbook");
        lxw_worksheet* ws = workbook_add_worksheet(book.wb, "Table_to_Excel");
        if (!ws) throw Error(target.string() + ": cannot add the sheet");

        lxw_format* headRow = workbook_add_format(book.wb);
        format_set_font_name(headRow, "Arial");
        format_set_bold(headRow);
        format_set_font_size(headRow, 8);

        const auto& fields = cursor.fields();
        // These four run parallel to cols. A null in data means the default cell format, and a
        // null in sums means the column has no sum.
        std::vector<lxw_format*> data, head, sums;
        std::vector<size_t> widths;
        for (int i : cols) {
            const xbase::FieldDef& f = fields[static_cast<size_t>(i)];
            std::string nf = report::numberFormat(f);
            lxw_format* d = nullptr;
            lxw_format* h = workbook_add_format(book.wb);
            format_set_font_name(h, "Arial");
            format_set_bold(h);
            format_set_font_size(h, 8);
            if (!nf.empty()) {
                d = workbook_add_format(book.wb);
                format_set_num_format(d, nf.c_str());
                format_set_num_format(h, nf.c_str());
            }
            lxw_format* s = nullptr;
            if (summed(f)) {
                s = workbook_add_format(book.wb);
                format_set_num_format(s, sumFormat(f).c_str());
            }
            data.push_back(d);
            head.push_back(h);
            sums.push_back(s);
            // Each width starts at the heading's length and only grows as records are written.
            widths.push_back(f.name.size());
        }

        // Rows 1 and 2 are written before the records: constant memory keeps row order.
        check(worksheet_set_row(ws, 0, LXW_DEF_ROW_HEIGHT, headRow), target);
        for (size_t c = 0; c < cols.size(); ++c) {
            std::string name = data::lower(fields[static_cast<size_t>(cols[c])].name);
            check(worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c), name.c_str(), head[c]),
                  target);
        }
        // Rows count from 0 here, so 2 is the sheet's row 3 and row 2 stays blank.
        lxw_row_t row = 2;
        cursor.scan([&](data::Cursor& cur) {
            for (size_t c = 0; c < cols.size(); ++c) {
                size_t w = writeValue(ws, row, static_cast<lxw_col_t>(c), cur.get(cols[c]), data[c],
                                      target);
                widths[c] = std::max(widths[c], w);
            }
            ++row;
            return true;
        });

        // With n = 5 the records fill sheet rows 3 to 7. sumRow is 7 counted from 0, which is
        // sheet row 8, and column B gets "=SUM(B3:B7)".
        lxw_row_t sumRow = n + 2;  // 0-based: the row after the records
        for (size_t c = 0; c < cols.size(); ++c) {
            if (!sums[c]) continue;
            std::string l = ColumnLetter(static_cast<int>(c) + 1);
            std::string formula = "=SUM(" + l + "3:" + l + std::to_string(n + 2) + ")";
            check(worksheet_write_formula(ws, sumRow, static_cast<lxw_col_t>(c), formula.c_str(),
                                          sums[c]),
                  target);
        }

        // Column widths fitted to the contents, with each column's format.
        for (size_t c = 0; c < cols.size(); ++c) {
            // One character of margin is added, and 255 is the widest column a sheet accepts: a
            // longest text of 12 gives 13, one of 400 gives 255.
            double w = std::min<double>(static_cast<double>(widths[c]) + 1.0, 255.0);
            check(worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), w,
                                       data[c]),
                  target);
        }

        auto lastCol = static_cast<lxw_col_t>(cols.size() - 1);
        // Repeats the heading row and the blank row below it at the top of each printed page.
        check(worksheet_repeat_rows(ws, 0, 1), target);
        check(worksheet_print_area(ws, 0, 0, sumRow, lastCol), target);
        // The sheet format allows 255 characters; a longer path keeps its end.
        std::string path = escapeCodes(target.string());
        // Measured after escaping, since doubled signs count too. A 300-byte path keeps its last
        // 247 bytes behind "...", making 250 and leaving room for "&L".
        if (path.size() > 250) {
            path = "..." + path.substr(path.size() - 247);
            // The cut can fall inside a doubled "&&". The single sign left in front would be read
            // as a code together with the next character, so it is dropped.
            if (path[3] == '&' && path[4] != '&') path.erase(3, 1);
        }
        std::string header = "&L" + path;
        check(worksheet_set_header(ws, header.c_str()), target);
        // &L and &R place the text left and right; &P and &N become the page number and the page
        // count.
        std::string footer = "&L" + escapeCodes(stamp) + "&RPage &P of &N";
        check(worksheet_set_footer(ws, footer.c_str()), target);
        worksheet_center_horizontally(ws);
        if (paper.orientation == 2)
            worksheet_set_landscape(ws);
        else
            worksheet_set_portrait(ws);
        worksheet_set_paper(ws, static_cast<uint8_t>(paper.paperSize));
        // Shrinks the print to one page wide and at most 99 pages tall, so columns are not split
        // across pages.
        worksheet_fit_to_pages(ws, 1, 99);

        // Closing is what assembles the file, so a full disk may show only here. Clearing book.wb
        // first keeps the destructor from closing again, and closing by hand lets the result be
        // checked.
        lxw_workbook* wb = book.wb;
        book.wb = nullptr;
        check(workbook_close(wb), target);
    } catch (...) {
        // Book has already been destroyed when this handler runs, so the workbook is closed and
        // the side file can be deleted. Passing ec keeps a failed delete from replacing the
        // original exception.
        fs::remove(part, ec);
        throw;
    }
    fs::rename(part, target, ec);
    if (ec) {
        fs::remove(part, ec);
        throw Error(target.string() + ": cannot write the file");
    }
}

// Works through checks, questions, writing and opening in that order, and each early exit returns
// false. Apart from a refusal by the user, each of them shows a message first.
bool tabexcel(data::Session& session, ui::Prompter& prompter, const Opener& open,
              std::optional<int> lnPaperOrientation, const QDateTime& now) {
    using ui::Buttons;
    using ui::Icon;
    prompter.waitNoWait(QStringLiteral("Creating File."));
    PaperSetup paper = paperChoice(lnPaperOrientation);

    data::Cursor* cursor = session.selected();
    if (!cursor || !dynamic_cast<data::TableStore*>(&cursor->store())) {
        prompter.message(QStringLiteral("A table must be open in the currently selected work "
                                        "area\nin order for this program to work."),
                         Buttons::Ok);
        return false;
    }

    fs::path target = sheetTarget(*cursor);
    QString name = QString::fromStdString(cursor->alias() + ".xlsx");
    QString folder = QString::fromStdString(target.parent_path().string());
    QString file = QString::fromStdString(target.string());
    std::error_code ec;
    if (fs::exists(target, ec)) {
        // Both questions must be answered Yes before the old file is deleted; any other answer
        // ends the export with that file intact.
        if (prompter.message(QStringLiteral("An Excel file by the name of ") + name +
                                 QStringLiteral("\nalready exists at location:\n") + folder +
                                 QStringLiteral("\nDo you want to delete it now and replace it?"),
                             Buttons::YesNo, Icon::Question, {}, 2) != ui::Answer::Yes)
            return false;
        if (prompter.message(QStringLiteral("This will delete the exist file:\n") + file +
                                 QStringLiteral("\nAre you certain?"),
                             Buttons::YesNo, Icon::Exclamation, {}, 2) != ui::Answer::Yes)
            return false;
        // A file that has vanished since the check makes remove return false, which also counts as
        // a failure.
        if (!fs::remove(target, ec) || ec) {
            prompter.message(QStringLiteral("The error provided the following information\n") +
                                 file + QStringLiteral(": cannot delete the file"),
                             Buttons::Ok, Icon::Stop);
            return false;
        }
    }

    prompter.waitNoWait(
        QStringLiteral("Developing Microsoft Excel File...\n\nPassing formatting "
                       "information to Excel.\n"));
    prompter.waitNoWait(
        QStringLiteral("Developing Excel File Report\n\nsetting print area and final formatting"));
    try {
        writeTableSheet(*cursor, target, paper, cStamp(now));
    } catch (const std::exception& e) {
        // Stops at the first failure rather than announcing a sheet that is not there.
        prompter.message(QStringLiteral("The error provided the following information\n") +
                             QString::fromStdString(e.what()),
                         Buttons::Ok, Icon::Stop);
        return false;
    }
    // The sheet bears the work table's name: the user is told where it is.
    prompter.message(QStringLiteral("Your Excel File is Ready!\n") + file, Buttons::Ok,
                     Icon::Information);
    // An empty opener is allowed: the sheet is then written but not shown, and the result is still
    // true.
    if (open) open(target);
    return true;
}

// Runs in two stages: building the work table, then exporting it. A failure in the first returns
// at once; one in the second is shown but still falls through to the cleanup at the end.
bool exportTableToSheet(const std::string& tablePath, const fs::path& dataFolder,
                        ui::Prompter& prompter, const Opener& open) {
    std::unique_ptr<data::WorkTable> work;
    try {
        // The source is opened shared, since it is only read here, while the new copy is opened
        // exclusively to be filled.
        auto first = xbase::Table::open(data::nativePath(tablePath), xbase::OpenMode::Shared);
        std::vector<xbase::FieldDef> keep;
        for (const xbase::FieldDef& f : first->fields()) {
            if (memoLike(f)) continue;
            xbase::FieldDef k = f;
            k.flags &=
                static_cast<uint8_t>(~xbase::fieldflag::AutoInc);  // values copied as they are
            keep.push_back(k);
        }
        if (keep.empty()) throw Error(tablePath + ": the table has no fields to export");
        work = data::WorkTable::create(dataFolder, keep);
        auto copy = xbase::Table::open(work->path(), xbase::OpenMode::Exclusive);
        copy->appendFrom(*first, true);
        // Both tables are closed before the session below opens the copy again under its alias.
        copy->close();
        first->close();
    } catch (const std::exception& e) {
        prompter.message(QString::fromStdString(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return false;
    }

    // Stays false when the table is empty or an exception is caught, so these cases return the
    // same as a refusal.
    bool done = false;
    {
        data::Session session("tabexcel");
        try {
            data::Cursor& c = session.open(work->alias(), work->path());
            // An empty table never reaches tabexcel; the user gets a notice and no sheet is made.
            if (c.goTop()) {
                done = tabexcel(session, prompter, open);
            } else {
                prompter.waitKey(QStringLiteral("There are no records in that table"));
            }
        } catch (const std::exception& e) {
            prompter.message(QString::fromStdString(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        }
        // Runs after success and failure alike, because the work table's files must be released
        // before work->remove() deletes them.
        session.closeAll();
    }
    fs::path stem = work->path().parent_path() / work->path().stem();
    prompter.waitKey(QStringLiteral("deleting work file") + QString::fromStdString(stem.string()));
    work->remove();
    return done;
}

}  // namespace tb::frame

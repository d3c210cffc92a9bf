/*
 * Streams a report into a temporary workbook beside the target and renames it over the target once
 * it is closed. The column list fixes the sheet: its order gives the column indexes, its kinds the
 * number formats, and the row callback relies on values arriving in that same order. The text,
 * format and footer helpers hold no state. A failure before the rename removes the temporary file
 * and leaves the target as it was.
 */
#include "report/xlsx_output.h"

#include <xlsxwriter.h>

#include <QTemporaryFile>
#include <algorithm>
#include <cstdio>
#include <system_error>

#include "report/format.h"

namespace tb::report {
namespace {

using xbase::Error;
using Kind = xbase::Value::Kind;

// Closes the workbook when an exception leaves writeXlsx early. The normal path takes the pointer
// out first, so the workbook is closed just once.
struct Book {
    lxw_workbook* wb = nullptr;
    ~Book() {
        if (wb) workbook_close(wb);
    }
};

}  // namespace

constexpr size_t kMaxCellText = 32767;  // the sheet format's limit per cell

std::string cellText(const std::string& bytes) {
    QString s = displayText(bytes);
    while (!s.isEmpty() && s.back() == QChar(' ')) s.chop(1);
    QString clean;
    clean.reserve(s.size());
    for (QChar c : s)
        if (c.unicode() >= 0x20 || c == QChar('\t') || c == QChar('\n')) clean.append(c);
    // The length counts UTF-16 units, not the UTF-8 bytes returned below.
    if (clean.size() > static_cast<qsizetype>(kMaxCellText)) clean.truncate(kMaxCellText);
    return clean.toStdString();
}

// For numbers the decimals become zeros after the point: 3 gives "0.000", while 0 or less gives
// plain "0". Currency ignores the argument.
std::string numberFormat(Kind kind, int decimals) {
    switch (kind) {
        case Kind::Text:
        case Kind::Logical:
            return "@";
        case Kind::Currency:
            return "$#,##0.00";
        case Kind::Number:
        case Kind::Integer:
            return decimals > 0 ? "0." + std::string(static_cast<size_t>(decimals), '0') : "0";
        case Kind::Date:
        case Kind::DateTime:
            return "yyyy/mm/dd;@";
        default:
            return {};
    }
}

std::string numberFormat(const xbase::FieldDef& f) {
    switch (f.type) {
        case 'C':
        case 'V':
            return numberFormat(Kind::Text, 0);
        case 'L':
            return numberFormat(Kind::Logical, 0);
        case 'Y':
            return numberFormat(Kind::Currency, 0);
        case 'N':
            return numberFormat(Kind::Number, f.decimals);
        case 'I':
            return numberFormat(Kind::Integer, 0);
        case 'D':
            return numberFormat(Kind::Date, 0);
        case 'T':
            return numberFormat(Kind::DateTime, 0);
        default:
            return {};  // floating, memo and binary fields
    }
}

// Base 26 without a zero digit, hence the n - 1 in both places. For 52, 51 % 26 = 25 gives Z, then
// n = 51 / 26 = 1 gives A, so the result is "AZ". Zero or less gives an empty string.
std::string ColumnLetter(int column) {
    std::string s;
    for (int n = column; n > 0; n = (n - 1) / 26) s.insert(s.begin(), char('A' + (n - 1) % 26));
    return s;
}

// The date must be valid: dayOfWeek() and month() count from 1 and index the tables after
// subtracting 1, and an invalid date reports 0 for both.
std::string cStamp(const QDateTime& when) {
    static const char* days[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                 "Friday", "Saturday", "Sunday"};
    static const char* months[] = {"January",   "February", "March",    "April",
                                   "May",       "June",     "July",     "August",
                                   "September", "October",  "November", "December"};
    QDate d = when.date();
    QTime t = when.time();
    char time[16];
    // Hours from 13 on drop by 12 and lose the leading zero, so 14:05 prints as 2:05pm; earlier
    // hours keep two digits, so 9:05 prints as 09:05am.
    if (t.hour() >= 13)
        std::snprintf(time, sizeof time, "%d:%02d", t.hour() - 12, t.minute());
    else
        std::snprintf(time, sizeof time, "%02d:%02d", t.hour(), t.minute());
    return std::string("Created on ") + days[d.dayOfWeek() - 1] + ", " + months[d.month() - 1] +
           " " + std::to_string(d.day()) + ", " + std::to_string(d.year()) + " @ " + time +
           (t.hour() >= 12 ? "pm" : "am");
}

int64_t writeXlsx(Report& report, const std::filesystem::path& file, const RunOptions& options) {
    // A bare file name has an empty parent path, which stands for the current folder. Staying in
    // the target's folder lets the final rename work within one file system.
    std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
    std::string tmpName;
    {
        // Reserve a unique name next to the target; the writer creates the file itself.
        QTemporaryFile probe(
            QString::fromStdString((folder / ("." + file.filename().string())).string()) +
            ".XXXXXX");
        if (!probe.open()) throw Error(file.string() + ": cannot create the file");
        // Leaving this block destroys the probe and deletes its file; the name alone is kept.
        tmpName = probe.fileName().toStdString();
    }
    // Uses the same options as the run below, since a summary run can have other columns. It
    // stands outside the try because no temporary file is left to remove yet.
    std::vector<DetailColumn> cols = report.sheetColumns(options);
    int64_t rows = 0;
    try {
        lxw_workbook_options opt{};
        // In this mode the library flushes each row when a later one starts, so cells must be
        // written in row order: the headings first, then the data from the top down.
        opt.constant_memory = LXW_TRUE;
        Book book;
        book.wb = workbook_new_opt(tmpName.c_str(), &opt);
        if (!book.wb) throw Error(file.string() + ": cannot create the workbook");
        lxw_worksheet* ws = workbook_add_worksheet(book.wb, nullptr);
        lxw_format* head = workbook_add_format(book.wb);
        format_set_font_name(head, "Arial");
        format_set_bold(head);
        format_set_font_size(head, 8);
        std::vector<lxw_format*> formats;
        for (size_t c = 0; c < cols.size(); ++c) {
            // Stays null for kinds without a number format; the library then applies its default
            // cell format.
            lxw_format* f = nullptr;
            std::string nf = numberFormat(cols[c].kind, cols[c].decimals);
            if (!nf.empty()) {
                f = workbook_add_format(book.wb);
                format_set_num_format(f, nf.c_str());
            }
            formats.push_back(f);
            // The wider of the field and its heading, plus 2, kept between 6 and 60: width 10 with
            // a 14-byte heading gives 16, and width 1 with a 3-byte heading gives 5, raised to 6.
            double width =
                std::clamp<double>(std::max<size_t>(static_cast<size_t>(std::max(cols[c].width, 0)),
                                                    cols[c].heading.size()) +
                                       2.0,
                                   6.0, 60.0);
            worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), width,
                                 f);
        }
        for (size_t c = 0; c < cols.size(); ++c)
            worksheet_write_string(ws, 0, static_cast<lxw_col_t>(c),
                                   cellText(cols[c].heading).c_str(), head);

        // Keeps the first cell error; later ones don't replace it. The run goes on to its end and
        // the error is thrown afterwards.
        lxw_error failed = LXW_NO_ERROR;
        report.forEachSheetRow(
            [&](const std::vector<xbase::Value>& values) {
                // Counted before use, so the first data row lands at index 1, under the headings
                // at index 0. After the run the count is also the index of the last row, which the
                // print area uses.
                ++rows;
                auto r = static_cast<lxw_row_t>(rows);
                for (size_t c = 0; c < values.size(); ++c) {
                    const xbase::Value& v = values[c];
                    auto col = static_cast<lxw_col_t>(c);
                    lxw_error e = LXW_NO_ERROR;
                    if (v.isNumeric()) {
                        // Currency is held in ten-thousandths: 123456 units are written as
                        // 12.3456.
                        double x = v.kind() == Kind::Currency
                                       ? static_cast<double>(v.asCurrency().units) / 10000.0
                                       : v.asDouble();
                        e = worksheet_write_number(ws, r, col, x, formats[c]);
                    } else if (v.kind() == Kind::Date || v.kind() == Kind::DateTime) {
                        // An empty date leaves the year at 0 and its cell unwritten. Years from
                        // 1900 on become real sheet dates, with the time of day set to zero;
                        // earlier ones are written as text because the sheet's calendar starts in
                        // 1900.
                        int y = 0, m = 0, d = 0;
                        if (!v.asDate().empty()) v.asDate().toYmd(y, m, d);
                        if (y >= 1900) {
                            lxw_datetime dt{y, m, d, 0, 0, 0};
                            e = worksheet_write_datetime(ws, r, col, &dt, formats[c]);
                        } else if (y > 0) {
                            e = worksheet_write_string(ws, r, col, formatValue(v, {}, 0).c_str(),
                                                       formats[c]);
                        }
                    } else if (v.kind() == Kind::Text || v.kind() == Kind::Logical) {
                        std::string s =
                            v.kind() == Kind::Text ? cellText(v.asText()) : formatValue(v, {}, 0);
                        if (!s.empty())
                            e = worksheet_write_string(ws, r, col, s.c_str(), formats[c]);
                    }
                    if (e != LXW_NO_ERROR && failed == LXW_NO_ERROR) failed = e;
                }
            },
            options);
        if (failed != LXW_NO_ERROR) throw Error(file.string() + ": " + lxw_strerror(failed));

        // Without columns, size() - 1 would wrap around, and there is no heading row to repeat.
        if (!cols.empty()) {
            worksheet_print_area(ws, 0, 0, static_cast<lxw_row_t>(rows),
                                 static_cast<lxw_col_t>(cols.size() - 1));
            worksheet_repeat_rows(ws, 0, 0);
        }
        // &L and &R start the left and right sections; &P and &N are the page number and the page
        // count.
        std::string footer = "&L" + cStamp(QDateTime::currentDateTime()) + "&RPage &P of &N";
        worksheet_set_footer(ws, footer.c_str());
        worksheet_fit_to_pages(ws, 1, 99);
        // The library frees the workbook on close even when it reports an error, so the pointer is
        // cleared first to keep Book from closing it again.
        lxw_workbook* wb = book.wb;
        book.wb = nullptr;
        lxw_error e = workbook_close(wb);
        if (e != LXW_NO_ERROR) throw Error(file.string() + ": " + lxw_strerror(e));
    } catch (...) {
        // Book has been destroyed by the time this handler runs, so the workbook is closed before
        // its file is removed. The error code overload keeps a failed removal from hiding the
        // original exception.
        std::error_code ec;
        std::filesystem::remove(tmpName, ec);
        throw;
    }
    std::error_code ec;
    std::filesystem::rename(tmpName, file, ec);
    if (ec) {
        std::filesystem::remove(tmpName, ec);
        throw Error(file.string() + ": cannot write the file");
    }
    return rows;
}

}  // namespace tb::report

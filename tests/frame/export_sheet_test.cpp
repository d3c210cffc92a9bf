// The spreadsheet export read back by an independent reader (openpyxl).
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <fstream>

#include "data/session.h"
#include "frame/frame_fixture.h"
#include "frame/tabexcel.h"
#include "support/command_output.h"
#include "ui/scripted_prompter.h"
#include "xbase/table.h"

namespace tb::frame {
namespace {

namespace fs = std::filesystem;
using testing::TempFolderTest;
using ui::Answer;
using xbase::field;
using xbase::Value;

// Prints one JSON object for a workbook. Formats are taken from row 1 for headings, row 3 for the
// first record and the last row for the sums, because row 2 is the empty one. Dates become
// year-month-day text since JSON has no date type, and a print area given as several pieces is
// joined with commas.
const char* kReader = R"PY(
import json, sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
ws = wb.worksheets[0]
cells = [[c.value for c in row] for row in ws.iter_rows()]
fmt = lambda r: [ws.cell(row=r, column=c).number_format for c in range(1, ws.max_column + 1)]
area = ws.print_area
print(json.dumps({
    "sheet": ws.title,
    "cells": [[None if v is None else (v.strftime("%Y-%m-%d") if hasattr(v, "strftime") else v)
               for v in row] for row in cells],
    "head_formats": fmt(1), "data_formats": fmt(3), "sum_formats": fmt(ws.max_row),
    "bold": [bool(ws.cell(row=1, column=c).font.b) for c in range(1, ws.max_column + 1)],
    "head_font": [ws.cell(row=1, column=1).font.name, ws.cell(row=1, column=1).font.sz],
    "print_area": area if isinstance(area, str) else ",".join(area or []),
    "title_rows": ws.print_title_rows,
    "header_left": ws.oddHeader.left.text,
    "footer_left": ws.oddFooter.left.text, "footer_right": ws.oddFooter.right.text,
    "fit": [ws.page_setup.fitToWidth, ws.page_setup.fitToHeight, ws.sheet_properties.pageSetUpPr.fitToPage],
    "paper": [ws.page_setup.paperSize, ws.page_setup.orientation],
    "centered": [ws.print_options.horizontalCentered, ws.print_options.verticalCentered],
}))
)PY";

// Builds source tables, runs the export and has a separate Python process read the result, so a
// mistake in the writer is not repeated by a matching mistake in the reader.
class SheetExport : public TempFolderTest {
  protected:
    // Gives the path only. makeTable creates the folder, and tests that don't call it create the
    // folder themselves when they need it.
    fs::path data() const { return dir / "data"; }

    // A small table: text, numbers with and without decimals, integer, currency, date,
    // logical and a memo; the last record is deleted.
    fs::path makeTable(int records, bool deleteAll = false) {
        fs::create_directories(data());
        // The source lies outside the data folder, so whatever workFiles() finds there was made by
        // the export.
        fs::path file = dir / "parts.dbf";
        auto t = xbase::Table::create(
            file, {field("NAME", 'C', 10), field("QTY", 'N', 8, 2), field("BINS", 'N', 5),
                   field("UNITS", 'I', 4), field("COST", 'Y', 8), field("BOUGHT", 'D', 8),
                   field("SIGNITEM", 'L', 1), field("NOTES", 'M', 4)});
        // Makes one record more than asked for; the extra one is deleted below. With records = 3,
        // part4 is the deleted one and three remain.
        for (int i = 1; i <= records + 1; ++i) {
            xbase::Record r = t->blankRecord();
            t->set(r, 0, Value::text("part" + std::to_string(i)));
            // Scaled by two decimals: 125 is 1.25 for the first record and 250 is 2.50 for the
            // second.
            t->set(r, 1, Value::number({i * 125, 2}));
            t->set(r, 2, Value::number({i, 0}));
            t->set(r, 3, Value::integer(i * 10));
            // Currency counts ten-thousandths, so 15000 is 1.5.
            t->set(r, 4, Value::currency({i * 15000}));
            // The record number is also the day of January, so records + 1 must stay within 31.
            t->set(r, 5, Value::date(xbase::Date::fromYmd(2026, 1, i)));
            t->set(r, 6, Value::logical(i % 2 == 1));
            t->set(r, 7, Value::text("memo text"));
            // The record is moved away here; only the number returned by append is used after
            // this.
            uint32_t n = t->append(std::move(r));
            if (deleteAll || i == records + 1) t->setDeleted(n, true);
        }
        t->close();
        return file;
    }

    QJsonObject readBack(const fs::path& xlsx) {
        fs::path script = dir / "read.py";
        std::ofstream(script) << kReader;
        // Error output is merged into the normal output, so a Python failure reaches the test
        // message below. The quotes keep paths with blanks in one piece.
        std::string cmd = "/usr/bin/python3 '" + script.string() + "' '" + xlsx.string() + "' 2>&1";
        const std::string out = tbtest::commandOutput(cmd);
        auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(out));
        EXPECT_TRUE(doc.isObject()) << out;
        // Output that isn't a JSON object has already failed the check above; the caller then gets
        // an empty object and its own checks fail as well, without a crash.
        return doc.object();
    }

    // Work files are recognized by a leading underscore. The data folder must exist, or the
    // directory iterator throws.
    std::vector<fs::path> workFiles() const {
        std::vector<fs::path> v;
        for (const auto& e : fs::directory_iterator(data()))
            if (e.path().filename().string()[0] == '_') v.push_back(e.path());
        return v;
    }
};

TEST_F(SheetExport, FormatsHeadingsSumsAndPageSetupAsAsked) {
    fs::path table = makeTable(3);
    ui::ScriptedPrompter p;
    std::vector<fs::path> opened;
    EXPECT_TRUE(exportTableToSheet(table.string(), data(), p,
                                   [&](const fs::path& f) { opened.push_back(f); }));
    ASSERT_EQ(opened.size(), 1u);
    fs::path sheet = opened[0];
    EXPECT_EQ(sheet.parent_path(), data());
    EXPECT_EQ(sheet.filename().string()[0], '_');
    EXPECT_EQ(sheet.extension(), ".xlsx");
    EXPECT_TRUE(workFiles().size() == 1 && workFiles()[0] == sheet) << "work table left behind";
    // Where the sheet went: its name alone is a work name.
    EXPECT_TRUE(p.showed("Your Excel File is Ready!\n" + QString::fromStdString(sheet.string())));
    EXPECT_TRUE(p.showed("Creating File."));
    // The sheet and the work table share one name apart from the extension. The last message names
    // the work file by that stem, compared without regard to case.
    QString stem = QString::fromStdString((sheet.parent_path() / sheet.stem()).string());
    EXPECT_EQ(p.texts().back().toLower(), ("deleting work file" + stem).toLower());

    QJsonObject s = readBack(sheet);
    EXPECT_EQ(s["sheet"].toString(), "Table_to_Excel");
    QJsonArray cells = s["cells"].toArray();
    ASSERT_EQ(cells.size(), 6);  // headings, empty row, 3 records, sums
    // The memo column is left out; the deleted record is not copied.
    EXPECT_EQ(cells[0].toArray(),
              QJsonArray({"name", "qty", "bins", "units", "cost", "bought", "signitem"}));
    for (const auto& v : cells[1].toArray()) EXPECT_TRUE(v.isNull());
    QJsonArray first = cells[2].toArray();
    EXPECT_EQ(first[0].toString(), "part1");
    EXPECT_DOUBLE_EQ(first[1].toDouble(), 1.25);
    EXPECT_DOUBLE_EQ(first[4].toDouble(), 1.5);
    EXPECT_EQ(first[5].toString(), "2026-01-01");
    EXPECT_EQ(first[6].toBool(), true);
    EXPECT_EQ(cells[4].toArray()[0].toString(), "part3");
    // Records start in sheet row 3, so three of them fill rows 3 to 5 and the sums stand in row 6.
    // Only number columns get a formula; the name and date columns stay empty.
    QJsonArray sums = cells[5].toArray();
    EXPECT_EQ(sums[0], QJsonValue());
    EXPECT_EQ(sums[1].toString(), "=SUM(B3:B5)");
    EXPECT_EQ(sums[2].toString(), "=SUM(C3:C5)");
    EXPECT_EQ(sums[3].toString(), "=SUM(D3:D5)");
    EXPECT_EQ(sums[4].toString(), "=SUM(E3:E5)");
    EXPECT_EQ(sums[5], QJsonValue());

    EXPECT_EQ(s["data_formats"].toArray(),
              QJsonArray({"@", "0.00", "0", "0", "$#,##0.00", "yyyy/mm/dd;@", "@"}));
    // Headings carry the same number formats as the data under them.
    EXPECT_EQ(s["head_formats"].toArray(), s["data_formats"].toArray());
    QJsonArray sf = s["sum_formats"].toArray();
    // Sums of plain numbers have a thousands separator, which the data cells above lack.
    EXPECT_EQ(sf[1].toString(), "#,##0.00");
    EXPECT_EQ(sf[2].toString(), "#,##0");
    EXPECT_EQ(sf[3].toString(), "#,##0");
    EXPECT_EQ(sf[4].toString(), "$#,##0.00");
    for (const auto& b : s["bold"].toArray()) EXPECT_TRUE(b.toBool());
    EXPECT_EQ(s["head_font"].toArray(), QJsonArray({"Arial", 8}));

    // Seven columns, A to G, and six rows: the area takes in the sums, while the memo column has
    // no place in it.
    EXPECT_EQ(s["print_area"].toString(), "$A$1:$G$6");
    // The headings and the empty row under them repeat on each printed page.
    EXPECT_EQ(s["title_rows"].toString(), "$1:$2");
    EXPECT_EQ(s["header_left"].toString(), QString::fromStdString(sheet.string()));
    EXPECT_TRUE(s["footer_left"].toString().startsWith("Created on "));
    EXPECT_EQ(s["footer_right"].toString(), "Page &P of &N");
    // An absent fitToWidth is the format's default of 1.
    QJsonArray fit = s["fit"].toArray();
    EXPECT_EQ(fit[0].toInt(1), 1);
    EXPECT_EQ(fit[1].toInt(), 99);
    EXPECT_TRUE(fit[2].toBool());
    EXPECT_EQ(s["paper"].toArray(), QJsonArray({1, "portrait"}));
    // The reader gives no value for a setting that is absent from the file, so null here means
    // that vertical centring was never set.
    EXPECT_EQ(s["centered"].toArray(), QJsonArray({true, QJsonValue()}));
}

TEST_F(SheetExport, TenRecordsSumInRowThirteen) {
    fs::path table = makeTable(10);
    ui::ScriptedPrompter p;
    fs::path sheet;
    ASSERT_TRUE(
        exportTableToSheet(table.string(), data(), p, [&](const fs::path& f) { sheet = f; }));
    QJsonObject s = readBack(sheet);
    QJsonArray cells = s["cells"].toArray();
    // One heading row, one empty row, ten records and the sums give 13. The eleventh record made
    // by makeTable is deleted and doesn't count.
    ASSERT_EQ(cells.size(), 13);
    EXPECT_EQ(cells[2].toArray()[0].toString(), "part1");
    EXPECT_EQ(cells[11].toArray()[0].toString(), "part10");
    EXPECT_EQ(cells[12].toArray()[2].toString(), "=SUM(C3:C12)");
    EXPECT_EQ(s["print_area"].toString(), "$A$1:$G$13");
}

TEST_F(SheetExport, EightyFieldsOnLegalLandscape) {
    fs::create_directories(data());
    std::vector<xbase::FieldDef> fields;
    for (int i = 1; i <= 80; ++i) fields.push_back(field("F" + std::to_string(i), 'N', 4));
    auto t = xbase::Table::create(data() / "wide.dbf", fields);
    t->append(t->blankRecord());
    t->close();
    data::Session session;
    data::Cursor& c = session.open("wide", data() / "wide.dbf");
    // Calls the writer directly, without the work table and the questions of the full export, to
    // check a wide sheet and a chosen paper.
    writeTableSheet(c, data() / "wide.xlsx", paperChoice(4), "Created on");
    QJsonObject s = readBack(data() / "wide.xlsx");
    // Guards the index of the fourth row used below.
    ASSERT_GE(s["cells"].toArray().size(), 4);
    EXPECT_EQ(s["print_area"].toString(), "$A$1:$CB$4");
    // Column 80 is CB, as 3 * 26 + 2 = 80, and is index 79 in the zero-based array. With a single
    // record the sum runs from row 3 to row 3.
    EXPECT_EQ(s["cells"].toArray()[3].toArray()[79].toString(), "=SUM(CB3:CB3)");
    EXPECT_EQ(s["paper"].toArray(), QJsonArray({5, "landscape"}));
}

TEST_F(SheetExport, EveryRecordDeletedWritesNoSheet) {
    // All three records, the two asked for and the extra one, are marked deleted.
    fs::path table = makeTable(2, true);
    ui::ScriptedPrompter p;
    bool opened = false;
    EXPECT_FALSE(
        exportTableToSheet(table.string(), data(), p, [&](const fs::path&) { opened = true; }));
    EXPECT_FALSE(opened);
    EXPECT_TRUE(p.showed("There are no records in that table"));
    EXPECT_FALSE(p.showed("Creating File."));
    // The work table must be gone even though no sheet was written.
    EXPECT_TRUE(workFiles().empty());
}

TEST_F(SheetExport, ExistingSheetReplacedOnlyAfterTwoYes) {
    fs::create_directories(data());
    auto t = xbase::Table::create(data() / "roads.dbf", {field("MILES", 'N', 6, 1)});
    xbase::Record r = t->blankRecord();
    t->set(r, 0, Value::number({25, 1}));
    t->append(std::move(r));
    t->close();
    fs::path target = data() / "roads.xlsx";

    struct Case {
        std::vector<Answer> answers;
        bool replaced;
    };
    // A first No ends it, a Yes followed by No still keeps the old sheet, and only two Yes answers
    // replace it.
    for (const Case& c : {Case{{Answer::No}, false}, Case{{Answer::Yes, Answer::No}, false},
                          Case{{Answer::Yes, Answer::Yes}, true}}) {
        // Written anew for each case, so a replacement in one doesn't affect another. Its three
        // bytes are the mark for an untouched file: any other size below means the sheet was
        // replaced.
        std::ofstream(target) << "old";
        ui::ScriptedPrompter p;
        for (Answer a : c.answers) p.then(a);
        // Lives for one case only, so the table is closed before the next case opens it.
        data::Session session;
        session.open("roads", data() / "roads.dbf");
        bool opened = false;
        EXPECT_EQ(tabexcel(session, p, [&](const fs::path&) { opened = true; }), c.replaced);
        EXPECT_EQ(opened, c.replaced);
        EXPECT_EQ(fs::file_size(target) != 3, c.replaced);
        ASSERT_GE(p.shown.size(), 2u);
        EXPECT_TRUE(p.texts().contains(
            "An Excel file by the name of roads.xlsx\nalready exists at location:\n" +
            QString::fromStdString(data().string()) +
            "\nDo you want to delete it now and replace it?"));
        EXPECT_EQ(p.showed("Your Excel File is Ready!\n" + QString::fromStdString(target.string())),
                  c.replaced);
    }
}

TEST_F(SheetExport, FailureStopsWithTheErrorInsteadOfReady) {
    fs::create_directories(data());
    auto t = xbase::Table::create(data() / "roads.dbf", {field("MILES", 'N', 6, 1)});
    t->append(t->blankRecord());
    t->close();
    // A folder in the target's place: the sheet cannot be written.
    fs::create_directories(data() / "roads.xlsx.part" / "x");
    ui::ScriptedPrompter p;
    data::Session session;
    session.open("roads", data() / "roads.dbf");
    bool opened = false;
    EXPECT_FALSE(tabexcel(session, p, [&](const fs::path&) { opened = true; }));
    EXPECT_FALSE(opened);
    // The messages are joined and searched by their beginning, so a ready message fails the test
    // whatever path follows it.
    EXPECT_FALSE(p.texts().join('|').contains("Your Excel File is Ready!"));
    ASSERT_FALSE(p.shown.empty());
    EXPECT_TRUE(p.shown.back().text.startsWith("The error provided the following information"));
}

TEST_F(SheetExport, NoTableSelectedIsRefused) {
    ui::ScriptedPrompter p;
    data::Session session;
    // An empty opener is enough, because the refusal comes before any sheet could be opened.
    EXPECT_FALSE(tabexcel(session, p, {}));
    EXPECT_TRUE(p.showed(
        "A table must be open in the currently selected work area\nin order for this program to "
        "work."));
}

TEST(SheetExportHelpers, ColumnLettersAndPaperChoice) {
    struct L {
        int column;
        const char* letters;
    };
    for (const L& c :
         {L{1, "A"}, L{26, "Z"}, L{27, "AA"}, L{52, "AZ"}, L{53, "BA"}, L{80, "CB"}, L{255, "IU"}})
        EXPECT_EQ(ColumnLetter(c.column), c.letters) << c.column;

    struct P {
        std::optional<int> choice;
        int paper, orientation;
    };
    // No choice and an unknown choice such as 7 both fall back to the first setup. In the result,
    // orientation 1 is portrait and 2 is landscape.
    for (const P& c :
         {P{std::nullopt, 1, 1}, P{1, 1, 1}, P{2, 1, 2}, P{3, 5, 1}, P{4, 5, 2}, P{7, 1, 1}}) {
        PaperSetup s = paperChoice(c.choice);
        EXPECT_EQ(s.paperSize, c.paper);
        EXPECT_EQ(s.orientation, c.orientation);
    }
}

TEST(SheetExportHelpers, CreationStamp) {
    QDate d(2026, 12, 27);  // a Sunday
    struct C {
        QTime t;
        const char* text;
    };
    // Afternoon hours after twelve lose 12 and have no leading zero, so 14:05 is 2:05pm. Other
    // hours keep two digits: 9:05 is 09:05am, half past noon stays 12:30pm and a quarter past
    // midnight is 00:15am, not 12:15am.
    for (const C& c : {C{QTime(14, 5), "2:05pm"}, C{QTime(9, 5), "09:05am"},
                       C{QTime(12, 30), "12:30pm"}, C{QTime(0, 15), "00:15am"}})
        EXPECT_EQ(cStamp(QDateTime(d, c.t)),
                  std::string("Created on Sunday, December 27, 2026 @ ") + c.text);
}

}  // namespace
}  // namespace tb::frame

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include "report/report.h"
#include "report/report_fixture.h"
#include "report/xlsx_output.h"

namespace tb::report {
namespace {

QJsonObject readBack(const std::filesystem::path& file) {
    std::string out =
        testing::run("/usr/bin/python3 " + testing::quoted(testing::fixtureDir() / "read_xlsx.py") +
                     " " + testing::quoted(file) + " 2>&1");
    auto doc = QJsonDocument::fromJson(QByteArray::fromStdString(out));
    EXPECT_TRUE(doc.isObject()) << out;
    return doc.object();
}

TEST(XlsxReport, DetailRowsReadBackWithTheirTypesAndPageSetup) {
    QTemporaryDir dir;
    auto src = testing::laborRows();
    Report report(loadLayout(testing::fixtureDir() / "labor.json"), *src);
    std::filesystem::path file = std::filesystem::path(dir.path().toStdString()) / "LABOR.xlsx";
    EXPECT_EQ(writeXlsx(report, file), 5);
    QJsonObject sheet = readBack(file);

    QJsonArray rows = sheet["rows"].toArray();
    ASSERT_EQ(rows.size(), 6);
    EXPECT_EQ(rows[0].toArray(), (QJsonArray{"Job", "Date", "Hours", "Notes"}));
    EXPECT_EQ(rows[1].toArray(), (QJsonArray{"J1", "2026-03-01", 1.5, "short note"}));
    EXPECT_EQ(rows[3].toArray(), (QJsonArray{"J3", "2026-03-03", 3.0, QJsonValue()}));
    EXPECT_EQ(rows[5].toArray(), (QJsonArray{"J5", "2026-03-05", 1.0, QJsonValue()}));
    EXPECT_TRUE(rows[4].toArray()[3].toString().startsWith("note line 01\nnote line 02"));

    EXPECT_EQ(sheet["formats"].toArray(), (QJsonArray{"@", "yyyy/mm/dd;@", "0.00", "@"}));
    EXPECT_EQ(sheet["bold"].toArray(), (QJsonArray{true, true, true, true}));
    EXPECT_EQ(sheet["print_area"].toString(), "$A$1:$D$6");
    EXPECT_EQ(sheet["title_rows"].toString(), "$1:$1");
    EXPECT_EQ(sheet["footer_right"].toString(), "Page &P of &N");
    EXPECT_TRUE(sheet["footer_left"].toString().startsWith("Created on "));
}

TEST(XlsxReport, CreationStampAndColumnLetters) {
    struct Case {
        int h, m;
        const char* time;
    };
    for (const Case& c : {Case{14, 5, "2:05pm"}, Case{9, 5, "09:05am"}, Case{12, 30, "12:30pm"},
                          Case{0, 15, "00:15am"}}) {
        QDateTime when(QDate(2026, 12, 27), QTime(c.h, c.m));
        EXPECT_EQ(cStamp(when), std::string("Created on Sunday, December 27, 2026 @ ") + c.time);
    }
    std::vector<std::pair<int, const char*>> letters = {
        {1, "A"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {80, "CB"}, {255, "IU"}};
    for (auto [n, s] : letters) EXPECT_EQ(ColumnLetter(n), s) << n;
}

}  // namespace
}  // namespace tb::report

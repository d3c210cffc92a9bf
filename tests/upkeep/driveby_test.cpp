// The drive-by inspection over five signs (one history copy, one outside the log-point
// range): which are stamped, the note texts, the one inspection on the log record, the log
// record made once, the refusal without an inspector, and the inspectors' rate and labour.
#include "upkeep/driveby.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "support/tables.h"
#include "ui/bound_widgets.h"
#include "upkeep/brsjobs.h"

using namespace tb;

namespace {

// Fills in and runs the drive-by dialog, then reads the sign and inspection files to see what it
// stored. open() builds the dialog after SetUp has written the signs, one employee and the system
// date. Values go in either through dialogVars(), followed by a refresh of the form, or through
// enter(), which types and tabs so that the leaving of a box takes effect. cont() starts the run,
// and rows() returns the files as text maps to compare.
class DrivebyTest : public tbtest::InstallFixture {
  protected:
    DrivebyTest() : InstallFixture("tb_driveby_", {"cfi"}) {}
    void SetUp() override {
        InstallFixture::SetUp();
        make({"sign", "insp2", "dwsfmast"});
        // By row index: 0 has a review date later than the run, 1 has notes and a pole condition
        // to keep, 2 is the history copy, 3 lies at log point 9, and 4 has its road and route in
        // small letters.
        addRows("sign",
                {{{"sign_id", "1"},
                  {"road_name", "ASH"},
                  {"route_no", "R1"},
                  {"log_point", "1"},
                  {"cond", "Good"},
                  {"rdate", "20300101"}},
                 {{"sign_id", "2"},
                  {"road_name", "ASH"},
                  {"route_no", "R1"},
                  {"log_point", "2.5"},
                  {"cond", "Fair"},
                  {"cond_pole", "Fair"},
                  {"notes", "old note"}},
                 {{"sign_id", ""}, {"road_name", "ASH"}, {"route_no", "R1"}, {"log_point", "1.5"}},
                 {{"sign_id", "3"},
                  {"road_name", "ASH"},
                  {"route_no", "R1"},
                  {"log_point", "9"},
                  {"cond", "Good"}},
                 {{"sign_id", "4"}, {"road_name", "ash"}, {"route_no", "r1"}, {"log_point", "3"}}});
        addRows("dwsfmast", {{{"initial01", "JDS"}, {"rate01", "20"}}});
        vars.setDate("cfsysdate", data::Date::fromYmd(2025, 6, 5));
    }
    void TearDown() override {
        // The dialog works on the fixture's context, so it goes before the fixture is taken down.
        dialog.reset();
        InstallFixture::TearDown();
    }
    void open() {
        dialog = std::make_unique<upkeep::Driveby>(ctx);
        ASSERT_TRUE(dialog->ok());
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    ui::TextBox* box(const char* name) {
        return dialog->findChild<ui::TextBox*>(QString::fromLatin1(name));
    }
    // The dialog's own values, as typing sets them.
    data::Variables& dialogVars() { return *dialog->context().vars; }
    void enter(const char* name, const QString& text) {
        ui::TextBox* b = box(name);
        ASSERT_NE(b, nullptr) << name;
        b->setFocus();
        // Lets the box finish taking the focus before its text is selected, so that the typing
        // replaces the old value.
        QApplication::processEvents();
        b->selectAll();
        QTest::keyClicks(b, text);
        QTest::keyClick(b, Qt::Key_Tab);
        QApplication::processEvents();
    }
    void cont() { dialog->button(QStringLiteral("cmdcont"))->click(); }
    // The signs and inspections as stored: field -> trimmed text, dates as YYYYMMDD.
    std::vector<std::map<std::string, std::string>> rows(const char* table) {
        // A session of its own reads the files, so edits still pending in the dialog's cursors
        // would not be seen.
        data::Session read("read");
        data::Cursor& c = read.open(table, dataFile(std::string(table) + ".dbf"));
        std::vector<std::map<std::string, std::string>> out;
        for (bool at = c.goTop(); at; at = c.skip(1)) {
            std::map<std::string, std::string> row;
            for (const char* f : {"sign_id", "cond", "cond_pole", "rdate", "notes", "road_name",
                                  "cond_1", "date", "inspector", "rate", "labor", "hours",
                                  "priority", "repairs", "rectype", "project", "day_night"}) {
                // The list serves both tables. A field the table lacks is left out of the map, and
                // at() on it would throw.
                if (c.fieldIndex(f) < 0) continue;
                const data::Value v = c.get(f);
                std::string s;
                if (v.isText()) {
                    // Notes are not trimmed, because a leading blank is part of the text the
                    // dialog writes.
                    s = std::string(f) == "notes" ? v.asText() : data::trim(v.asText());
                } else if (v.isNumeric()) {
                    char buf[32];
                    std::snprintf(buf, sizeof buf, "%.2f", v.asDouble());
                    s = buf;
                } else if (!v.asDate().empty()) {
                    int y, m, d;
                    v.asDate().toYmd(y, m, d);
                    char buf[16];
                    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m, d);
                    s = buf;
                }
                row[f] = s;
            }
            out.push_back(std::move(row));
        }
        read.closeAll();
        return out;
    }
    std::unique_ptr<upkeep::Driveby> dialog;
};

TEST_F(DrivebyTest, WithoutAFirstInspectorNothingIsWritten) {
    open();
    cont();
    EXPECT_TRUE(prompter.showed(upkeep::kNoInspector));
    // The log record would be a sixth sign, so five shows that the refusal came before it was
    // made.
    EXPECT_EQ(rows("sign").size(), 5u) << "no log record";
    EXPECT_TRUE(rows("insp2").empty());
    EXPECT_EQ(rows("sign")[0].at("cond"), "Good");
}

TEST_F(DrivebyTest, StampsTheSignsOfTheRangesAndWritesOneInspection) {
    open();
    dialogVars().setText("roadnameb2", "ASH");
    dialogVars().setText("roadnamee2", "ASH");
    // The first argument is the digits and the second the decimals, so this is 5: it takes in log
    // points up to 3 and shuts out the sign at 9.
    dialogVars().setNumber("loge2", data::Decimal{5, 0});
    dialogVars().setText("routeb2", "R1");
    dialogVars().setText("notesb2", "all clear");
    dialogVars().setText("projectb2", "WO-7");
    dialogVars().setText("dayb2", "D");
    dialog->refreshForm();
    // The longest word of the list, chosen as the user does.
    auto* cond = dialog->findChild<QComboBox*>(QStringLiteral("condb2"));
    cond->setFocus();
    cond->setCurrentIndex(cond->findText(QStringLiteral("Excellent")));
    // Setting the index alone does not emit activated, which stands for the user's own choice.
    emit cond->activated(cond->currentIndex());
    enter("inspectorb2", "JDS");  // typed over blanks: rate 0
    // The order counts: with the labour already filled, leaving the hours does not work it out
    // again. At rate 0 the two hours would have made it 0 instead of 25.
    enter("laborb2", "25");
    enter("hoursb2", "2");
    cont();
    EXPECT_TRUE(prompter.showed(upkeep::kDriveByMade));

    const std::string note = ";Drive By 06/05/2025";
    auto signs = rows("sign");
    // The five signs and the log record added by the run.
    ASSERT_EQ(signs.size(), 6u);
    struct Want {
        size_t row;
        bool stamped;
        const char* notesBefore;
    };
    // Row 2 shows that a blank ID is no bar, row 4 that roads and routes match whatever their
    // case, and row 5 that the new log record is stamped too. Row 3 alone is outside the log
    // points.
    for (const Want& w : {Want{0, true, ""}, Want{1, true, "old note"}, Want{2, true, ""},
                          Want{3, false, ""}, Want{4, true, ""}, Want{5, true, ""}}) {
        SCOPED_TRACE(w.row);
        const auto& s = signs[w.row];
        EXPECT_EQ(s.at("notes"), w.stamped ? w.notesBefore + note : std::string(w.notesBefore));
        if (w.stamped) {
            EXPECT_EQ(s.at("cond"), "Excellent");
            EXPECT_EQ(s.at("rdate"), "20250605") << "whatever the sign held";
        }
    }
    EXPECT_EQ(signs[3].at("cond"), "Good");
    EXPECT_EQ(signs[1].at("cond_pole"), "Fair") << "only the condition changes";
    EXPECT_EQ(signs[5].at("sign_id"), upkeep::kDriveBySignId);
    EXPECT_EQ(signs[5].at("road_name"), upkeep::kDriveByRoad);

    auto insps = rows("insp2");
    ASSERT_EQ(insps.size(), 1u);
    const auto& i = insps[0];
    EXPECT_EQ(i.at("sign_id"), upkeep::kDriveBySignId);
    EXPECT_EQ(i.at("cond_1"), "Excellent");
    EXPECT_EQ(i.at("date"), "20250605");
    // Routes are printed seven characters wide, so R1 is followed by five blanks and the
    // separating one. No end route was given, which leaves the default of seven Zs.
    EXPECT_EQ(i.at("notes"), "all clear ; Drive By Entry on 06/05/2025 for R1      to ZZZZZZZ");
    EXPECT_EQ(i.at("inspector"), "JDS");
    EXPECT_EQ(i.at("rate"), "0.00");
    EXPECT_EQ(i.at("labor"), "25.00") << "typed before the hours, it stays";
    EXPECT_EQ(i.at("hours"), "2.00");
    EXPECT_EQ(i.at("priority"), "None");
    EXPECT_EQ(i.at("repairs"), "N");
    EXPECT_EQ(i.at("rectype"), "DRIVEBY");
    EXPECT_EQ(i.at("project"), "WO-7");
    EXPECT_EQ(i.at("day_night"), "D");
}

TEST_F(DrivebyTest, ASecondRunReusesTheLogRecordAndSameKeepsConditions) {
    open();
    dialogVars().setText("inspectorb2", "JDS");
    dialogVars().setText("condb2", "Poor");
    dialog->refreshForm();
    // The initials left as they stand: the employee's rate, labour from the hours.
    box("inspectorb2")->setFocus();
    QApplication::processEvents();
    enter("hoursb2", "1.5");
    EXPECT_EQ(dialogVars().number("rate1"), data::Decimal(20, 0));
    // 3000 with two decimals is 30.00, the rate of 20 times 1.5 hours.
    EXPECT_EQ(dialogVars().number("laborb2"), data::Decimal(3000, 2));
    cont();
    // The same dialog is run again with only condition and date changed; the inspector is still
    // filled in, so the run is not refused.
    dialogVars().setText("condb2", "Same");
    dialogVars().setDate("dateb2", data::Date::fromYmd(2025, 6, 6));
    dialog->refreshForm();
    cont();

    auto signs = rows("sign");
    ASSERT_EQ(signs.size(), 6u) << "one log record";
    // Default ranges: every sign, the one far down the road too.
    for (const auto& s : signs) EXPECT_EQ(s.at("rdate"), "20250606") << s.at("sign_id");
    EXPECT_EQ(signs[3].at("cond"), "Poor") << "from the first run; Same keeps it";
    // The log record carries both stamps: it was made and stamped in the first run, then found and
    // stamped again in the second.
    EXPECT_EQ(signs[5].at("notes"), ";Drive By 06/05/2025;Drive By 06/06/2025");
    auto insps = rows("insp2");
    ASSERT_EQ(insps.size(), 2u);
    EXPECT_EQ(insps[0].at("rate"), "20.00");
    EXPECT_EQ(insps[0].at("labor"), "30.00");
    EXPECT_EQ(insps[1].at("cond_1"), "") << "Same writes no condition";
    // With no notes the text starts at the blank before the semicolon, and the blank From route
    // still takes its seven characters.
    EXPECT_EQ(insps[1].at("notes"), " ; Drive By Entry on 06/06/2025 for         to ZZZZZZZ");
}

}  // namespace

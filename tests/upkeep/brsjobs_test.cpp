// The maintenance and inspection browses: rows driven by the signs or by the jobs, blank
// and missing signs never shown, the drive-by record on the inspection browse only, the
// lists, "No records found" only for an empty table, and the form's arrangement put back.
#include "upkeep/brsjobs.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "frame/dfilter.h"
#include "support/tables.h"
#include "ui/grid.h"

using namespace tb;

namespace {

// Drives the two browse screens without a real window and turns what they would list into one
// string. browse() builds a screen, replaces its openWindow with a reader that walks a
// CursorModel, and lets act set the screen's variables and start the filter. SetUp opens the
// tables with the filter and orders the job forms use, so the tests can also check how cursors,
// relations and filters stand once browse() has returned.
class Brsjobs : public tbtest::InstallFixture {
  protected:
    Brsjobs() : InstallFixture("tb_brsjobs_", {"cfi"}) {}
    void SetUp() override {
        InstallFixture::SetUp();
        make({"sign", "maint2", "insp2", "rsal"});
        // The tests go to these by record number: 1 is ASH, 2 BIRCH, 3 the history copy with no
        // ID, 4 the drive-by record.
        addRows("sign", {{{"sign_id", "1"}, {"road_name", "ASH"}},
                         {{"sign_id", "2"}, {"road_name", "BIRCH"}},
                         {{"sign_id", ""}, {"road_name", "HISTORY COPY"}},
                         {{"sign_id", upkeep::kDriveBySignId}, {"road_name", "DRIVE BY"}}});
        // M4 has a blank sign and M5 a sign that does not exist, so neither may ever be listed. M6
        // belongs to the drive-by record and has no date, which sorts it first by date. M1 and M3
        // share sign 2 and differ in the case of their complete flag.
        addRows(
            "maint2",
            {
                {{"maint_id", "M1"},
                 {"sign_id", "2"},
                 {"date", "20150102"},
                 {"priority", "Low"},
                 {"complete", "Y"}},
                {{"maint_id", "M2"}, {"sign_id", "1"}, {"date", "20150101"}, {"priority", "High"}},
                {{"maint_id", "M3"}, {"sign_id", "2"}, {"date", "20141231"}, {"complete", "y"}},
                {{"maint_id", "M4"}, {"sign_id", ""}, {"date", "20150103"}},
                {{"maint_id", "M5"}, {"sign_id", "7"}, {"date", "20150104"}},
                {{"maint_id", "M6"}, {"sign_id", upkeep::kDriveBySignId}},
            });
        addRows("insp2",
                {{{"sign_id", "1"}, {"date", "20150501"}, {"inspector", "JDS"}},
                 {{"sign_id", upkeep::kDriveBySignId}, {"date", "20150502"}, {"inspector", "JDS"}},
                 {{"sign_id", "2"}, {"date", "20150503"}, {"inspector", "MKR"}}});
        // As the job forms keep them.
        sign = &session.open("sign", dataFile("sign.dbf"));
        sign->setOrder("sign_id");
        // The condition is given twice, as a test to run and as text, and the two must say the
        // same.
        sign->setFilter(
            {[](const data::Cursor& c) { return !data::trim(c.text("sign_id")).empty(); },
             "!EMPTY(SIGN_ID)"});
        maint = &session.open("maint2", dataFile("maint2.dbf"));
        insp = &session.open("insp2", dataFile("insp2.dbf"));
        rsal = &session.open("rsal", dataFile("rsal.dbf"));
        rsal->setOrder("maint_id");
    }
    // Runs a screen; the window lists "road/job" for each row it would show.
    std::string browse(ui::BrowseSelection sel, const char* job,
                       const std::function<void(ui::BrowseSelectionForm&)>& act,
                       const std::function<void(const ui::BrowseView&)>& highlight = {}) {
        std::string rows;
        windows = 0;
        // A new screen for each call, so a bound set in one does not reach the next: the blank
        // priority tried in the first test is gone when the complete flag is tried after it.
        ui::BrowseSelectionForm screen(std::move(sel), ctx, nullptr);
        screen.openWindow = [&](const ui::BrowseView& v) {
            ++windows;
            EXPECT_FALSE(v.editable);
            const std::string alias = job;
            // The pairing is what lets a sign's row appear once for each of its jobs; the second
            // column then names the job, or the inspector on the inspection browse.
            ui::CursorModel m(*v.rows,
                              {{.controlSource = "sign.road_name", .header = {}},
                               {.controlSource = ui::toQ(
                                    alias + (alias == "maint2" ? ".maint_id" : ".inspector")),
                                .header = {}}},
                              nullptr, v.pairing);
            while (m.canFetchMore({})) m.fetchMore({});
            // The model loads its rows in portions, so rowCount() is the full number only after
            // the fetching above.
            for (int r = 0; r < m.rowCount(); ++r)
                rows += std::string(r ? "|" : "") +
                        m.data(m.index(r, 0), Qt::DisplayRole).toString().trimmed().toStdString() +
                        "/" +
                        m.data(m.index(r, 1), Qt::DisplayRole).toString().trimmed().toStdString();
            // Runs while the window counts as open and after the rows are read, so a move of the
            // cursors here acts as the user's last highlighted row.
            if (highlight) highlight(v);
        };
        act(screen);
        return rows;
    }
    // Gives the act that picks an order and filters. It captures the pointers, not the text, so
    // the strings must outlive it, as literals do.
    static std::function<void(ui::BrowseSelectionForm&)> ordered(const char* var,
                                                                 const char* order) {
        return [var, order](ui::BrowseSelectionForm& s) {
            s.context().vars->setText(var, order);
            s.newFilter();
        };
    }
    data::Cursor* sign = nullptr;
    data::Cursor* maint = nullptr;
    data::Cursor* insp = nullptr;
    data::Cursor* rsal = nullptr;
    int windows = 0;
};

TEST_F(Brsjobs, SignDrivenAndJobDrivenRows) {
    using upkeep::brsmaintSelection;
    // Each sign followed by each of its jobs; no blank, missing or drive-by-less sign.
    EXPECT_EQ(browse(brsmaintSelection(), "maint2", ordered("rpt_srt8", "Road Name")),
              "ASH/M2|BIRCH/M1|BIRCH/M3|DRIVE BY/M6");
    EXPECT_EQ(maint->order(), "sign_id");
    // The jobs in their own order, each with its sign.
    EXPECT_EQ(browse(brsmaintSelection(), "maint2", ordered("rpt_srt8", "Maintenance Date")),
              "DRIVE BY/M6|BIRCH/M3|ASH/M2|BIRCH/M1");
    EXPECT_EQ(maint->order(), "mntdate");
    EXPECT_EQ(browse(brsmaintSelection(), "maint2", ordered("rpt_srt8", "Sign ID")),
              "ASH/M2|BIRCH/M1|BIRCH/M3|DRIVE BY/M6");
    // The lists: the blank priority, and Y never matching a small y.
    EXPECT_EQ(browse(brsmaintSelection(), "maint2",
                     [](ui::BrowseSelectionForm& s) {
                         // M3 and M6 have no priority. M4 and M5 have none either, but their signs
                         // already keep them out.
                         s.context().vars->setText("priorityb8", " ");
                         s.newFilter();
                     }),
              "DRIVE BY/M6|BIRCH/M3");
    EXPECT_EQ(browse(brsmaintSelection(), "maint2",
                     [](ui::BrowseSelectionForm& s) {
                         s.context().vars->setText("completeb8", "Y");
                         s.newFilter();
                     }),
              "BIRCH/M1");
}

TEST_F(Brsjobs, TheDriveByRecordPassesTheSignRangesOnTheInspectionBrowseOnly) {
    // The screens name their variables alike but for the closing digit, 9 for inspections and 8
    // for maintenance, so one helper sets the road range on both.
    auto birch = [](const char* n) {
        return [n](ui::BrowseSelectionForm& s) {
            s.context().vars->setText(std::string("roadnameb") + n, "BIRCH");
            s.context().vars->setText(std::string("roadnamee") + n, "BIRCH");
            s.newFilter();
        };
    };
    // ASH falls outside the range. The drive-by inspection of 2 May stays, ahead of the one for
    // BIRCH on 3 May, while the drive-by job M6 is dropped on the maintenance browse below.
    EXPECT_EQ(browse(upkeep::brsinspSelection(), "insp2", birch("9")), "DRIVE BY/JDS|BIRCH/MKR");
    EXPECT_EQ(browse(upkeep::brsmaintSelection(), "maint2", birch("8")), "BIRCH/M3|BIRCH/M1");
    // Within the inspection ranges only.
    EXPECT_EQ(browse(upkeep::brsinspSelection(), "insp2",
                     [](ui::BrowseSelectionForm& s) {
                         // As a lower bound MKR shuts out JDS, and with it the drive-by
                         // inspection: passing the sign ranges does not pass this one.
                         s.context().vars->setText("inspectb9", "MKR");
                         s.newFilter();
                     }),
              "BIRCH/MKR");
}

TEST_F(Brsjobs, NoRecordsFoundOnlyForAnEmptyTable) {
    prompter.then(0);
    EXPECT_EQ(browse(upkeep::brsinspSelection(), "insp2",
                     [](ui::BrowseSelectionForm& s) {
                         // QQQ sorts after both inspectors, so the table has records but none in
                         // range.
                         s.context().vars->setText("inspectb9", "QQQ");
                         s.newFilter();
                     }),
              "");
    EXPECT_EQ(windows, 1);  // an empty window, no message
    EXPECT_TRUE(prompter.shown.empty());
    // With nothing listed there is no row for the form to stand on, so its cursor is left at the
    // end.
    EXPECT_TRUE(insp->eof());
    // Emptying the table needs it exclusively, so the session must let go first. The insp pointer
    // is not to be used again until it is set anew after the reopening.
    session.close("insp2");
    auto t = tb::frame::openIndexed(dataFile("insp2.dbf"), xbase::OpenMode::Exclusive);
    t->zap();
    t->close();
    insp = &session.open("insp2", dataFile("insp2.dbf"));
    browse(upkeep::brsinspSelection(), "insp2", [](ui::BrowseSelectionForm& s) { s.newFilter(); });
    // For an empty table the message takes the window's place.
    EXPECT_EQ(windows, 0);
    EXPECT_TRUE(prompter.showed(QStringLiteral("No records found")));
}

TEST_F(Brsjobs, ClosingPutsBackTheFormsArrangementAndRecordsTheJobFilter) {
    // The closing screens record their filters in this table; the file's other tests do without
    // it.
    frame::createShippedTable(frame::dfilterTable(), root);
    // The highlighted row of a sign order: the form stands on its job.
    browse(upkeep::brsmaintSelection(), "maint2", ordered("rpt_srt8", "Road Name"),
           [this](const ui::BrowseView& v) {
               // Rows driven by signs are a sign and job together, so both cursors are moved to
               // make BIRCH/M3 the highlighted row.
               sign->go(2);
               maint->go(3);  // BIRCH/M3
               EXPECT_EQ(v.rows, sign);
           });
    EXPECT_EQ(data::trimRight(maint->text("maint_id")), "M3");
    EXPECT_EQ(sign->order(), "sign_id");
    // maint2 is related again into the sign and the material lines.
    maint->go(2);
    EXPECT_EQ(data::trimRight(sign->text("road_name")), "ASH");
    sign->go(4);
    // The job filter holds no sign condition; the sign filter stays on the sign.
    EXPECT_TRUE(sign->filter());
    // The form's own filter text was only about the blank ID, so a road condition in it shows that
    // the browse's sign filter was left in place.
    EXPECT_NE(sign->filter().text.find("UPPER(ROAD_NAME)"), std::string::npos);

    browse(upkeep::brsinspSelection(), "insp2", ordered("rpt_srt9", "Inspector"));
    EXPECT_EQ(insp->order(), "inspector");
    // The inspection form keeps no relations: moving insp2 leaves the sign where it is.
    sign->go(2);
    // This inspection is of sign 1. Were insp2 related into the sign, the cursor would jump from
    // BIRCH to ASH.
    insp->go(1);
    EXPECT_EQ(data::trimRight(sign->text("road_name")), "BIRCH");

    auto d = xbase::Table::open(*data::findNoCase(root, "dfilter.dbf"), xbase::OpenMode::ReadOnly);
    // One record for each browse. The first holds sign_id though the user chose Road Name, since
    // that is the order maint2 is left in when signs drive the rows.
    ASSERT_EQ(d->recordCount(), 2u);
    EXPECT_EQ(data::trimRight(d->get(d->read(1), d->fieldIndex("table1")).asText()), "Maint2");
    EXPECT_EQ(data::trimRight(d->get(d->read(1), d->fieldIndex("order1")).asText()), "sign_id");
    EXPECT_EQ(data::trimRight(d->get(d->read(2), d->fieldIndex("table1")).asText()), "Insp2");
    EXPECT_EQ(data::trimRight(d->get(d->read(2), d->fieldIndex("order1")).asText()), "inspector");
}

TEST_F(Brsjobs, PopupKeysWantATextBox) {
    ui::BrowseSelectionForm screen(upkeep::brsinspSelection(), ctx, nullptr);
    screen.show();
    QApplication::setActiveWindow(&screen);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
    // The order list is not a text box, so F5 there asks for the cursor to be placed. The bound
    // box below is one, but F11 has no popup for it, which gives the second message.
    screen.findChild<QWidget*>("rpt_srt9")->setFocus();
    prompter.then(0).then(0);
    screen.popupKey(Qt::Key_F5);
    screen.findChild<QWidget*>("inspectb9")->setFocus();
    screen.popupKey(Qt::Key_F11);
    EXPECT_EQ(prompter.texts(), (QStringList{ui::kPlaceCursor, ui::kNoPopup}));
    screen.reject();
}

}  // namespace

// One journey per area, through the menus of a started program on the demo, each read back
// from the files it wrote.
#include <QDate>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "codes/code_form.h"
#include "frame/menu_targets.h"
#include "frame/sysvarb_form.h"
#include "frame/table_registry.h"
#include "items/history.h"
#include "items/raw_form.h"
#include "journey.h"
#include "roads/flroad_form.h"
#include "roads/flroada.h"
#include "roads/fltown_form.h"
#include "roads/roaddet.h"
#include "signs/history_pickers.h"
#include "signs/sign_form.h"
#include "ui/bound_widgets.h"
#include "ui/browse_selection.h"
#include "ui/grid.h"
#include "ui/picker.h"
#include "ui/rptform.h"
#include "ui/txtbtns.h"
#include "xbase/index_check.h"
#include "xbase/table.h"

namespace e2e {
namespace {

// Drives the started program through its menus, types into the forms that open, saves, and
// compares the table files on disk with expected values from the demo data. Answers to pickers,
// prompts and modal windows are lined up with pickNext, prompter.then or whenModal before the key
// or click that opens them, so those steps can't be swapped. Once a table has been written, most
// journeys also check its indexes. BrowseJourney adds a helper that runs a selection screen and
// the grid window behind it, and returns the rows shown as text.
TEST_F(Journey, RoadSectionAddedWithPickersIsStoredWithItsCodes) {
    ASSERT_EQ(run({"Data Entry", "Road Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::roads::FlRoad>();
    ASSERT_NE(form, nullptr);
    auto box = [form](const char* f) { return form->box(0, QStringLiteral("rdmast.") + f); };

    // cmdAdd has two roles: here it starts a new record, and while a record is being edited the
    // same button saves it. The two clicks in this test therefore do different things.
    click(form->txtbtns1->cmdAdd);
    type(box("route"), "TR 301");
    type(box("roadname"), "QUARRY HILL ROAD");
    type(box("loccode"), "002-0002");
    type(box("fromloc"), "BIRCH HOLLOW ROAD");
    type(box("toloc"), "QUARRY GATE");
    // The township, class and surface type come from their pickers.
    pickNext("02");
    press(box("twp"), Qt::Key_F5);
    pickNext("ARTERIAL");
    press(box("class"), Qt::Key_F5);
    pickNext("GRAVEL");
    press(box("type"), Qt::Key_F5);
    EXPECT_EQ(box("twp")->text().trimmed(), "02");
    click(form->txtbtns1->cmdAdd);  // Save
    // Looks for the bare word "not" so that a refusal or failed lookup is caught whatever its
    // exact wording.
    EXPECT_FALSE(prompter.texts().join("|").contains("not"))
        << prompter.texts().join("|").toStdString();

    const auto all = rows("rdmast");
    // Four demo sections plus the new one. A new record goes to the end of the file, which is why
    // back() is the added row.
    ASSERT_EQ(all.size(), 5u);
    const auto& added = all.back();
    EXPECT_EQ(added.at("loccode"), "002-0002");
    EXPECT_EQ(added.at("route"), "TR 301");
    EXPECT_EQ(added.at("roadname"), "QUARRY HILL ROAD");
    EXPECT_EQ(added.at("twp"), "02");
    EXPECT_EQ(added.at("class"), "ARTERIAL");
    EXPECT_EQ(added.at("type"), "GRAVEL");
    EXPECT_EQ(added.at("recnum"), "5");  // the demo's counter stood at 5
    // The counter holds the next free number: the new section took 5, so saving must leave 6
    // behind for the next one.
    EXPECT_EQ(rows("rdrec").front().at("recnum"), "6");
    expectIndexesSound(dataFolder() / "rdmast.dbf");
}

TEST_F(Journey, ItemAddedAtTheDefaultLocationThenASignItemFromItsMutcdCodeAndItsHistory) {
    // Has to be set before Add is clicked, because the new item takes its location from this
    // variable; the loc box is checked for MAIN right after the click.
    tb::ui::programContext().vars->setText("cfinvloc", "MAIN");
    ASSERT_EQ(run({"Data Entry", "Consumable Inventory", "Inventory Master File Form"}).forms.size(),
              1);
    auto* form = activeForm<tb::items::RawForm>();
    ASSERT_NE(form, nullptr);
    click(form->txtbtns1->cmdAdd);
    EXPECT_EQ(form->box("loc")->text().trimmed(), "MAIN");
    // Typed in lower case, while the stored row is looked up further down as CONE-28, so the
    // change to capitals is covered too.
    type(form->box("tagnum"), "cone-28");
    press(form->box("tagnum"), Qt::Key_Tab);
    type(form->box("desc"), "TRAFFIC CONE 28 IN");
    // The vendor by its number: name, phone and account come from the vendor table.
    type(form->box("supnum"), "42");
    // The vendor lookup is expected once Tab has left the number box, so the name is read only
    // after this key.
    press(form->box("supnum"), Qt::Key_Tab);
    EXPECT_EQ(form->box("supname")->text().trimmed(), "ACME SIGN SUPPLY");
    click(form->txtbtns1->cmdAdd);  // Save
    EXPECT_FALSE(form->txtbtns1->EditMode());

    ASSERT_EQ(run({"Data Entry", "Consumable Inventory", "Inventory Master File-Road Inventory Only"})
                  .forms.size(),
              1);
    auto* road = activeForm<tb::items::RawForm>();
    // Both inventory menu entries open a RawForm, so finding the type does not prove that the
    // right one opened; isRoad tells the two apart.
    ASSERT_TRUE(road && road->isRoad());
    click(road->txtbtns1->cmdAdd);
    type(road->box("tagnum"), "R1-1 36");
    press(road->box("tagnum"), Qt::Key_Tab);
    // Only the code is typed. STOP, WHITE, 30 X 30, REGULATORY and the cost of 42 in the stored
    // row all come from it; the size does not follow the 36 in the item number.
    type(road->box("legend"), "R1-1");
    press(road->box("legend"), Qt::Key_Tab);
    EXPECT_EQ(road->box("back_color")->text(), "RED");
    click(road->txtbtns1->cmdAdd);  // Save
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();

    std::map<std::string, std::map<std::string, std::string>> byItem;
    // Keyed by item number alone, so for an item kept at several locations only the last row in
    // the file remains. That is enough for the two items added here.
    for (const auto& r : rows("raw")) byItem[r.at("tagnum")] = r;
    // Checked before the lookups because operator[] would insert an empty row for a missing item,
    // and at() on that row would throw instead of giving a readable failure.
    ASSERT_TRUE(byItem.count("CONE-28"));
    EXPECT_EQ(byItem["CONE-28"].at("loc"), "MAIN");
    EXPECT_EQ(byItem["CONE-28"].at("acode"), "Y");
    EXPECT_EQ(byItem["CONE-28"].at("supname"), "ACME SIGN SUPPLY");
    EXPECT_EQ(byItem["CONE-28"].at("code"), "101-220-5300");
    ASSERT_TRUE(byItem.count("R1-1 36"));
    const auto& sign = byItem["R1-1 36"];
    EXPECT_EQ(sign.at("anotheri"), "Y");
    EXPECT_EQ(sign.at("legend"), "R1-1");
    EXPECT_EQ(sign.at("desc"), "STOP");
    EXPECT_EQ(sign.at("leg_color"), "WHITE");
    EXPECT_EQ(sign.at("size"), "30 X 30");
    EXPECT_EQ(sign.at("signtype"), "REGULATORY");
    EXPECT_EQ(sign.at("acost"), "42");
    expectIndexesSound(dataFolder() / "raw.dbf");

    // The item browse's keys over the stop sign at MAIN.
    road->items().goTop();  // R1-1 30 at MAIN, the first sign item
    // Pins the item that the history counts below belong to; on any other row the expected numbers
    // would not hold.
    ASSERT_EQ(tb::data::trimRight(road->items().text("tagnum")), "R1-1 30");
    tb::items::HistoryKeys keys({Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}, road->context());
    QStringList seen;
    for (int key : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4}) {
        // A fresh handler is set for each key, before the press that opens the window. A fatal
        // check inside it leaves only the lambda, so the test goes on and the missing entry then
        // shows up in the comparison of seen.
        whenModal([&seen](QWidget* m) {
            auto* w = qobject_cast<tb::items::HistoryWindow*>(m);
            ASSERT_NE(w, nullptr) << m->windowTitle().toStdString();
            // The model loads its rows in portions and rowCount covers only those loaded so far,
            // so everything is fetched before counting.
            QAbstractItemModel* model = w->grid()->model();
            while (model->canFetchMore({})) model->fetchMore({});
            // Keeps the first word of the title and the row count: a title starting with RECEIPT
            // over two rows gives "RECEIPT 2".
            seen << w->windowTitle().section(u' ', 0, 0) + u' ' + QString::number(model->rowCount());
            QTest::keyClick(w->grid(), Qt::Key_Escape);
        });
        press(road->box("desc"), key);
    }
    // The demo's usage lines are of a post and a speed-limit sign; its stop signs were
    // counted once.
    EXPECT_EQ(seen, (QStringList{"RECEIPT 2", "USAGE 0", "ADJUSTMENT 1", "MANUFACTURER 1"}));
}

// One sign ends up as two rows: it is saved as 500, then renumbered to 600 with the old number
// kept as history. On the way its unknown location code makes the program add a road section.
TEST_F(Journey, SignAddedWithItsCodeRouteAndNewSectionKeepsItsHistory) {
    ASSERT_EQ(run({"Data Entry", "Sign Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::signs::SignForm>();
    ASSERT_NE(form, nullptr);
    auto box = [form](const char* f) { return form->box(QStringLiteral("sign.") + f); };
    // Belongs to this form, so it must not be used after closeForms; the part after the restart
    // reaches the new form's buttons through form.
    tb::ui::TxtBtns& buttons = *form->txtbtns1;

    click(buttons.cmdAdd);
    EXPECT_EQ(box("sign_id")->text().trimmed(), "4");  // the demo's counter stood at 4
    type(box("sign_no"), "500");
    type(box("legend"), "R1-1");
    type(box("route_no"), "CR 99");  // a route the road file does not have yet
    type(box("road_name"), "HERON LAKE ROAD");
    EXPECT_EQ(box("desc")->text().trimmed(), "STOP");  // the code's defaults
    EXPECT_EQ(box("size")->text().trimmed(), "30 X 30");
    // The missing section is added through the road section quick edit.
    prompter.then(int(Qt::Key_Y));
    whenModal([](QWidget* m) {
        auto* quick = qobject_cast<tb::roads::FlRoada*>(m);
        ASSERT_NE(quick, nullptr) << m->windowTitle().toStdString();
        // Keyboard focus takes effect only in the active window, so the quick edit is activated
        // before its boxes are given focus and typed into.
        QApplication::setActiveWindow(quick);
        quick->activateWindow();
        (void)QTest::qWaitForWindowActive(quick);
        // Only the route and township are typed here. The location code and road name found in the
        // new road row were entered on the sign form.
        for (auto [field, text] :
             {std::pair{"rdmast.route", "CR 99"}, std::pair{"rdmast.twp", "03"}}) {
            tb::ui::TextBox* b = quick->box(field);
            b->setFocus(Qt::MouseFocusReason);
            // Selecting the old text makes the typed keys replace it instead of adding to it.
            b->selectAll();
            QTest::keyClicks(b, text);
        }
        QTest::mouseClick(quick->button("cmdsave"), Qt::LeftButton);
    });
    type(box("loccode"), "099-0001");
    press(box("loccode"), Qt::Key_Tab);
    EXPECT_TRUE(prompter.showed(tb::signs::kSectionNotFound))
        << prompter.texts().join("|").toStdString();
    // The 03 typed as township in the quick edit comes back as the sign's unit, which shows that
    // the form picked up the section just added.
    EXPECT_EQ(box("unit")->text().trimmed(), "03");
    click(buttons.cmdAdd);  // Save
    EXPECT_FALSE(buttons.EditMode());

    // A new number, keeping the old one as history.
    click(buttons.cmdEdit);
    // The answer is queued before the number changes, since the history question comes up while
    // the boxes below are being filled in.
    prompter.then(tb::ui::Answer::Yes);
    type(box("sign_no"), "600");
    type(box("city"), "ASHFORD");
    EXPECT_TRUE(prompter.showed(tb::signs::kHistoryQuestion));
    click(buttons.cmdAdd);  // Save
    // Moves through the table after the save without checking anything here; a move that altered a
    // record would show in the rows read back later.
    for (QPushButton* b : {buttons.cmdTop, buttons.cmdNext, buttons.cmdEnd, buttons.cmdPrev})
        click(b);
    closeForms();

    // Read back after the program starts again.
    program.reset();
    int rc = -1;
    // Started only after the old program was destroyed, so what the new form shows must come from
    // the files and not from memory.
    program = tb::frame::startProgram({{}, 0}, rc);
    ASSERT_TRUE(program);
    ASSERT_EQ(run({"Data Entry", "Sign Master File Form"}).forms.size(), 1);
    form = activeForm<tb::signs::SignForm>();
    ASSERT_NE(form, nullptr);
    QStringList numbers;
    // Top sits in the loop's initializer and Next in its step, so the first record is read before
    // any move and the walk stops once the form reports the end.
    for (click(form->txtbtns1->cmdTop); !form->txtbtns1->EndFile(); click(form->txtbtns1->cmdNext))
        numbers << form->box("sign.sign_no")->text().trimmed();
    EXPECT_TRUE(numbers.contains("600") && numbers.contains("500"))
        << numbers.join(",").toStdString();
    closeForms();

    const auto signs = rows("sign");
    // Three demo signs, the new one and its history. The renumbered sign keeps its place as the
    // fourth row, index 3, and the old number is written to a row added behind it.
    ASSERT_EQ(signs.size(), 5u);
    const auto& added = signs[3];
    // Leading blanks count in this comparison: the number is padded on the left to 20 characters,
    // 17 blanks and three digits.
    EXPECT_EQ(added.at("sign_no"), "                 600");  // the demo right-aligns them
    EXPECT_EQ(added.at("sign_id"), "                   4");
    EXPECT_EQ(added.at("desc"), "STOP");
    EXPECT_EQ(added.at("back_color"), "RED");
    EXPECT_EQ(added.at("cost"), "42");
    EXPECT_EQ(added.at("route_no"), "CR 99");
    EXPECT_EQ(added.at("loccode"), "099-0001");
    EXPECT_EQ(added.at("unit"), "03");
    EXPECT_EQ(added.at("mutcdpic"), "mutcd\\R1-1.jpg");
    const auto& history = signs[4];
    EXPECT_EQ(history.at("sign_no"), "                 500");
    // The history row carries no sign_id, so id 4 belongs to the current row alone.
    EXPECT_EQ(history.at("sign_id"), "");
    EXPECT_EQ(history.at("activity"), "Y");
    const auto roads = rows("rdmast");
    EXPECT_EQ(roads.back().at("loccode"), "099-0001");
    EXPECT_EQ(roads.back().at("roadname"), "HERON LAKE ROAD");
    EXPECT_EQ(roads.back().at("twp"), "03");
    expectIndexesSound(dataFolder() / "sign.dbf");
    expectIndexesSound(dataFolder() / "rdmast.dbf");
}

TEST_F(Journey, TownshipCityFromAMailRouteFillsStateAndZip) {
    ASSERT_EQ(run({"Data Entry", "Township Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::roads::FlTown>();
    ASSERT_NE(form, nullptr);
    // Remembered before editing, so that the same township can be found again among the stored
    // rows.
    const std::string unit = form->box("town.unit")->text().trimmed().toStdString();
    click(form->txtbtns1->cmdEdit);
    pickNext("DUNMORE");  // a mail route of the demo's sample sibling tables
    press(form->box("town.city"), Qt::Key_F5);
    EXPECT_EQ(form->box("town.city")->text().trimmed(), "DUNMORE");
    EXPECT_EQ(form->box("town.zip")->text().trimmed(), "44030");
    click(form->txtbtns1->cmdAdd);  // Save
    // Without this flag a unit missing from the file would pass unnoticed, as the checks inside
    // the loop would never run.
    bool found = false;
    for (const auto& t : rows("town")) {
        if (t.at("unit") != unit) continue;
        found = true;
        EXPECT_EQ(t.at("city"), "DUNMORE");
        EXPECT_EQ(t.at("state"), "OH");
        EXPECT_EQ(t.at("zip"), "44030");
    }
    EXPECT_TRUE(found) << unit;
    expectIndexesSound(dataFolder() / "town.dbf");
}

TEST_F(Journey, RoadHistoryProjectFromAWorkOrder) {
    ASSERT_EQ(run({"Data Entry", "Road Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::roads::FlRoad>();
    ASSERT_NE(form, nullptr);
    tb::roads::Roaddet* grid = form->Roaddet1;
    ASSERT_GT(grid->model()->rowCount(), 0) << "the first section has a history row";
    // The record number is taken before the edit because it identifies the stored row whatever
    // order the grid shows.
    const int64_t row = grid->cursorModel()->recnoAt(0);
    click(form->txtbtns1->cmdEdit);
    // F5 works on the current cell, so the project column has to be current before the key is
    // pressed.
    grid->setCurrentIndex(grid->model()->index(0, 4));  // the project column
    pickNext("WO-25-014");
    press(grid, Qt::Key_F5);
    EXPECT_EQ(grid->model()->index(0, 4).data().toString().trimmed(), "WO-25-014");
    click(form->txtbtns1->cmdAdd);  // Save
    const auto history = rows("rdhist");
    ASSERT_GE(int64_t(history.size()), row);
    // Record numbers start at 1 and the vector at 0, so record 1 is history[0]; the size check
    // above keeps the index in range.
    EXPECT_EQ(history[size_t(row - 1)].at("project"), "WO-25-014");
    EXPECT_FALSE(prompter.texts().join("|").contains("not found"))
        << prompter.texts().join("|").toStdString();
}

TEST_F(Journey, CodeAddedToTheColorTableIsStored) {
    ASSERT_EQ(run({"Data Entry", "Table Files", "Color Table File"}).forms.size(), 1);
    auto* form = activeForm<tb::ui::CodeForm>();
    ASSERT_NE(form, nullptr);
    click(form->txtbtns1->cmdAdd);
    type(form->code, "BLUE");
    click(form->txtbtns1->cmdAdd);  // Save
    QStringList colors;
    for (const auto& r : rows("tabcolor")) colors << QString::fromStdString(r.at("color"));
    // Compared as a whole list in file order, which proves both that BLUE was appended and that
    // the earlier colors are untouched.
    EXPECT_EQ(colors, QStringList({"RED", "WHITE", "YELLOW", "BLACK", "GREEN", "BLUE"}));
    expectIndexesSound(dataFolder() / "tabcolor.dbf");
}

TEST_F(Journey, RoadReportToThePresetPdfName) {
    QString preset;
    // Registered before the report runs, as the handler fills preset while the file dialog is up.
    // The variable is empty until then, so it is read only after run returns.
    whenPdfToPreset(preset);
    const Outcome o = run({"Reports", "Road Master File Reports"});
    EXPECT_EQ(o.dialogs, QStringList{"Road Master File Report Selection"});
    // The user is told where the file went.
    EXPECT_EQ(o.messages(), QStringList{tb::ui::kFileCreated + '\n' + preset}) << o.describe();

    const fs::path pdf = preset.toStdString();
    EXPECT_EQ(pdf.parent_path(), root / "pdffiles");
    ASSERT_TRUE(fs::exists(pdf)) << preset.toStdString();
    EXPECT_EQ(viewer.opened, QList<QUrl>{QUrl::fromLocalFile(preset)});
    QProcess text;
    // Needs the pdftotext tool on the machine; if it can't be started, the wait below fails. The
    // final "-" sends the text to standard output, and -layout keeps the page's columns.
    text.start("pdftotext", {"-layout", preset, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* road : {"MILL CREEK ROAD", "BIRCH HOLLOW ROAD", "CEDAR RIDGE ROAD"})
        EXPECT_TRUE(page.contains(road)) << road << " not in\n" << page.toStdString();
}

// Reads in binary mode so that line ends are compared unchanged. A file that can't be opened gives
// an empty string, which is why the caller first checks that the content is not empty.
std::string bytesOf(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(Journey, SystemVariablesAbortLeavesTheControlFile) {
    const std::string before = bytesOf(root / "control");
    ASSERT_FALSE(before.empty());
    ASSERT_EQ(run({"System", "System Variables"}).forms, QStringList{"System Variables"});
    auto* form = activeForm<tb::frame::SysvarbForm>();
    ASSERT_NE(form, nullptr);
    type(form->box("cfaddr1"), "1 ELSEWHERE LANE");
    type(form->box("mcfi1"), "OTHER");
    click(form->cmdAbort);
    EXPECT_TRUE(window().mdi()->subWindowList().isEmpty());
    EXPECT_EQ(bytesOf(root / "control"), before);
    // Abort must leave the running program alone as well as the file: cfi keeps its value, and the
    // mcfi1 typed into the form must not exist as a variable.
    EXPECT_EQ(program->variables().text("cfi"), "DATA\\");
    EXPECT_FALSE(program->variables().exists("mcfi1"));
    // The data folder is still where the forms look.
    EXPECT_EQ(run({"Data Entry", "Road Master File Form"}).forms.size(), 1);
}

TEST_F(Journey, IndexDataFilesKeepsEveryRowAndLeavesSoundIndexes) {
    std::map<std::string, size_t> counts;
    for (const char* t : {"rdmast", "rdhist", "town", "sign", "sleg", "tabcolor", "tabsize"})
        counts[t] = rows(t).size();
    // Whole rows are kept for this table, since equal counts alone would not show changed values
    // or a changed order.
    const auto numbers = rows("rdmast");

    const Outcome o = run({"System", "Index Data Files"});
    EXPECT_EQ(o.messages().last(), "Indexing completed") << o.describe();
    for (const auto& [t, n] : counts) EXPECT_EQ(rows(t.c_str()).size(), n) << t;
    EXPECT_EQ(rows("rdmast"), numbers);
    // Goes by the index files present, so town.cdx leads to a check of town.dbf. The path is
    // copied because replace_extension changes it in place.
    for (const auto& e : fs::directory_iterator(dataFolder()))
        if (e.path().extension() == ".cdx")
            expectIndexesSound(fs::path(e.path()).replace_extension(".dbf"));
    // Every table of the run said it was being indexed, and each passes the full check.
    for (const char* t :
         {"sign", "signold", "signpic", "dwsfmast", "rm3crew", "raw", "radj", "rquo", "rinvloc",
          "rrcp", "rord", "rsal", "name", "maint2", "insp2", "vehicle"}) {
        const tb::frame::TableDef* def = tb::frame::findTable(t);
        ASSERT_NE(def, nullptr) << t;
        // The expected message is taken from the table's own definition, so the test follows its
        // wording.
        EXPECT_TRUE(o.messages().contains(QString::fromStdString(def->indexing()))) << t;
        std::ostringstream report;
        EXPECT_EQ(tb::xbase::checkTable(dataFolder() / (std::string(t) + ".dbf"), report), 0)
            << t << ": " << report.str();
    }
}

// The browse screens from the started program: the sign browse from the sign form's Browse
// and by its target name, the job browses by theirs (their forms are still to come, and no
// bar of the menu tree names the screens themselves).
class BrowseJourney : public Journey {
  public:
    // Runs the screen target: fill sets its values, then "Browse/New Filter"; the window's
    // rows come back as the texts of the given columns, and the window closes with Ctrl+W
    // on the last row.
    QStringList browse(const char* target, std::function<void(tb::ui::BrowseSelectionForm&)> fill,
                       const QString& layout, std::vector<int> columns) {
        return browseFrom(
            [&] {
                tb::frame::TargetFn run = tb::frame::findMenuTarget(target);
                EXPECT_TRUE(run) << target;
                if (run) run(app().context());
            },
            fill, layout, columns);
    }
    // The same, with the screen opened by start.
    QStringList browseFrom(const std::function<void()>& start,
                           std::function<void(tb::ui::BrowseSelectionForm&)> fill,
                           const QString& layout, std::vector<int> columns) {
        QStringList shown;
        // Two windows open inside each other: this handler gets the selection screen, and the
        // inner one gets the grid window that cmdcont opens. Both run while start() is still on
        // the stack, so capturing locals by reference works.
        whenModal([&, fill](QWidget* m) {
            auto* screen = qobject_cast<tb::ui::BrowseSelectionForm*>(m);
            if (!screen) {
                ADD_FAILURE() << "not a browse screen: " << m->windowTitle().toStdString();
                // Closes the unexpected dialog so that start() can return and the test ends with a
                // failure instead of hanging.
                if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
                return;
            }
            fill(*screen);
            whenModal([&](QWidget* w) {
                EXPECT_EQ(w->objectName(), layout);
                auto* grid = w->findChild<tb::ui::Grid*>();
                QAbstractItemModel* model = grid->model();
                while (model->canFetchMore({})) model->fetchMore({});
                for (int r = 0; r < model->rowCount(); ++r) {
                    QStringList cells;
                    // The chosen columns of a row are joined with slashes, so columns 2 and 8 of
                    // the sign window give "road name/sign number".
                    for (int c : columns) cells << model->index(r, c).data().toString().trimmed();
                    shown << cells.join("/");
                }
                // An empty window has no row to make current but must still be closed by the key
                // below.
                if (model->rowCount() > 0)
                    grid->setCurrentIndex(model->index(model->rowCount() - 1, 0));
                QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
            });
            screen->button(QStringLiteral("cmdcont"))->click();
        });
        start();
        settle();
        return shown;
    }
    // Sets the screen's variable directly instead of typing into a box, so it has to happen before
    // cmdcont is clicked.
    static void pick(tb::ui::BrowseSelectionForm& s, const char* name, const std::string& value) {
        s.context().vars->setText(name, value);
    }
};

TEST_F(BrowseJourney, SignsWithARangeAndJobsAndInspectionsInBothArrangements) {
    const auto signs = rows("sign");
    ASSERT_FALSE(signs.empty());
    const std::string road = signs.front().at("road_name");
    const QStringList chosen = browse("brssign",
                                      [&](tb::ui::BrowseSelectionForm& s) {
                                          // The same name as start and end narrows the range to
                                          // one road, and taking it from the first stored sign
                                          // ensures there is something to find.
                                          pick(s, "s1roadnameb6", road);
                                          pick(s, "s1roadnamee6", road);
                                      },
                                      "sign", {2});
    ASSERT_FALSE(chosen.isEmpty());
    for (const QString& r : chosen) EXPECT_EQ(r.toStdString(), road);

    // From the sign form's Browse: the sign picked in the window is the form's.
    ASSERT_EQ(run({"Data Entry", "Sign Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::signs::SignForm>();
    ASSERT_NE(form, nullptr);
    const QStringList picked = browseFrom([&] { click(form->txtbtns1->cmdBrowse); },
                                          [&](tb::ui::BrowseSelectionForm& s) {
                                              pick(s, "s1roadnameb6", road);
                                              pick(s, "s1roadnamee6", road);
                                          },
                                          "sign", {2, 8});
    ASSERT_FALSE(picked.isEmpty());
    tb::data::Cursor& sign = form->context().session->cursor("sign");
    // The window was closed on its last row, so the form's cursor must stand on the sign in
    // picked.back(); section('/', 1) drops the road name and leaves the number.
    EXPECT_EQ(QString::fromStdString(tb::data::trim(sign.text("sign_no"))),
              picked.back().section('/', 1));
    EXPECT_FALSE(form->txtbtns1->EditMode());
    EXPECT_TRUE(sign.filter());  // the form goes on under the browse's filter
    closeForms();

    // Jobs: the signs drive (each sign, then its jobs) or the jobs do (by date).
    const QStringList bySign =
        browse("brsmaint", [](tb::ui::BrowseSelectionForm& s) { pick(s, "rpt_srt8", "Road Name"); },
               "maint2ne", {2, 7});
    const QStringList byDate = browse(
        "brsmaint", [](tb::ui::BrowseSelectionForm& s) { pick(s, "rpt_srt8", "Maintenance Date"); },
        "maint2ne", {2, 7});
    EXPECT_FALSE(bySign.isEmpty());
    // Both arrangements should list the same jobs in a different order, so the row counts must
    // agree.
    EXPECT_EQ(QStringList(bySign).size(), byDate.size());
    QStringList dates;
    // Takes everything after the first slash, so a date keeps its own slashes: "MILL CREEK
    // ROAD/07/15/2030" gives "07/15/2030".
    for (const QString& r : byDate) dates << r.section('/', 1);
    QStringList sorted = dates;
    // Parsed before comparing, because as text 12/01/2029 would sort after 01/05/2030. A blank
    // date parses to an invalid QDate, which sorts first.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QDate::fromString(a, "MM/dd/yyyy") < QDate::fromString(b, "MM/dd/yyyy");
    });
    EXPECT_EQ(dates, sorted);

    const QStringList inspBySign =
        browse("brsinsp", [](tb::ui::BrowseSelectionForm& s) { pick(s, "rpt_srt9", "Route"); },
               "Insp2ne", {0, 5});
    const QStringList inspByDate = browse(
        "brsinsp", [](tb::ui::BrowseSelectionForm& s) { pick(s, "rpt_srt9", "Inspection Date"); },
        "Insp2ne", {0, 5});
    EXPECT_FALSE(inspBySign.isEmpty());
    // For inspections only the number of rows is compared between the two arrangements, not their
    // order.
    EXPECT_EQ(inspBySign.size(), inspByDate.size());
    // Every screen recorded nothing where there is no dfilter, and said nothing.
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

}  // namespace
}  // namespace e2e

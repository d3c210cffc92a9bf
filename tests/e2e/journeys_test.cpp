// One journey per area, through the menus of a started program on the demo, each read back
// from the files it wrote.
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "codes/code_form.h"
#include "frame/sysvarb_form.h"
#include "frame/table_registry.h"
#include "journey.h"
#include "roads/flroad_form.h"
#include "roads/fltown_form.h"
#include "roads/roaddet.h"
#include "ui/bound_widgets.h"
#include "ui/grid.h"
#include "ui/picker.h"
#include "ui/rptform.h"
#include "ui/txtbtns.h"
#include "xbase/index_check.h"
#include "xbase/table.h"

namespace e2e {
namespace {

TEST_F(Journey, RoadSectionAddedWithPickersIsStoredWithItsCodes) {
    ASSERT_EQ(run({"Data Entry", "Road Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::roads::FlRoad>();
    ASSERT_NE(form, nullptr);
    auto box = [form](const char* f) { return form->box(0, QStringLiteral("rdmast.") + f); };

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
    EXPECT_FALSE(prompter.texts().join("|").contains("not"))
        << prompter.texts().join("|").toStdString();

    const auto all = rows("rdmast");
    ASSERT_EQ(all.size(), 5u);
    const auto& added = all.back();
    EXPECT_EQ(added.at("loccode"), "002-0002");
    EXPECT_EQ(added.at("route"), "TR 301");
    EXPECT_EQ(added.at("roadname"), "QUARRY HILL ROAD");
    EXPECT_EQ(added.at("twp"), "02");
    EXPECT_EQ(added.at("class"), "ARTERIAL");
    EXPECT_EQ(added.at("type"), "GRAVEL");
    EXPECT_EQ(added.at("recnum"), "5");  // the demo's counter stood at 5
    EXPECT_EQ(rows("rdrec").front().at("recnum"), "6");
    expectIndexesSound(dataFolder() / "rdmast.dbf");
}

TEST_F(Journey, TownshipCityFromAMailRouteFillsStateAndZip) {
    ASSERT_EQ(run({"Data Entry", "Township Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::roads::FlTown>();
    ASSERT_NE(form, nullptr);
    const std::string unit = form->box("town.unit")->text().trimmed().toStdString();
    click(form->txtbtns1->cmdEdit);
    pickNext("DUNMORE");  // a mail route of the demo's sample sibling tables
    press(form->box("town.city"), Qt::Key_F5);
    EXPECT_EQ(form->box("town.city")->text().trimmed(), "DUNMORE");
    EXPECT_EQ(form->box("town.zip")->text().trimmed(), "44030");
    click(form->txtbtns1->cmdAdd);  // Save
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
    const int64_t row = grid->cursorModel()->recnoAt(0);
    click(form->txtbtns1->cmdEdit);
    grid->setCurrentIndex(grid->model()->index(0, 4));  // the project column
    pickNext("WO-25-014");
    press(grid, Qt::Key_F5);
    EXPECT_EQ(grid->model()->index(0, 4).data().toString().trimmed(), "WO-25-014");
    click(form->txtbtns1->cmdAdd);  // Save
    const auto history = rows("rdhist");
    ASSERT_GE(int64_t(history.size()), row);
    EXPECT_EQ(history[size_t(row - 1)].at("project"), "WO-25-014");
    EXPECT_FALSE(prompter.texts().join("|").contains("not found"))
        << prompter.texts().join("|").toStdString();
}

TEST_F(Journey, CodeAddedToTheColorTableIsStored) {
    ASSERT_EQ(run({"Data Entry", "Table Files", "Color Table File"}).forms.size(), 1);
    auto* form = activeForm<tb::codes::CodeForm>();
    ASSERT_NE(form, nullptr);
    click(form->txtbtns1->cmdAdd);
    type(form->valueBox(), "BLUE");
    click(form->txtbtns1->cmdAdd);  // Save
    QStringList colors;
    for (const auto& r : rows("tabcolor")) colors << QString::fromStdString(r.at("color"));
    EXPECT_EQ(colors, QStringList({"RED", "WHITE", "YELLOW", "BLACK", "GREEN", "BLUE"}));
    expectIndexesSound(dataFolder() / "tabcolor.dbf");
}

TEST_F(Journey, RoadReportToThePresetPdfName) {
    QString preset;
    whenModal([&preset](QWidget* m) {
        auto* name = m->findChild<QLineEdit*>("pdffilename");
        ASSERT_NE(name, nullptr);
        preset = name->text();
        m->findChild<QPushButton*>("Command3")->click();  // Create File
        m->findChild<QPushButton*>("cmdexit")->click();
    });
    const Outcome o = run({"Reports", "Road Master File Reports"});
    EXPECT_EQ(o.dialogs, QStringList{"Road Master File Report Selection"});
    // The user is told where the file went.
    EXPECT_EQ(o.messages(), QStringList{tb::ui::kFileCreated + '\n' + preset}) << o.describe();

    const fs::path pdf = preset.toStdString();
    EXPECT_EQ(pdf.parent_path(), root / "pdffiles");
    ASSERT_TRUE(fs::exists(pdf)) << preset.toStdString();
    EXPECT_EQ(viewer.opened, QList<QUrl>{QUrl::fromLocalFile(preset)});
    QProcess text;
    text.start("pdftotext", {"-layout", preset, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* road : {"MILL CREEK ROAD", "BIRCH HOLLOW ROAD", "CEDAR RIDGE ROAD"})
        EXPECT_TRUE(page.contains(road)) << road << " not in\n" << page.toStdString();
}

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
    EXPECT_EQ(program->variables().text("cfi"), "DATA\\");
    EXPECT_FALSE(program->variables().exists("mcfi1"));
    // The data folder is still where the forms look.
    EXPECT_EQ(run({"Data Entry", "Road Master File Form"}).forms.size(), 1);
}

TEST_F(Journey, IndexDataFilesKeepsEveryRowAndLeavesSoundIndexes) {
    std::map<std::string, size_t> counts;
    for (const char* t : {"rdmast", "rdhist", "town", "sign", "sleg", "tabcolor", "tabsize"})
        counts[t] = rows(t).size();
    const auto numbers = rows("rdmast");

    const Outcome o = run({"System", "Index Data Files"});
    EXPECT_EQ(o.messages().last(), "Indexing completed") << o.describe();
    for (const auto& [t, n] : counts) EXPECT_EQ(rows(t.c_str()).size(), n) << t;
    EXPECT_EQ(rows("rdmast"), numbers);
    for (const auto& e : fs::directory_iterator(dataFolder()))
        if (e.path().extension() == ".cdx")
            expectIndexesSound(fs::path(e.path()).replace_extension(".dbf"));
    // Every table of the run said it was being indexed, and each passes the full check.
    for (const char* t : {"sign", "signold", "signpic", "dwsfmast", "rm3crew", "raw", "radj",
                          "rquo", "rinvloc", "rrcp", "rord", "rsal", "name", "maint2", "insp2",
                          "vehicle"}) {
        const tb::frame::TableDef* def = tb::frame::findTable(t);
        ASSERT_NE(def, nullptr) << t;
        EXPECT_TRUE(o.messages().contains(QString::fromStdString(def->indexing()))) << t;
        std::ostringstream report;
        EXPECT_EQ(tb::xbase::checkTable(dataFolder() / (std::string(t) + ".dbf"), report), 0)
            << t << ": " << report.str();
    }
}

}  // namespace
}  // namespace e2e

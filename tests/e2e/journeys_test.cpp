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
#include "frame/sysvarb_form.h"
#include "program_run.h"
#include "roads/flroad_form.h"
#include "frame/menu_targets.h"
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

using tb::xbase::OpenMode;
using tb::xbase::Table;

class Journey : public ProgramRun {
  public:
    // The rows of a table in the data folder, each as field name -> trimmed text.
    std::vector<std::map<std::string, std::string>> rows(const char* table) {
        std::vector<std::map<std::string, std::string>> out;
        auto t = Table::open(dataFolder() / (std::string(table) + ".dbf"), OpenMode::ReadOnly);
        for (uint32_t r = 1; r <= t->recordCount(); ++r) {
            const tb::xbase::Record rec = t->read(r);
            std::map<std::string, std::string> row;
            for (size_t f = 0; f < t->fields().size(); ++f) {
                const tb::xbase::Value v = t->get(rec, int(f));
                std::string s;
                if (v.isText())
                    s = tb::data::trimRight(v.asText());
                else if (v.isNumeric())
                    s = std::to_string(int64_t(v.asDouble()));
                row[tb::data::lower(t->fields()[f].name)] = s;
            }
            out.push_back(std::move(row));
        }
        return out;
    }
    void expectIndexesSound(const fs::path& table) {
        std::ostringstream out;
        EXPECT_TRUE(tb::xbase::checkIndexes(table, out)) << table << ": " << out.str();
    }
    // Focus as a click gives it: the main window active, the control focused.
    void focus(QWidget* w) {
        QApplication::setActiveWindow(&window());
        w->setFocus(Qt::MouseFocusReason);
        settle();
        ASSERT_EQ(QApplication::focusWidget(), w);
    }
    void type(QWidget* box, const QString& text) {
        focus(box);
        if (auto* line = qobject_cast<QLineEdit*>(box)) line->selectAll();
        QTest::keyClicks(box, text);
    }
    void press(QWidget* box, int key) {
        focus(box);
        QTest::keyClick(box, Qt::Key(key));
    }
    // A mouse click: the button takes the focus (what was typed is kept) and runs.
    void click(QPushButton* b) {
        QApplication::setActiveWindow(b->window());
        QTest::mouseClick(b, Qt::LeftButton);
        settle();
    }
    // The next picker chooses the row whose first column reads key.
    void pickNext(const QString& key) {
        whenModal([key](QWidget* m) {
            auto* p = qobject_cast<tb::ui::Picker*>(m);
            ASSERT_NE(p, nullptr) << m->windowTitle().toStdString();
            QAbstractItemModel* model = p->list()->model();
            for (int r = 0; r < model->rowCount(); ++r) {
                if (model->index(r, 0).data().toString().trimmed() == key) {
                    p->list()->setCurrentIndex(model->index(r, 0));
                    QTest::keyClick(p->list(), Qt::Key_Return);
                    return;
                }
            }
            ADD_FAILURE() << "no row " << key.toStdString() << " in the picker";
            p->reject();
        });
    }
};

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
}

// The browse screens by name from the started program (no bar of the menu tree names them;
// the sign form's Browse reaches brssign once that form is in).
class BrowseJourney : public Journey {
  public:
    // Runs the screen target: fill sets its values, then "Browse/New Filter"; the window's
    // rows come back as the texts of the given columns, and the window closes with Ctrl+W
    // on the last row.
    QStringList browse(const char* target, std::function<void(tb::ui::BrowseSelectionForm&)> fill,
                       const QString& layout, std::vector<int> columns) {
        QStringList shown;
        whenModal([&, fill](QWidget* m) {
            auto* screen = qobject_cast<tb::ui::BrowseSelectionForm*>(m);
            if (!screen) {
                ADD_FAILURE() << "not a browse screen: " << m->windowTitle().toStdString();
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
                    for (int c : columns) cells << model->index(r, c).data().toString().trimmed();
                    shown << cells.join("/");
                }
                if (model->rowCount() > 0) grid->setCurrentIndex(model->index(model->rowCount() - 1, 0));
                QTest::keyClick(w, Qt::Key_W, Qt::ControlModifier);
            });
            screen->button(QStringLiteral("cmdcont"))->click();
        });
        tb::frame::TargetFn run = tb::frame::findMenuTarget(target);
        EXPECT_TRUE(run) << target;
        if (run) run(app().context());
        settle();
        return shown;
    }
    static void pick(tb::ui::BrowseSelectionForm& s, const char* name, const std::string& value) {
        s.context().vars->setText(name, value);
    }
};

TEST_F(BrowseJourney, SignsWithARangeAndJobsAndInspectionsInBothArrangements) {
    const auto signs = rows("sign");
    ASSERT_FALSE(signs.empty());
    const std::string road = signs.front().at("road_name");
    const QStringList chosen = browse(
        "brssign",
        [&](tb::ui::BrowseSelectionForm& s) {
            pick(s, "s1roadnameb6", road);
            pick(s, "s1roadnamee6", road);
        },
        "sign", {2});
    ASSERT_FALSE(chosen.isEmpty());
    for (const QString& r : chosen) EXPECT_EQ(r.toStdString(), road);

    // Jobs: the signs drive (each sign, then its jobs) or the jobs do (by date).
    const QStringList bySign = browse(
        "brsmaint", [](tb::ui::BrowseSelectionForm& s) { pick(s, "rpt_srt8", "Road Name"); },
        "maint2ne", {2, 7});
    const QStringList byDate = browse(
        "brsmaint",
        [](tb::ui::BrowseSelectionForm& s) { pick(s, "rpt_srt8", "Maintenance Date"); },
        "maint2ne", {2, 7});
    EXPECT_FALSE(bySign.isEmpty());
    EXPECT_EQ(QStringList(bySign).size(), byDate.size());
    QStringList dates;
    for (const QString& r : byDate) dates << r.section('/', 1);
    QStringList sorted = dates;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        return QDate::fromString(a, "MM/dd/yyyy") < QDate::fromString(b, "MM/dd/yyyy");
    });
    EXPECT_EQ(dates, sorted);

    const QStringList inspBySign = browse(
        "brsinsp", [](tb::ui::BrowseSelectionForm& s) { pick(s, "rpt_srt9", "Route"); },
        "Insp2ne", {0, 5});
    const QStringList inspByDate = browse(
        "brsinsp", [](tb::ui::BrowseSelectionForm& s) { pick(s, "rpt_srt9", "Inspection Date"); },
        "Insp2ne", {0, 5});
    EXPECT_FALSE(inspBySign.isEmpty());
    EXPECT_EQ(inspBySign.size(), inspByDate.size());
    // Every screen recorded nothing where there is no dfilter, and said nothing.
    EXPECT_TRUE(prompter.texts().isEmpty()) << prompter.texts().join("|").toStdString();
}

}  // namespace
}  // namespace e2e

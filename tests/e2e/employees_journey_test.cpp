// The employees journey through the menus of a started program on the demo: an employee
// added with the pay type from its picker, browsed by an identifier range, listed to a PDF
// file; a crew added with its foreman from the employee list. Each read back from the files.
#include <QProcess>

#include "employees/crew_form.h"
#include "employees/employee_form.h"
#include "journey.h"
#include "ui/bound_widgets.h"
#include "ui/rptform.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

TEST_F(Journey, EmployeeAddedBrowsedAndListedAndACrewWithItsForeman) {
    ASSERT_EQ(run({"Data Entry", "Employee Rates File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::employees::EmployeeForm>();
    ASSERT_NE(form, nullptr);
    auto box = [form](const char* f) { return form->box(QStringLiteral("dwsfmast.") + f); };

    click(form->txtbtns1->cmdAdd);
    ASSERT_EQ(QApplication::focusWidget(), box("initial01"));
    type(box("initial01"), "PTL");
    type(box("name01"), "LANE,PETER");
    type(box("rate01"), "30");
    pickNext("SALARY");
    press(box("paytype"), Qt::Key_F5);
    EXPECT_EQ(box("regact")->text().trimmed(), "5100-200-REG");
    type(box("crew"), "NORTH");
    click(form->txtbtns1->cmdAdd);  // Save
    EXPECT_FALSE(form->txtbtns1->EditMode());
    EXPECT_FALSE(prompter.showed(tb::employees::kDuplicateId));

    // Browse the identifiers from P on: the grid shows PTL alone.
    int gridRows = -1;
    whenModal([this](QWidget* m) {
        ASSERT_EQ(m->windowTitle(), "Employee Rates File Browse");
        auto* from = m->findChild<QLineEdit*>("bempr6");
        ASSERT_NE(from, nullptr);
        QApplication::setActiveWindow(m);
        from->setFocus(Qt::MouseFocusReason);
        settle();
        QTest::keyClicks(from, "P");
        click(m->findChild<QPushButton*>("cmdcont"));
    });
    whenModal([&gridRows](QWidget* m) {
        auto* grid = m->findChild<tb::ui::Grid*>();
        ASSERT_NE(grid, nullptr);
        gridRows = grid->model()->rowCount();
        m->close();
    });
    click(form->txtbtns1->cmdBrowse);
    EXPECT_EQ(gridRows, 1);
    tb::data::Cursor* dws = form->mainCursor();
    ASSERT_NE(dws, nullptr);
    EXPECT_EQ(tb::data::trimRight(dws->text("initial01")), "PTL");
    EXPECT_TRUE(dws->filter());

    const auto employees = rows("dwsfmast");
    ASSERT_EQ(employees.size(), 3u);
    EXPECT_EQ(employees.back().at("initial01"), "PTL");
    EXPECT_EQ(employees.back().at("name01"), "LANE,PETER");
    EXPECT_EQ(employees.back().at("paytype"), "SALARY");
    EXPECT_EQ(employees.back().at("otact"), "5100-200-OT");
    EXPECT_EQ(employees.back().at("rate01"), "30");
    expectIndexesSound(dataFolder() / "dwsfmast.dbf");
    closeForms();

    // The listing to its preset PDF name.
    QString preset;
    whenPdfToPreset(preset);
    const Outcome o = run({"Reports", "Employee Rates File Listing"});
    EXPECT_EQ(o.dialogs, QStringList{"Employee Rates File Report Selection"});
    ASSERT_TRUE(fs::exists(preset.toStdString())) << o.describe();
    EXPECT_TRUE(preset.endsWith("pdffiles/DWSFMAST.pdf"));
    QProcess text;
    text.start("pdftotext", {"-layout", preset, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* name : {"LANE,PETER", "SMITH,JOHN D", "ROSS,MARY K"})
        EXPECT_TRUE(page.contains(name)) << name << " not in\n" << page.toStdString();

    // A crew whose foreman is picked from the employees.
    ASSERT_EQ(run({"Data Entry", "Crew Table File Form"}).forms.size(), 1);
    auto* crew = activeForm<tb::employees::CrewForm>();
    ASSERT_NE(crew, nullptr);
    click(crew->txtbtns1->cmdAdd);
    type(crew->box("rm3crew.crew"), "EAST");
    type(crew->box("rm3crew.desc"), "East district road crew");
    pickNext("PTL");
    press(crew->box("rm3crew.foreman"), Qt::Key_F5);
    click(crew->txtbtns1->cmdAdd);  // Save
    const auto crews = rows("rm3crew");
    ASSERT_EQ(crews.size(), 3u);
    EXPECT_EQ(crews.back().at("crew"), "EAST");
    EXPECT_EQ(crews.back().at("foreman"), "LANE,PETER");
    expectIndexesSound(dataFolder() / "rm3crew.dbf");
}

}  // namespace
}  // namespace e2e

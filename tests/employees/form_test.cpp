// The Employee Rates File form and the crew form: the time and identifier exit checks,
// right-justified vehicle numbers, F5 by state and control, the duplicate record, the
// Browse button's ends, and the crew form's foreman.
#include <QPushButton>

#include "employees/brsdwsem.h"
#include "employees/crew_form.h"
#include "employees/employee_form.h"
#include "employees_fixture.h"
#include "support/child_process.h"
#include "ui/bound_widgets.h"
#include "ui/txtbtns.h"

using namespace tb;
using namespace tb::employees;
using tbtest::EmployeesTest;
using tbtest::txt;

namespace {

TEST(TimeChecks, HoursAndMinutesAndTimeOutByHourOnly) {
    struct Case {
        const char* in;
        const char* out;
        bool inOk, outOk;
    } cases[] = {
        {"08:30", "08:10", true, true},  // hours only
        {"09:00", "08:59", true, false},  {"24:59", "", true, true},
        {"00:30", "", false, true},       {"", "", true, true},
        {"     ", "00:10", true, false},  // a blank Time In, but no hour 00
        {"", "01:00", true, true},        {"12:60", "13:60", false, false},
        {"25:00", "24:00", false, false},  // 24 is before the hour typed in
        {"", "24:59", true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(timeInValid(c.in), c.inOk) << c.in;
        EXPECT_EQ(timeOutValid(c.out, c.in), c.outOk) << c.in << " " << c.out;
    }
}

class EmployeeFormTest : public EmployeesTest {
  protected:
    void openForm() {
        form = std::make_unique<EmployeeForm>(ctx);
        ASSERT_TRUE(form->openTables());
        ASSERT_TRUE(tbtest::activate(form.get()));
    }
    void TearDown() override {
        form.reset();
        EmployeesTest::TearDown();
    }
    ui::TxtBtns& btns() { return *form->txtbtns1; }
    data::Cursor& dws() { return own().cursor("dwsfmast"); }
    ui::TextBox* box(const char* f) { return form->box(QStringLiteral("dwsfmast.") + f); }
    // Leaves the identifier box with text typed; true when the exit is allowed.
    bool typeId(const char* id) {
        QApplication::processEvents();  // the last leave's follow-ups
        ui::TextBox* b = box("initial01");
        b->setFocus();
        b->selectAll();
        QTest::keyClick(b, Qt::Key_Delete);
        QTest::keyClicks(b, id);
        prompter.clear();
        QTest::keyClick(b, Qt::Key_Tab);
        return QApplication::focusWidget() != b;
    }
    std::unique_ptr<EmployeeForm> form;
    // The open form's own session, else the fixture's.
    tb::data::Session& own() { return form ? *form->context().session : session; }
};

TEST_F(EmployeeFormTest, IdentifierCheckCountsTheWholeFile) {
    // A deleted holder of "DEL" does not count.
    addRows("dwsfmast", {emp("DEL", "DELETED,ONE", 130, 1, "N", "")});
    {
        auto t = frame::openIndexed(dataFile("dwsfmast.dbf"), xbase::OpenMode::Exclusive);
        t->setDeleted(6, true);
    }
    openForm();
    btns().clickEdit();  // on MKR, record 1
    struct Case {
        const char* typed;
        bool passes;
    } cases[] = {
        {"JDS", false},  // another record's
        {"ABC", true},   // free
        {"MKR", true},   // its own
        {"DEL", true},   // held only by a deleted record
        {"", false},     // a blank identifier like any other: record 4 has one
        {"jds", false},  // typed in capitals
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(typeId(c.typed), c.passes);
        if (c.passes) {
            EXPECT_EQ(t(dws(), "initial01"), c.typed);
            EXPECT_FALSE(prompter.showed(kDuplicateId));
        } else {
            EXPECT_TRUE(prompter.showed(kDuplicateId));
            EXPECT_EQ(dws().text("initial01")[0], '_');
            EXPECT_EQ(box("initial01")->text().trimmed(), QString::fromLatin1(c.typed).toUpper());
        }
    }
    // After a refusal, leaving without typing again is refused again.
    EXPECT_FALSE(typeId("JDS"));
    prompter.clear();
    QTest::keyClick(box("initial01"), Qt::Key_Tab);
    EXPECT_TRUE(prompter.showed(kDuplicateId));
}

// Another workstation adds employee NEW to the rates file given.
TB_CHILD(AddEmployeeNew, link) {
    auto t = frame::openIndexed(link.arg(0), xbase::OpenMode::Shared);
    tbtest::appendRows(*t, {EmployeesTest::emp("NEW", "NEWMAN,N", 140, 10, "N", "")});
    t->close();
    return 0;
}

TEST_F(EmployeeFormTest, IdentifierHiddenByTheBrowseFilterOrAddedElsewhereIsFound) {
    openForm();
    // The browse left "Active" on the table: OLD (inactive) is out of reach, still found.
    dws().setFilter({[](const data::Cursor& c) { return t(c, "inactive") != "Y"; }, "active"});
    dws().goTop();
    btns().clickEdit();
    EXPECT_FALSE(typeId("OLD"));
    EXPECT_EQ(dws().filter().text, "active");
    EXPECT_EQ(dws().recno(), 1u);

    // Another workstation adds NEW while this one edits.
    ASSERT_EQ(tbtest::runChild("AddEmployeeNew", {dataFile("dwsfmast.dbf").string()}), 0);
    EXPECT_FALSE(typeId("NEW"));
    EXPECT_TRUE(typeId("FREE"));
}

TEST_F(EmployeeFormTest, TimeOutShowsTheTimeWorkedAndBadTimesKeepTheFocus) {
    openForm();
    btns().clickEdit();
    auto type = [&](const char* f, const char* text) {
        QApplication::processEvents();
        ui::TextBox* b = box(f);
        b->setFocus();
        b->selectAll();
        QTest::keyClicks(b, text);
        prompter.clear();
        QTest::keyClick(b, Qt::Key_Tab);
        return QApplication::focusWidget() != b;
    };
    EXPECT_TRUE(type("timein", "0700"));
    EXPECT_TRUE(type("timeout", "1530"));
    EXPECT_TRUE(prompter.showed(QStringLiteral("Time Worked 08:30:00")));
    // An Out earlier in the same hour: the time between the two, not a night shift.
    EXPECT_TRUE(type("timein", "0830"));
    EXPECT_TRUE(type("timeout", "0810"));
    EXPECT_TRUE(prompter.showed(QStringLiteral("Time Worked 00:20:00")));
    EXPECT_FALSE(type("timeout", "0659"));
    EXPECT_EQ(prompter.texts().size(), 1);
    EXPECT_FALSE(type("timein", "0030"));
}

TEST_F(EmployeeFormTest, VehicleAndSpreaderRightJustifiedOnlyWithTheMarker) {
    openForm();
    btns().clickEdit();
    for (bool marker : {false, true}) {
        if (marker) touch("rightk");
        for (const char* f : {"vehicle", "spreader"}) {
            ui::TextBox* b = box(f);
            b->setFocus();
            b->selectAll();
            QApplication::processEvents();
            QTest::keyClicks(b, "T12");
            QTest::keyClick(b, Qt::Key_Tab);
            EXPECT_EQ(dws().text(f), marker ? "       T12" : "T12       ") << f;
        }
    }
    EXPECT_EQ(rightJustified(" T1       ", 10), "        T1");
    EXPECT_EQ(rightJustified("          ", 10), "          ");
}

TEST_F(EmployeeFormTest, F5ByStateAndControl) {
    ui::PickerRegistry saved = ui::pickers();
    QString opened;
    ui::pickers().setRunner([&](const QString& name, const ui::PickerDescriptor&, const QString&,
                                const ui::DataContext&) {
        opened = name;
        return false;
    });
    openForm();
    box("paytype")->setFocus();
    EXPECT_FALSE(form->popupKey(Qt::Key_F5));  // View state: nothing
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(prompter.texts().isEmpty());
    btns().clickEdit();
    box("paytype")->setFocus();
    form->popupKey(Qt::Key_F5);
    EXPECT_EQ(opened, QStringLiteral("getpaytp"));
    EXPECT_EQ(vars.text("popfield1"), "dwsfmast.paytype");
    form->inactive->setFocus();
    form->popupKey(Qt::Key_F5);
    EXPECT_TRUE(prompter.showed(ui::kPlaceCursor));
    prompter.clear();
    box("rate01")->setFocus();
    form->popupKey(Qt::Key_F5);
    EXPECT_TRUE(prompter.showed(ui::kNoPopup));
    ui::pickers() = saved;
}

TEST_F(EmployeeFormTest, DuplicateRecordIsSavedAndMustGetAnIdentifierOfItsOwn) {
    openForm();
    dws().go(2);  // JDS
    form->followRecord();
    form->gridpop1(1);
    auto t = readTable("dwsfmast");
    ASSERT_EQ(t->recordCount(), 6u);
    EXPECT_EQ(stored("dwsfmast", 6, "initial01"), "JDS  ");
    EXPECT_EQ(stored("dwsfmast", 6, "emp01"), "101");
    EXPECT_EQ(stored("dwsfmast", 6, "crew"), "NORTH     ");
    EXPECT_TRUE(btns().EditMode());
    EXPECT_EQ(dws().recno(), 6u);
    EXPECT_EQ(QApplication::focusWidget(), box("initial01"));
    EXPECT_FALSE(typeId("JDS"));
    EXPECT_TRUE(typeId("JD2"));
    btns().clickAdd();
    EXPECT_EQ(stored("dwsfmast", 6, "initial01"), "JD2  ");
    EXPECT_EQ(stored("dwsfmast", 2, "initial01"), "JDS  ");
}

TEST_F(EmployeeFormTest, BrowseThatSelectsNobodyStartsANewRecord) {
    openForm();
    QTimer::singleShot(0, [this] {
        auto* screen = form->findChild<Brsdwsem*>();
        ASSERT_NE(screen, nullptr);
        screen->openGrid = [](data::Cursor&) {};
        vars.setText("bempr6", "ZZ   ");
        screen->newFilter();
    });
    btns().cmdBrowse->click();
    EXPECT_FALSE(dws().filter());
    EXPECT_TRUE(btns().AddMode());
    btns().clickEdit();  // Revert the new record

    // Escape goes back to the record shown before.
    dws().go(3);
    form->followRecord();
    QTimer::singleShot(0, [this] {
        auto* screen = form->findChild<Brsdwsem*>();
        ASSERT_NE(screen, nullptr);
        QTest::keyClick(screen, Qt::Key_Escape);
    });
    btns().cmdBrowse->click();
    EXPECT_EQ(dws().recno(), 3u);
    EXPECT_FALSE(btns().EditMode());
}

TEST_F(EmployeesTest, CrewFormForemanTakesTheEmployeeName) {
    CrewForm form(ctx);
    ASSERT_TRUE(form.openTables());
    ASSERT_TRUE(tbtest::activate(&form));
    form.txtbtns1->clickAdd();
    EXPECT_EQ(QApplication::focusWidget(), form.box(QStringLiteral("rm3crew.crew")));
    QTest::keyClicks(form.box(QStringLiteral("rm3crew.crew")), "WEST");
    form.box(QStringLiteral("rm3crew.foreman"))->setFocus();
    tbtest::whenPicker([](ui::Picker& p) { tbtest::pickRow(p, 1); });  // JDS, by identifier
    EXPECT_TRUE(form.popupKey(Qt::Key_F5));
    form.box(QStringLiteral("rm3crew.desc"))->setFocus();
    form.popupKey(Qt::Key_F5);
    EXPECT_TRUE(prompter.showed(ui::kNoPopup));
    form.txtbtns1->clickAdd();
    EXPECT_EQ(stored("rm3crew", 1, "crew"), "WEST      ");
    EXPECT_EQ(data::trimRight(stored("rm3crew", 1, "foreman")), "SMITH,JOHN D");
}

}  // namespace

namespace {

// Tab walks the fields in the form's order, and each column of the screen top to bottom:
// from O.T. Account to the payroll rates and benefits, then Inactive?, then Vehicle Number.
TEST_F(EmployeeFormTest, TabGoesInTheFormsOrderDownEachColumn) {
    openForm();
    btns().clickEdit();
    const std::vector<QString> order = {
        "otact",  "payreg", "payot",    "paycycle", "benreg", "benot",
        "engben", "engbenot", "inactive", "vehicle",  "spreader"};
    QWidget* at = form->findChild<QWidget*>(QStringLiteral("dwsfmast.otact"));
    ASSERT_NE(at, nullptr);
    at->setFocus();
    QApplication::processEvents();
    QWidget* previous = nullptr;
    for (const QString& f : order) {
        QWidget* w = QApplication::focusWidget();
        ASSERT_NE(w, nullptr) << f.toStdString();
        // A drop-down's own line edit stands for it.
        while (w && !w->objectName().startsWith(u"dwsfmast.")) w = w->parentWidget();
        ASSERT_NE(w, nullptr) << f.toStdString();
        EXPECT_EQ(w->objectName().toStdString(), ("dwsfmast." + f).toStdString());
        if (previous && f != u"payreg" && f != u"vehicle") {
            // Within a column the next field is below or beside, never back up the screen.
            const QPoint a = previous->mapTo(form.get(), QPoint(0, 0));
            const QPoint b = w->mapTo(form.get(), QPoint(0, 0));
            EXPECT_GE(b.y(), a.y()) << f.toStdString();
        }
        previous = w;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    // Inactive? stands under the benefits, Vehicle Number to their right.
    const QPoint ben = box("engbenot")->mapTo(form.get(), QPoint(0, 0));
    QWidget* inactive = form->findChild<QWidget*>(QStringLiteral("dwsfmast.inactive"));
    EXPECT_GT(inactive->mapTo(form.get(), QPoint(0, 0)).y(), ben.y());
    EXPECT_GT(box("vehicle")->mapTo(form.get(), QPoint(0, 0)).x(), ben.x());
    btns().clickEdit();
}

}  // namespace

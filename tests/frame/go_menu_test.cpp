/*
 * Runs the entries of the Go menu by triggering their menu actions, first on a table opened in the
 * shared session and then on an entry form in the main window. Answers to questions are queued in
 * the scripted prompter before an action is triggered, because the action asks while it runs.
 * Results are read from the cursor's record number, the form's text box or the table file. The
 * form fixture builds on the table fixture: it closes the shared table so that the form can open
 * it, and opens it again for the base class to close. A last test arranges several windows and
 * checks that the main window still fits the screen.
 */
#include <gtest/gtest.h>

#include <QAction>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/app_application.h"
#include "frame/error_log.h"
#include "frame/frame_fixture.h"
#include "ui/main_window.h"
#include "ui/scripted_prompter.h"
#include "xbase/table.h"

namespace tb::frame {
namespace {

// The three towns are stored out of unit order: CEDAR 03 is record 1, ASH 01 record 2 and BIRCH 02
// record 3. Moving by record and moving by sort order therefore give different results.
class GoMenuTest : public testing::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        auto t = xbase::Table::create(dir / "town.dbf",
                                      {xbase::field("UNIT", 'C', 3), xbase::field("TNAME", 'C', 20),
                                       xbase::field("POP", 'N', 6)});
        for (auto [unit, name, pop] :
             {std::tuple{"03", "CEDAR", "900"}, {"01", "ASH", "120"}, {"02", "BIRCH", "450"}}) {
            xbase::Record r = t->blankRecord();
            t->set(r, 0, xbase::Value::text(unit));
            t->set(r, 1, xbase::Value::text(name));
            xbase::Decimal d;
            xbase::Decimal::parse(pop, d);
            t->set(r, 2, xbase::Value::number(d));
            t->append(r);
        }
        // Lets go of the table before the session opens the same file.
        t.reset();
        // The application is given no session in its context, so the table must be in the common
        // one for the menu to find it.
        cursor = &data::Session::common().open("town", dir / "town.dbf");
        paths = std::make_unique<data::Paths>(vars, dir);
        log = std::make_unique<ErrorLog>(dir / "errorlog.txt");
        app = std::make_unique<Application>(AppContext{vars, *paths, window, *log});
        app->install();
    }
    // The application goes first because it refers to the paths, the log, the window and the
    // variables. The table is closed before the base class removes its folder.
    void TearDown() override {
        app.reset();
        data::Session::common().close("town");
        TempFolderTest::TearDown();
    }
    // A failed ASSERT leaves only this function, not the calling test, so the test goes on after a
    // missing entry.
    void go(const char* caption) {
        QAction* a = window.findAction({"Go", caption});
        ASSERT_NE(a, nullptr) << caption;
        a->trigger();
    }

    // Not handed to the application: a prompter receives the questions and messages simply by
    // existing while they are asked.
    ui::ScriptedPrompter prompter;
    data::Variables vars;
    ui::MainWindow window;
    std::unique_ptr<data::Paths> paths;
    std::unique_ptr<ErrorLog> log;
    std::unique_ptr<Application> app;
    data::Cursor* cursor = nullptr;
};

TEST_F(GoMenuTest, MovesOnTheSelectedTable) {
    go("Bottom");
    EXPECT_EQ(cursor->recno(), 3);
    go("Previous");
    EXPECT_EQ(cursor->recno(), 2);
    go("Top");
    EXPECT_EQ(cursor->recno(), 1);
    go("Next");
    EXPECT_EQ(cursor->recno(), 2);
    prompter.then(QStringLiteral("3"));
    go("Go to...");
    EXPECT_EQ(cursor->recno(), 3);
    // There are only three records, so 99 must give the message and leave the cursor on record 3.
    prompter.then(QStringLiteral("99"));
    go("Go to...");
    EXPECT_EQ(cursor->recno(), 3);
    EXPECT_TRUE(prompter.showed(QStringLiteral("Record is out of range")));
}

TEST_F(GoMenuTest, LocateFilterAndSortTakeAFieldAndAValueNeverAnExpression) {
    // Neither the case of the field name nor that of the value matters, and the start of the text
    // is enough: "bir" finds BIRCH, whose unit is 02.
    prompter.then(QStringLiteral("tname")).then(QStringLiteral("bir"));
    go("Locate...");
    EXPECT_EQ(data::trimRight(cursor->text("unit")), "02");

    // Typed text is a value: an expression in it finds nothing and changes nothing.
    prompter.then(QStringLiteral("tname")).then(QStringLiteral("ASH\" OR .T."));
    go("Locate...");
    EXPECT_EQ(data::trimRight(cursor->text("unit")), "02");
    EXPECT_TRUE(prompter.showed(QStringLiteral("No record found")));

    prompter.then(QStringLiteral("pop")).then(QStringLiteral("450"));
    go("Set Filter...");
    int visible = 0;
    // The comma expression counts the record and returns true, which keeps the scan going.
    cursor->scan([&](data::Cursor&) { return ++visible, true; });
    EXPECT_EQ(visible, 1);
    // After an answer without a value the filter on 450 must be gone, because the sort below has
    // to arrive at ASH, whose pop is 120.
    prompter.then(QStringLiteral("pop")).then(QString());
    go("Set Filter...");

    // Sorting also moves to the first record in the new order, unit 01, which is record 2 in the
    // file.
    prompter.then(QStringLiteral("unit"));
    go("Sort Ascending");
    EXPECT_EQ(data::trimRight(cursor->text("tname")), "ASH");

    // Forgets the earlier messages, so that the check below sees only what this last Locate shows.
    prompter.clear();
    prompter.then(QStringLiteral("nosuch"));
    go("Locate...");
    EXPECT_TRUE(prompter.showed(QStringLiteral("No field named nosuch in town")));
}

}  // namespace
}  // namespace tb::frame

#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>

#include "ui/bound_widgets.h"
#include "ui/flform.h"
#include "ui/form_builder.h"
#include "ui/txtbtns.h"

namespace tb::frame {
namespace {

// The Go pad on an entry form in the main window.
class GoOnAForm : public GoMenuTest {
  protected:
    void SetUp() override {
        GoMenuTest::SetUp();
        // The form opens the table itself from its own list. The cursor pointer of the base class
        // is not renewed after this, so the form tests must use form->mainCursor() instead.
        data::Session::common().close("town");
        form = new ui::FlForm(fctx);
        form->tables = {{"town", QString::fromStdString((dir / "town.dbf").string())}};
        ui::FormBuilder b(form->body, form->context());
        name = b.add({"Name:", "town.tname", 20});
        ASSERT_TRUE(form->openTables());
        window.show();
        // The Go menu works on the active window, so the form must be made active before any test
        // calls go.
        window.mdi()->setActiveSubWindow(window.addForm(form, false));
        ASSERT_EQ(window.mdi()->activeSubWindow()->widget(), form);
    }
    void TearDown() override {
        window.mdi()->closeAllSubWindows();
        // Qt carries out a deleteLater only from an event loop, and none is running here. Sending
        // those events now removes the forms while the session and variables they point to still
        // exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        data::Session::common().open("town", dir / "town.dbf");  // what the fixture closes
        GoMenuTest::TearDown();
    }
    QString shown() const { return name->text().trimmed(); }

    ui::DataContext fctx{&data::Session::common(), &vars, nullptr};
    ui::FlForm* form = nullptr;
    ui::TextBox* name = nullptr;
};

TEST_F(GoOnAForm, MovesTheFormAndDeleteRemovesTheRecordShown) {
    EXPECT_EQ(shown(), "CEDAR");
    go("Next");
    EXPECT_EQ(shown(), "ASH");
    EXPECT_FALSE(form->txtbtns1->TopFile());
    go("Bottom");
    EXPECT_EQ(shown(), "BIRCH");
    // The Next button is off on the last record, but the menu entry can still step past the end.
    // The box is then empty, and Previous comes back to BIRCH.
    EXPECT_FALSE(form->txtbtns1->cmdNext->isEnabled());
    go("Next");  // past the end, as the Next button
    EXPECT_EQ(shown(), "");
    go("Previous");
    EXPECT_EQ(shown(), "BIRCH");
    prompter.then(QStringLiteral("2"));
    go("Go to...");
    EXPECT_EQ(shown(), "ASH");

    prompter.then(ui::Answer::Yes);
    form->txtbtns1->cmdDelete->click();
    // Opens the file a second time, so the check sees what reached the disk. ASH, the record
    // shown, is number 2; it is only marked as deleted and can still be read.
    auto t = xbase::Table::open(dir / "town.dbf", xbase::OpenMode::ReadOnly);
    EXPECT_FALSE(t->read(1).deleted());
    EXPECT_TRUE(t->read(2).deleted());
    EXPECT_FALSE(t->read(3).deleted());
}

TEST_F(GoOnAForm, NothingMovesWhileARecordIsEdited) {
    form->txtbtns1->cmdEdit->click();
    go("Next");
    go("Bottom");
    // Queued in case the entry asks for a number: even with a valid answer waiting, the form has
    // to stay on record 1 and in edit mode.
    prompter.then(QStringLiteral("3"));
    go("Go to...");
    EXPECT_EQ(form->mainCursor()->recno(), 1);
    EXPECT_EQ(shown(), "CEDAR");
    EXPECT_TRUE(form->txtbtns1->EditMode());
}

TEST_F(GoMenuTest, ArrangeAllKeepsTheWindowOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window.setGeometry(screen);
    window.show();
    for (int i = 0; i < 3; ++i) {
        auto* f = new QWidget;
        // Each form needs two thirds of the screen both ways, so two side by side need four
        // thirds. The main window must not grow to make room for them; 8 pixels are allowed as
        // tolerance.
        f->setMinimumSize(screen.width() * 2 / 3, screen.height() * 2 / 3);
        window.addForm(f, false);
    }
    QAction* a = window.findAction({"Window", "Arrange All"});
    ASSERT_NE(a, nullptr);
    a->trigger();
    // Lets pending layout and resize events take effect before the window is measured.
    QCoreApplication::processEvents();
    EXPECT_LE(window.frameGeometry().width(), screen.width() + 8);
    EXPECT_LE(window.frameGeometry().height(), screen.height() + 8);
    EXPECT_EQ(window.mdi()->subWindowList().size(), 3);
}

}  // namespace
}  // namespace tb::frame

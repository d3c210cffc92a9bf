/*
 * Drives the application frame through its menu, over a real main window in a temporary folder.
 * The fixture builds paths, log and window first and the application last, because it is handed
 * all of them, and then installs it. A test finds a bar by its caption path, triggers it and looks
 * at the window, the focused control, the log or the boxes the scripted prompter recorded. Answers
 * are queued before the trigger that asks for them, and clearing the prompter between triggers
 * keeps one bar's boxes from counting for the next.
 */
#include "frame/app_application.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <fstream>

#include "data/paths.h"
#include "data/variables.h"
#include "frame/error_log.h"
#include "frame/frame_fixture.h"
#include "ui/main_window.h"
#include "ui/scripted_prompter.h"

namespace tb::frame {
namespace {

class AppTest : public testing::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        vars.setText("cfsysdrv", "");
        vars.setText("cfi", "DATA\\");
        vars.setText("cfcompany", "Lake County");
        paths = std::make_unique<data::Paths>(vars, dir);
        log = std::make_unique<ErrorLog>(dir / "errorlog.txt");
        script = std::make_unique<ui::ScriptedPrompter>();
        window = std::make_unique<ui::MainWindow>();
        window->resize(900, 700);
        window->show();
        app = std::make_unique<Application>(AppContext{vars, *paths, *window, *log});
        app->install();
    }
    // The application goes before the window it was installed on, and the prompter stays until
    // both are gone, so it still stands in for real dialogs while they close.
    void TearDown() override {
        app.reset();
        window.reset();
        script.reset();
        TempFolderTest::TearDown();
    }
    // A missing path records a failure and gives null, so a bare call is itself a check that the
    // bar exists. EXPECT is needed here, since ASSERT cannot be used in a function that returns a
    // value.
    QAction* bar(const QStringList& path) {
        QAction* a = window->findAction(path);
        EXPECT_NE(a, nullptr) << path.join(" > ").toStdString();
        return a;
    }
    // Enabled state as the menu shows it when it opens.
    bool enabledWhenOpened(const QStringList& path) {
        QAction* a = bar(path);
        if (!a) return false;
        QAction* pad = window->findAction({path.front()});
        // Sends the signal by hand, without opening a popup, so that whatever the menu updates on
        // opening has run before isEnabled is read. Only the top pad of the path gets it, File for
        // File > Close, not a submenu further down.
        if (pad && pad->menu()) emit pad->menu()->aboutToShow();
        return a->isEnabled();
    }

    data::Variables vars;
    // Answers every box, so no test waits on a real dialog.
    std::unique_ptr<ui::ScriptedPrompter> script;
    std::unique_ptr<data::Paths> paths;
    std::unique_ptr<ErrorLog> log;
    std::unique_ptr<ui::MainWindow> window;
    std::unique_ptr<Application> app;
};

TEST_F(AppTest, CaptionAndBarsOnTheWindow) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Tollbrook 9.0 by Fernlakes, Inc."));
    EXPECT_EQ(Application::instance(), app.get());
    EXPECT_EQ(app->objectName(), QStringLiteral("app_application"));
    bar({"Data Entry", "Table Files", "Maintenance Responsiblity Table File"});
    bar({"Reports", "Table Files", "Size Table File"});
    bar({"Help", "About Tollbrook 9.0 by Fernlakes, Inc...."});
    QAction* undo = bar({"Edit", "Undo"});
    ASSERT_NE(undo, nullptr);
    EXPECT_EQ(undo->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    QAction* exit = bar({"File", "Exit"});
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(exit->statusTip(), QStringLiteral("Exit Tollbrook 9.0 by Fernlakes, Inc."));
    // findAction is asked directly, because bar would record a failure for the very absence this
    // line wants.
    EXPECT_EQ(window->findAction({"Tools", "Macros...", "Record a macro"}), nullptr);
}

TEST_F(AppTest, UnwiredBarsAndFrameworkFallbacksSayFeatureNotAvailable) {
    ui::ScriptedPrompter& prompter = *script;
    for (const QStringList& path :
         {QStringList{"Tools", "Options..."},
          QStringList{"Tools", "Macros...", "Clear macros"}}) {
        prompter.clear();
        QAction* a = bar(path);
        ASSERT_NE(a, nullptr);
        a->trigger();
        ASSERT_EQ(prompter.shown.size(), 1u) << path.join(" > ").toStdString();
        EXPECT_EQ(prompter.shown[0].text, QStringLiteral("Feature not available."));
        EXPECT_EQ(prompter.shown[0].title, QStringLiteral("Tollbrook 9.0 by Fernlakes, Inc."));
    }
}

TEST_F(AppTest, AvailabilityOfFrameworkBars) {
    struct Case {
        QStringList path;
        bool enabled;
    } cases[] = {
        {{"File", "User Login..."}, false},
        {{"Tools", "Change Password..."}, false},
        {{"Help", "Help"}, false},
        {{"Tools", "Options..."}, true},
        {{"File", "Quick Start..."}, true},
        {{"File", "Close"}, false},
        {{"File", "Save"}, false},
        {{"File", "Print..."}, false},
        {{"Go", "Top"}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(enabledWhenOpened(c.path), c.enabled) << c.path.join(" > ").toStdString();
    }
    // A form in the MDI area makes Close available.
    QMdiSubWindow* form = window->addForm(new QWidget, false);
    window->mdi()->setActiveSubWindow(form);
    EXPECT_TRUE(enabledWhenOpened({"File", "Close"}));
}

TEST_F(AppTest, WindowPadArrangesAndCyclesForms) {
    QMdiSubWindow* a = window->addForm(new QWidget, false);
    QMdiSubWindow* b = window->addForm(new QWidget, false);
    window->mdi()->setActiveSubWindow(a);
    bar({"Window", "Cycle"})->trigger();
    EXPECT_EQ(window->mdi()->activeSubWindow(), b);
    bar({"Window", "Arrange All"})->trigger();
    EXPECT_FALSE(a->geometry().intersects(b->geometry()));
    bar({"Window", "Cascade"})->trigger();
    EXPECT_NE(a->geometry().topLeft(), b->geometry().topLeft());
}

TEST_F(AppTest, EditPadWorksOnTheFocusedControl) {
    window->show();
    auto* edit = new QLineEdit(QStringLiteral("hello world"));
    window->addForm(edit, false);
    // focusWidget looks only in the active window, so the window is activated and events are
    // processed before the check. The Edit bars work on whatever holds the focus, so the test
    // stops there if it is elsewhere.
    QApplication::setActiveWindow(window.get());
    edit->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), edit);
    bar({"Edit", "Select All"})->trigger();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("hello world"));
    bar({"Edit", "Clear"})->trigger();
    EXPECT_EQ(edit->text(), QString());
    // This needs Clear to have gone through the line edit's undo history; a setText would have
    // emptied that history and left nothing to bring back.
    bar({"Edit", "Undo"})->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("hello world"));

    ui::ScriptedPrompter& prompter = *script;
    prompter.then(QStringLiteral("world"));
    bar({"Edit", "Find..."})->trigger();
    EXPECT_EQ(edit->selectedText(), QStringLiteral("world"));
    // Replace asks twice, first for the text to find and then for the new text. The selection now
    // stands on "world", past "hello", so the search has to reach text before the selection too.
    prompter.then(QStringLiteral("hello")).then(QStringLiteral("goodbye"));
    bar({"Edit", "Replace..."})->trigger();
    EXPECT_EQ(edit->text(), QStringLiteral("goodbye world"));
}

TEST_F(AppTest, ScanAndRepairRunsOnlyTheProgramFolderCopy) {
    ui::ScriptedPrompter& prompter = *script;
    bar({"System", "Scan and Repair Data Files"})->trigger();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.startsWith(QStringLiteral("Checkdata.EXE was not found")));

    // Present but not a program: the failure to start is reported, not passed over.
    std::ofstream(dir / "Checkdata.EXE") << "not a program";
    prompter.clear();
    bar({"System", "Scan and Repair Data Files"})->trigger();
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_TRUE(prompter.shown[0].text.endsWith(QStringLiteral("could not be started")));
}

TEST_F(AppTest, ErrorLogExportAndPurge) {
    ui::ScriptedPrompter& prompter = *script;
    // One call has two effects: a log entry that joins the context and the message with a colon,
    // and a box that shows the message.
    app->reportError(QStringLiteral("Index Data Files"), std::runtime_error("sign.dbf in use"));
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_NE(log->entries()[0].find("Index Data Files: sign.dbf in use"), std::string::npos);
    EXPECT_TRUE(prompter.showed(QStringLiteral("sign.dbf in use")));

    const auto dest = dir / "exported.txt";
    prompter.then(QString::fromStdString(dest.string()));
    bar({"Tools", "Error Logs", "Export Log"})->trigger();
    std::ifstream in(dest);
    std::string line;
    std::getline(in, line);
    EXPECT_NE(line.find("sign.dbf in use"), std::string::npos);

    bar({"Tools", "Error Logs", "Purge Log"})->trigger();
    EXPECT_TRUE(log->entries().empty());
}

TEST_F(AppTest, FavoritesFromTheFileFollowTheirBarsOnly) {
    std::ofstream(dir / "favorite.txt") << "Crew Listing\tprog:selcrew\n"
                                        << "Bogus\tprog:rm -rf\n"
                                        << "Exit\tfw:exit\n";
    // The application from SetUp was installed before favorite.txt existed, so a new one is made
    // to pick the file up. The old one is reset first, so that two are never installed on the
    // window at once.
    app.reset();
    app = std::make_unique<Application>(AppContext{vars, *paths, *window, *log});
    app->install();
    QAction* pad = window->findAction({"Favorites"});
    ASSERT_NE(pad, nullptr);
    QStringList captions;
    for (QAction* a : pad->menu()->actions())
        if (!a->isSeparator()) captions << a->text().remove('&').section('\t', 0, 0);
    // Of the three lines in the file only Crew Listing survives: the unknown program is dropped,
    // and so is Exit, although the File pad has a bar of that name.
    EXPECT_EQ(captions, (QStringList{"Add to Favorites...", "Clear Favorites", "Crew Listing"}));

    bar({"Favorites", "Clear Favorites"})->trigger();
    EXPECT_TRUE(app->favorites().list().empty());
}

}  // namespace
}  // namespace tb::frame

#include "ui/main_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include "ui/keys.h"
#include "ui/prompter.h"
#include "ui/scripted_prompter.h"
#include "ui/splash.h"
#include "ui/status.h"

using namespace tb::ui;

TEST(ScriptedPrompter, AnswersInOrderAndRecords) {
    ScriptedPrompter p;
    p.then(Answer::No)
        .then(int(Qt::Key_Escape))
        .then(QString("x.pdf"))
        .then(ScriptedPrompter::Cancel{});
    // Constructing the script is enough to install it, so code that asks for prompter() gets these
    // answers.
    EXPECT_EQ(&prompter(), &p);
    EXPECT_EQ(
        prompter().message("Do you want to delete this record?", Buttons::YesNo, Icon::Question),
        Answer::No);
    EXPECT_EQ(prompter().waitKey("Press a key"), int(Qt::Key_Escape));
    EXPECT_EQ(prompter().file({"PDF", "*.pdf", "", true}), "x.pdf");
    // Cancel comes back as no value, which a caller can tell from an empty text.
    EXPECT_EQ(prompter().input("Name", "", "a"), std::nullopt);
    // Script exhausted: boxes take their default button, NoWait never consumes.
    EXPECT_EQ(prompter().message("Sure?", Buttons::YesNo, Icon::Question, "", 2), Answer::No);
    prompter().waitNoWait("Indexing completed");
    // Four scripted answers, one default and one notice make six. The file and input requests are
    // counted too, though they add nothing to texts() below.
    ASSERT_EQ(p.shown.size(), 6u);
    EXPECT_EQ(p.shown[0].icon, Icon::Question);
    EXPECT_EQ(p.shown[0].buttons, Buttons::YesNo);
    EXPECT_EQ(p.texts(), QStringList({"Do you want to delete this record?", "Press a key", "Sure?",
                                      "Indexing completed"}));
}

TEST(ScriptedPrompter, RestoresPreviousOnDestruction) {
    ScriptedPrompter outer;
    {
        // Installed prompters nest like scopes: the inner one covers the outer until it is
        // destroyed.
        ScriptedPrompter inner;
        EXPECT_EQ(&prompter(), &inner);
    }
    EXPECT_EQ(&prompter(), &outer);
}

TEST(Prompter, DefaultAndEscapeAnswers) {
    EXPECT_EQ(defaultAnswer(Buttons::YesNo, 2), Answer::No);
    // The number picks a button counted from 1. YesNoCancel has three, so 7 falls back to the
    // first, Yes.
    EXPECT_EQ(defaultAnswer(Buttons::YesNoCancel, 7), Answer::Yes);
    // With no Cancel button Escape means No, and a lone Ok is the answer even to Escape.
    EXPECT_EQ(escapeAnswer(Buttons::YesNo), Answer::No);
    EXPECT_EQ(escapeAnswer(Buttons::Ok), Answer::Ok);
}

TEST(MainWindow, BuildsMenusFromRegistry) {
    MainWindow w;
    int opened = 0;
    w.actions().add("open.tabcolor", [&] { ++opened; });
    // The Close item reads this through a reference, so the test can change the answer after the
    // menus are built.
    bool enabled = false;
    std::vector<MenuPad> pads = {
        {.caption = "D&ata Entry",
         .items = {{.caption = "Table Files",
                    .items = {{.caption = "Color Table File",
                               .action = "open.tabcolor",
                               .status = "Colors"}}},
                   {.caption = "&Close", .action = "nothing", .enabled = [&] { return enabled; }}}},
        {.caption = "&Reports",
         .status = "Report Menu",
         .shortcutText = "ALT+R",
         .items = {{.caption = "Listing", .action = "none"}}}};
    w.setMenus(pads);
    // The path is matched without the ampersands: "Data Entry" finds the pad captioned "D&ata
    // Entry".
    QAction* item = w.findAction({"Data Entry", "Table Files", "Color Table File"});
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->statusTip(), "Colors");
    item->trigger();
    EXPECT_EQ(opened, 1);
    QAction* reports = w.findAction({"Reports"});
    ASSERT_NE(reports, nullptr);
    EXPECT_EQ(reports->statusTip(), "Report Menu");
    // An unregistered action does nothing rather than fail.
    w.findAction({"Reports", "Listing"})->trigger();
    QAction* close = w.findAction({"Data Entry", "Close"});
    ASSERT_NE(close, nullptr);
    // Emits what Qt sends just before a menu opens, without showing it. That is when the enabled
    // conditions are asked, and they are asked again at each opening.
    QMetaObject::invokeMethod(qobject_cast<QMenu*>(w.findAction({"Data Entry"})->menu()),
                              "aboutToShow");
    EXPECT_FALSE(close->isEnabled());
    enabled = true;
    QMetaObject::invokeMethod(w.findAction({"Data Entry"})->menu(), "aboutToShow");
    EXPECT_TRUE(close->isEnabled());
    EXPECT_EQ(w.findAction({"Data Entry", "Missing"}), nullptr);

    showStatus("Press F10 for Popup of Vendors");
    EXPECT_EQ(w.statusBar()->currentMessage(), "Press F10 for Popup of Vendors");
}

TEST(Splash, KeyEndsMinimumWaitEarly) {
    SplashWindow s({"Tollbrook 9.0 by Fernlakes, Inc.", "Fernlakes, Inc.", "9.0", "", ""});
    s.start();
    QTimer::singleShot(20, [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
        // Delivered straight to the splash, so the test does not depend on keyboard focus. The
        // timer can fire only because waitMinimum keeps handling events.
        QApplication::sendEvent(&s, &press);
    });
    QElapsedTimer t;
    t.start();
    s.waitMinimum(3000);
    EXPECT_TRUE(s.interrupted());
    // A full wait would take 3000 ms. The limit of 2000 proves the key ended it and still leaves
    // room for a slow machine.
    EXPECT_LT(t.elapsed(), 2000);
}

TEST(Keys, BufferedAltKeyOpensItsPadAndAltF1EndsTheProgram) {
    resetKeyBindings();
    MainWindow w;
    // System names no shortcut and is reached by the marked letter of its caption, while Reports
    // states its own.
    w.setMenus({{.caption = "&System", .items = {{.caption = "Reindex", .action = "x"}}},
                {.caption = "&Reports",
                 .shortcut = "Alt+R",
                 .items = {{.caption = "List", .action = "y"}}}});
    w.show();
    // The key is only queued here; the pad opens once events are processed.
    keyboard(Qt::Key_S, Qt::AltModifier);
    EXPECT_EQ(w.menuBar()->activeAction(), nullptr);  // not before the handler returns
    QCoreApplication::processEvents();
    ASSERT_NE(w.menuBar()->activeAction(), nullptr);
    EXPECT_EQ(w.menuBar()->activeAction()->text(), "&System");
    // No pad answers to Alt+Q, and openPad reports that by returning false.
    EXPECT_FALSE(w.openPad(Qt::Key_Q, Qt::AltModifier));

    int ended = 0;
    bindEndprg([&] { ++ended; });
    QTest::keyClick(&w, Qt::Key_F1, Qt::AltModifier);
    EXPECT_EQ(ended, 1);
    resetKeyBindings();
}

TEST(AboutBox, ShowsReleaseDateAndTheOwnerReadOnly) {
    AboutBox box({"Tollbrook 9.0 by Fernlakes, Inc.", "Fernlakes, Inc.", "9.0", "", ""},
                 "Kent County Road Department");
    auto* owner = box.findChild<QLineEdit*>("owner");
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(owner->text(), "Kent County Road Department");
    // The owner is shown in a disabled field, not merely one that refuses typing.
    EXPECT_FALSE(owner->isEnabled());
    QStringList labels;
    for (QLabel* l : box.findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains("Release Date"));
    EXPECT_TRUE(labels.contains("10/23/15"));
}

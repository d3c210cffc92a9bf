// An error inside an event handler while the program runs: a record another workstation
// holds under a bound check box or grid cell, and a handler that throws. Each is logged
// and shown, the program goes on, nothing stored is lost, and a retry succeeds.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <memory>

#include "data/commit.h"
#include "data/session.h"
#include "frame/app_application.h"
#include "frame/error_log.h"
#include "frame/reindex_env.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/grid.h"
#include "ui/main_window.h"
#include "ui/scripted_prompter.h"

namespace tb::frame {
namespace {

using testing::ForeignHolder;
using testing::TempInstall;
using xbase::field;

class EventErrors : public ::testing::Test {
  protected:
    void SetUp() override {
        table = in.data / "flags.dbf";
        auto t = xbase::Table::create(
            table, {field("NAME", 'C', 10), field("DONE", 'L', 1), field("NOTE", 'C', 10)});
        for (const char* name : {"first", "second"}) {
            xbase::Record rec = t->blankRecord();
            t->set(rec, 0, xbase::Value::text(name));
            t->set(rec, 1, xbase::Value::logical(false));
            t->append(rec);
        }
        t->close();
        log = std::make_unique<ErrorLog>(in.root / "errorlog.txt");
        app = std::make_unique<Application>(AppContext{in.vars, *in.paths, window, *log});
        cursor = &session.open("flags", table);  // unbuffered: every change is written at once
        ctx = {&session, &in.vars, in.paths.get()};
    }

    // The stored record as the disk has it.
    std::pair<bool, std::string> stored(uint32_t recno) {
        auto t = xbase::Table::open(table, xbase::OpenMode::ReadOnly);
        xbase::Record rec = t->read(recno);
        return {t->get(rec, 1).asLogical(), data::trim(t->get(rec, 2).asText())};
    }

    TempInstall in;
    std::filesystem::path table;
    ui::ScriptedPrompter prompter;
    ui::MainWindow window;
    std::unique_ptr<ErrorLog> log;
    std::unique_ptr<Application> app;
    data::Session session{"events"};
    data::Cursor* cursor = nullptr;
    ui::DataContext ctx;
};

TEST_F(EventErrors, CheckBoxOnARecordHeldElsewhereSaysSoAndClicksAgainOnceFree) {
    QWidget form;
    form.setWindowTitle(QStringLiteral("Flags"));
    auto* layout = new QVBoxLayout(&form);
    auto* note = new ui::TextBox(&form);
    note->ctl->setContext(ctx);
    note->ctl->setControlSource(QStringLiteral("flags.note"));
    auto* done = new ui::CheckBox(QStringLiteral("Done"), &form);
    done->setObjectName(QStringLiteral("done"));
    done->ctl->setContext(ctx);
    done->ctl->setControlSource(QStringLiteral("flags.done"));
    layout->addWidget(note);
    layout->addWidget(done);
    form.show();
    note->ctl->refresh();
    done->ctl->refresh();

    // Typed and stored before the other workstation takes the record.
    note->setFocus();
    QTest::keyClicks(note, "kept");
    ASSERT_TRUE(note->ctl->commit());
    ASSERT_EQ(stored(1), (std::pair<bool, std::string>{false, "kept"}));

    auto other = std::make_unique<ForeignHolder>(table, 1);
    ASSERT_TRUE(other->holding);
    QTest::mouseClick(done, Qt::LeftButton, {}, QPoint(6, 6));
    ASSERT_EQ(prompter.shown.size(), 1u);
    EXPECT_EQ(prompter.shown[0].text, QString::fromLatin1(data::kRecordInUse));
    EXPECT_EQ(prompter.shown[0].icon, ui::Icon::Stop);
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_NE(log->entries()[0].find("Flags: done: Record in use by another user"),
              std::string::npos)
        << log->entries()[0];
    // The box shows what is stored, and what was stored before is there.
    EXPECT_FALSE(done->isChecked());
    EXPECT_EQ(stored(1), (std::pair<bool, std::string>{false, "kept"}));

    other.reset();
    prompter.clear();
    QTest::mouseClick(done, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_TRUE(done->isChecked());
    EXPECT_EQ(stored(1), (std::pair<bool, std::string>{true, "kept"}));
}

TEST_F(EventErrors, GridCellOnARecordHeldElsewhereKeepsTheStoredValue) {
    ui::Grid grid;
    grid.setWindowTitle(QStringLiteral("Flag list"));
    grid.bind(*cursor, {{QStringLiteral("flags.name"), QStringLiteral("Name")},
                        {QStringLiteral("flags.note"), QStringLiteral("Note")}});
    grid.show();
    QApplication::setActiveWindow(&grid);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    auto edit = [&](int row, const char* text) {
        const QModelIndex cell = grid.model()->index(row, 1);
        grid.setCurrentIndex(cell);
        grid.edit(cell);
        auto* editor = grid.findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->selectAll();
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate stores the cell and drops its editor queued.
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    edit(0, "one");
    ASSERT_EQ(stored(1).second, "one");

    auto other = std::make_unique<ForeignHolder>(table, 2);
    ASSERT_TRUE(other->holding);
    edit(1, "two");
    EXPECT_EQ(prompter.texts(), QStringList{QString::fromLatin1(data::kRecordInUse)});
    EXPECT_EQ(grid.model()->index(1, 1).data().toString().trimmed(), QString());
    EXPECT_EQ(stored(2).second, "");
    EXPECT_EQ(stored(1).second, "one");

    other.reset();
    prompter.clear();
    edit(1, "two");
    EXPECT_TRUE(prompter.shown.empty());
    EXPECT_EQ(stored(2).second, "two");
}

// A slot and an event handler that throw: the guard at the handler's boundary reports the
// error like a failed menu bar (shown, and logged with where it happened), nothing passes
// into Qt's frames, and the program goes on.
class Throwing : public QLineEdit {
  public:
    using QLineEdit::QLineEdit;
    int keys = 0;

  protected:
    void keyPressEvent(QKeyEvent* e) override try {
        if (++keys == 1) throw xbase::Error("flags.dbf: read error");
        QLineEdit::keyPressEvent(e);
    } catch (...) {
        ui::handlerFailed(this);
    }
};

TEST_F(EventErrors, AnExceptionInAHandlerIsLoggedAndShownAndTheProgramGoesOn) {
    QWidget form;
    form.setWindowTitle(QStringLiteral("Broken"));
    auto* layout = new QVBoxLayout(&form);
    auto* button = new QPushButton(QStringLiteral("Go"), &form);
    button->setObjectName(QStringLiteral("go"));
    auto* box = new Throwing(&form);
    box->setObjectName(QStringLiteral("box"));
    layout->addWidget(button);
    layout->addWidget(box);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, ui::guard(button, [&clicks](bool) {
                         if (++clicks == 1)
                             throw xbase::Error("flags.dbf: write error (No space left on device)");
                     }));
    form.show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(prompter.texts(),
              QStringList{QStringLiteral("flags.dbf: write error (No space left on device)")});
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_NE(log->entries()[0].find("Broken: go: flags.dbf: write error"), std::string::npos)
        << log->entries()[0];
    // The same button works the next time.
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(prompter.shown.size(), 1u);

    prompter.clear();
    box->setFocus();
    QTest::keyClicks(box, "ab");
    EXPECT_EQ(prompter.texts(), QStringList{QStringLiteral("flags.dbf: read error")});
    ASSERT_EQ(log->entries().size(), 2u);
    EXPECT_NE(log->entries()[1].find("Broken: box: flags.dbf: read error"), std::string::npos)
        << log->entries()[1];
    EXPECT_EQ(box->text(), QStringLiteral("b"));  // the next key is typed
}

// A handler deleted by what it ran is reported where the focus is.
TEST_F(EventErrors, AGuardedSlotWhoseObjectIsGoneReportsTheFocusedControl) {
    QWidget form;
    form.setWindowTitle(QStringLiteral("Gone"));
    auto* box = new QLineEdit(&form);
    box->setObjectName(QStringLiteral("kept"));
    auto* doomed = new QObject;
    auto slot = ui::guard(doomed, [&doomed] {
        delete doomed;
        throw std::runtime_error("after the delete");
    });
    form.show();
    QApplication::setActiveWindow(&form);
    box->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
    slot();
    ASSERT_EQ(log->entries().size(), 1u);
    EXPECT_NE(log->entries()[0].find("Gone: kept: after the delete"), std::string::npos)
        << log->entries()[0];
}

}  // namespace
}  // namespace tb::frame

// The road section quick edit: it shows the caller's appended section, returns keepedit,
// reverts the row on REVERT, and answers F5 through the road dispatcher.
#include "roads/flroada.h"

#include <QPushButton>

#include "data/commit.h"
#include "pick_fixture.h"
#include "ui/bound_widgets.h"
#include "ui/grid.h"

using namespace tb::roads;
using roadtest::RoadTest;

namespace {

// Runs fn on the quick edit dialog once it is showing, made the active window.
void whenDialog(std::function<void(FlRoada&)> fn) {
    QTimer::singleShot(0, [fn] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<FlRoada*>(w); d && d->isVisible()) {
                QApplication::setActiveWindow(d);
                d->activateWindow();
                (void)QTest::qWaitForWindowActive(d);
                fn(*d);
                return;
            }
        ADD_FAILURE() << "no dialog showing";
    });
}

void press(QWidget* w, int key) {
    w->setFocus();
    QTest::keyClick(w, Qt::Key(key));
}

class QuickEdit : public RoadTest {
  protected:
    void SetUp() override {
        RoadTest::SetUp();
        auto& road = session.open("rdmast", data("rdmast.dbf"));
        road.setBuffering(tb::data::Buffering::Table);
        // As the sign form does: a new section with the sign's code and road name.
        road.append();
        road.replace("loccode", tb::xbase::Value::text("S999"));
        road.replace("roadname", tb::xbase::Value::text("NEW RD"));
        vars.setLogical("keepedit", false);
    }
    tb::data::Cursor& road() { return session.cursor("rdmast"); }
    uint32_t storedSections() {
        tb::data::Session other("reader");
        return other.open("rdmast", data("rdmast.dbf")).recordCount();
    }
};

TEST_F(QuickEdit, SaveReturnsTrueOnTheAppendedSection) {
    QString caption, title, code, number;
    bool numberEnabled = true;
    whenDialog([&](FlRoada& d) {
        caption = d.windowTitle();
        title = d.Label1->text();
        code = d.box("rdmast.loccode")->text().trimmed();
        number = d.box("rdmast.recnum")->text().trimmed();
        numberEnabled = d.box("rdmast.recnum")->isEnabled();
        d.button("cmdsave")->click();
    });
    EXPECT_TRUE(flroada(ctx));
    EXPECT_EQ(caption, "FLROADA");
    EXPECT_EQ(title, "Edit Road Master File");
    EXPECT_EQ(code, "S999");
    EXPECT_EQ(number, "0");
    EXPECT_FALSE(numberEnabled);
    EXPECT_TRUE(vars.logical("keepedit"));
    // The dialog saved nothing itself; the caller does.
    EXPECT_EQ(storedSections(), 3u);
    EXPECT_TRUE(tb::data::UpdateRows(session, &tb::ui::prompts()));
    EXPECT_EQ(storedSections(), 4u);
}

TEST_F(QuickEdit, RevertAfterATownshipPickReturnsFalseAndTheSectionIsGone) {
    whenDialog([&](FlRoada& d) {
        roadtest::whenPicker([](tb::ui::Picker& p) {
            p.list()->setCurrentIndex(p.list()->model()->index(1, 0));  // BROOKSIDE, T02
            QTest::keyClick(p.list(), Qt::Key_Return);
        });
        press(d.box("rdmast.twp"), Qt::Key_F5);
        EXPECT_EQ(d.box("rdmast.twp")->text().trimmed(), "T02");  // the dialog was refreshed
        d.button("cmdrevert")->click();
    });
    EXPECT_FALSE(flroada(ctx));
    EXPECT_FALSE(vars.logical("keepedit"));
    road().revert();  // the caller's discard
    EXPECT_EQ(road().recordCount(), 3u);
    EXPECT_FALSE(road().hasChanges());
    EXPECT_EQ(storedSections(), 3u);
}

TEST_F(QuickEdit, FieldsWithoutAListAndTheButtonsAnswerTheMessage) {
    whenDialog([&](FlRoada& d) {
        press(d.findChild<tb::ui::MemoBox*>("rdmast.notes"), Qt::Key_F5);
        press(d.button("cmdsave"), Qt::Key_F5);
        press(d.box("rdmast.length"), Qt::Key_F5);
        // A truck share over 100 keeps the focus in the field.
        tb::ui::TextBox* pct = d.box("rdmast.truckpct");
        pct->setFocus();
        pct->selectAll();
        QTest::keyClicks(pct, "150");
        QTest::keyClick(pct, Qt::Key_Tab);
        EXPECT_TRUE(pct->hasFocus());
        d.close();
    });
    EXPECT_FALSE(flroada(ctx));
    const QString no = tb::ui::kNoPopup;
    EXPECT_EQ(prompter.texts().mid(0, 4),
              (QStringList{no, no, no, QStringLiteral("PERCENTAGE SHOULD BE 100 OR LESS")}));
}

}  // namespace

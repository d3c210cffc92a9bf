// The bound controls other than the text box: each shows its field and writes back
// only what the user changed.
#include <QRadioButton>
#include <QVBoxLayout>

#include "ui/bound_widgets.h"
#include "ui_fixture.h"

using namespace tb::ui;
using tb::xbase::field;
using tb::xbase::Value;
using tbtest::UiTest;

namespace {

// Puts real controls over two temporary tables, acts on them as a user would, and reads the
// outcome back through the session's cursors. SetUp opens the tables, bind() ties a control to a
// field and loads it, and each fixture test then looks at the sign cursor for what was written.
// The page frame needs no data, so its test stands outside the fixture and only logs the order of
// its two callbacks.
class WidgetsTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        tbtest::makeTable(dataFile("town.dbf"), {field("UNIT", 'C', 3), field("TNAME", 'C', 20)},
                          {{"ABC", "Alpha"}, {"BCD", "Bravo"}, {"CDE", "Charlie"}});
        tbtest::makeTable(dataFile("sign.dbf"),
                          {field("UNIT", 'C', 3), field("REPAIRS", 'C', 1), field("ACTIVE", 'L', 1),
                           field("NOTES", 'M', 10)},
                          {{"BCD", "N"}});
        // Left on Charlie rather than the first row, so a list that rewinds the cursor while
        // reading can be told from one that restores it.
        session.open("town", dataFile("town.dbf")).go(3);
        auto& s = session.open("sign", dataFile("sign.dbf"));
        s.setBuffering(tb::data::Buffering::Table);
    }
    template <class W>
    W* bind(W* w, const char* source) {
        // The refresh comes last, as it is what brings the field's value into the control.
        w->ctl->setContext(ctx);
        w->ctl->setControlSource(source);
        w->ctl->refresh();
        return w;
    }
    tb::data::Cursor& sign() { return session.cursor("sign"); }
};

TEST_F(WidgetsTest, DropDownOverCursorRowsShowsAndStoresTheBoundColumn) {
    auto* dd = new DropDown;
    std::unique_ptr<DropDown> owner(dd);
    // Column 1, counted from zero, is the bound one: the unit BCD in the sign picks the row, while
    // the first column supplies the text Bravo.
    dd->setRows(session.cursor("town"), {{"tname", 120}, {"unit", 40}}, 1);
    EXPECT_EQ(session.cursor("town").recno(), 3);  // the list's reading kept its place
    EXPECT_EQ(dd->columnCount(), 2);
    bind(dd, "sign.unit");
    EXPECT_EQ(dd->currentText(), "Bravo");
    EXPECT_FALSE(sign().hasChanges());
    dd->setCurrentIndex(2);
    // Qt emits activated only for a user's choice, not for setCurrentIndex(), so the test sends
    // it. Row 2 is Charlie, hence CDE.
    emit dd->activated(2);
    dd->ctl->commit();
    EXPECT_EQ(sign().text("unit"), "CDE");
}

TEST_F(WidgetsTest, OptionGroupCheckBoxAndMemo) {
    QWidget w;
    auto* box = new QVBoxLayout(&w);
    auto* og = bind(new OptionGroup({"Yes", "No"}, &w), "sign.repairs");
    // The stored values are set after bind() has already refreshed once, so a second refresh is
    // needed to match N to its button. current() counts from one: N gives 2.
    og->values = {"Y", "N"};
    og->ctl->refresh();
    auto* cb = bind(new CheckBox("Active", &w), "sign.active");
    auto* memo = bind(new MemoBox(&w), "sign.notes");
    box->addWidget(og);
    box->addWidget(cb);
    box->addWidget(memo);
    ASSERT_TRUE(tbtest::activate(&w));
    EXPECT_EQ(og->current(), 2);
    // Clicks on the indicator: a button's hit area is its indicator and caption.
    QTest::mouseClick(og->findChildren<QRadioButton*>()[0], Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_EQ(sign().text("repairs"), "Y");
    QTest::mouseClick(cb, Qt::LeftButton, {}, QPoint(6, 6));
    EXPECT_TRUE(sign().logical("active"));

    memo->setFocus();
    QTest::keyClicks(memo, "line one");
    QTest::keyClick(memo, Qt::Key_Return);  // a new line, not the next field
    EXPECT_TRUE(memo->hasFocus());
    QTest::keyClicks(memo, "two");
    QTest::keyClick(memo, Qt::Key_Tab);
    EXPECT_EQ(sign().text("notes"), "line one\ntwo");
}

TEST(PageFrameTest, DeactivatesTheOldPageThenActivatesTheNew) {
    PageFrame pf;
    pf.addTab(new QWidget, "Sign Master");
    pf.addTab(new QWidget, "Materials");
    std::vector<std::string> log;
    // The callbacks are set after the tabs are added, so the first page becoming current leaves no
    // entry in the log.
    pf.deactivate = [&](int p) { log.push_back("off" + std::to_string(p)); };
    pf.activate = [&](int p) { log.push_back("on" + std::to_string(p)); };
    pf.setCurrentIndex(1);
    pf.setCurrentIndex(0);
    EXPECT_EQ(log, (std::vector<std::string>{"off0", "on1", "off1", "on0"}));
}

}  // namespace

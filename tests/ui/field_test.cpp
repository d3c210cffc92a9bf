// Entry masks and the field controller: what is shown, what is stored, and the focus
// rules of When and Valid.
#include <QVBoxLayout>

#include "ui/bound_widgets.h"
#include "ui/input_format.h"
#include "ui/status.h"
#include "ui_fixture.h"

using namespace tb::ui;
using tb::xbase::Decimal;
using tb::xbase::field;
using tb::xbase::Value;
using tbtest::UiTest;

namespace {

// Each case runs a round trip: the typed text is parsed into the stored value, then that value is
// displayed again. With mask 999,999.99, "12,345.5" is stored as 1234550 with 2 decimals and shown
// as " 12,345.50", padded on the left to the 10 characters of the mask. Text goes the other way:
// "ab" is stored padded to the field width and shown without the padding.
TEST(InputFormatTable, DisplayAndParse) {
    struct Case {
        const char* mask;
        const char* fmt;
        FieldInfo f;
        const char* typed;
        Value stored;
        const char* shown;
    } cases[] = {
        {"", "!", {'C', 5}, "ab", Value::text("AB   "), "AB"},
        {"!!!!!", "", {'C', 5}, "xy1", Value::text("XY1  "), "XY1"},
        {"999-999-9999",
         "",
         {'C', 12},
         "555-123-4567",
         Value::text("555-123-4567"),
         "555-123-4567"},
        {"999,999.99", "", {'N', 9, 2}, "12,345.5", Value::number({1234550, 2}), " 12,345.50"},
        {"99.9999", "", {'N', 7, 4}, "1.5", Value::number({15000, 4}), " 1.5000"},
        {"99999", "", {'N', 5, 0}, "42", Value::number({42, 0}), "   42"},
        {"99/99/9999",
         "",
         {'D', 8},
         "12/31/2099",
         Value::date(tb::xbase::Date::fromYmd(2099, 12, 31)),
         "12/31/2099"},
        {"", "", {'D', 8}, "  /  /    ", Value::date({}), "  /  /    "},
    };
    for (const Case& c : cases) {
        InputFormat f(c.mask, c.fmt);
        auto v = f.parse(c.typed, c.f);
        // The loop dereferences the result next, so an empty one has to stop the test here.
        ASSERT_TRUE(v.has_value()) << c.typed;
        EXPECT_TRUE(*v == c.stored) << c.typed;
        EXPECT_EQ(f.display(c.stored, c.f), QString(c.shown)) << c.typed;
    }
    // An impossible date gives no value at all, unlike the blank date in the table, which parses
    // to an empty date.
    EXPECT_FALSE(InputFormat().parse("02/30/2015", {'D', 8}).has_value());
    EXPECT_FALSE(InputFormat("999.99").parse("abc", {'N', 6, 2}).has_value());
}

TEST(InputFormatTable, ConformKeepsLiteralsAndRefusesWrongCharacters) {
    InputFormat phone("999-999-9999");
    // The x arrives where a digit is due and is dropped. The mask supplies both hyphens itself, so
    // the digits after it still fall into place.
    EXPECT_EQ(phone.conform("555x1234567"), "555-123-4567");
    EXPECT_EQ(phone.qtInputMask({'C', 12}), "999-999-9999");
    // Text shorter than the mask is converted but not padded.
    EXPECT_EQ(InputFormat("!!!").conform("ab"), "AB");
    EXPECT_EQ(InputFormat("99:99").qtInputMask({'C', 5}), "99:99");
    EXPECT_TRUE(InputFormat("9,999,999.999").numericMask());
    // The scale grows from 0 to 2, so two zero decimals are added to the whole number, and the
    // sign stays in front of the first group.
    EXPECT_EQ(formatNumber(Decimal{-1234567, 0}, 2, true), "-1,234,567.00");
}

// The fixture binds three text boxes to the fields of a one-record table, with a capital-letter
// mask on the first and a phone mask on the third. The boxes are stacked in the order they are
// created, and Tab walks them in that order.
class FieldTest : public UiTest {
  protected:
    void SetUp() override {
        UiTest::SetUp();
        tbtest::makeTable(dataFile("town.dbf"),
                          {field("UNIT", 'C', 3), field("TNAME", 'C', 20), field("PHONE", 'C', 12)},
                          {{"ABC", "Alpha", "555-111-2222"}});
        auto& c = session.open("town", dataFile("town.dbf"));
        c.setBuffering(tb::data::Buffering::Table);
        form = std::make_unique<QWidget>();
        auto* box = new QVBoxLayout(form.get());
        for (const char* name : {"town.unit", "town.tname", "town.phone"}) {
            auto* t = new TextBox(form.get());
            t->ctl->setContext(ctx);
            t->ctl->setControlSource(name);
            box->addWidget(t);
            boxes.push_back(t);
        }
        boxes[0]->ctl->setFormat(InputFormat("!!!"));
        boxes[2]->ctl->setFormat(InputFormat("999-999-9999"));
        // The refresh comes after the formats are set, so the first text shown already follows
        // them.
        for (TextBox* b : boxes) b->ctl->refresh();
        // A widget reports focus only in an active window, so the focus checks depend on this.
        ASSERT_TRUE(tbtest::activate(form.get()));
    }
    tb::data::Cursor& town() { return session.cursor("town"); }
    std::unique_ptr<QWidget> form;
    // The form is the Qt parent of the boxes and deletes them; these pointers are only for access.
    std::vector<TextBox*> boxes;
};

TEST_F(FieldTest, RefreshShowsAndNeverWrites) {
    EXPECT_EQ(boxes[1]->text(), "Alpha");
    boxes[1]->ctl->refresh();
    boxes[1]->setFocus();
    // Leaving a box writes only what the user changed. Writing the same value back would mark the
    // record as changed.
    QTest::keyClick(boxes[1], Qt::Key_Tab);  // left untouched
    EXPECT_FALSE(town().hasChanges());
}

TEST_F(FieldTest, ValidRefusalKeepsTheFocus) {
    int calls = 0;
    // The rule reads the field, not the box, so the typed text has to be stored before Valid runs.
    // A refused value therefore stays in the record until it is corrected.
    boxes[0]->ctl->valid = [&] {
        ++calls;
        return town().text("unit") != "BAD";
    };
    boxes[0]->setFocus();
    boxes[0]->selectAll();
    QTest::keyClicks(boxes[0], "bad");  // full: moving on is refused too
    EXPECT_EQ(town().text("unit"), "BAD");
    QTest::keyClick(boxes[0], Qt::Key_Tab);
    // A focus move can be completed from the event queue, so pending events run before the focus
    // is checked.
    QApplication::processEvents();
    EXPECT_TRUE(boxes[0]->hasFocus());
    // A mouse click elsewhere is refused as well.
    QTest::mouseClick(boxes[1], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(boxes[0]->hasFocus());
    // There were three attempts to leave, each of which has to ask Valid: the full field, the Tab
    // and the mouse click.
    EXPECT_GE(calls, 3);

    boxes[0]->selectAll();
    // Two characters do not fill the three-character field, so this time only the Tab moves on.
    // The value is stored padded, as "OK ".
    QTest::keyClicks(boxes[0], "ok");
    QTest::keyClick(boxes[0], Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(boxes[1]->hasFocus());
    EXPECT_EQ(town().text("unit"), "OK ");
}

TEST_F(FieldTest, FullFieldMovesOnAndPhoneKeepsItsHyphens) {
    boxes[0]->setFocus();
    boxes[0]->selectAll();
    // The third character fills the field and moves the focus by itself, without a Tab.
    QTest::keyClicks(boxes[0], "xyz");
    QApplication::processEvents();
    EXPECT_TRUE(boxes[1]->hasFocus());
    EXPECT_EQ(town().text("unit"), "XYZ");

    boxes[2]->setFocus();
    boxes[2]->selectAll();
    boxes[2]->setCursorPosition(0);
    // Only the ten digits are typed; the hyphens come from the mask and are stored with them in
    // the 12-character field.
    QTest::keyClicks(boxes[2], "8005550199");
    QTest::keyClick(boxes[2], Qt::Key_Tab);
    EXPECT_EQ(town().text("phone"), "800-555-0199");
}

TEST_F(FieldTest, WhenSkipsStatusTextShowsAndEscIsKnown) {
    // A When that returns false makes the box refuse the focus, so Tab from the first box lands on
    // the third.
    boxes[1]->ctl->when = [] { return false; };
    boxes[2]->ctl->statusText = "Press F10 or RIGHT MOUSE CLICK to select ";
    boxes[0]->setFocus();
    QTest::keyClick(boxes[0], Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(boxes[2]->hasFocus());
    EXPECT_EQ(lastStatus(), "Press F10 or RIGHT MOUSE CLICK to select ");
    QTest::keyClick(boxes[2], Qt::Key_Escape);
    EXPECT_TRUE(boxes[2]->ctl->leftWithEsc());
}

TEST_F(FieldTest, NumberShowsWithSeparatorsAndTypingReplacesIt) {
    // The table starts without rows, so the append below provides the record to bind to.
    tbtest::makeTable(dataFile("town2.dbf"), {field("BALANCE", 'N', 12, 2)}, {});
    auto& c = session.open("town2", dataFile("town2.dbf"));
    c.append();
    // 123456789 with 2 decimals is 1,234,567.89. The mask is 14 characters wide, hence two leading
    // blanks in the display.
    c.replace("balance", Value::number({123456789, 2}));
    auto* box = new TextBox(form.get());
    form->layout()->addWidget(box);
    box->ctl->setContext(ctx);
    box->ctl->setControlSource("town2.balance");
    box->ctl->setFormat(InputFormat("999,999,999.99"));
    box->ctl->refresh();
    EXPECT_EQ(box->text(), "  1,234,567.89");
    // A child added to a form that is already visible stays hidden until it is shown, and a hidden
    // box cannot take the focus.
    box->show();
    box->setFocus();
    QApplication::processEvents();
    // Nothing is selected here by the test: the first key typed after entering has to replace the
    // old number. On leaving, 7.25 is stored as 725 with 2 decimals and shown again at full mask
    // width.
    QTest::keyClicks(box, "7.25");
    QTest::keyClick(box, Qt::Key_Tab);
    EXPECT_TRUE(c.number("balance") == (Decimal{725, 2}));
    EXPECT_EQ(box->text(), "          7.25");
}

TEST_F(FieldTest, VariablesBindButAreNeverCreated) {
    vars.declare("roadnameb2", Value::text("     "));
    auto t = Target::resolve("roadnameb2", ctx);
    ASSERT_TRUE(t.has_value());
    EXPECT_FALSE(t->isField());
    // Looking up an unknown name gives no target and must not declare the variable as a side
    // effect, which the next check confirms.
    EXPECT_FALSE(Target::resolve("undeclared", ctx).has_value());
    EXPECT_FALSE(vars.exists("undeclared"));
    // A known alias with an unknown field fails in the same way as an alias that is not open: no
    // target, and no exception.
    EXPECT_FALSE(Target::resolve("town.nofield", ctx).has_value());
    EXPECT_FALSE(Target::resolve("notopen.unit", ctx).has_value());
    EXPECT_FALSE(Target::resolve("", ctx).has_value());
}

}  // namespace

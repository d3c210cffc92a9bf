// The date pickers: closing the calendar stores the date shown, Esc stores nothing.
#include "frame/getdate.h"

#include <gtest/gtest.h>

#include <QCalendarWidget>
#include <QDateEdit>
#include <QTest>

#include "data/session.h"
#include "data/variables.h"
#include "frame/frame_fixture.h"
#include "xbase/table.h"

namespace tb::frame {
namespace {

using xbase::Date;
using xbase::field;

// The pickers find their target through popfield1, which holds either table.field or the name of a
// variable. Field and variable both start at 1 May 2020, so a date stored by mistake shows up as a
// change.
class DatePickers : public testing::TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        auto t = xbase::Table::create(dir / "sign.dbf", {field("INSP_DATE", 'D', 8)});
        xbase::Record r = t->blankRecord();
        t->set(r, 0, xbase::Value::date(Date::fromYmd(2020, 5, 1)));
        t->append(std::move(r));
        t->close();
        session.open("sign", dir / "sign.dbf");
        vars.declare("popfield1", xbase::Value::text("sign.insp_date"));
        vars.declare("mydate", xbase::Value::date(Date::fromYmd(2020, 5, 1)));
    }
    Date stored() const { return session.cursor("sign").date("insp_date"); }

    data::Variables vars;
    data::Session session;
    ui::DataContext ctx{&session, &vars, nullptr};
    const Date old = Date::fromYmd(2020, 5, 1);
};

// Closing the calendar without a choice still stores, and what it stores is the date in the box,
// which starts at today and not at the field's old value.
TEST_F(DatePickers, ClosingTheCalendarUntouchedStoresToday) {
    GetDate form(GetDate::Target::Field, ctx);
    form.show();
    EXPECT_EQ(form.ole_date->value(), QDate::currentDate());
    form.ole_date->dropDown();
    EXPECT_TRUE(form.ole_date->isDroppedDown());
    form.ole_date->closeUp();
    EXPECT_EQ(stored(), Date::today());
    EXPECT_FALSE(form.isVisible());
}

TEST_F(DatePickers, ADayPickedGoesToTheVariable) {
    vars.setText("popfield1", "mydate");
    GetDate form(GetDate::Target::Variable, ctx);
    EXPECT_FALSE(form.isModal());
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    form.show();
    form.ole_date->dropDown();
    QDate d(2026, 2, 14);
    form.ole_date->calendar()->setSelectedDate(d);
    // Qt sends clicked only for a real mouse click, not for setSelectedDate, so the test sends the
    // signal itself.
    emit form.ole_date->calendar()->clicked(d);
    EXPECT_EQ(vars.date("mydate"), Date::fromYmd(2026, 2, 14));
    EXPECT_EQ(stored(), old);  // the variable form never writes a field
}

// Esc is tried in the form, in the date box and in the open calendar, each with a form of its own.
TEST_F(DatePickers, EscStoresNothing) {
    {
        GetDate form(GetDate::Target::Field, ctx);
        form.show();
        QTest::keyClick(&form, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    }
    {
        GetDate form(GetDate::Target::Field, ctx);  // Esc in the date box
        form.show();
        QTest::keyClick(form.ole_date->findChild<QDateEdit*>(), Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    }
    {
        // Here Esc has to close the drop-down and the form together without storing, although
        // closing the drop-down by closeUp does store.
        GetDate form(GetDate::Target::Field, ctx);
        form.show();
        form.ole_date->dropDown();
        QTest::keyClick(form.ole_date->calendar(), Qt::Key_Escape);
        EXPECT_FALSE(form.ole_date->isDroppedDown());
        EXPECT_FALSE(form.isVisible());
    }
    // One check is enough for the three forms, since a date stored by any of them would still be
    // in the field.
    EXPECT_EQ(stored(), old);
}

}  // namespace
}  // namespace tb::frame

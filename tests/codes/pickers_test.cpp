// The code-table pickers: which names are fields and which are range variables, what a
// pick writes, and what Esc leaves alone.
#include "codes/pickers.h"

#include <QApplication>

#include "codes_fixture.h"

using namespace tb::codes;
using tb::data::Value;

namespace {

// The kind hangs on the picker as well as the name. Positions count from 1: "sizeb2" has "size" at
// 1 and "bsizee" at 2, so both are variables, while "xxsize" has it at 3 and "sign.size" at 6, so
// both are fields. In the same way "maint2.rep_work1" is a field, since its "rep_" starts at 8.
// For the list rule a dotted name proves nothing: "sign.mattype" and "sleg.owner" are not listed
// for their pickers and count as variables.
TEST(CodePickerRule, TellsFieldsFromVariables) {
    struct Case {
        const char* picker;
        const char* name;
        TargetKind kind;
    } cases[] = {
        // Size rule: "size" at 1 or at 2 is a variable; everything else a field.
        {"getsize", "sign.size", TargetKind::Field},
        {"getsize", "sleg.size", TargetKind::Field},
        {"getsize", "sizeb2", TargetKind::Variable},
        {"getsize", "bsizee", TargetKind::Variable},
        {"getsize", "xxsize", TargetKind::Field},
        {"getsize", "SIZEB2", TargetKind::Field},  // letter case counts
        // Work-code rule: "rep_" at 1.
        {"getswork", "rep_workb2", TargetKind::Variable},
        {"getpwork", "rep_work2e8", TargetKind::Variable},
        {"getcause", "rep_causee8", TargetKind::Variable},
        {"getswork", "maint2.rep_work1", TargetKind::Field},
        {"getcause", "xrep_cause", TargetKind::Field},
        // Field-list rule: a listed field, else a variable.
        {"getstype", "sleg.type", TargetKind::Field},
        {"getstype", "rrcp.signtype", TargetKind::Field},
        {"getstype", "sleg.type  ", TargetKind::Field},
        {"getstype", "typeb2", TargetKind::Variable},
        {"getstype", "sign.mattype", TargetKind::Variable},
        {"getstype", "SIGN.TYPE", TargetKind::Variable},
        {"getcolor", "raw.leg_color", TargetKind::Field},
        {"getcolor", "sign2.back_color", TargetKind::Field},
        {"getmanuf", "raw.manuf", TargetKind::Field},
        {"getmanuf", "manufb2", TargetKind::Variable},
        {"getsclas", "sign2.sign_class", TargetKind::Field},
        {"getmntre", "sleg.owner", TargetKind::Variable},
    };
    // The result of findCodePicker is dereferenced directly, so a row must name a picker that
    // exists. The rows share one check, so the message adds picker and name to tell which one
    // failed.
    for (const Case& c : cases)
        EXPECT_EQ(codeTargetKind(*findCodePicker(c.picker), QString::fromLatin1(c.name)), c.kind)
            << c.picker << " " << c.name;
}

// Gives the tests one sign record and one sleg record with old values in place, so a wrong write
// shows up as a lost old value or as a pending change.
class CodePickerTest : public tbtest::CodesTest {
  protected:
    // The base SetUp has to run first, because the session and the table helpers used here come
    // from the base class.
    void SetUp() override {
        CodesTest::SetUp();
        sign =
            &openSign("sign", {{"R1-1", "", "", "", "", "", "0", "", "", "OLD SIZE", "", "OLD"}});
        makeSleg({{"R1-1", "STOP", "0", "", "", "", "", "OLD TYPE"}});
        sleg = &session.open("sleg", dataFile("sleg.dbf"));
        // With table buffering a pick stays pending in the cursor, which is what lets hasChanges()
        // tell whether sleg was touched.
        sleg->setBuffering(tb::data::Buffering::Table);
    }
    // Stores a value as a pick would, but without opening the picker window. The picker's rule
    // decides whether the name is taken as a field or a variable; the result is false when nothing
    // could be stored, as for a variable that was not declared.
    bool store(const char* picker, const char* name, const char* value) {
        return storeCode(*findCodePicker(picker), Value::text(value), QString::fromLatin1(name),
                         ctx);
    }
    tb::data::Cursor* sign = nullptr;
    tb::data::Cursor* sleg = nullptr;
};

// The field is written first, so that the later pick for a variable can be shown to leave "24X24"
// in it.
TEST_F(CodePickerTest, SizeGoesIntoTheFieldOrTheSizeVariable) {
    EXPECT_TRUE(store("getsize", "sign.size", "24X24"));
    EXPECT_EQ(tb::data::trim(sign->text("size")), "24X24");

    // The variable must be declared before the pick, because storing assigns to an existing
    // variable and does not create one.
    vars.declare("sizeb2", Value::text(""));
    EXPECT_TRUE(store("getsize", "sizeb2", "30X30"));
    EXPECT_EQ(vars.text("sizeb2"), "30X30");
    EXPECT_EQ(tb::data::trim(sign->text("size")), "24X24");
    // A size variable that does not exist is not made up.
    EXPECT_FALSE(store("getsize", "sizee2", "30X30"));
    EXPECT_FALSE(vars.exists("sizee2"));
}

TEST_F(CodePickerTest, WorkCodesGoIntoTheirRangeVariables) {
    vars.declare("rep_workb2", Value::text(""));
    EXPECT_TRUE(store("getswork", "rep_workb2", "REPLACE SIGN"));
    EXPECT_EQ(vars.text("rep_workb2"), "REPLACE SIGN");
    // The name starts with "rep_", so the code goes to the variable and the open sign record must
    // have no pending change.
    EXPECT_FALSE(sign->hasChanges());
}

TEST_F(CodePickerTest, SignTypeWritesListedFieldsAndAssignsEverythingElse) {
    vars.declare("typeb2", Value::text(""));
    EXPECT_TRUE(store("getstype", "typeb2", "REGULATORY"));
    EXPECT_EQ(vars.text("typeb2"), "REGULATORY");
    EXPECT_FALSE(sign->hasChanges());
    EXPECT_FALSE(sleg->hasChanges());

    EXPECT_TRUE(store("getstype", "sleg.type", "WARNING"));
    EXPECT_EQ(tb::data::trim(sleg->text("type")), "WARNING");
    // A field that is not in the list counts as a variable name: no field is touched.
    EXPECT_FALSE(store("getstype", "sign.size", "WARNING"));
    EXPECT_EQ(tb::data::trim(sign->text("size")), "OLD SIZE");
}

// Runs the whole path through the real window: read the code table, show it, pick a row, write the
// target, then close the table and restore the selected alias.
TEST_F(CodePickerTest, SheetingListShowsLifeYearsAndAPickWritesOnlyTheSheeting) {
    make(codeTableDef(*findCodeTable("tabmanuf")),
         {{"HIGH INTENSITY", "10"}, {"ENGINEER GRADE", "7"}, {"ENGINEER GRADE", "7"}});
    openSign("sign2", {});
    auto& sign2 = session.cursor("sign2");
    // Headings and row count are copied out inside the callback, where the picker is at hand, and
    // compared after openPicker has returned.
    QStringList headings;
    int rows = 0;
    // The callback must be registered before openPicker is called, since the pick it makes is what
    // lets that call come back with true.
    tbtest::whenPickerShown([&](tb::ui::Picker& p) {
        auto* m = p.list()->model();
        headings << m->headerData(0, Qt::Horizontal).toString()
                 << m->headerData(1, Qt::Horizontal).toString() << p.windowTitle();
        rows = m->rowCount();
        tbtest::pickRow(p, 1);  // tag order: the second ENGINEER GRADE
    });
    // Selected on purpose: the picker opens tabmanuf on the way, and the last check proves that
    // the selection is back on sign2 afterwards.
    session.select("sign2");
    EXPECT_TRUE(tb::ui::openPicker("getmanuf", "sign2.manuf", ctx));
    EXPECT_EQ(headings, (QStringList{"Sheeting Type", "Lifetime Expectancy (YEARS)",
                                     "Select Sheeting Type"}));
    EXPECT_EQ(rows, 3);  // a value entered twice is listed twice
    // The full field width, trailing blanks included; nothing else written.
    EXPECT_EQ(sign2.text("manuf"), tb::data::padRight("ENGINEER GRADE", 40));
    // "ENGINEER GRADE" has 14 characters, so the field ends in 26 blanks. Counting changed records
    // as well shows that the write stayed within a single record.
    EXPECT_EQ(sign2.changedRecords().size(), 1u);
    EXPECT_FALSE(session.isOpen("tabmanuf"));
    EXPECT_EQ(session.selectedAlias(), "sign2");
}

// The highlight is moved to the second row before Esc is pressed. A picker that wrote its value
// whenever the highlight moved would pass a plain Esc test but fail here.
TEST_F(CodePickerTest, EscapeAfterMovingTheHighlightChangesNothing) {
    make(codeTableDef(*findCodeTable("tabcolor")), {{"RED"}, {"WHITE"}});
    tbtest::whenPickerShown([](tb::ui::Picker& p) {
        p.list()->setCurrentIndex(p.list()->model()->index(1, 0));
        QTest::keyClick(p.list(), Qt::Key_Escape);
    });
    // A cancelled pick returns false, so a caller can tell it from a pick that was stored.
    EXPECT_FALSE(tb::ui::openPicker("getcolor", "sign.back_color", ctx));
    EXPECT_FALSE(sign->hasChanges());
}

}  // namespace

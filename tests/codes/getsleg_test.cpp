// The MUTCD pickers: where the chosen code goes, which companions come with it in code
// and in description order, the hand-over between the two lists, and the list-less fills.
#include "codes/getsleg.h"

#include <QLabel>
#include <QPushButton>

#include "codes_fixture.h"

using namespace tb::codes;
using tb::data::trim;
using tb::data::Value;

namespace {

// The two code records differ in every field, and the sign row mixes filled and empty fields, so a
// test can tell which were kept, filled or replaced.
class SlegPickTest : public tbtest::CodesTest {
  protected:
    void SetUp() override {
        CodesTest::SetUp();
        makeSleg({{"R1-1", "STOP", "45.00", "RED", "WHITE", "30X30", "ALUMINUM", "REGULATORY"},
                  {"W1-1", "ARROW TURN", "30.00", "YELLOW", "BLACK", "36X36", "STEEL", "WARNING"}});
        sign = &openSign("sign", {{"", "", "", "OLD DESC", "OLD D2", "", "12.50", "", "BLACK",
                                   "24X24", "", ""}});
    }
    // The picker's view standing on a code.
    tb::data::Cursor& pickOn(const char* code) {
        // Asks for the alias with reuse, as a test may call this several times; the order is set
        // to slgnd because the seek is by code.
        auto& pick = session.reuse("slegpop", dataFile("sleg.dbf"));
        pick.setOrder("slgnd");
        EXPECT_TRUE(pick.seek(Value::text(code)));
        return pick;
    }
    std::string field(const char* name) const { return trim(sign->text(name)); }
    tb::data::Cursor* sign = nullptr;
};

TEST_F(SlegPickTest, ByCodeFillsOnlyEmptyFieldsByDescriptionReplacesThemAll) {
    storeSlegPick(SlegOrder::Code, pickOn("R1-1"), "sign.legend", ctx);
    EXPECT_EQ(field("legend"), "R1-1");
    EXPECT_EQ(sign->number("cost"), (tb::data::Decimal{1250, 2}));  // kept: not zero
    EXPECT_EQ(field("size"), "24X24");                              // kept: filled
    EXPECT_EQ(field("leg_color"), "BLACK");
    EXPECT_EQ(field("back_color"), "RED");  // was empty
    EXPECT_EQ(field("mattype"), "ALUMINUM");
    EXPECT_EQ(field("type"), "REGULATORY");
    EXPECT_EQ(field("desc"), "STOP");  // always

    // Takes the first pick back, so the second starts again from cost 12.50, size 24X24 and an
    // empty back colour; the cost must then become 45.00, written as 4500 with two decimals.
    sign->revert();
    storeSlegPick(SlegOrder::Description, pickOn("R1-1"), "sign.legend", ctx);
    EXPECT_EQ(sign->number("cost"), (tb::data::Decimal{4500, 2}));
    EXPECT_EQ(field("size"), "30X30");
    EXPECT_EQ(field("leg_color"), "WHITE");
    EXPECT_EQ(field("back_color"), "RED");
    EXPECT_EQ(field("mattype"), "ALUMINUM");
    EXPECT_EQ(field("type"), "REGULATORY");
    EXPECT_EQ(field("desc"), "STOP");
}

TEST_F(SlegPickTest, TargetsTakeTheCodeAndOnlyTheirOwnCompanions) {
    tb::frame::TableDef raw;
    // Has LEGEND and SIZE as the sign does, but under another alias; SIZE must stay KEEP even for
    // a pick by description, which overwrites filled fields on the sign.
    raw.name = "raw";
    raw.fields = {tb::xbase::field("LEGEND", 'C', 12), tb::xbase::field("SIZE", 'C', 20)};
    make(raw, {{"", "KEEP"}});
    auto& rawCur = session.open("raw", dataFile("raw.dbf"));
    rawCur.setBuffering(tb::data::Buffering::Table);
    auto& own = session.open("sleg", dataFile("sleg.dbf"));
    own.setBuffering(tb::data::Buffering::Table);
    for (const char* v : {"legendb2", "bmutcd", "s1legendb6"}) vars.declare(v, Value::text(""));

    storeSlegPick(SlegOrder::Description, pickOn("W1-1"), "raw.legend", ctx);
    EXPECT_EQ(trim(rawCur.text("legend")), "W1-1");
    EXPECT_EQ(trim(rawCur.text("size")), "KEEP");

    storeSlegPick(SlegOrder::Code, pickOn("W1-1"), "sign.mutcd2", ctx);
    EXPECT_EQ(field("mutcd2"), "W1-1");
    EXPECT_EQ(field("desc2"), "ARROW TURN");
    EXPECT_EQ(field("desc"), "OLD DESC");
    EXPECT_EQ(field("legend"), "");
    // Drops the mutcd2 pick, so that the sign's hasChanges check at the end sees just what the
    // loop does.
    sign->revert();

    // Letters 1-3, 3-5, 2-4 "leg" or 2-6 "mutcd": a variable, and no table is touched.
    for (const char* v : {"legendb2", "bmutcd", "s1legendb6", "sleg.legend"}) {
        storeSlegPick(SlegOrder::Description, pickOn("R1-1"), v, ctx);
        // No variable is declared for sleg.legend, so for it the test rests on the unchanged
        // tables; the others receive the code padded to 12 characters, R1-1 with eight blanks.
        if (vars.exists(v)) {
            EXPECT_EQ(vars.text(v), tb::data::padRight("R1-1", 12)) << v;
        }
    }
    EXPECT_FALSE(sign->hasChanges());
    EXPECT_FALSE(own.hasChanges());
}

TEST_F(SlegPickTest, ChoiceByDescriptionLeavesTheCallersFileInCodeOrder) {
    auto& own = session.open("sleg", dataFile("sleg.dbf"));
    own.setOrder("ldesc");
    vars.declare("legendb4", Value::text(""));
    // The pick by code goes first, while the order is still ldesc; once the pick by description
    // has set slgnd, an untouched order could not be told from a reset one.
    storeSlegPick(SlegOrder::Code, pickOn("R1-1"), "legendb4", ctx);
    EXPECT_EQ(own.order(), "ldesc");
    storeSlegPick(SlegOrder::Description, pickOn("R1-1"), "legendb4", ctx);
    EXPECT_EQ(own.order(), "slgnd");
}

TEST_F(SlegPickTest, DescriptionButtonHandsOverAndThatListCopiesEverything) {
    QStringList seen;
    tbtest::whenPickerShown([&](tb::ui::Picker& p) {
        seen << p.windowTitle();
        for (QLabel* l : p.findChildren<QLabel*>()) seen << l->text();
        seen << p.list()->model()->headerData(0, Qt::Horizontal).toString();
        for (QPushButton* b : p.findChildren<QPushButton*>())
            if (b->text() == "Description") b->click();
        // whenPickerShown looks just once, from the event loop, and takes the first visible
        // picker. It is armed after the click so that it meets the second list and not the first.
        tbtest::whenPickerShown([&](tb::ui::Picker& twin) {
            seen << twin.list()->model()->headerData(0, Qt::Horizontal).toString();
            tbtest::pickRow(twin, 0);  // description order: ARROW TURN
        });
    });
    session.select("sign");
    EXPECT_TRUE(getsleg("sign.legend", ctx));
    EXPECT_EQ(seen, (QStringList{"Select Sign MUTCD Code", "Select Sign MUTCD Code",
                                 "Sort Codes by:", "MUTCD Code", "Description"}));
    EXPECT_EQ(field("legend"), "W1-1");
    // The cost goes from 12.50 to 30.00, which shows that the second list applied the description
    // rule; a pick by code would have kept the filled value.
    EXPECT_EQ(sign->number("cost"), (tb::data::Decimal{3000, 2}));
    EXPECT_EQ(field("size"), "36X36");
    EXPECT_FALSE(session.isOpen("slegpop"));
}

TEST_F(SlegPickTest, EscapeStoresNothing) {
    tbtest::whenPickerShown([](tb::ui::Picker& p) { QTest::keyClick(p.list(), Qt::Key_Escape); });
    EXPECT_FALSE(getslegd("sign.legend", ctx));
    EXPECT_FALSE(sign->hasChanges());
}

TEST_F(SlegPickTest, QuickSignFillsFromATypedCodeAndIgnoresAnUnknownOne) {
    session.close("sign");
    // The empty row list has no effect: sign.dbf exists since SetUp, so openSign just opens it
    // under the new alias with the row from there.
    auto& sign2 = openSign("sign2", {});
    sign2.replace("legend", Value::text("ZZZ"));
    session.select("sign2");
    getsleg2(ctx);
    EXPECT_EQ(trim(sign2.text("desc")), "OLD DESC");
    EXPECT_TRUE(prompter.shown.empty());

    sign2.replace("legend", Value::text("W1-1"));
    sign2.replace("mutcd3", Value::text("R1-1"));
    getsleg2(ctx);
    // The typed code follows the pick-by-code rule: cost and size were filled and stay, the empty
    // back colour is taken, and desc is replaced.
    EXPECT_EQ(trim(sign2.text("desc")), "ARROW TURN");
    EXPECT_EQ(sign2.number("cost"), (tb::data::Decimal{1250, 2}));
    EXPECT_EQ(trim(sign2.text("back_color")), "YELLOW");
    EXPECT_EQ(trim(sign2.text("size")), "24X24");
    // Works from mutcd3 and fills desc3; desc2 must keep its old text.
    getsleg4(ctx);
    EXPECT_EQ(trim(sign2.text("desc3")), "STOP");
    EXPECT_EQ(trim(sign2.text("desc2")), "OLD D2");
    EXPECT_FALSE(session.isOpen("sleg2"));
    EXPECT_EQ(session.selectedAlias(), "sign2");
}

}  // namespace

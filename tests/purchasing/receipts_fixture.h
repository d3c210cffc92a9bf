// A data folder with the receipt form's tables made from their definitions: items at two
// locations, vendors, open and closed order lines, MUTCD codes, requisition headers and
// manufacturer part numbers; the form opened over it, and stored values read back.
#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <functional>

#include "data/commit.h"
#include "frame/menu_targets.h"
#include "purchasing/receipt_form.h"
#include "support/tables.h"
#include "ui/grid.h"
#include "ui/main_window.h"
#include "ui/picker.h"
#include "ui/txtbtns.h"
#include "frame/error_log.h"

namespace tbtest {

inline tb::xbase::Value num(double v) { return tb::xbase::Value::dbl(v); }
// The text goes in without padding, but a table's character fields come back filled out to their
// width, which is why the reading helpers below trim before a test compares.
inline tb::xbase::Value txt(const char* s) { return tb::xbase::Value::text(s); }

// Runs fn on the first visible top-level widget of type W once it shows; one that was
// handed to an earlier call is passed over (a dialog opened in place of another).
template <class W>
void whenShown(std::function<void(W&)> fn, int tries = 200) {
    // The call only sets a timer and returns, so it has to come before the action that opens the
    // dialog: a modal dialog blocks its caller, and the timer then fires inside the dialog's own
    // event loop. With tries at 200 there are 201 looks, 10 ms apart, so a missing dialog fails
    // the test after about two seconds.
    QTimer::singleShot(10, [fn, tries] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<W*>(w);
                p && p->isVisible() && !p->property("tbHandled").toBool()) {
                // Marked before fn runs, because fn may itself open another dialog, and the look
                // for that one must already pass this one over. The mark stays on the widget, so
                // showing the same object again will not match.
                p->setProperty("tbHandled", true);
                fn(*p);
                // fn may have closed or deleted widgets that are still in the list being walked,
                // so the loop must not go on.
                return;
            }
        if (tries > 0)
            whenShown<W>(fn, tries - 1);
        else
            ADD_FAILURE() << "nothing showing";
    });
}

inline void pickRow(tb::ui::Picker& p, int row) {
    // Rows count from 0 in the order listed. A row past the end gives an invalid index, leaving no
    // current row when Return is pressed.
    p.list()->setCurrentIndex(p.list()->model()->index(row, 0));
    QTest::keyClick(p.list(), Qt::Key_Return);
}

// The cells of column col of every row the picker lists, trimmed.
inline std::vector<std::string> listed(tb::ui::Picker& p, int col = 0) {
    std::vector<std::string> out;
    auto* m = p.list()->model();
    // Reads the model and not the screen, so rows scrolled out of view are included; an empty list
    // gives an empty vector.
    for (int r = 0; r < m->rowCount(); ++r)
        out.push_back(m->index(r, col).data().toString().trimmed().toStdString());
    return out;
}

// A stand-in for the item edit form rawa: it must open in the caller's session on the item
// at location NORTH; it writes desc "KEPT" or "DROPPED" and keeps that edit as keep says
// when it runs.
inline void standInItemEdit(tb::data::Session& caller, tb::data::Variables& vars,
                            const bool& keep) {
    tb::frame::replaceMenuTargets({{"rawa", [&caller, &vars, &keep](tb::frame::AppContext& app) {
                                        // A failed ASSERT leaves only this lambda: the calling
                                        // form carries on, with keepedit as it was before.
                                        ASSERT_EQ(tb::frame::callerContext(app).session, &caller);
                                        tb::data::Cursor* raw = caller.selected();
                                        ASSERT_NE(raw, nullptr);
                                        EXPECT_EQ(raw->alias(), "raw");
                                        EXPECT_EQ(tb::data::trimRight(raw->text("loc")), "NORTH");
                                        raw->replace("desc", txt(keep ? "KEPT" : "DROPPED"));
                                        // Nothing is saved or reverted here; the flag alone
                                        // carries the choice back to the caller.
                                        vars.setLogical("keepedit", keep);
                                    }}});
}

class ReceiptsTest : public InstallFixture {
  protected:
    ReceiptsTest() : InstallFixture("tb_rcp_", {"cfi", "cfs"}) {}

    void SetUp() override {
        InstallFixture::SetUp();
        vars.setText("cfinvloc", "MAIN      ");
        // A fixed day, so that results don't depend on when the tests run.
        vars.setDate("cfsysdate", tb::data::Date::fromYmd(2026, 3, 2));
        make({"rrcp", "raw", "name", "rord", "sleg", "rhead"});
        // NORTH stored first: a blank location still takes MAIN, the first in order.
        addRows("raw", {item("POST", "NORTH", 8, 20), item("POST", "MAIN", 100, 5),
                        {{"tagnum", txt("SIGN")},
                         {"loc", txt("MAIN")},
                         {"desc", txt("STOP SIGN")},
                         {"qtyhand", num(4)},
                         {"acost", num(30)},
                         {"legend", txt("R1-1")},
                         {"size", txt("30X30")}}});
        addRows("name", {{{"vendorno", num(42)}, {"supnam", txt("ACME")}, {"hphone", txt("555-201-4400")}},
                         {{"vendorno", num(77)}, {"vend14c", txt("BRANCH")}, {"supnam", txt("SEVENS")}},
                         {{"vendorno", num(500)}, {"supnam", txt("COUNTY STEEL")}}});
        // The size differs from the 30X30 of the SIGN item, and the price of 38.5 from its cost of
        // 30, so a test can tell which table a value came from.
        addRows("sleg", {{{"legend", txt("R1-1")},
                          {"ldesc", txt("STOP")},
                          {"lprice", num(38.5)},
                          {"back_color", txt("RED")},
                          {"leg_color", txt("WHITE")},
                          {"size", txt("36X36")},
                          {"mattype", txt("ALUMINUM")},
                          {"type", txt("REGULATORY")}}});
        addRows("rhead", {{{"req", txt("GR-1")},
                           {"supnum", num(500)},
                           {"supname", txt("COUNTY STEEL")},
                           {"accntreq", txt("AR-1")},
                           {"pono", txt("PO-1")},
                           {"code", txt("5100-MAT")}}});
        // Suppliers are stored out of name order, 500 has another name here than in the name
        // table, and GONE has no item in raw.
        makeTable(dataFile("rawparts.dbf"),
                  {tb::xbase::field("TAGNUM", 'C', 18), tb::xbase::field("TAGNUM2", 'C', 18),
                   tb::xbase::field("COST", 'N', 11, 3), tb::xbase::field("RCVDATE", 'D', 8),
                   tb::xbase::field("SUPNUM", 'N', 7), tb::xbase::field("SUPNAME", 'C', 40)},
                  {{{"tagnum", txt("POST")}, {"tagnum2", txt("UC-10")}, {"cost", num(4.5)},
                    {"supnum", num(500)}, {"supname", txt("ZED STEEL")}},
                   {{"tagnum", txt("SIGN")}, {"tagnum2", txt("3M-R11")}, {"cost", num(29)},
                    {"supnum", num(42)}, {"supname", txt("ACME")}},
                   {{"tagnum", txt("GONE")}, {"tagnum2", txt("NOPE")}, {"supname", txt("AAA")}}});
        session.setPrompts(&tb::ui::prompts());
        log = std::make_unique<tb::frame::ErrorLog>(root / "errorlog.txt");
        // The log must exist by now, since it is dereferenced here.
        appContext = std::make_unique<tb::frame::AppContext>(
            tb::frame::AppContext{vars, *paths, window, *log});
    }
    void TearDown() override {
        // The form points at appContext but is declared before it, so left to the destructor it
        // would go last and outlive what it points to.
        form.reset();
        InstallFixture::TearDown();
    }
    static Row item(const char* tag, const char* loc, double onHand, double acost) {
        return {{"tagnum", txt(tag)},   {"loc", txt(loc)},       {"desc", txt("U POST")},
                {"units", txt("EA")},    {"qtyhand", num(onHand)}, {"acost", num(acost)},
                {"supnum", num(500)},    {"supname", txt("COUNTY STEEL")},
                {"catagory", txt("PST")}, {"loc2", txt("BIN 4")},  {"code", txt("5100-ITEM")},
                {"phone", txt("555-310-7000")}};
    }
    void openForm() {
        form = std::make_unique<tb::purchasing::ReceiptForm>(ctx);
        form->app = appContext.get();
        // Stands in for the cost dialog: each question is kept in asked, and the reply is whatever
        // answer holds at that moment, which is no choice until a test sets one.
        form->askCost = [this](const tb::rules::CostQuestion& q) {
            asked.push_back(q);
            return answer;
        };
        ASSERT_TRUE(form->open());
        form->show();
        QApplication::setActiveWindow(form.get());
        // Simulated keys and focus changes need an active window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
    tb::ui::TxtBtns& btns() { return *form->txtbtns1; }
    // The form's own session.
    tb::data::Session& own() { return form ? *form->context().session : session; }
    // Looked up on each call, so it follows own() from the fixture's session to the form's once
    // that is open.
    tb::data::Cursor& rrcp() { return own().cursor("rrcp"); }
    void set(const char* field, tb::xbase::Value v) { rrcp().replace(field, std::move(v)); }
    std::string t(const char* field) { return tb::data::trimRight(rrcp().text(field)); }
    double n(const char* field) { return rrcp().number(field).toDouble(); }
    // A new receipt of qty of item at loc, at cost, left in Add state.
    void addReceipt(const char* item, const char* loc, double qty, double cost) {
        // Add comes first because the values go to the cursor's current record. They are written
        // there directly, not typed into controls, and saving is left to the test.
        btns().clickAdd();
        ASSERT_TRUE(btns().EditMode());
        set("tagnum", txt(item));
        set("loc", txt(loc));
        set("rcvqty", num(qty));
        set("cost", num(cost));
    }
    double stored(const char* table, uint32_t recno, const char* field) const {
        // Reads the table itself and not the form's cursor. Record numbers start at 1 in stored
        // order: after SetUp, record 2 of raw is POST at MAIN, with 100 on hand.
        auto tb = readTable(table);
        return tb->get(tb->read(recno), tb->fieldIndex(field)).asDouble();
    }
    std::string storedText(const char* table, uint32_t recno, const char* field) const {
        auto tb = readTable(table);
        return tb::data::trimRight(tb->get(tb->read(recno), tb->fieldIndex(field)).asText());
    }
    // Order lines of an item: (date, ordered, received).
    void orders(const char* item, std::vector<std::tuple<const char*, double, double>> lines,
                const char* type = "") {
        // In rord, rcvqty is the quantity ordered and totrcvd what has come in: ordered 10 and
        // received 4 leaves 6 due. Supplier 42 and cost 6 differ from the POST item's own.
        std::vector<Row> rows;
        for (auto [date, qty, got] : lines)
            rows.push_back({{"tagnum", txt(item)}, {"loc", txt("MAIN")},     {"rcvdate", date},
                            {"rcvqty", num(qty)},  {"totrcvd", num(got)},    {"cost", num(6)},
                            {"supnum", num(42)},   {"supname", txt("ACME")}, {"req", txt("GR-9")},
                            {"pono", txt("PO-9")}, {"accntreq", txt("AR-9")}, {"desc", txt("ORDERED")},
                            {"type", txt(type)}});
        addRows("rord", rows);
    }

    std::unique_ptr<tb::purchasing::ReceiptForm> form;
    std::vector<tb::rules::CostQuestion> asked;
    std::optional<tb::rules::CostChoice> answer;
    tb::ui::MainWindow window;
    std::unique_ptr<tb::frame::ErrorLog> log;
    std::unique_ptr<tb::frame::AppContext> appContext;
};

}  // namespace tbtest

// A data folder with the sign form's tables and a few signs, a second workstation in a
// child process, and the sign form opened over it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "data/value.h"
#include "frame/app_context.h"
#include "frame/error_log.h"
#include "frame/menu_targets.h"
#include "frame/reindex.h"
#include "signs/sign_form.h"
#include "support/child_process.h"
#include "support/tables.h"
#include "ui/main_window.h"
#include "ui/txtbtns.h"

namespace signtest {

using tb::data::Value;
namespace xb = tb::xbase;

using tbtest::right;

// The folder variables the fixture points at its data folder.
inline const std::vector<std::string> kSignFolders = {"cfi", "cfv", "cfs"};

// Another workstation writes one text field of a stored record: the table, the record
// number, the field and the text.
TB_CHILD_IN_HEADER(WriteAsOther, link) {
    // The arguments arrive in the order writeAsOther passes them: file, record number, field,
    // text. The exit code reports the outcome, 1 standing for a lock that was not granted.
    auto t = tb::frame::openIndexed(link.arg(0), xb::OpenMode::Shared);
    const auto recno = static_cast<uint32_t>(link.intArg(1));
    // The lock is taken before the read, so the record written back below is the one read under
    // it.
    if (!t->lockRecord(recno)) return 1;
    xb::Record rec = t->read(recno);
    // Just this field changes and the rest goes back as read, so two calls on one record add up,
    // the second keeping what the first wrote.
    t->set(rec, t->fieldIndex(link.arg(2)), Value::text(link.arg(3)));
    t->write(recno, rec);
    t->unlockRecord(recno);
    return 0;
}

inline void writeAsOther(const std::filesystem::path& file, uint32_t recno, const char* field,
                         const std::string& text) {
    // ASSERT leaves only this helper. The calling test is marked failed but runs on.
    ASSERT_EQ(tbtest::runChild("WriteAsOther", {file.string(), std::to_string(recno), field, text}),
              0)
        << "the other workstation failed";
}

// Prepares the folder, tables and context for each test but leaves the form closed. A test calls
// openForm when its rows and marker files are in place, then works through the accessors below,
// which follow the open form's session.
class SignTest : public tbtest::InstallFixture {
  protected:
    SignTest() : InstallFixture("tb_signs_", kSignFolders) {}

    void SetUp() override {
        InstallFixture::SetUp();
        // A fixed system date makes the texts and dates written from cfsysdate predictable, such
        // as "06/30/2014" in a history note. The edit date does not come from it; the tests
        // compare that with today.
        vars.setDate("cfsysdate", tb::data::Date::fromYmd(2014, 6, 30));
        // All of these start empty. The old sign table is left out on purpose of the tests that
        // expect it to be missing.
        make({"signnum", "sign", "sleg", "tabmanuf", "town", "rdmast", "rsal", "insp2", "maint2",
              "maintnum", "raw", "dwsfmast", "tabcause", "tabpwork", "tabswork"});
        addRows("sleg", {{{"LEGEND", "R1-1"},
                          {"LDESC", "STOP"},
                          {"LPRICE", "45.5"},
                          {"BACK_COLOR", "RED"},
                          {"LEG_COLOR", "WHITE"},
                          {"SIZE", "30X30"},
                          {"MATTYPE", "ALUMINUM"},
                          {"TYPE", "REGULATORY"}}});
        addRows("tabmanuf", {{{"MANUF", "HIGH INTENSITY"}, {"LIFEYEARS", "10"}}});
        // The first seven characters of LOCCODE are the route, padded with blanks: "CR 12  " and
        // then "01".
        addRows("rdmast", {{{"ROUTE", "CR 12"},
                            {"LOCCODE", "CR 12  01"},
                            {"ROADNAME", "MILL CREEK ROAD"},
                            {"TWP", "01"},
                            {"FROMLOC", "SR 4"}}});
        // Record number and ID agree for these three, so "sign 2" in a test means both. Only the
        // first has a code.
        addRows("sign", {{{"SIGN_ID", right("1")}, {"SIGN_NO", "100"}, {"LEGEND", "R1-1"}},
                         {{"SIGN_ID", right("2")}, {"SIGN_NO", "101"}},
                         {{"SIGN_ID", right("3")}, {"SIGN_NO", "102"}}});
        // The first ID not in use: an Add draws 4 and leaves 5 in the counter.
        setNextId("4");
        log = std::make_unique<tb::frame::ErrorLog>(root / "errorlog.txt");
        app = std::make_unique<tb::frame::AppContext>(
            tb::frame::AppContext{vars, *paths, window, *log});
    }
    // The form works on the session and the files of the base fixture, so it is closed before
    // those go.
    void TearDown() override {
        form.reset();
        InstallFixture::TearDown();
    }

    void setNextId(const std::string& n) {
        // Exclusive use needs the counter table to be closed everywhere else, so this belongs
        // before openForm.
        auto t = tb::frame::openIndexed(dataFile("signnum.dbf"), xb::OpenMode::Exclusive);
        xb::Record rec = t->read(1);
        t->set(rec, t->fieldIndex("nextnum"), Value::text(right(n)));
        t->write(1, rec);
    }

    tb::signs::SignForm& openForm() {
        // The new form is built before the old one is released, and references to the old one end
        // here. Tests that need it closed first call form.reset().
        form = std::make_unique<tb::signs::SignForm>(app.get(), ctx);
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(form->open());
        return *form;
    }
    // The open form's own session, else the fixture's.
    tb::data::Session& own() { return form ? *form->context().session : session; }
    // Looked up again on each call, so it stays right when a test closes one form and opens
    // another.
    tb::data::Cursor& sign() { return own().cursor("sign"); }
    const tb::ui::DataContext& fctx() { return form ? form->context() : ctx; }
    std::string storedDate(std::string_view table, uint32_t recno, const char* field) const {
        auto t = readTable(table);
        return t->get(t->read(recno), t->fieldIndex(field)).asDate().dtos();
    }
    // Needs an open form; there is no fallback as in own() and fctx().
    tb::ui::TxtBtns& buttons() { return *form->txtbtns1; }
    // Edit the record shown, as the Edit button does.
    void edit() { buttons().clickEdit(); }
    // Changes the session's row only. The table on disk stays as it is until the form saves or
    // UpdateRows runs.
    void set(const char* field, const std::string& v) { sign().replace(field, Value::text(v)); }
    std::string text(const char* field) { return tb::data::trimRight(sign().text(field)); }

    // A named program replaced for the test and put back after.
    struct Stub {
        std::string name;
        tb::frame::TargetFn saved;
        Stub(std::string n, tb::frame::TargetFn fn) : name(std::move(n)) {
            // Taken before the replacement, or the stub would save itself. Two stubs of one name
            // may nest: the inner one saves the outer one's function, and leaving in reverse order
            // restores both.
            saved = tb::frame::findMenuTarget(name);
            tb::frame::replaceMenuTargets({{name, std::move(fn)}});
        }
        ~Stub() {
            tb::frame::replaceMenuTargets({{name, saved}});  // an empty one is unwired again
        }
    };

    // Members are destroyed from the bottom up: the form before the app it points to, and the app
    // before the log and window it refers to.
    tb::ui::MainWindow window;
    std::unique_ptr<tb::frame::ErrorLog> log;
    std::unique_ptr<tb::frame::AppContext> app;
    std::unique_ptr<tb::signs::SignForm> form;
};

}  // namespace signtest

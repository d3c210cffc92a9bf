// A data folder with the sign form's tables and a few signs, a second workstation made by
// forking, and the sign form opened over it.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include "data/value.h"
#include "frame/app_context.h"
#include "frame/error_log.h"
#include "frame/menu_targets.h"
#include "frame/reindex.h"
#include "signs/sign_form.h"
#include "support/tables.h"
#include "ui/main_window.h"
#include "ui/txtbtns.h"

namespace signtest {

using tb::data::Value;
namespace xb = tb::xbase;

using tbtest::right;

// Runs fn in a child process (another workstation on the same folder) and waits for it.
inline void otherWorkstation(const std::function<void()>& fn) {
    pid_t pid = fork();
    if (pid == 0) {
        try {
            fn();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other workstation failed";
}

// Writes one field of a stored record as another workstation does.
inline void writeAsOther(const std::filesystem::path& file, uint32_t recno, const char* field,
                         const Value& v) {
    otherWorkstation([&] {
        auto t = tb::frame::openIndexed(file, xb::OpenMode::Shared);
        if (!t->lockRecord(recno)) throw xb::Error("no lock");
        xb::Record rec = t->read(recno);
        t->set(rec, t->fieldIndex(field), v);
        t->write(recno, rec);
        t->unlockRecord(recno);
    });
}

class SignTest : public tbtest::InstallFixture {
  protected:
    SignTest() : InstallFixture("tb_signs_") {}

    void SetUp() override {
        InstallFixture::SetUp();
        vars.setDate("cfsysdate", tb::data::Date::fromYmd(2014, 6, 30));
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
        addRows("rdmast", {{{"ROUTE", "CR 12"},
                            {"LOCCODE", "CR 12  01"},
                            {"ROADNAME", "MILL CREEK ROAD"},
                            {"TWP", "01"},
                            {"FROMLOC", "SR 4"}}});
        addRows("sign", {{{"SIGN_ID", right("1")}, {"SIGN_NO", "100"}, {"LEGEND", "R1-1"}},
                         {{"SIGN_ID", right("2")}, {"SIGN_NO", "101"}},
                         {{"SIGN_ID", right("3")}, {"SIGN_NO", "102"}}});
        setNextId("4");
        log = std::make_unique<tb::frame::ErrorLog>(root / "errorlog.txt");
        app = std::make_unique<tb::frame::AppContext>(
            tb::frame::AppContext{vars, *paths, window, *log});
    }
    void TearDown() override {
        form.reset();
        InstallFixture::TearDown();
    }

    void setNextId(const std::string& n) {
        auto t = tb::frame::openIndexed(dataFile("signnum.dbf"), xb::OpenMode::Exclusive);
        xb::Record rec = t->read(1);
        t->set(rec, t->fieldIndex("nextnum"), Value::text(right(n)));
        t->write(1, rec);
    }

    tb::signs::SignForm& openForm() {
        form = std::make_unique<tb::signs::SignForm>(app.get(), ctx);
        EXPECT_TRUE(form->open());
        return *form;
    }
    // The open form's own session, else the fixture's.
    tb::data::Session& own() { return form ? *form->context().session : session; }
    tb::data::Cursor& sign() { return own().cursor("sign"); }
    const tb::ui::DataContext& fctx() { return form ? form->context() : ctx; }
    std::string storedDate(std::string_view table, uint32_t recno, const char* field) const {
        auto t = readTable(table);
        return t->get(t->read(recno), t->fieldIndex(field)).asDate().dtos();
    }
    tb::ui::TxtBtns& buttons() { return *form->txtbtns1; }
    // Edit the record shown, as the Edit button does.
    void edit() { buttons().clickEdit(); }
    void set(const char* field, const std::string& v) { sign().replace(field, Value::text(v)); }
    std::string text(const char* field) { return tb::data::trimRight(sign().text(field)); }

    // A named program replaced for the test and put back after.
    struct Stub {
        std::string name;
        tb::frame::TargetFn saved;
        Stub(std::string n, tb::frame::TargetFn fn) : name(std::move(n)) {
            saved = tb::frame::findMenuTarget(name);
            tb::frame::addMenuTargets({{name, std::move(fn)}});
        }
        ~Stub() {
            tb::frame::addMenuTargets({{name, saved}});  // an empty one is unwired again
        }
    };

    tb::ui::MainWindow window;
    std::unique_ptr<tb::frame::ErrorLog> log;
    std::unique_ptr<tb::frame::AppContext> app;
    std::unique_ptr<tb::signs::SignForm> form;
};

}  // namespace signtest

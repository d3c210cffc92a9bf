// A data folder with the employee rates file and the crew table made from their
// definitions, a few employees of every kind, and helpers to stand a sibling product's
// table beside them.
#pragma once

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <fstream>
#include <functional>

#include "support/tables.h"
#include "ui/grid.h"
#include "ui/picker.h"
#include "support/pickers.h"

namespace tbtest {

inline tb::xbase::Value num(double v) { return tb::xbase::Value::dbl(v); }
inline tb::xbase::Value txt(const char* s) { return tb::xbase::Value::text(s); }

inline bool activate(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}


inline void pickRow(tb::ui::Picker& p, int row) {
    p.list()->setCurrentIndex(p.list()->model()->index(row, 0));
    QTest::keyClick(p.list(), Qt::Key_Return);
}

// The first column of every row the picker lists, trimmed.
inline std::vector<std::string> listed(tb::ui::Picker& p) {
    std::vector<std::string> out;
    auto* m = p.list()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        out.push_back(m->index(r, 0).data().toString().trimmed().toStdString());
    return out;
}

class EmployeesTest : public InstallFixture {
  protected:
    EmployeesTest() : InstallFixture("tb_emp_", {"cfi"}) {}

    void SetUp() override {
        InstallFixture::SetUp();
        make({"dwsfmast", "rm3crew"});
        // Stored order differs from every tag order.
        addRows("dwsfmast", {emp("MKR", "ROSS,MARY K", 102, 22, "N", "SIGNS"),
                             emp("JDS", "SMITH,JOHN D", 101, 24.5, " ", "NORTH"),
                             emp("OLD", "ADAMS,OLIVER", 90, 20, "Y", "NORTH"),
                             emp("", "NOBODY,NO ID", 95, 19, "N", ""),
                             emp("ABE", "BAKER,ABE", 120, 30, "N", "SOUTH")});
    }

  public:
    // An employee row of the rates file.
    static Row emp(const char* id, const char* name, int number, double rate, const char* inactive,
                   const char* crew) {
        return {
            {"initial01", txt(id)},     {"name01", txt(name)},       {"emp01", num(number)},
            {"rate01", num(rate)},      {"otrate", num(rate * 1.5)}, {"inactive", txt(inactive)},
            {"crew", txt(crew)},        {"paytype", txt("REG")},     {"class01", txt("OPERATOR")},
            {"regact", txt("100-REG")}, {"otact", txt("100-OT")}};
    }

  protected:
    // A sibling product's table of text fields (numbers where named), one row.
    void sibling(const std::string& table, const std::vector<std::string>& fields,
                 const std::vector<std::string>& numbers = {}, const Row& row = {}) {
        std::vector<tb::xbase::FieldDef> defs;
        for (const std::string& f : fields) defs.push_back(tb::xbase::field(f, 'C', 30));
        for (const std::string& f : numbers) defs.push_back(tb::xbase::field(f, 'N', 9, 4));
        Row r = row;
        if (r.empty())
            for (const std::string& f : fields) r.push_back({f, txt("OLD")});
        tbtest::makeTable(dataFile(table + ".dbf"), defs, {r});
    }
    tb::data::Cursor& open(const std::string& alias, const std::string& table = {}) {
        auto& c = session.open(alias, dataFile((table.empty() ? alias : table) + ".dbf"));
        c.setBuffering(tb::data::Buffering::Table);
        return c;
    }
    void touch(const char* file) { std::ofstream(dataFile(file)).put(' '); }
    static std::string t(const tb::data::Cursor& c, const char* f) {
        return tb::data::trimRight(c.text(f));
    }
};

}  // namespace tbtest

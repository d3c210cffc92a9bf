// A temporary data folder with small tables, a session, variables and the scripted
// prompter, for the widget tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <filesystem>
#include <string>
#include <vector>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "ui/data_context.h"
#include "ui/keys.h"
#include "ui/scripted_prompter.h"
#include "program_fixture.h"
#include "xbase/table.h"

namespace tbtest {

namespace fs = std::filesystem;

// rows: values of the text fields in order.
inline void makeTable(const fs::path& file, const std::vector<tb::xbase::FieldDef>& fields,
                      const std::vector<std::vector<std::string>>& rows) {
    auto t = tb::xbase::Table::create(file, fields);
    for (const auto& r : rows) {
        tb::xbase::Record rec = t->blankRecord();
        for (size_t i = 0; i < r.size(); ++i) t->set(rec, int(i), tb::xbase::Value::text(r[i]));
        t->append(rec);
    }
}

class UiTest : public ProgramFixture {
  protected:
    UiTest() : ProgramFixture("tb_ui_") {}

    fs::path dataFile(const std::string& name) const { return root / "data" / name; }
};

// Shows w, makes it the active window and waits until it is.
inline bool activate(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

}  // namespace tbtest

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
#include "xbase/table.h"

namespace tbtest {

namespace fs = std::filesystem;

inline fs::path freshFolder(const std::string& name) {
    fs::path p = fs::temp_directory_path() /
                 ("tb_ui_" + name + "_" + std::to_string(QCoreApplication::applicationPid()));
    fs::remove_all(p);
    fs::create_directories(p / "data");
    return p;
}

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

class UiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = freshFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        vars.setText("cfsysdrv", root.string() + "/");
        vars.setText("cfi", "data/");
        paths = std::make_unique<tb::data::Paths>(vars, root);
        ctx = {&session, &vars, paths.get()};
        previous = tb::ui::programContext();
        tb::ui::setProgramContext(ctx);
        tb::ui::resetKeyBindings();
    }
    void TearDown() override {
        session.closeAll();
        tb::ui::setProgramContext(previous);
        tb::ui::resetKeyBindings();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    fs::path dataFile(const std::string& name) const { return root / "data" / name; }

    fs::path root;
    tb::data::Variables vars;
    std::unique_ptr<tb::data::Paths> paths;
    tb::data::Session session{"test"};
    tb::ui::DataContext ctx;
    tb::ui::DataContext previous;
    tb::ui::ScriptedPrompter prompter;
};

// Shows w, makes it the active window and waits until it is.
inline bool activate(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

}  // namespace tbtest

// A throw-away installation for the code tables: data folder, folder variables, the
// common-style session, the scripted prompter, and the code tables made from their
// definitions.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "codes/tables.h"
#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/reindex.h"
#include "support/tables.h"
#include "ui/data_context.h"
#include "ui/grid.h"
#include "ui/keys.h"
#include "ui/picker.h"
#include "ui/scripted_prompter.h"

namespace tbtest {

namespace fs = std::filesystem;

class CodesTest : public InstallFixture {
  protected:
    CodesTest() : InstallFixture("tb_codes_", {"cfi", "cfv", "cfs"}) {}

    using InstallFixture::make;
    void makeSleg(std::vector<tb::frame::RowValues> rows) {
        make(tb::codes::slegTable(), std::move(rows));
    }
    // The sign fields the MUTCD pickers write, opened under alias with table buffering.
    tb::data::Cursor& openSign(const std::string& alias, std::vector<tb::frame::RowValues> rows) {
        tb::frame::TableDef def;
        def.name = "sign";
        using tb::xbase::field;
        def.fields = {
            field("LEGEND", 'C', 12), field("MUTCD2", 'C', 12),     field("MUTCD3", 'C', 12),
            field("DESC", 'C', 60),   field("DESC2", 'C', 60),      field("DESC3", 'C', 60),
            field("COST", 'N', 8, 2), field("BACK_COLOR", 'C', 15), field("LEG_COLOR", 'C', 14),
            field("SIZE", 'C', 20),   field("MATTYPE", 'C', 40),    field("TYPE", 'C', 30),
            field("MANUF", 'C', 40)};
        if (!fs::exists(dataFile("sign.dbf"))) make(def, std::move(rows));
        tb::data::Cursor& c = session.open(alias, dataFile("sign.dbf"));
        c.setBuffering(tb::data::Buffering::Table);
        return c;
    }
};

// Runs fn on the picker once it is showing.
inline void whenPickerShown(std::function<void(tb::ui::Picker&)> fn) {
    QTimer::singleShot(0, [fn] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<tb::ui::Picker*>(w); p && p->isVisible()) {
                fn(*p);
                return;
            }
    });
}

inline void pickRow(tb::ui::Picker& p, int row) {
    p.list()->setCurrentIndex(p.list()->model()->index(row, 0));
    QTest::keyClick(p.list(), Qt::Key_Return);
}

}  // namespace tbtest

// A data folder with the item table and the tables its forms, pickers and viewers read,
// for the item form, picker, edit form and viewer tests.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "items/tables.h"
#include "support/tables.h"
#include "ui/bound_widgets.h"
#include "ui/grid.h"
#include "ui/picker.h"

namespace itemtest {

using tbtest::Row;

// Runs fn on the first visible top-level T once the event loop turns (a modal dialog
// that is about to open).
template <class T>
void whenShown(std::function<void(T&)> fn) {
    QTimer::singleShot(0, [fn] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) {
                fn(*t);
                return;
            }
        ADD_FAILURE() << "no " << T::staticMetaObject.className() << " showing";
    });
}

// Shows w, makes it the active window and waits until it is.
inline bool activate(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

inline QPushButton* buttonOf(QWidget& w, const QString& caption) {
    for (QPushButton* b : w.findChildren<QPushButton*>())
        if (b->text() == caption) return b;
    ADD_FAILURE() << "no button " << caption.toStdString();
    return nullptr;
}

// The first column of every row a picker lists.
inline QStringList rowsOf(tb::ui::Picker& p, int column = 0) {
    auto* m = p.list()->model();
    while (m->canFetchMore({})) m->fetchMore({});
    QStringList out;
    for (int r = 0; r < m->rowCount(); ++r) out << m->index(r, column).data().toString().trimmed();
    return out;
}

class ItemsTest : public tbtest::InstallFixture {
  protected:
    ItemsTest() : tbtest::InstallFixture("tb_items_", {"cfi"}) {}

    void SetUp() override {
        tbtest::InstallFixture::SetUp();
        vars.setText("cfinvloc", "");
        make({"raw", "name", "rrcp", "rsal", "radj", "sleg", "rinvloc"});
    }
    void items(const std::vector<Row>& rows) { addRows("raw", rows); }
    // One item row: number, location, active flag, then further cells.
    static Row item(const char* tagnum, const char* loc, const char* acode = "Y",
                    std::vector<tbtest::Cell> more = {}) {
        Row r = {{"TAGNUM", tagnum}, {"LOC", loc}, {"ACODE", acode}};
        for (auto& c : more) r.push_back(c);
        return r;
    }
    tb::data::Cursor& open(const char* alias, const char* table, const char* order = "") {
        auto& c = session.open(alias, dataFile(std::string(table) + ".dbf"));
        if (*order) c.setOrder(order);
        return c;
    }
    uint32_t count(const char* table) { return readTable(table)->recordCount(); }
};

}  // namespace itemtest

// The cells of both materials grids (the sign form's and the maintenance form's) read
// what the forms' boxes read, typed key by key as a user does at 1366 x 768: a date with or
// without its slashes, an impossible date and text in a number cell refused with the boxes'
// message, the editor keeping the focus and what was typed.
#include <QLineEdit>

#include "journey.h"
#include "purchasing/material_grid.h"
#include "signs/sign_form.h"
#include "ui/bound_widgets.h"
#include "ui/form_builder.h"
#include "ui/field_controller.h"
#include "ui/txtbtns.h"
#include "upkeep/maint_form.h"

namespace e2e {
namespace {

struct CellCase {
    const char* field;
    QString typed;
    QString stored;   // what the cell shows after Tab; empty: refused
    QString message;  // the message of a refusal
};

const std::vector<CellCase>& cellCases() {
    static const std::vector<CellCase> cases = {
        {"rcvdate", "12212026", "12/21/2026", {}},
        {"rcvdate", "12/20/2026", "12/20/2026", {}},
        {"rcvdate", "070426", "07/04/2026", {}},
        {"rcvdate", "13452025", {}, tb::ui::kInvalidDate},
        {"rcvdate", "02302026", {}, tb::ui::kInvalidDate},
        {"rcvqty", "abc", {}, tb::ui::kInvalidNumber},
        {"rcvqty", "7", "7", {}},
    };
    return cases;
}

class GridCells : public Journey {
  public:
    // The date of the usage file's last line as stored.
    std::string lastLineDate() {
        auto t = Table::open(dataFolder() / "rsal.dbf", OpenMode::ReadOnly);
        if (t->recordCount() == 0) return "none";
        const tb::xbase::Record rec = t->read(t->recordCount());
        return t->get(rec, t->fieldIndex("rcvdate")).asDate().dtos();
    }
    void SetUp() override {
        Journey::SetUp();
        showAt();
    }
    // Keys to whatever has the focus: the first opens the cell's editor, which takes the rest.
    void typeKeys(const QString& text) {
        for (QChar ch : text) {
            QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
            settle();
        }
    }
    // Each case typed into the grid's row: the current cell takes the keys as they come.
    void walk(tb::purchasing::MaterialGrid* g, int row, const char* where) {
        for (const CellCase& c : cellCases()) {
            const std::string name = std::string(where) + " " + c.field + " " + c.typed.toStdString();
            const QModelIndex at = g->model()->index(row, g->columnOf(c.field));
            focus(g);
            g->setCurrentIndex(at);
            settle();
            const QString before = at.data().toString().trimmed();
            prompter.clear();
            typeKeys(c.typed);
            key(Qt::Key_Tab);
            if (c.stored.isEmpty()) {
                EXPECT_TRUE(prompter.showed(c.message)) << name << ": "
                                                        << prompter.texts().join("|").toStdString();
                auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                ASSERT_NE(editor, nullptr) << name << ": the focus left the cell";
                EXPECT_TRUE(g->isAncestorOf(editor)) << name;
                EXPECT_EQ(g->currentIndex(), at) << name;
                EXPECT_FALSE(editor->text().isEmpty()) << name << ": what was typed is kept";
                key(Qt::Key_Escape);
                EXPECT_EQ(at.data().toString().trimmed(), before) << name;
            } else {
                EXPECT_TRUE(prompter.texts().filter("Invalid").isEmpty())
                    << name << ": " << prompter.texts().join("|").toStdString();
                const QString shown = at.data().toString().trimmed();
                if (QString(c.field) == u"rcvqty")
                    EXPECT_EQ(shown.toDouble(), c.stored.toDouble()) << name;
                else
                    EXPECT_EQ(shown, c.stored) << name;
                EXPECT_NE(g->currentIndex(), at) << name << ": Tab moves on";
            }
        }
    }
};

TEST_F(GridCells, TheSignFormsMaterialsGridReadsWhatItsBoxesRead) {
    ASSERT_EQ(run({"Data Entry", "Sign Master File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::signs::SignForm>();
    ASSERT_NE(form, nullptr);
    click(form->txtbtns1->cmdEdit);
    ASSERT_TRUE(form->txtbtns1->EditMode());
    form->flframe1->setCurrentIndex(3);
    settle();
    menu(form->Grid1, 1);  // Add Record
    const int row = form->Grid1->model()->rowCount() - 1;
    ASSERT_GE(row, 0);
    walk(form->Grid1, row, "sign form");
    // A refused cell left open stops the Save until it is read or given up.
    focus(form->Grid1);
    form->Grid1->setCurrentIndex(form->Grid1->model()->index(row, form->Grid1->columnOf("rcvdate")));
    settle();
    typeKeys(QStringLiteral("99999999"));
    prompter.clear();
    ASSERT_TRUE(form->Grid1->isAncestorOf(QApplication::focusWidget()))
        << QApplication::focusWidget()->metaObject()->className();
    click(form->txtbtns1->cmdAdd);
    EXPECT_TRUE(form->txtbtns1->EditMode()) << "Save waited for the cell";
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(form->Grid1->isAncestorOf(editor));
    EXPECT_EQ(editor->text(), "99/99/9999");
    EXPECT_TRUE(prompter.showed(tb::ui::kInvalidDate)) << prompter.texts().join("|").toStdString();
    key(Qt::Key_Escape);
    click(form->txtbtns1->cmdAdd);
    EXPECT_FALSE(form->txtbtns1->EditMode());
    const auto lines = rows("rsal");
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lastLineDate(), "20260704");
    EXPECT_EQ(lines.back().at("rcvqty"), "7");
}

TEST_F(GridCells, TheMaintenanceFormsMaterialsGridReadsWhatItsBoxesRead) {
    ASSERT_EQ(run({"Data Entry", "Sign Maintenance File Form"}).forms.size(), 1);
    auto* form = activeForm<tb::upkeep::MaintForm>();
    ASSERT_NE(form, nullptr);
    click(form->txtbtns1->cmdAdd);
    ASSERT_TRUE(form->txtbtns1->EditMode());
    type(form->box("maint2.sign_id"), "                   1");
    settle();
    form->flframe1->setCurrentIndex(1);
    settle();
    menu(form->Grid1, 1);  // Add Record
    ASSERT_EQ(form->Grid1->model()->rowCount(), 1);
    walk(form->Grid1, 0, "maintenance form");
    click(form->txtbtns1->cmdAdd);  // Save
    EXPECT_FALSE(form->txtbtns1->EditMode()) << prompter.texts().join("|").toStdString();
    EXPECT_EQ(lastLineDate(), "20260704");
    EXPECT_EQ(rows("rsal").back().at("rcvqty"), "7");
}

}  // namespace
}  // namespace e2e

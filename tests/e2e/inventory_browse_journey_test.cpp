// The inventory browses and usage report through a started program on the demo: from the
// item form's Browse, a range, F1 on the row showing its receipts, the quantity on hand
// changed in the editable window and saved, read back from the file; the usage report to
// its preset PDF from the Reports menu; and the usage and receipt forms' Browse landing on
// the line picked in the window.
#include <QProcess>

#include "items/history.h"
#include "items/raw_form.h"
#include "journey.h"
#include "purchasing/receipt_form.h"
#include "purchasing/usage_form.h"
#include "ui/browse_selection.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

using tb::ui::BrowseSelectionForm;

// The next modal is the browse screen: fill sets its values, then "Browse/New Filter";
// inWindow gets the window (its layout name checked), which it must leave.
void browseScreen(Journey& j, std::function<void(BrowseSelectionForm&)> fill, QString layout,
                  std::function<void(QDialog&, tb::ui::Grid&)> inWindow) {
    j.whenModal([&j, fill, layout, inWindow](QWidget* m) {
        auto* screen = qobject_cast<BrowseSelectionForm*>(m);
        if (!screen) {
            ADD_FAILURE() << "not a browse screen: " << m->windowTitle().toStdString();
            if (auto* d = qobject_cast<QDialog*>(m)) d->reject();
            return;
        }
        fill(*screen);
        j.whenModal([layout, inWindow](QWidget* w) {
            EXPECT_EQ(w->objectName(), layout);
            auto* grid = w->findChild<tb::ui::Grid*>();
            ASSERT_NE(grid, nullptr);
            QAbstractItemModel* model = grid->model();
            while (model->canFetchMore({})) model->fetchMore({});
            inWindow(*static_cast<QDialog*>(w), *grid);
        });
        screen->button(QStringLiteral("cmdcont"))->click();
    });
}

TEST_F(Journey, ItemBrowseViewersAndAnOnHandEditThenTheUsageReportAndTransactionBrowses) {
    ASSERT_EQ(run({"Data Entry", "Consumable Inventory", "Inventory Master File Form"}).forms,
              QStringList{"RAW"});
    auto* items = activeForm<tb::items::RawForm>();
    ASSERT_NE(items, nullptr);

    QStringList receipts;
    QString viewerTitle;
    bool keysWhileOpen = false;
    browseScreen(
        *this,
        [](BrowseSelectionForm& s) {
            for (const char* v : {"btagnumB", "etagnumB"}) s.context().vars->setText(v, "R1-1 30");
            s.context().vars->setText("brsed1", "Yes");
            s.context().vars->setText("chgqoh", "Yes");
        },
        "rawVW",
        [&](QDialog& w, tb::ui::Grid& grid) {
            QAbstractItemModel* m = grid.model();
            ASSERT_EQ(m->rowCount(), 1);
            keysWhileOpen = tb::items::historyKeyBound(Qt::Key_F4);
            grid.setCurrentIndex(m->index(0, 0));
            // F1: the receipts of the highlighted item at its location.
            whenModal([&](QWidget* v) {
                viewerTitle = v->windowTitle();
                auto* vg = v->findChild<tb::ui::Grid*>();
                for (int r = 0; vg && r < vg->model()->rowCount(); ++r)
                    receipts << vg->model()->index(r, 5).data().toString().trimmed();
                QTest::keyClick(v, Qt::Key_Escape);
            });
            QTest::keyClick(&grid, Qt::Key_F1);
            settle();
            // The quantity on hand typed in the editable window.
            QApplication::setActiveWindow(&w);
            grid.setFocus(Qt::MouseFocusReason);
            const QModelIndex onHand = m->index(0, 2);
            grid.setCurrentIndex(onHand);
            grid.edit(onHand);
            QLineEdit* editor = nullptr;
            for (auto* e : grid.viewport()->findChildren<QLineEdit*>())
                if (e->isVisible()) editor = e;
            if (!editor) {
                ADD_FAILURE() << "no cell editor";
                w.reject();
                return;
            }
            editor->clear();
            QTest::keyClicks(editor, "20");
            QTest::keyClick(editor, Qt::Key_Return);
            settle();
            QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier);
        });
    click(items->txtbtns1->cmdBrowse);
    settle();
    EXPECT_TRUE(keysWhileOpen);
    EXPECT_FALSE(tb::items::historyKeyBound(Qt::Key_F1));
    EXPECT_EQ(viewerTitle, "RECEIPT ENTRIES - PRESS ESC TO QUIT or CTRL+W TO SAVE");
    EXPECT_EQ(receipts, QStringList({"03/12/2025", "11/05/2024"}));  // newest first
    EXPECT_FALSE(items->txtbtns1->EditMode());
    for (const auto& r : rows("raw"))
        if (r.at("tagnum") == "R1-1 30" && r.at("loc") == "MAIN") {
            EXPECT_EQ(r.at("qtyhand"), "20");
        }
    expectIndexesSound(dataFolder() / "raw.dbf");
    closeForms();

    // The usage report to its preset PDF name.
    QString preset;
    whenPdfToPreset(preset);
    const Outcome o = run({"Reports", "Inventory Usage Reports"});
    EXPECT_EQ(o.dialogs, QStringList{"Inventory Usage Report Selection"});
    EXPECT_TRUE(preset.endsWith("pdffiles/KVTUSE2.pdf"));
    ASSERT_TRUE(fs::exists(preset.toStdString())) << o.describe();
    QProcess text;
    text.start("pdftotext", {"-layout", preset, "-"});
    ASSERT_TRUE(text.waitForFinished(20000));
    const QString page = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* item : {"R2-1 24", "POST-U-10"})
        EXPECT_TRUE(page.contains(item)) << item << " not in\n" << page.toStdString();

    // The usage and receipt forms' Browse: the form stands on the line picked in the window.
    struct Form {
        QStringList menu;
        QString layout;
        const char* alias;
    } forms[] = {
        {{"Data Entry", "Consumable Inventory", "Inventory Usage Transaction File Form"}, "rsalNE",
         "rsal"},
        {{"Data Entry", "Consumable Inventory", "Inventory Receipt Transaction File Form"},
         "rrcpNE", "rrcp"},
    };
    for (const Form& f : forms) {
        SCOPED_TRACE(f.alias);
        ASSERT_EQ(run(f.menu).forms.size(), 1);
        tb::ui::FlForm* form = activeForm<tb::ui::FlForm>();
        ASSERT_NE(form, nullptr);
        tb::data::Cursor& c = *form->context().session->find(f.alias);
        tb::data::RecNo picked = 0;
        browseScreen(
            *this, [](BrowseSelectionForm&) {}, f.layout,
            [&](QDialog& w, tb::ui::Grid& grid) {
                QAbstractItemModel* m = grid.model();
                ASSERT_GE(m->rowCount(), 2);
                grid.setCurrentIndex(m->index(m->rowCount() - 1, 0));
                picked = grid.cursorModel()->recnoAt(m->rowCount() - 1);
                QTest::keyClick(&w, Qt::Key_W, Qt::ControlModifier);
            });
        click(form->txtbtns1->cmdBrowse);
        settle();
        EXPECT_NE(picked, 0);
        EXPECT_EQ(c.recno(), picked);
        EXPECT_FALSE(form->txtbtns1->EditMode());
        closeForms();
    }
    EXPECT_TRUE(o.errors.isEmpty()) << o.describe();
}

}  // namespace
}  // namespace e2e

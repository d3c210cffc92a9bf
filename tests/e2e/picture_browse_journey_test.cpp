// The picture browse through the menus of a started program on the demo: the matching
// form's Browse, a road-name range typed into the screen, "Browse/New Filter", the window
// showing only the picture records inside it in photo date and time order, left with
// Escape: the form is back on its record and moves through the records of the range.
#include "journey.h"
#include "pictures/signpic_form.h"
#include "support/tables.h"
#include "ui/bound_widgets.h"
#include "ui/browse_selection.h"
#include "ui/txtbtns.h"

namespace e2e {
namespace {

class PictureBrowse : public Journey {
  protected:
    void beforeStart() override {
        tbtest::addRows(dataFolder() / "signpic.dbf",
                        {
                            {{"road_name", "BIRCH HOLLOW ROAD"}, {"date", "20250611"}},
                            {{"road_name", "ASH LANE"}, {"date", "20250612"}, {"gpstime", "09:00:00"}},
                            {{"road_name", "ASH LANE"}, {"date", "20250612"}, {"gpstime", "08:00:00"}},
                        });
    }
};

TEST_F(PictureBrowse, ARoadNameRangeShowsOnlyItsPictures) {
    const Outcome o =
        run({"Maintenance", "Work with Pictures", "Match picture records with Sign Master File Records"});
    ASSERT_EQ(o.forms, QStringList{"SIGNPIC"}) << o.describe();
    auto* form = activeForm<tb::pictures::SignpicForm>();
    ASSERT_NE(form, nullptr);
    tb::data::Cursor& pictures = form->context().session->cursor("signpic");
    const tb::data::RecNo shownBefore = pictures.recno();

    QStringList shown;
    whenModal([&](QWidget* m) {
        auto* screen = qobject_cast<tb::ui::BrowseSelectionForm*>(m);
        ASSERT_NE(screen, nullptr) << m->windowTitle().toStdString();
        EXPECT_EQ(screen->windowTitle(), "Sign Picture File Browse");
        QApplication::setActiveWindow(screen);
        for (const auto& [box, text] : {std::pair{"s1roadnameb6", "ash"}, {"s1roadnamee6", "b"}}) {
            auto* w = screen->findChild<tb::ui::TextBox*>(box);
            ASSERT_NE(w, nullptr) << box;
            w->setFocus(Qt::MouseFocusReason);
            w->selectAll();
            QTest::keyClicks(w, text);
        }
        whenModal([&](QWidget* w) {
            EXPECT_EQ(w->objectName(), "signpic");
            auto* grid = w->findChild<tb::ui::Grid*>();
            ASSERT_NE(grid, nullptr);
            QAbstractItemModel* model = grid->model();
            while (model->canFetchMore({})) model->fetchMore({});
            for (int r = 0; r < model->rowCount(); ++r)
                shown << model->index(r, 2).data().toString().trimmed() + " " +
                             model->index(r, 1).data().toString().trimmed();
            QApplication::setActiveWindow(w);
            QTest::keyClick(w, Qt::Key_Escape);
        });
        click(screen->button(QStringLiteral("cmdcont")));
    });
    click(form->txtbtns1->cmdBrowse);
    settle();
    EXPECT_EQ(shown, QStringList({"ASH LANE 08:00:00", "ASH LANE 09:00:00"}));
    EXPECT_EQ(pictures.recno(), shownBefore);
    EXPECT_FALSE(form->txtbtns1->EditMode());
    // The range stays on the form's picture file, in photo order.
    QStringList walked;
    pictures.goTop();
    for (bool more = !pictures.eof(); more; more = pictures.skip(1))
        walked << QString::fromStdString(tb::data::trimRight(pictures.text("gpstime")));
    EXPECT_EQ(walked, QStringList({"08:00:00", "09:00:00"}));
    closeForms();
}

}  // namespace
}  // namespace e2e

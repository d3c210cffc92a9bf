// The picture browse through a started program on the demo: a road-name range typed into
// the screen, "Browse/New Filter", the window showing only the picture records inside it
// in photo date and time order, left with Escape.
#include "frame/menu_targets.h"
#include "journey.h"
#include "support/tables.h"
#include "ui/bound_widgets.h"
#include "ui/browse_selection.h"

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
    ASSERT_TRUE(tb::frame::runMenuTarget("brssignp", tb::ui::programContext(), &app().context()));
    settle();
    EXPECT_EQ(shown, QStringList({"ASH LANE 08:00:00", "ASH LANE 09:00:00"}));
    EXPECT_EQ(tb::ui::lastKey(), Qt::Key_Escape);
}

}  // namespace
}  // namespace e2e

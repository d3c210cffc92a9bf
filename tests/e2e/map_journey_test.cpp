// Signs on the map through the menus of a started program on the demo: Reports > Display
// Signs on Google Maps opens the one map window over every sign, Show Map loads the
// offline page, and a click on it is logged through the bridge.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "journey.h"
#include "maps/map_window.h"

namespace e2e {
namespace {

class MapJourney : public Journey {
  protected:
    void SetUp() override {
        Journey::SetUp();
        saved = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(root.string()));
    }
    void TearDown() override {
        delete tb::maps::MapWindow::current();
        QDir::setCurrent(saved);
        Journey::TearDown();
    }
    QString saved;
};

TEST_F(MapJourney, SignsOnTheOfflineMapAndAClickLogged) {
    if (!QFile::exists(QStringLiteral("/usr/share/javascript/leaflet/leaflet.js")))
        GTEST_SKIP() << "the local map library is not installed";
    run({"Reports", "Display Signs on Google Maps"});
    tb::maps::MapWindow* w = tb::maps::MapWindow::current();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Location on Google Maps");
    EXPECT_EQ(w->descriptions()->count(), static_cast<int>(rows("sign").size()));
    QSignalSpy loaded(w, &tb::maps::MapWindow::pageLoaded);
    QSignalSpy clicked(w->bridge(), &tb::maps::ClickBridge::clicked);
    click(w->findChild<QPushButton*>("cmdMostrar"));
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(QFile::exists(QString::fromStdString((root / "MiHtml.htm").string())));
    const auto bridgeReady = [&] {
        bool ready = false, done = false;
        w->browser()->page()->runJavaScript(QStringLiteral("tbBridge !== null"), [&](const QVariant& v) {
            ready = v.toBool();
            done = true;
        });
        return QTest::qWaitFor([&] { return done; }, 5000) && ready;
    };
    ASSERT_TRUE(QTest::qWaitFor(bridgeReady, 20000));
    w->browser()->page()->runJavaScript(QStringLiteral(
        "document.getElementById('map').dispatchEvent(new MouseEvent('click', "
        "{bubbles: true, cancelable: true, clientX: 40, clientY: 40, view: window}));"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 20000));
    QFile log(QString::fromStdString((root / "testfile.txt").string()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("......Latitude="));
}

}  // namespace
}  // namespace e2e

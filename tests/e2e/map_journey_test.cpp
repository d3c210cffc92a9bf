// Signs on the map through the menus of a started program on the demo: Reports > Display
// Signs on Google Maps opens the one map window over every sign (a road name outside ASCII
// shown as stored), Show Map loads the offline page, and a click on it is logged through the
// bridge.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "frame/reindex.h"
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
    {
        // A road name with a letter outside ASCII, as the table's code page stores it.
        auto t = tb::frame::openIndexed(dataFolder() / "sign.dbf", OpenMode::Shared);
        ASSERT_TRUE(t->lockRecord(1));
        tb::xbase::Record rec = t->read(1);
        t->set(rec, t->fieldIndex("road_name"), tb::xbase::Value::text("CA\xD1ON RD"));
        t->write(1, rec);
        t->unlockRecord(1);
    }
    run({"Reports", "Display Signs on Google Maps"});
    tb::maps::MapWindow* w = tb::maps::MapWindow::current();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Location on Google Maps");
    EXPECT_EQ(w->descriptions()->count(), static_cast<int>(rows("sign").size()));
    int named = 0;
    for (int i = 0; i < w->descriptions()->count(); ++i) {
        const QString d = w->descriptions()->itemText(i);
        EXPECT_FALSE(d.contains(QChar::ReplacementCharacter)) << d.toStdString();
        if (d.contains(QStringLiteral("-CA\u00D1ON RD-"))) ++named;
    }
    EXPECT_EQ(named, 1);
    QSignalSpy loaded(w, &tb::maps::MapWindow::pageLoaded);
    QSignalSpy clicked(w->bridge(), &tb::maps::ClickBridge::clicked);
    click(w->findChild<QPushButton*>("cmdMostrar"));
    ASSERT_TRUE(loaded.wait(30000));
    EXPECT_TRUE(QFile::exists(QString::fromStdString((root / "MiHtml.htm").string())));
    EXPECT_EQ(w->browser()->url().scheme(), "tbmap") << "the page is never opened as a file";
    // The channel connects in the window's own script world.
    const auto bridgeReady = [&] {
        bool ready = false, done = false;
        w->browser()->page()->runJavaScript(QStringLiteral("window.tbBridgeReady === true"),
                                            QWebEngineScript::ApplicationWorld,
                                            [&](const QVariant& v) {
                                                ready = v.toBool();
                                                done = true;
                                            });
        return QTest::qWaitFor([&] { return done; }, 5000) && ready;
    };
    ASSERT_TRUE(QTest::qWaitFor(bridgeReady, 20000));
    // The user's click on the map, away from its controls and marker: only such a click logs.
    QWidget* surface = w->browser()->focusProxy();
    ASSERT_NE(surface, nullptr);
    const QPoint at(100, 250);
    QTest::mouseMove(surface, at);
    QTest::mousePress(surface, Qt::LeftButton, {}, at);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, at, 20);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 20000));
    QFile log(QString::fromStdString((root / "testfile.txt").string()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll()).contains("......Latitude="));
}

}  // namespace
}  // namespace e2e

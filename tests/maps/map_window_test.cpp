// The map window: one open at a time, the page written at Show Map with the browser's size,
// the bridge's log line and its refusals, and a click on the offline page coming back.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QWebEngineView>
#include <cmath>

#include "maps/map_window.h"
#include "support/temp_dir.h"
#include "ui/scripted_prompter.h"

using namespace tb::maps;

namespace {

class MapWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = QString::fromStdString(tbtest::makeTempDir("tb_map_").string());
        saved = QDir::currentPath();
        QDir::setCurrent(dir);
        QSettings().remove(QStringLiteral("maps"));
    }
    void TearDown() override {
        if (MapWindow* w = MapWindow::current()) delete w;
        QDir::setCurrent(saved);
        QDir(dir).removeRecursively();
    }
    static QString readAll(const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<none>");
    }
    QString dir, saved;
    tb::ui::ScriptedPrompter prompter;
};

std::vector<MapPoint> twoPoints() {
    return {{QStringLiteral("STOP-MAIN ST-1"), 40.5, -83.25, 20}, {QStringLiteral("YIELD-OAK-2"), 0, 0, 20}};
}

}  // namespace

TEST_F(MapWindowTest, BridgeWritesTheLogLineAndTakesOnlyNumbers) {
    const QString log = dir + "/testfile.txt";
    ASSERT_TRUE(resetClickLog(log));
    ClickBridge bridge(log);
    QSignalSpy refused(&bridge, &ClickBridge::refused);
    EXPECT_TRUE(bridge.logClick(40.5, -83.25).isEmpty());
    EXPECT_TRUE(bridge.logClick(QStringLiteral("40.5"), -83.25).isEmpty());
    EXPECT_TRUE(bridge.logClick(1.0, QStringLiteral("x\r\nforged")).isEmpty());
    EXPECT_TRUE(bridge.logClick(std::nan(""), 1.0).isEmpty());
    EXPECT_TRUE(bridge.logClick(QVariant(), 1.0).isEmpty());
    EXPECT_EQ(refused.count(), 4);
    const QStringList lines = readAll(log).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(" ......Latitude=40.5 Longitude=-83.25")) << lines[0].toStdString();
    // A log removed while the window is open is not made anew: the page gets the error.
    QFile::remove(log);
    const QVariantMap err = bridge.logClick(1.0, 2.0);
    EXPECT_FALSE(err.value("description").toString().isEmpty());
    EXPECT_FALSE(QFile::exists(log));
}

TEST_F(MapWindowTest, OpeningAWindowClosesTheOpenOneAndEmptiesTheLog) {
    QFile f(dir + "/testfile.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("old line\r\n");
    f.close();
    QPointer<MapWindow> first = MapWindow::open(MapWindowSetup{}, twoPoints());
    EXPECT_EQ(readAll(dir + "/testfile.txt"), "");
    EXPECT_EQ(first->size(), QSize(475, 365));
    EXPECT_EQ(first->descriptions()->count(), 2);
    EXPECT_EQ(first->descriptions()->currentIndex(), 0);
    EXPECT_EQ(first->browser()->geometry().width(), 473);
    f.open(QIODevice::WriteOnly);
    f.write("kept\r\n");
    f.close();
    MapWindowSetup quick;
    quick.caption = QStringLiteral("Example with Google Maps");
    quick.button = QStringLiteral("Show map");
    quick.resetLog = false;
    quick.layout = false;
    MapWindow* second = MapWindow::open(quick, {{QStringLiteral("Mark1"), 1, 2, 14}});
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(MapWindow::current(), second);
    EXPECT_EQ(second->browser()->size(), QSize(450, 300));
    EXPECT_EQ(readAll(dir + "/testfile.txt"), "kept\r\n");
}

TEST_F(MapWindowTest, ShowMapWritesThePageWithTheBrowsersSizeAtThatMoment) {
    MapWindow* w = MapWindow::open(MapWindowSetup{}, twoPoints());
    w->descriptions()->setCurrentIndex(0);
    w->showMap();
    const QSize first = w->browser()->size();
    EXPECT_TRUE(readAll(w->pagePath()).contains(QStringLiteral("width: %1px; height: %2px").arg(first.width()).arg(first.height())));
    EXPECT_TRUE(readAll(w->pagePath()).contains("setView([40.500000,-83.250000], 20)"));
    w->resize(600, 500);
    w->descriptions()->setCurrentIndex(1);
    w->showMap();
    EXPECT_EQ(w->browser()->size(), QSize(598, 500 - 24 - 2));
    EXPECT_TRUE(readAll(w->pagePath()).contains("width: 598px"));
    EXPECT_TRUE(readAll(w->pagePath()).contains("setView([0.000000,0.000000], 20)"));
}

TEST_F(MapWindowTest, TheOfflinePageLoadsAndAClickComesBackThroughTheBridge) {
    if (!QFile::exists(QStringLiteral("/usr/share/javascript/leaflet/leaflet.js")))
        GTEST_SKIP() << "the local map library is not installed";
    MapWindow* w = MapWindow::open(MapWindowSetup{}, twoPoints());
    QSignalSpy loaded(w, &MapWindow::pageLoaded);
    QSignalSpy clicked(w->bridge(), &ClickBridge::clicked);
    QSignalSpy alerts(w, &MapWindow::alertShown);
    w->showMap();
    ASSERT_TRUE(loaded.wait(30000));
    ASSERT_TRUE(loaded.first().first().toBool());
    // The channel connects once the page has run its load handler.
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
    EXPECT_DOUBLE_EQ(clicked.first().at(0).toDouble(), 40.5);
    EXPECT_DOUBLE_EQ(clicked.first().at(1).toDouble(), -83.25);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.first().first().toString(),
              "Coordinates at the clicked map point:.....Latitude=40.5,Longitude=-83.25......registered in testfile.txt");
    EXPECT_TRUE(readAll(dir + "/testfile.txt").contains("......Latitude=40.5 Longitude=-83.25"));
}

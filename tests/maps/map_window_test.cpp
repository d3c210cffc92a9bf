// The map window: one open at a time, the page written at Show Map with the browser's size,
// the bridge's log line and its refusals, and a click on the offline page coming back.
#include "maps/map_window.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <cmath>
#include <limits>

#include "support/loopback_server.h"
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

// The window of twoPoints after Show Map, its page loaded; null (a failure) when it is not.
MapWindow* showLoaded(const MapWindowSetup& setup = {}) {
    MapWindow* w = MapWindow::open(setup, twoPoints());
    QSignalSpy loaded(w, &MapWindow::pageLoaded);
    w->showMap();
    if (!loaded.wait(30000) || !loaded.first().first().toBool()) {
        ADD_FAILURE() << "the page did not load";
        return nullptr;
    }
    return w;
}

// The result of a script run in the page, in its own world or the window's.
QVariant js(QWebEnginePage* page, const QString& script,
            quint32 world = QWebEngineScript::MainWorld) {
    QVariant result;
    bool done = false;
    page->runJavaScript(script, world, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return done; }, 10000)) << script.toStdString();
    return result;
}

// A click of the user on the page at p of the browser, as the window system hands it over
// (on the map, away from its controls and its marker).
void userClick(MapWindow* w, QPoint p = QPoint(100, 250)) {
    QWidget* surface = w->browser()->focusProxy();
    ASSERT_NE(surface, nullptr);
    QTest::mouseMove(surface, p);
    QTest::mousePress(surface, Qt::LeftButton, {}, p);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, p, 20);
}

// The window's channel has connected (in the window's own script world).
bool bridgeReady(QWebEnginePage* page) {
    return QTest::qWaitFor(
        [&] {
            return js(page, QStringLiteral("window.tbBridgeReady === true"),
                      QWebEngineScript::ApplicationWorld)
                .toBool();
        },
        20000);
}

// What a page script gets when it tries to read local files: "refused" for each.
void expectNoLocalFileRead(QWebEnginePage* page, const QString& dir) {
    QFile secret(dir + "/secret.txt");
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("local secret");
    secret.close();
    const QStringList urls = {
        QUrl::fromLocalFile(dir + "/secret.txt").toString(),
        QUrl::fromLocalFile(dir + "/MiHtml.htm").toString(),
        QStringLiteral("file:///etc/hostname"),
        QStringLiteral("tbmap://map/leaflet/../../../../etc/hostname"),
        QStringLiteral("tbmap://map/leaflet/%2e%2e/%2e%2e/%2e%2e/etc/hostname"),
        QStringLiteral("tbmap://map/leaflet/leaflet.js/../../1/../../etc/hostname")};
    js(page, QStringLiteral("window.tbReads = {};"));
    for (const QString& url : urls) {
        js(page,
           QStringLiteral("(function(u) { window.tbReads[u] = 'pending';"
                          "  fetch(u).then(function(r) { return r.text(); })"
                          "    .then(function(t) { window.tbReads[u] = 'read:' + t; },"
                          "          function() { window.tbReads[u] = 'refused'; }); })('%1');")
               .arg(url));
    }
    for (const QString& url : urls) {
        const QString read = QStringLiteral("window.tbReads['%1']").arg(url);
        ASSERT_TRUE(QTest::qWaitFor([&] { return js(page, read).toString() != "pending"; }, 20000))
            << url.toStdString();
        EXPECT_EQ(js(page, read).toString(), "refused") << url.toStdString();
    }
    // Nor is the file opened as the page itself, even when the program is asked to.
    QSignalSpy finished(page, &QWebEnginePage::loadFinished);
    page->load(QUrl(urls[0]));
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_FALSE(finished.first().first().toBool());
    EXPECT_EQ(page->url().scheme(), "tbmap");
    EXPECT_FALSE(js(page, QStringLiteral("document.documentElement.textContent"))
                     .toString()
                     .contains("local secret"));
}

}  // namespace

TEST_F(MapWindowTest, BridgeWritesTheLogLineAndTakesOnlyNumbers) {
    const QString log = dir + "/testfile.txt";
    ASSERT_TRUE(resetClickLog(log));
    ClickBridge bridge(log);
    QSignalSpy refused(&bridge, &ClickBridge::refused);
    QSignalSpy clicked(&bridge, &ClickBridge::clicked);
    QSignalSpy failed(&bridge, &ClickBridge::failed);
    bridge.logClick(40.5, -83.25);
    bridge.logClick(QStringLiteral("40.5"), -83.25);
    bridge.logClick(1.0, QStringLiteral("x\r\nforged"));
    bridge.logClick(std::nan(""), 1.0);
    bridge.logClick(QVariant(), 1.0);
    // Only positions that exist.
    bridge.logClick(90.0000001, 0.0);
    bridge.logClick(-90.5, 0.0);
    bridge.logClick(0.0, 180.0001);
    bridge.logClick(0.0, -1e300);
    bridge.logClick(1e300, 0.0);
    bridge.logClick(std::numeric_limits<double>::infinity(), 0.0);
    EXPECT_EQ(refused.count(), 10);
    bridge.logClick(-90, 180);
    bridge.logClick(90.0, -180.0);
    EXPECT_EQ(refused.count(), 10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 3; }, 10000));
    const QStringList lines = readAll(log).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(" ......Latitude=40.5 Longitude=-83.25")) << lines[0].toStdString();
    EXPECT_TRUE(lines[2].endsWith(" ......Latitude=90 Longitude=-180")) << lines[2].toStdString();
    // A log removed while the window is open is not made anew: the page gets the error.
    QFile::remove(log);
    bridge.logClick(1.0, 2.0);
    ASSERT_TRUE(failed.wait(10000));
    EXPECT_EQ(failed.first().at(0).toInt(), 53);
    EXPECT_EQ(failed.first().at(1).toString(), "File not found");
    EXPECT_EQ(clicked.count(), 3);
    EXPECT_FALSE(QFile::exists(log));
}

// The interface thread never waits for the log: a log that blocks its writer (a pipe no one
// reads yet) leaves the click's call free to return, and the line comes once it is read.
TEST_F(MapWindowTest, BridgeWritesOffTheInterfaceThread) {
    const QString pipe = dir + "/testfile.txt";
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    ClickBridge bridge(pipe);
    QSignalSpy clicked(&bridge, &ClickBridge::clicked);
    bridge.logClick(12.5, -170.25);  // returns while its writer waits for a reader
    QFile reader(pipe);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(reader.readAll()).endsWith(" ......Latitude=12.5 Longitude=-170.25\r\n"));
    ASSERT_TRUE(clicked.wait(10000));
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
    MapWindow* w = showLoaded();
    ASSERT_TRUE(w);
    QSignalSpy clicked(w->bridge(), &ClickBridge::clicked);
    QSignalSpy alerts(w, &MapWindow::alertShown);
    // The page is the program's own, never a file.
    EXPECT_EQ(w->browser()->url(), w->pageUrl());
    EXPECT_EQ(w->pageUrl().scheme(), "tbmap");
    EXPECT_TRUE(QFile::exists(w->pagePath()));
    EXPECT_TRUE(js(w->browser()->page(), QStringLiteral("typeof L !== 'undefined'")).toBool())
        << "the local map library came through the program's scheme";
    // The page's scripts see no channel and no bridge; the window's world has it.
    EXPECT_TRUE(
        js(w->browser()->page(),
           QStringLiteral("typeof qt === 'undefined' && typeof QWebChannel === 'undefined'"))
            .toBool());
    ASSERT_TRUE(bridgeReady(w->browser()->page()));
    userClick(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 20000));
    EXPECT_DOUBLE_EQ(clicked.first().at(0).toDouble(), 40.5);
    EXPECT_DOUBLE_EQ(clicked.first().at(1).toDouble(), -83.25);
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.first().first().toString(),
              "Coordinates at the clicked map point:.....Latitude=40.5,Longitude=-83.25......registered in testfile.txt");
    EXPECT_TRUE(readAll(dir + "/testfile.txt").contains("......Latitude=40.5 Longitude=-83.25"));
}

// The page's scripts reach the bridge only through a click of the user, one message per
// click, and only with numbers in range: a script writing lines in a loop writes none.
TEST_F(MapWindowTest, ThePageReachesTheBridgeOnlyWithAClickInRange) {
    if (!QFile::exists(QStringLiteral("/usr/share/javascript/leaflet/leaflet.js")))
        GTEST_SKIP() << "the local map library is not installed";
    MapWindow* w = showLoaded();
    ASSERT_TRUE(w);
    QSignalSpy clicked(w->bridge(), &ClickBridge::clicked);
    QSignalSpy refused(w->bridge(), &ClickBridge::refused);
    QWebEnginePage* page = w->browser()->page();
    ASSERT_TRUE(bridgeReady(page));
    const auto lines = [&] { return readAll(dir + "/testfile.txt").split("\r\n", Qt::SkipEmptyParts); };
    // The page's scripts cannot reach the channel or its object at all.
    EXPECT_TRUE(js(page, QStringLiteral("typeof qt === 'undefined' && typeof QWebChannel === "
                                        "'undefined' && typeof tbBridgeReady === 'undefined'"))
                    .toBool());
    // Without a click: messages in a loop, a click made by a script, the page's own function.
    js(page, QStringLiteral("for (var i = 0; i < 2000; ++i) window.postMessage({tbClick: [12.5, -170.25]}, '*');"
                            "document.getElementById('map').dispatchEvent(new MouseEvent('click', "
                            "{bubbles: true, cancelable: true, clientX: 100, clientY: 250, view: window}));"
                            "WriteToFile(1.5, 2.5);"));
    // The user's click: its one line, behind all of those.
    userClick(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 20000));
    js(page, QStringLiteral("for (var i = 0; i < 100; ++i) window.postMessage({tbClick: [1, 2]}, '*');"));
    EXPECT_EQ(refused.count(), 0);
    EXPECT_DOUBLE_EQ(clicked.first().at(0).toDouble(), 40.5);
    EXPECT_EQ(lines().size(), 1) << lines().join(" | ").toStdString();
    // A script first in line after a click spends it; out of range, it is refused.
    js(page, QStringLiteral("window.tbSpend = function() { window.postMessage({tbClick: [95, 10]}, '*'); };"
                            "window.addEventListener('click', tbSpend, true);"));
    userClick(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.count() == 1; }, 20000));
    userClick(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return refused.count() == 2; }, 20000));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(lines().size(), 1);
    // A log that is gone: the page shows the error lines instead.
    js(page, QStringLiteral("window.removeEventListener('click', tbSpend, true);"));
    QFile::remove(dir + "/testfile.txt");
    userClick(w);
    const QString shown = QStringLiteral(
        "(function() { var p = document.querySelector('pre'); return p ? p.textContent : ''; })()");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !js(page, shown).toString().isEmpty(); }, 20000));
    EXPECT_EQ(js(page, shown).toString(), "Error:\nNumber:53\nDescription:File not found");
    expectNoLocalFileRead(page, dir);
}

// The library is served from its folder only: no way up out of it, not even by a link.
TEST_F(MapWindowTest, TheLocalLibraryIsServedFromItsFolderOnly) {
    QDir(dir).mkpath(QStringLiteral("lib/images"));
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(dir + "/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(QStringLiteral("lib/leaflet.js"), "window.tbLibrary = 'served';");
    write(QStringLiteral("lib/leaflet.css"), "");
    write(QStringLiteral("outside.js"), "window.tbOutside = 'read';");
    write(QStringLiteral("lib/notes.txt"), "window.tbOutside = 'read';");
    ASSERT_TRUE(QFile::link(dir + "/outside.js", dir + "/lib/link.js"));
    QSettings().setValue(QStringLiteral("maps/leaflet"), dir + "/lib");
    MapWindow* w = showLoaded();
    ASSERT_TRUE(w);
    QWebEnginePage* page = w->browser()->page();
    EXPECT_EQ(js(page, QStringLiteral("window.tbLibrary")).toString(), "served");
    const QStringList refused = {QStringLiteral("tbmap://map/leaflet/%2e%2e/outside.js"),
                                 QStringLiteral("tbmap://map/leaflet/..%2foutside.js"),
                                 QStringLiteral("tbmap://map/leaflet/link.js"),
                                 QStringLiteral("tbmap://map/leaflet/notes.txt"),
                                 QStringLiteral("tbmap://map/leaflet/.%2e/outside.js"),
                                 QStringLiteral("tbmap://other/leaflet/leaflet.js"),
                                 QStringLiteral("tbmap://map/2/MiHtml.htm")};
    js(page, QStringLiteral("window.tbLoads = {};"));
    for (const QString& url :
         refused + QStringList{QStringLiteral("tbmap://map/leaflet/leaflet.js")})
        js(page, QStringLiteral("(function(u) { window.tbLoads[u] = 'pending'; var s = "
                                "document.createElement('script');"
                                " s.onload = function() { window.tbLoads[u] = 'loaded'; };"
                                " s.onerror = function() { window.tbLoads[u] = 'refused'; };"
                                " s.src = u; document.head.appendChild(s); })('%1');")
                     .arg(url));
    for (const QString& url :
         refused + QStringList{QStringLiteral("tbmap://map/leaflet/leaflet.js")}) {
        const QString state = QStringLiteral("window.tbLoads['%1']").arg(url);
        ASSERT_TRUE(QTest::qWaitFor([&] { return js(page, state).toString() != "pending"; }, 20000))
            << url.toStdString();
        EXPECT_EQ(
            js(page, state).toString(),
            url.endsWith("leaflet/leaflet.js") && !url.contains("other") ? "loaded" : "refused")
            << url.toStdString();
    }
    EXPECT_TRUE(js(page, QStringLiteral("typeof window.tbOutside === 'undefined'")).toBool());
}

// The script host of the settings on 127.0.0.1: the page asks it for the interface with the
// key, runs what it answers (a small stand-in of the interface), and still reads no file.
TEST_F(MapWindowTest, TheOnlinePageLoadsItsScriptFromTheScriptHostWithTheKey) {
    tbtest::LoopbackServer host;
    host.contentType = "text/javascript";
    host.body = R"(
var G_NORMAL_MAP = "normal", G_HYBRID_MAP = "hybrid";
function GBrowserIsCompatible() { return true; }
function GLatLng(a, b) { this.a = a; this.b = b; }
GLatLng.prototype.lat = function() { return this.a; };
GLatLng.prototype.lng = function() { return this.b; };
function GLargeMapControl() {} function GMapTypeControl() {} function GOverviewMapControl() {}
function GMap2(el) { this.el = el; window.tbMap = this; }
GMap2.prototype.addControl = function() {};
GMap2.prototype.setCenter = function(c, z) { this.c = c; this.z = z; this.el.textContent = "map"; };
GMap2.prototype.setMapType = function(t) { this.t = t; };
GMap2.prototype.getCenter = function() { return this.c; };
var GEvent = { addListener: function(m, name, f) { m.el.addEventListener(name, function() { f(); }); } };
function GUnload() {}
)";
    QSettings().setValue(QStringLiteral("maps/scriptHost"),
                         QStringLiteral("http://127.0.0.1:%1").arg(host.port()));
    QSettings().setValue(QStringLiteral("maps/key"),
                         QStringLiteral("ABQIAAAAtestkey0123456789abcdefghijklm"));
    MapWindowSetup setup;
    setup.type = MapType::Hybrid;
    MapWindow* w = showLoaded(setup);
    ASSERT_TRUE(w);
    QSignalSpy clicked(w->bridge(), &ClickBridge::clicked);
    QSignalSpy alerts(w, &MapWindow::alertShown);
    EXPECT_EQ(host.requests, 1);
    EXPECT_EQ(host.lastTarget, "/maps?file=api&v=2&key=ABQIAAAAtestkey0123456789abcdefghijklm");
    QWebEnginePage* page = w->browser()->page();
    EXPECT_EQ(js(page, QStringLiteral(
                           "tbMap.c.lat() + ',' + tbMap.c.lng() + ',' + tbMap.z + ',' + tbMap.t"))
                  .toString(),
              "40.5,-83.25,20,hybrid");
    EXPECT_EQ(js(page, QStringLiteral("document.getElementById('map').textContent")).toString(),
              "map");
    ASSERT_TRUE(bridgeReady(page));
    userClick(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 20000));
    ASSERT_EQ(alerts.count(), 1);
    EXPECT_EQ(alerts.first().first().toString(),
              "Coordinates at the clicked map "
              "point:.....Latitude=40.5,Longitude=-83.25......registered in testfile.txt");
    EXPECT_TRUE(readAll(dir + "/testfile.txt").contains("......Latitude=40.5 Longitude=-83.25"));
    expectNoLocalFileRead(page, dir);
    QSettings().remove(QStringLiteral("maps"));
}

// The page's alert, confirm and prompt come up as the program's own boxes, their text shown
// as it is: no markup drawn, no link to open.
TEST_F(MapWindowTest, ThePagesAlertsAndQuestionsShowTheirTextAsPlainText) {
    if (!QFile::exists(QStringLiteral("/usr/share/javascript/leaflet/leaflet.js")))
        GTEST_SKIP() << "the local map library is not installed";
    MapWindow* w = showLoaded();
    ASSERT_TRUE(w);
    QWebEnginePage* page = w->browser()->page();
    tb::ui::setPrompter(nullptr);  // the program's own boxes
    const QStringList markup = {
        QStringLiteral("<a href=\"file:///etc/passwd\">Coordinates</a>"),
        QStringLiteral("<img src=\"file:///usr/share/pixmaps/debian-logo.png\"><b>here</b>"),
    };
    for (const QString& text : markup) {
        for (const char* call : {"alert", "confirm", "prompt"}) {
            const std::string where = std::string(call) + ": " + text.toStdString();
            bool shown = false, plain = false;
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!box) return;
                for (QLabel* l : box->findChildren<QLabel*>()) {
                    if (l->text() != text) continue;
                    shown = true;
                    plain = l->textFormat() == Qt::PlainText;
                }
                box->reject();
            });
            poll.start(5);
            const QByteArray quoted = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
            js(page, QStringLiteral("%1(%2[0]); 'done'").arg(QLatin1String(call), QString::fromUtf8(quoted)));
            EXPECT_TRUE(shown) << where;
            EXPECT_TRUE(plain) << where;
        }
    }
    tb::ui::setPrompter(&prompter);
}

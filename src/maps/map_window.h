// The one map window: a list of points, "Show Map", and the browser showing the page of the
// chosen point. Opening a map window closes the one that was open. The page's clicks come
// back through a bridge that takes two numbers and appends the click log's line.
#pragma once

#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <QWidget>
#include <vector>

#include "maps/map_page.h"

class QComboBox;
class QPushButton;
class QThread;
class QWebEngineProfile;
class QWebEngineView;

namespace tb::maps {

// The click log: "maps/clickLog" of the settings, else testfile.txt in the current folder.
QString clickLogPath();
// Empties the click log (made anew, empty); false when it cannot be written.
bool resetClickLog(const QString& path);

// What the page may call. Anything but a latitude within ±90 and a longitude within ±180 is
// refused and logs nothing. The line is written on a thread of its own, in the order of the
// clicks: clicked() once it is in the log, failed() with the error's number and description
// when it is not (a log that is gone is not made anew).
class ClickBridge : public QObject {
    Q_OBJECT
  public:
    explicit ClickBridge(QString logPath, QObject* parent = nullptr);
    // Waits for the lines on their way.
    ~ClickBridge() override;
    Q_INVOKABLE void logClick(const QVariant& lat, const QVariant& lon);
    const QString& logPath() const { return path; }
  signals:
    void clicked(double lat, double lon);
    void refused();
    void failed(int number, const QString& description);

  private:
    QString path;
    QThread* writer = nullptr;
    QObject* log = nullptr;  // lives on writer
};

// The one object on the page's channel: logClick and nothing else (no signals, no properties
// of its own). The channel is open only to the window's own script world, which hands on a
// message of the two numbers from the page only after a click of the user on it.
class ClickPort : public QObject {
    Q_OBJECT
  public:
    explicit ClickPort(ClickBridge* bridge, QObject* parent = nullptr)
        : QObject(parent), bridge(bridge) {}
    Q_INVOKABLE void logClick(const QVariant& lat, const QVariant& lon) {
        if (bridge) bridge->logClick(lat, lon);
    }

  private:
    QPointer<ClickBridge> bridge;
};

struct MapWindowSetup {
    QString caption = QStringLiteral("Location on Google Maps");
    QString button = QStringLiteral("Show Map");
    MapType type = MapType::Normal;
    bool resetLog = true;   // the click log emptied at opening
    bool layout = true;     // the browser follows the window's size
};

class MapWindow : public QWidget {
    Q_OBJECT
  public:
    MapWindow(const MapWindowSetup& setup, std::vector<MapPoint> points, QWidget* parent = nullptr);
    ~MapWindow() override;

    // The open map window, if any.
    static MapWindow* current();
    // Opens a window (closing the open one) and shows it without waiting.
    static MapWindow* open(const MapWindowSetup& setup, std::vector<MapPoint> points);

    const std::vector<MapPoint>& points() const { return list; }
    QComboBox* descriptions() const { return cboDescrip; }
    QWebEngineView* browser() const { return oleIE; }
    ClickBridge* bridge() const { return bridge_; }
    // The page file of the last Show Map (written for the record; the browser is given the
    // same page from pageUrl, never the file).
    QString pagePath() const;
    QUrl pageUrl() const;
    // Show Map: writes the chosen point's page and shows it.
    void showMap();

  signals:
    void pageLoaded(bool ok);
    void alertShown(const QString& text);

  protected:
    void resizeEvent(QResizeEvent* e) override;

  private:
    void layoutBrowser();

    MapWindowSetup setup;
    std::vector<MapPoint> list;
    QComboBox* cboDescrip = nullptr;
    QPushButton* cmdMostrar = nullptr;
    QWebEngineView* oleIE = nullptr;
    ClickBridge* bridge_ = nullptr;
    int serial = 0;
};

// Before the first browser: the sandbox off when running as root (it refuses to start so),
// and the map pages' own scheme registered.
void prepareWebEngine();
// The browser profile of the map windows: no local file access, the pages and the local map
// library served by the program under kPageScheme.
QWebEngineProfile* mapProfile();

}  // namespace tb::maps

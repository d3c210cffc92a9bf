// The one map window: a list of points, "Show Map", and the browser showing the page of the
// chosen point. Opening a map window closes the one that was open. The page's clicks come
// back through a bridge that takes two numbers and appends the click log's line.
#pragma once

#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>
#include <vector>

#include "maps/map_page.h"

class QComboBox;
class QPushButton;
class QWebEngineView;

namespace tb::maps {

// The click log: "maps/clickLog" of the settings, else testfile.txt in the current folder.
QString clickLogPath();
// Empties the click log (made anew, empty); false when it cannot be written.
bool resetClickLog(const QString& path);

// What the page may call. Anything but two finite numbers is refused and logs nothing.
class ClickBridge : public QObject {
    Q_OBJECT
  public:
    explicit ClickBridge(QString logPath, QObject* parent = nullptr);
    // Empty on success; else {number, description} for the page's error lines.
    Q_INVOKABLE QVariantMap logClick(const QVariant& lat, const QVariant& lon);
    const QString& logPath() const { return path; }
  signals:
    void clicked(double lat, double lon);
    void refused();

  private:
    QString path;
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
    // The page file of the last Show Map.
    QString pagePath() const;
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
};

// Before the first browser: the sandbox off when running as root (it refuses to start so).
void prepareWebEngine();

}  // namespace tb::maps

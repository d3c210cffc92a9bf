#include "maps/map_window.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <cmath>
#include <unistd.h>

#include "ui/prompter.h"

namespace tb::maps {

namespace {

QPointer<MapWindow> openWindow;

// Alerts of the page go to the program's prompter.
class MapPage : public QWebEnginePage {
  public:
    MapPage(MapWindow* window, QObject* parent) : QWebEnginePage(parent), window(window) {}

  protected:
    void javaScriptAlert(const QUrl&, const QString& msg) override {
        emit window->alertShown(msg);
        ui::prompter().message(msg, ui::Buttons::Ok, ui::Icon::None, window->windowTitle());
    }

  private:
    MapWindow* window;
};

bool isNumber(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return std::isfinite(v.toDouble());
    default:
        return false;
    }
}

// The channel's page script, put into every page before its own scripts run.
QString channelScript() {
    QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(f.readAll());
}

}  // namespace

void prepareWebEngine() {
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QString clickLogPath() {
    const QString set = QSettings().value(QStringLiteral("maps/clickLog")).toString();
    return set.isEmpty() ? QDir::current().filePath(QStringLiteral("testfile.txt")) : set;
}

bool resetClickLog(const QString& path) {
    QFile::remove(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

ClickBridge::ClickBridge(QString logPath, QObject* parent) : QObject(parent), path(std::move(logPath)) {}

QVariantMap ClickBridge::logClick(const QVariant& lat, const QVariant& lon) {
    if (!isNumber(lat) || !isNumber(lon)) {
        emit refused();
        return {};
    }
    const double la = lat.toDouble(), lo = lon.toDouble();
    // Appended to the log as it stands; a log that is gone is not made anew.
    QFile f(path);
    if (!f.exists())
        return {{QStringLiteral("number"), 53}, {QStringLiteral("description"), QStringLiteral("File not found")}};
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return {{QStringLiteral("number"), static_cast<int>(f.error())},
                {QStringLiteral("description"), f.errorString()}};
    }
    const QByteArray line =
        (QDateTime::currentDateTime().toString(QStringLiteral("ddd MMM d yyyy HH:mm:ss")) + " " +
         clickLogText(la, lo) + "\r\n")
            .toUtf8();
    if (f.write(line) != line.size() || !f.flush()) {
        return {{QStringLiteral("number"), static_cast<int>(f.error())},
                {QStringLiteral("description"), f.errorString()}};
    }
    emit clicked(la, lo);
    return {};
}

MapWindow::MapWindow(const MapWindowSetup& s, std::vector<MapPoint> points, QWidget* parent)
    : QWidget(parent, Qt::Window), setup(s), list(std::move(points)) {
    prepareWebEngine();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(setup.caption);
    if (setup.resetLog) resetClickLog(clickLogPath());

    cboDescrip = new QComboBox(this);
    cboDescrip->setObjectName(QStringLiteral("cboDescrip"));
    cboDescrip->setEditable(false);
    for (const MapPoint& p : list) cboDescrip->addItem(p.descri);
    cboDescrip->setGeometry(1, 1, 300, 24);
    cmdMostrar = new QPushButton(setup.button, this);
    cmdMostrar->setObjectName(QStringLiteral("cmdMostrar"));
    cmdMostrar->setGeometry(306, 1, 100, 24);
    connect(cmdMostrar, &QPushButton::clicked, this, &MapWindow::showMap);

    oleIE = new QWebEngineView(this);
    oleIE->setObjectName(QStringLiteral("oleIE"));
    auto* page = new MapPage(this, oleIE);
    bridge_ = new ClickBridge(clickLogPath(), this);
    auto* channel = new QWebChannel(page);
    channel->registerObject(QStringLiteral("bridge"), bridge_);
    page->setWebChannel(channel);
    QWebEngineScript script;
    script.setName(QStringLiteral("qwebchannel"));
    script.setSourceCode(channelScript());
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    page->scripts().insert(script);
    oleIE->setPage(page);
    connect(oleIE, &QWebEngineView::loadFinished, this, &MapWindow::pageLoaded);

    resize(475, 365);
    if (setup.layout) {
        layoutBrowser();
    } else {
        oleIE->setGeometry(1, cmdMostrar->geometry().bottom() + 2, 450, 300);
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (!list.empty()) cboDescrip->setCurrentIndex(0);
}

MapWindow::~MapWindow() {
    if (openWindow == this) openWindow = nullptr;
}

MapWindow* MapWindow::current() { return openWindow.data(); }

MapWindow* MapWindow::open(const MapWindowSetup& setup, std::vector<MapPoint> points) {
    if (openWindow) {
        MapWindow* old = openWindow.data();
        openWindow = nullptr;
        old->close();
    }
    auto* w = new MapWindow(setup, std::move(points));
    openWindow = w;
    w->show();
    return w;
}

QString MapWindow::pagePath() const { return QDir::current().filePath(QStringLiteral("MiHtml.htm")); }

void MapWindow::showMap() {
    const int row = cboDescrip->currentIndex();
    if (row < 0 || row >= static_cast<int>(list.size())) return;
    QFile f(pagePath());
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(mapPage(list[row], setup.type, oleIE->size(), mapPageSettings()).toUtf8()) < 0) {
        ui::prompter().message(f.errorString(), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    f.close();
    oleIE->load(QUrl::fromLocalFile(QFileInfo(f).absoluteFilePath()));
}

void MapWindow::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (setup.layout) layoutBrowser();
}

void MapWindow::layoutBrowser() {
    const QRect b = cmdMostrar->geometry();
    oleIE->setGeometry(1, b.bottom() + 2, std::max(0, width() - 2), std::max(0, height() - b.height() - 2));
}

}  // namespace tb::maps

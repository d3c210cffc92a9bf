/*
 * Runs the map window, the browser inside it and the way back for clicks. showMap turns the chosen
 * point into a page, stores it in pages() under the window's serial and loads an address that
 * MapScheme answers from that store. A click travels from the page as a window message to the
 * injected script, over the web channel to ClickPort and ClickBridge, and from there to a writer
 * thread whose result returns as a signal. The scheme must be registered before the shared profile
 * is created, and a page must be stored before its address is loaded.
 */
#include "maps/map_window.h"

#include <unistd.h>

#include <QBuffer>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QThread>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>
#include <cmath>

#include "ui/error_boundary.h"
#include "ui/prompter.h"

namespace tb::maps {

namespace {

// A QPointer, so it turns null by itself once the window is deleted. open() and the destructor
// also clear it by hand.
QPointer<MapWindow> openWindow;

// The pages of the open windows by serial, as the scheme handler serves them.
QHash<int, QByteArray>& pages() {
    static QHash<int, QByteArray> all;
    return all;
}
// Counts up and is not reused, so a late request for a closed window's page cannot reach the page
// of a newer one. The first window gets 1.
int lastSerial = 0;

// Alerts and questions of the page go to the program's prompter. The main frame stays on the program's own
// pages; no frame opens a local file.
class MapPage : public QWebEnginePage {
  public:
    MapPage(MapWindow* window, QWebEngineProfile* profile, QObject* parent)
        : QWebEnginePage(profile, parent), window(window) {}

  protected:
    void javaScriptAlert(const QUrl&, const QString& msg) override {
        // Listeners hear of the alert before the prompter is asked to show it.
        emit window->alertShown(msg);
        ui::prompter().message(msg, ui::Buttons::Ok, ui::Icon::None, window->windowTitle());
    }
    // The page's other questions as well: plain text, never the browser's own dialogs.
    bool javaScriptConfirm(const QUrl&, const QString& msg) override {
        return ui::prompter().message(msg, ui::Buttons::OkCancel, ui::Icon::Question,
                                      window->windowTitle()) == ui::Answer::Ok;
    }
    bool javaScriptPrompt(const QUrl&, const QString& msg, const QString& defaultValue,
                          QString* result) override {
        const std::optional<QString> answer =
            ui::prompter().input(msg, window->windowTitle(), defaultValue);
        // No answer means the user cancelled; returning false makes the script's prompt() yield
        // null, unlike an empty text, which is a valid answer.
        if (!answer) return false;
        if (result) *result = *answer;
        return true;
    }
    // Only navigations pass here; scripts, styles and images of a page do not. A link to an https
    // page is therefore refused in the main frame but allowed in a subframe.
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) override {
        const QString scheme = url.scheme().toLower();
        if (isMainFrame) return scheme == QLatin1String(kPageScheme);
        return scheme != u"file" && scheme != u"qrc";
    }

  private:
    // Not owned. The page is a child of the browser view, which is itself a child of this window.
    MapWindow* window;
};

// tbmap://map/<serial>/MiHtml.htm: a window's page; tbmap://map/leaflet/<file>: a file of the
// local map library's folder (plain names only, nothing outside the folder).
class MapScheme : public QWebEngineUrlSchemeHandler {
  public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    void requestStarted(QWebEngineUrlRequestJob* job) override {
        const QUrl url = job->requestUrl();
        if (job->requestMethod() != "GET" || url.host() != u"map") {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // The patterns below see the decoded path, so an escaped dot or slash is judged as the
        // character it stands for.
        const QString path = url.path(QUrl::FullyDecoded);
        // Nine digits at most keep the serial within an int: 999999999 is below 2147483647, so
        // toInt() cannot overflow.
        static const QRegularExpression page(QStringLiteral("^/(\\d{1,9})/MiHtml\\.htm$"));
        if (const auto m = page.match(path); m.hasMatch()) {
            const auto it = pages().constFind(m.captured(1).toInt());
            if (it == pages().constEnd()) {
                job->fail(QWebEngineUrlRequestJob::UrlNotFound);
                return;
            }
            reply(job, "text/html", *it);
            return;
        }
        // Each part must start with a letter, digit, "_" or "-", which rules out "..", hidden
        // names and empty parts. "images/marker-icon.png" passes; "../x.js" does not.
        static const QRegularExpression lib(QStringLiteral(
            "^/leaflet/((?:[A-Za-z0-9_-][A-Za-z0-9_.-]*/)*[A-Za-z0-9_-][A-Za-z0-9_.-]*)$"));
        const auto m = lib.match(path);
        // A name that fails the pattern and a name with an unlisted ending both come out as an
        // empty type and are refused together. The endings are case-sensitive, and
        // "leaflet.js.map" has none of them.
        const QByteArray type = m.hasMatch() ? libraryType(m.captured(1)) : QByteArray();
        if (type.isEmpty()) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // canonicalFilePath() follows symbolic links and gives an empty text for something that
        // does not exist. Both sides are resolved, so a library folder that is itself a link still
        // matches its files.
        const QString dir = QFileInfo(mapPageSettings().leafletDir).canonicalFilePath();
        const QString file = QFileInfo(dir + u'/' + m.captured(1)).canonicalFilePath();
        QFile f(file);
        // An empty folder must be caught first, since the prefix would then be just "/" and fit
        // every absolute path. The added slash keeps a sibling such as "leaflet-old" from passing
        // as "leaflet". A link that leads out of the folder fails the prefix test, and files over
        // 16 MiB (16777216 bytes) are not served.
        if (dir.isEmpty() || !file.startsWith(dir + u'/') || f.size() > (qint64(16) << 20) ||
            !f.open(QIODevice::ReadOnly)) {
            job->fail(QWebEngineUrlRequestJob::UrlNotFound);
            return;
        }
        reply(job, type, f.readAll());
    }

  private:
    static QByteArray libraryType(const QString& name) {
        if (name.endsWith(u".js")) return "application/javascript";
        if (name.endsWith(u".css")) return "text/css";
        if (name.endsWith(u".png")) return "image/png";
        if (name.endsWith(u".svg")) return "image/svg+xml";
        return {};
    }
    static void reply(QWebEngineUrlRequestJob* job, const QByteArray& type,
                      const QByteArray& bytes) {
        // The job reads from the buffer after this function has returned, so the buffer must live
        // on; as the job's child it is deleted with it.
        auto* buffer = new QBuffer(job);
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        job->reply(type, buffer);
    }
};

bool isCoordinate(const QVariant& v, double limit) {
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const double d = v.toDouble();
        return std::isfinite(d) && d >= -limit && d <= limit;
    }
    default:
        return false;
    }
}

// The window's own script world: the channel, and the one message the page may send it.
QString channelScript() {
    QFile f(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    // An empty script leaves the page without channel and without tbShowError: clicks are then not
    // logged, and the call that shows errors tests for the function first.
    if (!f.open(QIODevice::ReadOnly)) return {};
    // The library text must come first because the code after it uses QWebChannel at once. The
    // click listener runs in the capture phase, before the map's own handlers post their message.
    // clicks is set to 1, not counted up, so several clicks still allow one message, and that
    // message uses it up. Messages that arrive before the channel has delivered the bridge, or
    // that come from another window or frame, are dropped.
    return QString::fromUtf8(f.readAll()) + QStringLiteral(R"(
(function() {
  var bridge = null;
  var clicks = 0;
  new QWebChannel(qt.webChannelTransport, function(ch) { bridge = ch.objects.bridge; window.tbBridgeReady = true; });
  // Only the user's own click on the page lets one message through; a script cannot make one.
  window.addEventListener("click", function(e) { if (e.isTrusted) clicks = 1; }, true);
  window.addEventListener("message", function(e) {
    if (e.source !== window || !bridge || clicks < 1 || !e.data || !Array.isArray(e.data.tbClick) || e.data.tbClick.length !== 2) return;
    clicks = 0;
    bridge.logClick(e.data.tbClick[0], e.data.tbClick[1]);
  });
  window.tbShowError = function(text) {
    var d = document.createElement("pre");
    d.textContent = text;
    document.body.appendChild(d);
  };
})();
)");
}

}  // namespace

void prepareWebEngine() {
    // A value already in the environment is left alone. The variable must be set before the
    // browser process starts, as it is read there.
    if (::geteuid() == 0 && qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    static bool registered = false;
    // The constructor of each window and mapProfile() both call this, so the registration is held
    // to once per process.
    if (registered) return;
    registered = true;
    // Not a local scheme and no local access: its pages are as any web page to the browser.
    QWebEngineUrlScheme scheme(kPageScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    scheme.setDefaultPort(QWebEngineUrlScheme::PortUnspecified);
    QWebEngineUrlScheme::registerScheme(scheme);
}

QWebEngineProfile* mapProfile() {
    static QPointer<QWebEngineProfile> profile;
    // One profile is shared by all map windows. It belongs to the application object; should that
    // be destroyed, the pointer turns null and the next call builds a new profile.
    if (profile) return profile;
    prepareWebEngine();
    profile = new QWebEngineProfile(QCoreApplication::instance());  // off the record
    // Handlers are not owned by the profile through installing them, so the handler is made its
    // child to be deleted with it.
    profile->installUrlSchemeHandler(kPageScheme, new MapScheme(profile));
    QWebEngineSettings* s = profile->settings();
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    return profile;
}

QString clickLogPath() {
    const QString set = QSettings().value(QStringLiteral("maps/clickLog")).toString();
    return set.isEmpty() ? QDir::current().filePath(QStringLiteral("testfile.txt")) : set;
}

bool resetClickLog(const QString& path) {
    // The result of the removal is not needed: whether there was a file or not, the open below
    // decides. Since ClickBridge does not create a missing log, this is where the file comes into
    // being.
    QFile::remove(path);
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate);
}

ClickBridge::ClickBridge(QString logPath, QObject* parent)
    : QObject(parent), path(std::move(logPath)), writer(new QThread(this)), log(new QObject) {
    // log was created without a parent because Qt refuses to move an object that has one to
    // another thread. It serves only as the address for work posted to writer, whose event loop
    // runs that work in order.
    writer->setObjectName(QStringLiteral("click log"));
    log->moveToThread(writer);
    writer->start();
}

ClickBridge::~ClickBridge() {
    // Behind the lines on their way.
    QMetaObject::invokeMethod(log, [t = writer] { t->quit(); });
    // Blocks until the posted lines are written and the quit behind them has run. The posted work
    // uses this object, so it must not go earlier, and log may be deleted from here only once its
    // thread has ended.
    writer->wait();
    delete log;
}

void ClickBridge::logClick(const QVariant& lat, const QVariant& lon) {
    if (!isCoordinate(lat, 90) || !isCoordinate(lon, 180)) {
        emit refused();
        return;
    }
    const double la = lat.toDouble(), lo = lon.toDouble();
    // The line is put together on the calling thread, so it bears the time of the click and not
    // that of the write.
    const QByteArray line =
        (QDateTime::currentDateTime().toString(QStringLiteral("ddd MMM d yyyy HH:mm:ss")) + " " +
         clickLogText(la, lo) + "\r\n")
            .toUtf8();
    // path is copied into the posted work, which then touches no member from the writer thread;
    // this is used there only as the target for posting the result back.
    QMetaObject::invokeMethod(log, [this, file = path, line, la, lo] {
        // Appended to the log as it stands; a log that is gone is not made anew.
        QFile f(file);
        // Stays 0 when the line was written; any other value selects failed() below.
        int number = 0;
        QString description;
        if (!f.exists()) {
            number = 53;
            description = QStringLiteral("File not found");
        } else if (!f.open(QIODevice::WriteOnly | QIODevice::Append) ||
                   f.write(line) != line.size() || !f.flush()) {
            // Reached also when only the flush fails. Written bytes may still sit in QFile's
            // buffer, so without the flush a full disk would go unnoticed and the click would be
            // reported as logged.
            number = static_cast<int>(f.error());
            description = f.errorString();
        }
        // Posted back so that the signals are emitted on the bridge's own thread. If the bridge
        // has been destroyed by then, Qt discards the call.
        QMetaObject::invokeMethod(this, [this, number, description, la, lo] {
            if (number)
                emit failed(number, description);
            else
                emit clicked(la, lo);
        });
    });
}

MapWindow::MapWindow(const MapWindowSetup& s, std::vector<MapPoint> points, QWidget* parent)
    : QWidget(parent, Qt::Window), setup(s), list(std::move(points)), serial(++lastSerial) {
    // Must run before the browser view below is created.
    prepareWebEngine();
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(setup.caption);
    // Done before the bridge exists, so no click can fall between emptying the log and writing to
    // it. With resetLog off a missing log stays missing, and clicks end in error 53.
    if (setup.resetLog) resetClickLog(clickLogPath());

    cboDescrip = new QComboBox(this);
    cboDescrip->setObjectName(QStringLiteral("cboDescrip"));
    cboDescrip->setEditable(false);
    // Rows and points share their index; showMap relies on it, so the box must not be sorted or
    // filtered on its own.
    for (const MapPoint& p : list) cboDescrip->addItem(p.descri);
    cboDescrip->setGeometry(1, 1, 300, 24);
    cmdMostrar = new QPushButton(setup.button, this);
    cmdMostrar->setObjectName(QStringLiteral("cmdMostrar"));
    cmdMostrar->setGeometry(306, 1, 100, 24);
    connect(cmdMostrar, &QPushButton::clicked, this,
            ui::guard(cmdMostrar, this, &MapWindow::showMap));

    oleIE = new QWebEngineView(this);
    oleIE->setObjectName(QStringLiteral("oleIE"));
    auto* page = new MapPage(this, mapProfile(), oleIE);
    bridge_ = new ClickBridge(clickLogPath(), this);
    auto* channel = new QWebChannel(page);
    // The injected script looks the object up under this name in ch.objects.
    channel->registerObject(QStringLiteral("bridge"), new ClickPort(bridge_, channel));
    // The channel's transport exists only in the world named here, so the script below must be
    // given the same one.
    page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    QWebEngineScript script;
    script.setName(QStringLiteral("qwebchannel"));
    script.setSourceCode(channelScript());
    // Runs before the page's own scripts, so the listeners are in place before the page can post
    // anything.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    page->scripts().insert(script);
    oleIE->setPage(page);
    // A line not written: the page shows the error lines instead.
    connect(bridge_, &ClickBridge::failed, page,
            ui::guard(page, [page](int number, const QString& description) {
                // The description is filled in last, so a "%1" inside it is not replaced. A
                // missing log gives "Number:53" and "Description:File not found" on lines of their
                // own.
                const QString text = QStringLiteral("Error:\nNumber:%1\nDescription:%2")
                                         .arg(number)
                                         .arg(description);
                // JSON does the quoting: quotes, backslashes and line breaks in the text become
                // escapes, so it cannot break out of the script literal. The array is there
                // because a QJsonDocument holds an array or object at its top; [0] takes the text
                // out again.
                const QByteArray quoted =
                    QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
                page->runJavaScript(QStringLiteral("window.tbShowError && tbShowError(%1[0]);")
                                        .arg(QString::fromUtf8(quoted)),
                                    QWebEngineScript::ApplicationWorld);
            }));
    connect(oleIE, &QWebEngineView::loadFinished, this,
            ui::guard(oleIE, this, &MapWindow::pageLoaded));

    resize(475, 365);
    // A window not yet shown gets its resize event only when it is shown, so the first layout is
    // made here by hand. showMap then has a real view size even before that.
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
    // open() may already have cleared the pointer or set it to a newer window, which must not be
    // wiped by the older one going away.
    if (openWindow == this) openWindow = nullptr;
    // Frees the page's bytes; a request for its address is answered as not found from here on.
    pages().remove(serial);
}

MapWindow* MapWindow::current() { return openWindow.data(); }

MapWindow* MapWindow::open(const MapWindowSetup& setup, std::vector<MapPoint> points) {
    if (openWindow) {
        MapWindow* old = openWindow.data();
        // Cleared before closing, so that current() does not return a window on its way out.
        // close() also deletes the old window through WA_DeleteOnClose, which is why callers must
        // not delete the returned one's predecessor or keep plain pointers to it.
        openWindow = nullptr;
        old->close();
    }
    auto* w = new MapWindow(setup, std::move(points));
    openWindow = w;
    w->show();
    return w;
}

QString MapWindow::pagePath() const { return QDir::current().filePath(QStringLiteral("MiHtml.htm")); }

QUrl MapWindow::pageUrl() const {
    return QUrl(QString::fromLatin1(kPageBase) + QString::number(serial) +
                QStringLiteral("/MiHtml.htm"));
}

void MapWindow::showMap() {
    const int row = cboDescrip->currentIndex();
    // An empty list leaves the box at row -1, and Show Map then does nothing.
    if (row < 0 || row >= static_cast<int>(list.size())) return;
    // The view's size is written into the page as fixed pixels; after a resize the map block keeps
    // its old size until Show Map is pressed again.
    const QByteArray page =
        mapPage(list[row], setup.type, oleIE->size(), mapPageSettings()).toUtf8();
    QFile f(pagePath());
    // The file comes first: if it cannot be written in full, the stored page and the browser stay
    // as they were.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(page) != page.size() ||
        !f.flush()) {
        ui::prompter().message(f.errorString(), ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    f.close();
    // Replaces the window's previous page. The address stays the same for all its points, so this
    // must happen before the load, or the handler would serve the old page or none.
    pages().insert(serial, page);
    oleIE->load(pageUrl());
}

// The function try block keeps exceptions from reaching Qt's event loop, which does not support
// them passing through.
void MapWindow::resizeEvent(QResizeEvent* e) try {
    QWidget::resizeEvent(e);
    if (setup.layout) layoutBrowser();
} catch (...) {
    ui::handlerFailed(this);
}

void MapWindow::layoutBrowser() {
    const QRect b = cmdMostrar->geometry();
    // bottom() is the last row inside the button, 24 for a top of 1 and a height of 24, so the
    // browser starts at row 26. In the initial 475 by 365 window it becomes 473 wide and 365 - 24
    // - 2 = 339 high, ending exactly at the lower edge. A very small window gives 0 instead of a
    // negative size.
    oleIE->setGeometry(1, b.bottom() + 2, std::max(0, width() - 2), std::max(0, height() - b.height() - 2));
}

}  // namespace tb::maps

/*
 * Shows one fixed sample map image in an embedded browser inside a dialog. staticMapUrl combines
 * the host with the sample place, markers and path into a request address, and the constructor
 * builds the browser, gives it its page and only then loads that address. The address stays in
 * shown, so a caller can see where the browser was sent. An unusable host yields an invalid
 * address, and the browser is then sent nowhere.
 */
#include "maps/dispmap.h"

#include <QPushButton>
#include <QSettings>
#include <QUrlQuery>
#include <QVBoxLayout>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "maps/map_window.h"

namespace tb::maps {

namespace {
// The form's fixed sample: a place given as street and town, a marker position and a
// path of two points.
const QString kSamplePlace = QStringLiteral("100 Main St,Springfield,OH");
const QString kSampleMarker = QStringLiteral("39.924200,-83.808800");
const QString kSamplePath = QStringLiteral("39.924200,-83.808800|39.930000,-83.800000");
}  // namespace

QString staticMapHost() { return QSettings().value(QStringLiteral("maps/staticHost")).toString(); }

QUrl staticMapUrl(const QString& host) {
    QUrl url(host.trimmed());
    // A host without a scheme, such as "localhost", parses as a path with an empty host part and
    // is refused here too.
    if (host.trimmed().isEmpty() || !url.isValid() || url.host().isEmpty()) return {};
    // Replaces whatever path the setting carried, as setQuery below replaces its query.
    url.setPath(QStringLiteral("/maps/api/staticmap"));
    QUrlQuery q;
    q.addQueryItem(QStringLiteral("center"), kSamplePlace);
    q.addQueryItem(QStringLiteral("zoom"), QStringLiteral("15"));
    q.addQueryItem(QStringLiteral("size"), QStringLiteral("800x600"));
    q.addQueryItem(QStringLiteral("maptype"), QStringLiteral("roadmap"));
    q.addQueryItem(QStringLiteral("markers"),
                   QStringLiteral("color:green|label:A|") + kSamplePlace);
    // addQueryItem appends and does not overwrite, so both "markers" entries travel in the query.
    q.addQueryItem(QStringLiteral("markers"),
                   QStringLiteral("color:0x60E1DC|label:1|") + kSampleMarker);
    q.addQueryItem(QStringLiteral("path"),
                   QStringLiteral("color:0x0000ff|weight:5|") + kSamplePath);
    q.addQueryItem(QStringLiteral("sensor"), QStringLiteral("false"));
    url.setQuery(q);
    return url;
}

Dispmap::Dispmap(const ui::DataContext& ctx, QWidget* parent, const QString& host)
    : ui::RptForm(ctx, parent, ui::SessionUse::Own) {
    prepareWebEngine();
    setObjectName(QStringLiteral("dispmap"));
    setWindowTitle(QStringLiteral("Display Google Maps"));
    Label1->hide();
    auto* box = new QVBoxLayout(body);
    olecontrol1 = new QWebEngineView(body);
    olecontrol1->setObjectName(QStringLiteral("olecontrol1"));
    // The map windows' profile: no local file access.
    olecontrol1->setPage(new QWebEnginePage(mapProfile(), olecontrol1));
    // Leaves 20 pixels each way around the 800x600 image requested above.
    olecontrol1->setMinimumSize(820, 620);
    box->addWidget(olecontrol1);
    auto* close = new QPushButton(QStringLiteral("&Close"), body);
    close->setObjectName(QStringLiteral("cmdclose"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    box->addWidget(close, 0, Qt::AlignHCenter);
    shown = staticMapUrl(host);
    if (shown.isValid()) olecontrol1->setUrl(shown);
}

}  // namespace tb::maps

/*
 * Turns a latitude and longitude into a street address through one web request. ReverseGeocode
 * obtains the reply body from the virtual ReverseGeocodeReply, which the HTTP client fulfils with
 * httpGet, and passes it to firstFormattedAddress. lineScanAddress is a second reader for the same
 * kind of reply, working on text lines instead of XML; both finish in cleanAddress. A failure at
 * any step comes back as an empty optional that does not tell which step failed.
 */
#include "maps/geocoder.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <QXmlStreamReader>
#include <memory>

#include "ui/error_boundary.h"

namespace tb::maps {

// A setting that is absent keeps the default from GeocodeSettings; a time-out text that is no
// number becomes 0.
GeocodeSettings geocodeSettings() {
    QSettings s;
    GeocodeSettings g;
    g.url = s.value(QStringLiteral("geocode/url"), g.url).toString();
    g.reachHost = s.value(QStringLiteral("geocode/reachHost"), g.reachHost).toString();
    g.key = s.value(QStringLiteral("geocode/key")).toString();
    g.timeoutMs = s.value(QStringLiteral("geocode/timeoutMs"), g.timeoutMs).toInt();
    return g;
}

// Tabs and line breaks count as control characters and vanish without a blank in their place:
// "Main", a line feed and "St" give "MainSt". Trimming comes before the cut, so a cut address may
// still end in a blank.
QString cleanAddress(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) continue;
        if (c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            continue;
        out.append(c);
    }
    return out.trimmed().left(kAddressLength);
}

std::optional<QString> firstFormattedAddress(const QByteArray& xml) {
    QXmlStreamReader r(xml);
    static const QStringList path = {QStringLiteral("GeocodeResponse"), QStringLiteral("result"),
                                     QStringLiteral("formatted_address")};
    // The names of the elements now open, outermost first. Comparing the whole list means a
    // formatted_address at another depth or under another parent is not taken.
    QStringList at;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            at.push_back(r.name().toString());
            if (at == path) {
                QString text = r.readElementText(QXmlStreamReader::SkipChildElements);
                if (r.hasError()) return std::nullopt;
                // Reading stops here, so damage later in the document goes unnoticed, while an
                // error before this point ends the loop with nothing. An element without text
                // gives an empty string, which ReverseGeocode turns into nothing.
                return cleanAddress(text);
            }
        } else if (r.isEndElement()) {
            if (!at.isEmpty()) at.pop_back();
        }
    }
    return std::nullopt;
}

std::optional<QString> lineScanAddress(const QByteArray& reply) {
    static const QByteArray tag = "<formatted_address>";
    bool typed = false;
    QByteArray text = reply;
    text.replace('\r', '\n');  // lines end at carriage returns and line feeds
    for (const QByteArray& line : text.split('\n')) {
        // Tested before the address tag, so a line holding both counts.
        if (line.contains("<type>")) typed = true;
        if (!line.contains(tag)) continue;
        // An address before any type ends the search; later address lines are not tried.
        if (!typed) return std::nullopt;
        int start = 0;
        while (start < line.size() && line[start] == ' ') ++start;
        // With two leading blanks and the tag's 19 characters, the value begins at index 21.
        QByteArray value = line.mid(start + tag.size());
        // Without a closing tag on the line, the value runs to the line's end.
        if (int end = value.indexOf("</"); end >= 0) value.truncate(end);
        QString address = cleanAddress(QString::fromUtf8(value));
        if (address.isEmpty()) return std::nullopt;
        return address;
    }
    return std::nullopt;
}

std::optional<QString> Geocoder::ReverseGeocode(const QString& latitude, const QString& longitude,
                                                bool sensorFirst) {
    auto body = ReverseGeocodeReply(latitude, longitude, sensorFirst);
    if (!body) return std::nullopt;
    auto address = firstFormattedAddress(*body);
    if (!address || address->isEmpty()) return std::nullopt;
    return address;
}

HttpGeocoder::HttpGeocoder(GeocodeSettings s) : settings(std::move(s)) {}

std::optional<QByteArray> httpGet(const QUrl& url, int timeoutMs, qint64 maxReply) {
    if (!url.isValid()) return std::nullopt;
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    // This limit concerns a transfer that stalls; the timer below bounds the whole request, so a
    // reply trickling in slowly ends as well.
    request.setTransferTimeout(timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(request));
    // The caller waits here, but the local loop keeps delivering events, so other code of the
    // program can run meanwhile.
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // abort makes the reply finish with an error; its finished signal then ends the loop.
    QObject::connect(&timer, &QTimer::timeout, &loop, ui::guard(&loop, [&] { reply->abort(); }));
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                     ui::guard(&loop, [&](qint64 received, qint64) {
                         if (received > maxReply) reply->abort();
                     }));
    timer.start(timeoutMs);
    // A reply that is already finished will not signal again, and the loop would have nothing to
    // end it.
    if (!reply->isFinished()) loop.exec();
    timer.stop();
    if (reply->error() != QNetworkReply::NoError) return std::nullopt;
    // A reply without an HTTP status reads as 0 and is refused below.
    int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) return std::nullopt;
    // Asking for one byte beyond the limit tells a body of exactly maxReply bytes, which is
    // accepted, from a longer one.
    QByteArray body = reply->read(maxReply + 1);
    if (body.size() > maxReply) return std::nullopt;
    return body;
}

bool hostReachable(const QString& host, int timeoutMs) {
    QUrl u(host);
    if (!u.isValid() || u.host().isEmpty()) return false;
    // A port in the address wins; otherwise http means 80 and any other scheme 443.
    int port = u.port(u.scheme() == QLatin1String("http") ? 80 : 443);
    QTcpSocket socket;
    socket.connectToHost(u.host(), quint16(port));
    // Only the TCP connection is tried, with no request sent, and the calling thread blocks for up
    // to timeoutMs.
    bool ok = socket.waitForConnected(timeoutMs);
    socket.abort();
    return ok;
}

bool HttpGeocoder::IsReachable() { return hostReachable(settings.reachHost, settings.timeoutMs); }

std::optional<QByteArray> HttpGeocoder::ReverseGeocodeReply(const QString& latitude,
                                                            const QString& longitude,
                                                            bool sensorFirst) {
    QUrl url(settings.url);
    if (!url.isValid()) return std::nullopt;
    QUrlQuery q;
    QString latlng = latitude + u',' + longitude;
    if (sensorFirst) q.addQueryItem(QStringLiteral("sensor"), QStringLiteral("false"));
    q.addQueryItem(QStringLiteral("latlng"), latlng);
    if (!sensorFirst) q.addQueryItem(QStringLiteral("sensor"), QStringLiteral("false"));
    if (!settings.key.isEmpty()) q.addQueryItem(QStringLiteral("key"), settings.key);
    // Blanks of the right-aligned coordinates travel as %20.
    url.setQuery(q.query(QUrl::FullyEncoded), QUrl::StrictMode);

    return httpGet(url, settings.timeoutMs, settings.maxReply);
}

namespace {
Geocoder*& installed() {
    static Geocoder* g = nullptr;
    return g;
}
}  // namespace

Geocoder& geocoder() {
    if (installed()) return *installed();
    // Built on the first call that finds no installed geocoder, reading the settings then; later
    // changes to them do not reach this object.
    static HttpGeocoder http;
    return http;
}

// Null goes back to the HTTP geocoder. The pointer is merely kept, so the object must outlive its
// use.
void setGeocoder(Geocoder* g) { installed() = g; }

}  // namespace tb::maps

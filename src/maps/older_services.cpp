/*
 * Builds query strings for two geocoding services, scans their replies as plain text rather than
 * as XML, and puts the results in a browse table or in the current sign. Both requests take the
 * same path: settings, padded and percent-encoded numbers, serviceUrl, httpGet, then a scanner
 * that cuts the reply into pieces and looks for tags. An unusable host or a failed request ends
 * the path early with an empty or false result. Settings are read anew whenever a caller passes
 * none, so getlocal affects the next request.
 */
#include "maps/older_services.h"

#include <QDir>
#include <QSettings>
#include <QUrl>
#include <cstdio>
#include <memory>

#include "data/record_store.h"
#include "data/session.h"
#include "maps/geocoder.h"
#include "ui/browse_selection.h"
#include "ui/input_format.h"
#include "xbase/table.h"

namespace tb::maps {

OlderServiceSettings olderServiceSettings() {
    QSettings q;
    OlderServiceSettings s;
    s.oldHost = q.value(QStringLiteral("geocode/oldHost")).toString();
    s.oldKey = q.value(QStringLiteral("geocode/oldKey")).toString();
    s.secondHost = q.value(QStringLiteral("geocode2/host")).toString();
    s.secondReachHost = q.value(QStringLiteral("geocode2/reachHost")).toString();
    s.appid = q.value(QStringLiteral("geocode2/appid")).toString();
    // A missing key keeps the struct's 10000, but text that is no number reads as 0. maxReply has
    // no key and stays at its default.
    s.timeoutMs = q.value(QStringLiteral("geocode/timeoutMs"), s.timeoutMs).toInt();
    return s;
}

// Tries fewer decimals until the text fits: 4124.8963 in width 9 with 6 decimals gives 11
// characters, then 10, then "4124.8963" with 4. decimals must be at least 0, so that the loop
// fills buf.
std::string fittedNumber(double value, int width, int decimals) {
    char buf[64];
    for (int d = decimals; d >= 0; --d) {
        std::snprintf(buf, sizeof buf, "%*.*f", width, d, value);
        if (int(std::char_traits<char>::length(buf)) <= width) return buf;
    }
    // Even the whole number is too wide here; it is returned over width rather than cut, which
    // would change its value.
    return buf;
}

namespace {

// The address of a service: its host with the path, and the query as written.
std::optional<QUrl> serviceUrl(const QString& host, const QString& path, const QString& query) {
    if (host.trimmed().isEmpty()) return std::nullopt;
    QUrl url(host.trimmed());
    // A host written without its scheme parses as a path, leaving host() empty, and is refused
    // here.
    if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
    url.setPath(path);
    // The values arrive already percent-encoded; strict mode keeps those escapes as they are.
    url.setQuery(query, QUrl::StrictMode);
    return url;
}

QString encoded(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString encoded(const std::string& text) { return encoded(QString::fromStdString(text)); }

// The text after tag in line up to the first of end; the rest of the line without one.
QString after(const QByteArray& line, const QByteArray& tag, const QByteArray& end) {
    // The caller must have found tag in line first: indexOf gives -1 otherwise and the cut would
    // start at the wrong place.
    QByteArray v = line.mid(line.indexOf(tag) + tag.size());
    if (int at = v.indexOf(end); at >= 0) v.truncate(at);
    return cleanAddress(QString::fromUtf8(v));
}

QByteArray withoutLeadingBlanks(const QByteArray& s) {
    int i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    return s.mid(i);
}

}  // namespace

std::vector<GpsAddressRow> gpsAddressRows(const QByteArray& reply) {
    std::vector<GpsAddressRow> rows;
    QByteArray text = reply;
    text.replace('\r', '\n');
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray line = withoutLeadingBlanks(raw);
        if (line.contains("<name>")) {
            rows.push_back({after(line, "<name>", "</").left(27), {}, {}});
        } else if (line.contains("<code>")) {
            if (!rows.empty()) {
                // The code is taken as the three bytes behind the tag, without looking for a
                // closing tag.
                QByteArray v = line.mid(line.indexOf("<code>") + 6, 3);
                rows.back().code = cleanAddress(QString::fromUtf8(v)).left(3);
            }
        } else if (line.contains("<address>")) {
            if (!rows.empty()) rows.back().adresse = after(line, "<address>", "</").left(100);
            // Ends the scan even when no row exists yet, so an address ahead of the first name
            // gives an empty result.
            break;
        }
    }
    return rows;
}

std::vector<GpsAddressRow> getgpsadRows(const OlderServiceSettings& s) {
    // One arg call fills all three places at once. Chained calls would take the "%20" of an
    // encoded padding blank for another place marker.
    const QString q = QStringLiteral("q=%1,%2&output=xml&key=%3")
                          .arg(encoded(fittedNumber(kSampleLatitude, 9, 6)),
                               encoded(fittedNumber(kSampleLongitude, 12, 6)), encoded(s.oldKey));
    const auto url = serviceUrl(s.oldHost, QStringLiteral("/maps/geo"), q);
    if (!url) return {};
    const auto body = httpGet(*url, s.timeoutMs, s.maxReply);
    return body ? gpsAddressRows(*body) : std::vector<GpsAddressRow>{};
}

void getgpsad(const ui::DataContext& ctx) {
    const std::vector<GpsAddressRow> rows = getgpsadRows();
    // The rows live in a session of their own, so the caller's open tables are not touched. The
    // view points at this session's cursor, so closeAll has to wait until the window returns.
    data::Session own("getgpsad");
    auto store = std::make_shared<data::MemoryStore>(
        "gpsad", std::vector<data::FieldDef>{xbase::field("GPS", 'C', 27),
                                             xbase::field("CODE", 'C', 3),
                                             xbase::field("ADRESSE", 'C', 100)});
    for (const GpsAddressRow& r : rows)
        store->append({data::Value::text(ui::fromQ(r.gps)), data::Value::text(ui::fromQ(r.code)),
                       data::Value::text(ui::fromQ(r.adresse))});
    data::Cursor& c = own.open("gpsad", store);
    c.goTop();
    ui::BrowseView view;
    view.rows = &c;
    for (const char* f : {"gps", "code", "adresse"})
        view.columns.push_back({.controlSource = QString::fromLatin1(f),
                                .header = QString::fromLatin1(f),
                                .width = f[0] == 'a' ? 400 : 160});
    view.layout = QStringLiteral("getgpsad");
    view.title = QStringLiteral("Gpsad");
    ui::showBrowseWindow(view, {&own, ctx.vars, ctx.paths});
    own.closeAll();
}

SecondReply secondServiceScan(const QByteArray& reply) {
    SecondReply row;
    bool started = false;
    QByteArray text = reply;
    // Cutting at "/" splits "<city>AKRON</city>" into "<city>AKRON<" and "city>", so a closing tag
    // can never match an opening one.
    text.replace('\r', '\n').replace('/', '\n');
    static const std::pair<const char*, QString SecondReply::*> tags[] = {
        {"<line1>", &SecondReply::adresse}, {"<line2>", &SecondReply::adresse2},
        {"<street>", &SecondReply::streety}, {"<postal>", &SecondReply::zipy},
        {"<city>", &SecondReply::cityy},
    };
    for (const QByteArray& raw : text.split('\n')) {
        const QByteArray piece = withoutLeadingBlanks(raw);
        if (piece.contains("<name>")) {
            // A further name before the state starts over, so the last such result is the one
            // returned.
            row = SecondReply{};
            row.gps = after(piece, "<name>", "<").left(27);
            started = true;
            continue;
        }
        if (piece.contains("<state>")) {
            if (started) row.statey = after(piece, "<state>", "<").left(2);
            break;
        }
        if (!started) continue;
        for (const auto& [tag, member] : tags) {
            if (!piece.contains(tag)) continue;
            row.*member = after(piece, tag, "<");
            break;
        }
    }
    return row;
}

// An example: -81.861397 with 9 decimals takes 13 characters, so it is sent with 8, as
// "-81.86139700".
QString secondServiceQuery(double latitude, double longitude, const QString& appid) {
    return QStringLiteral("location=%1+%2&gflags=R&appid=%3")
        .arg(encoded(fittedNumber(latitude, 12, 9)), encoded(fittedNumber(longitude, 12, 9)),
             encoded(appid));
}

namespace {

// Fills a field only when it exists and is blank, so data already entered wins over the service.
// The cut follows the upper-casing, which can lengthen text ("ß" becomes "SS").
void fillBlank(data::Cursor& c, const char* name, const QString& value) {
    const int i = c.fieldIndex(name);
    if (i < 0 || !data::trim(c.text(name)).empty()) return;
    std::string v = ui::fromQ(value.toUpper());
    const size_t width = c.fields()[size_t(i)].length;
    if (v.size() > width) v.resize(width);
    c.replace(i, data::Value::text(v));
}

}  // namespace

// Every test that can fail comes before the first replace, which is what leaves the sign unchanged
// on false. The address is overwritten; the other fields go through fillBlank.
bool yahoob(data::Session& session, const OlderServiceSettings& s) {
    data::Cursor* sign = session.find("sign");
    if (!sign || sign->eof()) return false;
    // The probe and the request each get the full timeout, so a slow service can hold the caller
    // for about twice timeoutMs.
    if (!hostReachable(s.secondReachHost, s.timeoutMs)) return false;
    const auto url = serviceUrl(s.secondHost, QStringLiteral("/geocode"),
                                secondServiceQuery(sign->get("latitude").asDouble(),
                                                   sign->get("longitude").asDouble(), s.appid));
    if (!url) return false;
    const auto body = httpGet(*url, s.timeoutMs, s.maxReply);
    if (!body) return false;
    const SecondReply r = secondServiceScan(*body);
    if (r.adresse.isEmpty() && r.adresse2.isEmpty()) return false;
    const int address = sign->fieldIndex("address");
    if (address < 0) return false;
    std::string whole = ui::fromQ(r.adresse.trimmed().toUpper() + u' ' + r.adresse2.trimmed().toUpper());
    if (whole.size() > size_t(kAddressLength)) whole.resize(size_t(kAddressLength));
    sign->replace(address, data::Value::text(whole));
    fillBlank(*sign, "road_name", r.streety);
    fillBlank(*sign, "zip", r.zipy);
    fillBlank(*sign, "state", r.statey);
    fillBlank(*sign, "city", r.cityy);
    fillBlank(*sign, "fromloc", r.adresse);
    return true;
}

QString getlocal() {
    const QString here = QDir::currentPath();
    // Both static calls must come before the QSettings below: they act only on objects created
    // afterwards. The folder is fixed now; a later change of the current folder does not move the
    // settings.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, here);
    return QSettings().fileName();
}

}  // namespace tb::maps

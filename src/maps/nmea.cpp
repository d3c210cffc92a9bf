#include "maps/nmea.h"

#include "maps/photo.h"

#include <QList>
#include <cmath>

namespace tb::maps {

namespace {

constexpr int kMaxSentence =
    120;  // the standard allows 82; leave room for receivers that stretch it

// "ddmm.mmmm" (or "dddmm.mmmm") with its hemisphere letter to decimal degrees: exactly the
// degree digits, two minute digits, then at most one point and its digits; minutes below 60.
std::optional<double> degrees(const QByteArray& value, const QByteArray& hemi, int degDigits,
                              char negative, char positive) {
    const int whole = degDigits + 2;
    if (value.size() < whole) return std::nullopt;
    for (int i = 0; i < value.size(); ++i) {
        const char c = value[i];
        const bool digit = c >= '0' && c <= '9';
        if (i == whole ? c != '.' : !digit) return std::nullopt;
    }
    int d = 0;
    for (int i = 0; i < degDigits; ++i) d = d * 10 + (value[i] - '0');
    // Only digits and one point are left: the conversion cannot fail or go out of range.
    const double m = value.mid(degDigits).toDouble();
    if (m >= 60) return std::nullopt;
    double v = d + m / 60.0;
    if (hemi.size() != 1) return std::nullopt;
    if (hemi[0] == negative) return -v;
    if (hemi[0] == positive) return v;
    return std::nullopt;
}

std::optional<NmeaFix> position(const QList<QByteArray>& f, int at) {
    if (f.size() < at + 4) return std::nullopt;
    auto lat = degrees(f[at], f[at + 1], 2, 'S', 'N');
    auto lon = degrees(f[at + 2], f[at + 3], 3, 'W', 'E');
    if (!lat || !lon || std::abs(*lat) > 90 || std::abs(*lon) > 180) return std::nullopt;
    // 0,0 is no position in the tables: a receiver that reports it has no fix.
    if (!isPosition(*lat, *lon)) return std::nullopt;
    return NmeaFix{*lat, *lon};
}

}  // namespace

bool nmeaChecksumOk(const QByteArray& s) {
    if (s.size() < 4 || s[0] != '$') return false;
    int star = s.lastIndexOf('*');
    if (star < 1 || star + 3 != s.size()) return false;
    unsigned sum = 0;
    for (int i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(s[i]);
    bool ok = false;
    unsigned given = s.mid(star + 1, 2).toUInt(&ok, 16);
    return ok && given == sum;
}

std::optional<NmeaFix> parseNmeaFix(const QByteArray& s) {
    if (!nmeaChecksumOk(s)) return std::nullopt;
    QList<QByteArray> f = s.left(s.lastIndexOf('*')).split(',');
    if (f[0].size() != 6) return std::nullopt;
    QByteArray type = f[0].mid(3);
    if (type == "GGA") {
        // $--GGA,time,lat,N,lon,E,quality,...
        // The fix quality: one digit, 0 for no fix.
        if (f.size() < 7 || f[6].size() != 1 || f[6][0] < '1' || f[6][0] > '9') return std::nullopt;
        return position(f, 2);
    }
    if (type == "RMC") {
        // $--RMC,time,status,lat,N,lon,E,...
        if (f.size() < 7 || f[2] != "A") return std::nullopt;
        return position(f, 3);
    }
    return std::nullopt;
}

std::vector<QByteArray> NmeaSplitter::feed(const QByteArray& bytes) {
    std::vector<QByteArray> out;
    for (char c : bytes) {
        if (c == '$') {
            pending = "$";
        } else if (c == '\r' || c == '\n') {
            if (pending.size() > 1) out.push_back(pending);
            pending.clear();
        } else if (!pending.isEmpty()) {
            pending.append(c);
            if (pending.size() > kMaxSentence) pending.clear();
        }
    }
    return out;
}

}  // namespace tb::maps

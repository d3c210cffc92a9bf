#include "maps/photo.h"

#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <optional>

#include "ui/picture.h"

// The library's headers still use std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace tb::maps {

using data::Decimal;

namespace {

// p / q as decimal text with up to six decimals, rounded half away from zero; "p/0" as it
// stands, which reads as no number.
QString rationalText(int64_t p, int64_t q) {
    if (q == 0) return QString::number(p) + QStringLiteral("/0");
    if (q < 0) {
        p = -p;
        q = -q;
    }
    const bool negative = p < 0;
    // Both parts are 32-bit: the product fits.
    const int64_t n = (negative ? -p : p) * 1000000;
    int64_t units = int64_t((n + q / 2) / q);
    QString digits = QString::number(units / 1000000);
    int64_t frac = units % 1000000;
    if (frac) {
        QString f = QStringLiteral("%1").arg(frac, 6, 10, QLatin1Char('0'));
        while (f.endsWith(u'0')) f.chop(1);
        digits += u'.' + f;
    }
    return negative && units ? u'-' + digits : digits;
}

QString valueText(const Exiv2::Value& v) {
    const Exiv2::TypeId t = v.typeId();
    if (t == Exiv2::unsignedRational) {
        // Read as unsigned: the generic reading turns 4294967295 into -1.
        QStringList parts;
        if (const auto* u = dynamic_cast<const Exiv2::URationalValue*>(&v)) {
            for (const Exiv2::URational& r : u->value_)
                parts << rationalText(int64_t(r.first), int64_t(r.second));
        }
        return parts.join(u' ');
    }
    if (t == Exiv2::signedRational) {
        QStringList parts;
        for (long i = 0; i < v.count(); ++i) {
            Exiv2::Rational r = v.toRational(i);
            parts << rationalText(r.first, r.second);
        }
        return parts.join(u' ');
    }
    std::string s = v.toString();
    while (!s.empty() && s.back() == '\0') s.pop_back();
    return QString::fromStdString(s).trimmed();
}

void quietLibrary() {
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute); });
}

// a (at its scale) divided by n, at 5 decimals, rounded half away from zero.
Decimal per(Decimal a, int64_t n) {
    const int up = 5 - a.scale;
    int64_t units = a.units;  // two decimals at most: three more fit
    for (int i = 0; i < up; ++i) units *= 10;
    const bool negative = units < 0;
    if (negative) units = -units;
    int64_t q = int64_t((units + n / 2) / n);
    return Decimal{negative ? -q : q, 5};
}

// Digits with at most one decimal point, or nothing (a missing part).
bool plainNumber(std::string_view text) {
    bool point = false, digit = false;
    for (char c : text) {
        if (c == '.' && !point)
            point = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else
            return false;
    }
    return digit || text.empty();
}

std::string_view cutPart(std::string_view& s) {
    size_t blank = s.find(' ');
    std::string_view head = s.substr(0, blank);
    s = blank == std::string_view::npos ? std::string_view{} : s.substr(blank + 1);
    return head;
}

Decimal number(std::string_view text) {
    Decimal d;
    if (!Decimal::parse(text, d)) return Decimal{0, 2};
    return d.rescaled(2);
}

}  // namespace

std::vector<ExifTag> readExifTags(const QString& path, qint64 maxBytes) {
    std::vector<ExifTag> out;
    if (path.trimmed().isEmpty() || ui::isUrlPath(path)) return out;
    QFileInfo info(path);
    if (!info.isFile() || info.size() > maxBytes) return out;
    quietLibrary();
    try {
        // A file of the file system only: the library's own openers also take URLs.
        Exiv2::BasicIo::AutoPtr io(new Exiv2::FileIo(QFile::encodeName(path).toStdString()));
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(io);
        if (!image.get()) return out;
        image->readMetadata();
        for (const Exiv2::Exifdatum& d : image->exifData())
            out.push_back({QString::fromStdString(d.tagName()), valueText(d.value())});
    } catch (const std::exception&) {
        out.clear();
    }
    return out;
}

Decimal dmsDegrees(std::string_view text) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string_view rest = text;
    Decimal degrees = number(cutPart(rest));
    Decimal minutes = number(cutPart(rest));
    Decimal seconds = number(rest);
    return degrees.rescaled(5) + per(minutes, 60) + per(seconds, 3600);
}

std::optional<Decimal> dmsPosition(std::string_view text, int maxDegrees) {
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string_view rest = text;
    const std::string_view parts[3] = {cutPart(rest), cutPart(rest), rest};
    for (std::string_view p : parts) {
        if (!plainNumber(p)) return std::nullopt;
    }
    // Minutes and seconds below 60, checked as written (before any rounding).
    for (int i = 1; i < 3; ++i) {
        const std::string_view whole = parts[i].substr(0, parts[i].find('.'));
        size_t lead = whole.find_first_not_of('0');
        const std::string_view digits =
            lead == std::string_view::npos ? std::string_view{} : whole.substr(lead);
        if (digits.size() > 2 || (digits.size() == 2 && digits >= "60")) return std::nullopt;
    }
    // Whole degrees up to the bound; at the bound nothing more.
    const std::string_view deg = parts[0].substr(0, parts[0].find('.'));
    const size_t lead = deg.find_first_not_of('0');
    if (lead != std::string_view::npos && deg.size() - lead > 3) return std::nullopt;
    int whole = 0;
    for (char c : deg) whole = whole * 10 + (c - '0');
    if (whole > maxDegrees) return std::nullopt;
    if (whole == maxDegrees) {
        const std::string_view tail = parts[0].substr(deg.size());
        for (std::string_view p : {tail, parts[1], parts[2]})
            if (p.find_first_not_of("0.") != std::string_view::npos) return std::nullopt;
    }
    // Each part is rounded to two decimals, which only its third decimal decides: the rest
    // is dropped so that no length of digits can overflow.
    std::string kept;
    for (int i = 0; i < 3; ++i) {
        std::string_view p = parts[i];
        const size_t point = p.find('.');
        if (point != std::string_view::npos && p.size() > point + 4) p = p.substr(0, point + 4);
        if (i) kept += ' ';
        kept += p.empty() ? std::string_view("0") : p;
    }
    const Decimal d = dmsDegrees(kept);
    if (d > Decimal{int64_t(maxDegrees), 0}) return std::nullopt;
    return d;
}

PhotoReading readPhoto(const std::vector<ExifTag>& tags) {
    PhotoReading r;
    bool south = false, west = false, real = true;
    std::optional<Decimal> latitude, longitude;
    for (const ExifTag& t : tags) {
        QString name = t.name;
        while (name.endsWith(u' ')) name.chop(1);
        const std::string value = t.value.toStdString();
        if (name == u"DateTime") {
            auto at = [&](size_t from, size_t n) {
                return from - 1 < value.size() ? value.substr(from - 1, n) : std::string();
            };
            int y = std::atoi(at(1, 4).c_str()), m = std::atoi(at(6, 2).c_str()),
                d = std::atoi(at(9, 2).c_str());
            data::Date date = data::Date::fromYmd(y, m, d);
            int yy = 0, mm = 0, dd = 0;
            date.toYmd(yy, mm, dd);
            r.date = (yy == y && mm == m && dd == d) ? date : data::Date{};
            r.time = at(12, 8);
            r.dated = true;
        } else if (name == u"GPSLatitudeRef") {
            south = !value.empty() && value[0] == 'S';
        } else if (name == u"GPSLatitude") {
            latitude = dmsPosition(value, 90);
            real = real && latitude.has_value();
            r.hasLatitude = true;
        } else if (name == u"GPSLongitudeRef") {
            west = !value.empty() && value[0] == 'W';
        } else if (name == u"GPSLongitude") {
            longitude = dmsPosition(value, 180);
            real = real && longitude.has_value();
            r.hasLongitude = true;
        }
    }
    // A part that is no real position, a half position or 0,0: the photo has none, as one
    // without the tags.
    if (!real || !latitude || !longitude || !isPosition(*latitude, *longitude)) {
        r.hasLatitude = r.hasLongitude = false;
        return r;
    }
    r.latitude = south ? Decimal{} - *latitude : *latitude;
    r.longitude = west ? Decimal{} - *longitude : *longitude;
    return r;
}

bool isPosition(double latitude, double longitude) { return latitude != 0 || longitude != 0; }

bool isPosition(const Decimal& latitude, const Decimal& longitude) {
    return latitude != Decimal{} || longitude != Decimal{};
}

PhotoReading readPhotoFile(const QString& path) { return readPhoto(readExifTags(path)); }

}  // namespace tb::maps

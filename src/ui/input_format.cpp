/*
 * Turns stored values into the text an entry box shows and typed text back into values, under an
 * entry mask. The constructor reads the mask once and settles whether it is numeric; display,
 * conform and qtInputMask branch on that, while parse goes by the field's type and takes only the
 * upper-casing from the mask. Text loses its padding in display and gets it back in parse. The
 * methods change no state, so they can be called in any order.
 */
#include "ui/input_format.h"

#include "xbase/codepage.h"

#include <QStringList>

namespace tb::ui {

namespace {

// Comma and point are not among these, so in a text mask they count as literals.
bool maskChar(QChar m) {
    return m == u'9' || m == u'#' || m == u'X' || m == u'x' || m == u'A' || m == u'a' ||
           m == u'N' || m == u'n' || m == u'!';
}

// A blank passes at every position, so a gap in the entry keeps its place. X, x and ! take any
// character.
bool accepts(QChar m, QChar c) {
    if (c == u' ') return true;
    switch (m.unicode()) {
        case '9':
            return c.isDigit();
        case '#':
            return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
        case 'A':
        case 'a':
            return c.isLetter();
        case 'N':
        case 'n':
            return c.isLetterOrNumber();
        default:
            return true;
    }
}

std::optional<data::Date> parseDate(const QString& text) {
    QString t = text.trimmed();
    QString digits;
    for (QChar c : t)
        if (c.isDigit()) digits += c;
    // Text without a single digit, such as the bare slashes of a blank entry, is the empty date
    // and not an error.
    if (digits.isEmpty()) return data::Date{};
    QStringList parts = t.split(QLatin1Char('/'));
    if (parts.size() != 3) return std::nullopt;
    bool ok1, ok2, ok3;
    int m = parts[0].trimmed().toInt(&ok1);
    int d = parts[1].trimmed().toInt(&ok2);
    int y = parts[2].trimmed().toInt(&ok3);
    if (!ok1 || !ok2 || !ok3) return std::nullopt;
    // The typed length decides, not the number: "49" becomes 2049 and "50" becomes 1950, while
    // "0049" stays year 49.
    if (parts[2].trimmed().size() <= 2) y += y < 50 ? 2000 : 1900;
    if (m < 1 || m > 12 || d < 1 || d > 31 || y < 1) return std::nullopt;
    data::Date out = data::Date::fromYmd(y, m, d);
    int cy, cm, cd;
    out.toYmd(cy, cm, cd);
    if (cy != y || cm != m || cd != d) return std::nullopt;  // 02/30 and the like
    return out;
}

}  // namespace

QString dateText(const data::Date& d) { return QString::fromLatin1(d.mdy()); }

// Field text is bytes in the tables' code page (Windows Western), never UTF-8.
QString toQ(const std::string& s) { return QString::fromStdString(xbase::toUtf8(s, 0x03)); }
std::string fromQ(const QString& s) { return xbase::fromUtf8(s.toStdString(), 0x03); }

InputFormat::InputFormat(QString mask, QString format) : mask_(std::move(mask)) {
    upper_ = format.contains(u'!');
    select_ = format.contains(u'K');
    bool numeric = !mask_.isEmpty();
    bool point = false;
    // One character outside 9, #, comma and point makes the whole mask a text mask, as does a
    // second point. "999,999.99" is numeric with 6 and 2 digits; "999-999" is text, though its
    // digits are still counted.
    for (QChar c : mask_) {
        if (c == u'!') upper_ = true;
        if (c == u'9' || c == u'#') {
            (point ? decDigits_ : intDigits_)++;
        } else if (c == u',') {
            commas_ = true;
        } else if (c == u'.') {
            if (point) numeric = false;
            point = true;
        } else {
            numeric = false;
        }
    }
    numeric_ = numeric;
}

QString formatNumber(const data::Decimal& d, int decimals, bool commas) {
    data::Decimal r = d.rescaled(decimals);
    // The sign is taken off first, as the whole part may be 0: -0.50 would otherwise lose its
    // minus.
    bool neg = r.units < 0;
    uint64_t u = neg ? uint64_t(-r.units) : uint64_t(r.units);
    uint64_t p = 1;
    for (int i = 0; i < decimals; ++i) p *= 10;
    QString whole = QString::number(u / p);
    if (commas)
        for (int i = int(whole.size()) - 3; i > 0; i -= 3) whole.insert(i, QLatin1Char(','));
    QString out = neg ? QStringLiteral("-") + whole : whole;
    // The fraction is padded on the left, so 5 units at 2 decimals give "0.05" and not "0.5".
    if (decimals > 0)
        out += QLatin1Char('.') + QString::number(u % p).rightJustified(decimals, QLatin1Char('0'));
    return out;
}

QString InputFormat::display(const data::Value& v, const FieldInfo& f) const {
    using K = data::Value::Kind;
    switch (v.kind()) {
        case K::Date:
        case K::DateTime:
            return dateText(v.asDate());
        case K::Logical:
            return v.asLogical() ? QStringLiteral("T") : QStringLiteral("F");
        case K::Number:
        case K::Double:
        case K::Integer:
        case K::Currency: {
            // A numeric mask overrules the field's own decimals, for integers too.
            int dec = numeric_ ? decDigits_ : f.decimals;
            if (v.kind() == K::Integer && !numeric_) dec = 0;
            QString s = formatNumber(v.asDecimal(), dec, commas_);
            // The mask's width includes its commas and point, 10 for "999,999.99". A longer number
            // is not cut.
            int width = numeric_ ? int(mask_.size()) : f.width;
            return width > 0 ? s.rightJustified(width) : s;
        }
        case K::Null:
            if (f.type == 'D') return dateText({});
            return QString();
        default: {
            // Trailing blanks are the field's padding; typing fills the field again.
            QString s = toQ(v.asText());
            qsizetype n = s.size();
            while (n > 0 && s[n - 1] == u' ') --n;
            s.truncate(n);
            return upper_ ? s.toUpper() : s;
        }
    }
}

std::optional<data::Value> InputFormat::parse(const QString& text, const FieldInfo& f) const {
    switch (f.type) {
        case 'D':
        case 'T': {
            auto d = parseDate(text);
            if (!d) return std::nullopt;
            return data::Value::date(*d);
        }
        case 'L': {
            QString t = text.trimmed().toUpper();
            // Everything else, blank included, is false; a logical entry is never refused.
            return data::Value::logical(t == u"T" || t == u"Y" || t == u".T.");
        }
        case 'N':
        case 'F':
        case 'I':
        case 'Y':
        case 'B': {
            QString t = text;
            t.remove(QLatin1Char(','));
            data::Decimal d;
            if (!data::Decimal::parse(fromQ(t.trimmed()), d)) return std::nullopt;
            if (f.type == 'I') return data::Value::integer(int32_t(d.rescaled(0).units));
            if (f.type == 'B') return data::Value::dbl(d.toDouble());
            if (f.type == 'Y') return data::Value::currency(data::Currency{d.rescaled(4).units});
            // The field's decimals count here, not the mask's, so what is stored may differ in
            // scale from what display shows.
            return data::Value::number(d.rescaled(f.decimals));
        }
        default: {
            // Upper-casing comes before the cut because it can lengthen text (a sharp s becomes
            // SS).
            QString t = upper_ ? text.toUpper() : text;
            if (f.width > 0) {
                if (t.size() > f.width) t.truncate(f.width);
                t = t.leftJustified(f.width);
            }
            return data::Value::text(fromQ(t));
        }
    }
}

// Text masks are walked position by position, and what is typed beyond the mask's end is dropped.
// With "999-999", "5551" becomes "555-1" and "5a5" becomes "55".
QString InputFormat::conform(const QString& typed) const {
    QString out;
    if (mask_.isEmpty() || numeric_) {
        out = upper_ ? typed.toUpper() : typed;
        if (numeric_) {
            QString kept;
            for (QChar c : out)
                if (c.isDigit() || c == u'.' || c == u'-' || c == u',' || c == u' ') kept += c;
            out = kept;
        }
        return out;
    }
    int i = 0;
    for (QChar m : mask_) {
        // Stopping here adds no literal after the last typed character: "555" stays "555", so the
        // dash can be deleted.
        if (i >= typed.size()) break;
        if (!maskChar(m)) {
            out += m;
            // A typed literal is used up; another character waits for the next position.
            if (typed[i] == m) ++i;
            continue;
        }
        // Skip what this position refuses.
        while (i < typed.size() && !accepts(m, typed[i])) ++i;
        if (i >= typed.size()) break;
        QChar c = typed[i++];
        out += (upper_ || m == u'!') ? c.toUpper() : c;
    }
    return out;
}

QString InputFormat::qtInputMask(const FieldInfo& f) const {
    if (f.type == 'D' || f.type == 'T') return QStringLiteral("99/99/9999");
    if (numeric_ || mask_.isEmpty()) return QString();
    bool literals = false;
    for (QChar m : mask_)
        if (!maskChar(m)) literals = true;
    // Without literals there is nothing to hold in place.
    if (!literals) return QString();
    QString out;
    for (QChar m : mask_) {
        switch (m.unicode()) {
            case '9':
            case '#':
                out += u'9';
                break;
            case 'A':
            case 'a':
                // In Qt's syntax the small letters a, n and x mark positions that may stay blank.
                out += u'a';
                break;
            case 'N':
            case 'n':
                out += u'n';
                break;
            case '!':
                out += QStringLiteral(">x<");
                break;
            case 'X':
            case 'x':
                out += u'x';
                break;
            default:
                // Characters Qt reads as mask syntax are escaped.
                if (QStringLiteral("09AaNnXxHhBbDd#><!\\[]{}").contains(m)) out += u'\\';
                out += m;
        }
    }
    return out;
}

// Only plain blanks go; tabs and leading blanks stay, unlike with QString::trimmed().
QString trimRight(QString s) {
    while (!s.isEmpty() && s.back() == u' ') s.chop(1);
    return s;
}

}  // namespace tb::ui

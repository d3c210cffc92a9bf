/*
 * Formats numbers with leading zeros, turns clock times into decimal hours and back, and warns
 * about bad input with message boxes and a bell. TimeDiff converts its two texts with time2dec and
 * formats the difference with dec2time; the time arithmetic runs on scaled integers, and an empty
 * optional passes a refusal up to the caller. The one piece of changeable shared state is the
 * installed bell, read at every use, so it must live until another is set.
 */
#include "frame/helpers.h"

#include <QApplication>
#include <QString>
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <utility>

#include "data/value.h"
#include "ui/prompter.h"

namespace tb::frame {

using xbase::Decimal;

namespace {

int64_t pow10(int n) {
    int64_t p = 1;
    while (n-- > 0) p *= 10;
    return p;
}

// a / b rounded half away from zero; b > 0.
int64_t roundDiv(int64_t a, int64_t b) {
    // Doubling both sides adds the half without fractions: 7 / 2 becomes (14 + 2) / 4 = 4, and -7
    // / 2 gives -4.
    int64_t q = (std::llabs(a) * 2 + b) / (b * 2);
    return a < 0 ? -q : q;
}

// The numeric value of a short text as the family's VAL reads it: leading blanks, a
// sign, digits; anything else ends the number, and no digits count as 0.
int64_t val(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) neg = s[i++] == '-';
    int64_t v = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        v = v * 10 + (s[i++] - '0');
    return neg ? -v : v;
}

std::string two(int64_t v) {
    std::string s = std::to_string(v);
    return s.size() < 2 ? std::string(2 - s.size(), '0') + s : s;
}

void refuse(const QString& text) {
    ui::prompter().message(text, ui::Buttons::Ok, ui::Icon::Exclamation, "Timecalculation");
}

const QString kShouldBe = "Should be: 'hh:mm:ss' or 'hh:mm'";

// An empty text counts as blank too, since nothing but blanks is found in it.
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

class DefaultBell : public Bell {
  public:
    void setSound(const std::string& file) override { sound = file; }
    void ring() override {
        // Without a multimedia backend the sound file cannot play; the system beep stands in.
        if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
    }
    std::string sound;
};

Bell* installedBell = nullptr;

}  // namespace

std::string lz(Decimal in, int num, int decimal) {
    if (decimal < 0) decimal = 0;
    // Rounded to the implied decimals, the units are exactly the digits wanted.
    Decimal r = in.rescaled(decimal);
    // The sign is dropped: -7 at width 3 gives "007".
    std::string s = std::to_string(std::llabs(r.units));
    if (static_cast<int>(s.size()) < num) s.insert(0, size_t(num) - s.size(), '0');
    return s;
}

std::string lz(double in, int num, int decimal) {
    int scale = decimal < 0 ? 0 : decimal;
    // A few guard digits so that binary fractions such as 12.345 round as written.
    return lz(Decimal::fromDouble(in, std::min(9, scale + 4)), num, decimal);
}

std::optional<Decimal> time2dec(std::string_view time) {
    if (time.size() < 5 || blank(time)) {
        refuse("       Wrong timestring\n" + kShouldBe);
        return std::nullopt;
    }
    std::string t(time);
    if (t.size() == 5) t += ":00";
    constexpr int kScale = 5;
    const int64_t unit = pow10(kScale);
    // Hours and minutes are read at fixed places and seconds from the end, which is why "hh:mm"
    // first gets ":00". "08:30" gives 800000 + 50000 units, that is 8.50000.
    int64_t hours = val(t.substr(0, 2));
    int64_t minutes = val(t.substr(3, 2));
    int64_t seconds = val(t.substr(t.size() - 2));
    Decimal d;
    d.scale = kScale;
    d.units = hours * unit + roundDiv(minutes * unit, 60) + roundDiv(seconds * unit, 3600);
    return d;
}

std::string dec2time(Decimal hours) {
    // Rounding to whole seconds undoes the five-decimal rounding of time2dec: ten minutes are
    // 0.16667 hours, 600.012 seconds, and come out as "00:10:00". Negative hours become zero, and
    // hours past 99 simply take more digits.
    int64_t secs = roundDiv(hours.units * 3600, pow10(hours.scale));
    if (secs < 0) secs = 0;
    return two(secs / 3600) + ":" + two(secs / 60 % 60) + ":" + two(secs % 60);
}

std::optional<std::string> TimeDiff(std::optional<std::string_view> start,
                                    std::optional<std::string_view> end) {
    if (!start || !end) {
        refuse(
            "This function needs TWO parameters\nParameter one: StartTime hh:mm(:ss)\n"
            "Parameter two: EndTime hh:mm(:ss)");
        return std::nullopt;
    }
    // The earlier text in character order starts, so the order of the two does not matter.
    std::string_view from_text = *start, to_text = *end;
    if (to_text < from_text) std::swap(from_text, to_text);
    for (std::string_view t : {from_text, to_text}) {
        // Checked before converting so that the message can show the offending text, which the one
        // in time2dec does not.
        if (t.size() < 5) {
            refuse(QString::fromLatin1(t.data(), qsizetype(t.size())) + ": Wrong timestring\n" +
                   kShouldBe);
            return std::nullopt;
        }
    }
    std::optional<Decimal> from = time2dec(from_text);
    if (!from) return std::nullopt;
    std::optional<Decimal> to = time2dec(to_text);
    if (!to) return std::nullopt;
    return dec2time(*to - *from);
}

void timeerr1() {
    // The sound must be set before ringing, and is reset at the end so that later rings use the
    // default again.
    bell().setSound("urgent.wav");
    bell().ring();
    ui::prompter().waitKey(
        "Hour must be between 01 and 24 and Minutes must be between 00 and 59 and TIME OUT "
        "must be > TIME IN ");
    bell().setSound("");
}

Bell& bell() {
    static DefaultBell fallback;
    return installedBell ? *installedBell : fallback;
}

void setBell(Bell* b) { installedBell = b; }

std::string properAlias(std::string_view alias) {
    std::string s;
    s.reserve(alias.size());
    for (size_t i = 0; i < alias.size(); ++i) {
        // toupper and tolower are undefined for negative values, so letters beyond ASCII need the
        // unsigned cast.
        auto c = static_cast<unsigned char>(alias[i]);
        s += static_cast<char>(i == 0 ? std::toupper(c) : std::tolower(c));
    }
    return s;
}

std::string rightJustified(std::string_view value, size_t width) {
    std::string v = data::trimRight(value);
    // A value too long for width is cut to it. "AB   " at width 5 becomes "   AB".
    if (v.empty() || v.size() >= width)
        return std::string(value.substr(0, std::min(value.size(), width)));
    return std::string(width - v.size(), ' ') + v;
}

}  // namespace tb::frame

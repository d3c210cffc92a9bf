// Small routines forms of many subsystems call by name: the leading-zero formatter, clock
// time arithmetic, the time warning with its bell, and the browse-filter reset.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "xbase/value.h"

namespace tb::data {
class Session;
class Paths;
}  // namespace tb::data

namespace tb::frame {

// Digits of in, num wide with leading zeros; the last `decimal` digits are implied
// decimals: lz(12.5, 8, 4) is "00125000". A longer text is returned as it is.
std::string lz(xbase::Decimal in, int num, int decimal = 0);
std::string lz(double in, int num, int decimal = 0);

// "hh:mm" or "hh:mm:ss" to decimal hours (five decimals for minutes and for seconds).
// A text shorter than 5 characters is refused with a message box; the result is empty.
std::optional<xbase::Decimal> time2dec(std::string_view time);

// Decimal hours to "hh:mm:ss", to the nearest second.
std::string dec2time(xbase::Decimal hours);

// Time from start to end as "hh:mm:ss". An end before the start is on the next day, so
// 22:00 to 06:00 is 08:00:00. Refused (empty result) after a message box when a text is
// missing or too short.
std::optional<std::string> TimeDiff(std::optional<std::string_view> start,
                                    std::optional<std::string_view> end);

// Trailing blanks moved to the front, to width (the right-justify of the `rightj` and
// `rightk` markers); a blank or full-width value stays as it is.
std::string rightJustified(std::string_view value, size_t width);

// The warning for a badly typed clock time: the urgent bell and a wait for a key.
void timeerr1();

// The warning bell. The default one rings the system beep; tests install a recorder.
class Bell {
  public:
    virtual ~Bell() = default;
    // Sound file to ring with; empty for the default sound.
    virtual void setSound(const std::string& file) = 0;
    virtual void ring() = 0;
};
Bell& bell();
// Installs b (not owned); nullptr goes back to the default bell.
void setBell(Bell* b);

// Blanks the remembered browse filter of the session's selected table in `dfilter` of
// the current folder. Nothing happens without `Dfilter.dbf` or without a row for the
// alias; the caller's alias stays selected.
void savefilt(data::Session& session, const data::Paths& paths);

// "rdmast" -> "Rdmast": the alias as `dfilter` keeps it.
std::string properAlias(std::string_view alias);

}  // namespace tb::frame

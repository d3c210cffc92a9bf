// The two rules the code tables carry for other subsystems: the sign-work flag `newsign`
// of `tabswork` (a job that puts up a new sign) and the sheeting life `lifeyears` of
// `tabmanuf` (a sign's replacement due date).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "data/value.h"

namespace tb::data {
class Paths;
}

namespace tb::codes {

// The four sign values a new-sign job changes, as they were when the job's sign was
// looked up.
struct SignRenewal {
    data::Date replace;
    std::string visi;
    std::string reflect;
    data::Decimal times;
};

// newsign is the sign-work value's flag ("Y", "N" or blank). A "Y" job of the sign on
// screen dated later than its replacement date renews the sign; anything else gives back
// the values as looked up.
SignRenewal applyNewSign(const SignRenewal& asLookedUp, std::string_view newsign,
                         bool jobOfThisSign, data::Date jobDate);

// The replacement due date: the later of dateer and replace with lifeyears added to its
// year; empty when the sheeting was not found, both dates are empty or lifeyears is not
// above 0. February 29 falls on February 28 in a year without it.
data::Date replacementDue(std::optional<int> lifeyears, data::Date dateer, data::Date replace);

// Look-ups in the tags `signwork` and `manuf` of the tables in the data folder; nullopt
// when the table is missing or holds no such value.
std::optional<std::string> newsignOf(const data::Paths& paths, std::string_view signwork);
std::optional<int> lifeyearsOf(const data::Paths& paths, std::string_view manuf);

}  // namespace tb::codes

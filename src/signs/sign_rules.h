// The rules the sign forms apply to a sign record: the defaults of its MUTCD code, the
// history copy and reinstatement with their remarks, the route and road-section fills, log
// point and log feet, the `dorva` sum, the right-aligned number and the replacement due
// date. The forms call these and compute none of it themselves.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/cursor.h"
#include "data/value.h"
#include "data/variables.h"

namespace tb::signs::rules {

using data::Date;
using data::Value;

// Leaving the sign form's MUTCD code found in code (the sleg record of its legend): cost
// when 0, colours, size, blank material and type when blank, the description always. A
// blank code clears the description and takes nothing else.
void mutcdDefaults(data::Cursor& sign, const data::Cursor& code);

// The run's date `cfsysdate`; the computer's when it is not set.
Date runDate(const data::Variables* vars);

// The family's date as MM/DD/YYYY.
std::string familyDate(Date d);

// The remark a history copy's notes end with: the sign ID as stored, " SIGN ID REASSIGNED
// TO SIGN NUMBER ", a sign number (20 characters), " ON " and the day.
std::string reassignedRemark(std::string_view signId, std::string_view number, Date day);
// The remark of a reinstated sign.
std::string reinstatedRemark(Date day);
inline constexpr const char* kReinstated = "SIGN REINSTATED FROM HISTORY ON ";

// Appends to sign (buffered) a history copy of its current record as it now stands, with
// sign_no = oldNumber, the remark naming remarkNumber, a blank sign ID, date = day and
// activity "Y"; then stands on the sign again. Returns the copy's record number.
data::RecNo appendHistoryCopy(data::Cursor& sign, std::string_view oldNumber,
                              std::string_view remarkNumber, Date day);

// The ten fields a reinstated history sign gives the current sign, in order.
const std::vector<std::string>& reinstatedFields();
// Takes the ten fields of history's current record into sign's and adds the remark.
void reinstate(data::Cursor& sign, const data::Cursor& history, Date day);

// The fields `getsigno` copies from an old sign record, sign_id last.
const std::vector<std::string>& oldSignFields();
void copyOldSign(data::Cursor& sign, const data::Cursor& old);

// Leaving the route: with a route and no road name, the first section of the route (rdmast
// in tag route) gives the road name and, when blank, the location. True when one was found.
bool routeFill(data::Cursor& sign, data::Cursor& rdmast);

enum class Section { NoCode, Filled, SameRoute, NotFound };
// Leaving the road section: looks loccode up in rdmast (tag loccode, exact); a found
// section whose route differs from the code's first 7 characters fills route, road name,
// location (unless keepLocation) and township. rdmast's order is put back.
Section roadSectionFill(data::Cursor& sign, data::Cursor& rdmast, bool keepLocation);
// Fills from rdmast's current section whatever the sign's route.
void fillFromSection(data::Cursor& sign, const data::Cursor& rdmast, bool keepLocation);
// The new section for a missing code: route (its first 7 characters), code, road name.
void newSection(data::Cursor& rdmast, const data::Cursor& sign);

// Log point in miles and log feet, 5280 feet to the mile; neither overwrites a value
// that is not zero. True when a value was filled.
bool feetFromMiles(data::Cursor& sign);
bool milesFromFeet(data::Cursor& sign);
// The `dorva` rule: intersecting route + offset (each text's leading number) as feet,
// overwriting both log values.
void dorva(data::Cursor& sign);

// A non-blank number right-aligned in its 20 characters.
std::string rightAligned(std::string_view number);

// The "Replacement Due:" date of sign's current record: the later of dateer and replace
// plus the life years of its sheeting, found in tabmanuf (tag manuf); empty when unknown.
Date replacementDue(const data::Cursor& sign, data::Cursor* tabmanuf);

// The code picture's relative path as stored in mutcdpic: "mutcd\" + code + ".jpg".
std::string mutcdpic(std::string_view legend);

}  // namespace tb::signs::rules

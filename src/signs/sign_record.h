// What the sign forms write into a sign record beyond the rules library's rules: the
// reinstatement of a history sign and its history copy, the fields taken from the old sign
// file, the right-aligned number, the code picture's path and the run's date.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/cursor.h"
#include "data/value.h"
#include "data/variables.h"

namespace tb::signs {

// The run's date `cfsysdate`; the computer's when it is not set.
data::Date runDate(const data::Variables* vars);

// A history copy of the sign on which sign stands, numbered as it is now, whose remark
// names remarkNumber (the number taken from history); sign stands on the sign again.
data::RecNo historyCopyNaming(data::Cursor& sign, std::string_view remarkNumber, data::Date day);

inline constexpr const char* kReinstated = "SIGN REINSTATED FROM HISTORY ON ";
// The ten fields a reinstated history sign gives the current sign, in order.
const std::vector<std::string>& reinstatedFields();
// Takes the ten fields of history's current record into sign's and adds the remark.
void reinstate(data::Cursor& sign, const data::Cursor& history, data::Date day);

// The fields `getsigno` copies from an old sign record, sign_id last.
const std::vector<std::string>& oldSignFields();
void copyOldSign(data::Cursor& sign, const data::Cursor& old);

// A non-blank number right-aligned in its 20 characters.
std::string rightAligned(std::string_view number);

// The code picture's relative path as stored in mutcdpic: "mutcd\" + code + ".jpg".
std::string mutcdpic(std::string_view legend);

}  // namespace tb::signs

// Matching a picture record to a sign: the sign found by the picture's Sign ID takes the
// photograph, its date, time, position, address and number, and the blank parts of its
// location; the picture record is marked deleted. Nothing is written until the caller's
// save; both cursors are buffered by the caller.
#pragma once

#include <QString>

#include "data/cursor.h"

namespace tb::pictures {

// "SIGN <no>-<legend>-<desc>" with trailing blanks removed.
QString signCaption(const data::Cursor& sign);

enum class Match { NoSignId, SignNotFound, Matched };
// With the sign table in Sign ID order. Matched leaves the sign table on the sign.
Match matchPicture(data::Cursor& signpic, data::Cursor& sign);

enum class History { Copied, SignNotFound };
// The history copy asked for at the sign number: the sign found by the picture's Sign ID
// copied (every field; no Sign ID, dated today, "activity" Y, the reassignment remark
// with the picture's new number), the table back on the sign.
History historyCopyForPicture(data::Cursor& signpic, data::Cursor& sign, data::Date today);

}  // namespace tb::pictures

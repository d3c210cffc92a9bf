/*
 * Carries a picture record's data over to the sign named by its Sign ID. Both matchPicture and
 * historyCopyForPicture find the sign through findSign, which seeks in the sign table's current
 * order. The first copies the fields in two passes, one overwriting and one filling blanks; the
 * second leaves the copying to the history rule.
 */
#include "pictures/signpic_match.h"

#include "data/value.h"
#include "rules/record.h"
#include "rules/sign_rules.h"

namespace tb::pictures {

namespace {

// Only the letters a to z change; other bytes pass through as they are.
std::string upper(std::string s) {
    for (char& ch : s)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return s;
}

bool findSign(const data::Cursor& signpic, data::Cursor& sign) {
    const std::string id = signpic.text("sign_id");
    if (id.find_first_not_of(' ') == std::string::npos) return false;
    return sign.seek(data::Value::text(id));
}

// Taken whatever the sign holds.
constexpr const char* kReplaced[] = {"sign_no",   "gpspic",   "gpstime", "date",
                                     "rdate",     "longitude", "latitude", "address"};
// Taken only into a blank field of the sign.
constexpr const char* kFilled[] = {"road_name", "zip", "state", "city", "fromloc"};

}  // namespace

QString signCaption(const data::Cursor& sign) {
    return QString::fromStdString("SIGN " + data::trimRight(sign.text("sign_no")) + "-" +
                                  data::trimRight(sign.text("legend")) + "-" +
                                  data::trimRight(sign.text("desc")));
}

Match matchPicture(data::Cursor& signpic, data::Cursor& sign) {
    const std::string id = signpic.text("sign_id");
    // Tested apart from findSign, which returns false both for a blank ID and for an unknown one,
    // so that the caller can tell the two cases apart.
    if (id.find_first_not_of(' ') == std::string::npos) return Match::NoSignId;
    if (!findSign(signpic, sign)) return Match::SignNotFound;
    rules::CursorRecord from(signpic), to(sign);
    // A field missing from either table is skipped. There is no test for blanks, so an empty
    // picture value also replaces the sign's.
    for (const char* f : kReplaced)
        if (from.field(f) && to.field(f)) to.set(f, from.get(f));
    for (const char* f : kFilled) {
        // A sign with a city but no state keeps its city and takes only the state.
        if (!from.field(f) || !to.field(f) || !to.blank(f)) continue;
        data::Value v = from.get(f);
        // Road names go into the sign in capitals, so "Mill Creek Road" arrives as "MILL CREEK
        // ROAD".
        if (std::string_view(f) == "road_name") v = data::Value::text(upper(from.text(f)));
        to.set(f, v);
    }
    // Reached only once the sign has taken the data, so an unmatched picture is never marked.
    signpic.markDeleted();
    return Match::Matched;
}

History historyCopyForPicture(data::Cursor& signpic, data::Cursor& sign, data::Date today) {
    if (!findSign(signpic, sign)) return History::SignNotFound;
    // Two numbers are in play: the sign's present one goes to the copy, and the picture's new one
    // goes into the remark.
    rules::historyCopy(sign, sign.text("sign_no"), today, rules::numberRemark(signpic.text("sign_no"), today));
    return History::Copied;
}

}  // namespace tb::pictures

/*
 * Fills a sign record from history or from the old sign file and formats a few of its values.
 * reinstate and copyOldSign walk fixed field lists, copying from a second cursor, while
 * historyCopyNaming adds a record to the sign table itself and returns to where it stood. No
 * function here commits; that is left to the caller.
 */
#include "signs/sign_record.h"

#include <cstdio>

#include "rules/sign_rules.h"

namespace tb::signs {

namespace {
constexpr size_t kNumberWidth = 20;
}

data::Date runDate(const data::Variables* vars) {
    if (vars && vars->exists("cfsysdate")) {
        data::Date d = vars->date("cfsysdate");
        if (!d.empty()) return d;
    }
    return data::Date::today();
}

data::RecNo historyCopyNaming(data::Cursor& sign, std::string_view remarkNumber, data::Date day) {
    // ID and notes are read before the copy is made, so the remark is built on the sign's own text
    // and replaces whatever notes historyCopy left.
    const std::string id = sign.text("sign_id");
    const std::string notes = data::trimRight(sign.text("notes"));
    const data::RecNo back = sign.recno();
    const data::RecNo copy = rules::historyCopy(sign, sign.text("sign_no"), day);
    if (sign.go(copy)) {
        sign.replace("notes",
                     data::Value::text(notes + rules::historyRemark(id, remarkNumber, day)));
        sign.go(back);
    }
    return copy;
}

const std::vector<std::string>& reinstatedFields() {
    static const std::vector<std::string> f = {"sign_no", "legend",    "desc",       "type",
                                               "size",    "manuf",     "back_color", "leg_color",
                                               "mattype", "sign_class"};
    return f;
}

// notes is not among the ten fields, so the sign keeps its own notes and the remark goes after
// them.
void reinstate(data::Cursor& sign, const data::Cursor& history, data::Date day) {
    for (const std::string& f : reinstatedFields()) sign.replace(f, history.get(f));
    sign.replace("notes",
                 data::Value::text(data::trimRight(sign.text("notes")) + kReinstated + day.mdy()));
}

const std::vector<std::string>& oldSignFields() {
    static const std::vector<std::string> f = {
        "road_name", "route_no", "log_point", "legend", "desc",    "manuf",      "support",
        "size",      "offset",   "height",    "side",   "dirface", "back_color", "leg_color",
        "type",      "log_feet", "roaddir",   "owner",  "numsign", "sign_id"};
    return f;
}

void copyOldSign(data::Cursor& sign, const data::Cursor& old) {
    for (const std::string& f : oldSignFields()) sign.replace(f, old.get(f));
}

// Leading blanks count towards the length: "A12" gets 17 blanks in front, " A12" gets 16.
std::string rightAligned(std::string_view number) {
    std::string t = data::trimRight(number);
    if (data::trim(t).empty() || t.size() >= kNumberWidth) return std::string(number);
    return std::string(kNumberWidth - t.size(), ' ') + t;
}

std::string mutcdpic(std::string_view legend) { return "mutcd\\" + data::trim(legend) + ".jpg"; }

}  // namespace tb::signs

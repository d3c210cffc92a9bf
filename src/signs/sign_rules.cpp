/*
 * Fills and derives fields of the sign record a cursor stands on, some from the record's own
 * values and some from a second cursor on codes, road sections, history or manufacturers. Several
 * rules spare a field that already holds a value, while others, such as dorva and fillFromSection,
 * overwrite. The lookups in rdmast switch its order and put it back, but not its record position;
 * replacementDue restores the position in tabmanuf. Changes are written with replace and never
 * committed here, so the caller decides when they are saved.
 */
#include "signs/sign_rules.h"

#include <cstdio>

#include "codes/code_rules.h"

namespace tb::signs::rules {

namespace {

constexpr int kFeetPerMile = 5280;
constexpr size_t kNumberWidth = 20;
// A road-section code begins with its route in this many characters, so the constant serves both
// to pad a route for seeking and to cut it out of a code.
constexpr size_t kRouteWidth = 7;

Value text(std::string s) { return Value::text(std::move(s)); }

bool blank(const data::Cursor& c, const char* field) { return c.get(field).empty(); }

// The number a text begins with after leading blanks; 0 when it begins with none.
data::Decimal leadingNumber(std::string_view s) {
    // Takes an optional sign, digits and one decimal point, and stops at the first other
    // character: "  120.5ft" gives 120.5, "1.2.3" gives 1.2 and "N40" gives 0.
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    size_t j = i;
    if (j < s.size() && (s[j] == '-' || s[j] == '+')) ++j;
    bool digits = false, point = false;
    for (; j < s.size(); ++j) {
        if (s[j] >= '0' && s[j] <= '9') {
            digits = true;
        } else if (s[j] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    data::Decimal d;
    // A sign or a point with no digit, as in "-" or ".", counts as no number.
    if (!digits || !data::Decimal::parse(s.substr(i, j - i), d)) return {};
    return d;
}

data::Decimal feetToMiles(data::Decimal feet) {
    // feet at 4 decimals over 5280, rounded half away from zero to 4 decimals.
    const int64_t f = feet.rescaled(4).units;
    // Adding half the divisor before the integer division does the rounding, and working on the
    // magnitude makes negative values mirror positive ones. For 100 feet f is 1000000, and
    // (2000000 + 5280) / 10560 gives 189, that is 0.0189 miles.
    const int64_t mag = (2 * (f < 0 ? -f : f) + kFeetPerMile) / (2 * kFeetPerMile);
    return data::Decimal{f < 0 ? -mag : mag, 4};
}

}  // namespace

void mutcdDefaults(data::Cursor& sign, const data::Cursor& code) {
    if (sign.eof()) return;
    // This test comes before the one on code, so a cleared legend clears the description even when
    // code stands on no record. An unknown code, by contrast, leaves the sign unchanged.
    if (blank(sign, "legend")) {
        sign.replace("desc", text(""));
        return;
    }
    if (code.eof()) return;
    if (sign.number("cost") == data::Decimal{}) sign.replace("cost", code.get("lprice"));
    for (const char* f : {"back_color", "leg_color", "size"})
        if (blank(sign, f)) sign.replace(f, code.get(f));
    sign.replace("desc", code.get("ldesc"));
    for (const char* f : {"mattype", "type"})
        if (blank(sign, f)) sign.replace(f, code.get(f));
}

Date runDate(const data::Variables* vars) {
    if (vars && vars->exists("cfsysdate")) {
        Date d = vars->date("cfsysdate");
        if (!d.empty()) return d;
    }
    return Date::today();
}

std::string familyDate(Date d) {
    // The blank form is 10 characters like a real date, so a remark keeps its length without one.
    if (d.empty()) return "  /  /    ";
    int y = 0, m = 0, dd = 0;
    d.toYmd(y, m, dd);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", m, dd, y);
    return buf;
}

std::string reassignedRemark(std::string_view signId, std::string_view number, Date day) {
    return data::padRight(signId, kNumberWidth) + " SIGN ID REASSIGNED TO SIGN NUMBER " +
           data::padRight(number, kNumberWidth) + " ON " + familyDate(day);
}

std::string reinstatedRemark(Date day) { return kReinstated + familyDate(day); }

data::RecNo appendHistoryCopy(data::Cursor& sign, std::string_view oldNumber,
                              std::string_view remarkNumber, Date day) {
    const data::RecNo back = sign.recno();
    // The whole row is held in memory because append moves the cursor to the new record, after
    // which the original values can no longer be read through it.
    std::vector<Value> row;
    for (size_t i = 0; i < sign.fields().size(); ++i) row.push_back(sign.get(int(i)));
    const std::string id = sign.text("sign_id");
    const std::string notes = data::trimRight(sign.text("notes"));
    const data::RecNo copy = sign.append();
    // All fields are copied by index first and the differing ones set afterwards; in the other
    // order the copy would overwrite them.
    for (size_t i = 0; i < row.size(); ++i) sign.replace(int(i), row[i]);
    sign.replace("sign_no", text(std::string(oldNumber)));
    sign.replace("notes", text(notes + reassignedRemark(id, remarkNumber, day)));
    // The ID stays with the current sign alone; the copy mentions it just in its remark.
    sign.replace("sign_id", text(""));
    sign.replace("date", Value::date(day));
    sign.replace("activity", text("Y"));
    sign.go(back);
    return copy;
}

const std::vector<std::string>& reinstatedFields() {
    static const std::vector<std::string> f = {"sign_no",    "legend",    "desc",    "type",
                                               "size",       "manuf",     "back_color",
                                               "leg_color",  "mattype",   "sign_class"};
    return f;
}

void reinstate(data::Cursor& sign, const data::Cursor& history, Date day) {
    for (const std::string& f : reinstatedFields()) sign.replace(f, history.get(f));
    sign.replace("notes", text(data::trimRight(sign.text("notes")) + reinstatedRemark(day)));
}

const std::vector<std::string>& oldSignFields() {
    static const std::vector<std::string> f = {
        "road_name", "route_no",  "log_point", "legend", "desc",     "manuf",   "support",
        "size",      "offset",    "height",    "side",   "dirface",  "back_color",
        "leg_color", "type",      "log_feet",  "roaddir", "owner",   "numsign", "sign_id"};
    return f;
}

void copyOldSign(data::Cursor& sign, const data::Cursor& old) {
    for (const std::string& f : oldSignFields()) sign.replace(f, old.get(f));
}

bool routeFill(data::Cursor& sign, data::Cursor& rdmast) {
    const std::string route = sign.text("route_no");
    // A road name already entered is left alone, and rdmast is not touched at all in that case.
    if (data::trim(route).empty() || !blank(sign, "road_name")) return false;
    const std::string keepOrder = rdmast.order();
    rdmast.setOrder("route");
    // The route is padded to the 7 characters of the field, so "12" is sought with five blanks
    // after it.
    bool found = rdmast.seek(text(data::padRight(route, kRouteWidth)), data::TextCompare::Shorter);
    if (found) {
        sign.replace("road_name", rdmast.get("roadname"));
        if (blank(sign, "fromloc"))
            sign.replace("fromloc", text(data::trimRight(rdmast.text("fromloc"))));
    }
    rdmast.setOrder(keepOrder);
    return found;
}

void fillFromSection(data::Cursor& sign, const data::Cursor& rdmast, bool keepLocation) {
    sign.replace("route_no", rdmast.get("route"));
    sign.replace("road_name", rdmast.get("roadname"));
    // keepLocation protects just fromloc; route, road name and township are replaced even when
    // filled.
    if (!keepLocation) sign.replace("fromloc", text(data::trimRight(rdmast.text("fromloc"))));
    sign.replace("unit", rdmast.get("twp"));
}

Section roadSectionFill(data::Cursor& sign, data::Cursor& rdmast, bool keepLocation) {
    const std::string code = sign.text("loccode");
    if (data::trim(code).empty()) return Section::NoCode;
    const std::string keepOrder = rdmast.order();
    rdmast.setOrder("loccode");
    bool found = rdmast.seek(text(code), data::TextCompare::Exact);
    Section out = Section::NotFound;
    if (found) {
        const std::string route = sign.text("route_no");
        // Padding first keeps a code shorter than 7 characters comparable with the route at full
        // width.
        const std::string codeRoute = data::padRight(code, kRouteWidth).substr(0, kRouteWidth);
        // When the sign already carries the code's route, nothing is copied, so a road name or
        // location changed by hand survives leaving the field again.
        if (data::trim(route).empty() || data::compareText(route, codeRoute) != 0) {
            fillFromSection(sign, rdmast, keepLocation);
            out = Section::Filled;
        } else {
            out = Section::SameRoute;
        }
    }
    rdmast.setOrder(keepOrder);
    return out;
}

// Leaves rdmast standing on the appended record. A code shorter than 7 characters becomes the
// route as it is.
void newSection(data::Cursor& rdmast, const data::Cursor& sign) {
    const std::string code = sign.text("loccode");
    rdmast.append();
    rdmast.replace("route", text(code.substr(0, std::min(code.size(), kRouteWidth))));
    rdmast.replace("loccode", text(code));
    rdmast.replace("roadname", sign.get("road_name"));
}

// Zero means not entered, on both sides: a log_feet other than zero is kept, and a log_point of
// zero gives nothing to convert. 0.5 miles fills 2640 feet.
bool feetFromMiles(data::Cursor& sign) {
    if (sign.number("log_feet") != data::Decimal{}) return false;
    data::Decimal miles = sign.number("log_point");
    if (miles == data::Decimal{}) return false;
    sign.replace("log_feet", Value::number((miles * data::Decimal{kFeetPerMile, 0}).rescaled(0)));
    return true;
}

bool milesFromFeet(data::Cursor& sign) {
    if (sign.number("log_point") != data::Decimal{}) return false;
    data::Decimal feet = sign.number("log_feet");
    if (feet == data::Decimal{}) return false;
    sign.replace("log_point", Value::number(feetToMiles(feet)));
    return true;
}

void dorva(data::Cursor& sign) {
    // "1200" and "35" add up to 1235 feet, stored as 0.2339 miles and 1235 feet. Texts without a
    // leading number count as 0, so two blank fields set both log values to 0.
    data::Decimal sum = leadingNumber(sign.text("inter_rout")) + leadingNumber(sign.text("offset"));
    sign.replace("log_point", Value::number(feetToMiles(sum)));
    sign.replace("log_feet", Value::number(sum.rescaled(0)));
}

std::string rightAligned(std::string_view number) {
    std::string t = data::trimRight(number);
    if (data::trim(t).empty() || t.size() >= kNumberWidth) return std::string(number);
    return std::string(kNumberWidth - t.size(), ' ') + t;
}

Date replacementDue(const data::Cursor& sign, data::Cursor* tabmanuf) {
    if (sign.eof()) return {};
    // Stays unset when there is no table, no sheeting or no match, which keeps an unknown life
    // apart from one of 0 years.
    std::optional<int> life;
    const std::string manuf = sign.text("manuf");
    if (tabmanuf && !data::trim(manuf).empty()) {
        const data::RecNo keep = tabmanuf->recno();
        const bool wasEof = tabmanuf->eof();
        if (tabmanuf->seek(text(manuf), data::TextCompare::Exact))
            life = int(tabmanuf->number("lifeyears").rescaled(0).units);
        // The seek moved the caller's cursor. A record number alone does not bring back an
        // end-of-file position, so that state is remembered separately, and it is also the
        // fallback when the old record cannot be reached.
        if (wasEof || !tabmanuf->go(keep)) tabmanuf->goEof();
    }
    return codes::replacementDue(life, sign.date("dateer"), sign.date("replace"));
}

std::string mutcdpic(std::string_view legend) {
    return "mutcd\\" + data::trim(legend) + ".jpg";
}

}  // namespace tb::signs::rules

/*
 * Lets the user fill the sign being edited from an earlier one, taken either from a history copy
 * in the same table or from the old sign file. One table of five members drives the history lists:
 * it supplies the name, index tag and columns of each, and the buttons by which one list hands
 * over to another. Neither kind of picker writes into the field it was opened from; the pick goes
 * to `reinstateFromHistory` or `takeOldSign`, which work on the caller's `sign` cursor. Both do
 * nothing unless that cursor and the picked one stand on a record.
 */
#include "signs/history_pickers.h"

#include "data/paths.h"
#include "data/session.h"
#include "signs/sign_record.h"
#include "ui/prompter.h"

namespace tb::signs {

namespace {

// One list of the family. `tag` is the index it opens in, and `columns` begins with the field it
// is sorted by.
struct Member {
    HistoryOrder order;
    const char* name;
    const char* tag;
    std::vector<ui::PickerColumn> columns;
};

// A field missing from `headings` makes `at` throw `std::out_of_range`, so a new column needs its
// heading added first.
ui::PickerColumn col(const char* field, int width) {
    static const std::map<QString, QString> headings = {
        {"sign_no", "Sign #"},   {"sign_id", "Sign ID"},      {"legend", "MUTCD"},
        {"desc", "Description"}, {"route_no", "Route"},       {"road_name", "Road Name"},
        {"unit", "Twp"},         {"log_point", "Log Point"},  {"side", "Dir"},
        {"dirface", "Dir"},      {"loccode", "Road Section"}, {"comments", "Comments"},
    };
    const QString f = QString::fromLatin1(field);
    return {f, width, headings.at(f)};
}

// What follows the leading columns of every member from the township on.
std::vector<ui::PickerColumn> withTail(std::vector<ui::PickerColumn> head) {
    // Adds six columns to the six each member leads with, so all five lists show the same twelve
    // and differ only in the order of the first six.
    for (auto c : {col("unit", 25), col("log_point", 75), col("side", 10), col("dirface", 10),
                   col("loccode", 75), col("comments", 75)})
        head.push_back(c);
    return head;
}

// Built once and kept for the whole run, which is why `member` can return references into it.
const std::vector<Member>& members() {
    static const std::vector<Member> m = {
        {HistoryOrder::Number, "getisgnno", "sign_no",
         withTail({col("sign_no", 75), col("sign_id", 75), col("legend", 50), col("desc", 75),
                   col("route_no", 50), col("road_name", 125)})},
        {HistoryOrder::Id, "getisgnid", "sign_id",
         withTail({col("sign_id", 75), col("sign_no", 75), col("legend", 50), col("desc", 75),
                   col("route_no", 50), col("road_name", 125)})},
        {HistoryOrder::Mutcd, "getisgnmu", "legend",
         withTail({col("legend", 50), col("sign_id", 75), col("sign_no", 75), col("desc", 75),
                   col("route_no", 50), col("road_name", 125)})},
        {HistoryOrder::RoadName, "getisgnrd", "roadname",
         withTail({col("road_name", 125), col("sign_no", 75), col("sign_id", 75), col("legend", 50),
                   col("desc", 75), col("route_no", 50)})},
        {HistoryOrder::Route, "getisgnrt", "route",
         withTail({col("route_no", 50), col("sign_no", 75), col("sign_id", 75), col("legend", 50),
                   col("desc", 75), col("road_name", 125)})},
    };
    return m;
}

const Member& member(HistoryOrder o) {
    for (const Member& m : members())
        if (m.order == o) return m;
    // An order without a row falls back to the first member, the list by sign number.
    return members().front();
}

}  // namespace

std::vector<ui::PickerColumn> signListColumns(HistoryOrder order) { return member(order).columns; }
QString signListTag(HistoryOrder order) { return QString::fromLatin1(member(order).tag); }

ui::PickerDescriptor historyPickerDescriptor(HistoryOrder order, const ui::DataContext& ctx) {
    const Member& m = member(order);
    ui::PickerDescriptor d;
    d.table = QStringLiteral("sign.dbf");
    // The picker opens the table under a second alias, so moving through the list does not move
    // the caller's `sign`.
    d.alias = QStringLiteral("sign2");
    d.tag = QString::fromLatin1(m.tag);
    data::Session* session = ctx.session;
    // History copies only, and none the caller's edit has already taken back.
    d.filter = [session](const data::Cursor& c) {
        // "Y" in `activity` marks a history copy; signs with any other value are left out.
        if (c.text("activity") != "Y") return false;
        data::Cursor* sign = session ? session->find("sign") : nullptr;
        // Without a separate caller's cursor there is no pending edit to compare with, and the
        // copy is shown.
        if (!sign || sign == &c) return true;
        // Both aliases are on the same table, so a record number means the same row in each. A
        // copy that `reinstateFromHistory` has marked deleted is still in the table until the
        // caller saves; this check keeps it from being offered a second time.
        const data::PendingRow* p = sign->pending(c.recno());
        return !p || !p->deleted;
    };
    d.caption = QStringLiteral("Select Sign ");
    d.title = order == HistoryOrder::Number ? QStringLiteral("Select Sign From History ")
                                            : QStringLiteral("Select Sign From History");
    d.columns = m.columns;
    d.keyField = QStringLiteral("sign_no");
    d.sortLabel = QStringLiteral("Sort Signs by:");
    // One button for each member, in this order on every list. Buttons for other members pass that
    // member's columns along, so the list is rearranged to lead with its new sort field.
    for (auto [caption, o] :
         {std::pair{"Road Name", HistoryOrder::RoadName}, std::pair{"Route", HistoryOrder::Route},
          std::pair{"Sign ID", HistoryOrder::Id}, std::pair{"Sign #", HistoryOrder::Number},
          std::pair{"MUTCD", HistoryOrder::Mutcd}}) {
        const Member& to = member(o);
        // The member's own button re-sorts in place; the route list's by slog2, the
        // others' by the tag it opened in.
        if (o == order)
            d.sorts.push_back({QString::fromLatin1(caption),
                               QString::fromLatin1(o == HistoryOrder::Route ? "slog2" : to.tag)});
        else
            d.sorts.push_back(
                {QString::fromLatin1(caption), QString::fromLatin1(to.tag), true, to.columns});
    }
    d.writeField = false;
    // The context is copied into the lambda, because the descriptor is used after this function
    // has returned.
    d.afterPick = [ctx](data::Cursor& pick, const QString&) { reinstateFromHistory(pick, ctx); };
    return d;
}

void reinstateFromHistory(data::Cursor& history, const ui::DataContext& ctx) {
    data::Cursor* sign = ctx.session ? ctx.session->find("sign") : nullptr;
    if (!sign || sign->eof() || history.eof()) return;
    const data::Date day = runDate(ctx.vars);
    // Noted before anything is changed, since the record is needed again at the end to take the
    // copy out of history.
    const data::RecNo chosen = history.recno();
    const bool keep =
        ui::prompter().message(kHistoryQuestion, ui::Buttons::YesNo, ui::Icon::Question,
                               QStringLiteral(" ")) == ui::Answer::Yes;
    // Must come before `reinstate`: it has to see the current record while that still holds its
    // own values.
    if (keep) historyCopyNaming(*sign, history.text("sign_no"), day);
    reinstate(*sign, history, day);
    if (!keep) ui::prompter().waitKey(kNotHistory);
    // Taken back with the caller's save; its revert brings the record back.
    const data::RecNo back = sign->recno();
    // The deletion goes through the caller's cursor, not through `history`, so that it becomes
    // part of the caller's pending edit, where the picker's filter looks for it. The cursor is
    // then put back on the sign being edited.
    if (sign->go(chosen)) {
        sign->markDeleted();
        sign->go(back);
    }
}

// A single list with one order, so it has no sort buttons and no filter.
ui::PickerDescriptor oldSignPickerDescriptor(const ui::DataContext& ctx) {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("signold.dbf");
    d.alias = QStringLiteral("signold");
    d.tag = QStringLiteral("roadname");
    d.caption = QStringLiteral("Select Sign ");
    d.title = QStringLiteral("Select Sign From Old Sign File");
    d.columns = {{"road_name", 200, "Road Name"},
                 {"log_point", 75, "Log Point"},
                 {"sign_id", 75, "Sign ID"},
                 {"legend", 50, "MUTCD"},
                 {"desc", 200, "Description"},
                 {"route_no", 50, "Route"},
                 {"unit", 25, "Twp"},
                 {"sign_no", 75, "Sign #"},
                 {"side", 10, "Dir"},
                 {"dirface", 10, "F"}};
    d.keyField = QStringLiteral("sign_id");
    d.writeField = false;
    d.afterPick = [ctx](data::Cursor& pick, const QString& popfield) {
        takeOldSign(pick, popfield, ctx);
    };
    return d;
}

void takeOldSign(data::Cursor& old, const QString& popfield, const ui::DataContext& ctx) {
    QString name = popfield.trimmed();
    // Only these two fields take an old sign, and `nqxbpop` opens the picker on the same two
    // names. Opened for any other name, a pick changes nothing.
    if (name != QLatin1String("sign.latitude") && name != QLatin1String("sign.longitude")) return;
    data::Cursor* sign = ctx.session ? ctx.session->find("sign") : nullptr;
    if (!sign || sign->eof() || old.eof() || !ctx.paths) return;
    const std::string id = old.text("sign_id");
    // An old sign without an ID cannot clash with another, so it is copied without the search.
    if (!data::trim(id).empty()) {
        // Another sign already found in the old file under this ID.
        data::Session look("getsigno");
        // A separate session and alias keep the search from moving the caller's `sign`; both end
        // with this block.
        data::Cursor& other = look.open("signchk", ctx.paths->tablePath("sign.dbf"));
        other.setOrder("sign_id");
        bool taken = false;
        // The index brings equal IDs together, so the walk starts at the first match and stops at
        // the first different ID.
        for (bool at = other.seek(data::Value::text(id)); at && !other.eof(); at = other.skip(1)) {
            if (data::compareText(other.text("sign_id"), id) != 0) break;
            // The sign being edited may already carry this ID and does not count. If records 12
            // and 40 share the ID and 12 is being edited, 12 is passed over and 40 makes it taken.
            if (other.recno() != sign->recno()) {
                taken = true;
                break;
            }
        }
        // Leaves before `copyOldSign`, so a refused pick does not change the sign.
        if (taken) {
            ui::prompter().waitKey(kOldSignTaken + ui::toQ(data::trim(id)));
            return;
        }
    }
    copyOldSign(*sign, old);
}

void addSignPickers(ui::PickerRegistry& registry) {
    for (const Member& m : members()) {
        HistoryOrder o = m.order;
        // Only the order is stored; the descriptor is built each time a picker is opened, with the
        // context of the screen that opens it.
        registry.add(QString::fromLatin1(m.name),
                     [o](const ui::DataContext& ctx) { return historyPickerDescriptor(o, ctx); });
    }
    registry.add(QStringLiteral("getsigno"), &oldSignPickerDescriptor);
}

}  // namespace tb::signs

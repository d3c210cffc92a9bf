/*
 * Builds the two maintenance record pickers and registers them under their names. Both start from
 * one shared descriptor of table, alias, titles and key field, then set their own index tag and
 * columns. One narrows the list with a filter on the caller's sign, the other adds a copy rule for
 * material lines.
 */
#include "upkeep/pickers.h"

#include "data/session.h"

namespace tb::upkeep {

namespace {

using ui::PickerColumn;

PickerColumn col(const char* field, int width, const char* heading) {
    return {QString::fromLatin1(field), width, QString::fromLatin1(heading)};
}

// The parts both pickers share; a change here shows in both lists. The caller still has to set the
// tag and the columns.
ui::PickerDescriptor common() {
    ui::PickerDescriptor d;
    d.table = QStringLiteral("maint2.dbf");
    d.alias = QStringLiteral("maint2b");
    d.caption = kSelectMaintenance;
    d.title = kSelectMaintenance + u' ';
    d.keyField = QStringLiteral("maint_id");
    d.group = QStringLiteral("Sign Maintenance");
    return d;
}

}  // namespace

ui::PickerDescriptor getmaint(const ui::DataContext& ctx) {
    ui::PickerDescriptor d = common();
    d.tag = QStringLiteral("mntdate");
    d.columns = {col("date", 60, "Date"),
                 col("rep_cause1", 125, "Repair Cause"),
                 col("rep_work1", 125, "Sign Work"),
                 col("rep_work2", 125, "Post Work"),
                 col("maint_id", 70, "Maint #"),
                 col("sign_id", 70, "Sign #")};
    // The jobs of the sign the caller stands on (a blank ID at the end of its table),
    // read when the list is shown.
    data::Session* s = ctx.session;
    // The filter holds the session pointer itself, not ctx, so it can run after this call has
    // returned. The session must outlive the descriptor. Without a session or an open sign table,
    // the ID compared is blank.
    d.filter = [s](const data::Cursor& job) {
        data::Cursor* sign = s ? s->find("sign") : nullptr;
        std::string id = sign && !sign->eof() ? sign->text("sign_id") : std::string();
        return data::compareText(job.text("sign_id"), id) == 0;
    };
    return d;
}

ui::PickerDescriptor getmaint2(const ui::DataContext&) {
    ui::PickerDescriptor d = common();
    d.tag = QStringLiteral("sign_id");
    d.columns = {col("sign_id", 110, "Sign #"),      col("rep_cause1", 125, "Repair Cause"),
                 col("rep_work1", 125, "Sign Work"), col("rep_work2", 125, "Post Work"),
                 col("maint_id", 70, "Maint #"),     col("date", 70, "Date")};
    // In the pair the picked record's field comes first and the field it fills second.
    d.copies = {{QStringLiteral("rsal.maint_id"),
                 {{QStringLiteral("sign_id"), QStringLiteral("signnum")}}}};
    return d;
}

void addUpkeepPickers(ui::PickerRegistry& r) {
    r.add(QStringLiteral("getmaint"), getmaint);
    r.add(QStringLiteral("getmaint2"), getmaint2);
}

}  // namespace tb::upkeep

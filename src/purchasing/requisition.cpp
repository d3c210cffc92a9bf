/*
 * Looks up the garage requisition header for the current receipt through a cursor of its own,
 * rhead3, opened in the caller's session and closed again after the copy. The key is the receipt's
 * requisition number without trailing blanks, and only blank receipt fields are written.
 */
#include "purchasing/requisition.h"

#include <algorithm>

#include "data/paths.h"
#include "rules/record.h"

namespace tb::purchasing {

void getgreqr(const ui::DataContext& ctx) {
    if (!ctx.session || ctx.session->isOpen("rhead2")) return;
    data::Cursor* rrcp = ctx.session->find("rrcp");
    if (!rrcp || rrcp->eof()) return;
    const std::string req = data::trimRight(rrcp->text("req"));
    if (req.empty()) return;
    std::filesystem::path p =
        ctx.paths ? ctx.paths->tablePath("rhead.dbf") : std::filesystem::path("rhead.dbf");
    // Without ctx.paths the path is the bare file name with an empty parent, so the search runs in
    // the current folder.
    auto file = data::findNoCase(p.parent_path().empty() ? "." : p.parent_path(),
                                 p.filename().string());
    if (file) {
        data::Cursor& rhead = ctx.session->open("rhead3", *file);
        const auto tags = rhead.store().tags();
        bool found = false;
        if (std::any_of(tags.begin(), tags.end(),
                        [](const std::string& t) { return data::lower(t) == "req"; })) {
            rhead.setOrder("req");
            found = rhead.seek(data::Value::text(req));
        } else {
            // A table without a req tag is scanned record by record instead.
            found = rhead.locate(
                [&req](const data::Cursor& c) { return data::trimRight(c.text("req")) == req; });
        }
        if (found) {
            rules::CursorRecord receipt(*rrcp), header(rhead);
            for (const char* f : {"supnum", "supname", "accntreq", "pono", "code"})
                if (receipt.blank(f) && header.field(f)) receipt.set(f, header.get(f));
        }
        ctx.session->close("rhead3");
    }
    // Opening and closing rhead3 can move the session's selection, so the receipts are selected
    // again.
    ctx.session->select(rrcp->alias());
}

}  // namespace tb::purchasing

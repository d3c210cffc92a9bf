/*
 * Runs a pass over one table in a private session, geocoding and committing record by record.
 * BatchForm starts it on Continue; geocodeBatch walks the cursor, lets the maps functions buffer
 * an address into the current record, then commits it. The StillBlank hook rereads the stored
 * record during that commit and refuses it when another user has changed what matters. Refused or
 * failed records are reverted and listed by number, and the form shows the count and both lists
 * before it closes.
 */
#include "pictures/batch.h"

#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <numeric>

#include "data/commit.h"
#include "data/paths.h"
#include "data/session.h"
#include "maps/reverse_geocode.h"
#include "pictures/steps.h"
#include "signs/dispatchers.h"

namespace tb::pictures {

const BatchKind& signBatch() {
    // Static, because BatchForm keeps only a reference to its kind.
    static const BatchKind k{
        "getsadd",
        "sign",
        "sign_id",
        QStringLiteral("Update Sign Records with Physical Address "),
        QStringLiteral("Update Sign Master File"),
        QStringLiteral(
            "This option will attempt to find the Physical Address of each Sign by using"),
        QStringLiteral("the Latitude and Longitude Values stored in the Sign record."),
        QStringLiteral(" Sign Master File Records updated"),
        false};
    return k;
}

const BatchKind& pictureBatch() {
    static const BatchKind k{
        "getspadd",
        "signpic",
        "",
        QStringLiteral("Update Sign Picture Records with Physical Address "),
        QStringLiteral("Update Sign Picture File"),
        QStringLiteral(
            "This option will attempt to find the Physical Address of each Picture by using"),
        QStringLiteral("the Latitude and Longitude Values stored in the Picture record."),
        QStringLiteral(" Sign Picture File Records updated"),
        true};
    return k;
}

namespace {

// prepare gives this text as its reason and geocodeBatch compares against it to tell a changed
// record from a held one, so both must use this constant.
const char* const kChangedMeanwhile = "changed meanwhile";

// Run by the commit with the record locked, before it writes: the record as stored now must
// still have every field the pass fills blank and the position it was geocoded from.
class StillBlank : public data::CommitHook {
  public:
    bool prepare(data::Cursor& c, std::string& reason) override {
        // A field the table lacks gives a negative index, which matches no column in the loop
        // below.
        const std::vector<int> position = {c.fieldIndex("latitude"), c.fieldIndex("longitude")};
        for (data::RecNo r : c.changedRecords()) {
            if (r < 1) continue;
            const data::PendingRow& p = *c.pending(r);
            // Read afresh from the store, as the cursor's own values date from before the request.
            const data::StoredRow now = c.store().read(static_cast<uint32_t>(r));
            bool same = !now.deleted;
            for (size_t i = 0; same && i < p.changed.size(); ++i) {
                const data::Value v = c.store().value(now, static_cast<int>(i));
                const bool at = std::find(position.begin(), position.end(), int(i)) != position.end();
                // Two grounds for refusal: a field about to be written is no longer empty in the
                // store, or a coordinate differs from the one read. With latitude read as 30.1 and
                // now stored as 30.2, the address would belong to the old place.
                if ((p.changed[i] && !v.empty()) || (at && !(v == p.asRead[i]))) same = false;
            }
            if (!same) {
                reason = kChangedMeanwhile;
                return false;
            }
        }
        return true;
    }
    void write(data::Cursor&) override {}
    void release() override {}
};

// The list must not be empty, since its front starts the text; pass() tests that first. Records 4
// and 9 give "4, 9".
QString records(const std::vector<std::string>& list) {
    return ui::toQ(std::accumulate(
        std::next(list.begin()), list.end(), list.front(),
        [](std::string a, const std::string& b) { return std::move(a) + ", " + b; }));
}

}  // namespace

QString batchClosing(const BatchKind& kind, int count) {
    return QStringLiteral(" %1").arg(count, 5) + kind.closing;
}

BatchResult geocodeBatch(const BatchKind& kind, const data::Paths& paths) {
    BatchResult r;
    const std::string file = std::string(kind.table) + ".dbf";
    const auto path = data::findNoCase(paths.dataFolder(), file);
    if (!path) return r;
    data::Session own(kind.form);
    try {
        // Each record's address and parts are buffered and written as one, under one lock,
        // before the pass moves on.
        data::Cursor& c = own.open(kind.table, *path);
        c.setBuffering(data::Buffering::Table);
        c.setOrder(kind.order);
        data::addCommitHook(c, std::make_shared<StillBlank>());
        data::CommitOptions opts;
        opts.keepOnFailure = true;
        // Not the whole record compared: another user's change to a field the pass does not
        // write stays, and the hook checks the ones it does.
        opts.check = [](const data::Cursor&, data::RecNo) { return false; };
        r.opened = true;
        Steps steps(QString::fromLatin1(kind.form), int(c.recordCount()));
        int seen = 0;
        for (bool more = c.goTop(); more; more = c.skip()) {
            // The record's number in the file, whatever the order of the pass.
            steps.at(++seen, kBatchProgress + QStringLiteral("%1").arg(c.recno(), 5));
            // googeob and googeoe make no zero test of their own, so records without a position
            // are dropped here.
            const double lat = c.get("latitude").asDouble(), lon = c.get("longitude").asDouble();
            if (lat == 0 || lon == 0 || !data::trim(c.text("address")).empty()) continue;
            ++r.count;
            const data::RecNo at = c.recno();
            // A record that gets no address has no changes, stays marked as written and lands in
            // neither list, though it is counted.
            bool written = true, changed = false;
            try {
                if (kind.picture)
                    maps::googeoe(own);
                else
                    maps::googeob(own);
                if (c.hasChanges()) {
                    const data::TableOutcome o = data::commitCursor(c, nullptr, opts);
                    written = o.ok;
                    changed = o.reason == kChangedMeanwhile;
                }
            } catch (const xbase::Error&) {
                // One record's error does not end the pass: the record is listed as held and the
                // next one follows.
                written = false;
            }
            if (!written) {
                (changed ? r.changed : r.held).push_back(std::to_string(at));
                // The hook checks every changed record of the cursor, so a refused one left
                // buffered could make later commits fail too.
                c.revertRecord(at);
            }
        }
    } catch (const xbase::Error& e) {
        own.closeAll();
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return r;
    }
    own.closeAll();
    return r;
}

BatchForm::BatchForm(const BatchKind& k, const ui::DataContext& ctx, QWidget* parent)
    : RptForm(ctx, parent, ui::SessionUse::Own), kind(k) {
    setObjectName(QString::fromLatin1(kind.form));
    setWindowTitle(kind.caption);
    Label1->setText(kind.title);
    auto* grid = new QGridLayout(body);
    grid->addWidget(new QLabel(kind.line1, body), 0, 0);
    grid->addWidget(new QLabel(kind.line2, body), 1, 0);
    addDialogButtons(QStringLiteral("cmdcont"), QStringLiteral("&Continue"));
    cmdoptsClick = [this] {
        if (prtwhere() == u"Continue") pass();
    };
    popup1 = &signs::popsignr();
    popup2 = &signs::popkvtr2();
}

void BatchForm::pass() {
    // Without data paths nothing runs and the form stays open.
    if (!context().paths) return;
    const BatchResult r = geocodeBatch(kind, *context().paths);
    QString text = batchClosing(kind, r.count);
    if (!r.held.empty())
        text += QStringLiteral("\nIn use by another user, not updated: record ") + records(r.held);
    if (!r.changed.empty())
        text += QStringLiteral("\nChanged by another user, not updated: record ") +
                records(r.changed);
    ui::prompter().waitKey(text);
    accept();
}

}  // namespace tb::pictures

/*
 * Carries out the maintenance jobs on the sign file: justifying sign numbers, marking duplicates,
 * refreshing fields from the code file, filling in missing numbers and deleting the signs of one
 * code. The jobs that rewrite or delete existing data take their tables exclusively through Held,
 * and numbering opens the sign file in an ordinary session so that a record in use is reported and
 * passed over. A job walks its cursor from goTop with skip, shows progress through Steps and
 * closes its session before the final message. An empty optional generally means the job was
 * declined or could not start, and a count tells what was done. The menu targets at the end start
 * a job directly or open one of the two forms, which start theirs from a button.
 */
#include "signs/utilities.h"

#include <QElapsedTimer>
#include <QGridLayout>
#include <QLabel>
#include <algorithm>
#include <functional>
#include <map>
#include <memory>

#include "data/paths.h"
#include "data/record_store.h"
#include "data/save_journal.h"
#include "data/session.h"
#include "frame/app_context.h"
#include "signs/signnum.h"
#include "ui/bound_widgets.h"
#include "ui/prompter.h"
#include "xbase/table.h"

namespace tb::signs {

namespace {

// Equals the width of LEGEND in the sign layout. The code box, the comparison of codes and the
// part cut from tagnum all use it, so it has to change together with that field.
constexpr size_t kCodeWidth = 12;

// A progress window moved on at most every tenth of a second.
class Steps {
  public:
    // Inside the initializers, total means the parameter, so bar can use it although the member of
    // that name is set later. The progress window may be null, which at() checks.
    Steps(const QString& title, int total)
        : bar(ui::prompter().progress(title, total)), total(total) {
        clock.start();
    }
    // The last step is shown whatever the clock says, so the bar does not stop short: with a total
    // of 500, step 500 goes through even a millisecond after step 499. The clock restarts only
    // when something was shown.
    void at(int done) {
        if (bar && (done >= total || clock.elapsed() >= 100)) {
            bar->setValue(done);
            clock.restart();
        }
    }

  private:
    std::unique_ptr<ui::Progress> bar;
    int total;
    QElapsedTimer clock;
};

// Tables of the data folder held exclusively in a session of their own, closed with it;
// open gives null after the message when a table is missing or open elsewhere.
struct Held {
    // The session owns the cursors that open returns, so those pointers are dead after closeAll.
    // paths is held by reference and has to outlive this object.
    data::Session own;
    const data::Paths& paths;
    Held(const char* name, const data::Paths& p) : own(name), paths(p) {}
    // Covers the early returns, such as a second table that cannot be opened after the first one
    // was. Jobs that run to the end call closeAll themselves, so the tables are free again while
    // their closing message waits for a key.
    ~Held() { own.closeAll(); }

    data::Cursor* open(const char* file, const char* alias, const QString& missing,
                       const QString& inUse) {
        // The name is matched without regard to case, so SIGN.DBF is found as well as sign.dbf.
        const auto path = data::findNoCase(paths.dataFolder(), file);
        if (!path) {
            ui::prompter().waitKey(missing);
            return nullptr;
        }
        try {
            return &own.open(alias, *path, xbase::OpenMode::Exclusive);
        } catch (const xbase::Error&) {
            // A form of this program holding the table is named.
            const std::string holder = data::Session::holderOf(path->stem().string());
            ui::prompter().waitKey(
                holder.empty() ? inUse
                               : inUse + QStringLiteral("\n(open in %1)").arg(ui::toQ(holder)));
            return nullptr;
        }
    }
};

// Counts what the cursor shows under its present order and filter, so both have to be set before
// the call. The walk leaves the cursor past the last record, and callers start again with goTop.
int visibleCount(data::Cursor& c) {
    int n = 0;
    for (bool more = c.goTop(); more; more = c.skip()) ++n;
    return n;
}

// Text cut to the field's width.
void put(data::Cursor& c, const char* field, const data::Value& v) {
    // A field the table does not have is passed over silently, which lets the callers name fields
    // that an installation may lack.
    const int i = c.fieldIndex(field);
    if (i < 0) return;
    const data::FieldDef& f = c.fields()[size_t(i)];
    data::Value value = v;
    if (v.isText() && f.type == 'C' && v.asText().size() > f.length)
        value = data::Value::text(v.asText().substr(0, f.length));
    // Writing only on a difference keeps the store's change count still, and refreshFromCodes
    // relies on that to tell changed records from unchanged ones. The text is cut before the
    // comparison: a 45-character mattype going into a 40-wide field would otherwise differ from
    // the stored 40 characters on every run.
    if (data::compare(c.get(i), value) != 0) c.replace(i, value);
}

// Every sign number passed through how; the numbers that changed.
std::optional<int> rewriteNumbers(const data::Paths& paths, const QString& question,
                                  const QString& done,
                                  const std::function<std::string(const std::string&)>& how) {
    // The empty result means that the user declined or the file could not be opened. After an
    // error during the walk, the count reached so far is returned instead. how receives the field
    // text as read and must return the full text to store.
    ui::Prompter& p = ui::prompter();
    if (p.message(question, ui::Buttons::YesNo, ui::Icon::Question,
                  QStringLiteral("Confirmation")) != ui::Answer::Yes)
        return std::nullopt;
    Held held("fixsign", paths);
    data::Cursor* sign =
        held.open("sign.dbf", "sign", QStringLiteral("Sign File not found"), kSignFileInUse);
    if (!sign) return std::nullopt;
    int changed = 0;
    try {
        // Record order, not a tag: under a tag on sign_no, each replacement could move the record
        // within the order being walked, so that some records were met twice or missed.
        sign->setOrder("");
        Steps steps(question, visibleCount(*sign));
        int seen = 0;
        for (bool more = sign->goTop(); more; more = sign->skip()) {
            steps.at(++seen);
            const std::string now = sign->text("sign_no");
            const std::string want = how(now);
            // A number already in the wanted form is neither written nor counted, so running the
            // job again right away reports 0.
            if (want == now) continue;
            sign->replace("sign_no", data::Value::text(want));
            ++changed;
        }
    } catch (const xbase::Error& e) {
        held.own.closeAll();
        p.message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return changed;
    }
    held.own.closeAll();
    p.waitKey(done.arg(changed) + QStringLiteral("\n") + kReindexPlease);
    return changed;
}

// Works on 20 characters, or more if the text is longer, so nothing is cut off. "A-101" becomes 15
// blanks and "A-101" on the right, or "A-101" and 15 blanks on the left.
std::string justify(const std::string& s, bool right) {
    const size_t width = std::max(s.size(), size_t(kSignNumberWidth));
    // A blank number stays blank. Without this return, the left branch would find no first
    // character, and substr would throw on that position.
    if (data::trim(s).empty()) return s;
    if (right) {
        // Only trailing blanks are dropped, so leading ones count as part of body: "  7" followed
        // by 17 blanks gives a body of 3, and 17 blanks in front bring it back to 20.
        const std::string body = data::trimRight(s);
        return std::string(width - body.size(), ' ') + body;
    }
    const size_t first = s.find_first_not_of(' ');
    return data::padRight(s.substr(first), width);
}

// Qt reports the same key code for y and Y, so both confirm. Every other key declines.
bool confirmedByY(const QString& text) {
    const int key = ui::prompter().waitKey(text);
    return key == Qt::Key_Y;
}

}  // namespace

// With right-aligned numbers, text order follows numeric order: a blank sorts before a digit, so 9
// comes before 10.
std::optional<int> rightJustifySignNumbers(const data::Paths& paths) {
    return rewriteNumbers(paths,
                          QStringLiteral("Are you sure you want to Right Justify the Sign Number?"),
                          QStringLiteral("%1 sign numbers have been right justified."),
                          [](const std::string& s) { return justify(s, true); });
}

// With left-adjusted numbers, text order goes by the first character, so 10 comes before 9. That
// suits numbers with letters in front better than plain counting numbers.
std::optional<int> leftJustifySignNumbers(const data::Paths& paths) {
    return rewriteNumbers(paths,
                          QStringLiteral("Are you sure you want to Left Adjust the Sign Number?"),
                          QStringLiteral("%1 sign numbers have been left justified."),
                          [](const std::string& s) { return justify(s, false); });
}

std::optional<int> removeDuplicateSigns(const data::Paths& paths) {
    ui::Prompter& p = ui::prompter();
    if (!confirmedByY(QStringLiteral("Of each group of signs sharing one sign ID, the records "
                                     "entered later will be deleted.\nPress Y to Confirm")))
        return std::nullopt;
    Held held("fixsign2", paths);
    data::Cursor* sign =
        held.open("sign.dbf", "sign", QStringLiteral("Sign File not found"), kSignFileInUse);
    if (!sign) return std::nullopt;
    int removed = 0;
    try {
        // The comparison below looks only at the ID kept from before, so it works only while this
        // order keeps equal IDs together. In record order, the IDs 1, 2, 1 would pass as three
        // different signs.
        sign->setOrder("sign_id");
        Steps steps(QStringLiteral("Removing duplicate sign records"), visibleCount(*sign));
        int seen = 0;
        // Equal IDs stand together in the tag, the one entered first at the head.
        std::optional<std::string> previous;
        for (bool more = sign->goTop(); more; more = sign->skip()) {
            steps.at(++seen);
            const std::string id = sign->text("sign_id");
            if (data::trim(id).empty()) {
                // The reset makes the next ID that is not blank start a new group.
                previous.reset();  // history copies are never duplicates
                continue;
            }
            // previous stays on the kept record while its copies are marked, so any number of
            // copies is caught: for the IDs 1, 1, 1, 2 the second and third records are marked,
            // and the fourth starts a new group.
            if (previous && data::compareText(id, *previous) == 0) {
                // The record is only marked here and this job does not pack the file. The pack at
                // the end of deleteSignsOfCode also removes records marked earlier.
                sign->markDeleted();
                ++removed;
            } else {
                previous = id;
            }
        }
    } catch (const xbase::Error& e) {
        held.own.closeAll();
        p.message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return removed;
    }
    held.own.closeAll();
    p.waitKey(
        QStringLiteral("%1 duplicate sign records deleted.\n").arg(removed) +
        QStringLiteral("DUPLICATES HAVE BEEN REMOVED FROM THE SIGN MASTER FILE. PLEASE REINDEX"));
    return removed;
}

// All three tables have to be open before the first change, so a missing or busy one ends the job
// with nothing written. Items and signs are counted separately, and after an error the counts
// reached so far are returned.
std::optional<CodeRefresh> refreshFromCodes(const data::Paths& paths) {
    ui::Prompter& p = ui::prompter();
    if (!confirmedByY(QStringLiteral(
            "Press Y to Confirm-This procedure will update the KVT Master File and Sign Master "
            "File with information from the MUTCD File")))
        return std::nullopt;
    Held held("fixsign3", paths);
    data::Cursor* raw =
        held.open("raw.dbf", "raw", QStringLiteral("Inventory Master File not found"),
                  QStringLiteral("Inventory Master File in Use-Close all data forms and try "
                                 "again. Nothing was changed."));
    if (!raw) return std::nullopt;
    data::Cursor* sign =
        held.open("sign.dbf", "sign2", QStringLiteral("Sign File not found"), kSignFileInUse);
    if (!sign) return std::nullopt;
    data::Cursor* sleg =
        held.open("sleg.dbf", "sleg", QStringLiteral("MUTCD Code File not found"),
                  QStringLiteral("MUTCD Code File in Use-Close all data forms and try again. "
                                 "Nothing was changed."));
    if (!sleg) return std::nullopt;
    CodeRefresh r;
    try {
        // The first record of each code in code order, as a seek finds it.
        std::map<std::string, data::RecNo> codes;
        // The order decides which record wins when a code occurs twice: emplace ignores a key
        // already in the map, so the first in this order stays.
        sleg->setOrder("slgnd");
        for (bool more = sleg->goTop(); more; more = sleg->skip())
            codes.emplace(data::trimRight(sleg->text("legend")), sleg->recno());
        // Besides answering, this moves sleg to the record of the code, so the sleg->get calls
        // after a successful find read that record. Both sides are trimmed on the right, because
        // the same code may come from fields of different widths.
        auto find = [&](const std::string& code) {
            auto it = codes.find(data::trimRight(code));
            return it != codes.end() && sleg->go(it->second);
        };

        raw->setOrder("");
        // Set before visibleCount, so that the progress total and the loop below take in the same
        // records: only those with Y in anotheri.
        raw->setFilter(
            {[](const data::Cursor& c) { return c.text("anotheri") == "Y"; }, "anotheri = \"Y\""});
        sign->setOrder("");
        Steps steps(QStringLiteral("Updating from the MUTCD File"),
                    visibleCount(*raw) + visibleCount(*sign));
        int seen = 0;
        for (bool more = raw->goTop(); more; more = raw->skip()) {
            steps.at(++seen);
            // The code is the first 12 characters of tagnum. A shorter text is used whole, and an
            // item whose code is not in the map is left untouched.
            if (!find(raw->text("tagnum").substr(0, kCodeWidth))) continue;
            // Comparing the change count before and after counts a record once, however many of
            // its fields changed, and leaves it out when put found them all equal.
            const uint64_t before = raw->store().changeCount();
            for (const char* f : {"legend", "back_color", "leg_color", "mattype"})
                put(*raw, f, sleg->get(f));
            put(*raw, "signtype", sleg->get("type"));
            if (raw->store().changeCount() != before) ++r.items;
        }
        for (bool more = sign->goTop(); more; more = sign->skip()) {
            steps.at(++seen);
            if (!find(sign->text("legend"))) continue;
            const uint64_t before = sign->store().changeCount();
            // Cost, size, mattype and type are filled only where the sign has none, so a sign
            // entered as 24 X 30 keeps that size even if its code says 30 X 30. The two colors and
            // the description below are replaced by those of the code in any case.
            if (sign->get("cost").asDouble() == 0) put(*sign, "cost", sleg->get("lprice"));
            for (const char* f : {"size", "mattype", "type"})
                if (data::trim(sign->text(f)).empty()) put(*sign, f, sleg->get(f));
            put(*sign, "back_color", sleg->get("back_color"));
            put(*sign, "leg_color", sleg->get("leg_color"));
            put(*sign, "desc", sleg->get("ldesc"));
            if (sign->store().changeCount() != before) ++r.signs;
        }
    } catch (const xbase::Error& e) {
        held.own.closeAll();
        p.message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return r;
    }
    held.own.closeAll();
    p.waitKey(QStringLiteral("%1 sign items and %2 signs changed.\n").arg(r.items).arg(r.signs) +
              QStringLiteral("THE SIGN MASTER FILE AND INVENTORY FILE HAVE BEEN UPDATED"));
    return r;
}

// Asks no question and does not demand exclusive use. A failure on one record is listed in held
// and the walk goes on, while a counter that gives no number ends the walk and sets counterFailed.
std::optional<Numbering> assignSignNumbers(const data::Paths& paths) {
    ui::Prompter& p = ui::prompter();
    const auto file = data::findNoCase(paths.dataFolder(), "sign.dbf");
    if (!file) {
        p.waitKey(QStringLiteral("Sign File not found"));
        return std::nullopt;
    }
    data::Session own("asssigno");
    Numbering n;
    try {
        // The alias has to be sign, because signass looks up that name in the session it is given
        // and writes to the current record there.
        data::Cursor& sign = own.open("sign", *file);
        // Numbers are handed out in the order of the walk, so record order gives the earlier entry
        // the lower number. It also keeps the walk steady while sign_no is being written.
        sign.setOrder("");
        Steps steps(QStringLiteral("Assigning sign numbers"), visibleCount(sign));
        int seen = 0;
        for (bool more = sign.goTop(); more; more = sign.skip()) {
            steps.at(++seen);
            if (!data::trim(sign.text("sign_no")).empty()) continue;
            try {
                // Draws from the counter and writes the number into the record the loop stands on,
                // so sign must not be moved between the blank test above and this call.
                if (!signass(own, paths)) {
                    n.counterFailed = true;  // the counter said why
                    break;
                }
                ++n.numbered;
            } catch (const xbase::Error&) {
                const std::string id = data::trim(sign.text("sign_id"));
                // A sign without an ID is named by its position, such as "record 17", so the user
                // can still find it.
                n.held.push_back(id.empty() ? "record " + std::to_string(sign.recno()) : id);
            }
        }
    } catch (const xbase::Error& e) {
        own.closeAll();
        p.message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        // The numbering form takes the empty result as a sign to stay open and report no totals.
        return std::nullopt;
    }
    own.closeAll();
    return n;
}

Asssigno::Asssigno(const ui::DataContext& ctx, QWidget* parent)
    : RptForm(ctx, parent, ui::SessionUse::Own) {
    setObjectName(QStringLiteral("asssigno"));
    setWindowTitle(QStringLiteral("Assign Sign Number To Sign Records "));
    Label1->setText(QStringLiteral("Sign Number Assignment"));
    auto* box = new QGridLayout(body);
    box->addWidget(new QLabel(QStringLiteral("Every sign without a sign number receives the "
                                             "next sign number, in the order they were entered."),
                              body),
                   0, 0);
    addDialogButtons(QStringLiteral("cmdassign"), QStringLiteral("&Assign Sign Numbers"));
    // The job starts only when prtwhere answers Continue; with any other answer the form just
    // stays open.
    cmdoptsClick = [this] {
        if (prtwhere() == u"Continue") assign();
    };
    popup1 = popup2 = popup11 = nullptr;  // F5 does nothing here
}

void Asssigno::assign() {
    if (!context().paths) return;
    std::optional<Numbering> n = assignSignNumbers(*context().paths);
    // The reason was already shown by assignSignNumbers, so nothing is added here.
    if (!n) return;
    QString text =
        QStringLiteral("Sign records have been updated\n%1 sign numbers assigned").arg(n->numbered);
    if (!n->held.empty()) {
        QStringList names;
        for (const std::string& s : n->held) names << ui::toQ(s);
        text += QStringLiteral("\nIn use by another user, not numbered: ") +
                names.join(QStringLiteral(", "));
    }
    if (n->counterFailed) text += QStringLiteral("\nThe numbering stopped: no number was given");
    ui::prompter().waitKey(text);
    // Closes the form even when some signs were passed over or the counter stopped. Signs still
    // without a number are picked up when the job is run again.
    accept();
}

// The count is right-aligned in six places, so 12 appears with four blanks before it. The code is
// joined on after arg has run, so a percent sign in it is not taken for a placeholder.
QString deletedMessage(int count, const std::string& code) {
    return QStringLiteral(" %1 Sign records with MUTCD Code ").arg(count, 6) +
           ui::toQ(data::padRight(code, kCodeWidth)) + QStringLiteral(" have been deleted.");
}

namespace {

// How many records of table (when present) name one of ids in field.
int references(const data::Paths& paths, const char* table, const char* field,
               const std::vector<std::string>& ids) {
    // ids has to be sorted, because it is searched with binary_search. With no ids, no table or no
    // such field the answer is 0, so an installation without one of these files can still delete
    // signs.
    const auto file = data::findNoCase(paths.dataFolder(), table);
    if (!file || ids.empty()) return 0;
    int n = 0;
    try {
        data::Session look("delsigns-refs");
        data::Cursor& c = look.open("refs", *file, xbase::OpenMode::ReadOnly);
        if (c.fieldIndex(field) < 0) return 0;
        for (bool more = c.goTop(); more; more = c.skip()) {
            // Trimmed on the right only, as the caller does with ids. Drawn IDs are right-aligned,
            // so their leading blanks belong to the value and have to match.
            const std::string id = data::trimRight(c.text(field));
            if (!id.empty() && std::binary_search(ids.begin(), ids.end(), id)) ++n;
        }
    } catch (const xbase::Error&) {
        // Unreadable: counted as none; the deletion never touches it.
    }
    return n;
}

}  // namespace

std::optional<int> deleteSignsOfCode(const std::string& code, const data::Paths& paths) {
    ui::Prompter& p = ui::prompter();
    // A blank code would equal every blank legend once both are padded, and all signs without a
    // code would be chosen for deletion.
    if (data::trim(code).empty()) {
        p.message(kBlankCode, ui::Buttons::Ok, ui::Icon::Exclamation);
        return std::nullopt;
    }
    // The pack below renumbers the signs: a dead save is finished first.
    if (data::Recovery saves = data::recoverFolder(paths.dataFolder()); !saves.finished()) {
        p.message(ui::toQ("No sign records were deleted: " + data::unfinishedSavesText(saves)),
                  ui::Buttons::Ok, ui::Icon::Exclamation);
        return std::nullopt;
    }
    p.waitNoWait(QStringLiteral("Updating Sign Master File"));
    Held held("delsigns", paths);
    data::Cursor* sign = held.open("sign.dbf", "chgfile", kNoSignFile, kSignFileInUseNoDelete);
    if (!sign) return std::nullopt;
    int count = 0;
    try {
        sign->setOrder("");
        // Both sides are padded to 12, so trailing blanks do not matter but the whole code has to
        // match: R1-1 does not select R1-1A. Counting and deleting share this test, so the number
        // in the question is the number deleted.
        auto ofCode = [&code](const data::Cursor& c) {
            return data::padRight(c.text("legend"), kCodeWidth) == data::padRight(code, kCodeWidth);
        };
        std::vector<std::string> ids;
        for (bool more = sign->goTop(); more; more = sign->skip()) {
            if (!ofCode(*sign)) continue;
            ++count;
            const std::string id = data::trimRight(sign->text("sign_id"));
            // Signs with a blank ID are counted and deleted but not collected, since no other
            // record can refer to them by ID.
            if (!data::trim(id).empty()) ids.push_back(id);
        }
        // With no matching sign the question is left out, yet the pack below still runs and the
        // closing message reports 0.
        if (count > 0) {
            std::sort(ids.begin(), ids.end());
            const int lines = references(paths, "rsal.dbf", "signnum", ids);
            const int inspections = references(paths, "insp2.dbf", "sign_id", ids);
            const int jobs = references(paths, "maint2.dbf", "sign_id", ids);
            QString ask = QStringLiteral("%1 Sign records with MUTCD Code ").arg(count) +
                          ui::toQ(data::trimRight(code)) +
                          QStringLiteral(" will be deleted for good.");
            // This is only a warning: the lines, inspections and jobs are not changed. arg works
            // on the literal alone, before it is joined to ask, so the code already in ask is not
            // searched for placeholders.
            if (lines + inspections + jobs > 0)
                ask += QStringLiteral(
                           "\nThey still have %1 material lines, %2 inspections and %3 "
                           "maintenance jobs, which are kept and will name signs that are gone.")
                           .arg(lines)
                           .arg(inspections)
                           .arg(jobs);
            ask += QStringLiteral("\nDelete them?");
            // The file stays held exclusively while the question waits, so the count shown is
            // still right when the answer comes.
            if (p.message(ask, ui::Buttons::YesNo, ui::Icon::Question,
                          QStringLiteral("Confirmation"), 2) != ui::Answer::Yes) {
                p.waitKey(QStringLiteral("No sign records were deleted."));
                return std::nullopt;
            }
            // The total is the number of signs to delete, not the number of records, so the bar
            // moves only when one is marked.
            Steps steps(QStringLiteral("Deleting sign records"), count);
            int done = 0;
            for (bool more = sign->goTop(); more; more = sign->skip()) {
                if (!ofCode(*sign)) continue;
                sign->markDeleted();
                steps.at(++done);
            }
        }
        // Packed while still held: also what was deleted before goes.
        if (auto* store = dynamic_cast<data::TableStore*>(&sign->store())) store->table().pack();
    } catch (const xbase::Error& e) {
        held.own.closeAll();
        p.message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
        return std::nullopt;
    }
    held.own.closeAll();
    p.waitKey(deletedMessage(count, code));
    return count;
}

namespace {

const ui::Dispatcher& delsignsPopup() {
    // The form keeps a pointer to the result, so the fallback is a static empty dispatcher that
    // outlives the call.
    if (const ui::Dispatcher* d = ui::dispatchers().find(QStringLiteral("nqxbpop"))) return *d;
    static const ui::Dispatcher none;
    return none;
}

}  // namespace

Delsigns::Delsigns(const ui::DataContext& ctx, QWidget* parent)
    : RptForm(ctx, parent, ui::SessionUse::Own) {
    setObjectName(QStringLiteral("delsigns"));
    setWindowTitle(QStringLiteral("Delete Signs From Sign Master File"));
    Label1->setText(QStringLiteral("Delete Signs for a selected MUTCD Code "));
    // Declared with 12 blanks before the text box below is bound to it by name. Left like that, it
    // counts as a blank code, which deleteSignsOfCode refuses.
    declareRange(QStringLiteral("bmutcd"), data::Value::text(std::string(kCodeWidth, ' ')));
    auto* grid = new QGridLayout(body);
    grid->addWidget(new QLabel(QStringLiteral("This procedure will delete all Sign Master File "
                                              "records for the selected MUTCD Code."),
                               body),
                    0, 0, 1, 2);
    grid->addWidget(
        new QLabel(QStringLiteral("Please close all data forms before running this procedure.  "),
                   body),
        1, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("MUTCD Code"), body), 2, 0);
    auto* box = new ui::TextBox(body);
    box->setObjectName(QStringLiteral("bmutcd"));
    box->setMaxLength(int(kCodeWidth));
    box->ctl->setContext(context());
    box->ctl->setControlSource(QStringLiteral("bmutcd"));
    box->ctl->setFormat(ui::InputFormat({}, QStringLiteral("!")));
    box->ctl->statusText = QStringLiteral("Press F10 or RIGHT MOUSE CLICK to select");
    grid->addWidget(box, 2, 1);
    addDialogButtons(QStringLiteral("cmdcont"), QStringLiteral("&Continue"));
    cmdoptsClick = [this] {
        if (prtwhere() == u"Continue") runDelete();
    };
    popup1 = &delsignsPopup();
    textBoxCheck = true;
    refreshForm();
}

void Delsigns::runDelete() {
    if (!context().vars || !context().paths) return;
    // Text typed into a box may not have reached its variable yet, so every field is committed
    // before bmutcd is read. Without this, the job could run with the previous code.
    for (ui::FieldController* f : findChildren<ui::FieldController*>()) f->commit();
    // The result is not used, since the job gives its own messages. The form stays open, ready for
    // another code.
    deleteSignsOfCode(context().vars->text("bmutcd"), *context().paths);
}

// Jobs that need input or an explanation first open as forms, and the others run straight from the
// menu. Their results are dropped, because each job tells the user the outcome itself.
std::vector<frame::MenuTarget> utilityMenuTargets() {
    using frame::AppContext;
    using frame::formBar;
    using frame::programBar;
    using H = frame::MenuHolder;
    return {
        {"delsigns",
         &frame::modeless<Delsigns>,
         {programBar(H::Maintenance, 20, "Delete Sign Master File Records")}},
        {"fixsign",
         [](AppContext& app) { rightJustifySignNumbers(app.paths); },
         {programBar(H::Maintenance, 30, "Right Justify Sign Number")}},
        {"leftsign",
         [](AppContext& app) { leftJustifySignNumbers(app.paths); },
         {programBar(H::Maintenance, 40, "Left Justify Sign Number")}},
        {"asssigno",
         &frame::modeless<Asssigno>,
         {formBar(H::Maintenance, 60, "Assign Sign Numbers")}},
        {"fixsign2",
         [](AppContext& app) { removeDuplicateSigns(app.paths); },
         {programBar(H::Maintenance, 70, "Remove Duplicate Records from Sign Master File")}},
        {"fixsign3",
         [](AppContext& app) { refreshFromCodes(app.paths); },
         {programBar(H::Maintenance, 90,
                     "Update Sign Fields in Sign Master File and KVT Master File")}},
    };
}

}  // namespace tb::signs

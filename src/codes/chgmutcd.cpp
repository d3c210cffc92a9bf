/*
 * Carries a code change through the code table, the signs and the picture folder, and reports what
 * was left unchanged. The form keeps the two codes in the variables `bmutcd` and `emutcd`;
 * `runChange` commits the boxes, lets `refuseCodeChange` turn away unusable input, then passes the
 * codes to `changeMutcdCode`. Each step notes its outcome in one `CodeChange`, which
 * `codeChangeMessage` puts into words. Table errors are caught step by step, so a locked record or
 * a table that fails to open does not stop the later steps, and changes already made stay.
 */
#include "codes/chgmutcd.h"

#include <QGridLayout>
#include <QLabel>
#include <filesystem>
#include <functional>
#include <system_error>

#include "codes/dispatchers.h"
#include "codes/getsleg.h"
#include "codes/mutcd_picture.h"
#include "data/paths.h"
#include "data/session.h"
#include "frame/app_context.h"
#include "frame/menu_targets.h"
#include "ui/bound_widgets.h"
#include "ui/main_window.h"
#include "ui/prompter.h"

namespace tb::codes {

namespace fs = std::filesystem;

namespace {

constexpr size_t kCodeWidth = 12;

// The refusal, the search for the To code and the walk over the records all compare through here,
// so they agree on which codes are equal.
bool sameCode(const std::string& a, const std::string& b) {
    return data::compareText(a, b, data::TextCompare::Exact) == 0;
}

// A held sign with a blank id at record 57 is listed as "record 57".
std::string signName(const data::Cursor& c) {
    std::string id = data::trim(c.text("sign_id"));
    return id.empty() ? "record " + std::to_string(c.recno()) : id;
}

// Applies fn to each visible record holding the code, in record order (with firstOnly, to
// the earliest-stored one alone); a record another user holds is named in held and keeps
// its code.
int eachOfCode(data::Cursor& c, const std::string& code,
               const std::function<void(data::Cursor&)>& fn,
               const std::function<std::string(const data::Cursor&)>& name,
               std::vector<std::string>& held, bool firstOnly = false) {
    int done = 0;
    // Record order is needed because `fn` may rewrite `legend`: in an order keyed on the code, a
    // renamed record would move during the walk. It also makes the first match the earliest
    // stored.
    c.setOrder("");
    for (bool more = c.goTop(); more; more = c.skip()) {
        if (!sameCode(c.text("legend"), code)) continue;
        // Only the change itself is guarded, and a record counts once `fn` has returned. An error
        // while moving through the table goes to the caller, which lists the whole table.
        try {
            fn(c);
            ++done;
        } catch (const xbase::Error&) {
            held.push_back(name(c));
        }
        // Leaves after the first match even when that record was held: then the count is 0, the
        // record is named, and no later duplicate is deleted in its place.
        if (firstOnly) break;
    }
    return done;
}

// Finds the table whatever the case of its file name. With no such file the caller passes over
// that step, and `notOpened` gets no entry.
std::optional<fs::path> dataTable(const data::Paths& paths, const char* name) {
    return data::findNoCase(paths.dataFolder(), name);
}

const ui::Dispatcher& chgPopup() {
    static const ui::Dispatcher d = ui::Dispatcher::rows({
        {ui::PopupCase::Match::Name, 1, "bmutcd", "getsleg"},
        {ui::PopupCase::Match::Name, 1, "emutcd", "getsleg"},
    });
    return d;
}

}  // namespace

QString refuseCodeChange(const std::string& from, const std::string& to) {
    // Tested first, so two blank codes bring the request for a From code and not the remark that
    // they are equal.
    if (data::trim(from).empty()) return kBlankFromCode;
    if (sameCode(from, to)) return kSameCodes;
    return {};
}

CodeChange changeMutcdCode(const std::string& from, const std::string& to,
                           const data::Paths& paths) {
    ui::Prompter& p = ui::prompter();
    CodeChange r;
    // The cursors opened below belong to this session, apart from those of open forms.
    data::Session own("chgmutcd");
    const data::Value toValue = data::Value::text(to);
    auto recordName = [](const data::Cursor& c) { return "record " + std::to_string(c.recno()); };

    if (auto file = dataTable(paths, "sleg.dbf")) {
        p.waitNoWait(QStringLiteral("\tChecking for new MUTCD code in MUTCD File"));
        try {
            data::Cursor& sleg = own.open("sleg", *file);
            sleg.setOrder("slgnd");
            // Has to come before any rename: afterwards the renamed From record would itself hold
            // the To code and look like an existing one.
            r.merged =
                sleg.locate([&](const data::Cursor& c) { return sameCode(c.text("legend"), to); });
            // With R1-1 changed to R1-2, an existing R1-2 record is kept and the first R1-1 record
            // is deleted; without one, every R1-1 record is renamed.
            if (r.merged) {
                p.waitNoWait(QStringLiteral(
                    "TO MUTCD Code is already in use-FROM MUTCD Code record will be deleted"));
                // That one record goes; further records of the From code stay.
                r.codeRecords = eachOfCode(
                    sleg, from, [](data::Cursor& c) { c.markDeleted(); }, recordName,
                    r.codeRecordsHeld, true);
            } else {
                r.codeRecords = eachOfCode(
                    sleg, from, [&](data::Cursor& c) { c.replace("legend", toValue); }, recordName,
                    r.codeRecordsHeld);
            }
        } catch (const xbase::Error&) {
            r.notOpened.push_back("MUTCD File");
        }
        own.close("sleg");
    }

    p.waitNoWait(QStringLiteral("Updating Sign Master File"));
    // Runs whatever became of the code table, so signs are changed even when the From code has no
    // record there.
    if (auto file = dataTable(paths, "sign.dbf")) {
        try {
            data::Cursor& signs = own.open("chgfile", *file);
            r.signsChanged = eachOfCode(
                signs, from, [&](data::Cursor& c) { c.replace("legend", toValue); }, &signName,
                r.signsHeld);
        } catch (const xbase::Error&) {
            r.notOpened.push_back("Sign Master File");
        }
        own.close("chgfile");
    }

    // The picture goes along unless the new code has one already; both stay in MUTCD.
    const auto fromPic = mutcdPicturePath(paths.startFolder(), from);
    const auto toPic = mutcdPicturePath(paths.startFolder(), to);
    std::error_code ec;
    // These calls report through `ec` and do not throw, so a failed copy only leaves
    // `pictureCopied` false and the table changes still reach the message.
    if (fromPic && toPic && fs::is_regular_file(*fromPic, ec) && !fs::exists(*toPic, ec))
        r.pictureCopied = fs::copy_file(*fromPic, *toPic, ec) && !ec;
    return r;
}

QString codeChangeMessage(const std::string& from, const std::string& to, const CodeChange& c) {
    // Padded to the full 12 characters: R1-1 is followed by eight blanks.
    const QString fromText = ui::toQ(data::padRight(from, kCodeWidth));
    const QString toText = ui::toQ(data::padRight(to, kCodeWidth));
    QString text;
    // One changed record is enough for the success text; records held back are added below it.
    // With 10 signs changed and 2 held, the message gives the count 10 and then names the two.
    if (c.codeRecords > 0 || c.signsChanged > 0) {
        text = QStringLiteral("MUTCD Code ") + fromText + QStringLiteral(" has been changed to ") +
               toText + QStringLiteral("\n%1 sign records changed").arg(c.signsChanged);
    } else if (!c.codeRecordsHeld.empty() || !c.signsHeld.empty() || !c.notOpened.empty()) {
        text = QStringLiteral("MUTCD Code ") + fromText +
               QStringLiteral(" has not been changed to ") + toText;
    } else {
        // Reached only when nothing was changed, held or unopened. The picture may have been
        // copied all the same, since that step does not depend on finding a record.
        text = QStringLiteral("MUTCD Code ") + fromText +
               QStringLiteral(" was not found: nothing has been changed");
        if (c.pictureCopied)
            text += QStringLiteral("\nIts picture was copied to ") + ui::toQ(data::trim(to));
    }
    auto list = [&text](const char* what, const std::vector<std::string>& names) {
        if (names.empty()) return;
        QStringList n;
        for (const std::string& s : names) n << ui::toQ(s);
        // Both values go into one `arg` call, so a percent sign followed by a digit in a name is
        // not taken for a placeholder.
        text += QStringLiteral("\n%1 in use by another user, not changed: %2")
                    .arg(QString::fromLatin1(what), n.join(QStringLiteral(", ")));
    };
    list("Signs", c.signsHeld);
    list("MUTCD File records", c.codeRecordsHeld);
    for (const std::string& t : c.notOpened)
        text += QStringLiteral("\n%1 could not be opened, not changed").arg(ui::toQ(t));
    return text;
}

Chgmutcd::Chgmutcd(const ui::DataContext& ctx, QWidget* parent)
    : RptForm(ctx, parent, ui::SessionUse::Own) {
    setObjectName(QStringLiteral("chgmutcd"));
    setWindowTitle(QStringLiteral("Change MUTCD Code"));
    Label1->setText(QStringLiteral("Change MUTCD Code in All Files"));
    // Both variables are declared as 12 blanks before the boxes below bind to them by name.
    declareRange(QStringLiteral("bmutcd"), data::Value::text(std::string(kCodeWidth, ' ')));
    declareRange(QStringLiteral("emutcd"), data::Value::text(std::string(kCodeWidth, ' ')));

    auto* grid = new QGridLayout(body);
    grid->addWidget(new QLabel(QStringLiteral("This procedure will change the MUTCD Code From one "
                                              "value to another in all data files."),
                               body),
                    0, 0, 1, 3);
    grid->addWidget(
        new QLabel(QStringLiteral("Please close all data forms before running this procedure."),
                   body),
        1, 0, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Change From"), body), 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), body), 2, 2);
    grid->addWidget(new QLabel(QStringLiteral("MUTCD Code"), body), 3, 0);
    int column = 1;
    // Each name serves as object name and control source, and it is also what `chgPopup` matches
    // and `runChange` reads; a rename must cover all of these.
    for (const QString& name : {QStringLiteral("bmutcd"), QStringLiteral("emutcd")}) {
        auto* box = new ui::TextBox(body);
        box->setObjectName(name);
        box->setMaxLength(int(kCodeWidth));
        box->ctl->setContext(context());
        box->ctl->setControlSource(name);
        box->ctl->setFormat(ui::InputFormat({}, QStringLiteral("!")));
        box->ctl->statusText = QStringLiteral("Press F10 or RIGHT MOUSE CLICK to select");
        grid->addWidget(box, 3, column++);
    }
    addDialogButtons(QStringLiteral("cmdcont"), QStringLiteral("Continue"));
    // The text compared must stay the same as the caption given to `addDialogButtons`, or the
    // button runs nothing.
    cmdoptsClick = [this] {
        if (prtwhere() == u"Continue") runChange();
    };
    popup1 = &namedOr("nqxbpop", chgPopup());
    textBoxCheck = true;
    refreshForm();
}

void Chgmutcd::runChange() {
    if (!context().vars || !context().paths) return;
    // Text still being edited reaches its variable only on commit, so this must precede reading
    // the two codes.
    for (ui::FieldController* f : findChildren<ui::FieldController*>()) f->commit();
    // As entered or picked: typed letters are upper case already, and a code stored in
    // lower case is matched only as it is stored.
    const std::string from = context().vars->text("bmutcd");
    const std::string to = context().vars->text("emutcd");
    if (QString why = refuseCodeChange(from, to); !why.isEmpty()) {
        ui::prompter().message(why, ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    const CodeChange c = changeMutcdCode(from, to, *context().paths);
    ui::prompter().waitKey(codeChangeMessage(from, to, c));
}

void chgmutcd(frame::AppContext& app) { frame::runModeless<Chgmutcd>(app); }

}  // namespace tb::codes

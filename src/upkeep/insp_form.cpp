/*
 * Edits one inspection at a time and carries it into the sign it names. Leaving the sign ID
 * right-justifies it and seeks the sign table, so that table's record pointer ends on the matching
 * sign or at end of file. Save then rolls the inspection up into whichever sign the pointer stands
 * on, which is why the look-up has to come before the save. Both steps leave `insp2` selected.
 */
#include "upkeep/insp_form.h"

#include "data/paths.h"
#include "frame/helpers.h"
#include "rules/record.h"
#include "rules/sign_rules.h"
#include "ui/bound_widgets.h"
#include "ui/form_builder.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"
#include "upkeep/brsjobs.h"
#include "upkeep/editors.h"

namespace tb::upkeep {

namespace {

const QString kSignId = QStringLiteral("insp2.sign_id");

}  // namespace

InspForm::InspForm(const ui::DataContext& ctx, QWidget* parent) : ui::FlForm(ctx, parent) {
    setObjectName(QStringLiteral("insp2"));
    setWindowTitle(QStringLiteral("INSP2"));
    Label1->setText(QStringLiteral("Sign Inspection File"));
    tables = {
        {QStringLiteral("insp2"), QStringLiteral("insp2.dbf")},
        {QStringLiteral("sign"), QStringLiteral("sign.dbf"), QStringLiteral("sign_id")},
        {QStringLiteral("dwsfmast"), QStringLiteral("dwsfmast.dbf"), QStringLiteral("initial")},
    };
    ui::FormBuilder fb(body, context());
    addInspectionFields(fb, body, context(), false, [this] { refreshForm(); });
    // The box exists only once addInspectionFields has run, so its check is attached here.
    // signIdLeft returns true on every path and so never holds the focus back.
    if (ui::TextBox* id = box(kSignId)) id->ctl->valid = [this] { return signIdLeft(); };

    popup1 = ui::dispatchers().find(QStringLiteral("nqxbpop"));
    popup2 = ui::dispatchers().find(QStringLiteral("nqxbpop2"));
    guard = ui::PopupGuard::Both;
    positioncursor = [this] {
        if (ui::TextBox* id = box(kSignId)) id->setFocus();
    };
    browseScreen = [this] { brsinsp(context(), this); };
    ui::TxtBtns& b = *txtbtns1;
    // One button serves both ends of an edit: in edit mode it saves, otherwise it starts a new
    // inspection.
    b.replace.add = [this] { txtbtns1->EditMode() ? save() : add(); };
    b.replace.browse = [this] { browse(); };
}

// Finds the list by object name, so it relies on each list being named after its bound source;
// nullptr when none matches.
ui::DropDown* InspForm::list(const QString& source) const {
    return findChild<ui::DropDown*>(source);
}

// The width is the field's own: in a field of 6, "12" and four blanks become four blanks and "12".
// No current row or an unknown field changes nothing.
void InspForm::rightb(const QString& field) {
    data::Cursor* insp = mainCursor();
    if (!insp || insp->eof()) return;
    const std::string name = ui::fromQ(field);
    const int i = insp->fieldIndex(name);
    if (i < 0) return;
    const std::string now = insp->text(name);
    const std::string right = frame::rightJustified(now, insp->fields()[size_t(i)].length);
    if (right != now) insp->replace(i, data::Value::text(right));
    refreshForm();
}

bool InspForm::signIdLeft() {
    data::Session& s = *context().session;
    data::Cursor* insp = mainCursor();
    data::Cursor* sign = s.find("sign");
    if (!insp || insp->eof() || !sign) return true;
    // Justify first: the seek below reads the stored text, not what was typed.
    rightb(QStringLiteral("sign_id"));
    if (data::lower(sign->order()) != "sign_id") sign->setOrder("sign_id");
    if (sign->seek(data::Value::text(insp->text("sign_id")))) {
        ui::prompter().waitNoWait(signLine(*sign));
    } else {
        sign->goEof();  // no sign in hand
        ui::prompter().waitKey(kSignNotFound);
    }
    s.select("insp2");
    return true;  // a sign ID that no sign has is stored all the same
}

// Needs a current row in both tables. After a failed look-up the sign is at end of file, so
// nothing is rolled up.
void InspForm::updinsp() {
    data::Session& s = *context().session;
    data::Cursor* insp = s.find("insp2");
    data::Cursor* sign = s.find("sign");
    if (insp && sign && !insp->eof() && !sign->eof()) {
        rules::CursorRecord target(*sign);
        rules::CursorRecord row(*insp);
        rules::Outcome o = rules::rollUpInspection(target, row);
        if (!o.refused.empty()) ui::prompter().message(ui::toQ(o.refused));
    }
    if (insp) s.select("insp2");
}

void InspForm::add() {
    data::Session& s = *context().session;
    data::Cursor* insp = s.find("insp2");
    if (!insp) return;
    s.select("insp2");
    insp->clearFilter();
    if (context().paths) frame::savefilt(s, *context().paths);
    insp->goTop();
    txtbtns1->doAdd();
}

void InspForm::save() {
    // A refused roll-up only shows its message; the save below still runs.
    updinsp();
    txtbtns1->doSave();
}

void InspForm::browse() {
    data::Session& s = *context().session;
    if (!s.find("insp2")) return;
    s.select("insp2");
    txtbtns1->browsePattern([this] {
        if (browseScreen) browseScreen();
        // The screen's sign ranges stay on no look-up of the form; the pointer stays.
        if (data::Cursor* sign = context().session->find("sign")) sign->clearFilter();
    });
}

InspForm* openInspForm(const ui::DataContext& ctx) { return ui::openEntryForm<InspForm>(ctx); }

}  // namespace tb::upkeep

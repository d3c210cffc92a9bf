/*
 * Lets the user edit the system variables: owner data, folders, marker options, GPS defaults and
 * the last sign number. The constructor makes edit copies of variables, opens the form's tables in
 * a session of its own and builds fields bound by name to variables or table fields. Confirm moves
 * the field contents to the variables, then writes the control file, the sign number and the
 * markers; Abort reverts the sign number. Both end in finish, which closes the tables and releases
 * the temporary variables, and which also runs on a plain close and on destruction.
 */
#include "frame/sysvarb_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "data/commit.h"
#include "data/paths.h"
#include "data/variables.h"
#include "frame/app_context.h"
#include "frame/sysvarb_settings.h"
#include "ui/error_boundary.h"
#include "ui/keys.h"
#include "ui/main_window.h"
#include "ui/picker.h"
#include "ui/prompter.h"

namespace tb::frame {

using ui::fromQ;
using ui::toQ;

namespace {

// Variables the three marker lists are bound to while the form is open.
constexpr const char* kRightbChoice = "mrightb";
constexpr const char* kWindowChoice = "mcfwin";
constexpr const char* kCapsChoice = "mcaplock";

// Builds an input mask as wide as the field: letters(3) gives XXX. Callers pass the same number as
// the width, so the two must change together.
QString letters(int n) { return QString(n, QLatin1Char('X')); }

// The inventory location picker over `rinvloc`; it stores `loc` into the name it is given.
const ui::PickerDescriptor& locationPicker() {
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const ui::PickerDescriptor d = [] {
        ui::PickerDescriptor p;
        p.table = QStringLiteral("rinvloc");
        p.alias = QStringLiteral("rinvloc2");
        p.tag = QStringLiteral("loc");
        p.caption = QStringLiteral("Select Inventory Location");
        p.columns = {{QStringLiteral("loc"), 90, QStringLiteral("Location")},
                     {QStringLiteral("cname"), 200, QStringLiteral("Description")}};
        p.keyField = QStringLiteral("loc");
        p.stems = {{1, QStringLiteral("cfinvloc")}};
        return p;
    }();
    return d;
}

}  // namespace

// The context pairs the form's own session with the program's variables and folders: tables opened
// here stay apart from those of other forms, while changes to variables are seen program-wide.
SysvarbForm::SysvarbForm(const ui::DataContext& program, QWidget* parent)
    : QWidget(parent), ctx{&session, program.vars, program.paths} {
    setObjectName(QStringLiteral("sysvarb"));
    setWindowTitle(QStringLiteral("System Variables"));
    // Off until sysvarb has checked the form, which may still delete it by hand.
    setAttribute(Qt::WA_DeleteOnClose, false);

    data::Variables& vars = *ctx.vars;
    // finish releases these copies again, whether or not they were stored.
    makeEditCopies(vars);
    // Creates the missing ones empty, so each bound text box has a variable behind it; existing
    // values are left alone.
    for (const char* n : {"cfcompany", "cfaddr1", "cfaddr2", "cfphone", "cffax"}) {
        if (!vars.exists(n)) vars.setText(n, "");
    }
    if (ctx.paths) {
        const MarkerChoices m = readMarkers(*ctx.paths);
        // The drop-downs work on words, so each flag becomes one of the list's values: zarq true
        // becomes "Maximized". confirm compares with the same words, so a changed wording must be
        // changed in both places and in the lists.
        vars.setText(kRightbChoice, m.rightb ? "Yes" : "No");
        vars.setText(kWindowChoice, m.zarq ? "Maximized" : "Normal");
        vars.setText(kCapsChoice, m.capslock ? "Yes" : "No");
    }

    // signnum is the one buffered table: a typed last sign number waits in the cursor until
    // confirm commits it or abort reverts it.
    const std::vector<ui::FormTable> tables = {
        {QStringLiteral("gpsdeflt"), QStringLiteral("gpsdeflt.dbf"), {}, data::Buffering::None},
        {QStringLiteral("gpsport"), QStringLiteral("gpsport.dbf"), {}, data::Buffering::None},
        {QStringLiteral("gpsbaud"), QStringLiteral("gpsbaud.dbf"), {}, data::Buffering::None},
        {QStringLiteral("signnum"), QStringLiteral("signnum.dbf"), {}, data::Buffering::Table},
    };
    opened = ui::openFormTables(tables, ctx, tablesOpened);
    if (opened) session.select("signnum");

    // F5 on the inventory location field opens the picker. The case is keyed on the control source
    // cfinvloc, which is also the name the picker is given to store its result in.
    dispatcher = ui::Dispatcher(
        {ui::PopupCase::name(QStringLiteral("cfinvloc"), [this](const QString& popfield) {
             ui::runPicker(locationPicker(), popfield, ctx);
         }).needs(QStringLiteral("rinvloc"), QStringLiteral("Inventory Locations"))});
    build();
    // Must follow build, since it finds the controls by walking the form's child widgets.
    refreshAll();
    ui::installKeyHook();
    ui::bindF10();
}

SysvarbForm::~SysvarbForm() { finish(); }

void SysvarbForm::build() {
    auto* outer = new QVBoxLayout(this);
    auto* body = new QWidget(this);
    outer->addWidget(body);
    rows = std::make_unique<ui::FormBuilder>(body, ctx);
    const QString upper = QStringLiteral("!");
    ui::TextBox* owner = rows->add({QStringLiteral("Program Owner"), QStringLiteral("cfcompany")});
    owner->setReadOnly(true);
    // Set on the controller as well as on the widget, since each keeps a read-only state of its
    // own.
    owner->ctl->readOnly = true;
    owner->setFocusPolicy(Qt::ClickFocus);  // shown, never reached by Tab
    rows->add({QStringLiteral("Address 1"), QStringLiteral("cfaddr1")});
    rows->add({QStringLiteral("Address 2"), QStringLiteral("cfaddr2")});
    rows->add({QStringLiteral("Phone"), QStringLiteral("cfphone"), 40, letters(40), {}, {}, upper});
    rows->add({QStringLiteral("Fax"), QStringLiteral("cffax"), 40, letters(40), {}, {}, upper});

    ui::TextBox* location = rows->add({QStringLiteral("Data Location"),
                                       QStringLiteral("mcfi1"),
                                       int(kFolderWidth),
                                       letters(int(kFolderWidth)),
                                       {},
                                       {},
                                       upper});
    location->ctl->autoAdvance = false;
    cmdGetDir = new QPushButton(QStringLiteral("Select Directory"), body);
    cmdGetDir->setObjectName(QStringLiteral("cmdGetDir"));
    cmdGetDir->setAutoDefault(false);
    rows->addWidget({}, cmdGetDir);
    rows->add({QStringLiteral("Backup Drive/Device"),
               QStringLiteral("mcfbakdrv1"),
               int(kFolderWidth),
               letters(int(kFolderWidth)),
               {},
               {},
               upper});

    // Makes one drop-down bound to a variable or table field. The source also serves as object
    // name, and the context is set before the source that is looked up in it.
    auto list = [this, body](const QString& label, const QString& source,
                             const QStringList& values) {
        auto* d = new ui::DropDown(body);
        d->setObjectName(source);
        d->setValues(values);
        d->ctl->setContext(ctx);
        d->ctl->setControlSource(source);
        // Commits at each change by the user, so the choice reaches its source at once and does
        // not wait for the focus to leave.
        connect(d->ctl, &ui::FieldController::interactiveChange, d->ctl,
                ui::guard(d->ctl, [c = d->ctl] { c->commit(); }));
        rows->addWidget(label, d);
        return d;
    };
    const QStringList yesNo = {QStringLiteral("Yes"), QStringLiteral("No")};
    rightAdjust = list(QStringLiteral("Right Adjust Sign Number?"), kRightbChoice, yesNo);
    rows->add({QStringLiteral("Last Sign Number"),
               QStringLiteral("signnum.lastsign"),
               20,
               letters(20),
               {},
               {},
               upper});
    windowSize = list(QStringLiteral("Initial  Window Size"), kWindowChoice,
                      {QStringLiteral("Maximized"), QStringLiteral("Normal")});
    rows->add({QStringLiteral("Default Inventory Location"),
               QStringLiteral("cfinvloc"),
               int(kInvlocWidth),
               letters(int(kInvlocWidth)),
               {},
               QStringLiteral("F5"),
               upper});
    capsLock = list(QStringLiteral("Caps Lock On?"), kCapsChoice, yesNo);
    // The two GPS lists start empty because their values come from tables, filled in below.
    gpsPort = list(QStringLiteral("GPS Receiver Port"), QStringLiteral("gpsdeflt.portno"), {});
    gpsBaud =
        list(QStringLiteral("GPS Receiver Baud Rate"), QStringLiteral("gpsdeflt.baudrate"), {});
    // Without the tables there are no cursors to ask for, so the lists stay empty. signnum is
    // selected again afterwards, so it is the current table whatever filling the lists did.
    if (opened) {
        gpsPort->setRows(session.cursor("gpsport"), {{QStringLiteral("portno")}});
        gpsBaud->setRows(session.cursor("gpsbaud"), {{QStringLiteral("baudrate")}});
        session.select("signnum");
    }

    auto* buttons = new QHBoxLayout;
    cmdConfirm = new QPushButton(QStringLiteral("&Confirm"), this);
    cmdConfirm->setObjectName(QStringLiteral("cmdConfirm"));
    cmdAbort = new QPushButton(QStringLiteral("&Abort"), this);
    cmdAbort->setObjectName(QStringLiteral("cmdAbort"));
    for (QPushButton* b : {cmdConfirm, cmdAbort}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    outer->addLayout(buttons);
    connect(cmdConfirm, &QPushButton::clicked, this,
            ui::guard(cmdConfirm, this, &SysvarbForm::confirm));
    connect(cmdAbort, &QPushButton::clicked, this, ui::guard(cmdAbort, this, &SysvarbForm::abort));
    connect(cmdGetDir, &QPushButton::clicked, this,
            ui::guard(cmdGetDir, this, &SysvarbForm::selectDirectory));
}

// Searches all descendants on every call, so rows added to build are picked up without
// registration. Widgets without a controller, such as the buttons and labels, are passed over.
std::vector<ui::FieldController*> SysvarbForm::controllers() const {
    std::vector<ui::FieldController*> out;
    for (QWidget* w : findChildren<QWidget*>()) {
        if (ui::FieldController* c = ui::FieldController::of(w)) out.push_back(c);
    }
    return out;
}

void SysvarbForm::refreshAll() {
    for (ui::FieldController* c : controllers()) c->refresh();
}

void SysvarbForm::selectDirectory() {
    ui::TextBox* location = box(QStringLiteral("mcfi1"));
    const QString chosen =
        ui::prompter().folder(QStringLiteral("Select Directory"), location->text().trimmed());
    // A cancelled chooser keeps the location that was there.
    if (chosen.isEmpty()) return;
    QString folder = QDir::toNativeSeparators(chosen);
    folder.replace(QLatin1Char('/'), QLatin1Char('\\'));
    if (!folder.endsWith(QLatin1Char('\\'))) folder += QLatin1Char('\\');
    // Cut to the box's width it would name another folder.
    std::string entry = fromQ(folder);
    // Measured after the closing backslash is added, so that character counts as well. Too long a
    // name leaves the old location in place.
    if (entry.size() > kFolderWidth) {
        ui::prompter().message(
            QStringLiteral("The folder name is longer than %1 characters").arg(kFolderWidth),
            ui::Buttons::Ok, ui::Icon::Exclamation);
        return;
    }
    // Only ever lengthens here, because longer entries were turned away above.
    entry.resize(kFolderWidth, ' ');
    ctx.vars->setText("mcfi1", entry);
    location->ctl->refresh();
}

void SysvarbForm::confirm() {
    // First of all, so that text still being typed in the focused field is part of what gets
    // saved.
    for (ui::FieldController* c : controllers()) c->commit();
    data::Variables& vars = *ctx.vars;
    // Comes before the control file is written, so that the file receives the edited folders.
    storeFolderEntries(vars);
    if (ctx.paths) writeControl(vars, *ctx.paths);
    // find gives null when signnum is not open; an untouched number needs no save.
    if (data::Cursor* c = session.find("signnum"); c && c->hasChanges()) {
        // Locked and checked like every other save; a failure is shown by the commit.
        data::commitCursor(*c, &ui::prompts());
    }
    if (ctx.paths) {
        // Read before finish, which releases these three variables. Any text other than the one
        // compared with counts as off.
        const MarkerChoices m{vars.text(kRightbChoice) == "Yes",
                              vars.text(kWindowChoice) == "Maximized",
                              vars.text(kCapsChoice) == "Yes"};
        const std::vector<std::string> failed = writeMarkers(m, *ctx.paths);
        // The names that failed are listed one to a line, and the form closes all the same.
        if (!failed.empty()) {
            QString text = QStringLiteral("These options could not be saved:");
            for (const std::string& f : failed) text += QLatin1Char('\n') + toQ(f);
            ui::prompter().message(text, ui::Buttons::Ok, ui::Icon::Exclamation);
        }
    }
    finish();
    ui::closeForm(this);
    ui::keyboard(Qt::Key_S, Qt::AltModifier);
}

void SysvarbForm::abort() {
    // The buffered number must be dropped while the cursor is still open; finish closes it.
    if (data::Cursor* c = session.find("signnum")) c->revert();
    finish();
    ui::closeForm(this);
}

// The pending last sign number goes with the tables: nothing is saved without Confirm.
void SysvarbForm::finish() {
    // Confirm and Abort call this and then close the form, which can bring closeEvent and the
    // destructor here again. The flag is set before the work starts, so only the first call does
    // anything.
    if (finished) return;
    finished = true;
    ui::closeFormTables(ctx, tablesOpened);
    session.closeAll();
    releaseEditCopies(*ctx.vars);
    // The constructor sets these only when folders are known, hence the test before each release.
    for (const char* n : {kRightbChoice, kWindowChoice, kCapsChoice}) {
        if (ctx.vars->exists(n)) ctx.vars->release(n);
    }
}

void SysvarbForm::popup() {
    if (finished) return;
    QWidget* focus = QApplication::focusWidget();
    ui::FieldController* ctl = focus ? ui::FieldController::of(focus) : nullptr;
    QString name;
    // Commits the field first, so the picker starts from what was typed and not from the last
    // stored value. With the focus outside a bound field the name stays empty.
    if (ctl) {
        ctl->commit();
        name = ctl->controlSource();
    }
    ctx.vars->declare("popfield1");
    ctx.vars->setText("popfield1", fromQ(name));
    dispatcher.run(name, ctx);
    // The picker writes to a variable, not to the text box, so the fields are read again to show
    // the new value.
    refreshAll();
}

// The try covers the whole handler because an exception must not pass through Qt's event loop; the
// same holds for the two handlers below. F5 counts only without Shift, Ctrl or Alt, and other keys
// go on to QWidget.
void SysvarbForm::keyPressEvent(QKeyEvent* e) try {
    if (e->key() == Qt::Key_F5 && e->modifiers() == Qt::NoModifier) {
        popup();
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
} catch (...) {
    ui::handlerFailed(this);
}

void SysvarbForm::resizeEvent(QResizeEvent* e) try {
    QWidget::resizeEvent(e);
    Resizable2.AdjustControls();
} catch (...) {
    ui::handlerFailed(this);
}

void SysvarbForm::closeEvent(QCloseEvent* e) try {
    // Covers a form closed by other means than its two buttons; after those it does nothing.
    finish();
    QWidget::closeEvent(e);
} catch (...) {
    ui::handlerFailed(this);
}

void sysvarb(AppContext& app) {
    auto* form = new SysvarbForm(ui::programContext());
    if (!form->ok()) {
        delete form;
        return;
    }
    // From here on Qt deletes the form when it closes, so the pointer must not be deleted by hand
    // any more.
    form->setAttribute(Qt::WA_DeleteOnClose, true);
    app.window.addForm(form, false);
}

}  // namespace tb::frame

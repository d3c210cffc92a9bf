/*
 * Builds the dialog shell that report forms share and carries a click through to an output. A
 * button hands its target to clickOutput, which stores it and calls cmdoptsClick; output and
 * MakePDF then fill a job from the PDF name box and the variables and run it inside handle, which
 * turns exceptions into messages. The form may work in a session and variables of its own, so
 * everything goes through ctx, whose pointers can be null. Closing releases the variables before
 * the tables are closed, and the destructor repeats both calls for a form deleted without being
 * closed.
 */
#include "ui/rptform.h"

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>
#include <optional>

#include "data/paths.h"
#include "report/variables_source.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/flform.h"
#include "ui/form_builder.h"
#include "ui/keys.h"
#include "ui/main_window.h"
#include "ui/prompter.h"
#include "ui/status.h"

namespace tb::ui {

bool QtOutputHost::choosePrinter(QPrinter& printer) { return prompter().printer(&printer); }

void QtOutputHost::showPreview(const std::string& title,
                               const std::function<void(QPrinter&)>& paint) {
    KeyboardBack back;
    QPrintPreviewDialog dialog(back.window());
    dialog.setWindowTitle(toQ(title));
    // The handler holds paint by reference, which works because exec blocks until the dialog is
    // closed; a modeless preview would need a copy.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested,
                     guard(nullptr, [&paint](QPrinter* p) { paint(*p); }));
    dialog.exec();
}

bool showDocument(const std::filesystem::path& file,
                  const std::function<bool(const std::filesystem::path&)>& viewer) {
    // An empty viewer and one that returns false end alike: the message names the file and the
    // result is false.
    if (viewer && viewer(file)) return true;
    prompter().message(kNoViewer + QString::fromStdString(file.string()), Buttons::Ok,
                       Icon::Exclamation);
    return false;
}

void QtOutputHost::openDocument(const std::filesystem::path& file) { showDocument(file); }

// One host for the whole program, made at the first call. handle falls back to it when the form
// has no host of its own.
report::OutputHost& outputHost() {
    static QtOutputHost host;
    return host;
}

namespace {

// The form's host with the viewer held back: the file is shown after "File Created" has
// been said, so a missing viewer's message comes after it.
class OpenAfterMessage : public report::OutputHost {
  public:
    // Keeps only a reference, so the real host must outlive this object; handle creates one for
    // each run.
    explicit OpenAfterMessage(report::OutputHost& real) : real(real) {}
    bool choosePrinter(QPrinter& printer) override { return real.choosePrinter(printer); }
    void showPreview(const std::string& title,
                     const std::function<void(QPrinter&)>& paint) override {
        real.showPreview(title, paint);
    }
    void openDocument(const std::filesystem::path& file) override { files.push_back(file); }
    void progress(int64_t rows) override { real.progress(rows); }
    // Opens the files in the order they were queued, then empties the list so that a second call
    // opens nothing twice.
    void openNow() {
        for (const auto& f : files) real.openDocument(f);
        files.clear();
    }

  private:
    report::OutputHost& real;
    std::vector<std::filesystem::path> files;
};

// The form's own controls, scrolled when the form is cut to the screen's height; asks for
// their whole size (a plain scroll area asks for a few lines of text at most).
class BodyScroll : public QScrollArea {
  public:
    explicit BodyScroll(QWidget* parent) : QScrollArea(parent) {
        setFrameShape(QFrame::NoFrame);
        setFocusPolicy(Qt::NoFocus);  // the keyboard goes to the controls inside
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // The width of the vertical bar is counted even while it is hidden: a body of 400 by 900 with
    // a 17 pixel bar asks for 417 by 900. With the horizontal bar switched off, a bar appearing
    // later would otherwise cut off the right edge of the controls.
    QSize sizeHint() const override {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        return {inner.width() + verticalScrollBar()->sizeHint().width(), inner.height()};
    }
};

// Null tells the constructor to work on the caller's context as it stands. Any other use gets a
// new session, also when the caller has none.
std::unique_ptr<data::Session> formSession(const DataContext& caller, SessionUse use) {
    if (use == SessionUse::Caller) return nullptr;
    // Asks and reports as the caller's does.
    return caller.session ? std::make_unique<data::Session>("report form", *caller.session)
                          : std::make_unique<data::Session>("report form");
}

}  // namespace

// ctx is built from ownSession and ownVars, and members are initialized in the order the class
// declares them, so those two must stay declared before ctx. A form with its own session but no
// variables of its own keeps the caller's vars, which may be null.
RptForm::RptForm(const DataContext& c, QWidget* parent, SessionUse use)
    : QDialog(parent),
      ownSession(formSession(c, use)),
      ownVars(use == SessionUse::Own && c.vars ? std::make_unique<data::Variables>(c.vars)
                                               : nullptr),
      ctx(ownSession ? DataContext{ownSession.get(), ownVars ? ownVars.get() : c.vars, c.paths}
                     : c) {
    installKeyHook();
    QVBoxLayout* box = titledBody(this, Label1, body);
    auto* scroll = new BodyScroll(this);
    // replaceWidget hands back the layout item that held body, and the caller owns it; deleting it
    // leaves the body widget alive. setWidget then makes the scroll area the body's parent.
    delete box->replaceWidget(body, scroll);
    scroll->setWidget(body);
}

void RptForm::showEvent(QShowEvent* e) try {
    QDialog::showEvent(e);
    // The whole form where the screen has room for it (a window's first size is held to
    // two thirds of the screen); a taller one is cut to the screen, its buttons in reach and
    // its own controls scrolled.
    const QScreen* s = screen();
    // A spontaneous show comes from the window system, such as a restore after minimizing, and
    // must not undo the size the user chose.
    if (!s || isMaximized() || e->spontaneous()) return;
    const QRect room = s->availableGeometry();
    // The title bar and borders, which sizeHint leaves out but which also need room on the screen.
    const QSize frame = frameGeometry().size() - size();
    // With 1040 pixels of room, a 30 pixel frame and a hint of 1300, the height becomes 1010. The
    // minimum is applied last, so it wins even over the screen.
    const QSize want = sizeHint().boundedTo(room.size() - frame).expandedTo(minimumSizeHint());
    if (want == size()) return;
    const QPoint centre = geometry().center();
    resize(want);
    QRect at(QPoint(), want + frame);
    at.moveCenter(centre);
    // QRect::right is left + width - 1, hence the + 1: a room of 0 to 1919 and a window 800 wide
    // give a highest left of 1120. The max keeps the upper bound from falling below the lower one,
    // which clamp does not allow, when the window is wider than the room.
    at.moveLeft(
        std::clamp(at.left(), room.left(), std::max(room.left(), room.right() - at.width() + 1)));
    // A window taller than the room is held at the top edge, so its title bar stays reachable.
    at.moveTop(
        std::clamp(at.top(), room.top(), std::max(room.top(), room.bottom() - at.height() + 1)));
    move(at.topLeft());
} catch (...) {
    // Exceptions must not travel through Qt's event delivery, so the handler ends here.
    handlerFailed(this);
}

// After done has run, releasedVars makes the first call return at once.
RptForm::~RptForm() {
    releaseVariables();
    closeTables();
}

QPushButton* RptForm::addButton(QWidget* row, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, row);
    b->setObjectName(name);
    // A QDialog makes its push buttons auto-default, so Enter in a text box would press one of
    // them. The row must already have its layout, as the button is added to it below.
    b->setAutoDefault(false);
    row->layout()->addWidget(b);
    return b;
}

QPushButton* RptForm::button(const QString& objectName) const {
    return findChild<QPushButton*>(objectName);
}

// The target is stored before cmdoptsClick runs so that the handler can tell which output was
// asked for. Exit and XLS close the form, XLS only after the handler has returned; Printer,
// Screen, PDF and Continue leave it open.
void RptForm::clickOutput(const QString& target) {
    setPrtwhere(target);
    // Exit never produces output, whatever the last target was.
    if (target != u"Exit" && cmdoptsClick) cmdoptsClick();
    if (target == u"Exit" || target == u"XLS") closeForm(this);
}

void RptForm::addReportButtons(const QString& formName, bool withXls) {
    auto* row = new QWidget(this);
    row->setLayout(new QHBoxLayout);
    cmdopts = new QButtonGroup(this);
    cmdopts->setObjectName(QStringLiteral("cmdopts"));
    struct B {
        const char* name;
        const char* caption;
        const char* target;
    } bs[] = {{"cmdprint", "&Printer", "Printer"},
              {"cmdscreen", "&Screen", "Screen"},
              {"cmdexit", "E&xit", "Exit"}};
    for (const B& b : bs) {
        QPushButton* p = addButton(row, b.name, b.caption);
        cmdopts->addButton(p);
        // The copy goes into the handler, since b and the table bs are gone by the time the button
        // is clicked.
        QString t = b.target;
        connect(p, &QPushButton::clicked, this, guard(p, [this, t] { clickOutput(t); }));
    }
    auto* pdfRow = new QWidget(this);
    pdfRow->setLayout(new QHBoxLayout);
    QPushButton* choose = addButton(pdfRow, "cmdpdfname", QStringLiteral("PDF File to be Created"));
    pdffilename = new QLineEdit(pdfRow);
    pdffilename->setObjectName(QStringLiteral("pdffilename"));
    auto* keepSelect = new FieldController(pdffilename);
    keepSelect->setFormat(InputFormat({}, QStringLiteral("K")));
    keepSelect->autoAdvance = false;
    // Queued so that the selection is made after the mouse click that brought the focus has been
    // handled; that click would otherwise place the cursor and drop the selection.
    keepSelect->gotFocus = [this] {
        QMetaObject::invokeMethod(pdffilename, &QLineEdit::selectAll, Qt::QueuedConnection);
    };
    pdfRow->layout()->addWidget(pdffilename);
    // The same choice of folder as in output and MakePDF, so the preset name is worked out against
    // the folder the job later runs in.
    std::filesystem::path current =
        ctx.paths ? ctx.paths->startFolder() : std::filesystem::current_path();
    pdffilename->setText(toQ(report::presetPdfName(fromQ(formName), current)));
    // Room for the preset name whole, up to 80 characters.
    const QFontMetrics fm = pdffilename->fontMetrics();
    // The text's width plus 16 pixels, capped: at an average character width of 7 the cap is 560,
    // so a name of 300 pixels gets 316 and one of 700 gets 560.
    pdffilename->setMinimumWidth(
        std::min(fm.horizontalAdvance(pdffilename->text()) + 16, fm.averageCharWidth() * 80));
    // Only fills the name box; the report runs when Create File is clicked, and output reads the
    // box at that moment.
    connect(choose, &QPushButton::clicked, this, guard(choose, [this] {
                pdffilename->setText(prompter().file({QStringLiteral("PDF File to be Created"),
                                                      QStringLiteral("PDF files (*.pdf)"),
                                                      pdffilename->text(), true}));
            }));
    QPushButton* create = addButton(pdfRow, "Command3", QStringLiteral("&Create File"));
    create->setToolTip(QStringLiteral("Runs the Report"));
    create->setStatusTip(QStringLiteral("Runs the Report"));
    connect(create, &QPushButton::clicked, this,
            guard(create, [this] { clickOutput(QStringLiteral("PDF")); }));
    if (withXls) {
        QPushButton* xls = addButton(pdfRow, "XLSCOM", QStringLiteral("C&reate XLS File"));
        xls->setToolTip(QStringLiteral("Runs the Report"));
        xls->setStatusTip(QStringLiteral("Runs the Report"));
        connect(xls, &QPushButton::clicked, this, guard(xls, [this] {
                    // The selected table's alias with only its first letter in capitals.
                    if (ctx.session) {
                        // "RDMAST" becomes "Rdmast". An empty alias is passed on empty, and the
                        // test keeps a[0] from reading past its end. This is set before
                        // clickOutput because both the run and the closing of the form happen
                        // inside that call.
                        QString a = toQ(ctx.session->selectedAlias()).toLower();
                        if (!a.isEmpty()) a[0] = a[0].toUpper();
                        frx2xls1().rdata = fromQ(a);
                    }
                    clickOutput(QStringLiteral("XLS"));
                }));
    }
    // The PDF row goes above the Printer row although its buttons were made later.
    layout()->addWidget(pdfRow);
    layout()->addWidget(row);
}

// The first button sends the target "Continue" whatever its name and caption are, so cmdoptsClick
// need not know them.
void RptForm::addDialogButtons(const QString& continueName, const QString& continueCaption) {
    auto* row = new QWidget(this);
    row->setLayout(new QHBoxLayout);
    cmdopts = new QButtonGroup(this);
    cmdopts->setObjectName(QStringLiteral("cmdopts"));
    QPushButton* cont = addButton(row, continueName, continueCaption);
    QPushButton* exit = addButton(row, QStringLiteral("cmdexit"), QStringLiteral("E&xit"));
    cmdopts->addButton(cont);
    cmdopts->addButton(exit);
    connect(cont, &QPushButton::clicked, this,
            guard(cont, [this] { clickOutput(QStringLiteral("Continue")); }));
    connect(exit, &QPushButton::clicked, this,
            guard(exit, [this] { clickOutput(QStringLiteral("Exit")); }));
    layout()->addWidget(row);
}

// Browse/New Filter and Exit go through clickOutput. The other two call their functions directly,
// leaving prtwhere as it was and the form open unless the function closes it; an empty function
// makes its button do nothing.
void RptForm::addBrowseButtons(std::function<void()> previousFilter,
                               std::function<void()> clearFilter) {
    auto* row = new QWidget(this);
    row->setLayout(new QHBoxLayout);
    QPushButton* cont =
        addButton(row, QStringLiteral("cmdcont"), QStringLiteral("Browse/New Filter"));
    QPushButton* exit = addButton(row, QStringLiteral("cmdexit"), QStringLiteral("E&xit"));
    QPushButton* prev =
        addButton(row, QStringLiteral("cmdprev"), QStringLiteral("Browse/Previous Filter"));
    QPushButton* clear =
        addButton(row, QStringLiteral("cmdclear"), QStringLiteral("Browse/Clear Filter"));
    auto* group = new QButtonGroup(this);
    group->setObjectName(QStringLiteral("Commandgroup1"));
    for (QPushButton* b : {cont, exit, prev, clear}) group->addButton(b);
    connect(cont, &QPushButton::clicked, this,
            guard(cont, [this] { clickOutput(QStringLiteral("Continue")); }));
    connect(exit, &QPushButton::clicked, this,
            guard(exit, [this] { clickOutput(QStringLiteral("Exit")); }));
    connect(prev, &QPushButton::clicked, this, guard(prev, [previousFilter] {
                if (previousFilter) previousFilter();
            }));
    connect(clear, &QPushButton::clicked, this, guard(clear, [clearFilter] {
                if (clearFilter) clearFilter();
            }));
    layout()->addWidget(row);
}

void RptForm::addLinkedEditButtons(const QString& resultVariable) {
    auto* row = new QWidget(this);
    row->setLayout(new QHBoxLayout);
    QPushButton* save = addButton(row, QStringLiteral("cmdsave"), QStringLiteral("End Edit/SAVE"));
    QPushButton* revert =
        addButton(row, QStringLiteral("cmdrevert"), QStringLiteral("End Edit/REVERT"));
    std::string var = fromQ(resultVariable);
    connect(save, &QPushButton::clicked, this, guard(save, [this, var] {
                // What the focused box holds is part of the edit.
                if (QWidget* f = QApplication::focusWidget())
                    if (FieldController* c = FieldController::of(f)) c->commit();
                // Set before accept, because accept ends in done, which releases the form's
                // variables and closes its tables.
                if (ctx.vars) ctx.vars->setLogical(var, true);
                accept();
            }));
    connect(revert, &QPushButton::clicked, this, guard(revert, [this, var] {
                if (ctx.vars) ctx.vars->setLogical(var, false);
                // The edited record only: the caller's other pending changes are its own.
                if (ctx.session)
                    if (data::Cursor* c = ctx.session->selected()) {
                        // The position is kept across the revert. If that record can no longer be
                        // reached afterwards, the cursor goes to the first one. All this comes
                        // before reject, whose done closes the tables.
                        const data::RecNo keep = c->recno();
                        if (keep > 0 && c->pending(keep)) c->revertRecord(keep);
                        if (!c->go(keep)) c->goTop();
                    }
                reject();
            }));
    // Changing a window flag hides a window already on screen, so these buttons are added before
    // the form is shown.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    layout()->addWidget(row);
}

// Runs the job with file opening held back, reports the outcome through said and only then opens
// the files. When the run throws, the queued files are dropped with later and the caller gets a
// default result.
report::OutputResult RptForm::handle(
    const std::function<report::OutputResult(report::OutputHost&)>& run) {
    try {
        OpenAfterMessage later(host ? *host : outputHost());
        report::OutputResult r = said(run(later));
        later.openNow();
        return r;
    } catch (const std::exception& e) {
        prompter().message(toQ(e.what()), Buttons::Ok, Icon::Stop);
        return {};
    }
}

report::OutputResult RptForm::said(report::OutputResult r) {
    // A refusal without a message stays silent. The focus moves only after the message is closed,
    // so the user lands in the name box ready to correct it.
    if (r.outcome == report::Outcome::Refused && !r.message.empty()) {
        prompter().message(toQ(r.message), Buttons::Ok, Icon::Information, QStringLiteral(" "));
        if (r.focusPdfName && pdffilename) pdffilename->setFocus();
    }
    // A PDF or a sheet: where it went.
    if (r.outcome == report::Outcome::Done && !r.file.empty())
        prompter().message(kFileCreated + u'\n' + QString::fromStdString(r.file.string()),
                           Buttons::Ok, Icon::Information);
    return r;
}

report::OutputResult RptForm::output(const QString& layout, report::ReportSource& source,
                                     const std::filesystem::path& layoutFolder, bool summaryOnly) {
    // A form without the name box keeps whatever name out already holds.
    if (pdffilename) out.pdffilename = fromQ(pdffilename->text());
    if (ctx.vars && ctx.vars->exists("cfcompany")) out.cfcompany = ctx.vars->text("cfcompany");
    report::ReportJob job;
    job.layoutFolder = layoutFolder;
    job.source = &source;
    job.summaryOnly = summaryOnly;
    job.currentFolder = ctx.paths ? ctx.paths->startFolder() : std::filesystem::current_path();
    // Layouts may print the program's and the form's values (m.name).
    std::optional<report::VariablesScope> scope;
    if (ctx.vars) job.globals = scope.emplace(*ctx.vars).globals();
    return handle([&](report::OutputHost& h) { return out.run(fromQ(layout), job, h); });
}

// Differs from output in that no layout is named and summaryOnly keeps its default.
report::OutputResult RptForm::MakePDF(report::ReportSource& source,
                                      const std::filesystem::path& layoutFolder) {
    if (pdffilename) out.pdffilename = fromQ(pdffilename->text());
    if (ctx.vars && ctx.vars->exists("cfcompany")) out.cfcompany = ctx.vars->text("cfcompany");
    report::ReportJob job;
    job.layoutFolder = layoutFolder;
    job.source = &source;
    job.currentFolder = ctx.paths ? ctx.paths->startFolder() : std::filesystem::current_path();
    std::optional<report::VariablesScope> scope;
    if (ctx.vars) job.globals = scope.emplace(*ctx.vars).globals();
    return handle([&](report::OutputHost& h) { return out.MakePDF(job, h); });
}

void RptForm::declareRange(const QString& name, const data::Value& initial) {
    if (!ctx.vars) return;
    std::string n = fromQ(name);
    ctx.vars->declare(n, initial);
    ctx.vars->set(n, initial);
    // Remembered for releaseVariables, which gives up exactly the names declared here, plus
    // pdffilename where the form has that box.
    ranges.push_back(n);
}

void RptForm::releaseVariables() {
    if (releasedVars || !ctx.vars) return;
    // Set before the releases and the signal, so a slot of released that closes the form cannot
    // start a second round.
    releasedVars = true;
    for (const std::string& n : ranges)
        if (ctx.vars->exists(n)) ctx.vars->release(n);
    if (pdffilename && ctx.vars->exists("pdffilename")) ctx.vars->release("pdffilename");
    emit released();
}

// accept and reject both arrive here. QDialog::done comes last, so whoever waits for finished
// finds the variables released and the tables closed.
void RptForm::done(int r) try {
    releaseVariables();
    closeTables();
    QDialog::done(r);
} catch (...) {
    handlerFailed(this);
}

// The search goes through all levels of children, so controls inside the scrolled body are reached
// too.
void RptForm::refreshForm() {
    for (FieldController* c : findChildren<FieldController*>()) c->refresh();
}

// Returns true only when a dispatcher has been run. A dispatcher set by pointer goes before one
// set by name, and a key with neither does nothing.
bool RptForm::popupKey(int key) {
    const Dispatcher* d = key == Qt::Key_F5    ? popup1
                          : key == Qt::Key_F6  ? popup2
                          : key == Qt::Key_F11 ? popup11
                                               : nullptr;
    const QString byName = key == Qt::Key_F5    ? popupName1
                           : key == Qt::Key_F6  ? popupName2
                           : key == Qt::Key_F11 ? popupName11
                                                : QString();
    if (!d && byName.isEmpty()) return false;
    QWidget* focus = QApplication::focusWidget();
    // The cast also gives null when nothing has the focus, so that case gets the same prompt.
    if (textBoxCheck && !qobject_cast<TextBox*>(focus)) {
        prompter().waitKey(kPlaceCursor);
        return false;
    }
    QString name;
    if (FieldController* ctl = focus ? FieldController::of(focus) : nullptr) {
        // Stores the typed text first: the dispatcher then works with the current value, and
        // refreshForm below does not overwrite the entry with an older one.
        ctl->commit();
        name = ctl->controlSource();
    }
    if (unboundCheck && name.isEmpty()) {
        prompter().waitKey(kPlaceCursor);
        return false;
    }
    if (ctx.vars) {
        // The program-wide one where the start program declared it.
        if (!ctx.vars->exists("popfield1")) ctx.vars->declare("popfield1");
        ctx.vars->setText("popfield1", fromQ(name));
    }
    if (d)
        d->run(name, ctx);
    else
        dispatchers().run(byName, name, ctx);
    // Brings values the dispatcher changed back into the boxes.
    refreshForm();
    return true;
}

void RptForm::keyPressEvent(QKeyEvent* e) try {
    int k = e->key();
    // Only the plain keys count; Shift+F5, for instance, goes on to QDialog.
    if ((k == Qt::Key_F5 || k == Qt::Key_F6 || k == Qt::Key_F11) &&
        e->modifiers() == Qt::NoModifier) {
        popupKey(k);
        // Accepted even when popupKey returned false, so the key does not travel on to a parent
        // widget.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
} catch (...) {
    handlerFailed(this);
}

}  // namespace tb::ui

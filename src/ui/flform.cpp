#include "ui/flform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "data/paths.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/field_controller.h"
#include "ui/form_builder.h"
#include "ui/grid.h"
#include "ui/keys.h"
#include "ui/main_window.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::ui {

void Resizable::AdjustControls() {
    if (QLayout* l = form->layout()) {
        l->invalidate();
        l->activate();
    }
}

namespace {

std::unique_ptr<data::Session> ownSession(const DataContext& caller, SessionUse use) {
    // A program without its data context has none to give the form either.
    if (use == SessionUse::Caller || !caller.session) return nullptr;
    // Asks and reports as the caller's does; its name is the form's title once it opens.
    return std::make_unique<data::Session>("entry form", *caller.session);
}

// The body between the title and the button set: as large as the body wants, and in a
// frame smaller than that (windows arranged side by side) it scrolls inside the form, the
// title and the buttons staying in view.
class BodyScroll : public QScrollArea {
  public:
    explicit BodyScroll(QWidget* parent) : QScrollArea(parent) {
        setObjectName(QStringLiteral("bodyScroll"));
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        setFocusPolicy(Qt::NoFocus);
    }
    QSize sizeHint() const override {
        const QWidget* w = widget();
        if (!w) return QScrollArea::sizeHint();
        return w->sizeHint().expandedTo(w->minimumSizeHint());
    }
    // As small as its controls allow until the main window lets it shrink (once shown).
    QSize minimumSizeHint() const override {
        const QWidget* w = widget();
        if (w && !property("tbShrinks").toBool()) return w->minimumSizeHint();
        const int line = fontMetrics().height();
        return {4 * line, 2 * line};
    }
};

}  // namespace

FlForm::FlForm(const DataContext& c, QWidget* parent, SessionUse use)
    : QWidget(parent),
      own(ownSession(c, use)),
      ctx(own ? DataContext{own.get(), c.vars, c.paths} : c) {
    installKeyHook();
    QVBoxLayout* box = titledBody(this, Label1, body);
    auto* scroll = new BodyScroll(this);
    delete box->replaceWidget(body, scroll);
    scroll->setWidget(body);
    txtbtns1 = new TxtBtns(this);
    box->addWidget(txtbtns1);
}

FlForm::~FlForm() { closeTables(); }

bool openFormTables(const std::vector<FormTable>& tables, const DataContext& ctx,
                    std::vector<QString>& opened) {
    if (!ctx.session) {
        // Only a program started without its data context gets here.
        QStringList names;
        for (const FormTable& t : tables) names.append(t.designPath);
        prompter().message(QStringLiteral("%1: cannot be opened, the program has no data session.")
                               .arg(names.join(QStringLiteral(", "))),
                           Buttons::Ok, Icon::Stop);
        return false;
    }
    for (const FormTable& t : tables) {
        std::filesystem::path p = ctx.paths ? ctx.paths->tablePath(fromQ(t.designPath))
                                            : data::nativePath(fromQ(t.designPath));
        try {
            data::Cursor& c = ctx.session->open(fromQ(t.alias), p);
            opened.push_back(t.alias);
            c.setBuffering(t.buffering);
            if (!t.order.isEmpty()) c.setOrder(fromQ(t.order));
            c.goTop();
        } catch (const std::exception& e) {
            prompter().message(toQ(e.what()), Buttons::Ok, Icon::Stop);
            closeFormTables(ctx, opened);
            return false;
        }
    }
    if (!tables.empty()) ctx.session->select(fromQ(tables.front().alias));
    return true;
}

void closeFormTables(const DataContext& ctx, std::vector<QString>& opened) {
    if (ctx.session)
        for (const QString& a : opened)
            if (ctx.session->isOpen(fromQ(a))) ctx.session->close(fromQ(a));
    opened.clear();
}

bool FlForm::openTables() {
    tablesClosed = false;
    if (own) {
        const QString title = windowTitle().isEmpty() ? objectName() : windowTitle();
        if (!title.isEmpty()) own->setName(fromQ(title));
    }
    if (!openFormTables(tables, ctx, opened)) return false;
    if (!tables.empty()) txtbtns1->nWorkArea = tables.front().alias;
    data::Cursor* c = mainCursor();
    txtbtns1->showPosition(true, !c || c->eof());
    return true;
}

void FlForm::closeTables() {
    // A cell still being edited would be stored later, into a cursor closed by now.
    for (Grid* g : findChildren<Grid*>()) g->abandonEdit();
    tablesClosed = true;
    closeFormTables(ctx, opened);
}

data::Cursor* FlForm::mainCursor() const { return txtbtns1->workCursor(); }

std::vector<FieldController*> FlForm::controllers() const {
    std::vector<FieldController*> out;
    for (FieldController* c : findChildren<FieldController*>()) out.push_back(c);
    return out;
}

void FlForm::refreshForm() {
    lockControls();
    for (FieldController* c : controllers()) c->refresh();
    for (Grid* g : findChildren<Grid*>()) g->refreshGrid();
}

bool FlForm::rereadRecords() {
    if (!ctx.session || txtbtns1->EditMode()) return false;
    std::vector<data::Cursor*> mine;
    if (own) {
        mine = ctx.session->cursors();  // with what its pickers opened
    } else {
        for (const QString& a : opened)
            if (data::Cursor* c = ctx.session->find(fromQ(a))) mine.push_back(c);
    }
    for (data::Cursor* c : mine)
        if (c->hasChanges()) return false;
    for (data::Cursor* c : mine)
        if (!c->eof()) c->refresh();
    return true;
}

void FlForm::showStored() {
    // A form closed while its showing was queued: its grids' cursors are gone.
    if (tablesClosed) return;
    if (rereadRecords()) txtbtns1->NavRefresh();
}

void FlForm::queueShowStored() {
    if (showQueued) return;
    // After the step that activated it (a dialog closing, a click) has finished.
    showQueued = true;
    QTimer::singleShot(0, this, tb::ui::guard(this, [this] {
                           showQueued = false;
                           showStored();
                       }));
}

bool FlForm::event(QEvent* e) try {
    if (e->type() == QEvent::ParentChange) {
        // A frame activated among the others: the form becomes active again.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()); sub && sub != followedFrame) {
            followedFrame = sub;
            connect(sub, &QMdiSubWindow::windowStateChanged, this,
                    tb::ui::guard(sub, [this](Qt::WindowStates was, Qt::WindowStates now) {
                        if (!(was & Qt::WindowActive) && (now & Qt::WindowActive))
                            queueShowStored();
                    }));
        }
    } else if (e->type() == QEvent::WindowActivate) {
        // The window active again: only its active frame's form is shown anew; the others
        // are when their frames are activated.
        auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget());
        if (!sub || !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub) queueShowStored();
    }
    return QWidget::event(e);
} catch (...) {
    return handlerFailed(this);
}

void FlForm::lockControls() {
    const bool lock = !txtbtns1->EditMode();
    // Not the controls of a dialog the form has open (a browse screen).
    for (FieldController* c : controllers())
        if (c->widget() && c->widget()->window() == window()) c->setLocked(lock);
}

bool FlForm::goMove(const QString& direction) {
    if (txtbtns1->EditMode()) return false;
    return txtbtns1->Navigate(direction);
}

void FlForm::followRecord() {
    if (txtbtns1->EditMode()) return;
    data::Cursor* c = mainCursor();
    txtbtns1->atEnds(c && c->bof(), !c || c->eof());
}

bool FlForm::opensMaximised() const {
    return ctx.paths && ctx.paths->hasMarker(data::Marker::zarq);
}

void FlForm::present() {
    bool max = opensMaximised();
    if (MainWindow* w = MainWindow::instance()) {
        w->addForm(this, max);
    } else if (max) {
        showMaximized();
    } else {
        show();
    }
}

bool FlForm::popupKey(int key) {
    const Dispatcher* d = key == Qt::Key_F5 ? popup1 : key == Qt::Key_F6 ? popup2 : nullptr;
    if (!d) return false;
    bool guarded = guard == PopupGuard::Both || (guard == PopupGuard::F5 && key == Qt::Key_F5);
    if (guarded && txtbtns1->cmdBrowse->isEnabled()) return false;
    QWidget* focus = QApplication::focusWidget();
    Grid* grid = nullptr;
    for (QWidget* w = focus; w && w != this; w = w->parentWidget())
        if ((grid = qobject_cast<Grid*>(w))) break;
    FieldController* ctl = focus ? FieldController::of(focus) : nullptr;
    if (textBoxCheck && !grid && !qobject_cast<TextBox*>(focus)) {
        prompter().waitKey(kPlaceCursor);
        return false;
    }
    QString name;
    if (grid) {
        name = grid->activeSource();
    } else if (ctl) {
        ctl->commit();  // what was typed is kept
        name = ctl->controlSource();
    }
    if (ctx.vars) {
        ctx.vars->declare("popfield1");
        ctx.vars->setText("popfield1", fromQ(name));
    }
    d->run(name, ctx);
    if (grid)
        grid->refreshGrid();
    else
        refreshForm();
    return true;
}

TextBox* boundBox(const QWidget& form, const QString& source) {
    // The one on the page shown before one on another page.
    TextBox* first = nullptr;
    for (TextBox* b : form.findChildren<TextBox*>()) {
        if (!b->ctl || b->ctl->controlSource() != source) continue;
        if (b->isVisibleTo(&form)) return b;
        if (!first) first = b;
    }
    return first;
}

void FlForm::resizeEvent(QResizeEvent* e) try {
    QWidget::resizeEvent(e);
    Resizable2.AdjustControls();
} catch (...) {
    handlerFailed(this);
}

void FlForm::keyPressEvent(QKeyEvent* e) try {
    if ((e->key() == Qt::Key_F5 || e->key() == Qt::Key_F6) && e->modifiers() == Qt::NoModifier) {
        popupKey(e->key());
        e->accept();
        return;
    }
    QWidget::keyPressEvent(e);
} catch (...) {
    handlerFailed(this);
}

bool FlForm::settlePendingEdit() {
    if (!txtbtns1->EditMode()) return true;
    // What the focused box holds is part of the edit; a box that refuses its value keeps
    // the edit with the focus in it.
    if (!leaveFocusedField(this)) return false;
    Answer a = prompter().message(kSaveOnClose, Buttons::YesNoCancel, Icon::Question);
    if (a == Answer::Yes)
        txtbtns1->clickAdd();  // Save
    else if (a == Answer::No)
        txtbtns1->clickEdit();  // Revert
    return !txtbtns1->EditMode();
}

bool settlePendingEdits(QMdiArea* area) {
    for (QMdiSubWindow* sub : area->subWindowList()) {
        auto* form = qobject_cast<FlForm*>(sub->widget());
        if (!form || !form->txtbtns1->EditMode()) continue;
        // The form asking is the one in front.
        area->setActiveSubWindow(sub);
        if (!form->settlePendingEdit()) return false;
    }
    return true;
}

void FlForm::closeEvent(QCloseEvent* e) try {
    if (!settlePendingEdit()) {
        e->ignore();
        return;
    }
    closeTables();
    emit closed();
    QWidget::closeEvent(e);
} catch (...) {
    handlerFailed(this);
}

void FlForm::defaultBrowseScreen() {
    data::Cursor* c = mainCursor();
    if (!c) return;
    QDialog dialog(this);
    dialog.setWindowTitle(windowTitle());
    auto* box = new QVBoxLayout(&dialog);
    auto* grid = new Grid(&dialog);
    std::vector<GridColumn> cols;
    for (const data::FieldDef& f : c->fields()) {
        if (f.type == 'M' || f.type == 'G' || cols.size() >= 10) continue;
        QString name = toQ(f.name).toLower();
        cols.push_back({.controlSource = name,
                        .header = name,
                        .width = std::clamp(int(f.length) * 8, 50, 240),
                        .readOnly = true});
    }
    grid->bind(*c, std::move(cols));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    box->addWidget(grid);
    connect(grid, &QAbstractItemView::doubleClicked, &dialog, &QDialog::accept);
    connect(grid, &QAbstractItemView::activated, &dialog, &QDialog::accept);
    dialog.resize(640, 400);
    dialog.exec();
}

FlFrame::FlFrame(const QStringList& pageCaptions, const DataContext& c, QWidget* parent,
                 SessionUse use)
    : FlForm(c, parent, use) {
    auto* box = new QVBoxLayout(body);
    box->setContentsMargins(0, 0, 0, 0);
    flframe1 = new PageFrame(body);
    flframe1->setObjectName(QStringLiteral("flframe1"));
    for (const QString& cap : pageCaptions) flframe1->addTab(new QWidget(flframe1), cap);
    box->addWidget(flframe1);
}

QWidget* FlFrame::page(int i) const { return flframe1->widget(i); }

}  // namespace tb::ui

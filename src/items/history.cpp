/*
 * Shows the history rows of the current item in a modal grid, started by function keys caught
 * across the whole application. One shared Bindings object holds the active keys and their data
 * context; HistoryKeys fills it and empties it again. A caught key leads to viewHistory, which
 * reads the item from `raw`, opens or borrows the history table, filters it to that item and runs
 * a HistoryWindow over it. The bindings are emptied while the window runs and filled again on the
 * way out, so a viewer can't be started from inside another.
 */
#include "items/history.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QSettings>
#include <QVBoxLayout>
#include <QValidator>
#include <set>

#include "data/paths.h"
#include "ui/error_boundary.h"
#include "ui/keys.h"
#include "ui/prompter.h"

namespace tb::items {

namespace {

// The grid's editor slots, for leaving with or without the cell being edited.
class ViewerGrid : public ui::Grid {
  public:
    using ui::Grid::Grid;
    using QAbstractItemView::closeEditor;
    using QAbstractItemView::commitData;
    // state() is protected in QAbstractItemView, so it takes a subclass to ask it.
    bool editing() const { return state() == QAbstractItemView::EditingState; }
    // The open cell editor, nullptr when none.
    QWidget* editor() const {
        // The focused widget is tried first, as the viewport may have other visible children; the
        // first visible direct child is the fallback when focus is elsewhere.
        if (!editing()) return nullptr;
        QWidget* f = QApplication::focusWidget();
        if (f && f->isVisible() && viewport()->isAncestorOf(f)) return f;
        for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible()) return w;
        return nullptr;
    }
};

// "Y" or "N" once the cell was typed into; anything else is refused with the message.
class YesNo : public QValidator {
  public:
    explicit YesNo(QLineEdit* edit) : QValidator(edit) {
        // textEdited fires for typing but not for setText, so loading the stored value into the
        // cell leaves `typed` false.
        connect(edit, &QLineEdit::textEdited, this, ui::guard(edit, [this] { typed = true; }));
    }
    State validate(QString& input, int&) const override {
        // The text is changed in place, so a typed "y" shows and is stored as "Y".
        input = input.toUpper();
        const QString t = input.trimmed();
        // An untouched cell passes whatever it holds, so an old blank value doesn't trap the user.
        // After typing, "X" or an emptied cell is Intermediate rather than Invalid: the keystroke
        // is let in and the refusal comes on leaving the cell.
        if (!typed || t == u"Y" || t == u"N") return Acceptable;
        return Intermediate;
    }
    // Shows the message and leaves the text as it was. QLineEdit calls this when editing ends on
    // unacceptable input, and leave() calls it directly for Ctrl+W.
    void fixup(QString&) const override { ui::prompter().waitKey(kMustBeYN); }

  private:
    bool typed = false;
};

ui::GridColumn column(const QString& alias, const char* field, const char* heading,
                      bool readOnly = false) {
    ui::GridColumn c;
    c.controlSource = alias + u'.' + QLatin1String(field);
    c.header = QString::fromLatin1(heading);
    // Headings shorter than 8 characters count as 8, giving at least 76 pixels; "Charged
    // Directly?" has 17 and gets 20 + 7 * 17 = 139.
    c.width = 20 + 7 * int(qMax<qsizetype>(8, c.header.size()));
    c.readOnly = readOnly;
    return c;
}

}  // namespace

const std::vector<HistoryViewer>& historyViewers() {
    // The entries live as long as the program, which lets callers keep pointers and HistoryWindow
    // keep a reference. Program names also key the saved column layouts, so changing one loses the
    // user's arrangement.
    static const std::vector<HistoryViewer> v = {
        {History::Receipts, "viewrrcp", Qt::Key_F1, "rrcp", "rrcpview", "fifo",
         "RECEIPT ENTRIES - PRESS ESC TO QUIT or CTRL+W TO SAVE", true},
        {History::Usage, "viewrsal", Qt::Key_F2, "rsal", "rsalview", "date",
         "USAGE ENTRIES - PRESS ESC TO QUIT or CTRL+W TO SAVE", true},
        {History::Adjustments, "viewradj", Qt::Key_F3, "radj", "radjview", "date",
         "ADJUSTMENT ENTRIES - PRESS ESC TO QUIT or CTRL+W TO SAVE", true},
        {History::MfgParts, "viewmfgr", Qt::Key_F4, "rawparts", "", "rawparts1",
         "MANUFACTURER PARTS - PRESS ESC TO QUIT or CTRL+W TO SAVE", false},
    };
    return v;
}

const HistoryViewer* historyViewer(int key) {
    for (const HistoryViewer& v : historyViewers())
        if (v.key == key) return &v;
    return nullptr;
}

std::vector<ui::GridColumn> historyColumns(History which, const QString& a) {
    switch (which) {
        case History::Receipts: {
            // Total has no field behind it: it is worked out from the row, so 12 received at a
            // cost of 2.5 shows 30. It is read-only because there is nowhere to store an edit.
            ui::GridColumn total;
            total.header = QStringLiteral("Total");
            total.width = 100;
            total.readOnly = true;
            total.format = ui::InputFormat(QStringLiteral("99,999,999.999"));
            total.value = [](const data::Cursor& r) {
                return data::Value::number(r.number("rcvqty") * r.number("cost"));
            };
            return {column(a, "tagnum", "Inventory Item", true),
                    column(a, "loc", "Location", true),
                    column(a, "cost", "Cost Each"),
                    column(a, "rcvqty", "Qty.", true),
                    total,
                    column(a, "rcvdate", "Date"),
                    column(a, "supnum", "Vendor No."),
                    column(a, "supname", "Vendor Name"),
                    column(a, "req", "Req. #"),
                    column(a, "pono", "P.O. #"),
                    column(a, "comments", "Comments"),
                    column(a, "desc", "Description"),
                    column(a, "type", "type"),
                    column(a, "code", "Budget Account"),
                    column(a, "loc2", "Shelf/Bin or Vehicle"),
                    column(a, "onjob", "onjob")};
        }
        case History::Usage: {
            ui::GridColumn charged = column(a, "chg_dir", "Charged Directly?");
            // The validator is a child of the line edit and goes with it, so each opened cell
            // starts with a fresh, untyped state.
            charged.editor = [](QWidget* parent) -> QWidget* {
                auto* e = new QLineEdit(parent);
                e->setMaxLength(1);
                e->setValidator(new YesNo(e));
                return e;
            };
            return {column(a, "tagnum", "Inv. Item", true),
                    column(a, "loc", "Location", true),
                    column(a, "rcvdate", "Date Used"),
                    column(a, "comments", "Comments"),
                    column(a, "desc1", "Desc 1"),
                    column(a, "desc2", "Desc 2"),
                    column(a, "cost", "Cost"),
                    column(a, "project", "Project"),
                    column(a, "code", "Acct Code"),
                    column(a, "roadname", "Road Name"),
                    column(a, "route_no", "Route"),
                    column(a, "bridge", "Bridge"),
                    column(a, "vnum", "Vehicle"),
                    column(a, "price", "Price"),
                    column(a, "rcvqty", "Qty. Used", true),
                    column(a, "supnum", "Vendor No."),
                    column(a, "supname", "Vendor Name"),
                    column(a, "signnum", "Sign ID"),
                    column(a, "culvertnum", "Culvert"),
                    column(a, "bridgenum", "Bridge"),
                    column(a, "guardnum", "Guardrail"),
                    column(a, "empid", "Employee ID"),
                    column(a, "maint_id", "Sign Maintenance ID"),
                    charged};
        }
        case History::Adjustments:
            return {column(a, "tagnum", "Inventory Item", true),
                    column(a, "loc", "Location", true),
                    column(a, "cost", "Cost"),
                    column(a, "rcvqty", "Qty. Adj.", true),
                    column(a, "rcvdate", "Date Adj."),
                    column(a, "supnum", "Vendor No."),
                    column(a, "comments", "Reason/Adjuster")};
        // Leaves the switch for the parts columns below, which keeps a return on every path out of
        // the function.
        case History::MfgParts:
            break;
    }
    return {column(a, "tagnum2", "Manufacturer Inventory Item", true),
            column(a, "cost", "Cost"),
            column(a, "rcvdate", "Date"),
            column(a, "supnum", "Vendor No."),
            column(a, "supname", "Vendor Name"),
            column(a, "comments", "Comments")};
}

// Keeps references to both arguments' data: v is read again in the destructor, and rows stays
// bound to the grid, so both must outlive the window.
HistoryWindow::HistoryWindow(const HistoryViewer& v, data::Cursor& rows, QWidget* parent)
    : QDialog(parent ? parent : QApplication::activeWindow()), viewer(v) {
    setObjectName(QLatin1String(v.program));
    setWindowTitle(QLatin1String(v.title));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setModal(true);
    auto* box = new QVBoxLayout(this);
    grid_ = new ViewerGrid(this);
    grid_->bind(rows, historyColumns(v.which, ui::toQ(rows.alias())));
    box->addWidget(grid_);
    QSettings s;
    const QByteArray layout = s.value(QLatin1String(v.program) + QStringLiteral("/columns")).toByteArray();
    // Restored after bind has been given the columns, since a header state applies to sections
    // that exist. With nothing saved yet the default widths stay.
    if (!layout.isEmpty()) grid_->horizontalHeader()->restoreState(layout);
    resize(900, 420);
    // Installed on the application because keys go to the focused cell editor, not to the dialog;
    // a filter on the dialog alone would miss them.
    qApp->installEventFilter(this);
    grid_->setFocus();
}

// The layout is saved here, so it is kept whether the user left by Esc, Ctrl+W or the close
// button. The grid is a child widget and still exists at this point.
HistoryWindow::~HistoryWindow() {
    qApp->removeEventFilter(this);
    QSettings s;
    s.setValue(QLatin1String(viewer.program) + QStringLiteral("/columns"),
               grid_->horizontalHeader()->saveState());
}

// Settles the open cell first and only then ends the dialog. With keep set, a value the validator
// refuses stops the whole leave and the window stays open.
void HistoryWindow::leave(bool keep) {
    auto* g = static_cast<ViewerGrid*>(grid_);
    if (QWidget* editor = g->editor()) {
        if (keep) {
            auto* line = qobject_cast<QLineEdit*>(editor);
            // Tested by hand because Ctrl+W bypasses the Return and focus-loss paths on which
            // QLineEdit itself checks its validator.
            if (line && line->validator() && !line->hasAcceptableInput()) {
                QString t = line->text();
                line->validator()->fixup(t);
                return;  // the cursor stays in the cell
            }
            // Must precede closeEditor, since the value is read from the editor while it is still
            // open.
            g->commitData(editor);
        }
        g->closeEditor(editor, keep ? QAbstractItemDelegate::SubmitModelCache
                                    : QAbstractItemDelegate::RevertModelCache);
    }
    if (keep)
        accept();
    else
        reject();
}

bool HistoryWindow::eventFilter(QObject* o, QEvent* e) try {
    const bool override = e->type() == QEvent::ShortcutOverride;
    // An application filter sees events of every object, so non-widgets are dropped before the
    // cast below.
    if ((e->type() != QEvent::KeyPress && !override) || !o->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(o);
    // Keys meant for another window, such as a message shown over this one, pass through
    // untouched.
    if (w->window() != this) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    const auto mods = k->modifiers() & ~Qt::KeypadModifier;
    if (override) {
        // Esc and Ctrl+W end the browse whatever a menu binds them to.
        const bool ours = (k->key() == Qt::Key_Escape && mods == Qt::NoModifier) ||
                          (k->key() == Qt::Key_W && mods == Qt::ControlModifier);
        // Accepting a ShortcutOverride makes Qt deliver the key as an ordinary KeyPress instead of
        // firing a shortcut; the leaving itself happens on that KeyPress.
        if (ours) e->accept();
        return ours;
    }
    if (k->key() == Qt::Key_Escape && mods == Qt::NoModifier) {
        leave(false);
        return true;
    }
    if (k->key() == Qt::Key_W && mods == Qt::ControlModifier) {
        leave(true);
        return true;
    }
    return false;
} catch (...) {
    // Exceptions must not travel through Qt's event delivery, so they end here.
    return ui::handlerFailed(this);
}

// ---- keys

namespace {

// The application-wide key filter. An empty key set means nothing is bound, and the context is
// then left unused.
struct Bindings : QObject {
    std::set<int> keys;
    ui::DataContext ctx;
    bool eventFilter(QObject* o, QEvent* e) override try {
        const bool override = e->type() == QEvent::ShortcutOverride;
        if ((e->type() != QEvent::KeyPress && !override) || !o->isWidgetType()) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // Shift+F1 or Ctrl+F2 are not ours and go on to the rest of the program; the keypad flag
        // is ignored.
        if ((k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
        if (!keys.count(k->key())) return false;
        if (override) {
            // A bound key is ours, not a menu's hot key (F1 is Help's).
            e->accept();
            return true;
        }
        if (const HistoryViewer* v = historyViewer(k->key())) {
            // viewHistory takes a reference and writes this object's ctx on its way out, so it
            // works from a copy.
            ui::DataContext c = ctx;
            viewHistory(v->which, c);
        }
        return true;
    } catch (...) {
        return ui::handlerFailed(this);
    }
};

Bindings& bindings() {
    // The object is a child of qApp and dies with it. QPointer then turns null, so a later
    // application gets a new filter instead of a dangling pointer.
    static QPointer<Bindings> b;
    if (!b) {
        b = new Bindings;
        if (qApp) {
            b->setParent(qApp);
            qApp->installEventFilter(b);
        }
    }
    return *b;
}

const std::set<int> kAllKeys = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4};

}  // namespace

// Replaces whatever was bound before; there is one set for the program and no stack.
HistoryKeys::HistoryKeys(std::vector<int> keys, const ui::DataContext& ctx) {
    Bindings& b = bindings();
    b.ctx = ctx;
    b.keys = std::set<int>(keys.begin(), keys.end());
}

// Clears the set rather than restoring an earlier one, so two of these should not overlap in life.
HistoryKeys::~HistoryKeys() { bindings().keys.clear(); }

bool historyKeyBound(int key) { return bindings().keys.count(key) > 0; }

// Returns without touching the keys when there is no session, `raw` is not open or it has no
// current record.
void viewHistory(History which, const ui::DataContext& ctx) {
    const HistoryViewer* v = nullptr;
    for (const HistoryViewer& h : historyViewers())
        if (h.which == which) v = &h;
    if (!v || !ctx.session) return;
    data::Session& s = *ctx.session;
    data::Cursor* raw = s.find("raw");
    if (!raw || raw->eof()) return;
    // Taken as copies, so the filter below doesn't depend on where `raw` stands while the viewer
    // is open.
    const std::string tagnum = data::trimRight(raw->text("tagnum"));
    const std::string loc = data::trimRight(raw->text("loc"));

    // While a viewer is open the keys do nothing; after it all four work again.
    Bindings& keys = bindings();
    const ui::DataContext bound = keys.ctx;
    keys.keys.clear();
    // A destructor does the rebinding so that it also happens on the early returns below and after
    // an exception. If no context was bound, as when this is called directly, the caller's own is
    // used.
    struct Rebind {
        Bindings& b;
        ui::DataContext ctx;
        ~Rebind() {
            b.keys = kAllKeys;
            b.ctx = ctx;
        }
    } rebind{keys, bound.session ? bound : ctx};

    // Opening a table can change the selected one, so the current choice is remembered for the
    // end.
    const std::string selected = s.selectedAlias();
    std::string alias = v->alias;
    // Tells a table opened here, which must be closed, from one borrowed from the session, which
    // must stay open.
    bool opened = false;
    try {
        if (alias.empty()) {
            alias = v->table;
            if (!s.isOpen(alias)) {
                // The parts table is used as the item browse has it, else from the data folder.
                if (!ctx.paths) return;
                auto file = data::findNoCase(ctx.paths->dataFolder(), std::string(v->table) + ".dbf");
                if (!file) return;
                s.open(alias, *file);
                opened = true;
            }
        } else {
            // This alias belongs to the viewer alone; if it is already open, nothing is started
            // over it.
            if (s.isOpen(alias) || !ctx.paths) return;
            s.open(alias, ctx.paths->tablePath(std::string(v->table) + ".dbf"));
            opened = true;
        }
        data::Cursor& rows = s.cursor(alias);
        rows.setOrder(v->order);
        const bool byLoc = v->byLocation;
        // Captures by value, because the cursor keeps the filter beyond this statement. Trailing
        // blanks are trimmed on both sides, and parts match on the item number alone, whatever the
        // location.
        rows.setFilter({[tagnum, loc, byLoc](const data::Cursor& c) {
                            return data::trimRight(c.text("tagnum")) == tagnum &&
                                   (!byLoc || data::trimRight(c.text("loc")) == loc);
                        },
                        "item history"});
        rows.goTop();
        {
            // The inner block destroys the window before the table is closed or its filter
            // cleared, as the grid is bound to these rows until then.
            HistoryWindow window(*v, rows);
            window.exec();
        }
        if (opened) {
            s.close(alias);
        } else {
            rows.clearFilter();
        }
    } catch (const std::exception& e) {
        // The failure may have come from open itself, so the alias is checked before closing.
        if (opened && s.isOpen(alias)) s.close(alias);
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
    // The parts viewer ends with `raw` selected; the others go back to the earlier selection if it
    // is still open.
    if (v->which == History::MfgParts && s.isOpen("raw"))
        s.select("raw");
    else if (!selected.empty() && s.isOpen(selected))
        s.select(selected);
}

}  // namespace tb::items

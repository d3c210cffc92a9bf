/*
 * Sets up the inventory item entry form over raw and, for the road variant, a view of the items
 * whose anotheri is Y. The constructor names the tables, builds the boxes and fills steps, the
 * settings itemKeyCheck runs on; open() then opens the tables, and the callbacks look their
 * cursors up at call time because the tables may not be open before that. The filter set by
 * applySignItemView sits on the raw cursor, not on the form, so it goes on after opening and comes
 * off in the destructor.
 */
#include "items/raw_form.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

#include "items/brsraw.h"
#include "items/dispatchers.h"
#include "items/item_rules.h"
#include "ui/bound_widgets.h"
#include "ui/error_boundary.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::items {

namespace {

// States in expression form what isSignItem tests; setFilter takes both, so a change to one needs
// the same change to the other.
const char* const kSignItems = "anotheri = \"Y\"";

bool isSignItem(const data::Cursor& c) { return data::trimRight(c.text("anotheri")) == "Y"; }

}  // namespace

RawForm::RawForm(bool roadForm, const ui::DataContext& caller, QWidget* parent)
    : FlForm(caller, parent), road(roadForm) {
    const ui::DataContext& ctx = context();
    setObjectName(road ? QStringLiteral("rawroad") : QStringLiteral("raw"));
    setWindowTitle(road ? QStringLiteral("RAWROAD") : QStringLiteral("RAW"));
    Label1->setText(road ? QStringLiteral("Inventory Master File-Road Inventory")
                         : QStringLiteral("Inventory Master File"));
    tables = {{QStringLiteral("raw"), QStringLiteral("raw.dbf")},
              {QStringLiteral("name"), QStringLiteral("name.dbf"), QStringLiteral("supnum"),
               data::Buffering::None}};
    if (road)
        tables.push_back({QStringLiteral("sleg"), QStringLiteral("sleg.dbf"),
                          QStringLiteral("slgnd"), data::Buffering::None});
    boxes_ = std::make_unique<ItemBoxes>(body, ctx, QStringLiteral("raw"),
                                         road ? ItemLayout::Road : ItemLayout::Full);
    steps = {.ctx = ctx,
             .alias = QStringLiteral("raw"),
             .duplicate = kItemExists,
             .onDuplicate = [this] { forceEdit(); },
             .vendors = [this]() -> data::RecordStore* {
                 data::Cursor* name = context().session ? context().session->find("name") : nullptr;
                 return name ? &name->store() : nullptr;
             },
             .physicalCount = true,
             .refresh = [this] { refreshForm(); }};
    wireItemSteps(*boxes_, steps);
    // In view state the boxes take no input, yet leaving the item or location still
    // checks the key (and switches to edit state on a duplicate).
    for (const char* f : {"tagnum", "loc"})
        if (QWidget* w = boxes_->widget(QLatin1String(f))) w->installEventFilter(this);
    if (road) wireLegend();

    browseScreen = [this] { brsraw(context(), this, road); };
    popup1 = &rawpop();
    guard = ui::PopupGuard::F5;
    positioncursor = [this] { positionCursor(); };
    if (road) {
        // Becoming active again (from another form, a browse or a picker) puts the view on.
        connect(qApp, &QApplication::focusChanged, this,
                ui::guard(this, [this](QWidget* old, QWidget* now) {
                    // Acts when focus comes in from outside: a step from tagnum to loc has both
                    // widgets inside the form and leaves the view alone, while a null old widget
                    // counts as outside.
                    if (now && isAncestorOf(now) && !(old && isAncestorOf(old)))
                        applySignItemView();
                }));
    }
}

RawForm::~RawForm() {
    if (road && context().session)
        if (data::Cursor* c = context().session->find("raw")) c->clearFilter();
}

data::Cursor& RawForm::items() const { return context().session->cursor("raw"); }

void RawForm::applySignItemView() {
    if (!context().session) return;
    data::Cursor* c = context().session->find("raw");
    if (!c) return;
    c->setFilter({isSignItem, kSignItems});
}

void RawForm::positionCursor() {
    data::Cursor* c = context().session ? context().session->find("raw") : nullptr;
    // A blank tagnum marks a record not yet filled in, which gets its starting values here; one
    // with a tagnum is left as it is. In the road form anotheri must become Y, or the new item
    // would fail isSignItem and drop out of the view.
    if (c && !c->eof() && data::trim(c->text("tagnum")).empty()) {
        std::string loc = context().vars ? context().vars->text("cfinvloc") : std::string();
        c->replace("loc", data::Value::text(loc));
        c->replace("acode", data::Value::text("Y"));
        if (road) c->replace("anotheri", data::Value::text("Y"));
        refreshForm();
    }
    if (ui::TextBox* b = box(QStringLiteral("tagnum"))) b->setFocus();
}

void RawForm::forceEdit() {
    ui::TxtBtns& b = *txtbtns1;
    if (b.EditMode()) return;
    data::Cursor* c = context().session ? context().session->find("raw") : nullptr;
    b.setEnds(b.TopFile(), false);
    b.enterEdit(QStringLiteral("raw"), c ? c->recno() : 0);
}

bool RawForm::eventFilter(QObject* o, QEvent* e) try {
    auto* w = qobject_cast<QWidget*>(o);
    ui::FieldController* ctl = w ? ui::FieldController::of(w) : nullptr;
    if (!ctl || !ctl->isLocked()) return FlForm::eventFilter(o, e);
    bool leaving = false;
    if (e->type() == QEvent::KeyPress) {
        int k = static_cast<QKeyEvent*>(e)->key();
        leaving = k == Qt::Key_Tab || k == Qt::Key_Backtab || k == Qt::Key_Return ||
                  k == Qt::Key_Enter;
        // A Tab that passes the check goes on to Qt, and the FocusOut it causes runs the check
        // again if the box is still locked.
        if (leaving && !itemKeyCheck(steps)) return true;  // the focus stays
        return false;
    }
    if (e->type() == QEvent::FocusOut) {
        Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        // Switching windows or opening a popup does not count as leaving the field, so the key is
        // not checked then.
        if (r == Qt::ActiveWindowFocusReason || r == Qt::PopupFocusReason) return false;
        if (!itemKeyCheck(steps)) {
            // FocusOut cannot be refused, so after a failed check the box takes the focus back
            // once control returns to the event loop; the QPointer covers a box deleted by then.
            QPointer<QWidget> self = w;
            QTimer::singleShot(0, this, ui::guard(this, [self] {
                                   if (self) self->setFocus(Qt::OtherFocusReason);
                               }));
        }
    }
    return false;
} catch (...) {
    // An exception must not travel through Qt's event loop, so it ends here and becomes the
    // filter's result.
    return ui::handlerFailed(this);
}

void RawForm::wireLegend() {
    ui::FieldController* legend = boxes_->controller(QStringLiteral("legend"));
    if (!legend) return;
    // The code's record in sleg follows the item's code.
    auto seekCode = [this]() -> data::Cursor* {
        // Null means no session, a table not open or no current item. Whether the seek found the
        // code is not reported; the cursor comes back wherever the seek left it.
        if (!context().session) return nullptr;
        data::Cursor* sleg = context().session->find("sleg");
        data::Cursor* raw = context().session->find("raw");
        if (!sleg || !raw || raw->eof()) return nullptr;
        sleg->seek(data::Value::text(data::trimRight(raw->text("legend"))));
        return sleg;
    };
    legend->gotFocus = [seekCode] { seekCode(); };
    legend->lostFocus = [this, legend, seekCode] {
        if (legend->leftWithEsc()) return;
        data::Cursor* sleg = seekCode();
        if (!sleg) return;
        bool applied = false;
        // items() needs a session with raw open, which holds here because seekCode returned a
        // cursor. The message and the refresh are independent, so a refusal does not keep applied
        // defaults off the screen.
        const std::string refused = applyMutcdDefaults(items(), *sleg, applied);
        if (!refused.empty()) ui::prompter().waitKey(ui::toQ(refused));
        if (applied) refreshForm();
    };
}

bool RawForm::open() {
    if (!openTables()) return false;
    if (road) applySignItemView();
    return true;
}

RawForm* openRaw(bool road, const ui::DataContext& ctx) {
    return ui::openEntryForm<RawForm>(road, ctx);
}

}  // namespace tb::items

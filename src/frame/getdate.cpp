/*
 * Lets the user pick a date and writes it to the field or variable named in `popfield1`.
 * DatePicker joins a date box to a popup calendar, and hiding the popup emits closedUp with a flag
 * telling whether Escape did it. GetDate answers that signal by storing the date unless cancelled,
 * then closes itself. The target kind set at construction decides whether a field or a variable is
 * accepted and whether the dialog is modal.
 */
#include "frame/getdate.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/error_boundary.h"
#include "ui/prompter.h"

namespace tb::frame {

DatePicker::DatePicker(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ole_date"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    edit = new QDateEdit(this);
    edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    edit->setCalendarPopup(false);
    arrow = new QToolButton(this);
    arrow->setArrowType(Qt::DownArrow);
    row->addWidget(edit, 1);
    row->addWidget(arrow);

    // A Qt::Popup window also hides by itself on a click outside it, so the end of a selection is
    // noticed by the event filter and not in closeUp().
    popup = new QWidget(this, Qt::Popup);
    auto* box = new QVBoxLayout(popup);
    box->setContentsMargins(0, 0, 0, 0);
    cal = new QCalendarWidget(popup);
    box->addWidget(cal);
    popup->installEventFilter(this);
    cal->installEventFilter(this);

    connect(arrow, &QToolButton::clicked, this, ui::guard(arrow, this, &DatePicker::dropDown));
    connect(cal, &QCalendarWidget::clicked, this, ui::guard(cal, [this](const QDate& d) {
                // The date must be set before closeUp(): hiding emits closedUp at once, and the
                // form reads the box during that signal.
                edit->setDate(d);
                closeUp();
            }));
    connect(cal, &QCalendarWidget::activated, this, ui::guard(cal, [this](const QDate& d) {
                edit->setDate(d);
                closeUp();
            }));
}

QDate DatePicker::value() const { return edit->date(); }
void DatePicker::setValue(const QDate& d) { edit->setDate(d); }
bool DatePicker::isDroppedDown() const { return popup->isVisible(); }

void DatePicker::dropDown() {
    if (popup->isVisible()) return;
    // Cleared on each opening, or an earlier Escape would mark the next choice as cancelled.
    escaped = false;
    cal->setSelectedDate(edit->date());
    popup->move(mapToGlobal(QPoint(0, height())));
    popup->show();
    cal->setFocus();
}

void DatePicker::closeUp() {
    if (popup->isVisible()) popup->hide();
}

void DatePicker::cancel() {
    // Set before hiding, since the Hide event reads the flag while hide() is still running.
    escaped = true;
    if (popup->isVisible()) popup->hide();
}

bool DatePicker::eventFilter(QObject* o, QEvent* e) try {
    // Escape is taken here before the popup can act on it, so the hide is reported as cancelled.
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        cancel();
        return true;
    }
    // A click outside the popup arrives with the flag false, so the form stores the date then in
    // the box.
    if (o == popup && e->type() == QEvent::Hide) emit closedUp(escaped);
    // The catch below keeps exceptions from passing through Qt's event delivery, which does not
    // support them.
    return QWidget::eventFilter(o, e);
} catch (...) {
    return ui::handlerFailed(this);
}

GetDate::GetDate(Target target, const ui::DataContext& c, QWidget* parent)
    : QDialog(parent), kind(target), ctx(c) {
    setObjectName(target == Target::Field ? QStringLiteral("getdate") : QStringLiteral("getdate2"));
    setWindowTitle(QStringLiteral("Select Date"));
    auto* box = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("Select Date"), this);
    title->setAlignment(Qt::AlignCenter);
    box->addWidget(title);
    ole_date = new DatePicker(this);
    ole_date->setValue(QDate::currentDate());
    box->addWidget(ole_date);
    connect(ole_date, &DatePicker::closedUp, this, ui::guard(ole_date, [this](bool cancelled) {
                if (!cancelled) store();
                // Both outcomes end in reject(), so the dialog's result does not tell whether a
                // date was stored.
                reject();
            }));
    // Run after the children exist, as it covers only those present now, the calendar's included.
    // Qt calls the filter installed last first, so Escape in the calendar reaches this form before
    // the picker's own filter.
    for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    if (target == Target::Variable) {
        setModal(false);
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
    } else {
        setModal(true);
    }
}

void GetDate::escape() {
    if (ole_date->isDroppedDown())
        ole_date->cancel();  // closes the form through closedUp, storing nothing
    else
        reject();
}

void GetDate::keyPressEvent(QKeyEvent* e) try {
    if (e->key() == Qt::Key_Escape) {
        escape();
        return;
    }
    QDialog::keyPressEvent(e);
} catch (...) {
    ui::handlerFailed(this);
}

bool GetDate::eventFilter(QObject* o, QEvent* e) try {
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
        escape();
        return true;
    }
    return QDialog::eventFilter(o, e);
} catch (...) {
    return ui::handlerFailed(this);
}

void GetDate::store() {
    // Without variables or `popfield1` nothing is stored, and the form closes all the same.
    if (!ctx.vars || !ctx.vars->exists("popfield1")) return;
    QString name = ui::toQ(data::trim(ctx.vars->text("popfield1")));
    auto target = ui::Target::resolve(name, ctx);
    // A name that resolves to the other kind is ignored: a variable in the Field form, a field in
    // the Variable form.
    if (!target || target->isField() != (kind == Target::Field)) return;
    QDate d = ole_date->value();
    xbase::Date date = xbase::Date::fromYmd(d.year(), d.month(), d.day());
    data::Value v = data::Value::date(date);
    if (target->isField()) {
        const auto& f = target->fieldCursor()->fields()[static_cast<size_t>(target->fieldIndex())];
        // A 'T' field takes a datetime, so the day number goes in with a time part of 0.
        if (f.type == 'T') v = data::Value::datetime({date.jdn, 0});
    }
    try {
        target->write(v);
    } catch (const std::exception& e) {
        // A failed write is shown here and goes no further; the form then closes as usual.
        ui::prompter().message(ui::toQ(e.what()), ui::Buttons::Ok, ui::Icon::Stop);
    }
}

void getdate(const ui::DataContext& caller, QWidget* parent) {
    GetDate form(GetDate::Target::Field, caller, parent);
    // Blocks until the dialog closes, so the form can live on the stack.
    form.exec();
}

GetDate* getdate2(QWidget* mainWindow) {
    auto* form = new GetDate(GetDate::Target::Variable, ui::programContext(), mainWindow);
    // The form deletes itself on closing, so the returned pointer must not be used after that.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->show();
    return form;
}

}  // namespace tb::frame

// The Go pad: moves in, searches and filters the current table of the active form.
#include <QMdiArea>
#include <QMdiSubWindow>

#include "data/navigate.h"
#include "data/session.h"
#include "frame/app_application.h"
#include "ui/flform.h"
#include "ui/rptform.h"
#include "ui/main_window.h"
#include "ui/prompter.h"
#include "ui/txtbtns.h"

namespace tb::frame {

namespace {

// The active entry form; nullptr when none is active.
ui::FlForm* activeEntryForm(ui::MainWindow& w) {
    // The widget is null when the sub-window is of another class, so report and other windows give
    // nullptr here and take the callers' second path.
    QMdiSubWindow* sub = w.mdi()->activeSubWindow();
    return sub ? qobject_cast<ui::FlForm*>(sub->widget()) : nullptr;
}

// The table of the active entry form (none while it adds or edits a record), else the
// one selected in the active window's session.
data::Cursor* currentCursor(ui::MainWindow& w) {
    // The edit mode answer has to be nullptr rather than the session's table: the commands below
    // stop on nullptr, and falling through could move or filter a table under a half-typed record.
    if (ui::FlForm* form = activeEntryForm(w))
        return form->txtbtns1->EditMode() ? nullptr : form->mainCursor();
    data::Session* s = activeSession(w);
    return s ? s->selected() : nullptr;
}

// The active form shows the record the cursor now stands on.
void refreshActiveForm(ui::MainWindow& w) {
    if (ui::FlForm* form = activeEntryForm(w)) {
        form->followRecord();
    } else if (QMdiSubWindow* sub = w.mdi()->activeSubWindow()) {
        if (QWidget* form = sub->widget()) {
            // invokeMethod finds "refresh" by name and returns false when the form has no such
            // invokable method; a plain repaint is the fallback.
            if (!QMetaObject::invokeMethod(form, "refresh")) form->update();
        }
    }
}

// A field of the cursor named by the user; -1 (after a message) when it has none such.
int askField(data::Cursor& c, const QString& title, const QString& caption) {
    auto name = ui::prompter().input(QStringLiteral("Field name:"), title, {});
    // A cancelled or blank answer gives -1 without a message, so callers just return on any
    // negative index and need not say anything themselves.
    if (!name || name->trimmed().isEmpty()) return -1;
    const int f = c.fieldIndex(name->trimmed().toStdString());
    if (f < 0) {
        ui::prompter().message(QStringLiteral("No field named ") + name->trimmed() +
                                   QStringLiteral(" in ") + QString::fromStdString(c.alias()),
                               ui::Buttons::Ok, ui::Icon::Exclamation, caption);
    }
    return f;
}

// What the user typed, as a value of the field's kind; compared as a value, never run.
data::Value typedValue(const data::Cursor& c, int field, const QString& text) {
    // The kind is read from the value in the current record, so the typed text is converted to
    // what that field holds there.
    const data::Value current = c.get(field);
    const std::string t = text.trimmed().toStdString();
    switch (current.kind()) {
        case data::Value::Kind::Number:
        case data::Value::Kind::Double:
        case data::Value::Kind::Integer:
        case data::Value::Kind::Currency: {
            data::Decimal d;
            // Text that does not parse as a number becomes a default Decimal; the search still
            // runs and no message appears.
            if (!data::Decimal::parse(t, d)) d = {};
            return data::Value::number(d);
        }
        case data::Value::Kind::Date: {
            // Only the digits are kept. "03/15/2024" gives "03152024", and with a slash in the
            // text the last four digits move to the front: "20240315". The swap needs all eight
            // digits, so month and day are typed with two each.
            std::string digits;
            for (char ch : t)
                if (ch >= '0' && ch <= '9') digits += ch;
            // MM/DD/YYYY as typed; YYYYMMDD passes through.
            if (digits.size() == 8 && t.find('/') != std::string::npos)
                digits = digits.substr(4, 4) + digits.substr(0, 4);
            return data::Value::date(data::Date::parseDtos(digits));
        }
        case data::Value::Kind::Logical:
            // Only the first letter counts: "Yes" and "true" are true, anything else, an empty
            // text included, is false.
            return data::Value::logical(!t.empty() &&
                                        (t[0] == 'T' || t[0] == 't' || t[0] == 'Y' || t[0] == 'y'));
        default:
            // Raised to capitals here because matches raises the record's text as well; both sides
            // must be treated alike.
            return data::Value::text(data::upper(t));
    }
}

// Tests one record against a value made by typedValue, for Locate and for the filter. Typing "smi"
// finds "Smith", since both are compared in capitals. An empty wanted text matches no text field.
bool matches(const data::Cursor& c, int field, const data::Value& want) {
    const data::Value v = c.get(field);
    try {
        if (v.isText()) {
            // Text is found by its beginning, letter case aside.
            return data::compareText(data::upper(v.asText()), want.asText(),
                                     data::TextCompare::Shorter) == 0 &&
                   !want.asText().empty();
        }
        return data::compare(v, want) == 0;
    } catch (const std::exception&) {
        // Kinds that cannot be compared count as no match, so one odd record does not break off a
        // pass through the table.
        return false;
    }
}

}  // namespace

data::Session* activeSession(ui::MainWindow& w) {
    QMdiSubWindow* sub = w.mdi()->activeSubWindow();
    // qobject_cast passes a null form through as null, so having no active window ends at the
    // common session without a check of its own.
    QWidget* form = sub ? sub->widget() : nullptr;
    if (auto* f = qobject_cast<ui::FlForm*>(form)) return f->context().session;
    if (auto* r = qobject_cast<ui::RptForm*>(form)) return r->context().session;
    return &data::Session::common();
}

// Stores one handler per command in framework. Each handler looks up the active window when it
// runs, not when it is registered, so the same entry serves whichever form is in front. The
// handlers keep this, so the Application must outlive them.
void Application::registerGoMenu() {
    // Builds the handler for one direction. Only the pointer is captured, which holds because the
    // callers pass string literals; a temporary string's text would be gone by the time the
    // command runs.
    auto move = [this](const char* direction) {
        return [this, direction] {
            // An entry form moves as its buttons do.
            if (ui::FlForm* form = activeEntryForm(ctx.window)) {
                // Leaving here means the edit mode check in currentCursor is not reached for entry
                // forms; goMove has to deal with a record being edited.
                form->goMove(QString::fromLatin1(direction));
                return;
            }
            data::Cursor* c = currentCursor(ctx.window);
            if (!c) return;
            data::NavFlags flags;
            data::navigate(c, direction, flags);
            refreshActiveForm(ctx.window);
        };
    };
    framework[fw::kGoTop] = move("TOP");
    framework[fw::kGoBottom] = move("END");
    framework[fw::kGoNext] = move("NEXT");
    framework[fw::kGoPrevious] = move("PREV");

    framework[fw::kGoTo] = [this] {
        data::Cursor* c = currentCursor(ctx.window);
        if (!c) return;
        auto text =
            ui::prompter().input(QStringLiteral("Record number:"), QStringLiteral("Go to Record"),
                                 QString::number(c->recno()));
        if (!text) return;
        bool ok = false;
        const qlonglong n = text->trimmed().toLongLong(&ok);
        // go is tried only when the whole trimmed text was a number. Both failures share one
        // message, and the form is not refreshed after it.
        if (!ok || !c->go(n)) {
            ui::prompter().message(QStringLiteral("Record is out of range"), ui::Buttons::Ok,
                                   ui::Icon::Exclamation, config.caption);
            return;
        }
        refreshActiveForm(ctx.window);
    };

    framework[fw::kLocate] = [this] {
        data::Cursor* c = currentCursor(ctx.window);
        if (!c) return;
        const int f = askField(*c, QStringLiteral("Locate"), config.caption);
        if (f < 0) return;
        auto text = ui::prompter().input(QStringLiteral("Value:"), QStringLiteral("Locate"), {});
        if (!text) return;
        const data::Value want = typedValue(*c, f, *text);
        // A failed search has moved the cursor, so the record is remembered and restored before
        // the message. The refresh below then runs for both outcomes.
        const data::RecNo before = c->recno();
        if (!c->locate([f, &want](const data::Cursor& r) { return matches(r, f, want); })) {
            c->go(before);
            ui::prompter().message(QStringLiteral("No record found"), ui::Buttons::Ok,
                                   ui::Icon::Information, config.caption);
        }
        refreshActiveForm(ctx.window);
    };

    framework[fw::kSortAsc] = [this] {
        data::Cursor* c = currentCursor(ctx.window);
        if (!c) return;
        const int f = askField(*c, QStringLiteral("Sort Ascending"), config.caption);
        if (f < 0) return;
        // The index can be used unchecked because askField returned it from this same cursor. The
        // field name serves both as the name of the order and as its key.
        const std::string name = c->fields()[size_t(f)].name;
        c->setOrder(name, data::fieldKey({name}));
        // Starts at the first record of the new order instead of somewhere in its middle.
        c->goTop();
        refreshActiveForm(ctx.window);
    };

    framework[fw::kSetFilter] = [this] {
        data::Cursor* c = currentCursor(ctx.window);
        if (!c) return;
        const int f = askField(*c, QStringLiteral("Set Filter"), config.caption);
        if (f < 0) return;
        auto text = ui::prompter().input(QStringLiteral("Value (empty clears the filter):"),
                                         QStringLiteral("Set Filter"), {});
        if (!text) return;
        // An empty answer clears the filter, while cancelling, handled just before, leaves the
        // present one in force.
        if (text->trimmed().isEmpty()) {
            c->clearFilter();
        } else {
            const data::Value want = typedValue(*c, f, *text);
            data::Filter filter;
            // The filter is handed to the cursor and outlives this handler, so field and value are
            // captured by copy. Capturing want by reference, as Locate does, would leave it
            // dangling.
            filter.test = [f, want](const data::Cursor& r) { return matches(r, f, want); };
            filter.text = c->fields()[size_t(f)].name + " = " + text->trimmed().toStdString();
            c->setFilter(std::move(filter));
        }
        // The record the cursor stood on may fail the new filter, so the form is taken to the top
        // of what remains.
        c->goTop();
        refreshActiveForm(ctx.window);
    };
}

}  // namespace tb::frame

// The frame of the line forms (receipts, usage, sign replacements) over Base, an entry
// form class: one line table, its boxes by field name, the date a new line starts with,
// the posting put on the lines when the form opens and taken off when it goes, and for the
// receipt and usage forms the inventory pop-ups and the Add, Exit and Browse buttons.
#pragma once

#include <QApplication>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

#include "data/commit.h"
#include "purchasing/dispatchers.h"
#include "purchasing/stock_form.h"
#include "ui/bound_widgets.h"
#include "ui/field_controller.h"
#include "ui/flform.h"
#include "ui/txtbtns.h"

namespace tb::frame {
struct AppContext;
}

namespace tb::purchasing {

template <class Base, class Posting>
class LineForm : public Base {
  public:
    // lineTable: the alias of the lines, the first of the form's list; args go to Base.
    template <class... Args>
    explicit LineForm(QString lineTable, Args&&... args)
        : Base(std::forward<Args>(args)...), alias(std::move(lineTable)) {
        const ui::DataContext& ctx = this->context();
        data::Date today = ctx.vars ? ctx.vars->date("cfsysdate") : data::Date{};
        origdate = today.empty() ? data::Date::today() : today;
    }
    ~LineForm() override {
        if (posting)
            if (data::Cursor* c = lines()) data::clearCommitHooks(*c);
    }

    // "<line table>.<field>"; a name with its table stays as it is.
    QString source(const QString& field) const {
        return field.contains(QLatin1Char('.')) ? field : alias + QLatin1Char('.') + field;
    }
    // The box bound to the field of the lines (or the named "alias.field"); nullptr when none.
    ui::TextBox* box(const QString& field) const { return Base::box(source(field)); }
    bool editing() const { return this->txtbtns1->EditMode(); }
    data::Cursor* lines() const {
        const ui::DataContext& ctx = this->context();
        return ctx.session ? ctx.session->find(ui::fromQ(alias)) : nullptr;
    }

    // The AppContext the named forms (rawa, the browse screens) run with; the running
    // application's when null.
    frame::AppContext* app = nullptr;
    data::Date origdate;  // the date a new line starts with

  protected:
    // The inventory pop-ups, the form's step after Add and Edit, and the line form's
    // buttons: save is the form's save that posts, browse the browse screen by name.
    void lineButtons(std::function<void()> position, std::function<void()> save,
                     const char* browse) {
        this->popup1 = ui::dispatchers().find(kInventoryPopup);
        this->popup2 = ui::dispatchers().find(kInventoryPopup2);
        this->guard = ui::PopupGuard::F5;
        this->positioncursor = std::move(position);
        ui::TxtBtns& b = *this->txtbtns1;
        b.replace.add = lineAdd(
            *this, [this] { return lines(); }, save);
        b.replace.exit = lineExit(*this, save);
        b.replace.browse = [this, browse] { browseNamed(*this, browse, app); };
    }
    // Opens the tables, puts post's posting on the lines and shows the current line.
    // False after a message.
    bool openLines(
        const std::function<std::shared_ptr<Posting>(data::Cursor&, data::Session&)>& post) {
        if (!this->openTables()) return false;
        data::Cursor* c = lines();
        data::Session* s = this->context().session;
        if (!c || !s) return false;
        posting = post(*c, *s);
        s->select(c->alias());
        this->txtbtns1->NavRefresh();
        return true;
    }
    // What the focused box of the form holds is part of the line.
    void commitFocused() {
        if (QWidget* f = QApplication::focusWidget(); f && this->isAncestorOf(f))
            if (ui::FieldController* c = ui::FieldController::of(f)) c->commit();
    }

    std::shared_ptr<Posting> posting;

  private:
    QString alias;
};

}  // namespace tb::purchasing

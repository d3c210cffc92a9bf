/*
 * Opens the pop-up that belongs to the bound name of a control. A dispatcher tries its cases in
 * order and the first match decides, so a narrow case must stand before a wider one that also
 * fits. Its run may then let the case choose its picker and test for a sibling table's file, and
 * only after that declares popfield and opens the picker or action. The registry keeps dispatchers
 * by name behind stable pointers, so a form can hold one while its cases are replaced.
 */
#include "ui/dispatcher.h"

#include <stdexcept>

#include "data/paths.h"
#include "ui/picker.h"
#include "ui/prompter.h"

namespace tb::ui {

namespace {
}  // namespace

bool PopupCase::matches(const QString& popfield) const {
    if (match == Match::Name) return trimRight(popfield) == trimRight(text);
    // The characters from start, as many as text has; trailing blanks do not count on
    // either side ("loc " holds for a name ending in "loc" or going on with a blank).
    qsizetype from = start - 1;
    // A start below 1 or past the end of the name matches nothing. Within the name, an empty text
    // matches whatever stands there under Chars.
    if (from < 0 || from >= popfield.size()) return false;
    const QString want = trimRight(text);
    if (trimRight(popfield.mid(from, text.size())) != want) return false;
    // With start 3 and text "loc", from is 2: "m.loc" holds for Tail, since 2 + 3 is its length 5,
    // while "m.loc x" (length 7) holds for Chars only.
    return match != Match::Tail || from + want.size() == trimRight(popfield).size();
}

Dispatcher Dispatcher::rows(std::initializer_list<PopupRow> rows) {
    std::vector<PopupCase> cases;
    for (const PopupRow& r : rows) {
        PopupCase c = PopupCase::make(r.match, r.start, QString::fromLatin1(r.text),
                                      QString::fromLatin1(r.picker), {});
        if (r.table) c.needs(QString::fromLatin1(r.table), QString::fromLatin1(r.group));
        cases.push_back(std::move(c));
    }
    return Dispatcher(std::move(cases));
}

int Dispatcher::find(const QString& popfield) const {
    for (size_t i = 0; i < cases_.size(); ++i)
        if (cases_[i].matches(popfield)) return int(i);
    return -1;
}

bool tableExists(const QString& table, const DataContext& ctx) {
    if (!ctx.paths) return false;
    std::filesystem::path folder = ctx.paths->dataFolder();
    // An empty folder setting means the current directory.
    if (folder.empty()) folder = ".";
    return data::findNoCase(folder, fromQ(table + QStringLiteral(".DBF"))).has_value();
}

bool Dispatcher::run(const QString& popfield, const DataContext& ctx) const {
    int i = find(popfield);
    if (i < 0) {
        prompter().waitKey(kNoPopup);
        return false;
    }
    const PopupCase& c = cases_[size_t(i)];
    PopupChoice choice{c.picker, c.table, c.group};
    if (c.choose) {
        choice = c.choose(ctx);
        // Choosing nothing still counts as a case that ran, so the caller gets true and no message
        // appears.
        if (choice.picker.isEmpty()) return true;
    }
    if (!choice.table.isEmpty() && !tableExists(choice.table, ctx)) {
        prompter().waitKey(choice.group + QStringLiteral(" File not found"));
        return false;
    }
    // popfield lives while the picker is open; the caller's alias is selected again after,
    // also when the picker fails.
    struct Scope {
        const DataContext& ctx;
        std::string caller;
        bool declared = false;
        ~Scope() {
            // A popfield that was already there before the run is not released.
            if (ctx.vars && declared && ctx.vars->existsHere("popfield"))
                ctx.vars->release("popfield");
            if (ctx.session && (caller.empty() || ctx.session->isOpen(caller)))
                ctx.session->select(caller);
        }
    } scope{ctx, ctx.session ? ctx.session->selectedAlias() : std::string()};
    if (ctx.vars) {
        // Must be asked before declare; afterwards the name would exist in any case and never be
        // released.
        scope.declared = !ctx.vars->existsHere("popfield");
        ctx.vars->declare("popfield");
        ctx.vars->setText("popfield", fromQ(popfield));
    }
    if (!choice.picker.isEmpty())
        pickers().open(choice.picker, popfield, ctx);
    else if (c.openIn)
        c.openIn(popfield, ctx);
    else if (c.open)
        c.open(popfield);
    return true;
}

void DispatcherRegistry::add(const QString& name, Dispatcher d) {
    if (rows.count(name))
        throw std::logic_error("dispatcher registered twice: " + name.toStdString());
    rows[name] = std::make_unique<Dispatcher>(std::move(d));
}

QStringList DispatcherRegistry::names() const {
    QStringList out;
    for (const auto& [name, d] : rows) out << name;
    return out;
}

void DispatcherRegistry::replace(const QString& name, Dispatcher d) {
    auto& slot = rows[name];
    // Assigning into the existing object keeps its address, so pointers handed out by find stay
    // valid.
    if (slot)
        *slot = std::move(d);  // forms holding the old one see the new cases
    else
        slot = std::make_unique<Dispatcher>(std::move(d));
}

bool DispatcherRegistry::has(const QString& name) const { return rows.count(name) != 0; }

const Dispatcher* DispatcherRegistry::find(const QString& name) const {
    auto it = rows.find(name);
    return it == rows.end() ? nullptr : it->second.get();
}

bool DispatcherRegistry::run(const QString& name, const QString& popfield,
                             const DataContext& ctx) const {
    const Dispatcher* d = find(name);
    if (!d) {
        prompter().message(kFeatureNotAvailable);
        return false;
    }
    return d->run(popfield, ctx);
}

DispatcherRegistry& dispatchers() {
    // Built on the first call, so registrations made during static initialisation find it ready.
    static DispatcherRegistry registry;
    return registry;
}

}  // namespace tb::ui

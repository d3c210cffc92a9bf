/*
 * Runs the indexing of the data files as one ordered list of steps. indexSteps merges the
 * registered tables that have a place with the programs added through addIndexProgram, and
 * runIndexSteps carries the list out, collecting refusals as it goes. nqxbidx then shows the
 * outcome. The programs sit in one map shared by the whole process, so a program must be added
 * before a run to take part in it.
 */
#include "frame/nqxbidx.h"

#include <QString>
#include <algorithm>
#include <exception>
#include <map>
#include <stdexcept>

#include "data/session.h"
#include "frame/app_context.h"
#include "frame/delwork.h"
#include "frame/reindex.h"
#include "ui/keys.h"
#include "ui/prompter.h"

namespace tb::frame {

namespace {

// runIndexSteps recognises the sweep by this name before it looks at anything else, so no table or
// program may use it.
constexpr const char* kSweep = "delwork";

struct Program {
    int step = 0;
    IndexProgram run;
};

// Created on first use, so a registration does not depend on the order in which static objects are
// initialised.
std::map<std::string, Program>& indexPrograms() {
    static std::map<std::string, Program> programs;
    return programs;
}

}  // namespace

void addIndexProgram(std::string name, int step, IndexProgram program) {
    if (indexPrograms().count(name))
        throw std::logic_error("index program registered twice: " + name);
    // Programs are asked first, then the tables registered so far. The checks precede the
    // insertion, so a throw leaves the map unchanged.
    std::string other = indexProgramAt(step);
    for (const TableDef& t : tableRegistry())
        if (other.empty() && t.indexStep == step) other = t.name;
    if (!other.empty())
        throw std::logic_error("index program " + name + " and " + other + " share index step " +
                               std::to_string(step));
    indexPrograms()[std::move(name)] = {step, std::move(program)};
}

std::string indexProgramAt(int step) {
    for (const auto& [name, p] : indexPrograms())
        if (p.step == step) return name;
    return {};
}

std::vector<IndexStep> indexSteps() {
    std::vector<std::pair<int, IndexStep>> placed;
    // A table whose indexStep is zero or less has no place in the run.
    for (const TableDef& t : tableRegistry())
        if (t.indexStep > 0) placed.push_back({t.indexStep, {t.name, {}}});
    // An empty program is replaced by one that does nothing, because runIndexSteps takes a step
    // without a program for a table and would look its name up.
    for (const auto& [name, p] : indexPrograms())
        placed.push_back({p.step, {name, p.run ? p.run : [](const ReindexEnv&) {}}});
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<IndexStep> steps;
    for (auto& [step, s] : placed) steps.push_back(std::move(s));
    // Added after the sort, so it comes last whatever the step numbers are.
    steps.push_back({kSweep, {}});
    return steps;
}

std::vector<IndexRefusal> runIndexSteps(const ReindexEnv& env) {
    std::vector<IndexRefusal> refused;
    for (const IndexStep& step : indexSteps()) {
        if (step.name == kSweep) {
            for (const std::string& kept : delwork(env))
                refused.push_back({kept, "work table in use"});
            continue;
        }
        if (step.program) {
            try {
                step.program(env);
            } catch (const std::exception& e) {
                refused.push_back({step.name, e.what()});
            }
            continue;
        }
        const TableDef* def = findTable(step.name);
        // Such tables are passed over silently and do not count as refused.
        if (!def || !def->reindexed || namedOnly(*def)) continue;
        try {
            if (reindexTable(*def, env) == ReindexResult::InUse) {
                // A form of this program holding the table is named.
                const std::string holder = data::Session::holderOf(def->name);
                refused.push_back({def->name, holder.empty() ? "in use" : "in use by " + holder});
            }
        } catch (const std::exception& e) {
            // A damaged table does not stop the run.
            refused.push_back({def->name, e.what()});
        }
    }
    return refused;
}

void nqxbidx(const ReindexEnv& env) {
    ui::Prompter& p = ui::prompter();
    const std::vector<IndexRefusal> refused = runIndexSteps(env);
    if (refused.empty()) {
        p.waitNoWait(QString::fromLatin1(kIndexingCompleted));
    } else {
        QString text = QStringLiteral("%1 - these files were not indexed:").arg(kIndexingCompleted);
        for (const IndexRefusal& r : refused) {
            text += QStringLiteral("\n%1 (%2)")
                        .arg(QString::fromStdString(r.table), QString::fromStdString(r.reason));
        }
        p.message(text, ui::Buttons::Ok, ui::Icon::Exclamation);
    }
    // Sent after either outcome; ALT+S is the System pad's hot key in the menu tree.
    ui::keyboard(Qt::Key_S, Qt::AltModifier);
}

void nqxbidx(AppContext& app) { nqxbidx(ReindexEnv{app.vars, app.paths}); }

}  // namespace tb::frame

#include "frame/nqxbidx.h"

#include <QString>
#include <exception>
#include <map>

#include "data/session.h"
#include "frame/app_context.h"
#include "frame/delwork.h"
#include "frame/reindex.h"
#include "ui/keys.h"
#include "ui/prompter.h"

namespace tb::frame {

namespace {

std::map<std::string, std::function<void(const ReindexEnv&)>>& indexPrograms() {
    static std::map<std::string, std::function<void(const ReindexEnv&)>> programs;
    return programs;
}

}  // namespace

void addIndexProgram(std::string name, std::function<void(const ReindexEnv& env)> program) {
    indexPrograms()[std::move(name)] = std::move(program);
}

const std::vector<IndexStep>& indexSteps() {
    // updrsal is a program its subsystem registers by name.
    static const std::vector<IndexStep> steps = {
        {"dfilter"},  {"sign"},     {"sleg"},     {"tabcause"}, {"tabpwork"}, {"tabswork"},
        {"insp2"},    {"maint2"},   {"dwsfmast"}, {"rdmast"},   {"town"},     {"raw"},
        {"radj"},     {"rrcp"},     {"rsal"},     {"rquo"},     {"rord"},     {"name"},
        {"vehicle"},  {"rinvloc"},  {"rdhist"},   {"rm3crew"},  {"rdclass"},  {"rdtype"},
        {"filestat"}, {"tabstype"}, {"tabmattp"}, {"tabcolor"}, {"tabsuptp"}, {"tabmanuf"},
        {"tabmntre"}, {"tabclass"}, {"tabsize"},  {"updrsal"},  {"signpic"},  {"signold"},
        {"delwork"},
    };
    return steps;
}

std::vector<IndexRefusal> runIndexSteps(const ReindexEnv& env) {
    std::vector<IndexRefusal> refused;
    for (const IndexStep& step : indexSteps()) {
        if (step.name == "delwork") {
            for (const std::string& kept : delwork(env))
                refused.push_back({kept, "work table in use"});
            continue;
        }
        if (step.program) {
            step.program(env);
            continue;
        }
        if (auto it = indexPrograms().find(std::string(step.name)); it != indexPrograms().end()) {
            try {
                if (it->second) it->second(env);
            } catch (const std::exception& e) {
                refused.push_back({std::string(step.name), e.what()});
            }
            continue;
        }
        const TableDef* def = findTable(step.name);
        if (!def || !def->reindexed) continue;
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
    ui::keyboard(Qt::Key_S, Qt::AltModifier);
}

void nqxbidx(AppContext& app) { nqxbidx(ReindexEnv{app.vars, app.paths}); }

}  // namespace tb::frame

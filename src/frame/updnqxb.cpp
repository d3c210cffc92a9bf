#include "frame/updnqxb.h"

#include <QMdiArea>
#include <algorithm>
#include <QString>
#include <exception>
#include <optional>
#include <system_error>

#include "data/paths.h"
#include "data/save_journal.h"
#include "data/session.h"
#include "data/value.h"
#include "data/variables.h"
#include "frame/app_context.h"
#include "ui/data_context.h"
#include "ui/keys.h"
#include "ui/main_window.h"
#include "ui/prompter.h"
#include "xbase/memvar.h"

namespace tb::frame {

namespace fs = std::filesystem;

namespace {

// Built under a work-table name, so a run that dies half-way leaves nothing the next
// "Index Data Files" does not sweep.
constexpr const char* kTempStem = "_tbupdat";

void say(const std::string& text) { ui::prompter().waitNoWait(QString::fromStdString(text)); }

bool hasMemo(const std::vector<xbase::FieldDef>& fields) {
    for (const xbase::FieldDef& f : fields) {
        if (f.type == 'M' || f.type == 'G') return true;
    }
    return false;
}

xbase::CreateOptions variantFor(bool current, const std::vector<xbase::FieldDef>& fields) {
    xbase::CreateOptions o;
    o.variant = current ? xbase::Variant::Current
                        : (hasMemo(fields) ? xbase::Variant::OldMemo : xbase::Variant::Old);
    return o;
}

bool upperExt(const fs::path& p) {
    const std::string e = p.extension().string();
    return e.size() > 1 && e[1] >= 'A' && e[1] <= 'Z';
}

// A file of the same table: "SIGN.DBF" has "SIGN.FPT", "sign.dbf" "sign.fpt".
fs::path sibling(const fs::path& dbf, const std::string& ext) {
    return dbf.parent_path() / (dbf.stem().string() + (upperExt(dbf) ? data::upper(ext) : ext));
}

std::optional<fs::path> regularFile(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    auto f = data::findNoCase(folder, name);
    if (f && fs::is_regular_file(*f, ec)) return f;
    return std::nullopt;
}

void removeStem(const fs::path& folder, const std::string& stem) {
    for (const char* ext : {".dbf", ".fpt", ".cdx"}) {
        std::error_code ec;
        while (auto f = data::findNoCase(folder, stem + ext)) {
            if (!fs::remove(*f, ec)) break;
        }
    }
}

uint32_t liveRows(xbase::Table& t) {
    uint32_t n = 0;
    t.scan(1, t.recordCount(), [&](uint32_t, const xbase::Record& rec) {
        if (!rec.deleted()) ++n;
    });
    return n;
}

// Where the set being replaced waits until the new one is in place.
constexpr const char* kAsideStem = "_tbupold";

// Puts a finished table (its .dbf, and the .fpt and .cdx built with it) in the place of
// target. The old set is moved aside first and put back when any move fails, so a
// failure part-way leaves it whole. An old memo the new table lacks goes; an old index
// stays (the new header does not point to it, and the next reindex replaces it).
// held, when given, is the table being replaced: it stays open while the files move
// where the platform allows it, so nobody opens the old file in between.
void install(const fs::path& temp, const fs::path& target, xbase::Table* held) {
    const fs::path folder = target.parent_path();
    struct Move {
        fs::path from, to;
    };
    std::vector<Move> aside, placed;
    auto undo = [&] {
        std::error_code ec;
        for (auto m = placed.rbegin(); m != placed.rend(); ++m) fs::rename(m->to, m->from, ec);
        for (auto m = aside.rbegin(); m != aside.rend(); ++m) fs::rename(m->to, m->from, ec);
    };
    auto move = [&](const fs::path& from, const fs::path& to, std::vector<Move>& done) {
        std::error_code ec;
        fs::rename(from, to, ec);
        if (ec && held) {  // a platform that keeps an open file where it is
            held->close();
            held = nullptr;
            ec.clear();
            fs::rename(from, to, ec);
        }
        if (ec) {
            undo();
            throw xbase::Error("cannot replace " + target.string() + ": " + ec.message());
        }
        done.push_back({from, to});
    };

    removeStem(folder, kAsideStem);
    std::vector<Move> fresh;
    for (const std::string ext : {".dbf", ".fpt", ".cdx"}) {
        const auto made = regularFile(temp.parent_path(), temp.stem().string() + ext);
        std::optional<fs::path> old;
        if (ext == ".dbf") {
            std::error_code ec;
            if (fs::is_regular_file(target, ec)) old = target;
        } else if (ext == ".fpt" && held && held->memoPath()) {
            old = regularFile(folder, held->memoPath()->filename().string());
        } else {
            old = regularFile(folder, target.stem().string() + ext);
        }
        if (old && (made || ext != ".cdx")) move(*old, folder / (kAsideStem + ext), aside);
        if (made) fresh.push_back({*made, ext == ".dbf" ? target : sibling(target, ext)});
    }
    for (const Move& m : fresh) move(m.from, m.to, placed);
    if (held) held->close();
    removeStem(folder, kAsideStem);
}

// The shipped table copied under the temporary name in folder.
fs::path buildFromShipped(const fs::path& shipped, const fs::path& folder, bool current) {
    removeStem(folder, kTempStem);
    const fs::path temp = folder / (std::string(kTempStem) + (upperExt(shipped) ? ".DBF" : ".dbf"));
    std::unique_ptr<xbase::Table> src = xbase::Table::open(shipped, xbase::OpenMode::ReadOnly);
    src->copyTo(temp, {}, variantFor(current, src->fields()));
    return temp;
}

void runStep(const fs::path& file, UpdateStep step) {
    if (!step) return;
    std::unique_ptr<xbase::Table> t = xbase::Table::open(file, xbase::OpenMode::Exclusive);
    step(*t);
    t->close();
}

TableUpdate refused(const std::string& name, std::string why) {
    return {name, UpdateOutcome::Refused, std::move(why)};
}

// Holds the live table for exclusive use; nullptr when another process has it open.
std::unique_ptr<xbase::Table> hold(const fs::path& live) {
    if (xbase::Table::inUse(live)) return nullptr;
    try {
        return xbase::Table::open(live, xbase::OpenMode::Exclusive);
    } catch (const xbase::Error&) {
        if (xbase::Table::inUse(live)) return nullptr;
        throw;
    }
}

constexpr const char* kInUse = "in use on another workstation";

// Why a table in use is refused: the form of this program that holds it, else another
// workstation.
std::string inUse(const fs::path& live) {
    const std::string holder = data::Session::holderOf(live.stem().string());
    return holder.empty() ? std::string(kInUse) : "in use by " + holder;
}

TableUpdate create(const UpdateEntry& e, const fs::path& shipped, const fs::path& folder) {
    const fs::path temp = buildFromShipped(shipped, folder, false);
    runStep(temp, e.created);
    install(temp, folder / shipped.filename(), nullptr);
    return {std::string(e.table), UpdateOutcome::Created, {}};
}

TableUpdate replace(const UpdateEntry& e, const fs::path& shipped, const fs::path& live,
                    const fs::path& folder) {
    const std::string name(e.table);
    std::unique_ptr<xbase::Table> held = hold(live);
    if (!held) return refused(name, inUse(live));
    const fs::path temp = buildFromShipped(shipped, folder, false);
    install(temp, live, held.get());
    return {name, UpdateOutcome::Replaced, {}};
}

TableUpdate rebuild(const UpdateEntry& e, const fs::path& shipped, const fs::path& live,
                    const fs::path& folder, const fs::path& oldDir) {
    const std::string name(e.table);
    std::unique_ptr<xbase::Table> held = hold(live);
    if (!held) return refused(name, inUse(live));
    std::vector<xbase::FieldDef> shippedFields;
    {
        std::unique_ptr<xbase::Table> s = xbase::Table::open(shipped, xbase::OpenMode::ReadOnly);
        shippedFields = s->fields();
    }
    if (sameStructure(held->fields(), shippedFields)) return {name, UpdateOutcome::Unchanged, {}};
    std::error_code ec;
    if (oldDir.empty() || !fs::is_directory(oldDir, ec))
        return refused(name, std::string("the folder ") + kOldFolder + " is missing");

    // The old copy first, checked before anything is replaced.
    const uint32_t rows = liveRows(*held);
    removeStem(oldDir, kTempStem);
    const fs::path oldTemp = oldDir / (std::string(kTempStem) + ".dbf");
    held->copyTo(oldTemp, {}, variantFor(false, held->fields()));
    std::unique_ptr<xbase::Table> old = xbase::Table::open(oldTemp, xbase::OpenMode::ReadOnly);
    if (old->recordCount() != rows) {
        old->close();
        removeStem(oldDir, kTempStem);
        return refused(name, "the old copy could not be verified");
    }

    // The new table beside the old one, verified by its row count.
    const fs::path temp = buildFromShipped(shipped, folder, e.current);
    {
        std::unique_ptr<xbase::Table> t = xbase::Table::open(temp, xbase::OpenMode::Exclusive);
        const uint32_t shippedRows = t->recordCount();
        t->appendFrom(*old);
        if (e.migrate) e.migrate(*t);
        const bool ok = t->recordCount() == shippedRows + rows;
        t->close();
        if (!ok) {
            old->close();
            removeStem(folder, kTempStem);
            removeStem(oldDir, kTempStem);
            return refused(name, "the rebuilt table could not be verified");
        }
    }
    old->close();

    std::string oldName = live.filename().string();
    if (auto prev = data::findNoCase(oldDir, oldName)) oldName = prev->filename().string();
    install(oldTemp, oldDir / oldName, nullptr);
    install(temp, live, held.get());
    return {name, UpdateOutcome::Rebuilt, {}};
}

TableUpdate apply(const UpdateEntry& e, const fs::path& shipped, const fs::path& folder,
                  const fs::path& oldDir) {
    const std::string name(e.table);
    auto live = data::findNoCase(folder, name + ".dbf");
    if (!live) return create(e, shipped, folder);
    switch (e.rule) {
        case UpdateRule::CreateMissing:
            return {name, UpdateOutcome::Unchanged, {}};
        case UpdateRule::Replace:
            return replace(e, shipped, *live, folder);
        case UpdateRule::Rebuild:
            return rebuild(e, shipped, *live, folder, oldDir);
    }
    return {name, UpdateOutcome::NotShipped, {}};
}

fs::path folderOf(const UpdateEntry& e, const ReindexEnv& env) {
    if (e.folderVar.empty()) return env.paths.programFolder();
    return env.paths.folder(e.folderVar);
}

fs::path subfolder(const ReindexEnv& env, const char* name) {
    if (auto f = data::findNoCase(env.paths.startFolder(), name)) return *f;
    return {};
}

// The sign form's inspection grid layout goes back to the shipped one when it lacks the
// eighteenth column.
std::optional<TableUpdate> gridLayout(const ReindexEnv& env, const fs::path& updateDir) {
    say("Checking MEM File");
    bool defined = false;
    if (auto cur = data::findNoCase(env.paths.startFolder(), "NQXBG2")) {
        try {
            for (const xbase::MemVar& v : xbase::restoreMemVars(*cur))
                defined = defined || data::lower(v.name) == "bgrid2o18";
        } catch (const xbase::Error&) {
            defined = false;  // unreadable: replaced like a missing one
        }
    }
    if (defined) return std::nullopt;
    auto src = data::findNoCase(updateDir, "NQXBG2");
    if (!src) return refused("NQXBG2", std::string("not found in ") + kUpdateFolder);
    const fs::path program = env.paths.programFolder();
    fs::path dest = program / src->filename();
    if (auto have = data::findNoCase(program, "NQXBG2")) dest = *have;
    fs::copy_file(*src, dest, fs::copy_options::overwrite_existing);
    return TableUpdate{"NQXBG2", UpdateOutcome::Replaced, {}};
}

void markerTemplate(const ReindexEnv& env, const fs::path& updateDir) {
    say("Updating Sign Data File Structures");
    auto src = data::findNoCase(updateDir, "FXPCOPY.EXE");
    if (!src) return;
    const fs::path data = env.paths.dataFolder();
    fs::path dest = data / "fxpcopy.exe";
    if (auto have = data::findNoCase(data, "fxpcopy.exe")) dest = *have;
    fs::copy_file(*src, dest, fs::copy_options::overwrite_existing);
}

// The last step: the program's tables are closed, so what opens next opens the files as
// the update left them. A form that is open keeps its tables (they were in use, so the
// update left them as they were) and the cursors it works on.
void closeOpenTables() {
    if (ui::MainWindow* w = ui::MainWindow::instance(); w && !w->mdi()->subWindowList().isEmpty())
        return;
    data::Session& common = data::Session::common();
    common.closeAll();
    if (data::Session* s = ui::programContext().session; s && s != &common) s->closeAll();
}

const char* outcomeText(UpdateOutcome o) {
    switch (o) {
        case UpdateOutcome::NotShipped:
            return "not shipped";
        case UpdateOutcome::Unchanged:
            return "unchanged";
        case UpdateOutcome::Created:
            return "created";
        case UpdateOutcome::Rebuilt:
            return "rebuilt";
        case UpdateOutcome::Replaced:
            return "replaced";
        case UpdateOutcome::Refused:
            return "NOT UPDATED";
    }
    return "";
}

}  // namespace

std::vector<UpdateEntry> updateList() {
    std::vector<const TableDef*> defs;
    for (const TableDef& t : tableRegistry())
        if (t.update) defs.push_back(&t);
    std::stable_sort(defs.begin(), defs.end(), [](const TableDef* a, const TableDef* b) {
        return a->update->order < b->update->order;
    });
    std::vector<UpdateEntry> list;
    for (const TableDef* t : defs) {
        const UpdateSpec& u = *t->update;
        list.push_back({t->name, u.folderVar, u.rule, u.current, u.wait, u.migrate, u.created});
    }
    return list;
}

bool sameStructure(const std::vector<xbase::FieldDef>& a, const std::vector<xbase::FieldDef>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (data::upper(a[i].name) != data::upper(b[i].name) || a[i].type != b[i].type ||
            a[i].length != b[i].length || a[i].decimals != b[i].decimals) {
            return false;
        }
    }
    return true;
}

TableUpdate updateTable(const UpdateEntry& e, const fs::path& folder, const fs::path& updateDir,
                        const fs::path& oldDir, const ReindexEnv& env) {
    const std::string name(e.table);
    auto shipped = data::findNoCase(updateDir, name + ".dbf");
    if (!shipped) return {name, UpdateOutcome::NotShipped, {}};
    if (!e.wait.empty()) say(std::string(e.wait));
    try {
        // A dead save is finished before the table is copied anew.
        const data::Recovery saves = data::recoverFolder(folder);
        if (!saves.finished()) return refused(name, data::unfinishedSavesText(saves));
        TableUpdate done = apply(e, *shipped, folder, oldDir);
        // The table's own step once its new copy is in place.
        const bool renewed = done.outcome == UpdateOutcome::Created ||
                             done.outcome == UpdateOutcome::Rebuilt ||
                             done.outcome == UpdateOutcome::Replaced;
        if (const TableDef* def = findTable(name); renewed && def && def->afterUpdate)
            def->afterUpdate(env);
        return done;
    } catch (const std::exception& ex) {
        removeStem(folder, kTempStem);
        if (!oldDir.empty()) removeStem(oldDir, kTempStem);
        return refused(name, ex.what());
    }
}

std::vector<TableUpdate> updateTables(const ReindexEnv& env) {
    std::vector<TableUpdate> out;
    const fs::path updateDir = subfolder(env, kUpdateFolder);
    const fs::path oldDir = subfolder(env, kOldFolder);
    try {
        if (auto grid = gridLayout(env, updateDir)) out.push_back(*grid);
        markerTemplate(env, updateDir);
    } catch (const std::exception& ex) {
        out.push_back(refused("NQXBG2/FXPCOPY.EXE", ex.what()));
    }
    for (const UpdateEntry& e : updateList())
        out.push_back(updateTable(e, folderOf(e, env), updateDir, oldDir, env));
    return out;
}

std::string outcomeReport(const std::vector<TableUpdate>& outcomes) {
    std::string text;
    for (const TableUpdate& u : outcomes) {
        if (u.outcome == UpdateOutcome::NotShipped) continue;
        if (!text.empty()) text += '\n';
        text += u.table + ": " + outcomeText(u.outcome);
        if (!u.reason.empty()) text += " (" + u.reason + ")";
    }
    return text;
}

void updnqxb(const ReindexEnv& env) {
    ui::Prompter& p = ui::prompter();
    const fs::path updateDir = subfolder(env, kUpdateFolder);
    if (updateDir.empty() || !data::findNoCase(updateDir, kUpdateMarker)) {
        p.waitKey(QString::fromLatin1(kNoUpdate));
    } else if (p.waitKey(QString::fromLatin1(kConfirmUpdate)) == Qt::Key_Y) {
        const std::vector<TableUpdate> outcomes = updateTables(env);
        bool anyRefused = false;
        for (const TableUpdate& u : outcomes) anyRefused |= u.outcome == UpdateOutcome::Refused;
        const std::string report = outcomeReport(outcomes);
        if (!report.empty()) {
            p.message(QString::fromStdString(report), ui::Buttons::Ok,
                      anyRefused ? ui::Icon::Exclamation : ui::Icon::Information);
        }
        p.waitKey(QString::fromLatin1(kUpdateDone));
    }
    closeOpenTables();
    ui::keyboard(Qt::Key_S, Qt::AltModifier);
}

void updnqxb(AppContext& app) { updnqxb(ReindexEnv{app.vars, app.paths}); }

}  // namespace tb::frame

// What the sign form benchmarks share: a throw-away installation with the sign form's tables,
// rows written by the benchmark, the form open over them; and the Qt benchmark main.
#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/reindex.h"
#include "frame/table_registry.h"
#include "signs/sign_form.h"
#include "ui/data_context.h"
#include "ui/scripted_prompter.h"
#include "wiring/wiring.h"

namespace benchsupport {

struct SignFormInstall {
    std::filesystem::path root;
    tb::data::Variables vars;
    std::unique_ptr<tb::data::Paths> paths;
    tb::data::Session session{"bench"};
    tb::ui::DataContext ctx;
    std::unique_ptr<tb::signs::SignForm> form;

    // fill writes the rows into the data folder's empty tables; the tables named are
    // reindexed before the form opens.
    SignFormInstall(const std::string& name,
                    const std::function<void(const std::filesystem::path& data)>& fill,
                    std::initializer_list<const char*> reindexed) {
        namespace fs = std::filesystem;
        root = fs::temp_directory_path() / name;
        fs::remove_all(root);
        fs::create_directories(root / "data");
        vars.setText("cfsysdrv", root.string() + "/");
        for (const char* v : {"cfi", "cfv", "cfs"}) vars.setText(v, "data/");
        paths = std::make_unique<tb::data::Paths>(vars, root);
        for (const char* t :
             {"signnum", "sign", "sleg", "tabmanuf", "town", "rdmast", "rsal", "insp2", "maint2",
              "maintnum", "raw", "dwsfmast", "tabcause", "tabpwork", "tabswork"})
            tb::frame::createShippedTable(*tb::frame::findTable(t), root / "data");
        fill(root / "data");
        for (const char* t : reindexed)
            tb::frame::reindexTable(*tb::frame::findTable(t), {vars, *paths});
        ctx = {&session, &vars, paths.get()};
        tb::ui::setProgramContext(ctx);
        form = std::make_unique<tb::signs::SignForm>(nullptr, ctx);
        form->open();
    }
    ~SignFormInstall() {
        form.reset();
        session.closeAll();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }
};

// Runs the registered benchmarks under an offscreen application; done runs before the
// application goes (the forms must go while it is still there).
inline int runQtBenchmarks(int argc, char** argv, const std::function<void()>& done) {
    if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    tb::wiring::registerAll();
    tb::ui::ScriptedPrompter prompter;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    done();
    return 0;
}

}  // namespace benchsupport

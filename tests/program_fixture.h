// A throw-away installation for widget tests: a data folder, the folder variables, a session,
// the program context pointing at them and the scripted prompter. Fixtures derive from it.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "ui/data_context.h"
#include "ui/keys.h"
#include "ui/scripted_prompter.h"

namespace tbtest {

// Points CFSYSDRV at root and each of folderVars at its data folder; another workstation on
// the same installation sets its own variables the same way.
inline void pointAtData(tb::data::Variables& vars, const std::filesystem::path& root,
                        const std::vector<std::string>& folderVars) {
    vars.setText("cfsysdrv", root.string() + "/");
    for (const std::string& v : folderVars) vars.setText(v, "data/");
}

class ProgramFixture : public ::testing::Test {
  protected:
    // prefix names the temporary folder; folderVars are set to the data folder.
    explicit ProgramFixture(std::string prefix,
                            std::vector<std::string> folderVars = {"cfi"})
        : prefix_(std::move(prefix)), folderVars_(std::move(folderVars)) {}

    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               (prefix_ + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                std::to_string(QCoreApplication::applicationPid()));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "data");
        pointAtData(vars, root, folderVars_);
        paths = std::make_unique<tb::data::Paths>(vars, root);
        ctx = {&session, &vars, paths.get()};
        previous = tb::ui::programContext();
        tb::ui::setProgramContext(ctx);
        tb::ui::resetKeyBindings();
    }
    void TearDown() override {
        session.closeAll();
        tb::ui::setProgramContext(previous);
        tb::ui::resetKeyBindings();
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    std::filesystem::path root;
    tb::data::Variables vars;
    std::unique_ptr<tb::data::Paths> paths;
    tb::data::Session session{"test"};
    tb::ui::DataContext ctx;
    tb::ui::DataContext previous;
    tb::ui::ScriptedPrompter prompter;

  private:
    std::string prefix_;
    std::vector<std::string> folderVars_;
};

}  // namespace tbtest

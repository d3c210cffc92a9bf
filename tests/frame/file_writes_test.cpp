// The program's own small files: a write that fails is said, never taken for done.
#include <gtest/gtest.h>

#include <QApplication>
#include <fstream>

#include "data/paths.h"
#include "data/variables.h"
#include "frame/app_application.h"
#include "frame/error_log.h"
#include "frame/favorites.h"
#include "frame/frame_fixture.h"
#include "ui/main_window.h"
#include "ui/scripted_prompter.h"

namespace tb::frame {
namespace {

namespace fs = std::filesystem;

class FileWrites : public testing::TempFolderTest {};

TEST_F(FileWrites, ErrorLogAddTellsWhetherTheEntryWasWritten) {
    fs::create_directories(dir / "taken.txt");
    const struct {
        fs::path file;
        bool written;
    } cases[] = {
        {dir / "errorlog.txt", true},
        {dir / "missing" / "errorlog.txt", false},
        {dir / "taken.txt", false},  // a folder of that name
        {"/dev/full", false},        // opens, but nothing fits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.string());
        ErrorLog log(c.file);
        EXPECT_EQ(log.add("Sign Form", "write error"), c.written);
    }
    EXPECT_EQ(ErrorLog(dir / "errorlog.txt").entries().size(), 1u);
}

TEST_F(FileWrites, FavoritesSayWhenTheFileCannotBeWritten) {
    Favorites good(dir / "favorite.txt");
    EXPECT_TRUE(good.add({"Crew Listing", "prog:selcrew"}));
    EXPECT_TRUE(Favorites(dir / "favorite.txt").list().size() == 1);

    fs::create_directories(dir / "taken.txt");
    for (const fs::path& file : {dir / "missing" / "favorite.txt", dir / "taken.txt"}) {
        SCOPED_TRACE(file.string());
        Favorites bad(file);
        EXPECT_FALSE(bad.add({"Crew Listing", "prog:selcrew"}));
        EXPECT_EQ(bad.list().size(), 1u);  // kept for this run
        EXPECT_FALSE(bad.clear());
    }
}

// Through the application: the bars and the error report say what could not be written.
TEST_F(FileWrites, TheApplicationShowsTheFailedWrites) {
    data::Variables vars;
    vars.setText("cfsysdrv", "");
    vars.setText("cfi", "DATA\\");
    data::Paths paths(vars, dir);
    fs::create_directories(dir / "favorite.txt");  // the favourites file cannot be written
    ErrorLog log("/dev/full");
    ui::ScriptedPrompter prompter;
    ui::MainWindow window;
    Application app(AppContext{vars, paths, window, log});
    app.install();

    app.run(QStringLiteral("fw:favclear"));
    ASSERT_EQ(prompter.texts().size(), 1);
    EXPECT_TRUE(prompter.texts()[0].startsWith("The favorites could not be saved to "))
        << prompter.texts()[0].toStdString();

    prompter.clear();
    app.reportError(QStringLiteral("Sign Form"), std::runtime_error("sign.dbf: write error"));
    EXPECT_EQ(prompter.texts(),
              QStringList{"sign.dbf: write error\n\nThe error log /dev/full could not be written."});
    QApplication::processEvents();  // the menus rebuilt after the bar
}

}  // namespace
}  // namespace tb::frame

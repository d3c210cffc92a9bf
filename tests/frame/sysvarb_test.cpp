/*
 * Tests the System Variables form and the functions that store its settings. The form works on
 * padded edit copies of the program's variables; confirming turns them into settings, writes the
 * control file, the marker files and the sign number, while aborting drops them. The fixture
 * supplies a temporary installation whose variables and paths the form reaches through ctx. Most
 * tests write to the variables or the form's session directly instead of typing, then confirm or
 * abort and read the results back from disk.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <QTest>
#include <map>

#include "data/commit.h"
#include "data/paths.h"
#include "data/variables.h"
#include "frame/app_context.h"
#include "frame/config.h"
#include "frame/error_log.h"
#include "frame/menu_targets.h"
#include "frame/reindex.h"
#include "frame/reindex_env.h"
#include "frame/sysvarb_form.h"
#include "frame/sysvarb_settings.h"
#include "ui/keys.h"
#include "ui/main_window.h"
#include "ui/scripted_prompter.h"
#include "xbase/memvar.h"
#include "xbase/table.h"

namespace tb::frame {
namespace {

using testing::ForeignHolder;
using testing::TempInstall;
using testing::writeBytes;
namespace fs = std::filesystem;

// Brings a text to the width of a folder edit copy; resize also cuts a text that is longer.
std::string pad45(std::string s) {
    s.resize(kFolderWidth, ' ');
    return s;
}

TEST(SysvarbSettings, ConfirmedLocationGoesIntoEveryFolderSetting) {
    const std::string a45(45, 'A');
    // Trailing blanks are dropped, a backslash is added if there is none, and the result is cut to
    // 45. So 44 B's plus the backslash just fit, while 45 A's make 46 characters and lose the
    // backslash again.
    const struct {
        std::string typed, stored;
    } cases[] = {
        {"DATA", "DATA\\"}, {"DATA\\   ", "DATA\\"},
        {"   ", "\\"},      {std::string(44, 'B'), std::string(44, 'B') + "\\"},
        {a45, a45},  // cut to 45 after the backslash went in
    };
    for (const auto& c : cases) {
        data::Variables vars;
        // The settings all start at "OLD\", so the loop below proves that the single entry mcfi1
        // overwrote each of them.
        for (const std::string& n : folderSettings()) vars.setText(n, "OLD\\");
        vars.setText("cfbakdrv", "A:");
        makeEditCopies(vars);
        EXPECT_EQ(vars.text("mcfs1"), pad45("OLD\\"));
        vars.setText("mcfi1", c.typed);
        // The backup drive is kept apart from the folders: it is trimmed on both sides and gets
        // neither the data location nor a backslash.
        vars.setText("mcfbakdrv1", pad45("  TAPE"));
        storeFolderEntries(vars);
        for (const std::string& n : folderSettings()) {
            EXPECT_EQ(vars.text(n), c.stored) << c.typed << " " << n;
            EXPECT_EQ(vars.text(editCopyName(n)), pad45(c.stored)) << n;
        }
        EXPECT_EQ(vars.text("cfbakdrv"), "TAPE");
        // Never set in this test, yet it ends up as ten blanks, its fixed width.
        EXPECT_EQ(vars.text("cfinvloc"), std::string(10, ' '));
    }
}

// Runs the form against a temporary installation. ctx only points into in, and the Caps Lock hook
// writes to caps, so both are tied to the life of the fixture.
class SysvarbTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* v : {"cfb", "cfc", "cfg", "cfbu", "cff", "cft", "cfm"})
            in.vars.setText(v, "DATA\\");
        in.vars.setText("cfsysdir", "");
        in.vars.setText("cfcompany", "County Road Commission");
        in.vars.setText("cfinvloc", "MAIN");
        in.vars.setText("cfeqpp", "Cost Table File");  // another product's setting
        in.vars.setText("cfbtitle", "BONUS");
        // stored() reads row 1, so signnum and gpsdeflt must come out of this with at least one
        // row.
        for (const char* t : {"signnum", "gpsdeflt", "gpsport", "gpsbaud"})
            createShippedTable(*findTable(t), in.data);
        // Markers in the data folder need this template; without it, confirming reports an error
        // instead of creating them.
        writeBytes(in.data / kMarkerTemplate, "tmpl");
        ctx.vars = &in.vars;
        ctx.paths = in.paths.get();
        capsLockSwitch() = [this](bool on) { caps.push_back(on); };
    }
    void TearDown() override {
        // The hook is global and its lambda holds this; left in place, a later test would call
        // into a destroyed fixture.
        capsLockSwitch() = [](bool) {};
    }

    // Reads the control file from disk, with the names in lower case so that lookups do not depend
    // on how they were saved.
    std::map<std::string, std::string> control() {
        std::map<std::string, std::string> out;
        for (const xbase::MemVar& v : xbase::restoreMemVars(in.root / "control"))
            out[data::lower(v.name)] = v.value.asText();
        return out;
    }
    // Opens the table anew and reads row 1, so it shows what reached the disk and not what the
    // form's session still holds.
    std::string stored(const char* table, const char* field) {
        auto t =
            xbase::Table::open(in.data / (std::string(table) + ".dbf"), xbase::OpenMode::ReadOnly);
        return data::trimRight(t->get(t->read(1), t->fieldIndex(field)).asText());
    }

    TempInstall in;
    ui::DataContext ctx;
    ui::ScriptedPrompter prompter;
    std::vector<bool> caps;
};

TEST_F(SysvarbTest, ConfirmWritesControlWholeAndTheLastSignNumber) {
    {
        // The inner block destroys the form before the files and variables are checked.
        SysvarbForm form(ctx);
        ASSERT_TRUE(form.ok());
        EXPECT_EQ(form.box("cfcompany")->text().trimmed(), "County Road Commission");
        // Opening the form made the edit copy: the 5 characters of "DATA\" and 40 blanks.
        EXPECT_EQ(in.vars.text("mcfi1"), pad45("DATA\\"));
        in.vars.setText("mcfi1", "DATA");
        in.vars.setText("cfphone", "555-0100");
        // Changes the row in the form's session only; it is confirm() that brings it to disk, as
        // the abort test shows by contrast.
        form.context().session->cursor("signnum").replace("lastsign", xbase::Value::text("A100"));
        form.confirm();
    }
    const auto c = control();
    EXPECT_EQ(c.at("cfi"), "DATA\\");
    // Filled from the same entry as cfi, since one location serves all folder settings.
    EXPECT_EQ(c.at("cfz"), "DATA\\");
    EXPECT_EQ(c.at("cfphone"), "555-0100");
    // The form has no part in these two settings, but writing the control file must carry them
    // along or the other product would lose them.
    EXPECT_EQ(c.at("cfeqpp"), "Cost Table File");
    EXPECT_EQ(c.at("cfbtitle"), "BONUS");
    // "MAIN" is stored at its full width of 10, with six blanks.
    EXPECT_EQ(c.at("cfinvloc"), "MAIN      ");
    EXPECT_EQ(c.count("mcfi1"), 0u);  // the edit copies are no settings
    // The right-adjust choice is kept as a marker file, not as a setting.
    EXPECT_EQ(c.count("mrightb"), 0u);
    EXPECT_FALSE(in.vars.exists("mcfi1"));
    EXPECT_EQ(stored("signnum", "LASTSIGN"), "A100");
    // The next start gets the settings back, the other product's among them.
    data::Variables next;
    restoreControl(next, in.root / "control", xbase::Date::today());
    EXPECT_EQ(next.text("cfs"), "DATA\\");
    EXPECT_EQ(next.text("cfeqpp"), "Cost Table File");
    EXPECT_TRUE(ui::f10Bound());  // for the rest of the run
    // Empties the key buffer so that nothing left in it reaches the next test.
    ui::flushKeyboard();
}

TEST_F(SysvarbTest, AbortRevertsTheSignNumberButKeepsTheGpsPort) {
    {
        SysvarbForm form(ctx);
        ASSERT_TRUE(form.ok());
        const int i = form.gpsPort->findBound("3");
        ASSERT_GE(i, 0);
        form.gpsPort->setCurrentIndex(i);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the
        // test has to emit it.
        emit form.gpsPort->activated(i);
        form.context().session->cursor("signnum").replace("lastsign", xbase::Value::text("X9"));
        in.vars.setText("mcfi1", "ELSEWHERE");
        form.abort();
    }
    // The port is saved at the moment it is chosen, so aborting does not take it back; the sign
    // number waits for confirm and stays blank.
    EXPECT_EQ(stored("gpsdeflt", "PORTNO"), "3");
    EXPECT_EQ(stored("signnum", "LASTSIGN"), "");
    EXPECT_EQ(in.vars.text("cfi"), "DATA\\");
    EXPECT_FALSE(fs::exists(in.root / "control"));
}

TEST_F(SysvarbTest, MarkersFollowTheChoicesInTheirFolders) {
    in.vars.setText("cfsysdir", "SUB\\");  // readers look below it; the form does not
    // The form reads its choices from the markers present when it opens: this one gives "Yes" for
    // Caps Lock, and the absent rightb gives "No".
    writeBytes(in.root / "capslock", "");
    {
        SysvarbForm form(ctx);
        EXPECT_EQ(form.capsLock->currentText(), "Yes");
        EXPECT_EQ(form.rightAdjust->currentText(), "No");
        in.vars.setText("mrightb", "Yes");
        in.vars.setText("mcfwin", "Maximized");
        in.vars.setText("mcaplock", "No");
        form.confirm();
    }
    EXPECT_TRUE(fs::exists(in.data / "rightb"));
    EXPECT_FALSE(fs::exists(in.root / "SUB"));
    EXPECT_TRUE(fs::exists(in.root / "zarq"));
    EXPECT_FALSE(fs::exists(in.root / "capslock"));
    // Exactly one call, made for the change to "No"; opening the form with "Yes" does not touch
    // the switch.
    EXPECT_EQ(caps, std::vector<bool>({false}));

    // Default choices ask for no markers, so writing them removes the ones that exist and returns
    // nothing to report.
    const MarkerChoices none;
    EXPECT_TRUE(writeMarkers(none, *in.paths).empty());
    EXPECT_FALSE(fs::exists(in.data / "rightb"));
    EXPECT_FALSE(fs::exists(in.root / "zarq"));
    ui::flushKeyboard();
}

TEST_F(SysvarbTest, NewDataFolderGetsItsOwnMarkerAndAMissingTemplateIsReported) {
    fs::create_directories(in.root / "NEW");
    writeBytes(in.data / "rightb", "");
    {
        SysvarbForm form(ctx);
        EXPECT_EQ(form.rightAdjust->currentText(), "Yes");
        // Moves the data folder, so the marker now belongs in NEW, and its template is looked for
        // there too.
        in.vars.setText("mcfi1", "NEW");
        form.confirm();  // NEW holds no template
    }
    EXPECT_TRUE(prompter.texts().filter("rightb: fxpcopy.exe not found").size() == 1)
        << prompter.texts().join("|").toStdString();
    EXPECT_FALSE(fs::exists(in.root / "NEW" / "rightb"));
    EXPECT_TRUE(fs::exists(in.data / "rightb"));  // the old data folder keeps its own
    // The failed marker does not undo the move; the new location is still stored.
    EXPECT_EQ(in.vars.text("cfi"), "NEW\\");
    ui::flushKeyboard();
}

TEST_F(SysvarbTest, SignNumberHeldElsewhereIsReportedAndNotSaved) {
    SysvarbForm form(ctx);
    ASSERT_TRUE(form.ok());
    form.context().session->cursor("signnum").replace("lastsign", xbase::Value::text("B7"));
    {
        // Holds record 1 during confirm() only; the block releases it before the table is read
        // back.
        ForeignHolder other(in.data / "signnum.dbf", 1);
        ASSERT_TRUE(other.holding);
        form.confirm();
    }
    EXPECT_EQ(stored("signnum", "LASTSIGN"), "");
    EXPECT_TRUE(prompter.texts().filter(data::kRecordInUse).size() == 1)
        << prompter.texts().join("|").toStdString();
    ui::flushKeyboard();
}

TEST_F(SysvarbTest, CancelledDirectoryChooserKeepsTheLocation) {
    SysvarbForm form(ctx);
    // Answers are queued before the click, because the chooser takes the next one as soon as it
    // opens.
    prompter.then(ui::ScriptedPrompter::Cancel{});
    form.cmdGetDir->click();
    EXPECT_EQ(in.vars.text("mcfi1"), pad45("DATA\\"));
    prompter.then(QString("/srv/tb/data2"));
    form.cmdGetDir->click();
    // Slashes become backslashes and one is added at the end: 13 characters become 14, then 31
    // blanks fill the width.
    EXPECT_EQ(in.vars.text("mcfi1"), pad45("\\srv\\tb\\data2\\"));
    EXPECT_EQ(form.box("mcfi1")->text().trimmed(), "\\SRV\\TB\\DATA2\\");  // shown upper case
}

TEST_F(SysvarbTest, OnlyTheInventoryLocationHasAPopup) {
    SysvarbForm form(ctx);
    form.show();
    // The form must be the active window for setFocus to take effect, and popup() goes by the
    // field that has the focus.
    QApplication::setActiveWindow(&form);
    form.box("cfinvloc")->setFocus();
    form.popup();
    form.box("cfaddr1")->setFocus();
    // Sent to the box, not the form, to prove that the box passes F5 on.
    QTest::keyClick(form.box("cfaddr1"), Qt::Key_F5);  // the key reaches the form
    EXPECT_EQ(prompter.texts(), QStringList({"Inventory Locations File not found",
                                             "Popup selection is not available for this field"}));
}

TEST_F(SysvarbTest, SystemMenuBarOpensTheFormInTheMainWindow) {
    // The program context is shared by the whole process, so it is put back at the end; otherwise
    // later tests would hold pointers into this fixture.
    const ui::DataContext saved = ui::programContext();
    ui::setProgramContext(ctx);
    {
        ui::MainWindow window;
        ErrorLog log(in.root / "errors.log");
        AppContext app{in.vars, *in.paths, window, log};
        TargetFn run = findMenuTarget("sysvarb");
        ASSERT_NE(run, nullptr);
        run(app);
        const auto forms = window.findChildren<SysvarbForm*>();
        ASSERT_EQ(forms.size(), 1);
        EXPECT_EQ(forms[0]->windowTitle(), "System Variables");
        forms[0]->abort();
        // An aborted form is deleted later by the event loop. None runs here, so the pending
        // deletions are sent by hand; without this findChildren would still find the form.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.findChildren<SysvarbForm*>().isEmpty());
    }
    ui::setProgramContext(saved);
}

}  // namespace
}  // namespace tb::frame

// The export forms and the table listing form driven through their buttons.
#include <gtest/gtest.h>

#include <QComboBox>
#include <fstream>

#include "data/paths.h"
#include "data/session.h"
#include "data/variables.h"
#include "frame/filestat.h"
#include "frame/frame_fixture.h"
#include "frame/selfiles.h"
#include "frame/tabexcel_form.h"
#include "frame/tabtext_form.h"
#include "frame/xlsfile.h"
#include "report/output.h"
#include "support/recording_host.h"
#include "ui/bound_widgets.h"
#include "ui/scripted_prompter.h"
#include "xbase/table.h"

namespace tb::frame {
namespace {

namespace fs = std::filesystem;
using xbase::field;
using xbase::Value;

// Sets up a start folder with a one-record table, items.dbf, beside a separate data folder. The
// forms under test share vars and paths through ctx, so what one form stores there can be read by
// the test afterwards.
class ExportForms : public testing::TempFolderTest {
  protected:
    void SetUp() override {
        // The base class goes first because the lines below build on its folder.
        TempFolderTest::SetUp();
        fs::create_directories(dir / "data");
        vars.setText("cfsysdrv", dir.string() + "/");
        vars.setText("cfi", "data/");
        paths = std::make_unique<data::Paths>(vars, dir);
        ctx.paths = paths.get();
        auto t = xbase::Table::create(dir / "items.dbf", {field("QTY", 'N', 6, 1)});
        xbase::Record r = t->blankRecord();
        // The pair is the digits and the number of decimals: 25 with one decimal is 2.5.
        t->set(r, 0, Value::number({25, 1}));
        t->append(std::move(r));
        t->close();
    }
    // Opens the table afresh in its own session, so the answer comes from what the form stored and
    // not from the form's own state.
    std::string remembered() {
        data::Session s;
        return rememberedTable(openXlsfile(s, dir / "data"));
    }

    data::Variables vars;
    std::unique_ptr<data::Paths> paths;  // the start folder is the test's folder
    // The paths pointer stays null until SetUp has built the object it refers to. No session is
    // given.
    ui::DataContext ctx{nullptr, &vars, nullptr};
};

TEST_F(ExportForms, SpreadsheetFormRemembersThePathAndExports) {
    ui::ScriptedPrompter p;
    std::vector<fs::path> opened;
    {
        TabExcelForm form(ctx);
        ASSERT_TRUE(form.ok());
        EXPECT_EQ(form.windowTitle(), "TABEXCEL");
        form.open = [&](const fs::path& f) { opened.push_back(f); };
        // Answers are queued before the click that opens the dialog, since the click runs the
        // dialog to its end. Cancelling leaves the path empty, and the export then refuses it
        // without opening anything.
        p.then(ui::ScriptedPrompter::Cancel{});  // the table dialog
        form.cmdGetDir->click();
        EXPECT_EQ(form.infile1->text(), "");
        form.Command3->click();
        EXPECT_EQ(p.texts(), QStringList({"Can not find that table"}));
        EXPECT_TRUE(opened.empty());

        p.then(QString::fromStdString((dir / "items.dbf").string()));
        form.cmdGetDir->click();
        form.Command3->click();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].parent_path(), dir / "data");
        EXPECT_TRUE(
            p.showed("Your Excel File is Ready!\n" + QString::fromStdString(opened[0].string())));
    }
    // The block above has ended, so the form is already destroyed when the stored path is read.
    EXPECT_EQ(remembered(), (dir / "items.dbf").string());
    TabTextForm text(ctx);  // the other export shows the same path
    EXPECT_EQ(text.infile1->text().toStdString(), (dir / "items.dbf").string());
}

TEST_F(ExportForms, TextFormWritesToTheNamedFile) {
    ui::ScriptedPrompter p;
    fs::path out = dir / "items.txt";
    TabTextForm form(ctx);
    EXPECT_EQ(form.windowTitle(), "TABTEXT");
    EXPECT_EQ(form.pdffilename->text(), "");  // nothing declared it before
    form.infile1->setText(QString::fromStdString((dir / "items.dbf").string()));
    // Answers the file dialog that Command1 opens. The chosen name ends up in the pdffilename
    // variable, checked at the end.
    p.then(QString::fromStdString(out.string()));
    form.Command1->click();
    form.Command3->click();
    std::ifstream in(out);
    std::string s((std::istreambuf_iterator<char>(in)), {});
    // The stored 2.5 is written without decimals and rounded up to 3, followed by a comma.
    EXPECT_EQ(s, "3,");
    EXPECT_TRUE(p.showed("File Created"));
    EXPECT_EQ(vars.text("pdffilename"), out.string());
}

TEST_F(ExportForms, TableListingByModule) {
    auto t = xbase::Table::create(dir / "data" / "filestat.dbf", filestatTable().fields);
    // One plain entry, one marked to be skipped and one with no module mark, appended out of
    // alphabetical order so that sorting shows in the listing.
    for (auto [name, sign, skip] : std::vector<std::array<const char*, 3>>{
             {"sign", "Y", ""}, {"zwork", "Y", "Y"}, {"culvert", "", ""}}) {
        xbase::Record r = t->blankRecord();
        t->set(r, t->fieldIndex("tablename"), Value::text(name));
        t->set(r, t->fieldIndex("sign"), Value::text(sign));
        t->set(r, t->fieldIndex("skipit"), Value::text(skip));
        t->append(std::move(r));
    }
    t->close();
    // Runs after the close above, because an exclusive open needs the table free. The temporary
    // table lasts only for this statement, so it is released before the form opens the file.
    buildTags(*xbase::Table::open(dir / "data" / "filestat.dbf", xbase::OpenMode::Exclusive),
              filestatTable().tags);

    fs::create_directories(dir / "pdffiles");
    ui::ScriptedPrompter p;
    tbtest::RecordingHost host;
    host.acceptPrinter = true;
    ui::ReportSelectionForm form(selfilesScreen(), ctx, nullptr);
    // The form is read and set through its own context rather than the fixture's variables,
    // because selmod is looked up there.
    data::Variables& formVars = *form.context().vars;
    ASSERT_TRUE(form.ok());
    form.host = &host;
    form.layoutFolder = fs::path(TB_SOURCE_DIR) / "reports";
    EXPECT_EQ(form.objectName(), "selfiles");
    EXPECT_EQ(form.windowTitle(), "NQX Table Listing");
    EXPECT_EQ(data::trimRight(formVars.text("selmod")), "All");
    auto* module = form.findChild<ui::DropDown*>("selmod");
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->count(), 18);
    EXPECT_TRUE(form.pdffilename->text().endsWith("SELFILES.pdf"));

    // Reads the form's own cursor, so any restriction a button left on it decides which names come
    // back.
    auto listed = [&] {
        std::vector<std::string> names;
        form.context().session->cursor("filestat").scan([&](data::Cursor& c) {
            names.push_back(data::trimRight(c.text("tablename")));
            return true;
        });
        return names;
    };
    using V = std::vector<std::string>;
    form.button("Command3")->click();  // PDF of "All": the restriction stays afterwards
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(p.texts(), QStringList({ui::kFileCreated + '\n' +
                                      QString::fromStdString(host.opened[0].string())}));
    EXPECT_GT(fs::file_size(host.opened[0]), 0u);
    // Even with "All" chosen, zwork is missing because its skipit field is Y; culvert appears
    // although its sign field is empty.
    EXPECT_EQ(listed(), V({"culvert", "sign"}));

    // Choosing one module makes the next check stronger: all three names return after the preview,
    // including those outside the choice.
    formVars.setText("selmod", "Sign");
    form.button("cmdscreen")->click();  // the screen lifts it again
    EXPECT_EQ(host.previews, V({"NQX Table Listing"}));
    EXPECT_EQ(listed(), V({"culvert", "sign", "zwork"}));

    form.show();
    // The preview added nothing to host.opened, so this export is the second file there. The
    // button also ends the form: it is hidden and its selmod variable is gone.
    form.button("XLSCOM")->click();
    EXPECT_EQ(host.opened.size(), 2u);
    EXPECT_EQ(host.opened.back().filename(), "FILEST1.xlsx");
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(formVars.exists("selmod"));
}

}  // namespace
}  // namespace tb::frame

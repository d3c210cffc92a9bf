/*
 * Drives ReportOutput, which sends a report job to a printer, preview, PDF or sheet. The fixture
 * fills job with the labor rows, a layout folder and a current folder, and passes RecordingHost in
 * place of the form, so that dialogs, previews and opened files are recorded. Tests set fields
 * such as prtwhere and pdffilename, call MakePDF or run, then compare the OutputResult with the
 * files on disk and the host's record.
 */
#include "report/output.h"

#include <gtest/gtest.h>

#include <fstream>

#include <QPrinter>
#include <QTemporaryDir>
#include <regex>

#include "report/report_fixture.h"
#include "support/recording_host.h"

namespace tb::report {
namespace {

namespace fs = std::filesystem;

// Records what the form's host was asked for; the printer "dialog" prints to a file.
class ReportOutputTest : public ::testing::Test {
  protected:
    // job.source is a bare pointer to the rows src owns, so src has to live as long as job is
    // used. Layouts come from the fixture folder while output goes to the temporary one, so files
    // counted in root() are those a test made.
    void SetUp() override {
        src = testing::laborRows();
        job.layoutFolder = testing::fixtureDir();
        job.source = src.get();
        job.currentFolder = root();
        host.printTo = root() / "printed.pdf";
        host.acceptPrinter = true;
        out.cfcompany = "Tollbrook County Roads";
    }
    fs::path root() const { return fs::path(dir.path().toStdString()); }
    size_t filesIn(const fs::path& folder) const {
        size_t n = 0;
        // The bool adds 0 or 1, so folders are walked but not counted.
        for (const auto& e : fs::recursive_directory_iterator(folder)) n += e.is_regular_file();
        return n;
    }

    QTemporaryDir dir;
    std::unique_ptr<MemorySource> src;
    ReportJob job;
    tbtest::RecordingHost host;
    ReportOutput out;
};

TEST_F(ReportOutputTest, MakePdfRefusesInvalidNamesAndWritesNothing) {
    fs::create_directory(root() / "pdffiles");
    fs::create_directory(root() / "DATA");
    { std::ofstream(root() / "DATA" / "rdclass.dbf") << "table"; }
    out.ReportFileName = "labor";
    // Only names ending in ".pdf": a table's name or one without an extension is refused
    // and the file there is left as it was.
    for (std::string name :
         {std::string(), std::string("    "), (root() / "missing" / "x.pdf").string(),
          root().string(), (root() / "pdffiles").string() + "/",
          (root() / "DATA" / "rdclass.dbf").string(), (root() / "report").string(),
          (root() / "report.pdf.txt").string()}) {
        // A missing folder, a folder itself and a trailing slash are refused with the same message
        // as the blank names.
        out.pdffilename = name;
        OutputResult r = out.MakePDF(job, host);
        EXPECT_EQ(r.outcome, Outcome::Refused) << "'" << name << "'";
        EXPECT_EQ(r.message, "Please Enter a Valid Name of the PDF to Create");
        EXPECT_TRUE(r.focusPdfName);
        EXPECT_FALSE(r.closeForm);
    }
    // The one file is rdclass.dbf, written above.
    EXPECT_EQ(filesIn(root()), 1u);
    std::ifstream in(root() / "DATA" / "rdclass.dbf");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "table");
    EXPECT_TRUE(host.opened.empty());
}

TEST_F(ReportOutputTest, MakePdfWritesTheTrimmedNameAndOpensIt) {
    fs::create_directory(root() / "pdffiles");
    struct Case {
        std::string box;
        fs::path expected;
    };
    // The second name is relative and uses a backslash: it is resolved against job.currentFolder,
    // with the backslash taken as a separator.
    for (const Case& c : {Case{"  " + (root() / "a.pdf").string() + "  ", root() / "a.pdf"},
                          Case{"pdffiles\\LABOR.pdf", root() / "pdffiles" / "LABOR.pdf"}}) {
        out.pdffilename = c.box;
        out.ReportFileName = " LABOR ";  // layout names ignore case and blanks
        OutputResult r = out.MakePDF(job, host);
        ASSERT_EQ(r.outcome, Outcome::Done) << c.box;
        EXPECT_EQ(r.file, c.expected);
        EXPECT_TRUE(fs::exists(c.expected));
        ASSERT_FALSE(host.opened.empty());
        EXPECT_EQ(host.opened.back(), c.expected);
        EXPECT_TRUE(std::regex_search(testing::pdfInfo(c.expected),
                                      std::regex("Creator:\\s+Tollbrook County Roads\n")));
    }
    // The last progress report carries the row count, five jobs.
    EXPECT_EQ(host.lastProgress, 5);
}

TEST_F(ReportOutputTest, ExitProducesNothingWhateverCameBefore) {
    // A usable name is set, so it is Exit alone that keeps the file from being written.
    out.pdffilename = (root() / "x.pdf").string();
    out.prtwhere = "Exit";
    OutputResult r = out.run("labor", job, host);
    EXPECT_EQ(r.outcome, Outcome::Nothing);
    EXPECT_TRUE(r.closeForm);
    EXPECT_EQ(filesIn(root()), 0u);
    EXPECT_EQ(host.printerDialogs, 0);
    EXPECT_TRUE(host.previews.empty());
    EXPECT_TRUE(host.opened.empty());
}

TEST_F(ReportOutputTest, TargetsGoToPrinterPreviewPdfAndSheet) {
    out.prtwhere = "PDF";
    out.pdffilename = (root() / "r.pdf").string();
    OutputResult pdf = out.run("labor", job, host);
    EXPECT_EQ(out.ReportFileName, "labor");
    EXPECT_EQ(pdf.outcome, Outcome::Done);
    EXPECT_FALSE(pdf.closeForm);
    EXPECT_TRUE(fs::exists(root() / "r.pdf"));

    out.prtwhere = "Printer";
    host.acceptPrinter = false;
    EXPECT_EQ(out.run("labor", job, host).outcome, Outcome::Cancelled);
    EXPECT_FALSE(fs::exists(host.printTo));
    host.acceptPrinter = true;
    OutputResult printed = out.run("labor", job, host);
    EXPECT_EQ(printed.outcome, Outcome::Done);
    EXPECT_EQ(host.printerDialogs, 2);  // the dialog opens on every run
    EXPECT_NE(testing::pdfText(host.printTo).find("Grand total"), std::string::npos);
    // Screen writes to the same path, so without this the text read below could be that of the
    // printed run.
    fs::remove(host.printTo);

    out.prtwhere = "Screen";
    OutputResult shown = out.run("labor", job, host);
    EXPECT_EQ(shown.outcome, Outcome::Done);
    EXPECT_EQ(host.previews, std::vector<std::string>{"Labor Report"});  // its title
    EXPECT_TRUE(testing::inOrder(testing::pdfText(host.printTo), {"J1", "J5", "Jobs: 5"}));

    out.prtwhere = "XLS";
    out.frx2xls1.rdata = "Signlab";
    OutputResult sheet = out.run("labor", job, host);
    // run turns the layout name into upper case with .FRX, and the sheet is named to match:
    // LABOR.xlsx in the current folder.
    EXPECT_EQ(out.frx2xls1.frxname, "LABOR.FRX");
    EXPECT_EQ(sheet.outcome, Outcome::Done);
    EXPECT_TRUE(sheet.closeForm);  // "Create XLS File" closes the form
    EXPECT_EQ(sheet.file, root() / "LABOR.xlsx");
    EXPECT_TRUE(fs::exists(sheet.file));
    EXPECT_EQ(host.opened.back(), sheet.file);
}

TEST_F(ReportOutputTest, MissingLayoutIsAnError) {
    out.prtwhere = "Screen";
    // Unlike a bad PDF name, which comes back as Refused, this leaves run as an exception, and no
    // preview is opened.
    EXPECT_THROW(out.run("nosuch", job, host), xbase::Error);
    EXPECT_TRUE(host.previews.empty());
}

// A current folder of "/" must not give a double slash. make_preferred puts the expected side into
// the platform's separators.
TEST(PresetPdfName, CurrentFolderThenPdffilesThenFormName) {
    EXPECT_EQ(presetPdfName("SIGNMAST", "/home/roads/tollbrook"),
              fs::path("/home/roads/tollbrook/pdffiles/SIGNMAST.pdf").make_preferred().string());
    EXPECT_EQ(presetPdfName("TOWNSHIP", "/"),
              fs::path("/pdffiles/TOWNSHIP.pdf").make_preferred().string());
}

}  // namespace
}  // namespace tb::report

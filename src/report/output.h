// The output side of a report-selection form: the target chosen by the last button
// (`prtwhere`), the PDF writer `MakePDF` and the spreadsheet writer `frx2xls1`.
// Dialogs, the preview window and the desktop's viewer belong to the host.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "report/source.h"

class QPrinter;

namespace tb::report {

inline constexpr const char* kInvalidPdfName = "Please Enter a Valid Name of the PDF to Create";

class OutputHost {
  public:
    virtual ~OutputHost() = default;
    // The printer dialog; false when the user cancels it.
    virtual bool choosePrinter(QPrinter& printer) = 0;
    // Shows a preview window titled with the report's title; `paint` draws every page
    // onto the printer it is given, for the preview and for printing from it after the
    // printer dialog. `paint` is valid only until this returns, so the window is modal.
    virtual void showPreview(const std::string& title,
                             const std::function<void(QPrinter&)>& paint) = 0;
    // Opens a finished file in the desktop's viewer (PDF reader, spreadsheet).
    virtual void openDocument(const std::filesystem::path& file) = 0;
    // Rows done so far while a report runs.
    virtual void progress(int64_t rows) { (void)rows; }
};

// What a run reads: the layouts' folder, the rows and the program-wide variables.
struct ReportJob {
    std::filesystem::path layoutFolder;
    ReportSource* source = nullptr;
    Globals globals;
    bool summaryOnly = false;  // every band but the detail bands
    // The folder names without one are taken in (the folder current at start).
    std::filesystem::path currentFolder;
};

enum class Outcome { Done, Nothing, Refused, Cancelled };

struct OutputResult {
    Outcome outcome = Outcome::Nothing;
    std::string message;         // a refusal's message box text
    bool focusPdfName = false;   // the form puts the focus back into `pdffilename`
    bool closeForm = false;      // after "Exit" and the spreadsheet output
    std::filesystem::path file;  // the file written
    int pages = 0;
};

struct Frx2Xls {
    std::string rdata;    // alias of the data, first letter in capitals (the form's choice)
    std::string frxname;  // layout file name in capitals with ".FRX", e.g. "TOWN.FRX"
    std::filesystem::path folder;  // where the sheet goes; the current folder when empty
    // Writes the detail rows of `frxname` over the job's rows as <layout>.xlsx.
    OutputResult FRX2xls(const ReportJob& job, OutputHost& host) const;
};

struct ReportOutput {
    std::string prtwhere;        // "Printer", "Screen", "PDF", "XLS", "Exit"
    std::string ReportFileName;  // the layout MakePDF runs
    std::string pdffilename;     // the PDF name box
    std::string cfcompany;       // the document's creator
    Frx2Xls frx2xls1;

    // Refuses an empty name, a name not ending in ".pdf" or a folder that does not exist
    // with kInvalidPdfName and writes nothing; otherwise writes the layout and opens the
    // file in the viewer.
    OutputResult MakePDF(const ReportJob& job, OutputHost& host) const;

    // The report dispatcher's output step: runs `layout` to the target in prtwhere.
    // Throws xbase::Error for a missing layout or one that does not compile.
    OutputResult run(std::string_view layout, const ReportJob& job, OutputHost& host);
};

// The desktop's viewer for a file: what a real host's openDocument does.
bool openWithDesktop(const std::filesystem::path& file);

// The preset PDF name: the current folder from the root of its drive (no drive
// letter), then pdffiles, then the form's name and ".pdf".
std::string presetPdfName(std::string_view formName, const std::filesystem::path& currentFolder);

}  // namespace tb::report

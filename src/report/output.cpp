/*
 * Sends one report to the target named by prtwhere: a PDF, a spreadsheet, a printer or the
 * preview. Each of these paths loads the layout by name, builds a Report over the job's rows and
 * hands it to a writer or paints it. Dialogs, progress and opening the result go through the host.
 * The result tells the form what happened and whether to close or to return to the PDF name.
 */
#include "report/output.h"

#include <QDesktopServices>
#include <QPrinter>
#include <QUrl>
#include <algorithm>
#include <cctype>
#include <system_error>

#include "data/value.h"
#include "report/pdf_output.h"
#include "report/report.h"
#include "report/xlsx_output.h"

namespace tb::report {
namespace {

Layout loadNamed(const ReportJob& job, std::string_view name) {
    std::filesystem::path file = findLayout(job.layoutFolder, name);
    if (file.empty())
        throw xbase::Error("Report layout \"" + data::trim(name) + "\" not found in " +
                           job.layoutFolder.string());
    return loadLayout(file);
}

// The job only points to its source, so a null pointer becomes an error here before a Report is
// built on it.
ReportSource& sourceOf(const ReportJob& job) {
    if (!job.source) throw xbase::Error("report run without data");
    return *job.source;
}

RunOptions optionsFor(const ReportJob& job, OutputHost& host) {
    RunOptions o;
    o.summaryOnly = job.summaryOnly;
    // The callback refers to the host, so the options must not outlive it.
    o.progress = [&host](int64_t rows) { host.progress(rows); };
    return o;
}

std::filesystem::path inFolder(const ReportJob& job, std::filesystem::path p) {
    // With current folder /work, "out/a.pdf" becomes /work/out/a.pdf; an absolute path stays as it
    // is.
    if (p.is_relative() && !job.currentFolder.empty()) p = job.currentFolder / p;
    return p;
}

}  // namespace

bool openWithDesktop(const std::filesystem::path& file) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file.string())));
}

std::string presetPdfName(std::string_view formName, const std::filesystem::path& currentFolder) {
    // root_directory leaves out the drive: on Windows, C:\work and form TOWN give
    // \work\pdffiles\TOWN.pdf.
    std::filesystem::path p = currentFolder.root_directory() / currentFolder.relative_path();
    p /= "pdffiles";
    p /= std::string(formName) + ".pdf";
    return p.make_preferred().string();
}

OutputResult ReportOutput::MakePDF(const ReportJob& job, OutputHost& host) const {
    // Built first because every name check below returns this same answer, before the layout is
    // loaded or a file is written.
    OutputResult refused;
    refused.outcome = Outcome::Refused;
    refused.message = kInvalidPdfName;
    refused.focusPdfName = true;

    std::string name = data::trim(pdffilename);
#ifndef _WIN32
    // Backslash is an ordinary character in file names here, so "out\a.pdf" would otherwise be one
    // name instead of a folder and a file.
    std::replace(name.begin(), name.end(), '\\', '/');
#endif
    if (name.empty()) return refused;
    std::filesystem::path file = inFolder(job, name);
    std::error_code ec;
    // A name without a file part (a folder) cannot be written either.
    if (!file.has_filename() || std::filesystem::is_directory(file, ec)) return refused;
    // Only a PDF: any other name (a table, a layout) would be written over.
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext != ".pdf") return refused;
    std::filesystem::path folder = file.parent_path();
    // The parent is empty for a bare name when the job has no current folder; that is accepted and
    // resolves against the process's own folder. A failed folder query counts as no folder.
    if (!folder.empty() && !std::filesystem::is_directory(folder, ec)) return refused;

    Report report(loadNamed(job, ReportFileName), sourceOf(job), job.globals);
    OutputResult r;
    r.outcome = Outcome::Done;
    r.file = file;
    r.pages = writePdf(report, file, PdfSettings{cfcompany, "Pdf Output"}, optionsFor(job, host));
    host.openDocument(file);
    return r;
}

OutputResult Frx2Xls::FRX2xls(const ReportJob& job, OutputHost& host) const {
    std::string name = data::trim(frxname);
    // The sheet takes the layout's name without its extension, so "TOWN.FRX" gives TOWN.xlsx.
    std::string stem = std::filesystem::path(name).stem().string();
    Report report(loadNamed(job, name), sourceOf(job), job.globals);
    std::filesystem::path dir = folder.empty() ? job.currentFolder : folder;
    if (dir.empty()) dir = std::filesystem::current_path();
    OutputResult r;
    r.outcome = Outcome::Done;
    r.file = dir / (stem + ".xlsx");
    writeXlsx(report, r.file, optionsFor(job, host));
    host.openDocument(r.file);
    return r;
}

OutputResult ReportOutput::run(std::string_view layout, const ReportJob& job, OutputHost& host) {
    // The outcome keeps its default, Nothing, since no layout is loaded.
    if (prtwhere == "Exit") {
        OutputResult r;
        r.closeForm = true;
        return r;
    }
    if (prtwhere == "PDF") {
        // MakePDF takes its layout from this member, so it must be set before the call.
        ReportFileName = data::trim(layout);
        return MakePDF(job, host);
    }
    if (prtwhere == "XLS") {
        std::string upper = data::trim(layout);
        std::transform(upper.begin(), upper.end(), upper.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        // A layout given as "town" becomes "TOWN.FRX", which also puts the sheet's name in
        // capitals.
        frx2xls1.frxname = upper + ".FRX";
        OutputResult r = frx2xls1.FRX2xls(job, host);
        r.closeForm = true;
        return r;
    }
    // Loading comes before the printer dialog, so a missing layout throws before the user is asked
    // anything. The preview's paint callback refers to report, opt and r, which therefore have to
    // live until showPreview returns.
    Report report(loadNamed(job, layout), sourceOf(job), job.globals);
    RunOptions opt = optionsFor(job, host);
    OutputResult r;
    if (prtwhere == "Printer") {
        QPrinter printer(QPrinter::HighResolution);
        if (!host.choosePrinter(printer)) {
            r.outcome = Outcome::Cancelled;
            return r;
        }
        r.pages = report.paint(printer, opt);
        r.outcome = Outcome::Done;
        return r;
    }
    // "Screen", and any other target, goes to the preview.
    host.showPreview(reportTitle(report.layout()),
                     [&](QPrinter& printer) { r.pages = report.paint(printer, opt); });
    // The page count comes from the latest paint call and stays 0 if the host made none.
    r.outcome = Outcome::Done;
    return r;
}

}  // namespace tb::report

// A report as a PDF file: the writer's settings and the document information.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "report/report.h"

namespace tb::report {

struct PdfSettings {
    std::string creator;  // the configured owner name
    std::string subject = "Pdf Output";
};

// Writes every page to `file`, replacing it only once the document is complete.
// Throws xbase::Error when the file cannot be written. Returns the page count.
int writePdf(Report& report, const std::filesystem::path& file, const PdfSettings& settings,
             const RunOptions& options = {});

// Adds a subject to the document information of a finished PDF by an incremental
// update (Qt's writer has no subject of its own). Throws xbase::Error when the file's
// trailer is not one it understands.
void addPdfSubject(const std::filesystem::path& file, std::string_view subject);

}  // namespace tb::report
